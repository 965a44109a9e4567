using System;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using System.Text;
using NerraEngine;
using Vintar.Common;

namespace Vintar.HTTP
{
    // One HTTP/1.1 response: read from the request's stream by ReadFrom on the request's worker thread, then
    // only read; or filled from the two cache files. The chunk list is the one thing shared during the read:
    // the main thread may take chunks while the worker adds them, both under its lock.
    //
    // Everything the peer sends is bounded before it is stored: lines, header lines, the body (counted,
    // chunked or inflated) and the number of chunks; bytes are kept as they arrive, so a length the peer
    // claims costs no memory until the bytes are there.
    public class HttpResponse : IResponse
    {
        public const string DefaultReason = "OK";

        public const string TransferEncodingName = "Transfer-Encoding";
        public const string ContentEncodingName = "Content-Encoding";
        public const string ContentLengthName = "Content-Length";
        public const string ContentMd5Name = "Content-MD5";
        public const string ChunkedToken = "chunked";
        public const string GzipToken = "gzip";
        public const string CharsetName = "charset";
        public const string LastChunkSize = "0";

        public static readonly string[] JsonFragments = { "application/json", "text/json" };
        public static readonly string[] ImageTypes = { "image/png", "image/jpeg" };

        public const string MalformedStatusText = "Malformed HTTP status line: ";
        public const string MalformedHeaderText = "Malformed HTTP header line: ";
        public const string DigestMismatchText = "The body does not match its MD5 digest header";
        public const string HeadersCutText = "The stream ended before the blank line that ends the header block";

        // The most a body may hold, counted, chunked (the sum of its chunks) or inflated.
        public const int MaxBodyBytes = 64 << 20;

        // The most lines a header block (the headers, or the trailers) may hold.
        public const int MaxHeaderLines = 256;

        // The most bytes a line may hold before its line feed, carriage returns included.
        public const int MaxLineBytes = 8192;

        // The most chunks a chunked body may hold, empty ones included.
        public const int MaxChunks = 1 << 16;
        // How much of a line that cannot be read goes into an error's text.
        public const int ExcerptBytes = 200;

        // Bytes read and inflated at a time.
        public const int GunzipBlockBytes = 1024;
        private const int ReadBlockBytes = 64 << 10;

        private static readonly byte[] NoBytes = new byte[0];

        private readonly object chunkLock = new object();

        private List<byte[]> Chunks;
        private readonly HttpHeaders headers = new HttpHeaders();

        public HttpResponse()
        {
            StatusCode = 200;
            Reason = DefaultReason;
        }

        public int StatusCode { get; set; }
        public string Reason { get; set; }
        public byte[] Body { get; set; }
        public DateTime StoredAt { get; set; }

        public HttpHeaders Headers
        {
            get { return headers; }
        }

        public StatusClass GetStatusClass()
        {
            int digit = StatusCode / 100;
            return Enum.IsDefined(typeof(StatusClass), digit) ? (StatusClass)digit : 0;
        }

        // Text from the wire as a log may hold it: its first ExcerptBytes characters (one byte each on the wire),
        // printable ASCII kept, a backslash doubled and any other character written as \xHH (\uHHHH above 0xFF);
        // "..." and the full length after a cut.
        public static string Excerpt(string text)
        {
            if (text == null)
                return string.Empty;
            StringBuilder escaped = new StringBuilder();
            int kept = Math.Min(text.Length, ExcerptBytes);
            for (int i = 0; i < kept; ++i)
            {
                char c = text[i];
                if (c == '\\')
                    escaped.Append("\\\\");
                else if (c >= ' ' && c <= '~')
                    escaped.Append(c);
                else if (c <= 0xFF)
                    escaped.Append("\\x").Append(((int)c).ToString("X2", CultureInfo.InvariantCulture));
                else
                    escaped.Append("\\u").Append(((int)c).ToString("X4", CultureInfo.InvariantCulture));
            }
            if (text.Length > kept)
                escaped.Append("... (").Append(text.Length.ToString(CultureInfo.InvariantCulture)).Append(" bytes)");
            return escaped.ToString();
        }

        // Reads the status line, the headers and the body. Damaged input raises: HttpException for a malformed
        // status or header line, a digest mismatch or anything beyond the bounds above; the end-of-stream
        // error when the stream ends before the blank line after the headers (or the trailers) or inside the body; a format or overflow error for a bad chunk size; an
        // overflow error for a content length beyond the int32 range; the decompressor's error (an I/O error)
        // for damaged gzip data.
        public void ReadFrom(Stream stream, bool skipDigestCheck)
        {
            LineReader lines = new LineReader(stream);

            string statusLine = lines.Read();
            if (lines.Ended)
                throw new EndOfStreamException("The stream ended before the status line");
            string[] parts = statusLine.Split(' ');
            int code;
            if (parts.Length < 2 || !int.TryParse(parts[1], NumberStyles.Integer, CultureInfo.InvariantCulture, out code))
                throw new HttpException(MalformedStatusText + Excerpt(statusLine));
            StatusCode = code;
            Reason = parts.Length > 2 ? string.Join(" ", parts, 2, parts.Length - 2) : string.Empty;

            Headers.Clear();
            ReadHeaderBlock(lines);

            bool gzip = Headers.Get(ContentEncodingName).Contains(GzipToken);
            if (Headers.Get(TransferEncodingName) == ChunkedToken)
            {
                ReadChunkedBody(stream, lines, gzip);
                return;
            }

            long length = Headers.GetLong(ContentLengthName, 0);
            if (length <= 0)
            {
                Body = NoBytes;
                return;
            }
            if (length > int.MaxValue)
                throw new OverflowException("A content length beyond the int32 range: " + length);
            if (length > MaxBodyBytes)
                throw new HttpException("A content length of " + length + " bytes is above the limit of " + MaxBodyBytes);
            byte[] raw = ReadBytes(stream, (int)length);
            string digest = Headers.Get(ContentMd5Name);
            if (!skipDigestCheck && digest.Length > 0 && Convert.ToBase64String(Digest.Md5(raw)) != digest)
                throw new HttpException(DigestMismatchText);
            Body = gzip ? Gunzip(raw) : raw;
        }

        private void ReadHeaderBlock(LineReader lines)
        {
            for (int count = 0; ; ++count)
            {
                string line = lines.Read();
                // A cut answer is no answer: only the blank line ends the block.
                if (lines.Ended)
                    throw new EndOfStreamException(HeadersCutText);
                if (line.Length == 0)
                    return;
                if (count == MaxHeaderLines)
                    throw new HttpException("More than " + MaxHeaderLines + " header lines");
                int colon = line.IndexOf(':');
                if (colon < 0)
                    throw new HttpException(MalformedHeaderText + Excerpt(line));
                Headers.Add(line.Substring(0, colon).Trim(), line.Substring(colon + 1).Trim());
            }
        }

        // Chunks go to the chunk list as they arrive. A gzip body is one deflate stream over all its chunks,
        // so it is inflated whole after the last chunk and handed out as one chunk.
        private void ReadChunkedBody(Stream stream, LineReader lines, bool gzip)
        {
            lock (chunkLock)
                Chunks = new List<byte[]>();
            List<byte[]> received = new List<byte[]>();
            long total = 0;
            byte[] lineEnd = new byte[2];
            while (true)
            {
                string sizeLine = lines.Read();
                if (lines.Ended)
                    throw new EndOfStreamException("The stream ended before the last chunk");
                if (sizeLine == LastChunkSize)
                    break;
                int size = int.Parse(sizeLine, NumberStyles.AllowHexSpecifier, CultureInfo.InvariantCulture);
                if (size < 0)
                    throw new HttpException("A negative chunk size: " + Excerpt(sizeLine));
                if (size > MaxBodyBytes - total)
                    throw new HttpException("A chunked body above the limit of " + MaxBodyBytes + " bytes");
                if (received.Count == MaxChunks)
                    throw new HttpException("A chunked body of more than " + MaxChunks + " chunks");
                byte[] chunk = ReadBytes(stream, size);
                total += size;
                received.Add(chunk);
                if (!gzip)
                {
                    lock (chunkLock)
                        Chunks.Add(chunk);
                }
                FileStore.ReadFully(stream, lineEnd);
            }

            byte[] body = Concatenate(received, total);
            if (gzip)
            {
                body = body.Length > 0 ? Gunzip(body) : body;
                lock (chunkLock)
                    Chunks.Add(body);
            }
            lock (chunkLock)
                Chunks.Add(NoBytes);
            ReadHeaderBlock(lines);
            Body = body;
        }

        private static byte[] Concatenate(List<byte[]> parts, long total)
        {
            if (parts.Count == 1)
                return parts[0];
            byte[] whole = new byte[total];
            int at = 0;
            foreach (byte[] part in parts)
            {
                Buffer.BlockCopy(part, 0, whole, at, part.Length);
                at += part.Length;
            }
            return whole;
        }

        // Exactly count bytes; a long count is gathered block by block as it arrives.
        private static byte[] ReadBytes(Stream stream, int count)
        {
            if (count <= ReadBlockBytes)
            {
                byte[] bytes = new byte[count];
                FileStore.ReadFully(stream, bytes);
                return bytes;
            }
            List<byte[]> blocks = new List<byte[]>();
            for (int left = count; left > 0; left -= ReadBlockBytes)
            {
                byte[] block = new byte[Math.Min(left, ReadBlockBytes)];
                FileStore.ReadFully(stream, block);
                blocks.Add(block);
            }
            return Concatenate(blocks, count);
        }

        // The oldest chunk not yet taken; null before a chunked body starts, when none is waiting, or when the
        // body was not chunked. A complete chunked body ends with an empty chunk.
        public byte[] TakeChunk()
        {
            lock (chunkLock)
            {
                if (Chunks == null || Chunks.Count == 0)
                    return null;
                byte[] chunk = Chunks[0];
                Chunks.RemoveAt(0);
                return chunk;
            }
        }

        public bool IsJson()
        {
            string type = Headers.Get(HttpHeaders.ContentTypeName);
            foreach (string fragment in JsonFragments)
            {
                if (type.IndexOf(fragment, StringComparison.Ordinal) >= 0)
                    return true;
            }
            return false;
        }

        public bool IsImage()
        {
            return Array.IndexOf(ImageTypes, Headers.Get(HttpHeaders.ContentTypeName)) >= 0;
        }

        // The body's JSON tree; null without a body or when the text is no JSON.
        public object Json()
        {
            string text = DecodeText(Body, Headers);
            if (text == null)
                return null;
            try
            {
                return JsonCodec.Deserialize(text);
            }
            catch (Exception)
            {
                return null;
            }
        }

        // A new texture of the decoded image; null without a body or when the image loader refuses it (the
        // refused texture is destroyed).
        public Texture2D Texture()
        {
            if (Body == null || Body.Length == 0)
                return null;
            Texture2D texture = new Texture2D(4, 4);
            if (texture.LoadImage(Body))
                return texture;
            NerraEngine.Object.Destroy(texture);
            return null;
        }

        // The save time in Unix seconds (int64, little-endian), then the headers' binary form.
        public void SaveMeta(string path)
        {
            using (FileStream stream = new FileStream(path, FileMode.Create, FileAccess.Write))
            using (BinaryWriter writer = new BinaryWriter(stream, new UTF8Encoding(false)))
            {
                writer.Write(TimeUtil.ToUnixSeconds(DateTime.UtcNow));
                Headers.WriteTo(writer);
            }
        }

        public void LoadMeta(string path)
        {
            using (FileStream stream = new FileStream(path, FileMode.Open, FileAccess.Read, FileShare.Read))
            using (BinaryReader reader = new BinaryReader(stream, new UTF8Encoding(false)))
            {
                StoredAt = TimeUtil.FromUnixSeconds(reader.ReadInt64());
                Headers.ReadFrom(reader);
            }
        }

        // A null body writes an empty file.
        public void SaveBody(string path)
        {
            FileStore.WriteAllBytes(path, Body ?? NoBytes);
        }

        // An empty file gives a null body.
        public void LoadBody(string path)
        {
            byte[] bytes = FileStore.ReadAllBytes(path);
            Body = bytes.Length == 0 ? null : bytes;
        }

        public override string ToString()
        {
            return DecodeText(Body, Headers) ?? string.Empty;
        }

        // The body in the content type's charset, UTF-8 when it names none or one the platform does not know.
        public static string DecodeText(byte[] body, HttpHeaders headers)
        {
            if (body == null)
                return null;
            Encoding encoding = Encoding.UTF8;
            string charset;
            if (headers.ContentTypeParameters().TryGetValue(CharsetName, out charset) && charset.Length > 0)
            {
                try
                {
                    encoding = Encoding.GetEncoding(charset);
                }
                catch (ArgumentException)
                {
                }
                catch (NotSupportedException)
                {
                }
            }
            return encoding.GetString(body);
        }

        // The gzip data inflated, read GunzipBlockBytes at a time. Damaged data raises an I/O error: the
        // decompressor's, or ours when the data ends before its trailer (the decompressor gives what it has
        // without a word) or inflates to a length other than the trailer's. Output beyond MaxBodyBytes is an
        // HttpException.
        public static byte[] Gunzip(byte[] bytes)
        {
            MemoryStream output = new MemoryStream();
            byte[] block = new byte[GunzipBlockBytes];
            using (GzipInputStream input = new GzipInputStream(new MemoryStream(bytes, false)))
            {
                int read;
                while ((read = input.Read(block, 0, block.Length)) > 0)
                {
                    if (output.Length + read > MaxBodyBytes)
                        throw new HttpException("The gzip body inflates beyond the limit of " + MaxBodyBytes + " bytes");
                    output.Write(block, 0, read);
                }
            }
            CheckGzipTrailer(bytes, output.Length);
            return output.ToArray();
        }

        // The last four bytes of a gzip member are its inflated length modulo 2^32 (little-endian).
        private const int GzipMinimumBytes = 18;

        private static void CheckGzipTrailer(byte[] bytes, long inflated)
        {
            if (bytes.Length == 0 && inflated == 0)
                return;
            if (bytes.Length < GzipMinimumBytes)
                throw new IOException("Damaged gzip data: " + bytes.Length + " bytes cannot hold a member");
            int end = bytes.Length;
            uint stated = (uint)(bytes[end - 4] | bytes[end - 3] << 8 | bytes[end - 2] << 16 | bytes[end - 1] << 24);
            if (stated != (uint)inflated)
                throw new IOException("Damaged gzip data: it inflates to " + inflated + " bytes, its trailer says " + stated);
        }

        // Single bytes up to each line feed, without a buffer ahead: the request writes and reads the same
        // unbuffered stream, and the body follows the headers directly.
        private sealed class LineReader
        {
            private readonly Stream stream;
            private readonly byte[] one = new byte[1];
            private readonly byte[] line = new byte[MaxLineBytes];

            public LineReader(Stream stream)
            {
                this.stream = stream;
            }

            // Whether the last Read met the end of the stream before any byte.
            public bool Ended { get; private set; }

            // The line's bytes without any carriage return, decoded with the wire encoding and trimmed; the
            // bytes up to the end when the stream ends first.
            public string Read()
            {
                int kept = 0;
                int seen = 0;
                Ended = false;
                while (true)
                {
                    if (stream.Read(one, 0, 1) <= 0)
                    {
                        Ended = seen == 0;
                        break;
                    }
                    byte b = one[0];
                    if (b == '\n')
                        break;
                    if (++seen > MaxLineBytes)
                        throw new HttpException("A line longer than " + MaxLineBytes + " bytes");
                    if (b != '\r')
                        line[kept++] = b;
                }
                return WireEncoding.Instance.GetString(line, 0, kept).Trim();
            }
        }
    }
}

using System;
using System.Collections.Generic;
using System.IO;
using System.IO.Compression;
using System.Runtime.CompilerServices;
using System.Text;
using NUnit.Framework;
using Vintar.HTTP;

namespace Nerra.Tests.Scripts.GameData
{
    // Response bytes for the reader's tests, and the fixture files beside this file: a JSON text, the same
    // text made by gzip, a damaged copy of it and a two-pixel PNG image.
    internal static class HttpFixtures
    {
        public static string Folder([CallerFilePath] string here = "")
        {
            return Path.Combine(Path.GetDirectoryName(here), "HttpFixtures");
        }

        public static byte[] File(string name)
        {
            return System.IO.File.ReadAllBytes(Path.Combine(Folder(), name));
        }

        public static byte[] Ascii(string text)
        {
            return Encoding.ASCII.GetBytes(text);
        }

        public static byte[] Join(params byte[][] parts)
        {
            MemoryStream all = new MemoryStream();
            foreach (byte[] part in parts)
                all.Write(part, 0, part.Length);
            return all.ToArray();
        }

        // Status line, header lines, the empty line and the body.
        public static byte[] Response(string statusLine, string[] headers, byte[] body)
        {
            StringBuilder head = new StringBuilder(statusLine).Append("\r\n");
            foreach (string header in headers)
                head.Append(header).Append("\r\n");
            head.Append("\r\n");
            return Join(Ascii(head.ToString()), body ?? new byte[0]);
        }

        // Each part as a chunk with its size in hexadecimal, then the last chunk and the trailer lines.
        public static byte[] Chunked(byte[][] parts, params string[] trailers)
        {
            List<byte[]> all = new List<byte[]>();
            foreach (byte[] part in parts)
            {
                all.Add(Ascii(part.Length.ToString("x") + "\r\n"));
                all.Add(part);
                all.Add(Ascii("\r\n"));
            }
            StringBuilder end = new StringBuilder("0\r\n");
            foreach (string trailer in trailers)
                end.Append(trailer).Append("\r\n");
            end.Append("\r\n");
            all.Add(Ascii(end.ToString()));
            return Join(all.ToArray());
        }

        public static byte[][] Split(byte[] bytes, int pieces)
        {
            byte[][] parts = new byte[pieces][];
            int at = 0;
            for (int i = 0; i < pieces; ++i)
            {
                int length = (bytes.Length - at) / (pieces - i);
                parts[i] = new byte[length];
                Array.Copy(bytes, at, parts[i], 0, length);
                at += length;
            }
            return parts;
        }

        public static byte[] Gzip(byte[] data)
        {
            MemoryStream packed = new MemoryStream();
            using (GZipStream gzip = new GZipStream(packed, CompressionMode.Compress, true))
                gzip.Write(data, 0, data.Length);
            return packed.ToArray();
        }

        public static HttpResponse Read(byte[] bytes, bool skipDigestCheck = false)
        {
            HttpResponse response = new HttpResponse();
            response.ReadFrom(new MemoryStream(bytes, false), skipDigestCheck);
            return response;
        }

        // Every chunk TakeChunk hands out, up to the first null.
        public static List<byte[]> TakeAll(HttpResponse response)
        {
            List<byte[]> chunks = new List<byte[]>();
            byte[] chunk;
            while ((chunk = response.TakeChunk()) != null)
                chunks.Add(chunk);
            return chunks;
        }
    }

    // A stream of the head's bytes followed by length bytes of a repeated pattern, made as they are read:
    // large bodies without holding them twice.
    internal sealed class GeneratedStream : Stream
    {
        private readonly byte[] head;
        private readonly long length;
        private readonly byte[] tail;
        private long position;

        public GeneratedStream(byte[] head, long length, byte[] tail = null)
        {
            this.head = head;
            this.length = length;
            this.tail = tail ?? new byte[0];
        }

        public long Served
        {
            get { return position; }
        }

        public override int Read(byte[] buffer, int offset, int count)
        {
            int done = 0;
            long end = head.Length + length;
            while (done < count && position < end + tail.Length)
            {
                byte b;
                if (position < head.Length)
                    b = head[position];
                else if (position < end)
                    b = (byte)('a' + (position - head.Length) % 26);
                else
                    b = tail[position - end];
                buffer[offset + done++] = b;
                ++position;
                if (position == head.Length)
                    break;
            }
            return done;
        }

        public override bool CanRead { get { return true; } }
        public override bool CanSeek { get { return false; } }
        public override bool CanWrite { get { return false; } }
        public override long Length { get { throw new NotSupportedException(); } }
        public override long Position { get { return position; } set { throw new NotSupportedException(); } }
        public override void Flush() { }
        public override long Seek(long offset, SeekOrigin origin) { throw new NotSupportedException(); }
        public override void SetLength(long value) { throw new NotSupportedException(); }
        public override void Write(byte[] buffer, int offset, int count) { throw new NotSupportedException(); }
    }
}

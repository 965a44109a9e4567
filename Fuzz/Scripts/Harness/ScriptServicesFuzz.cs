using System;
using System.Collections.Generic;
using System.IO;
using System.Text;
using Vintar.Common;
using Vintar.HTTP;

namespace Nerra.Fuzz
{
    // The readers of the game's script services and of its HTTP client over arbitrary bytes. The first byte
    // picks the reader, the rest is its input. Only the error kinds each reader documents may escape it, what
    // it returns is bounded by its input (a response by its limits), and the managed heap may not grow far
    // beyond the input's size.
    public static class ScriptServicesFuzz
    {
        public enum Key
        {
            Wins,
            Losses,
            Draws
        }

        public const int RecordReader = 0;
        public const int KeyedRecordReader = 1;
        public const int EnumIntMapReader = 2;
        public const int EnumTextMapReader = 3;
        public const int TextMapReader = 4;
        public const int HexReader = 5;
        public const int GroupsAndSectionsReader = 6;
        public const int TimeReader = 7;
        public const int HttpResponseReader = 8;
        public const int HttpHeaderFormReader = 9;
        public const int SettingsReader = 10;
        public const int Readers = 11;

        public static readonly byte[] RecordKey = Encoding.UTF8.GetBytes("fuzz key");

        private static string recordPath;

        // Null when the input was handled as documented; otherwise what went wrong.
        public static string Run(byte[] input)
        {
            if (input.Length == 0)
                return null;
            int reader = input[0] % Readers;
            byte[] body = new byte[input.Length - 1];
            Array.Copy(input, 1, body, 0, body.Length);
            long before = GC.GetTotalMemory(false);
            string problem;
            try
            {
                problem = Read(reader, body);
            }
            catch (Exception e)
            {
                return "reader " + reader + " let an undocumented error escape: " + e;
            }
            long grown = GC.GetTotalMemory(false) - before;
            // A response may inflate a small gzip body up to its limit, held in a few copies on the way.
            long allowed = reader == HttpResponseReader ? 3L * HttpResponse.MaxBodyBytes : 0;
            if (grown > 64L * input.Length + (32L << 20) + allowed)
                return "reader " + reader + " grew the heap by " + grown + " bytes over " + input.Length + " bytes of input";
            return problem;
        }

        private static string Read(int reader, byte[] body)
        {
            switch (reader)
            {
                case RecordReader:
                case KeyedRecordReader:
                {
                    if (recordPath == null)
                        recordPath = Path.Combine(Path.GetTempPath(), "nerra-fuzz-record-" + Guid.NewGuid().ToString("N"));
                    File.WriteAllBytes(recordPath, body);
                    byte[] data = FileStore.ReadRecord(recordPath, reader == KeyedRecordReader ? RecordKey : null);
                    File.Delete(recordPath);
                    if (data != null && data.Length > body.Length)
                        return "a record of " + data.Length + " bytes from " + body.Length;
                    return null;
                }
                case EnumIntMapReader:
                    return Bounded(body, delegate(BinaryReader r) { return FileStore.ReadEnumIntMap<Key>(r).Count; }, true);
                case EnumTextMapReader:
                    return Bounded(body, delegate(BinaryReader r) { return FileStore.ReadEnumTextMap<Key>(r).Count; }, false);
                case TextMapReader:
                    return Bounded(body, delegate(BinaryReader r) { return FileStore.ReadTextMap(r).Count; }, false);
                case HexReader:
                {
                    string text = Encoding.UTF8.GetString(body);
                    try
                    {
                        byte[] bytes = TextUtil.FromHex(text);
                        if (!string.Equals(TextUtil.ToHex(bytes, false), text, StringComparison.OrdinalIgnoreCase))
                            return "hexadecimal text did not read back";
                    }
                    catch (ArgumentException)
                    {
                    }
                    return null;
                }
                case GroupsAndSectionsReader:
                {
                    string text = Encoding.UTF8.GetString(body);
                    int items = 0;
                    foreach (string[] group in TextUtil.ParseGroups(text))
                        items += group.Length;
                    if (items > text.Length + 1)
                        return items + " group items from " + text.Length + " characters";
                    Dictionary<string, string> sections = TextUtil.ParseSections(text);
                    if (sections.Count > text.Length / 2)
                        return sections.Count + " sections from " + text.Length + " characters";
                    return null;
                }
                case HttpResponseReader:
                    return ReadResponse(body);
                case HttpHeaderFormReader:
                {
                    HttpHeaders headers = new HttpHeaders();
                    try
                    {
                        headers.ReadFrom(new BinaryReader(new MemoryStream(body)));
                    }
                    catch (IOException)
                    {
                    }
                    catch (FormatException)
                    {
                    }
                    if (headers.Count > body.Length)
                        return headers.Count + " header values from " + body.Length + " bytes";
                    return null;
                }
                case SettingsReader:
                    return ReadSettings(body);
                default:
                {
                    string text = Encoding.UTF8.GetString(body);
                    DateTime time;
                    if (TimeUtil.TryParseFileStamp(text, out time) && TimeUtil.ToFileStamp(time) != text)
                        return "a file stamp did not read back";
                    if (TimeUtil.TryParseRfc1123(text, out time) && time.Kind != DateTimeKind.Utc)
                        return "an HTTP date not in UTC";
                    TimeUtil.Rfc1123ToUnixSeconds(text);
                    return null;
                }
            }
        }

        // The reader's documented errors: the end of the stream (an I/O error, as the decompressor's are),
        // HttpException, and the format and overflow errors of a bad number.
        private static string ReadResponse(byte[] body)
        {
            HttpResponse response = new HttpResponse();
            try
            {
                response.ReadFrom(new MemoryStream(body, false), false);
            }
            catch (IOException)
            {
                return null;
            }
            catch (HttpException)
            {
                return null;
            }
            catch (FormatException)
            {
                return null;
            }
            catch (OverflowException)
            {
                return null;
            }
            if (response.Body == null || response.Body.Length > HttpResponse.MaxBodyBytes)
                return "a response body of " + (response.Body == null ? "none" : response.Body.Length + " bytes");
            if (response.Headers.Count > 2 * HttpResponse.MaxHeaderLines)
                return response.Headers.Count + " header values";
            int chunks = 0;
            while (response.TakeChunk() != null)
                ++chunks;
            if (chunks > HttpResponse.MaxChunks + 1)
                return chunks + " chunks";
            return null;
        }

        // A settings block: read into a collection, or refused with an I/O error, a value of another type
        // than its key's, a time out of range or a record type the store does not know.
        private static string ReadSettings(byte[] body)
        {
            try
            {
                DataStore<Data> settings = SettingsFile.Decode(body, SettingsFile.CreateEntries(DateTime.UtcNow));
                if (settings != null)
                    SettingsFile.Encode(settings);
            }
            catch (IOException)
            {
            }
            catch (InvalidCastException)
            {
            }
            catch (ArgumentException)
            {
            }
            catch (Exception e)
            {
                if (e.GetType() != typeof(Exception) || !e.Message.StartsWith("Unrecognised data entry type code"))
                    throw;
            }
            return null;
        }

        private static string Bounded(byte[] body, Func<BinaryReader, int> read, bool argumentErrors)
        {
            try
            {
                int count = read(new BinaryReader(new MemoryStream(body)));
                if (count > body.Length)
                    return "a map of " + count + " entries from " + body.Length + " bytes";
            }
            catch (IOException)
            {
            }
            catch (ArgumentException)
            {
                if (!argumentErrors)
                    throw;
            }
            return null;
        }

        // The seed corpus: records and maps as the writers make them, each behind its reader's byte.
        public static void WriteSeeds(string folder)
        {
            Directory.CreateDirectory(folder);
            byte[] data = Encoding.UTF8.GetBytes("{\"sessions\": 3, \"name\": \"fuzz\"}");
            string record = Path.Combine(folder, "record.tmp-source");
            FileStore.Save(record, data, null, 0, -1, 0, 0, null, 0, 0);
            Seed(folder, "record", RecordReader, File.ReadAllBytes(record));
            FileStore.Save(record, data, "fuzz key", 0, -1, 0, 0, null, 0, 0);
            Seed(folder, "keyed-record", KeyedRecordReader, File.ReadAllBytes(record));
            File.Delete(record);

            Dictionary<Key, int> counts = new Dictionary<Key, int>();
            counts[Key.Wins] = 3;
            counts[Key.Draws] = -1;
            Seed(folder, "enum-int-map", EnumIntMapReader, Written(w => FileStore.WriteEnumIntMap(w, counts)));
            Dictionary<Key, string> texts = new Dictionary<Key, string>();
            texts[Key.Losses] = "none";
            texts[Key.Wins] = "\u00e9t\u00e9";
            Seed(folder, "enum-text-map", EnumTextMapReader, Written(w => FileStore.WriteEnumTextMap(w, texts)));
            Dictionary<string, string> map = new Dictionary<string, string>();
            map["title"] = "First";
            map[new string('k', 150)] = "long key";
            Seed(folder, "text-map", TextMapReader, Written(w => FileStore.WriteTextMap(w, map)));
            Seed(folder, "hex", HexReader, Encoding.UTF8.GetBytes("00ABff10"));
            Seed(folder, "groups", GroupsAndSectionsReader, Encoding.UTF8.GetBytes("(x;y)(z;;w)"));
            Seed(folder, "sections", GroupsAndSectionsReader, Encoding.UTF8.GetBytes("intro [a] 1 [b]\n2\n\n[c] \\[d] e"));
            Seed(folder, "file-stamp", TimeReader, Encoding.UTF8.GetBytes(TimeUtil.ToFileStamp(new DateTime(2014, 3, 1,
                10, 0, 0, 5, DateTimeKind.Utc))));
            Seed(folder, "http-date", TimeReader, Encoding.UTF8.GetBytes("Sun, 06 Nov 1994 08:49:37 GMT"));

            byte[] json = Encoding.UTF8.GetBytes("{\"players\":[{\"id\":\"p1\",\"level\":3},{\"id\":\"p2\",\"level\":12}]}");
            byte[] packed = Gzipped(json);
            Seed(folder, "http-counted", HttpResponseReader, Ascii("HTTP/1.1 200 OK\r\nContent-Type: application/json; " +
                "charset=utf-8\r\nContent-MD5: " + Convert.ToBase64String(Digest.Md5(json)) + "\r\nContent-Length: " +
                json.Length + "\r\n\r\n", json));
            Seed(folder, "http-counted-gzip", HttpResponseReader, Ascii("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n" +
                "Content-Length: " + packed.Length + "\r\n\r\n", packed));
            Seed(folder, "http-chunked", HttpResponseReader, Ascii("HTTP/1.1 404 Not Found\r\nTransfer-Encoding: chunked\r\n" +
                "\r\n6\r\nfirst \r\nA\r\n0123456789\r\n1\r\n!\r\n0\r\nX-Trailer: t\r\n\r\n"));
            int half = packed.Length / 2;
            Seed(folder, "http-chunked-gzip", HttpResponseReader, Ascii("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n" +
                "Transfer-Encoding: chunked\r\n\r\n" + half.ToString("x") + "\r\n", Slice(packed, 0, half),
                Encoding.ASCII.GetBytes("\r\n" + (packed.Length - half).ToString("x") + "\r\n"),
                Slice(packed, half, packed.Length - half), Encoding.ASCII.GetBytes("\r\n0\r\n\r\n")));
            Seed(folder, "http-no-length", HttpResponseReader, Ascii("HTTP/1.1 204\r\nRetry-After: 120\r\n\r\nignored"));
            HttpHeaders headers = new HttpHeaders();
            headers.Add("Content-Type", "text/plain").Add("ETag", "\"v1\"").Add("Vary", "a").Add("vary", "b");
            Seed(folder, "http-header-form", HttpHeaderFormReader, Written(w => headers.WriteTo(w)));
        }

        private static byte[] Gzipped(byte[] data)
        {
            MemoryStream packed = new MemoryStream();
            using (System.IO.Compression.GZipStream gzip =
                new System.IO.Compression.GZipStream(packed, System.IO.Compression.CompressionMode.Compress, true))
                gzip.Write(data, 0, data.Length);
            return packed.ToArray();
        }

        private static byte[] Slice(byte[] bytes, int start, int count)
        {
            byte[] part = new byte[count];
            Array.Copy(bytes, start, part, 0, count);
            return part;
        }

        private static byte[] Ascii(string head, params byte[][] parts)
        {
            MemoryStream all = new MemoryStream();
            byte[] text = Encoding.ASCII.GetBytes(head);
            all.Write(text, 0, text.Length);
            foreach (byte[] part in parts)
                all.Write(part, 0, part.Length);
            return all.ToArray();
        }

        private static byte[] Written(Action<BinaryWriter> write)
        {
            MemoryStream stream = new MemoryStream();
            BinaryWriter writer = new BinaryWriter(stream);
            write(writer);
            writer.Flush();
            return stream.ToArray();
        }

        private static void Seed(string folder, string name, int reader, byte[] body)
        {
            byte[] input = new byte[body.Length + 1];
            input[0] = (byte)reader;
            body.CopyTo(input, 1);
            File.WriteAllBytes(Path.Combine(folder, name), input);
        }
    }
}

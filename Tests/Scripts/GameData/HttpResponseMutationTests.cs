using System;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using System.Runtime.CompilerServices;
using System.Text;
using NUnit.Framework;
using Vintar.HTTP;

namespace Nerra.Tests.Scripts.GameData
{
    // Mutated responses through the reader, from the fuzz corpus's response seeds: a fixed seed and a
    // counted number of mutants, each ending in a read or in one of the reader's documented errors.
    [TestFixture]
    public class HttpResponseMutationTests
    {
        private const int Mutants = 6000;

        // The fuzz harness's reader byte for HTTP responses, in front of each response seed.
        private const byte ResponseReader = 8;

        private static readonly byte[][] Interesting = {
            Encoding.ASCII.GetBytes("\r\n"), Encoding.ASCII.GetBytes("\n"), Encoding.ASCII.GetBytes("\r"),
            Encoding.ASCII.GetBytes(":"), Encoding.ASCII.GetBytes(" "), Encoding.ASCII.GetBytes("0"),
            Encoding.ASCII.GetBytes("FFFFFFFF"), Encoding.ASCII.GetBytes("7fffffff"), Encoding.ASCII.GetBytes("-1"),
            Encoding.ASCII.GetBytes("Transfer-Encoding: chunked\r\n"), Encoding.ASCII.GetBytes("Content-Encoding: gzip\r\n"),
            Encoding.ASCII.GetBytes("Content-Length: 99999999\r\n"), Encoding.ASCII.GetBytes("Content-MD5: AAAA\r\n"),
            new byte[] { 0x1F, 0x8B, 0x08, 0x00 }, new byte[] { 0 }, new byte[] { 0xFF },
        };

        public static string CorpusFolder([CallerFilePath] string here = "")
        {
            return Path.GetFullPath(Path.Combine(Path.GetDirectoryName(here), "..", "..", "..", "Fuzz", "Scripts", "corpus"));
        }

        static List<byte[]> Seeds()
        {
            List<byte[]> seeds = new List<byte[]>();
            string[] files = Directory.GetFiles(CorpusFolder());
            Array.Sort(files, StringComparer.Ordinal);
            foreach (string file in files)
            {
                byte[] input = File.ReadAllBytes(file);
                if (input.Length > 0 && input[0] == ResponseReader)
                    seeds.Add(input.Skip(1).ToArray());
            }
            Assert.That(seeds.Count, Is.GreaterThanOrEqualTo(5), "response seeds in " + CorpusFolder());
            return seeds;
        }

        [Test]
        public void SeedsReadWhole()
        {
            foreach (byte[] seed in Seeds())
            {
                HttpResponse response = F(seed);
                Assert.That(response.Body, Is.Not.Null);
                Assert.That(response.Headers.Count, Is.GreaterThan(0));
            }
        }

        static HttpResponse F(byte[] bytes)
        {
            HttpResponse response = new HttpResponse();
            response.ReadFrom(new MemoryStream(bytes, false), false);
            return response;
        }

        static byte[] Mutate(Random random, List<byte[]> seeds)
        {
            List<byte> bytes = new List<byte>(seeds[random.Next(seeds.Count)]);
            int edits = 1 + random.Next(4);
            for (int e = 0; e < edits; ++e)
            {
                int at = bytes.Count == 0 ? 0 : random.Next(bytes.Count);
                switch (random.Next(6))
                {
                    case 0:
                        if (bytes.Count > 0)
                            bytes[at] = (byte)random.Next(256);
                        break;
                    case 1:
                        if (bytes.Count > 0)
                            bytes[at] ^= (byte)(1 << random.Next(8));
                        break;
                    case 2:
                        bytes.InsertRange(at, Interesting[random.Next(Interesting.Length)]);
                        break;
                    case 3:
                        bytes.RemoveRange(at, Math.Min(bytes.Count - at, 1 + random.Next(8)));
                        break;
                    case 4:
                    {
                        int length = Math.Min(bytes.Count - at, 1 + random.Next(32));
                        bytes.InsertRange(at, bytes.GetRange(at, length));
                        break;
                    }
                    default:
                        bytes.RemoveRange(at, bytes.Count - at);
                        break;
                }
            }
            return bytes.ToArray();
        }

        [Test]
        public void MutatedResponsesEndOnlyInDocumentedErrors()
        {
            List<byte[]> seeds = Seeds();
            Random random = new Random(20141103);
            Dictionary<string, int> outcomes = new Dictionary<string, int>();
            List<string> faults = new List<string>();
            for (int n = 0; n < Mutants && faults.Count < 5; ++n)
            {
                byte[] input = Mutate(random, seeds);
                string outcome;
                try
                {
                    HttpResponse response = F(input);
                    outcome = "read";
                    if (response.Body == null || response.Body.Length > HttpResponse.MaxBodyBytes)
                        faults.Add("a body out of bounds from " + Convert.ToBase64String(input));
                    while (response.TakeChunk() != null)
                    {
                    }
                }
                catch (EndOfStreamException)
                {
                    outcome = "end of stream";
                }
                catch (HttpException)
                {
                    outcome = "http";
                }
                catch (FormatException)
                {
                    outcome = "format";
                }
                catch (OverflowException)
                {
                    outcome = "overflow";
                }
                catch (IOException)
                {
                    // The decompressor's error, and ours for gzip data that ends before its trailer.
                    outcome = "gzip";
                }
                catch (Exception e)
                {
                    faults.Add(e.GetType().Name + " from " + Convert.ToBase64String(input) + ": " + e);
                    continue;
                }
                int count;
                outcomes.TryGetValue(outcome, out count);
                outcomes[outcome] = count + 1;
            }
            Assert.That(faults, Is.Empty);
            string seen = string.Join(", ", outcomes.Select(o => o.Key + " " + o.Value).ToArray());
            foreach (string outcome in new[] { "read", "end of stream", "http", "format", "gzip" })
                Assert.That(outcomes.ContainsKey(outcome), Is.True, outcome + " never reached: " + seen);
            Console.WriteLine("mutants: " + seen);
        }
    }
}

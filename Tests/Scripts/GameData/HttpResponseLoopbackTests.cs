using System;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using System.Net;
using System.Net.Sockets;
using System.Text;
using System.Threading;
using NUnit.Framework;
using Vintar.HTTP;
using F = Nerra.Tests.Scripts.GameData.HttpFixtures;

namespace Nerra.Tests.Scripts.GameData
{
    // A server on 127.0.0.1 that answers one connection by a script of its own, run on its own thread.
    internal sealed class LoopbackServer : IDisposable
    {
        // Generous: only a broken reader or server comes near it.
        public static readonly TimeSpan Patience = TimeSpan.FromSeconds(60);

        private readonly TcpListener listener = new TcpListener(IPAddress.Loopback, 0);
        private readonly Thread thread;
        private Exception failure;

        public LoopbackServer(Action<NetworkStream> answer)
        {
            listener.Start();
            thread = new Thread(() =>
            {
                try
                {
                    using (TcpClient client = listener.AcceptTcpClient())
                    {
                        client.NoDelay = true;
                        answer(client.GetStream());
                    }
                }
                catch (IOException)
                {
                    // The reader gave up and closed its end.
                }
                catch (Exception e)
                {
                    failure = e;
                }
            });
            thread.IsBackground = true;
            thread.Start();
        }

        // Writes the bytes in pieces of the given size, each flushed on its own.
        public static LoopbackServer Sending(byte[] bytes, int piece)
        {
            return new LoopbackServer(stream =>
            {
                for (int at = 0; at < bytes.Length; at += piece)
                {
                    stream.Write(bytes, at, Math.Min(piece, bytes.Length - at));
                    stream.Flush();
                }
            });
        }

        public HttpResponse Read(bool skipDigestCheck = false)
        {
            using (TcpClient client = Connect())
            {
                HttpResponse response = new HttpResponse();
                response.ReadFrom(client.GetStream(), skipDigestCheck);
                return response;
            }
        }

        public TcpClient Connect()
        {
            TcpClient client = new TcpClient();
            client.ReceiveTimeout = (int)Patience.TotalMilliseconds;
            client.Connect(IPAddress.Loopback, ((IPEndPoint)listener.LocalEndpoint).Port);
            return client;
        }

        public void Dispose()
        {
            Assert.That(thread.Join(Patience), Is.True, "the loopback server did not finish");
            listener.Stop();
            if (failure != null)
                throw new Exception("the loopback server failed", failure);
        }
    }

    [TestFixture]
    public class HttpResponseLoopbackTests
    {
        static string Describe(HttpResponse response)
        {
            return response.StatusCode + "|" + response.Reason + "|" + response.Headers + "|" +
                Convert.ToBase64String(response.Body);
        }

        static IEnumerable<TestCaseData> Responses()
        {
            byte[] packed = F.File("players.json.gz");
            yield return new TestCaseData(F.Response("HTTP/1.1 200 OK", new[] {
                "Content-Type: application/json", "Content-Encoding: gzip", "Content-Length: " + packed.Length }, packed))
                .SetName("CountedGzip");
            yield return new TestCaseData(F.Response("HTTP/1.1 404 Not Found", new[] { "Transfer-Encoding: chunked" },
                F.Chunked(new[] { F.Ascii("no "), F.Ascii("such "), F.Ascii("player") }, "X-Trailer: end"))).SetName("ChunkedWithTrailer");
            yield return new TestCaseData(F.Response("HTTP/1.1 200 OK", new[] { "Content-Encoding: gzip", "Transfer-Encoding: chunked" },
                F.Chunked(F.Split(packed, 3)))).SetName("GzipAcrossChunks");
            yield return new TestCaseData(F.Response("HTTP/1.1 204", new[] { "Date: Thu, 03 Jul 2014 15:04:05 GMT" }, F.Ascii("ignored")))
                .SetName("NoBodyAndData");
        }

        [TestCaseSource("Responses")]
        public void OneBytePiecesReadAsTheWholeStreamDoes(byte[] bytes)
        {
            string fromMemory = Describe(F.Read(bytes));
            using (LoopbackServer server = LoopbackServer.Sending(bytes, 1))
                Assert.That(Describe(server.Read()), Is.EqualTo(fromMemory));
        }

        [Test]
        public void ChunksTakenOnTheMainThreadWhileTheWorkerReadsArriveOnceInOrder()
        {
            byte[][] parts = Enumerable.Range(0, 40).Select(i => F.Ascii("chunk " + i + new string('.', i))).ToArray();
            byte[] bytes = F.Response("HTTP/1.1 200 OK", new[] { "Transfer-Encoding: chunked" }, F.Chunked(parts));
            HttpResponse response = new HttpResponse();
            Exception readFailure = null;
            using (LoopbackServer server = LoopbackServer.Sending(bytes, 3))
            using (TcpClient client = server.Connect())
            {
                Thread worker = new Thread(() =>
                {
                    try
                    {
                        response.ReadFrom(client.GetStream(), false);
                    }
                    catch (Exception e)
                    {
                        readFailure = e;
                    }
                });
                worker.Start();
                List<byte[]> taken = new List<byte[]>();
                DateTime giveUp = DateTime.UtcNow + LoopbackServer.Patience;
                while ((taken.Count == 0 || taken[taken.Count - 1].Length > 0) && DateTime.UtcNow < giveUp)
                {
                    byte[] chunk = response.TakeChunk();
                    if (chunk != null)
                        taken.Add(chunk);
                    else
                        Thread.Sleep(0);
                }
                Assert.That(worker.Join(LoopbackServer.Patience), Is.True);
                Assert.That(readFailure, Is.Null);
                Assert.That(taken, Is.EqualTo(parts.Concat(new[] { new byte[0] }).ToArray()));
                Assert.That(response.TakeChunk(), Is.Null);
                Assert.That(response.Body, Is.EqualTo(F.Join(parts)));
            }
        }

        // A hostile peer: it claims a large body, sends a few bytes and waits; the reader waits with it and
        // takes no memory for the claim, then ends when the peer closes.
        [Test]
        public void AClaimedBodyThatNeverComesCostsNothingAndEndsTheStream()
        {
            byte[] head = F.Response("HTTP/1.1 200 OK", new[] { "Content-Length: " + (HttpResponse.MaxBodyBytes - 1) }, F.Ascii("tiny"));
            long before = GC.GetTotalMemory(true);
            using (LoopbackServer server = new LoopbackServer(stream => { stream.Write(head, 0, head.Length); Thread.Sleep(200); }))
                Assert.Throws<EndOfStreamException>(() => server.Read());
            Assert.That(GC.GetTotalMemory(false) - before, Is.LessThan(4 << 20));
        }

        [Test]
        public void AnEndlessHeaderLineFromAPeerIsRefused()
        {
            using (LoopbackServer server = new LoopbackServer(stream =>
            {
                byte[] start = F.Ascii("HTTP/1.1 200 OK\r\nX-Flood: ");
                stream.Write(start, 0, start.Length);
                byte[] flood = Enumerable.Repeat((byte)'f', 4096).ToArray();
                for (int i = 0; i < 1000; ++i)
                    stream.Write(flood, 0, flood.Length);
            }))
            {
                HttpException e = Assert.Throws<HttpException>(() => server.Read());
                Assert.That(e.Message, Is.StringContaining(HttpResponse.MaxLineBytes.ToString()));
            }
        }

        [Test]
        public void APeerThatClosesEarlyEndsTheStream()
        {
            byte[] bytes = F.Response("HTTP/1.1 200 OK", new[] { "Transfer-Encoding: chunked" }, F.Ascii("10\r\nonly a part"));
            using (LoopbackServer server = LoopbackServer.Sending(bytes, 7))
                Assert.Throws<EndOfStreamException>(() => server.Read());
        }
    }
}

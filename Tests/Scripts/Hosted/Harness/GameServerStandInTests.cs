using System;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using System.Net.Sockets;
using System.Text;
using System.Threading;
using Nerra.Tools.GameServer;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.Harness
{
    // The stand-in's scripted answers over raw loopback exchanges: queued answers, the standing one, gates and
    // frame counts that hold an answer, and the answer table of the program.
    [TestFixture]
    public class GameServerStandInTests
    {
        GameServerStandIn server;

        [SetUp]
        public void Start()
        {
            server = new GameServerStandIn();
            server.DefaultAnswer = StandInAnswer.Failure(404, "{}");
        }

        [TearDown]
        public void Stop()
        {
            server.Dispose();
        }

        // A connection with one request written; the answer is read by Reply.
        TcpClient Send(string method, string path, string body = "")
        {
            TcpClient client = new TcpClient("127.0.0.1", server.Port);
            byte[] bytes = Encoding.UTF8.GetBytes(body);
            string head = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + bytes.Length + "\r\n\r\n";
            NetworkStream stream = client.GetStream();
            stream.Write(Encoding.ASCII.GetBytes(head), 0, head.Length);
            stream.Write(bytes, 0, bytes.Length);
            return client;
        }

        // The status line and the body, or null when the connection closed (or was reset) without an answer.
        static string Reply(TcpClient client)
        {
            using (client)
            {
                client.ReceiveTimeout = 30000;
                StreamReader reader = new StreamReader(client.GetStream(), Encoding.UTF8);
                string text;
                try
                {
                    text = reader.ReadToEnd();
                }
                catch (IOException e)
                {
                    SocketException reset = e.InnerException as SocketException;
                    if (reset == null || reset.SocketErrorCode != SocketError.ConnectionReset)
                        throw;
                    return null;
                }
                if (text.Length == 0)
                    return null;
                int headEnd = text.IndexOf("\r\n\r\n", StringComparison.Ordinal);
                return text.Substring(0, text.IndexOf("\r\n", StringComparison.Ordinal)) + "|" + text.Substring(headEnd + 4);
            }
        }

        string Exchange(string method, string path, string body = "")
        {
            return Reply(Send(method, path, body));
        }

        // Waits, without a fixed sleep, until the stand-in has logged so many requests.
        void UntilLogged(int count)
        {
            for (int i = 0; i < 3000 && server.Requests.Length < count; ++i)
                Thread.Sleep(2);
            Assert.AreEqual(count, server.Requests.Length);
        }

        [Test]
        public void QueuedAnswersAreUsedOnceInOrderBeforeTheStandingOne()
        {
            server.SetAnswer("GET", "/users/u-1", StandInAnswer.Ok("\"standing\""));
            server.QueueAnswer("GET", "/users/u-1", StandInAnswer.Ok("\"first\""));
            server.QueueAnswer("GET", "/users/u-1", StandInAnswer.Failure(503, "\"second\""));
            server.QueueAnswer("POST", "/users/u-1", StandInAnswer.Ok("\"post\""));
            Assert.AreEqual(3, server.QueuedCount);
            Assert.AreEqual("HTTP/1.1 200 OK|\"first\"", Exchange("GET", "/users/u-1?x=1"));
            Assert.AreEqual("HTTP/1.1 503 Service Unavailable|\"second\"", Exchange("GET", "/users/u-1"));
            Assert.AreEqual("HTTP/1.1 200 OK|\"standing\"", Exchange("GET", "/users/u-1"));
            Assert.AreEqual("HTTP/1.1 200 OK|\"standing\"", Exchange("GET", "/users/u-1"));
            Assert.AreEqual("HTTP/1.1 404 Not Found|{}", Exchange("GET", "/other"));
            Assert.AreEqual("HTTP/1.1 200 OK|\"post\"", Exchange("POST", "/users/u-1", "{\"a\":1}"));
            Assert.AreEqual(0, server.QueuedCount);
            CollectionAssert.AreEqual(new[] { "GET /users/u-1", "GET /users/u-1", "GET /users/u-1", "GET /users/u-1",
                "GET /other", "POST /users/u-1" }, server.Lines);
            Assert.AreEqual("{\"a\":1}", server.Requests.Last().BodyText);
            Assert.AreEqual("/users/u-1?x=1", server.Requests[0].Target);
        }

        // A held answer holds only its own request: another is answered meanwhile.
        [Test]
        public void AGatedAnswerWaitsForItsGateAndHoldsNoOtherRequest()
        {
            StandInGate gate = new StandInGate();
            server.QueueAnswer("POST", "/slow", new StandInAnswer { Body = "\"late\"", Gate = gate });
            server.SetAnswer("GET", "/fast", StandInAnswer.Ok("\"now\""));
            TcpClient held = Send("POST", "/slow");
            UntilLogged(1);
            Assert.AreEqual("HTTP/1.1 200 OK|\"now\"", Exchange("GET", "/fast"));
            Assert.AreEqual(0, held.Available, "nothing answered before the gate opens");
            gate.Open();
            Assert.AreEqual("HTTP/1.1 200 OK|\"late\"", Reply(held));
            CollectionAssert.AreEqual(new[] { "POST /slow", "GET /fast" }, server.Lines);
        }

        [Test]
        public void AFrameDelayedAnswerWaitsForTheGamesFrames()
        {
            server.AdvanceFrame();
            server.QueueAnswer("GET", "/later", new StandInAnswer { Body = "1", DelayFrames = 3 });
            TcpClient held = Send("GET", "/later");
            UntilLogged(1);
            server.AdvanceFrame();
            server.AdvanceFrame();
            Thread.Sleep(100);
            Assert.AreEqual(0, held.Available, "two frames of three");
            server.AdvanceFrame();
            Assert.AreEqual("HTTP/1.1 200 OK|1", Reply(held));
            Assert.AreEqual(4, server.Frame);
        }

        // On the game's clock a delay is the game's seconds: real time passing does not end it, the clock
        // moving past it does, and a stop drops an answer the clock still holds.
        [Test]
        public void ADelayOnTheGamesClockWaitsForThatClockAlone()
        {
            double now = 100.0;
            object gate = new object();
            server.Clock = () => { lock (gate) return now; };
            server.QueueAnswer("GET", "/later", new StandInAnswer { Body = "1", DelaySeconds = 0.05f });
            server.QueueAnswer("GET", "/never", new StandInAnswer { Body = "2", DelaySeconds = 0.05f });
            TcpClient held = Send("GET", "/later");
            UntilLogged(1);
            Thread.Sleep(200);
            Assert.AreEqual(0, held.Available, "four times the delay in real time, none on the game's clock");
            lock (gate)
                now += 0.03;
            Thread.Sleep(50);
            Assert.AreEqual(0, held.Available, "part of the delay on the game's clock");
            lock (gate)
                now += 0.03;
            Assert.AreEqual("HTTP/1.1 200 OK|1", Reply(held));
            TcpClient stuck = Send("GET", "/never");
            UntilLogged(2);
            server.Dispose();
            Assert.IsNull(Reply(stuck));
        }

        [Test]
        public void ADroppedConnectionClosesWithoutAnAnswer()
        {
            server.QueueAnswer("GET", "/drop", new StandInAnswer { NoAnswer = true });
            Assert.IsNull(Exchange("GET", "/drop"));
            Assert.AreEqual("HTTP/1.1 404 Not Found|{}", Exchange("GET", "/drop"));
        }

        // Stopping the stand-in drops what it still holds: neither a closed gate nor missing frames hang it.
        [Test]
        public void DisposingDropsHeldAnswers()
        {
            server.QueueAnswer("GET", "/gate", new StandInAnswer { Gate = new StandInGate() });
            server.QueueAnswer("GET", "/frames", new StandInAnswer { DelayFrames = 1000 });
            TcpClient gated = Send("GET", "/gate");
            TcpClient framed = Send("GET", "/frames");
            UntilLogged(2);
            server.Dispose();
            Assert.IsNull(Reply(gated));
            Assert.IsNull(Reply(framed));
        }

        // Idle connections, a long delay, a closed gate: none of them holds the stop.
        [Test]
        public void DisposingClosesIdleConnectionsAndWakesADelayAtOnce()
        {
            server.QueueAnswer("GET", "/slow", new StandInAnswer { DelaySeconds = 60 });
            TcpClient delayed = Send("GET", "/slow");
            UntilLogged(1);
            TcpClient[] idle = Enumerable.Range(0, 3).Select(i => new TcpClient("127.0.0.1", server.Port)).ToArray();
            // The connections' threads are reading before the stop comes.
            Thread.Sleep(100);
            System.Diagnostics.Stopwatch watch = System.Diagnostics.Stopwatch.StartNew();
            server.Dispose();
            watch.Stop();
            Assert.IsNull(Reply(delayed), "the delayed answer is dropped");
            foreach (TcpClient client in idle)
                Assert.IsNull(Reply(client), "an idle connection is closed");
            Assert.Less(watch.Elapsed.TotalSeconds, 10.0, "the stop waits for no connection");
        }

        [TestCase(200, "OK")]
        [TestCase(404, "Not Found")]
        [TestCase(500, "Internal Server Error")]
        [TestCase(503, "Service Unavailable")]
        [TestCase(599, "Unknown")]
        public void AnAnswerCarriesTheReasonPhraseOfItsStatus(int status, string reason)
        {
            string error;
            StandInAnswerTable.Apply(StandInAnswerTable.Parse("GET /s " + status + " {}", out error), server);
            Assert.AreEqual("HTTP/1.1 " + status + " " + reason + "|{}", Exchange("GET", "/s"));
            server.SetAnswer("GET", "/own", new StandInAnswer { Status = status, Reason = "Own words", Body = "1" });
            Assert.AreEqual("HTTP/1.1 " + status + " Own words|1", Exchange("GET", "/own"));
        }

        [Test]
        public void TheAnswerTableReadsStandingAndQueuedAnswers()
        {
            string error;
            List<StandInAnswerTable.Entry> table = StandInAnswerTable.Parse(
                "# the example's shape\n" +
                "POST /login 200 {\"id\":\"u-1\"}\r\n" +
                "\n" +
                "GET /users/u-1 200 once delay=0.01 {\"name\": \"Kai Ro\"}\n" +
                "GET /users/u-1 503 drop -\n" +
                "GET /old 200 version=3 malformed [1,2]\n", out error);
            Assert.IsNotNull(table, error);
            Assert.AreEqual(4, table.Count);
            Assert.IsTrue(table[1].Once);
            Assert.AreEqual(0.01f, table[1].Answer.DelaySeconds, 1e-6f);
            Assert.AreEqual("{\"name\": \"Kai Ro\"}", table[1].Answer.Body, "the body keeps its spaces");
            Assert.IsTrue(table[2].Answer.NoAnswer);
            Assert.IsNull(table[2].Answer.Body);
            Assert.AreEqual("3", table[3].Answer.Version);
            Assert.IsTrue(table[3].Answer.Malformed);
            StandInAnswerTable.Apply(table, server);
            Assert.AreEqual("HTTP/1.1 200 OK|{\"name\": \"Kai Ro\"}", Exchange("GET", "/users/u-1"));
            Assert.IsNull(Exchange("GET", "/users/u-1"));
            Assert.AreEqual("HTTP/1.1 200 OK|{\"id\":\"u-1\"}", Exchange("POST", "/login"));
        }

        [Test]
        public void ABadTableLineIsNamedAndNothingIsRead()
        {
            var cases = new[]
            {
                new { text = "GET /a 200 {}\nGET /b\n", error = "answers line 2: an answer needs a method, a path, a status and a body" },
                new { text = "GET a 200 {}", error = "answers line 1: the path 'a' does not start with /" },
                new { text = "GET /a 99 {}", error = "answers line 1: the status '99' is not a number from 100 to 599" },
                new { text = "GET /a 2OO {}", error = "answers line 1: the status '2OO' is not a number from 100 to 599" },
                new { text = "#\nGET /a 200 delay=-1 {}", error = "answers line 2: the delay 'delay=-1' is not a number of seconds from 0 to 600" },
                new { text = "GET /a 200 once", error = "answers line 1: an answer needs a body (\"-\" for none)" },
                new { text = "GET /a 200 picture=0x4/FF0000", error = "answers line 1: the picture 'picture=0x4/FF0000' is not WIDTHxHEIGHT/RRGGBB (1 to 1024 pixels a side)" },
                new { text = "GET /a 200 picture=4x4/FF00", error = "answers line 1: the picture 'picture=4x4/FF00' is not WIDTHxHEIGHT/RRGGBB (1 to 1024 pixels a side)" },
                new { text = "GET /a 200 picture=4x4x4/FF0000", error = "answers line 1: the picture 'picture=4x4x4/FF0000' is not WIDTHxHEIGHT/RRGGBB (1 to 1024 pixels a side)" },
            };
            foreach (var c in cases)
            {
                string error;
                Assert.IsNull(StandInAnswerTable.Parse(c.text, out error), c.text);
                Assert.AreEqual(c.error, error, c.text);
            }
        }
    
        // A picture answer is a PNG of its size, every pixel its colour, sent as image/png.
        [Test]
        public void APictureAnswerIsAPngOfOneColour()
        {
            string error;
            List<StandInAnswerTable.Entry> table = StandInAnswerTable.Parse("GET /p 200 picture=3x2/E04890", out error);
            Assert.IsNull(error);
            byte[] reply = GameServerStandIn.Reply(table[0].Answer);
            string head = Encoding.ASCII.GetString(reply, 0, Math.Min(reply.Length, 200));
            StringAssert.Contains("Content-Type: image/png\r\n", head);
            byte[] png = table[0].Answer.RawBody;
            CollectionAssert.AreEqual(new byte[] { 137, 80, 78, 71, 13, 10, 26, 10 }, png.Take(8).ToArray());
            // IHDR: 3 x 2, 8 bits, RGB.
            Assert.AreEqual("IHDR", Encoding.ASCII.GetString(png, 12, 4));
            CollectionAssert.AreEqual(new byte[] { 0, 0, 0, 3, 0, 0, 0, 2, 8, 2 }, png.Skip(16).Take(10).ToArray());
            // IDAT after IHDR's 25 bytes: its zlib stream (a 2-byte header) inflates to two rows of filter 0 and
            // three pixels.
            int at = 8 + 25;
            int length = (png[at] << 24) | (png[at + 1] << 16) | (png[at + 2] << 8) | png[at + 3];
            Assert.AreEqual("IDAT", Encoding.ASCII.GetString(png, at + 4, 4));
            var packed = new MemoryStream(png, at + 8 + 2, length - 2 - 4);
            var raw = new MemoryStream();
            using (var inflate = new System.IO.Compression.DeflateStream(packed, System.IO.Compression.CompressionMode.Decompress))
                inflate.CopyTo(raw);
            byte[] row = { 0, 0xE0, 0x48, 0x90, 0xE0, 0x48, 0x90, 0xE0, 0x48, 0x90 };
            CollectionAssert.AreEqual(row.Concat(row).ToArray(), raw.ToArray());
        }
    }
}

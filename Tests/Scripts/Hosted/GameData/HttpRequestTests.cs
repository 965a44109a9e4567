using System;
using System.Collections.Generic;
using System.IO;
using System.IO.Compression;
using System.Linq;
using System.Net;
using System.Net.Sockets;
using System.Text;
using System.Threading;
using NerraEngine;
using Nerra.Tests.Host;
using NUnit.Framework;
using Vintar.HTTP;

namespace Nerra.Tests.Scripts.Hosted.GameData
{
    // A server on 127.0.0.1 that answers each connection by a script: it reads one request (head and
    // content-length body), keeps its bytes, and writes what the script gives for that connection's number.
    internal sealed class ScriptedServer : IDisposable
    {
        private readonly TcpListener listener = new TcpListener(IPAddress.Loopback, 0);
        private readonly Thread thread;
        private readonly List<string> requests = new List<string>();
        private volatile bool stopping;

        public ScriptedServer(Func<int, string, byte[]> answer, Action<int> beforeAnswer = null)
        {
            listener.Start();
            thread = new Thread(() =>
            {
                for (int n = 0; !stopping; ++n)
                {
                    TcpClient client;
                    try
                    {
                        client = listener.AcceptTcpClient();
                    }
                    catch (Exception)
                    {
                        return;
                    }
                    using (client)
                    {
                        try
                        {
                            NetworkStream stream = client.GetStream();
                            string request = ReadRequest(stream);
                            lock (requests)
                                requests.Add(request);
                            if (beforeAnswer != null)
                                beforeAnswer(n);
                            byte[] reply = answer(n, request);
                            if (reply != null)
                                stream.Write(reply, 0, reply.Length);
                        }
                        catch (IOException)
                        {
                        }
                    }
                }
            });
            thread.IsBackground = true;
            thread.Start();
        }

        public int Port
        {
            get { return ((IPEndPoint)listener.LocalEndpoint).Port; }
        }

        public string[] Requests
        {
            get { lock (requests) return requests.ToArray(); }
        }

        public static byte[] Reply(string head, byte[] body = null)
        {
            byte[] bytes = Encoding.ASCII.GetBytes(head);
            return body == null ? bytes : bytes.Concat(body).ToArray();
        }

        private static string ReadRequest(NetworkStream stream)
        {
            MemoryStream bytes = new MemoryStream();
            int ends = 0;
            while (ends < 4)
            {
                int b = stream.ReadByte();
                if (b < 0)
                    return Encoding.ASCII.GetString(bytes.ToArray());
                bytes.WriteByte((byte)b);
                ends = (b == '\r' && ends % 2 == 0) || (b == '\n' && ends % 2 == 1) ? ends + 1 : 0;
            }
            string head = Encoding.ASCII.GetString(bytes.ToArray());
            string lengthLine = head.Split(new[] { "\r\n" }, StringSplitOptions.None)
                .FirstOrDefault(line => line.StartsWith("Content-Length:", StringComparison.OrdinalIgnoreCase));
            int length = lengthLine == null ? 0 : int.Parse(lengthLine.Substring(15).Trim());
            for (int i = 0; i < length; ++i)
                bytes.WriteByte((byte)stream.ReadByte());
            return Encoding.ASCII.GetString(bytes.ToArray());
        }

        public void Dispose()
        {
            stopping = true;
            listener.Stop();
            thread.Join(TimeSpan.FromSeconds(30));
        }
    }

    [TestFixture]
    public class HttpRequestTests
    {
        static string ScriptsFolder([System.Runtime.CompilerServices.CallerFilePath] string here = "")
        {
            return Path.GetFullPath(Path.Combine(Path.GetDirectoryName(here), "..", "..", "..", "..", "Scripts"));
        }

        const string Ok = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";

        static HttpRequest Request(string method, ScriptedServer server, string path = "/a/b?c=d", string host = "127.0.0.1")
        {
            HttpRequest request = RequestFactory.Create(method, new Uri("http://" + host + ":" + server.Port + path));
            request.Headers.Set("Date", "fixed");
            return request;
        }

        static void Run(HttpRequest request)
        {
            // The date header is written by the request: drop its value from what the server saw.
            request.GetResponse();
        }

        static string WithoutDate(string request)
        {
            return string.Join("\r\n", request.Split(new[] { "\r\n" }, StringSplitOptions.None)
                .Where(line => !line.StartsWith("Date:")).ToArray());
        }

        [Test]
        public void GetAndPostReachTheServerByteForByte()
        {
            var cases = new[]
            {
                new { Method = "get", Body = (byte[])null,
                      Expected = "GET /a/b?c=d HTTP/1.1\r\nX-Spaced:padded value\r\nAccept-Encoding:gzip\r\nHost:127.0.0.1\r\n\r\n" },
                new { Method = "POST", Body = new byte[0],
                      Expected = "POST /a/b?c=d HTTP/1.1\r\nX-Spaced:padded value\r\nAccept-Encoding:gzip\r\nHost:127.0.0.1\r\nContent-Length: 0\r\n\r\n" },
                new { Method = "POST", Body = Encoding.ASCII.GetBytes("{\"a\":1}"),
                      Expected = "POST /a/b?c=d HTTP/1.1\r\nX-Spaced:padded value\r\nAccept-Encoding:gzip\r\nHost:127.0.0.1\r\nContent-Length: 7\r\n\r\n{\"a\":1}" },
                new { Method = "DELETE", Body = (byte[])null,
                      Expected = "DELETE /a/b?c=d HTTP/1.1\r\nX-Spaced:padded value\r\nAccept-Encoding:gzip\r\nHost:127.0.0.1\r\n\r\n" },
            };
            foreach (var c in cases)
            {
                using (ScriptedServer server = new ScriptedServer((n, r) => ScriptedServer.Reply(Ok)))
                {
                    HttpRequest request = RequestFactory.Create(c.Method, new Uri("http://127.0.0.1:" + server.Port + "/a/b?c=d"), c.Body);
                    request.Headers.Set("X-Spaced", "  padded value  ");
                    Run(request);
                    Assert.That(request.State, Is.EqualTo(RequestState.Done), c.Method + " " + request.ErrorText);
                    Assert.That(request.IsSuccess, Is.True);
                    Assert.That(Encoding.ASCII.GetString(request.Response.Body), Is.EqualTo("ok"));
                    Assert.That(WithoutDate(server.Requests.Single()), Is.EqualTo(c.Expected), c.Method);
                    Assert.That(server.Requests.Single(), Is.StringContaining("\r\nDate:"));
                }
            }
        }

        [Test]
        public void GzipAndChunkedAnswersComeBackDecoded()
        {
            MemoryStream packed = new MemoryStream();
            using (GZipStream gzip = new GZipStream(packed, CompressionMode.Compress, true))
                gzip.Write(Encoding.ASCII.GetBytes("unpacked"), 0, 8);
            byte[] gz = packed.ToArray();
            var answers = new[]
            {
                ScriptedServer.Reply("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: " + gz.Length + "\r\n\r\n", gz),
                ScriptedServer.Reply("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nunp\r\n5\r\nacked\r\n0\r\n\r\n"),
            };
            foreach (byte[] answer in answers)
            {
                using (ScriptedServer server = new ScriptedServer((n, r) => answer))
                {
                    HttpRequest request = RequestFactory.Get(new Uri("http://127.0.0.1:" + server.Port + "/"));
                    Run(request);
                    Assert.That(request.IsSuccess, Is.True, request.ErrorText);
                    Assert.That(Encoding.ASCII.GetString(request.Response.Body), Is.EqualTo("unpacked"));
                }
            }
        }

        [Test]
        public void NoRoundTripWithMaxRedirectsZero()
        {
            using (ScriptedServer server = new ScriptedServer((n, r) => ScriptedServer.Reply(Ok)))
            {
                HttpRequest request = Request("GET", server);
                request.MaxRedirects = 0;
                Run(request);
                Assert.That(request.State, Is.EqualTo(RequestState.Done));
                Assert.That(request.Response, Is.Null);
                Assert.That(request.IsSuccess, Is.False);
                Assert.That(server.Requests, Is.Empty);
            }
        }

        [Test]
        public void EightRedirectsEndWithTheEighthResponse()
        {
            ScriptedServer server = null;
            using (server = new ScriptedServer((n, r) => ScriptedServer.Reply(
                       "HTTP/1.1 " + (n % 2 == 0 ? "302" : "307") + " Moved " + n + "\r\nLocation: http://127.0.0.1:" + server.Port +
                       "/hop" + (n + 1) + "\r\nContent-Length: 0\r\n\r\n")))
            {
                HttpRequest request = Request("GET", server, "/hop0");
                Run(request);
                Assert.That(request.State, Is.EqualTo(RequestState.Done), request.ErrorText);
                Assert.That(request.IsSuccess, Is.False);
                Assert.That(request.Response.Reason, Is.EqualTo("Moved 7"));
                Assert.That(server.Requests.Length, Is.EqualTo(8));
                for (int i = 0; i < 8; ++i)
                    Assert.That(server.Requests[i], Is.StringStarting("GET /hop" + i + " HTTP/1.1\r\n"));
            }
        }

        [TestCase(301, true)]
        [TestCase(302, true)]
        [TestCase(307, true)]
        [TestCase(303, false)]
        [TestCase(308, false)]
        public void OnlyThreeStatusesRedirect(int status, bool follows)
        {
            ScriptedServer server = null;
            using (server = new ScriptedServer((n, r) => ScriptedServer.Reply(n == 0
                ? "HTTP/1.1 " + status + " Moved\r\nLocation: http://127.0.0.1:" + server.Port + "/next\r\nContent-Length: 0\r\n\r\n"
                : Ok)))
            {
                HttpRequest request = Request("GET", server);
                Run(request);
                Assert.That(request.State, Is.EqualTo(RequestState.Done));
                Assert.That(request.Response.StatusCode, Is.EqualTo(follows ? 200 : status));
                Assert.That(server.Requests.Length, Is.EqualTo(follows ? 2 : 1));
            }
        }

        [Test]
        public void ARedirectToAnotherHostConnectsThereAndDropsTheCredentials()
        {
            using (ScriptedServer target = new ScriptedServer((n, r) => ScriptedServer.Reply(Ok)))
            using (ScriptedServer first = new ScriptedServer((n, r) => ScriptedServer.Reply(
                       "HTTP/1.1 302 Found\r\nLocation: http://localhost:" + target.Port + "/there\r\nContent-Length: 0\r\n\r\n")))
            {
                HttpRequest request = Request("POST", first);
                request.Body = Encoding.ASCII.GetBytes("kept");
                request.Headers.Set(HttpRequest.AuthTokenName, "secret-token");
                request.Headers.Set(HttpRequest.AuthorizationName, "Bearer secret");
                Run(request);
                Assert.That(request.IsSuccess, Is.True, request.ErrorText);
                Assert.That(first.Requests.Single(), Is.StringContaining("X-Auth-Token:secret-token\r\n"));
                Assert.That(first.Requests.Single(), Is.StringContaining("Authorization:Bearer secret\r\n"));
                string second = target.Requests.Single();
                Assert.That(second, Is.StringStarting("POST /there HTTP/1.1\r\n"));
                Assert.That(second, Is.StringContaining("\r\nHost:localhost\r\n"));
                Assert.That(second, Is.Not.StringContaining("secret"));
                Assert.That(second, Is.StringEnding("\r\n\r\nkept"));
            }
        }

        [Test]
        public void ASameOriginRedirectKeepsTheCredentials()
        {
            ScriptedServer server = null;
            using (server = new ScriptedServer((n, r) => ScriptedServer.Reply(n == 0
                ? "HTTP/1.1 301 Moved\r\nLocation: http://127.0.0.1:" + server.Port + "/next\r\nContent-Length: 0\r\n\r\n"
                : Ok)))
            {
                HttpRequest request = Request("GET", server);
                request.Headers.Set(HttpRequest.AuthTokenName, "secret-token");
                Run(request);
                Assert.That(request.IsSuccess, Is.True);
                Assert.That(server.Requests[1], Is.StringContaining("X-Auth-Token:secret-token\r\n"));
            }
        }

        [TestCase("ftp://127.0.0.1/file")]
        [TestCase("file:///etc/passwd")]
        public void ARedirectToASchemeThatIsNotHttpFailsUnsent(string location)
        {
            using (ScriptedServer server = new ScriptedServer((n, r) => ScriptedServer.Reply(
                       "HTTP/1.1 302 Found\r\nLocation: " + location + "\r\nContent-Length: 0\r\n\r\n")))
            {
                HttpRequest request = Request("GET", server);
                Run(request);
                Assert.That(request.State, Is.EqualTo(RequestState.Failed));
                Assert.That(request.Exception, Is.TypeOf<HttpException>());
                Assert.That(request.Response, Is.Null);
                Assert.That(server.Requests.Length, Is.EqualTo(1));
            }
        }

        [TestCase("Location: http://[bad\r\n")]
        [TestCase("Location: \r\n")]
        [TestCase("")]
        public void AnUnparsableLocationFailsWithTheParsersException(string location)
        {
            using (ScriptedServer server = new ScriptedServer((n, r) => ScriptedServer.Reply(
                       "HTTP/1.1 302 Found\r\n" + location + "Content-Length: 0\r\n\r\n")))
            {
                HttpRequest request = Request("GET", server);
                Run(request);
                Assert.That(request.State, Is.EqualTo(RequestState.Failed));
                Assert.That(request.Exception, Is.InstanceOf<UriFormatException>());
                Assert.That(server.Requests.Length, Is.EqualTo(1));
            }
        }

        [Test]
        public void AbortDuringTheWaitIsNoticedAtTheLastStage()
        {
            HttpRequest request = null;
            using (ScriptedServer server = new ScriptedServer((n, r) => ScriptedServer.Reply(Ok), n =>
                   {
                       // The request may reach the server before its sender passed the check after writing:
                       // abort only once it waits for the answer.
                       for (int wait = 0; wait < 1000 && request.State != RequestState.Reading; ++wait)
                           Thread.Sleep(5);
                       request.State = RequestState.Aborted;
                       Thread.Sleep(500);
                   }))
            {
                request = Request("GET", server);
                TestHost.BeginLogCapture();
                Thread worker = new Thread(request.GetResponse);
                worker.Start();
                worker.Join();
                string[] log = TestHost.EndLogCapture();
                Assert.That(request.State, Is.EqualTo(RequestState.Aborted));
                Assert.That(request.Response, Is.Null);
                Assert.That(request.Exception, Is.Null);
                Assert.That(request.ErrorText, Is.EqualTo("Aborted"));
                Assert.That(server.Requests.Length, Is.EqualTo(1));
                Assert.That(log.Count(line => line.Contains(HttpRequest.CancelledText + "4.")), Is.EqualTo(1), string.Join("\n", log));
            }
        }

        // The socket wait ends with the request's time: the request times out (it did not fail), with one
        // error line naming the socket's error.
        [Test]
        public void ANeverAnsweringServerTimesOutTheRead()
        {
            using (ScriptedServer server = new ScriptedServer((n, r) => null, n => Thread.Sleep(5000)))
            {
                HttpRequest request = Request("GET", server);
                request.Timeout = 1;
                TestHost.BeginLogCapture();
                Run(request);
                string[] log = TestHost.EndLogCapture();
                Assert.That(request.State, Is.EqualTo(RequestState.TimedOut));
                Assert.That(request.Exception, Is.Null);
                Assert.That(request.Response, Is.Null);
                Assert.That(request.ErrorText, Is.EqualTo("TimedOut"));
                Assert.That(log.Count(line => line.Contains(HttpRequest.TimedOutExchangeText + "IOException")), Is.EqualTo(1),
                    string.Join("\n", log));
            }
        }

        // A server that answers one byte of its header block at a time, never ending it, until the client goes
        // or it has dripped Limit bytes.
        sealed class DrippingServer : IDisposable
        {
            public const int Limit = 600;
            readonly TcpListener listener = new TcpListener(IPAddress.Loopback, 0);
            readonly Thread thread;
            volatile int dripped;

            public DrippingServer()
            {
                listener.Start();
                thread = new Thread(() =>
                {
                    try
                    {
                        using (TcpClient client = listener.AcceptTcpClient())
                        {
                            NetworkStream stream = client.GetStream();
                            byte[] head = Encoding.ASCII.GetBytes("HTTP/1.1 200 OK\r\nX-Drip: ");
                            stream.Write(head, 0, head.Length);
                            for (; dripped < Limit; ++dripped)
                            {
                                Thread.Sleep(50);
                                stream.WriteByte((byte)'x');
                            }
                        }
                    }
                    catch (Exception)
                    {
                    }
                });
                thread.IsBackground = true;
                thread.Start();
            }

            public int Port
            {
                get { return ((IPEndPoint)listener.LocalEndpoint).Port; }
            }

            // Waits for the server to stop dripping: the client went, or the limit was reached.
            public int Dripped()
            {
                thread.Join();
                return dripped;
            }

            public void Dispose()
            {
                listener.Stop();
                thread.Join(TimeSpan.FromSeconds(60));
            }
        }

        // Every read brings a byte well within the socket time-out: only a deadline for the whole exchange ends
        // it, the blocking runner and the worker alike. The server sees the connection go long before its drip
        // would have ended.
        [TestCase(false)]
        [TestCase(true)]
        public void TheTimeOutBoundsTheWholeExchangeAgainstADrippingServer(bool onTheWorker)
        {
            using (DrippingServer server = new DrippingServer())
            {
                HttpRequest request = RequestFactory.Get(new Uri("http://127.0.0.1:" + server.Port + "/drip"));
                request.Timeout = 0.5f;
                TestHost.BeginLogCapture();
                if (onTheWorker)
                {
                    request.Send();
                    SpinWait.SpinUntil(() => request.IsDone, TimeSpan.FromSeconds(60));
                }
                else
                {
                    CoroutineJobs.RunSync(request, false, false);
                }
                int dripped = server.Dripped();
                TestHost.EndLogCapture();
                Assert.That(request.State, Is.EqualTo(RequestState.TimedOut), request.ErrorText);
                Assert.That(request.Response, Is.Null);
                Assert.That(request.IsSuccess, Is.False);
                Assert.That(dripped, Is.LessThan(DrippingServer.Limit), "the client closed the connection");
            }
        }

        // An answer cut before the blank line after its headers fails the request; none becomes a success.
        [TestCase("HTTP/1.1 200 OK\r\n")]
        [TestCase("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n")]
        [TestCase("HTTP/1.1 200 OK")]
        public void AConnectionClosedInsideTheHeadersFails(string answer)
        {
            using (ScriptedServer server = new ScriptedServer((n, r) => ScriptedServer.Reply(answer)))
            {
                HttpRequest request = Request("GET", server);
                Run(request);
                Assert.That(request.State, Is.EqualTo(RequestState.Failed));
                Assert.That(request.Exception, Is.InstanceOf<EndOfStreamException>());
                Assert.That(request.Response, Is.Null);
                Assert.That(request.IsSuccess, Is.False);
            }
        }

        // A location without a scheme is resolved against the address that gave it.
        [TestCase("/next?x=1", "/next?x=1")]
        [TestCase("next", "/a/next")]
        [TestCase("../up", "/up")]
        [TestCase("?only=query", "/a/b?only=query")]
        [TestCase("//127.0.0.1:{0}/net", "/net")]
        public void ARelativeLocationIsResolvedAgainstTheRequestsAddress(string location, string target)
        {
            ScriptedServer server = null;
            using (server = new ScriptedServer((n, r) => ScriptedServer.Reply(n == 0
                ? "HTTP/1.1 302 Found\r\nLocation: " + string.Format(location, server.Port) + "\r\nContent-Length: 0\r\n\r\n"
                : Ok)))
            {
                HttpRequest request = Request("GET", server);
                request.Headers.Set(HttpRequest.AuthTokenName, "secret-token");
                Run(request);
                Assert.That(request.IsSuccess, Is.True, request.ErrorText);
                Assert.That(request.Uri, Is.EqualTo(new Uri("http://127.0.0.1:" + server.Port + target)));
                Assert.That(server.Requests.Length, Is.EqualTo(2));
                Assert.That(server.Requests[1], Is.StringStarting("GET " + target + " HTTP/1.1\r\n"));
                Assert.That(server.Requests[1], Is.StringContaining("X-Auth-Token:secret-token\r\n"), "the same origin");
            }
        }

        [TestCase(0f, 0)]
        [TestCase(-1f, 0)]
        [TestCase(0.0004f, 1)]
        [TestCase(0.0015f, 1)]
        [TestCase(1f, 1000)]
        [TestCase(2.5f, 2500)]
        public void SocketTimeouts(float seconds, int milliseconds)
        {
            Assert.That(HttpRequest.SocketTimeoutMilliseconds(seconds), Is.EqualTo(milliseconds));
        }

        [Test]
        public void RetryAfterBacksTheHostOffAndASuccessResets()
        {
            bool busy = true;
            using (ScriptedServer server = new ScriptedServer((n, r) => ScriptedServer.Reply(busy
                ? "HTTP/1.1 503 Busy\r\nRetry-After: 120\r\nContent-Length: 0\r\n\r\n" : Ok)))
            {
                // The host name of its own: the registry is process-wide.
                string host = "127.0.0.1";
                HostBackoff.Reset(host);
                HttpRequest first = Request("GET", server);
                Run(first);
                Assert.That(first.State, Is.EqualTo(RequestState.Done));
                Assert.That(HostBackoff.RemainingSeconds(host), Is.GreaterThan(60));

                HttpRequest second = Request("GET", server);
                Run(second);
                Assert.That(second.State, Is.EqualTo(RequestState.Failed));
                Assert.That(second.Exception, Is.TypeOf<HttpException>());
                Assert.That(second.ErrorText, Is.StringStarting("HttpException: 127.0.0.1" + HttpRequest.BackoffText1));
                Assert.That(server.Requests.Length, Is.EqualTo(1));

                HostBackoff.Reset(host);
                busy = false;
                HostBackoff.RegisterFailure(host, 0, 0);
                HttpRequest third = Request("GET", server);
                Run(third);
                Assert.That(third.IsSuccess, Is.True);
                double delay;
                Assert.That(HostBackoff.TryGetDelay(host, out delay), Is.True);
                Assert.That(delay, Is.EqualTo(0));
            }
        }

        [TestCase("Retry-After: 99999999\r\n", 0f, true)]
        [TestCase("Retry-After: Thu, 01 Jan 2000 00:00:00 GMT\r\n", 0f, false)]
        [TestCase("", 0f, false)]
        [TestCase("", 30f, true)]
        public void ServerErrorsBackOff(string retryAfter, float backoffMax, bool blocked)
        {
            foreach (int status in new[] { 500, 503 })
            {
                using (ScriptedServer server = new ScriptedServer((n, r) => ScriptedServer.Reply(
                           "HTTP/1.1 " + status + " Err\r\n" + retryAfter + "Content-Length: 0\r\n\r\n")))
                {
                    HostBackoff.Reset("localhost");
                    HttpRequest request = Request("GET", server, "/", "localhost");
                    request.BackoffMaxSeconds = backoffMax;
                    if (retryAfter.Length > 0 && blocked)
                        TestHost.BeginLogCapture();
                    Run(request);
                    if (retryAfter.Length > 0 && blocked)
                    {
                        string[] log = TestHost.EndLogCapture();
                        Assert.That(log.Count(line => line.Contains(HttpRequest.RetryAfterCappedText)), Is.EqualTo(1));
                    }
                    double remaining = HostBackoff.RemainingSeconds("localhost");
                    Assert.That(remaining > 0, Is.EqualTo(blocked), status + " " + retryAfter);
                    Assert.That(remaining, Is.LessThanOrEqualTo(HttpRequest.MaxRetryAfter.TotalSeconds));
                    HostBackoff.Reset("localhost");
                }
            }
        }

        [Test]
        public void AConnectionRefusedFailsWithThePlatformsError()
        {
            int port;
            TcpListener probe = new TcpListener(IPAddress.Loopback, 0);
            probe.Start();
            port = ((IPEndPoint)probe.LocalEndpoint).Port;
            probe.Stop();
            HttpRequest request = RequestFactory.Get(new Uri("http://127.0.0.1:" + port + "/"));
            Run(request);
            Assert.That(request.State, Is.EqualTo(RequestState.Failed));
            Assert.That(request.Exception, Is.InstanceOf<SocketException>());
        }

        [Test]
        public void DefaultClientHeaderOnlyWhenSetAndNotAlreadyThere()
        {
            using (ScriptedServer server = new ScriptedServer((n, r) => ScriptedServer.Reply(Ok)))
            {
                HttpRequest plain = Request("GET", server);
                Run(plain);
                HttpRequest.DefaultClientHeader = "Client/1";
                try
                {
                    HttpRequest added = Request("GET", server);
                    Run(added);
                    HttpRequest own = Request("GET", server);
                    own.Headers.Set(HttpRequest.ClientHeaderName, "Own/2");
                    Run(own);
                }
                finally
                {
                    HttpRequest.DefaultClientHeader = null;
                }
                Assert.That(server.Requests[0], Is.Not.StringContaining("User-Agent"));
                Assert.That(server.Requests[1], Is.StringContaining("User-Agent:Client/1\r\n"));
                Assert.That(server.Requests[2], Is.StringContaining("User-Agent:Own/2\r\n"));
            }
        }

        [Test]
        public void SendRunsOnAWorkerAndEndsDone()
        {
            using (ScriptedServer server = new ScriptedServer((n, r) => ScriptedServer.Reply(Ok)))
            {
                HttpRequest request = Request("GET", server);
                request.Send();
                SpinWait.SpinUntil(() => request.IsDone, TimeSpan.FromSeconds(60));
                Assert.That(request.IsSuccess, Is.True, request.ErrorText);
            }
        }

        [Test]
        public void ErrorTextOfEachOutcome()
        {
            HttpRequest request = new HttpRequest();
            request.State = RequestState.TimedOut;
            Assert.That(request.ErrorText, Is.EqualTo("TimedOut"));
            HttpResponse response = RequestFactory.CreateResponse();
            response.StatusCode = 404;
            response.Reason = "Not Found";
            request.Response = response;
            Assert.That(request.ErrorText, Is.EqualTo("404: Not Found"));
            request.Exception = new HttpException("broken");
            Assert.That(request.ErrorText, Is.EqualTo("HttpException: broken"));
        }

        [Test]
        public void TheFactoryBuildsEachMethod()
        {
            Uri uri = new Uri("http://127.0.0.1/x");
            Assert.That(RequestFactory.Get(uri).Method, Is.EqualTo("GET"));
            Assert.That(RequestFactory.Post(uri).Method, Is.EqualTo("POST"));
            Assert.That(RequestFactory.Put(uri).Method, Is.EqualTo("PUT"));
            Assert.That(RequestFactory.Delete(uri).Method, Is.EqualTo("DELETE"));
            HttpRequest fromText = RequestFactory.Create("patch", "http://127.0.0.1/y", new byte[] { 1 });
            Assert.That(fromText.Method, Is.EqualTo("PATCH"));
            Assert.That(fromText.Uri.AbsolutePath, Is.EqualTo("/y"));
            Assert.That(fromText.Body, Is.EqualTo(new byte[] { 1 }));
            Assert.Throws<UriFormatException>(() => RequestFactory.Create("GET", "not a url"));
            Assert.That(RequestFactory.CreateResponse().Body, Is.Null.Or.Empty);
        }

        [Test]
        public void NothingInTheGameAcceptsInvalidCertificates()
        {
            string scripts = ScriptsFolder();
            // The one assignment allowed is the request builder's, which passes its argument on; nothing may
            // call that builder with anything but false.
            string[] offenders = Directory.GetFiles(scripts, "*.cs", SearchOption.AllDirectories)
                .Where(file => System.Text.RegularExpressions.Regex.IsMatch(File.ReadAllText(file),
                                   @"AcceptInvalidCertificates\s*=(?!=)\s*(?=\S)(?!accept;)") ||
                               System.Text.RegularExpressions.Regex.IsMatch(File.ReadAllText(file),
                                   @"SetAcceptInvalidCertificates\s*\((?!\s*(this\s+IRequest|false\s*\)))"))
                .ToArray();
            Assert.That(Directory.Exists(scripts), Is.True, scripts);
            Assert.That(offenders, Is.Empty);
        }
    }
}

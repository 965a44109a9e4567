using System;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using System.Net.Sockets;
using System.Text;
using System.Threading;
using NerraEngine;
using Nerra.Tests.Host;
using NUnit.Framework;
using Vintar.Common;
using Vintar.HTTP;
using Vintar.Plugins;

namespace Nerra.Tests.Scripts.Hosted.GameData
{
    // The runners and the response cache against a game-server stand-in on 127.0.0.1, in frames of the engine.
    [TestFixture]
    public class CoroutineJobsHostedTests
    {
        string folder;
        float startupTimeout;

        [SetUp]
        public void UseAFolderOfItsOwn()
        {
            startupTimeout = CoroutineJobs.DefaultTimeout;
            folder = Path.Combine(Path.GetTempPath(), "nerra-http-cache-" + Guid.NewGuid().ToString("N"));
            CoroutineJobs.CacheFolder = folder;
            CoroutineJobs.DefaultTimeout = 0;
            HostBackoff.Reset("127.0.0.1");
        }

        [TearDown]
        public void RemoveTheFolder()
        {
            CoroutineJobs.CacheFolder = null;
            CoroutineJobs.DefaultTimeout = startupTimeout;
            if (Directory.Exists(folder))
                Directory.Delete(folder, true);
        }

        sealed class Outcome
        {
            public IRequest Request;
            public bool Served;
            public int Calls;
            public int Frames;
        }

        // Runs the request with the runner, frame by frame, until its callback came.
        static Outcome RunToEnd(IRequest request, bool useCache, bool keepStale = false)
        {
            Outcome outcome = new Outcome();
            CoroutineJobs.Run(request, (r, served) =>
            {
                outcome.Request = r;
                outcome.Served = served;
                ++outcome.Calls;
            }, useCache, keepStale);
            for (int i = 0; i < 6000 && outcome.Calls == 0; ++i)
            {
                TestHost.DrivenFrameLoop(1, 0.001f);
                ++outcome.Frames;
                if (outcome.Calls == 0)
                    Thread.Sleep(5);
            }
            Assert.That(outcome.Calls, Is.EqualTo(1));
            return outcome;
        }

        static string Future(int hours)
        {
            return DateTime.UtcNow.AddHours(hours).ToString("r");
        }

        static Uri At(ScriptedServer server, string path)
        {
            return new Uri("http://127.0.0.1:" + server.Port + path);
        }

        // A request whose exchange is over by the time Send returns: a worker that beat the runner's first test.
        sealed class AnsweredAtSend : IRequest
        {
            public int Sends;
            public string Method { get { return "GET"; } }
            public string Protocol { get { return "HTTP/1.1"; } }
            public byte[] Body { get; set; }
            public Uri Uri { get; set; }
            public IResponse Response { get; set; }
            public int MaxRedirects { get; set; }
            public bool AcceptGzip { get; set; }
            public Exception Exception { get; set; }
            public RequestState State { get; set; }
            public bool SkipDigestCheck { get; set; }
            public bool AcceptInvalidCertificates { get; set; }
            public float Timeout { get; set; }
            public float BackoffMinSeconds { get; set; }
            public float BackoffMaxSeconds { get; set; }
            public HttpHeaders Headers { get { return new HttpHeaders(); } }
            public bool IsDone { get { return State != RequestState.Pending && State != RequestState.Reading; } }
            public bool IsSuccess { get { return false; } }
            public string ErrorText { get { return "answered at once"; } }
            public void GetResponse() { }
            public void Send()
            {
                ++Sends;
                State = RequestState.Failed;
            }
            public float SimulatedLatencySeconds { get; set; }
            public SimulatedOutcome[] SimulatedOutcomes { get; set; }
        }

        // A caller that sets its waiting state after Run would otherwise never see the answer end it.
        [Test]
        public void ARequestDoneBeforeTheFirstTestStillAnswersInTheNextFrameOnce()
        {
            AnsweredAtSend request = new AnsweredAtSend { Uri = new Uri("http://127.0.0.1:1/at-once") };
            int calls = 0;
            TestHost.BeginLogCapture();
            CoroutineJobs.Run(request, (r, served) => ++calls, false, false);
            Assert.That(request.Sends, Is.EqualTo(1));
            Assert.That(calls, Is.EqualTo(0), "not inside the call that sent it");
            TestHost.DrivenFrameLoop(1, 0.001f);
            Assert.That(calls, Is.EqualTo(1), "the next frame");
            TestHost.DrivenFrameLoop(3, 0.001f);
            TestHost.EndLogCapture();
            Assert.That(calls, Is.EqualTo(1));
            Assert.That(request.State, Is.EqualTo(RequestState.Failed));
        }

        [Test]
        public void AFreshEntryIsServedInTheSameFrameWithoutAConnection()
        {
            using (ScriptedServer server = new ScriptedServer((n, r) => ScriptedServer.Reply(
                       "HTTP/1.1 200 OK\r\nExpires: " + Future(2) + "\r\nContent-Length: 5\r\n\r\nfresh")))
            {
                Outcome first = RunToEnd(RequestFactory.Get(At(server, "/data")), true);
                Assert.That(first.Request.IsSuccess, Is.True, first.Request.ErrorText);
                Assert.That(first.Served, Is.False);
                Assert.That(Directory.GetFiles(folder).Length, Is.EqualTo(2));

                bool served = false;
                IRequest called = null;
                HttpRequest second = RequestFactory.Get(At(server, "/data"));
                CoroutineJobs.Run(second, (r, s) => { called = r; served = s; }, true, false);
                Assert.That(called, Is.SameAs(second), "no frame passed");
                Assert.That(served, Is.True);
                Assert.That(second.State, Is.EqualTo(RequestState.Done));
                Assert.That(Encoding.ASCII.GetString(second.Response.Body), Is.EqualTo("fresh"));
                Assert.That(server.Requests.Length, Is.EqualTo(1));

                IRequest sync = CoroutineJobs.RunSync(RequestFactory.Get(At(server, "/data")), true, false);
                Assert.That(Encoding.ASCII.GetString(sync.Response.Body), Is.EqualTo("fresh"));
                Assert.That(server.Requests.Length, Is.EqualTo(1));
            }
        }

        [Test]
        public void AStaleEntryIsRevalidatedAndA304RewritesOnlyTheMetadata()
        {
            using (ScriptedServer server = new ScriptedServer((n, r) => ScriptedServer.Reply(n == 0
                ? "HTTP/1.1 200 OK\r\nETag: \"v1\"\r\nLast-Modified: Mon, 01 Jan 2024 00:00:00 GMT\r\nContent-Length: 5\r\n\r\nfirst"
                : "HTTP/1.1 304 Not Modified\r\nETag: \"v2\"\r\nCache-Control: max-age=60\r\nContent-Length: 0\r\n\r\n")))
            {
                Outcome first = RunToEnd(RequestFactory.Get(At(server, "/doc")), true);
                Assert.That(first.Served, Is.False);
                string body = Path.Combine(folder, CoroutineJobs.CacheKey(At(server, "/doc")));
                byte[] bodyBytes = File.ReadAllBytes(body);
                DateTime bodyWritten = File.GetLastWriteTimeUtc(body);

                Outcome second = RunToEnd(RequestFactory.Get(At(server, "/doc")), true);
                string sent = server.Requests[1];
                Assert.That(sent, Is.StringContaining("\r\nIf-None-Match:\"v1\"\r\n"));
                Assert.That(sent, Is.StringContaining("\r\nIf-Modified-Since:Mon, 01 Jan 2024 00:00:00 GMT\r\n"));
                Assert.That(second.Served, Is.True);
                Assert.That(second.Request.IsSuccess, Is.True);
                Assert.That(Encoding.ASCII.GetString(second.Request.Response.Body), Is.EqualTo("first"));
                Assert.That(File.ReadAllBytes(body), Is.EqualTo(bodyBytes));
                Assert.That(File.GetLastWriteTimeUtc(body), Is.EqualTo(bodyWritten), "the body file is not rewritten");
                HttpResponse meta = RequestFactory.CreateResponse();
                meta.LoadMeta(body + CoroutineJobs.MetaSuffix);
                Assert.That(meta.Headers.Get("ETag"), Is.EqualTo("\"v2\""));
                Assert.That(meta.Headers.Get("Cache-Control"), Is.EqualTo("max-age=60"));
                Assert.That(Directory.GetFiles(folder).Length, Is.EqualTo(2), "no temporary file left");
            }
        }

        // A process ended while writing a new entry leaves whole temporary files beside the old ones.
        [Test]
        public void FilesLeftByAKillDuringTheWritesLoadAsTheOldEntry()
        {
            using (ScriptedServer server = new ScriptedServer((n, r) => ScriptedServer.Reply(n == 0
                ? "HTTP/1.1 200 OK\r\nETag: \"old\"\r\nContent-Length: 3\r\n\r\nold"
                : "HTTP/1.1 200 OK\r\nETag: \"new\"\r\nContent-Length: 3\r\n\r\nnew")))
            {
                RunToEnd(RequestFactory.Get(At(server, "/k")), true);
                string body = Path.Combine(folder, CoroutineJobs.CacheKey(At(server, "/k")));
                File.WriteAllText(body + CoroutineJobs.TemporarySuffix, "new, half");
                File.WriteAllBytes(body + CoroutineJobs.MetaSuffix + CoroutineJobs.TemporarySuffix, new byte[] { 1, 2 });

                HttpRequest probe = RequestFactory.Get(At(server, "/k"));
                CacheEntry entry = CoroutineJobs.LoadCacheEntry(probe);
                Assert.That(entry.Response, Is.Not.Null);
                Assert.That(entry.Response.Headers.Get("ETag"), Is.EqualTo("\"old\""));
                Assert.That(probe.Headers.Get("If-None-Match"), Is.EqualTo("\"old\""));

                Outcome next = RunToEnd(RequestFactory.Get(At(server, "/k")), true);
                Assert.That(Encoding.ASCII.GetString(next.Request.Response.Body), Is.EqualTo("new"));
                Assert.That(File.ReadAllText(body), Is.EqualTo("new"));
                Assert.That(File.Exists(body + CoroutineJobs.TemporarySuffix), Is.False);
            }
        }

        // A failed revalidation serves the stale copy only with the keep-stale flag; without a response at all
        // that is logged as a warning.
        [Test]
        public void KeepStaleServesTheCachedCopyWhenTheServerFails()
        {
            using (ScriptedServer server = new ScriptedServer((n, r) => ScriptedServer.Reply(n == 0
                ? "HTTP/1.1 200 OK\r\nETag: \"v1\"\r\nContent-Length: 5\r\n\r\nfirst"
                : "HTTP/1.1 500 Broken\r\nContent-Length: 0\r\n\r\n")))
            {
                RunToEnd(RequestFactory.Get(At(server, "/s")), true);
                Outcome kept = RunToEnd(RequestFactory.Get(At(server, "/s")), true, true);
                Assert.That(kept.Served, Is.True);
                Assert.That(kept.Request.IsSuccess, Is.True);
                Assert.That(Encoding.ASCII.GetString(kept.Request.Response.Body), Is.EqualTo("first"));
                HostBackoff.Reset("127.0.0.1");

                TestHost.BeginLogCapture();
                Outcome dropped = RunToEnd(RequestFactory.Get(At(server, "/s")), true, false);
                string[] log = TestHost.EndLogCapture();
                Assert.That(dropped.Served, Is.False);
                Assert.That(dropped.Request.IsSuccess, Is.False);
                Assert.That(dropped.Request.Response.StatusCode, Is.EqualTo(500));
                Assert.That(log.Count(line => line.Contains(CoroutineJobs.RunFailedText)), Is.EqualTo(1), string.Join("\n", log));
                HostBackoff.Reset("127.0.0.1");
            }
        }

        [Test]
        public void KeepStaleServesTheCachedCopyWithoutAResponseAndWarns()
        {
            Uri uri;
            using (ScriptedServer server = new ScriptedServer((n, r) => ScriptedServer.Reply(
                       "HTTP/1.1 200 OK\r\nETag: \"v1\"\r\nContent-Length: 5\r\n\r\nfirst")))
            {
                uri = At(server, "/gone");
                RunToEnd(RequestFactory.Get(uri), true);
            }
            // Nobody listens on the port any more.
            TestHost.BeginLogCapture();
            Outcome kept = RunToEnd(RequestFactory.Get(uri), true, true);
            string[] log = TestHost.EndLogCapture();
            Assert.That(kept.Served, Is.True);
            Assert.That(kept.Request.IsSuccess, Is.True);
            Assert.That(Encoding.ASCII.GetString(kept.Request.Response.Body), Is.EqualTo("first"));
            Assert.That(log.Count(line => line.Contains(CoroutineJobs.NoResponseText)), Is.EqualTo(1), string.Join("\n", log));
        }

        [Test]
        public void DamagedMetadataLeavesTheEntryStaleWithoutConditions()
        {
            Uri uri = new Uri("http://127.0.0.1:9/damaged");
            Directory.CreateDirectory(folder);
            string body = Path.Combine(folder, CoroutineJobs.CacheKey(uri));
            File.WriteAllText(body, "body");
            File.WriteAllBytes(body + CoroutineJobs.MetaSuffix, new byte[] { 1, 2, 3 });
            HttpRequest request = RequestFactory.Get(uri);
            TestHost.BeginLogCapture();
            CacheEntry entry = CoroutineJobs.LoadCacheEntry(request);
            string[] log = TestHost.EndLogCapture();
            Assert.That(entry, Is.Not.Null);
            Assert.That(entry.Response, Is.Null);
            Assert.That(entry.Stale, Is.True);
            Assert.That(request.Headers.Contains("If-None-Match"), Is.False);
            Assert.That(log.Count(line => line.Contains(CoroutineJobs.CacheReadFailedText)), Is.EqualTo(1));

            // A body without metadata is no entry either; a missing body with metadata is not used.
            File.Delete(body);
            Assert.That(CoroutineJobs.LoadCacheEntry(RequestFactory.Get(uri)).Response, Is.Null);
        }

        [Test]
        public void APostAndAnUncacheable200WriteNothing()
        {
            using (ScriptedServer server = new ScriptedServer((n, r) => ScriptedServer.Reply(
                       "HTTP/1.1 200 OK\r\nExpires: " + Future(2) + "\r\nContent-Length: 2\r\n\r\nok")))
            using (ScriptedServer plain = new ScriptedServer((n, r) => ScriptedServer.Reply("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok")))
            {
                HttpRequest post = RequestFactory.Post(At(server, "/p"));
                Assert.That(CoroutineJobs.LoadCacheEntry(post), Is.Null);
                Outcome posted = RunToEnd(post, true);
                Assert.That(posted.Request.IsSuccess, Is.True);
                Assert.That(Directory.Exists(folder) ? Directory.GetFiles(folder).Length : 0, Is.EqualTo(0));

                Outcome got = RunToEnd(RequestFactory.Get(At(plain, "/g")), true);
                Assert.That(got.Request.IsSuccess, Is.True);
                Assert.That(Directory.GetFiles(folder).Length, Is.EqualTo(0));
            }
        }

        static void WriteEntry(string name, DateTime storedAt, string expires)
        {
            Directory.CreateDirectory(CoroutineJobs.CacheFolder);
            string body = Path.Combine(CoroutineJobs.CacheFolder, name);
            File.WriteAllText(body, name);
            HttpHeaders headers = new HttpHeaders();
            if (expires != null)
                headers.Set("Expires", expires);
            using (BinaryWriter writer = new BinaryWriter(File.Create(body + CoroutineJobs.MetaSuffix), new UTF8Encoding(false)))
            {
                writer.Write(TimeUtil.ToUnixSeconds(storedAt));
                headers.WriteTo(writer);
            }
        }

        [Test]
        public void CleaningDeletesOldAndExpiredEntriesAndSkipsADamagedOne()
        {
            WriteEntry("OLD", DateTime.UtcNow.AddDays(-7), Future(48));
            WriteEntry("KEPT", DateTime.UtcNow.AddDays(-1), null);
            WriteEntry("EXPIRED", DateTime.UtcNow, Future(-1));
            WriteEntry("FUTURE", DateTime.UtcNow, Future(1));
            File.WriteAllBytes(Path.Combine(folder, "DAMAGED" + CoroutineJobs.MetaSuffix), new byte[] { 1 });
            TestHost.BeginLogCapture();
            CoroutineJobs.CleanCache(CacheCleanFlags.Expired | CacheCleanFlags.OlderThan, 518400.0f);
            string[] log = TestHost.EndLogCapture();
            string[] left = Directory.GetFiles(folder).Select(Path.GetFileName).OrderBy(f => f, StringComparer.Ordinal).ToArray();
            Assert.That(left, Is.EqualTo(new[] { "DAMAGED.meta", "FUTURE", "FUTURE.meta", "KEPT", "KEPT.meta" }));
            Assert.That(log.Count(line => line.Contains(CoroutineJobs.CleanFailedText)), Is.EqualTo(1), string.Join("\n", log));

            CoroutineJobs.CleanCache(CacheCleanFlags.All, 0);
            Assert.That(Directory.GetFiles(folder), Is.Empty);
        }

        [Test]
        public void ANeverAnsweringServerTimesOutAfterTheDefaultTimeOfFrames()
        {
            ManualResetEvent release = new ManualResetEvent(false);
            using (ScriptedServer server = new ScriptedServer((n, r) => null, n => release.WaitOne(TimeSpan.FromSeconds(60))))
            {
                try
                {
                    CoroutineJobs.DefaultTimeout = 10.0f;
                    HttpRequest request = RequestFactory.Get(At(server, "/never?token=s3cret"));
                    int calls = 0;
                    bool served = true;
                    TestHost.BeginLogCapture();
                    CoroutineJobs.Run(request, (r, s) => { ++calls; served = s; }, false, false);
                    Assert.That(request.Timeout, Is.EqualTo(10.0f));
                    // Real time reaches scripts as a float of the host's whole run, whose rounding can put exactly
                    // 10 s of frames just past the limit: the limit is approached to within 10 ms instead.
                    TestHost.DrivenFrameLoop(9, 1.0f);
                    TestHost.DrivenFrameLoop(1, 0.99f);
                    Assert.That(calls, Is.EqualTo(0), "9.99 s of frames is not past the limit");
                    TestHost.DrivenFrameLoop(1, 0.02f);
                    string[] log = TestHost.EndLogCapture();
                    Assert.That(calls, Is.EqualTo(1));
                    Assert.That(served, Is.False);
                    Assert.That(request.State, Is.EqualTo(RequestState.TimedOut));
                    Assert.That(request.IsSuccess, Is.False);
                    string address = request.Uri.GetLeftPart(UriPartial.Path);
                    Assert.That(log.Count(line => line.Contains(CoroutineJobs.RunFailedText + address)), Is.EqualTo(1),
                                string.Join("\n", log));
                    Assert.That(log.Any(line => line.Contains("s3cret")), Is.False, "the query stays out of the log");
                }
                finally
                {
                    release.Set();
                }
            }
        }

        [Test]
        public void TheCacheFolderIsBelowTheDevicesCachePath()
        {
            CoroutineJobs.CacheFolder = null;
            string resolved = CoroutineJobs.CacheFolder;
            Assert.That(resolved, Is.EqualTo(Path.Combine(Application.temporaryCachePath, CoroutineJobs.CacheFolderName)));
            Assert.That(Directory.Exists(resolved), Is.True);
            Assert.That(DeviceUtility.Implementation, Is.InstanceOf<DeviceUtilityIOS>(), "the host reports the iPhone player");
        }

        [Test]
        public void ServerRequestsCarryTheFixedAndTheNineClientHeadersInOrder()
        {
            using (ScriptedServer server = new ScriptedServer((n, r) => ScriptedServer.Reply("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n")))
            {
                ServerRequests.Initialize("GameClient");
                Dictionary<string, string> common = ServerRequests.CommonHeaders;
                Assert.That(common, Is.Not.Null);
                HttpRequest request = ServerRequests.CreateGet(At(server, "/users/7"));
                TestHost.BeginLogCapture();
                ServerRequests.AddAuthToken(request, "secret-token");
                string[] log = TestHost.EndLogCapture();
                Assert.That(log.Count(line => line.Contains(ServerRequests.InsecureTokenText)), Is.EqualTo(1));
                RunToEnd(request, false);
                string[] lines = server.Requests.Single().Split(new[] { "\r\n" }, StringSplitOptions.None);
                string[] names = lines.Skip(1).TakeWhile(l => l.Length > 0).Select(l => l.Substring(0, l.IndexOf(':'))).ToArray();
                string[] expected = new[] { ServerRequests.FixedHeaderName }.Concat(common.Keys).ToArray();
                Assert.That(names.Take(10).ToArray(), Is.EqualTo(expected));
                Assert.That(lines, Has.Member(ServerRequests.ClientName + ":GameClient"));
                Assert.That(lines, Has.Member(ServerRequests.BundleVersionName + ":" + SampleBundleVersion));
                Assert.That(lines, Has.Member(ServerRequests.DeviceModelName + ":" + SystemInfo.deviceModel));
                Assert.That(lines, Has.Member(ServerRequests.PlatformName + ":ios"));
                Assert.That(server.Requests.Single(), Is.Not.StringContaining("secret"));
            }
        }

        // The bundle version the sample data's information file holds.
        const string SampleBundleVersion = "1.0";
    }
}

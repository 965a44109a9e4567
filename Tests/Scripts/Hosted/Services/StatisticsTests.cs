using System;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using System.Net;
using System.Net.Sockets;
using System.Text;
using System.Threading;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.GameData;
using NUnit.Framework;
using Vintar.CommandCenter;
using Vintar.Common;
using Vintar.HTTP;

namespace Nerra.Tests.Scripts.Hosted.Services
{
    // The statistics service on a folder of its own, its uploads against a server on 127.0.0.1.
    [TestFixture]
    public class StatisticsTests
    {
        string folder;

        [SetUp]
        public void UseAFolderOfItsOwn()
        {
            folder = Path.Combine(Path.GetTempPath(), "nerra-statistics-" + Guid.NewGuid().ToString("N"));
            Statistics.ServerUri = null;
            Statistics.Directory = folder;
            Statistics.SessionTimeout = 600;
            HostBackoff.Reset("127.0.0.1");
        }

        [TearDown]
        public void Remove()
        {
            for (int i = 0; i < 2000 && Statistics.IsUploading; ++i)
                Thread.Sleep(5);
            Statistics.ServerUri = null;
            Statistics.Directory = null;
            if (Directory.Exists(folder))
                Directory.Delete(folder, true);
        }

        static Dictionary<string, object> Record()
        {
            return (Dictionary<string, object>)JsonCodec.Deserialize(Statistics.SerializeSession());
        }

        static Dictionary<string, object> FileRecord(string path)
        {
            return (Dictionary<string, object>)JsonCodec.Deserialize(Encoding.UTF8.GetString(FileStore.Load(path, null, null, false)));
        }

        // Starts the service on the server and waits for the first upload pass.
        void Start(ScriptedServer server)
        {
            Statistics.ServerUri = new Uri("http://127.0.0.1:" + server.Port + "/stats");
            Statistics.StartSession();
            for (int i = 0; i < 2000 && Statistics.IsUploading; ++i)
                Thread.Sleep(5);
            Assert.That(Statistics.IsUploading, Is.False);
        }

        static ScriptedServer Keeping()
        {
            return new ScriptedServer((n, r) => ScriptedServer.Reply(
                "HTTP/1.1 503 Later\r\n" + Statistics.KeepHeaderName + ": 1\r\nContent-Length: 0\r\n\r\n"));
        }

        [Test]
        public void WithoutAnAddressNothingHappensAndAPlainAddressElsewhereIsRefused()
        {
            Statistics.StartSession();
            Assert.That(Directory.Exists(folder), Is.False);
            Assert.That(Statistics.IsUploading, Is.False);
            TestHost.BeginLogCapture();
            Statistics.Init(new Uri("http://example.test/stats"));
            string[] log = TestHost.EndLogCapture();
            Assert.That(log.Count(line => line.Contains(Statistics.InsecureAddressText)), Is.EqualTo(1));
            Assert.That(Statistics.ServerUri, Is.Null);
            Assert.That(Directory.Exists(folder), Is.False);
        }

        [Test]
        public void APauseSavesAndAResumeWithinTheTimeoutKeepsTheSession()
        {
            using (ScriptedServer server = Keeping())
            {
                Start(server);
                Statistics.LogEvent("first", null);
                string id = (string)Record()[Statistics.SessionIdKey];
                TestShell.ResignActive();
                TestShell.BecomeActive();
                Statistics.LogEvent("second", new Dictionary<string, object> { { "k", 1 } });
                Dictionary<string, object> record = Record();
                Assert.That(record[Statistics.SessionIdKey], Is.EqualTo(id));
                Assert.That(record.ContainsKey(Statistics.SaveTimeKey), Is.False, "removed by the resume");
                var events = (List<object>)record[Statistics.EventsKey];
                Assert.That(events.Count, Is.EqualTo(1), "the first event went with the saved file");
                var second = (Dictionary<string, object>)events[0];
                Assert.That(Convert.ToInt32(second[Statistics.IndexKey]), Is.EqualTo(2));
                Assert.That(((Dictionary<string, object>)second[Statistics.ParametersKey])["k"], Is.EqualTo(1));

                string[] files = Directory.GetFiles(folder);
                Assert.That(files.Length, Is.EqualTo(1));
                var saved = FileRecord(files[0]);
                var savedEvents = (List<object>)saved[Statistics.EventsKey];
                Assert.That(((Dictionary<string, object>)savedEvents[0]).ContainsKey(Statistics.ParametersKey), Is.False);
                Assert.That(File.ReadAllBytes(files[0]).Take(3).ToArray(), Is.Not.EqualTo(new byte[] { 0xEF, 0xBB, 0xBF }));

                // A resume after the timeout: a new session, numbered from 1, properties kept.
                Statistics.SetProperty("level", 3);
                Statistics.SessionTimeout = 0;
                Thread.Sleep(5);
                TestShell.ResignActive();
                TestShell.BecomeActive();
                Statistics.LogEvent("third", null);
                record = Record();
                Assert.That(record[Statistics.SessionIdKey], Is.Not.EqualTo(id));
                Assert.That(Convert.ToInt32(((Dictionary<string, object>)((List<object>)record[Statistics.EventsKey])[0])[Statistics.IndexKey]),
                            Is.EqualTo(1));
                Assert.That(((Dictionary<string, object>)record[Statistics.PropertiesKey])["level"], Is.EqualTo(3));
            }
        }

        [Test]
        public void TwoSavesWithoutEventsGiveTwoFilesWithoutEvents()
        {
            using (ScriptedServer server = Keeping())
            {
                Start(server);
                // What earlier cases logged goes with a first file.
                Statistics.SaveSession();
                foreach (string earlier in Directory.GetFiles(folder))
                    File.Delete(earlier);
                Thread.Sleep(5);
                Statistics.SaveSession();
                Thread.Sleep(5);
                Statistics.SaveSession();
                string[] files = Directory.GetFiles(folder).OrderBy(f => f, StringComparer.Ordinal).ToArray();
                Assert.That(files.Length, Is.EqualTo(2));
                foreach (string file in files)
                {
                    Assert.That(FileRecord(file).ContainsKey(Statistics.EventsKey), Is.False);
                    DateTime stamp;
                    Assert.That(TimeUtil.TryParseFileStamp(Path.GetFileName(file), out stamp), Is.True);
                }
            }
        }

        static void WriteFile(string folder, DateTime when, string sessionId)
        {
            byte[] data = Encoding.UTF8.GetBytes(JsonCodec.Serialize(new Dictionary<string, object> { { Statistics.SessionIdKey, sessionId } }));
            FileStore.Save(Path.Combine(folder, TimeUtil.ToFileStamp(when)), data, null, 0, -1, 0, 0, null, 0, 0);
        }

        [Test]
        public void PruningDropsOldSessionsAndWholeSessionsBeyondTheLimit()
        {
            Directory.CreateDirectory(folder);
            DateTime now = DateTime.UtcNow;
            for (int file = 0; file < 30; ++file)
                WriteFile(folder, now.AddHours(-30 + file), "s" + file / 6);
            File.WriteAllText(Path.Combine(folder, "notes.txt"), "not a session file");
            Statistics.PruneFiles();
            string[] left = Directory.GetFiles(folder).Select(Path.GetFileName).ToArray();
            Assert.That(left.Length, Is.EqualTo(25));
            Assert.That(left, Has.Member("notes.txt"));
            Assert.That(left.Where(n => n != "notes.txt").Select(n => (string)FileRecord(Path.Combine(folder, n))[Statistics.SessionIdKey])
                            .Distinct().OrderBy(s => s).ToArray(), Is.EqualTo(new[] { "s1", "s2", "s3", "s4" }));

            Directory.Delete(folder, true);
            Directory.CreateDirectory(folder);
            WriteFile(folder, now.AddDays(-29), "old");
            WriteFile(folder, now.AddDays(-1), "old");
            WriteFile(folder, now.AddDays(-1).AddMinutes(1), "young");
            File.WriteAllText(Path.Combine(folder, "20000101-000000-000x"), "no stamp");
            Statistics.PruneFiles();
            left = Directory.GetFiles(folder).Select(Path.GetFileName).ToArray();
            Assert.That(left.Length, Is.EqualTo(2));
            Assert.That(left, Has.Member("20000101-000000-000x"));
        }

        // The server's answer for each file, in name order, and which files are left.
        [TestCase(new[] { 404, 200 }, new[] { false, false }, 2)]
        [TestCase(new[] { 408, 200 }, new[] { true, true }, 1)]
        [TestCase(new[] { 500, 200 }, new[] { true, true }, 1)]
        [TestCase(new[] { 0, 200 }, new[] { true, true }, 1)]
        [TestCase(new[] { -1, 404 }, new[] { true, false }, 2)]
        [TestCase(new[] { 411, 200 }, new[] { true, true }, 1)]
        [TestCase(new[] { 505, 501 }, new[] { false, false }, 2)]
        public void UploadFates(int[] answers, bool[] kept, int requests)
        {
            ScriptedServer server = new ScriptedServer((n, r) =>
            {
                if (n == 0)
                    return ScriptedServer.Reply("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
                int answer = answers[Math.Min(n - 1, answers.Length - 1)];
                if (answer == 0)
                    return null;
                if (answer == -1)
                    return ScriptedServer.Reply("HTTP/1.1 503 Later\r\n" + Statistics.KeepHeaderName + ": yes\r\nContent-Length: 0\r\n\r\n");
                return ScriptedServer.Reply("HTTP/1.1 " + answer + " Answer\r\nContent-Length: 0\r\n\r\n");
            });
            using (server)
            {
                // The first connection is a probe that fixes the numbering: the service starts on an empty folder.
                RequestFactory.Get(new Uri("http://127.0.0.1:" + server.Port + "/probe")).GetResponse();
                Start(server);
                DateTime now = DateTime.UtcNow;
                WriteFile(folder, now.AddMinutes(-2), "a");
                WriteFile(folder, now.AddMinutes(-1), "b");
                string[] names = Directory.GetFiles(folder).Select(Path.GetFileName).OrderBy(f => f, StringComparer.Ordinal).ToArray();
                Statistics.Upload(60, 0);
                Assert.That(Statistics.IsUploading, Is.False);
                for (int i = 0; i < names.Length; ++i)
                    Assert.That(File.Exists(Path.Combine(folder, names[i])), Is.EqualTo(kept[i]), "file " + i);
                Assert.That(server.Requests.Length - 1, Is.EqualTo(requests));
                Assert.That(server.Requests.Skip(1).All(r => r.StartsWith("POST /stats HTTP/1.1\r\n")), Is.True);
                HostBackoff.Reset("127.0.0.1");
            }
        }

        // An upload pass runs its requests on a pool thread: the first secure upload of a process loads the
        // roots on the main thread before that, so the pool's check trusts the server.
        [Test]
        public void AFirstSecureUploadLoadsTheRootsOnTheMainThread()
        {
            TcpListener listener = new TcpListener(IPAddress.Loopback, 0);
            listener.Start();
            try
            {
                Statistics.ServerUri = new Uri("https://127.0.0.1:" + HttpRequestTlsTests.PortOf(listener) + "/stats");
                Statistics.StartSession();
                for (int i = 0; i < 2000 && Statistics.IsUploading; ++i)
                    Thread.Sleep(5);
                DateTime written = DateTime.UtcNow.AddMinutes(-1);
                WriteFile(folder, written, "secure");
                string seen = null;
                HttpRequestTlsTests.WithRoots(null, () =>
                {
                    Thread server = HttpRequestTlsTests.Serve(listener, "good", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n",
                        text => seen = text);
                    TestHost.BeginLogCapture();
                    Statistics.Upload(60, 0);
                    string[] log = TestHost.EndLogCapture();
                    server.Join(TimeSpan.FromSeconds(30));
                    Assert.That(log.Any(line => line.Contains(TrustedRoots.OffMainThreadText)), Is.False, string.Join("\n", log));
                    Assert.That(TrustedRoots.Roots, Is.Not.Null);
                });
                Assert.That(seen, Is.StringStarting("POST /stats HTTP/1.1\r\n"));
                Assert.That(File.Exists(Path.Combine(folder, TimeUtil.ToFileStamp(written))), Is.False, "the sent file is gone");
            }
            finally
            {
                listener.Stop();
            }
        }

        // A file whose record does not read back is deleted unsent; the next one still goes.
        [Test]
        public void AnUnreadableFileIsDeletedWithoutSendingIt()
        {
            using (ScriptedServer server = new ScriptedServer((n, r) => ScriptedServer.Reply("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n")))
            {
                Start(server);
                int before = server.Requests.Length;
                DateTime now = DateTime.UtcNow;
                File.WriteAllBytes(Path.Combine(folder, TimeUtil.ToFileStamp(now.AddMinutes(-2))), new byte[] { 0, 0, 0, 9, 1 });
                WriteFile(folder, now.AddMinutes(-1), "b");
                Statistics.Upload(60, 0);
                Assert.That(Directory.GetFiles(folder), Is.Empty);
                Assert.That(server.Requests.Length - before, Is.EqualTo(1));
                Assert.That(server.Requests.Last(), Is.StringEnding("{\"" + Statistics.SessionIdKey + "\":\"b\"}"));
            }
        }

        [Test]
        public void ASecondUploadWhileOneRunsIsRefused()
        {
            ManualResetEvent release = new ManualResetEvent(false);
            using (ScriptedServer server = new ScriptedServer((n, r) => ScriptedServer.Reply("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"),
                                                              n => release.WaitOne(TimeSpan.FromSeconds(30))))
            {
                Statistics.ServerUri = new Uri("http://127.0.0.1:" + server.Port + "/stats");
                Directory.CreateDirectory(folder);
                WriteFile(folder, DateTime.UtcNow, "a");
                Statistics.StartSession();
                Assert.That(Statistics.IsUploading, Is.True);
                TestHost.BeginLogCapture();
                Statistics.Upload(0, 0);
                Statistics.PruneFiles();
                string[] log = TestHost.EndLogCapture();
                Assert.That(log.Count(line => line.Contains(Statistics.UploadRunningText)), Is.EqualTo(2));
                release.Set();
                for (int i = 0; i < 2000 && Statistics.IsUploading; ++i)
                    Thread.Sleep(5);
                Assert.That(Directory.GetFiles(folder), Is.Empty, "the accepted file is deleted");
            }
        }
    }
}

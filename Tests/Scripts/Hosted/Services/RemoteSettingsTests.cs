using System;
using System.IO;
using System.Linq;
using System.Threading;
using NerraEngine;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.GameContent;
using Nerra.Tests.Scripts.Hosted.GameData;
using NUnit.Framework;
using Vintar.Common;
using Vintar.HTTP;

namespace Nerra.Tests.Scripts.Hosted.Services
{
    // The settings downloads against a server on 127.0.0.1, in frames of the engine.
    [TestFixture]
    public class RemoteSettingsTests
    {
        int changes;

        void Count()
        {
            ++changes;
        }

        [SetUp]
        public void StartClean()
        {
            PlayerPrefs.DeleteKey(RemoteSettings.NextRefreshKey);
            PlayerPrefs.DeleteKey(RemoteSettings.DigestKey);
            string folder = Path.Combine(Application.persistentDataPath, RemoteSettings.FolderName);
            if (Directory.Exists(folder))
                Directory.Delete(folder, true);
            CoroutineJobs.CacheFolder = Path.Combine(Path.GetTempPath(), "nerra-settings-cache-" + Guid.NewGuid().ToString("N"));
            changes = 0;
            RemoteSettings.Changed += Count;
            HostBackoff.Reset("127.0.0.1");
        }

        [TearDown]
        public void Detach()
        {
            RemoteSettings.Changed -= Count;
            if (Directory.Exists(CoroutineJobs.CacheFolder))
                Directory.Delete(CoroutineJobs.CacheFolder, true);
            CoroutineJobs.CacheFolder = null;
        }

        static void FramesUntilDone()
        {
            for (int i = 0; i < 6000 && RemoteSettings.IsDownloading; ++i)
            {
                TestHost.DrivenFrameLoop(1, 0.001f);
                if (RemoteSettings.IsDownloading)
                    Thread.Sleep(5);
            }
            Assert.That(RemoteSettings.IsDownloading, Is.False);
        }

        static string Answer(string json, string expires)
        {
            return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n" + (expires != null ? "Expires: " + expires + "\r\n" : "") +
                   "Content-Length: " + json.Length + "\r\n\r\n" + json;
        }

        [Test]
        public void AFirstStartDownloadsKeepsAndHonoursTheExpiry()
        {
            DateTime expiry = DateTime.UtcNow.AddHours(3);
            string[] answers = { "{\"limit\":5,\"name\":\"first\"}", "{\"limit\":5,\"name\":\"first\"}", "{\"limit\":7}", "{\"limit\":7}" };
            // The answers to the two starts that download wait for their gates: a worker that finished before
            // the coroutine's first test would complete the download inside Init.
            ManualResetEvent gate = new ManualResetEvent(false), lastGate = new ManualResetEvent(false);
            using (ScriptedServer server = new ScriptedServer((n, r) => ScriptedServer.Reply(
                       Answer(answers[Math.Min(n, 3)], n < 2 ? expiry.ToString("r") : null)),
                       n => (n == 0 ? gate : n == 3 ? lastGate : null)?.WaitOne(TimeSpan.FromSeconds(30))))
            {
                Uri uri = new Uri("http://127.0.0.1:" + server.Port + "/settings");
                try
                {
                    RemoteSettings.Init(uri);
                    Assert.That(RemoteSettings.IsLoaded, Is.False, "no cache yet");
                    Assert.That(RemoteSettings.IsDownloading, Is.True);
                    Assert.That(RemoteSettings.Has("limit"), Is.False);
                    Assert.That(RemoteSettings.Get("limit", 3), Is.EqualTo(3));
                }
                finally
                {
                    gate.Set();
                }
                FramesUntilDone();
                Assert.That(RemoteSettings.Get("limit", 3), Is.EqualTo(5));
                Assert.That(SettingsHolder.Get("name", "", null), Is.EqualTo("first"));
                Assert.That(RemoteSettings.IsUpdated, Is.True);
                Assert.That(changes, Is.EqualTo(1));
                Assert.That(PlayerPrefs.GetString(RemoteSettings.NextRefreshKey, ""),
                            Is.EqualTo(TimeUtil.ToUnixSeconds(expiry).ToString()));
                Assert.That(PlayerPrefs.GetString(RemoteSettings.DigestKey, ""), Is.StringMatching("^[0-9A-F]{40}$"));

                // A new start within the expiry: the cache loads with its digest and nothing is downloaded.
                RemoteSettings.Init(uri);
                Assert.That(RemoteSettings.IsLoaded, Is.True);
                Assert.That(RemoteSettings.IsDownloading, Is.False);
                Assert.That(RemoteSettings.Get("limit", 3), Is.EqualTo(5));
                Assert.That(server.Requests.Length, Is.EqualTo(1));

                // The same bytes again, from the response cache (still fresh) and then from the server: nothing
                // changes, nothing is raised.
                RemoteSettings.Download();
                FramesUntilDone();
                Assert.That(server.Requests.Length, Is.EqualTo(1));
                CoroutineJobs.CleanCache(CacheCleanFlags.All, 0);
                RemoteSettings.Download();
                FramesUntilDone();
                Assert.That(server.Requests.Length, Is.EqualTo(2));
                Assert.That(changes, Is.EqualTo(1));
                Assert.That(RemoteSettings.IsUpdated, Is.False);

                // New settings without an expiry: both entries go, so the next start downloads at once.
                CoroutineJobs.CleanCache(CacheCleanFlags.All, 0);
                RemoteSettings.Download();
                FramesUntilDone();
                Assert.That(changes, Is.EqualTo(2));
                Assert.That(RemoteSettings.Get("limit", 3), Is.EqualTo(7));
                Assert.That(PlayerPrefs.HasKey(RemoteSettings.NextRefreshKey), Is.False);
                Assert.That(PlayerPrefs.HasKey(RemoteSettings.DigestKey), Is.False);
                try
                {
                    RemoteSettings.Init(uri);
                    Assert.That(RemoteSettings.IsLoaded, Is.True);
                    Assert.That(RemoteSettings.IsDownloading, Is.True, "no stored refresh time");
                }
                finally
                {
                    lastGate.Set();
                }
                FramesUntilDone();
                Assert.That(server.Requests.Length, Is.EqualTo(4));
                Assert.That(changes, Is.EqualTo(2), "the cached copy is the same");
            }
        }

        [TestCase("HTTP/1.1 500 Broken\r\nContent-Length: 0\r\n\r\n", RemoteSettings.DownloadFailedText)]
        [TestCase("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", RemoteSettings.EmptyDownloadText)]
        [TestCase("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n[1,2]", RemoteSettings.NotAnObjectText)]
        [TestCase("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n{\"a\"", RemoteSettings.NotAnObjectText)]
        public void AFailedDownloadKeepsWhatThereWas(string reply, string logged)
        {
            using (ScriptedServer server = new ScriptedServer((n, r) => ScriptedServer.Reply(reply)))
            {
                TestHost.BeginLogCapture();
                RemoteSettings.Init(new Uri("http://127.0.0.1:" + server.Port + "/settings"));
                FramesUntilDone();
                string[] log = TestHost.EndLogCapture();
                Assert.That(log.Count(line => line.Contains(RemoteSettings.LogPrefix + logged)), Is.EqualTo(1), string.Join("\n", log));
                Assert.That(changes, Is.EqualTo(0));
                Assert.That(RemoteSettings.Has("a"), Is.False);
                Assert.That(PlayerPrefs.HasKey(RemoteSettings.NextRefreshKey), Is.False);
                HostBackoff.Reset("127.0.0.1");
            }
        }

        // Without a persistent data folder (no device services on the platform) the settings still download;
        // they are only not kept.
        [Test]
        public void WithoutADataFolderTheSettingsStillDownload()
        {
            string dataHome = Path.Combine(Path.GetTempPath(), "nerra-settings-" + Guid.NewGuid().ToString("N"));
            Directory.CreateDirectory(dataHome);
            string before = Environment.GetEnvironmentVariable(DeviceUtilityTests.PlatformVariable);
            Environment.SetEnvironmentVariable(DeviceUtilityTests.PlatformVariable, "99");
            try
            {
                ChildRun run = ChildRun.Start("nodata", dataHome, typeof(RemoteSettingsChild));
                Assert.That(run.Notes["noDataPath"], Is.EqualTo("1"), run.Output);
                Assert.That(run.Notes["cachePath"], Is.EqualTo("none"));
                Assert.That(run.Notes["limit"], Is.EqualTo("9"));
                Assert.That(run.Notes["changes"], Is.EqualTo("1"));
            }
            finally
            {
                Environment.SetEnvironmentVariable(DeviceUtilityTests.PlatformVariable, before);
                Directory.Delete(dataHome, true);
            }
        }

        [TestCase("http://example.test/settings")]
        [TestCase("ftp://127.0.0.1/settings")]
        [TestCase("http://localhost/settings")]
        public void AnAddressWithoutTlsIsRefused(string address)
        {
            TestHost.BeginLogCapture();
            RemoteSettings.Init(new Uri(address));
            string[] log = TestHost.EndLogCapture();
            Assert.That(log.Count(line => line.Contains(RemoteSettings.InsecureAddressText)), Is.EqualTo(1));
            Assert.That(RemoteSettings.IsDownloading, Is.False);
            Assert.That(RemoteSettings.Refresh(), Is.Null);
            Assert.Throws<InvalidOperationException>(() => RemoteSettings.Download());
            Assert.That(RemoteSettings.IsAcceptedAddress(new Uri("https://example.test/s")), Is.True);
        }
    }

    // Run only in a host started by the test above: does nothing in a plain run.
    [TestFixture]
    public class RemoteSettingsChild
    {
        [Test]
        public void Run()
        {
            string result = Environment.GetEnvironmentVariable(ChildRun.ResultVariable);
            if (Environment.GetEnvironmentVariable(ChildRun.CaseVariable) != "nodata" || string.IsNullOrEmpty(result))
                return;
            int changes = 0;
            RemoteSettings.Changed += () => ++changes;
            using (ScriptedServer server = new ScriptedServer((n, r) => ScriptedServer.Reply(
                       "HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\n{\"limit\":9}")))
            {
                CoroutineJobs.CacheFolder = Path.Combine(Path.GetTempPath(), "nerra-settings-child-" + Guid.NewGuid().ToString("N"));
                TestHost.BeginLogCapture();
                RemoteSettings.Init(new Uri("http://127.0.0.1:" + server.Port + "/settings"));
                string[] log = TestHost.EndLogCapture();
                for (int i = 0; i < 6000 && RemoteSettings.IsDownloading; ++i)
                {
                    TestHost.DrivenFrameLoop(1, 0.001f);
                    Thread.Sleep(5);
                }
                GameContentChild.WriteLine(result, "note", "noDataPath",
                    log.Count(line => line.Contains(RemoteSettings.NoDataPathText)).ToString());
                GameContentChild.WriteLine(result, "note", "cachePath", RemoteSettings.CachePath ?? "none");
                GameContentChild.WriteLine(result, "note", "limit", RemoteSettings.Get("limit", 0).ToString());
                GameContentChild.WriteLine(result, "note", "changes", changes.ToString());
                if (Directory.Exists(CoroutineJobs.CacheFolder))
                    Directory.Delete(CoroutineJobs.CacheFolder, true);
            }
        }
    }
}

using System;
using System.Linq;
using System.Threading;
using NerraEngine;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.GameData;
using NUnit.Framework;
using Vintar.Common;
using Vintar.HTTP;

namespace Nerra.Tests.Scripts.Hosted.Services
{
    // The registration's synchronisations against a server on 127.0.0.1 that answers by path, in frames.
    [TestFixture]
    public class ServerRegistrationTests
    {
        volatile bool unregisterFails;

        [SetUp]
        public void StartClean()
        {
            foreach (string key in new[] { ServerRegistration.ValueKey, ServerRegistration.PendingUnregisterKey,
                                           ServerRegistration.LastRegistrationKey, ServerRegistration.EnabledKey })
                PlayerPrefs.DeleteKey(key);
            unregisterFails = false;
            HostBackoff.Reset("127.0.0.1");
        }

        ScriptedServer Server()
        {
            return new ScriptedServer((n, r) => ScriptedServer.Reply(unregisterFails && r.StartsWith("POST /unregister")
                ? "HTTP/1.1 500 Broken\r\nContent-Length: 0\r\n\r\n" : "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"));
        }

        static void Configure(ScriptedServer server)
        {
            ServerRegistration.Configure(new Uri("http://127.0.0.1:" + server.Port + "/register"),
                                         new Uri("http://127.0.0.1:" + server.Port + "/unregister"));
        }

        // Frames until the registration is idle again.
        static void Settle()
        {
            TestHost.DrivenFrameLoop(1, 0.001f);
            for (int i = 0; i < 6000 && ServerRegistration.IsBusy; ++i)
            {
                Thread.Sleep(5);
                TestHost.DrivenFrameLoop(1, 0.001f);
            }
            TestHost.DrivenFrameLoop(2, 0.001f);
            Assert.That(ServerRegistration.IsBusy, Is.False);
        }

        // "register V" or "unregister V" per request, in arrival order.
        static string[] Sent(ScriptedServer server)
        {
            return server.Requests.Select(r =>
            {
                string path = r.Substring(5, r.IndexOf(' ', 5) - 5).Trim('/');
                string body = r.Substring(r.IndexOf("\r\n\r\n") + 4);
                return path + " " + body;
            }).ToArray();
        }

        [Test]
        public void AFirstValueRegistersAndIsDueAgainAfterADay()
        {
            using (ScriptedServer server = Server())
            {
                Configure(server);
                Assert.That(ServerRegistration.NeedsSync, Is.False);
                ServerRegistration.SetValue("V");
                Assert.That(ServerRegistration.NeedsSync, Is.True);
                ServerRegistration.Sync();
                Settle();
                Assert.That(Sent(server), Is.EqualTo(new[] { "register {\"token\":\"V\"}" }));
                Assert.That(server.Requests[0], Is.StringContaining("\r\nContent-Type:application/json\r\n"));
                Assert.That(ServerRegistration.NeedsSync, Is.False);
                long now = TimeUtil.ToUnixSeconds(DateTime.UtcNow);
                PlayerPrefs.SetString(ServerRegistration.LastRegistrationKey, (now - 86399).ToString());
                Assert.That(ServerRegistration.NeedsSync, Is.False);
                PlayerPrefs.SetString(ServerRegistration.LastRegistrationKey, (now - 86401).ToString());
                Assert.That(ServerRegistration.NeedsSync, Is.True);
            }
        }

        [Test]
        public void AReplacedValueIsUnregisteredBeforeTheNewOneRegisters()
        {
            using (ScriptedServer server = Server())
            {
                Configure(server);
                ServerRegistration.SetEnabledAndSync(true, "V");
                Settle();
                ServerRegistration.SetEnabledAndSync(true, "W");
                Settle();
                Assert.That(Sent(server), Is.EqualTo(new[] { "register {\"token\":\"V\"}", "unregister {\"token\":\"V\"}",
                                                             "register {\"token\":\"W\"}" }));
                ServerRegistration.SetValue("");
                Assert.That(PlayerPrefs.HasKey(ServerRegistration.ValueKey), Is.False);
                ServerRegistration.Sync();
                Settle();
                Assert.That(Sent(server).Last(), Is.EqualTo("unregister {\"token\":\"W\"}"));
                Assert.That(ServerRegistration.NeedsSync, Is.False);
            }
        }

        [Test]
        public void SwitchingOffAndOnBeforeASyncCancelsTheUnregistration()
        {
            using (ScriptedServer server = Server())
            {
                Configure(server);
                ServerRegistration.SetValue("V");
                ServerRegistration.Sync();
                Settle();
                ServerRegistration.SetEnabled(false);
                Assert.That(PlayerPrefs.GetInt(ServerRegistration.EnabledKey, 1), Is.EqualTo(0));
                ServerRegistration.SetEnabled(true);
                Assert.That(PlayerPrefs.HasKey(ServerRegistration.EnabledKey), Is.False, "switching on deletes the entry");
                ServerRegistration.Sync();
                Settle();
                Assert.That(Sent(server), Is.EqualTo(new[] { "register {\"token\":\"V\"}", "register {\"token\":\"V\"}" }));

                ServerRegistration.SetEnabled(false);
                ServerRegistration.Sync();
                Settle();
                Assert.That(Sent(server).Last(), Is.EqualTo("unregister {\"token\":\"V\"}"));
                Assert.That(server.Requests.Length, Is.EqualTo(3), "nothing registers while off");
            }
        }

        [Test]
        public void AFailedUnregistrationIsSentAgain()
        {
            using (ScriptedServer server = Server())
            {
                Configure(server);
                ServerRegistration.SetValue("V");
                ServerRegistration.Sync();
                Settle();
                ServerRegistration.SetValue("W");
                unregisterFails = true;
                TestHost.BeginLogCapture();
                ServerRegistration.Sync();
                Settle();
                string[] log = TestHost.EndLogCapture();
                Assert.That(log.Count(line => line.Contains(ServerRegistration.UnregisterFailedText)), Is.EqualTo(1));
                Assert.That(PlayerPrefs.GetString(ServerRegistration.PendingUnregisterKey, ""), Is.EqualTo("V"));
                HostBackoff.Reset("127.0.0.1");
                unregisterFails = false;
                Assert.That(ServerRegistration.NeedsSync, Is.True);
                ServerRegistration.Sync();
                Settle();
                Assert.That(Sent(server).Skip(1).ToArray(), Is.EqualTo(new[] { "unregister {\"token\":\"V\"}",
                    "register {\"token\":\"W\"}", "unregister {\"token\":\"V\"}" }));
                Assert.That(PlayerPrefs.HasKey(ServerRegistration.PendingUnregisterKey), Is.False);
                Assert.That(ServerRegistration.NeedsSync, Is.False);
            }
        }

        [Test]
        public void SettingWhileBusyIsRefusedAndAnAddressWithoutTlsLeavesItInactive()
        {
            ManualResetEvent release = new ManualResetEvent(false);
            using (ScriptedServer server = new ScriptedServer((n, r) => ScriptedServer.Reply("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"),
                                                              n => release.WaitOne(TimeSpan.FromSeconds(30))))
            {
                Configure(server);
                ServerRegistration.SetValue("V");
                ServerRegistration.Sync();
                Assert.That(ServerRegistration.IsBusy, Is.True);
                Assert.That(ServerRegistration.NeedsSync, Is.False);
                Assert.Throws<InvalidOperationException>(() => ServerRegistration.SetValue("W"));
                Assert.Throws<InvalidOperationException>(() => ServerRegistration.SetEnabled(false));
                release.Set();
                Settle();
            }
            TestHost.BeginLogCapture();
            ServerRegistration.Configure(new Uri("http://example.test/register"), new Uri("https://example.test/unregister"));
            string[] log = TestHost.EndLogCapture();
            Assert.That(log.Count(line => line.Contains(ServerRegistration.InsecureAddressText)), Is.EqualTo(1));
            Assert.That(ServerRegistration.RegisterUri, Is.Null);
            Assert.That(ServerRegistration.UnregisterUri, Is.Null);
        }
    }
}

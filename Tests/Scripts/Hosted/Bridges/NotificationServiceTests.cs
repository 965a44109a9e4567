using System;
using System.Collections.Generic;
using System.IO;
using System.Reflection;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;
using Vintar.Common;
using Vintar.Plugins.Notifications;
using Vintar.Plugins.Notifications.Internal;

namespace Nerra.Tests.Scripts.Hosted.Bridges
{
    [TestFixture]
    public class NotificationServiceTests
    {
        static readonly byte[] Token = { 0x0A, 0xFF };
        INotificationService service;
        List<string> tokens;
        int raised;

        [SetUp]
        public void StartClean()
        {
            // Unregistering drops an earlier token or error; the settings are offered, as on newer systems.
            NotificationServices.UnregisterForRemoteNotifications();
            NotificationServices.ClearRemoteNotifications();
            TestShell.OfferUserNotificationSettings(true);
            tokens = new List<string>();
            raised = 0;
        }

        [TearDown]
        public void Drop()
        {
            if (service != null)
                service.Dispose();
            service = null;
            TestHost.DrivenFrameLoop(1, 0.01f);
            NotificationServices.UnregisterForRemoteNotifications();
            NotificationServices.ClearRemoteNotifications();
            TestShell.OfferUserNotificationSettings(true);
        }

        INotificationService Make(bool enabled)
        {
            service = IOSNotifications.Create(enabled);
            service.NotificationsReceived += () => ++raised;
            return service;
        }

        static int LastCount(INotificationService service)
        {
            return (int)typeof(IOSNotifications).GetField("lastCount", BindingFlags.NonPublic | BindingFlags.Instance)
                .GetValue(service);
        }

        static int CoroutinesOnTheSharedHost()
        {
            NerraEngine.Object[] hosts = NerraEngine.Object.FindObjectsOfType(typeof(CoroutineHostBehaviour));
            return hosts.Length == 0 ? 0 : TestHost.ActiveCoroutineCount((MonoBehaviour)hosts[0]);
        }

        [Test]
        public void OfferedSettingsAreRegisteredFirstAndTheTokenReachesTheCallback()
        {
            Make(false);
            Assert.IsTrue(service.Register(tokens.Add));
            Assert.AreEqual("1|7|0|0|-1", TestShell.NotificationRegistrations(), "mask 7, no categories, no engine types");
            TestHost.DrivenFrameLoop(1, 0.01f);
            Assert.AreEqual("1|7|0|1|-1", TestShell.NotificationRegistrations(), "the delegate asked for the remote registration");
            Assert.IsEmpty(tokens);
            TestShell.AnswerRegistration(Token, null);
            TestHost.DrivenFrameLoop(3, 0.01f);
            CollectionAssert.AreEqual(new[] { "0AFF" }, tokens);
            Assert.AreEqual("0AFF", service.DeviceToken);
            Assert.AreEqual("1|7|0|1|-1", TestShell.NotificationRegistrations());
        }

        [Test]
        public void WithoutTheSettingsTheEngineRegistersTheThreeTypes()
        {
            TestShell.OfferUserNotificationSettings(false);
            Make(false);
            Assert.IsTrue(service.Register(tokens.Add));
            TestHost.DrivenFrameLoop(1, 0.01f);
            Assert.AreEqual("0|-1|0|0|7", TestShell.NotificationRegistrations());
            TestShell.AnswerRegistration(Token, null);
            TestHost.DrivenFrameLoop(1, 0.01f);
            CollectionAssert.AreEqual(new[] { "0AFF" }, tokens);
        }

        [Test]
        public void AnErrorOrTenSilentSecondsGiveTheEmptyTokenOnce()
        {
            Make(false);
            service.Register(tokens.Add);
            TestShell.AnswerRegistration(null, "no network");
            TestHost.DrivenFrameLoop(3, 0.01f);
            CollectionAssert.AreEqual(new[] { "" }, tokens);
            Assert.AreEqual("no network", service.RegistrationError);

            NotificationServices.UnregisterForRemoteNotifications();
            tokens.Clear();
            service.Register(tokens.Add);
            // The host's clock: 9.5 s still waiting, 10.5 s answered.
            TestHost.DrivenFrameLoop(19, 0.5f);
            Assert.IsEmpty(tokens);
            TestHost.DrivenFrameLoop(2, 0.5f);
            CollectionAssert.AreEqual(new[] { "" }, tokens);
            TestHost.DrivenFrameLoop(4, 0.5f);
            Assert.AreEqual(1, tokens.Count);
        }

        [Test]
        public void APresentTokenIsGivenAtOnceAndANullCallbackStartsNoWait()
        {
            Make(false);
            TestShell.AnswerRegistration(Token, null);
            int before = CoroutinesOnTheSharedHost();
            Assert.IsTrue(service.Register(null));
            Assert.AreEqual(before, CoroutinesOnTheSharedHost(), "no wait");
            Assert.AreEqual("1|7|0|0|-1", TestShell.NotificationRegistrations(), "but a registration");
            service.Register(tokens.Add);
            CollectionAssert.AreEqual(new[] { "0AFF" }, tokens, "before any frame");

            bool? unregistered = null;
            Assert.IsTrue(service.Unregister(done => unregistered = done));
            Assert.AreEqual(true, unregistered, "before returning");
            Assert.AreEqual("", service.DeviceToken);
            Assert.IsTrue(service.Unregister(null));
            Assert.IsFalse(service.IsRegistrationIdSupported);
            Assert.AreEqual("", service.RegistrationId);
        }

        [Test]
        public void NotificationsOfASuspensionAreAnnouncedOnceOnResume()
        {
            Make(true);
            TestHost.DrivenFrameLoop(1, 0.01f);
            TestShell.ResignActive();
            for (int i = 0; i < 5; ++i)
                TestShell.ReceiveRemoteNotification("alert " + i, i + 1, null, null, null);
            Assert.AreEqual(0, raised);
            TestShell.BecomeActive();
            Assert.AreEqual(1, raised);
            Assert.AreEqual(5, LastCount(service));
            Assert.AreEqual(5, service.Count);

            service.Clear();
            Assert.AreEqual(0, LastCount(service));
            Assert.AreEqual(0, service.Count);
            TestShell.ResignActive();
            TestShell.ReceiveRemoteNotification("again", 0, null, null, null);
            TestShell.BecomeActive();
            Assert.AreEqual(2, raised, "the next arrival raises again");

            // Cleared elsewhere: a lower count is not recorded.
            NotificationServices.ClearRemoteNotifications();
            TestShell.ResignActive();
            TestShell.BecomeActive();
            Assert.AreEqual(2, raised);
            Assert.AreEqual(1, LastCount(service));
        }

        [Test]
        public void ThePollFindsAnArrivalWhileActiveAfterTenSeconds()
        {
            Make(true);
            // The first frame checks: no check has run yet.
            TestHost.DrivenFrameLoop(1, 0.5f);
            TestShell.ReceiveRemoteNotification("while playing", 0, null, null, null);
            TestHost.DrivenFrameLoop(19, 0.5f);
            Assert.AreEqual(0, raised, "9.5 s after the last check");
            TestHost.DrivenFrameLoop(2, 0.5f);
            Assert.AreEqual(1, raised);
            Assert.AreEqual(1, LastCount(service));
        }

        [Test]
        public void WithoutAHostNothingPollsOrChecksOnResume()
        {
            Make(false);
            Assert.IsNull(GameObject.Find(IOSNotifications.HostName));
            TestShell.ReceiveRemoteNotification("unseen", 0, null, null, null);
            TestHost.DrivenFrameLoop(25, 0.5f);
            TestShell.ResignActive();
            TestShell.BecomeActive();
            Assert.AreEqual(0, raised);
            Assert.AreEqual(1, service.Count, "queries still work");
        }

        [Test]
        public void TheHostIsKeptAcrossLoadsUntilDisposed()
        {
            Make(true);
            GameObject host = GameObject.Find(IOSNotifications.HostName);
            Assert.IsNotNull(host);
            Assert.IsNotNull(host.GetComponent<NotificationHost>());
            Assert.AreEqual((int)HideFlags.DontSave, TestHost.HideFlagsOf(host));
            Application.LoadLevel("Bonus");
            TestHost.DrivenFrameLoop(1, 0.01f);
            Assert.IsTrue(host != null);
            service.Dispose();
            TestHost.DrivenFrameLoop(1, 0.01f);
            Assert.IsTrue(host == null);
            service.Dispose();
            TestShell.ReceiveRemoteNotification("after", 0, null, null, null);
            Assert.AreEqual(1, service.Count, "the service stays usable");
        }

        [Test]
        public void NotificationsReadAndEnumerateWithTheCountReadEachStep()
        {
            Make(false);
            TestShell.ReceiveRemoteNotification("first", 3, "bell.caf", "mission", "12");
            TestShell.ReceiveRemoteNotification("second", 0, null, null, null);
            INotification first = service.Get(0);
            Assert.AreEqual("first", first.AlertBody);
            Assert.AreEqual(3, first.Badge);
            Assert.AreEqual("bell.caf", first.Sound);
            Assert.AreEqual("12", first.GetValue("mission"));
            Assert.IsNull(first.GetValue("absent"));
            List<string> bodies = new List<string>();
            foreach (INotification notification in service)
                bodies.Add(notification.AlertBody);
            CollectionAssert.AreEqual(new[] { "first", "second" }, bodies);

            bodies.Clear();
            foreach (INotification notification in service)
            {
                bodies.Add(notification.AlertBody);
                service.Clear();
            }
            CollectionAssert.AreEqual(new[] { "first" }, bodies, "cleared on the way: the count is read again");
        }

        [Test]
        public void TheHostRelaysItsMessagesAndTheApplicationStates()
        {
            NotificationHost host = (NotificationHost)TestHost.AddScriptObject("Relay", typeof(NotificationHost))
                .GetComponent(typeof(NotificationHost));
            List<string> heard = new List<string>();
            host.RemoteNotificationMessage += text => heard.Add("remote " + text);
            host.RegistrationMessage += text => heard.Add("registration " + text);
            host.StateAChanged += paused => heard.Add("paused " + paused);
            host.OnRemoteNotificationMessage("a");
            host.OnLocalNotificationMessage("no listener");
            TestHost.QueueSendMessage("Relay", "OnRegistrationMessage", "b");
            TestHost.DrivenFrameLoop(1, 0.01f);
            TestShell.ResignActive();
            TestShell.BecomeActive();
            CollectionAssert.AreEqual(new[] { "remote a", "registration b", "paused True", "paused False" }, heard);
            NerraEngine.Object.DestroyImmediate(host.gameObject);
        }

        [Test]
        public void TheAccessPointMakesOneService()
        {
            INotificationService saved = Notifications.Instance;
            Notifications.Instance = null;
            try
            {
                service = Notifications.Initialize(false);
                Assert.AreSame(service, Notifications.Instance);
                Assert.Throws<InvalidOperationException>(() => Notifications.Initialize(true));
                Assert.AreSame(service, Notifications.Instance);
            }
            finally
            {
                Notifications.Instance = saved;
            }
        }
    }

    // The answers of alerts and of the camera roll as scripts receive them.
    public class DialogAnswerReceiver : MonoBehaviour
    {
        public readonly List<string> answers = new List<string>();

        void B(string text)
        {
            answers.Add("B " + text);
        }

        void SavePictureCallback(string text)
        {
            answers.Add("saved " + text);
        }
    }

    [TestFixture]
    public class DialogAnswerTests
    {
        GameObject receiverObject;

        DialogAnswerReceiver Receiver(string name)
        {
            receiverObject = new GameObject(name);
            return (DialogAnswerReceiver)receiverObject.AddComponent(typeof(DialogAnswerReceiver));
        }

        [TearDown]
        public void Drop()
        {
            NerraEngine.Object.DestroyImmediate(receiverObject);
        }

        [Test]
        public void ADismissedAlertTellsItsObjectTheButton()
        {
            DialogAnswerReceiver receiver = Receiver("A");
            TestShell.DismissAlert("A", "B", 2);
            TestHost.DrivenFrameLoop(1, 0.01f);
            CollectionAssert.AreEqual(new[] { "B 2" }, receiver.answers);
            TestShell.DismissAlert("A", "B", 0);
            TestShell.DismissAlert("Nobody", "B", 1);
            TestHost.DrivenFrameLoop(1, 0.01f);
            CollectionAssert.AreEqual(new[] { "B 2", "B 0" }, receiver.answers);
        }

        [Test]
        public void ASaveTellsTheCameraRollObjectWhetherItWorked()
        {
            DialogAnswerReceiver receiver = Receiver("IOSCameraRoll");
            string album = Path.Combine(Path.GetTempPath(), "nerra-album-" + Guid.NewGuid().ToString("N"));
            try
            {
                TestShell.SavePicture(false, album);
                TestHost.DrivenFrameLoop(1, 0.01f);
                CollectionAssert.AreEqual(new[] { "saved 0" }, receiver.answers);
                Assert.IsFalse(Directory.Exists(album) && Directory.GetFiles(album).Length > 0, "nothing written");
                TestShell.SavePicture(true, album);
                TestHost.DrivenFrameLoop(1, 0.01f);
                CollectionAssert.AreEqual(new[] { "saved 0", "saved 1" }, receiver.answers);
                Assert.IsTrue(File.Exists(Path.Combine(album, "IMG_0001.png")));
                // A folder below a file cannot be made.
                TestShell.SavePicture(true, Path.Combine(Path.Combine(album, "IMG_0001.png"), "below"));
                TestHost.DrivenFrameLoop(1, 0.01f);
                CollectionAssert.AreEqual(new[] { "saved 0", "saved 1", "saved 0" }, receiver.answers);
            }
            finally
            {
                if (Directory.Exists(album))
                    Directory.Delete(album, true);
            }
        }
    }

    [TestFixture]
    public class AppControllerHookTests
    {
        [TearDown]
        public void Forget()
        {
            TestShell.ClaimURLScheme("");
        }

        [Test]
        public void AnUnclaimedURLIsOnlyLoggedEscapedAndCut()
        {
            TestShell.ClaimURLScheme("fb123");
            TestSystemLog.Begin();
            Assert.IsFalse(TestShell.OpenURL("other://x\n\u0007y\\z", "com.example"));
            string[] lines = TestSystemLog.End();
            CollectionAssert.AreEqual(new[] { "Unhandled deep link: other://x\\x0A\\x07y\\x5Cz" }, lines);

            TestSystemLog.Begin();
            Assert.IsFalse(TestShell.OpenURL("other://" + new string('a', 700), null));
            lines = TestSystemLog.End();
            Assert.AreEqual(1, lines.Length);
            Assert.AreEqual("Unhandled deep link: ".Length + 512, lines[0].Length);
            StringAssert.StartsWith("|", TestShell.AppCallRecord(), "nothing claimed");
        }

        [Test]
        public void AClaimedURLIsTheHandlersAndWritesNothing()
        {
            TestShell.ClaimURLScheme("fb123");
            TestSystemLog.Begin();
            Assert.IsTrue(TestShell.OpenURL("FB123://authorize#token=x", "com.example"));
            Assert.IsEmpty(TestSystemLog.End());
            StringAssert.StartsWith("FB123://authorize#token=x|", TestShell.AppCallRecord());
            Assert.IsFalse(TestShell.OpenURL("fb1234://authorize", "com.example"), "another scheme");
        }

        [Test]
        public void AnActivationReachesTheHandlerBeforeTheGameResumes()
        {
            TestShell.ClaimURLScheme("");
            TestShell.ResignActive();
            TestShell.BecomeActive();
            Assert.AreEqual("|1|1", TestShell.AppCallRecord(), "one activation, heard while still resigned");
            Assert.IsFalse(ApplicationEvents.IsPaused, "then the base resumed the game");
        }
    }
}

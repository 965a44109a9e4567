using System;
using System.Collections.Generic;
using System.Linq;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.Harness;
using Nerra.Tools.GameServer;
using NerraEngine;
using NUnit.Framework;
using Clock = Nerra.Tests.Scripts.Hosted.Harness.GameClock;

namespace Nerra.Tests.Scripts.Hosted.Menus
{
    // The server error screen and the server wait screen in the game's flow, against the game-server stand-in,
    // their popups' buttons tapped through the input camera. A host of its own: the flow's state, the screens
    // and the main-thread queue live for the process.
    [TestFixture, Category("OwnHost")]
    public class ServerScreensTests : GameMenusFixture
    {
        GameIsolation isolation;
        HarnessServer harness;
        GameServerStandIn server;
        Action<DownloadResult> hookBefore;
        float intervalBefore;

        protected override bool WithCameraRig
        {
            get { return true; }
        }

        [SetUp]
        public void OwnWorld()
        {
            isolation = GameIsolation.Begin();
            GameSave.SetString((int)Data.UserId, "");
            harness = new HarnessServer();
            server = harness.Server;
            hookBefore = DownloadResultHandler.ShowServerError;
            DownloadResultHandler.ShowServerError = GameFlow.ShowServerError;
            intervalBefore = CharacterDatabase.DelaySecondsB;
            CharacterDatabase.DelaySecondsB = 0;
            GameTouches.ReleaseAll();
            TestHost.UseURLOpener("true");
            Clock.RunFor(0.5f);
        }

        [TearDown]
        public void WorldBack()
        {
            // Ends any poll chain: the waiting poll runs once more and queues nothing after it.
            CharacterDatabase.DelaySecondsB = 0;
            server.DefaultAnswer = StandInAnswer.Ok("");
            Clock.RunFor(1.5f);
            menus.Popups.CloseAll();
            Clock.RunFor(1.0f);
            GameTouches.ReleaseAll();
            menus.CloseCurrent(false);
            DownloadResultHandler.ShowServerError = hookBefore;
            CharacterDatabase.DelaySecondsB = intervalBefore;
            harness.Dispose();
            isolation.Dispose();
        }

        ServerErrorScreen ErrorScreen
        {
            get { return menus.GetScreen<ServerErrorScreen>(GameFlow.ErrorScreen); }
        }

        static MessagePopup OpenMessage
        {
            get { return (MessagePopup)GameObservers.OpenPopup(PopupManager.MessagePopupName); }
        }

        static string MessageOf(MessagePopup popup)
        {
            return popup.messageLabel.text;
        }

        int Checks
        {
            get { return server.Lines.Count(l => l.StartsWith("GET ") && l.Contains(DataParser.GameDataSuffix)); }
        }

        // A result through the handler's own road, as any failed call reports it.
        static void Fail(DownloadResult result)
        {
            DownloadResultHandler.Dispatch(result, null, null, null, false);
        }

        void WaitForErrorScreen()
        {
            Clock.WaitUntil(() => GameObservers.ShownScreen == GameFlow.ErrorScreen, 400, "the error screen");
        }

        [Test]
        public void AFailureWaitsForTheErrorStateAndItsPopupShowsOnce()
        {
            server.DefaultAnswer = StandInAnswer.Failure(500, "");
            bool answered = false;
            DataParser.RequestGameData(r =>
            {
                answered = true;
                Fail(r);
            });
            Clock.WaitUntil(() => answered, 400, "the answer");
            Assert.AreEqual(11, GameObservers.FlowState);
            Assert.IsFalse(ErrorScreen.gameObject.activeInHierarchy);
            Assert.AreEqual(0, GameObservers.QueuedPopups, "nothing shows before the screen does");
            WaitForErrorScreen();
            Assert.AreEqual(1, GameObservers.QueuedPopups);
            Assert.IsNotNull(OpenMessage);
            Assert.AreEqual(LocalizedText.Get(DownloadResult.Failed.MessageTextId), MessageOf(OpenMessage));
            Clock.RunFor(2.0f);
            Assert.AreEqual(1, GameObservers.QueuedPopups, "shown once");
            ErrorScreen.Show();
            Assert.AreEqual(1, GameObservers.QueuedPopups, "the pending request went with the first Show");
        }

        [Test]
        public void OfTwoFailuresBeforeTheScreenShowsOnlyTheSecondsPopupAppears()
        {
            ErrorScreen.ShowResult(DownloadResult.NoResponse);
            Fail(new DownloadResult(DownloadResult.Failed));
            WaitForErrorScreen();
            Clock.RunFor(1.0f);
            Assert.AreEqual(1, GameObservers.QueuedPopups);
            Assert.AreEqual(LocalizedText.Get(DownloadResult.Failed.MessageTextId), MessageOf(OpenMessage));
        }

        [Test]
        public void AFailureWhileVisibleShowsAtOnceAndLeavesTheWaitingOneInPlace()
        {
            ServerErrorScreen screen = ErrorScreen;
            screen.ShowResult(DownloadResult.NoResponse);
            screen.gameObject.SetActive(true);
            try
            {
                screen.ShowErrorCode(ErrorCode.Code3);
                Assert.AreEqual(1, GameObservers.QueuedPopups, "at once");
                Assert.AreEqual(LocalizedText.Get(ErrorCode.Code3.MessageTextId), MessageOf(OpenMessage));
                screen.Show();
                Assert.AreEqual(2, GameObservers.QueuedPopups, "the waiting one follows on Show");
            }
            finally
            {
                screen.gameObject.SetActive(false);
            }
        }

        // Each popup's button restarts from the title; only the outdated client's opens the update address.
        [TestCase("version", true)]
        [TestCase("failure", false)]
        [TestCase("code", false)]
        public void ThePopupsButtonRestartsFromTheTitle(string answer, bool opensAddress)
        {
            StandInAnswer reply = answer == "version" ? new StandInAnswer { Version = "999" }
                : answer == "code" ? StandInAnswer.Failure(500, "{\"code\":3}")
                : StandInAnswer.Failure(500, "");
            server.DefaultAnswer = reply;
            bool answered = false;
            DataParser.RequestGameData(r =>
            {
                answered = true;
                Fail(r);
            });
            Clock.WaitUntil(() => answered, 400, "the answer");
            WaitForErrorScreen();
            MessagePopup popup = OpenMessage;
            Assert.IsNotNull(popup);
            string expected = answer == "version" ? LocalizedText.Get(DownloadResult.ClientOutdated.MessageTextId)
                : answer == "code" ? LocalizedText.Get(ErrorCode.Code3.MessageTextId)
                : LocalizedText.Get(DownloadResult.Failed.MessageTextId);
            Assert.AreEqual(expected, MessageOf(popup));
            Assert.IsEmpty(TestHost.OpenedURLs());
            GameTouches.Tap(popup.button);
            Clock.RunFor(0.5f);
            Assert.AreEqual(1, GameObservers.FlowState);
            if (opensAddress)
                CollectionAssert.AreEqual(new[] { ServerErrorScreen.OutdatedClientAddress }, TestHost.OpenedURLs());
            else
                Assert.IsEmpty(TestHost.OpenedURLs());
            Assert.AreEqual(0, GameObservers.QueuedPopups, "closed");
        }

        [Test]
        public void TheVersionLineCarriesTheBundlesVersion()
        {
            using (GameBundle.SetVersion("7.2.1"))
            {
                MenuScreen made = menus.CreateScreen(GameFlow.ErrorScreen);
                try
                {
                    made.gameObject.SetActive(true);
                    string line = ((ServerErrorScreen)made).versionLabel.text;
                    Assert.AreEqual(string.Format(LocalizedText.Get(TextId.VersionLine), "7.2.1"), line);
                    StringAssert.Contains("7.2.1", line);
                }
                finally
                {
                    NerraEngine.Object.DestroyImmediate(made.gameObject);
                }
            }
        }

        // Without a device bridge (a platform it does not serve) the line still shows, with an empty version.
        [Test]
        public void WithoutADeviceBridgeTheVersionLineHasAnEmptyVersion()
        {
            string dataHome = System.IO.Path.Combine(System.IO.Path.GetTempPath(), "nerra-version-" + Guid.NewGuid().ToString("N"));
            System.IO.Directory.CreateDirectory(dataHome);
            string before = Environment.GetEnvironmentVariable(GameData.DeviceUtilityTests.PlatformVariable);
            Environment.SetEnvironmentVariable(GameData.DeviceUtilityTests.PlatformVariable, "99");
            try
            {
                GameContent.ChildRun run = GameContent.ChildRun.Start(VersionLineChild.CaseName, dataHome, typeof(VersionLineChild));
                Assert.AreEqual("none", run.Notes["implementation"], run.Output);
                Assert.AreEqual(string.Format(LocalizedText.Get(TextId.VersionLine), ""), run.Notes["line"], run.Output);
            }
            finally
            {
                Environment.SetEnvironmentVariable(GameData.DeviceUtilityTests.PlatformVariable, before);
                System.IO.Directory.Delete(dataHome, true);
            }
        }

        [Test]
        public void TheWaitScreenShowsItsMessageAndPlacesTheSharedElement()
        {
            EnterWait(0);
            ServerWaitScreen screen = menus.GetScreen<ServerWaitScreen>(GameFlow.ScreenG);
            Assert.AreEqual(LocalizedText.Get(TextId.ServerWaitMessage), screen.messageLabel.text);
            Transform shared = screen.transform.Find(ServerWaitScreen.SharedElementName);
            Assert.IsNotNull(shared, "the shared element lies under the screen");
            Assert.AreEqual(new Vector3(0, 100, 0), shared.localPosition);
            // Drawn by layer A's camera alone, under the popups of the layers above.
            int layer = menus.layerA.layer;
            Assert.AreNotEqual(0, menus.cameraA.cullingMask & (1 << layer));
            foreach (Transform part in screen.GetComponentsInChildren<Transform>(true))
                Assert.AreEqual(layer, part.gameObject.layer, part.name);
            RunUntilLeft(200);
        }

        // Enters the wait screen with the check's answer held for the frames given; answers the engine time
        // at which the screen was shown.
        float EnterWait(int answerFrames)
        {
            server.QueueAnswer("GET", "/" + DataParser.GameDataSuffix + "0", new StandInAnswer { DelayFrames = answerFrames });
            GameFlow.SetState(9);
            Assert.AreEqual(GameFlow.ScreenG, GameObservers.ShownScreen);
            return Time.time;
        }

        // Runs frames while the flow stays in the wait state; answers the engine time of the last frame before
        // it left.
        static float RunUntilLeft(int maxFrames)
        {
            float before = Time.time;
            for (int i = 0; i < maxFrames && GameObservers.FlowState == 9; ++i)
            {
                before = Time.time;
                Clock.Step();
                System.Threading.Thread.Sleep(1);
            }
            Assert.AreEqual(4, GameObservers.FlowState, "left for the menus");
            return before;
        }

        // Engine time: a paused game clock holds nothing up.
        [TestCase(false)]
        [TestCase(true)]
        public void AnEarlySuccessLeavesTwoSecondsAfterTheScreenShowedNotAFrameSooner(bool gameClockPaused)
        {
            GameSpeedManager.SetPaused(gameClockPaused);
            try
            {
                float shown = EnterWait(10);
                float lastInState = RunUntilLeft(200);
                Assert.AreEqual(1, Checks, "one check, sent when shown");
                Assert.Less(lastInState, shown + ServerWaitScreen.MinimumShownSeconds);
                Assert.GreaterOrEqual(Time.time, shown + ServerWaitScreen.MinimumShownSeconds);
                Assert.AreEqual(GameFlow.ScreenB, GameObservers.ShownScreen);
                Clock.RunFor(3.0f);
                Assert.AreEqual(4, GameObservers.FlowState, "left once");
            }
            finally
            {
                GameSpeedManager.SetPaused(false);
            }
        }

        [Test]
        public void ALateSuccessLeavesInItsOwnFrameBeforeTheNextPollIsQueued()
        {
            CharacterDatabase.DelaySecondsB = 1.0f;
            float shown = EnterWait(60);
            int pollsQueuedAtLeave = -1;
            GameFlow.BackdropShown = flag => pollsQueuedAtLeave = QueuedPolls();
            try
            {
                RunUntilLeft(200);
                Assert.GreaterOrEqual(Time.time, shown + 3.0f - 0.001f, "held until the answer came");
                Assert.AreEqual(0, pollsQueuedAtLeave, "the flow moved on before the poll was queued");
                Assert.AreEqual(1, QueuedPolls(), "and then the poll was queued");
            }
            finally
            {
                GameFlow.BackdropShown = null;
            }
        }

        // The polls of the wait screen waiting on the main-thread queue.
        static int QueuedPolls()
        {
            System.Reflection.FieldInfo field = typeof(ThreadPooling).GetField("pending",
                System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Static);
            System.Collections.IList items = (System.Collections.IList)field.GetValue(null);
            int count = 0;
            lock (items)
            {
                foreach (object item in items)
                {
                    Action action = (Action)item.GetType().GetField("action").GetValue(item);
                    if (action != null && action.Method.Name == "Poll" && action.Target is ServerWaitScreen)
                        ++count;
                }
            }
            return count;
        }

        [Test]
        public void ARetryableFailureShowsItsPopupWhoseButtonSendsANewCheck()
        {
            server.QueueAnswer("GET", "/" + DataParser.GameDataSuffix + "0", StandInAnswer.Failure(503, ""));
            GameFlow.SetState(9);
            Clock.WaitUntil(() => OpenMessage != null, 400, "the retry popup");
            Assert.AreEqual(9, GameObservers.FlowState, "a retryable failure keeps the screen");
            Assert.AreEqual(LocalizedText.Get(DownloadResult.ServiceUnavailable.MessageTextId), MessageOf(OpenMessage));
            Assert.AreEqual(1, Checks);
            GameTouches.Tap(OpenMessage.button);
            Clock.WaitUntil(() => Checks == 2, 400, "the new check");
            RunUntilLeft(200);
            Assert.AreEqual(0, GameObservers.QueuedPopups);
        }

        [Test]
        public void WithoutAPollIntervalNoCheckFollowsTheLeave()
        {
            EnterWait(0);
            RunUntilLeft(200);
            int checks = Checks;
            for (int i = 0; i < 200; ++i)
            {
                Clock.Step();
                System.Threading.Thread.Sleep(1);
            }
            Assert.AreEqual(checks, Checks, "no check in ten seconds");
            Assert.AreEqual(0, QueuedPolls());
        }

        [Test]
        public void WithAPollIntervalItChecksEverySecondUntilAFailureReachesTheErrorScreen()
        {
            CharacterDatabase.DelaySecondsB = 1.0f;
            EnterWait(0);
            RunUntilLeft(200);
            int checks = Checks;
            for (int i = 0; i < 200; ++i)
            {
                Clock.Step();
                System.Threading.Thread.Sleep(1);
            }
            int polled = Checks - checks;
            Assert.That(polled, Is.InRange(8, 10), "about one a second over ten seconds");
            server.DefaultAnswer = StandInAnswer.Failure(500, "");
            Clock.WaitUntil(() => GameObservers.FlowState == 11, 100, "the error state");
            WaitForErrorScreen();
            Assert.AreEqual(LocalizedText.Get(DownloadResult.Failed.MessageTextId), MessageOf(OpenMessage));
            int afterFailure = Checks;
            Clock.RunFor(3.0f);
            Assert.AreEqual(afterFailure, Checks, "the failure ended the polling");
            Assert.AreEqual(0, QueuedPolls());
        }
    }

    // Run only in a host started by the version test: the error screen made from its prefab and activated,
    // on a platform without device services.
    [TestFixture]
    public class VersionLineChild
    {
        public const string CaseName = "version-without-bridge";

        [Test]
        public void Run()
        {
            string result = Environment.GetEnvironmentVariable(GameContent.ChildRun.ResultVariable);
            if (Environment.GetEnvironmentVariable(GameContent.ChildRun.CaseVariable) != CaseName || string.IsNullOrEmpty(result))
                return;
            GameObject made = (GameObject)NerraEngine.Object.Instantiate(PrefabLoader.LoadPrefab(GameFlow.ErrorScreen, 1));
            made.SetActive(true);
            ServerErrorScreen screen = made.GetComponent<ServerErrorScreen>();
            GameContent.GameContentChild.WriteLine(result, "note", "implementation",
                Vintar.Plugins.DeviceUtility.Implementation == null ? "none" : Vintar.Plugins.DeviceUtility.Implementation.GetType().Name);
            GameContent.GameContentChild.WriteLine(result, "note", "line", screen.versionLabel.text);
        }
    }
}

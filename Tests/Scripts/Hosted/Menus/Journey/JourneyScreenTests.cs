using System;
using System.Collections.Generic;
using System.Linq;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.Harness;
using Nerra.Tools.GameServer;
using NerraEngine;
using NUnit.Framework;
using Vintar.Plugins.Flurry;
using Clock = Nerra.Tests.Scripts.Hosted.Harness.GameClock;

namespace Nerra.Tests.Scripts.Hosted.Menus
{
    // The journey screen over the game's menus and popups: a 400 wide strip on layer 27 under an orthographic
    // input camera whose world units are the surface's pixels; the road (pieces 100 x 100) at y 0, a full-screen
    // blocker in front, the prompt and reward panel tweens of 0.3 s. Claims go to the game-server stand-in.
    // A host of its own: the service object lives on.
    [TestFixture]
    [Category("OwnHost")]
    public class JourneyScreenTests : GameMenusFixture
    {
        const int Layer = 27;
        const int FrontLayer = 28;
        const string ClaimPath = "/users/u-1/journey-reward";
        const string CoinAnswer = "{\"kind\": 1, \"amount\": 50, \"unused\": 0}";

        GameIsolation isolation;
        HarnessServer harness;
        GameServerStandIn server;
        readonly List<GameObject> made = new List<GameObject>();
        GameObject root;
        JourneyScreen screen;
        int flowEnded;
        float savedScale;
        int savedStepLength;

        [SetUp]
        public void AScreen()
        {
            Time.timeScale = 1;
            GameSpeedManager.SetSpeed(1);
            isolation = GameIsolation.Begin();
            harness = new HarnessServer();
            server = harness.Server;
            server.DefaultAnswer = StandInAnswer.Failure(500, "");
            savedScale = VolumeSettings.SoundScale;
            savedStepLength = CharacterDatabase.PointsPerStep;
            CharacterDatabase.PointsPerStep = 1000;
            flowEnded = 0;
            FlurryPlugin.Init("analytics-key", false, "1.0");
            TestAds.Reset();
        }

        [TearDown]
        public void DropScreen()
        {
            GameTouches.ReleaseAll();
            menus.Popups.CloseAll();
            ShowHideItem open = GameObservers.OpenPopup(PopupManager.MessagePopupName);
            if (open != null)
                open.Hide();
            menus.GetOverlay().Hide();
            foreach (Camera cam in new[] { menus.cameraA, menus.cameraB, menus.cameraC, menus.cameraD, menus.cameraE })
            {
                if (cam != null)
                    cam.enabled = true;
            }
            for (int i = made.Count - 1; i >= 0; --i)
            {
                if (made[i] != null)
                    NerraEngine.Object.DestroyImmediate(made[i]);
            }
            made.Clear();
            VolumeSettings.SoundScale = savedScale;
            CharacterDatabase.PointsPerStep = savedStepLength;
            TestAds.Reset();
            TestAnalytics.Forget();
            harness.Dispose();
            isolation.Dispose();
        }

        GameObject Make(string name, Transform parent, int layer = Layer)
        {
            GameObject go = new GameObject(name);
            go.layer = layer;
            if (parent != null)
            {
                go.transform.parent = parent;
                go.transform.localPosition = Vector3.zero;
                go.transform.localScale = Vector3.one;
            }
            else
                made.Add(go);
            return go;
        }

        GameObject Piece(string name, Transform parent)
        {
            GameObject go = Make(name, parent);
            go.SetActive(false);
            go.AddComponent<UIWidget>().SetSize(100, 100);
            JourneyRoad road = go.AddComponent<JourneyRoad>();
            road.itemAnchor = Make("anchor", go.transform).transform;
            road.itemHolder = Make("holder", go.transform).transform;
            road.tapTarget = Make("tap target", go.transform);
            road.tapTarget.AddComponent<BoxCollider>().size = new Vector3(100, 100, 1);
            road.currentMarker = Make("current", go.transform);
            road.caption = Make("caption", go.transform).AddComponent<UITextWidget>();
            return go;
        }

        T Item<T>(string name, Transform parent) where T : JourneyItem
        {
            GameObject go = Make(name, parent);
            go.SetActive(false);
            go.AddComponent<UITransformTween>().enabled = false;
            return go.AddComponent<T>();
        }

        static T Tween<T>(GameObject go) where T : UITweenBase
        {
            go.AddComponent<UIWidget>().SetSize(10, 10);
            T tween = go.AddComponent<T>();
            tween.duration = 0.3f;
            tween.useRealTime = false;
            tween.enabled = false;
            return tween;
        }

        // The screen with step figures of the given kind (a milestone kind claims from the server).
        void MakeScreen<TStep>() where TStep : JourneyItem
        {
            root = Make("journey root", null);
            root.AddComponent<UIPanel>();
            GameObject eye = Make("Eye", root.transform);
            eye.transform.localPosition = new Vector3(0, 0, -10);
            Camera eyeCamera = eye.AddComponent<Camera>();
            eyeCamera.orthographic = true;
            eyeCamera.orthographicSize = 480;
            eyeCamera.nearClipPlane = 0.3f;
            eyeCamera.farClipPlane = 100;
            eyeCamera.cullingMask = 1 << Layer;
            eyeCamera.depth = 50;
            eye.AddComponent<UICamera>();
            Transform templates = Make("templates", root.transform).transform;
            GameObject scene = Make("scene camera", root.transform);
            scene.transform.localPosition = new Vector3(0, 0, -20);
            Camera sceneCamera = scene.AddComponent<Camera>();
            sceneCamera.cullingMask = 0;

            GameObject go = Make("Journey", root.transform);
            go.SetActive(false);
            go.AddComponent<UIWidget>().SetSize(400, 960);
            screen = go.AddComponent<JourneyScreen>();
            screen.startPiece = Piece("start", templates);
            screen.oddPieces = new List<GameObject> { Piece("odd", templates) };
            screen.evenPieces = new List<GameObject> { Piece("even", templates) };
            screen.decorationPieces = new List<GameObject>();
            screen.stepItems = new JourneyItem[] { Item<TStep>("step figure", templates) };
            screen.milestoneItems = new JourneyItem[] { Item<JourneyMilestoneItem>("milestone figure", templates) };
            screen.playerItems = new JourneyItem[] { Item<JourneyPlayerItem>("player figure", templates) };
            screen.coinRewardItems = new JourneyItem[] { Item<JourneyItemKindA>("coins figure", templates) };
            screen.prizeRewardItems = new JourneyItem[] { Item<JourneyItemKindB>("prize figure", templates) };
            screen.roadList = SampleListDemo.MakeList("Road", go.transform, new Vector3(-200, 0, 0), new Vector4(0, 0, 400, 120), 1);
            screen.roadList.BoundsMode = 1;
            screen.decorationList = SampleListDemo.MakeList("Decorations", go.transform, new Vector3(-200, 200, 0), new Vector4(0, 0, 400, 120), 1);
            screen.decorationList.BoundsMode = 1;
            screen.sceneCamera = sceneCamera;
            screen.frontLayerSource = Make("front", root.transform, FrontLayer).transform;
            GameObject blocker = Make("blocker", go.transform);
            blocker.transform.localPosition = new Vector3(0, 0, -2);
            screen.blocker = blocker.AddComponent<BoxCollider>();
            ((BoxCollider)screen.blocker).size = new Vector3(640, 960, 1);
            screen.blocker.enabled = false;
            screen.rewardStage = Make("stage", root.transform).transform;
            screen.rewardStage.localPosition = new Vector3(0, 300, 0);
            screen.returnTarget = Make("return", root.transform).transform;
            screen.fadeOverlay = Make("fade", go.transform);
            screen.prompt = Tween<UIAlphaTween>(Make("prompt", go.transform));
            screen.promptLabel = Make("prompt label", screen.prompt.transform).AddComponent<UITextWidget>();
            screen.rewardPanel = Tween<UIAlphaTween>(Make("reward panel", go.transform));
            screen.rewardTitleLabel = Make("title", go.transform).AddComponent<UITextWidget>();
            screen.rewardInfoLabel = Make("info", go.transform).AddComponent<UITextWidget>();
            screen.rewardStageRoot = Make("stage root", go.transform);
            go.SetActive(true);
            screen.Initialize();
            GameTouches.ReleaseAll();
            Clock.RunFor(0.2f);
        }

        void Show(int advance, int completed, int mode)
        {
            screen.ShowJourney(advance, completed, () => ++flowEnded, mode);
            Clock.RunFor(0.2f);
        }

        JourneyRoad Road(int position)
        {
            JourneyRoad road = screen.roadAdapter.FindRoad(position);
            Assert.IsNotNull(road, "position " + position + " is laid out");
            return road;
        }

        int Shown()
        {
            return TestAds.AnalyticsRecord().Count(e => e.StartsWith("event " + AnalyticsEvents.ScreenJourneyShown, StringComparison.Ordinal));
        }

        int Claims()
        {
            return server.Requests.Count(r => r.Method == "GET" && r.Path == ClaimPath);
        }

        int Coins
        {
            get { return UserManager.CurrentUser.Coins; }
        }

        [Test]
        public void ATapOnTheCurrentPieceClaimsAMilestoneAndPlaysTheWholePresentation()
        {
            MakeScreen<JourneyMilestoneItem>();
            server.QueueAnswer("GET", ClaimPath, StandInAnswer.Ok(CoinAnswer));
            Show(1, 5, 2);
            Assert.AreEqual(1, Shown(), "mode 2 reports the journey");
            JourneyRoad current = Road(4);
            Assert.IsNotNull(current.onTapped, "the first step of the range is tappable");
            Assert.IsTrue(current.currentMarker.activeSelf);
            JourneyItem claimed = current.item;
            int coins = Coins;
            LogLines log = LogLines.Begin();
            GameTouches.Tap(current.tapTarget);
            Clock.WaitUntil(() => Claims() == 1, 300, "the claim request");
            Clock.WaitUntil(() => screen.rewardStageRoot.activeSelf, 300, "the arrival on the stage");
            Assert.AreEqual(FrontLayer, claimed.gameObject.layer, "the claimed figure in front");
            Assert.IsNull(current.item, "the piece gave its figure up");
            Clock.RunFor(0.1f);
            Assert.IsFalse(screen.sceneCamera.enabled, "the road's camera is off once faded");
            Assert.IsFalse(menus.cameraB.enabled, "and the menus' other cameras");
            Assert.IsTrue(screen.blocker.enabled);
            Assert.IsTrue(screen.prompt.gameObject.activeSelf);
            Assert.AreEqual(LocalizedText.Get(TextId.JourneyPressToReveal), screen.promptLabel.text);
            GameTouches.Press(screen.blocker.gameObject);
            Clock.RunFor(0.2f);
            Assert.IsFalse(screen.rewardPanel.gameObject.activeSelf, "a press alone reveals nothing");
            GameTouches.Release();
            Clock.RunFor(0.1f);
            Assert.IsTrue(screen.rewardPanel.gameObject.activeSelf, "the release reveals");
            Clock.RunFor(1.0f);
            Assert.AreEqual(PlaceholderText.Fill(LocalizedText.Get(TextId.JourneyCoinTitle), 50), screen.rewardTitleLabel.text);
            Assert.AreEqual(PlaceholderText.Fill(LocalizedText.Get(TextId.JourneyCoinInfo), 50), screen.rewardInfoLabel.text);
            Assert.IsFalse(screen.rewardPanel.gameObject.activeSelf, "the panel played back out");
            Assert.AreEqual(LocalizedText.Get(TextId.TapToContinueHint), screen.promptLabel.text);
            Assert.AreEqual(coins, Coins, "nothing credited before the continue");
            GameTouches.Tap(screen.blocker.gameObject);
            Clock.RunFor(0.8f);
            Assert.AreEqual(coins + 50, Coins, "the reward completed once");
            Assert.AreEqual(1, flowEnded);
            Assert.IsTrue(screen.sceneCamera.enabled);
            Assert.IsTrue(menus.cameraB.enabled);
            Assert.IsFalse(screen.blocker.enabled);
            Assert.IsFalse(screen.rewardStageRoot.activeSelf);
            Assert.IsFalse(screen.prompt.gameObject.activeSelf);
            Assert.AreEqual(1, VolumeSettings.SoundScale);
            GameTouches.Tap(screen.blocker.gameObject);
            Clock.RunFor(0.3f);
            Assert.AreEqual(coins + 50, Coins);
            Assert.AreEqual(1, Claims(), "one claim");
            Assert.IsTrue(log.Any(JourneyScreen.FlyingText), "the fly is logged");
            Assert.IsTrue(log.Any(JourneyScreen.PressToRevealText));
            Assert.IsTrue(log.Any(JourneyScreen.ContinueText));
            Assert.IsTrue(log.Any(JourneyScreen.ReturnedText));
        }

        [Test]
        public void ARetryableAnswerShowsTheRetryBoxAndSendsNothingTwice()
        {
            MakeScreen<JourneyMilestoneItem>();
            server.QueueAnswer("GET", ClaimPath, StandInAnswer.Failure(503, ""));
            Show(1, 5, 2);
            GameTouches.Tap(Road(4).tapTarget);
            Clock.WaitUntil(() => GameObservers.OpenPopup(PopupManager.MessagePopupName) != null, 300, "the retry box");
            MessagePopup box = (MessagePopup)GameObservers.OpenPopup(PopupManager.MessagePopupName);
            Assert.AreEqual(DownloadResult.ServiceUnavailable.ToString(), box.textLabel.text, "titled by the result");
            Assert.IsFalse(GameObservers.BusyShown, "the busy overlay is gone");
            Assert.IsFalse(screen.rewardStageRoot.activeSelf, "no presentation");
            Clock.RunFor(0.3f);
            UIInputHooks.FindOrAdd(box.button).onSignal2(box.button);
            Clock.RunFor(0.3f);
            Assert.AreEqual(1, flowEnded, "the box's button ends the flow");
            Assert.AreEqual(1, Claims(), "no claim sent twice");
        }

        [Test]
        public void AStepClaimIsLocalAndTheContinueTakesTapsOnlyAfterThePrompt()
        {
            MakeScreen<JourneyItemKindA>();
            Show(1, 5, 2);
            GameTouches.Tap(Road(4).tapTarget);
            Clock.RunFor(0.55f);
            Assert.IsTrue(screen.rewardStageRoot.activeSelf, "arrived");
            Assert.AreEqual(string.Empty, screen.rewardTitleLabel.text, "a local prize has no title");
            Assert.IsTrue(screen.prompt.gameObject.activeSelf, "straight to the continue prompt");
            Assert.AreEqual(0, Claims(), "a step is granted locally");
            GameTouches.Tap(screen.blocker.gameObject, 0, true);
            Clock.Step();
            Assert.AreEqual(0, flowEnded, "a tap before the prompt has slid in does nothing");
            Clock.RunFor(0.4f);
            GameTouches.Tap(screen.blocker.gameObject);
            Clock.RunFor(0.8f);
            Assert.AreEqual(1, flowEnded);
        }

        [Test]
        public void TheCameraStripAndTheParallax()
        {
            MakeScreen<JourneyItemKindA>();
            float full = menus.uiRoot.activeHeight * menus.Camera.aspect;
            screen.ownWidget.SetSize(Mathf.RoundToInt(full / 1.5f), 960);
            Show(0, 3, 1);
            Assert.AreEqual(0, Shown(), "only mode 2 reports the journey");
            Rect rect = screen.sceneCamera.rect;
            Assert.AreEqual(1 / 6f, rect.x, 2e-3f);
            Assert.AreEqual(0, rect.y);
            Assert.AreEqual(0.67f, rect.width, 1e-5f, "rounded to two decimals");
            Assert.AreEqual(1, rect.height);

            Transform road = screen.roadList.transform;
            Vector3 p = road.localPosition;
            road.localPosition = new Vector3(-200, p.y, p.z);
            Clock.Step();
            Assert.AreEqual(-100, screen.decorationList.transform.localPosition.x, 1e-3f);
            Assert.AreEqual(100, screen.decorationList.Panel.clipOffset.x, 1e-3f);
        }
    }
}

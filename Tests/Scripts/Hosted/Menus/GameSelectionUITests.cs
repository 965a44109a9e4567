using System;
using System.Collections.Generic;
using System.Linq;
using System.Reflection;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.Harness;
using Nerra.Tools.GameServer;
using NerraEngine;
using NUnit.Framework;
using Vintar.Plugins.Flurry;
using Clock = Nerra.Tests.Scripts.Hosted.Harness.GameClock;

namespace Nerra.Tests.Scripts.Hosted.Menus
{
    // The game selection over the challenge panel of ChallengePanel.prefab, with the game's shared back button,
    // hint pointer and tip panel and the rig's hint targets; the challenge list answered empty by the stand-in.
    // The pointer and the popups are tapped by a finger. A host of its own: the screens' cache lives on.
    [TestFixture]
    [Category("OwnHost")]
    public class GameSelectionUITests : GameMenusFixture
    {
        const string EmptyList = "{\"challenges\": [], \"extra1\": [], \"extra2\": []}";

        GameIsolation isolation;
        HarnessServer harness;
        GameObject root;
        GameObject later;
        GameSelectionUI screen;
        int stepBefore;
        int loaded;

        [SetUp]
        public void AScreen()
        {
            Time.timeScale = 1;
            isolation = GameIsolation.Begin();
            harness = new HarnessServer();
            harness.Server.DefaultAnswer = StandInAnswer.Ok(EmptyList);
            FlurryPlugin.Init("analytics-key", false, "1.0");
            FlurryPlugin.ClearTimedEvents();
            TestAds.Reset();
            ChallengeManager.DefaultManager.ClearChallenges();
            GameSelectionUI.questionShown = false;
            stepBefore = TutorialChallengeManager.StepTwoProgress;
            TestPrefabs.Add("ChallengePanel.prefab");
            root = (GameObject)NerraEngine.Object.Instantiate(PrefabLoader.LoadPrefab("ChallengePanelTest", 11));
            root.name = "GameSelectionTest";
            GameObject slide = new GameObject("Slide");
            slide.transform.parent = root.transform;
            Tweener panelTweener = slide.AddComponent<Tweener>();
            panelTweener.duration = 0.2f;
            later = new GameObject("Later");
            later.transform.parent = root.transform;
            screen = root.AddComponent<GameSelectionUI>();
            screen.panelTweener = panelTweener;
            screen.challenges = root.transform.Find("Panel").GetComponent<GameSelectionChallenges>();
            screen.tipPanelParent = root;
            screen.backButtonParent = root;
            screen.laterStageObjects = new[] { later, null };
            screen.Initialize();
            // The game's cached screens on the test camera's layer, out of the reach of the menus' cameras.
            GameUtils.SetLayerRecursively(screen.challenges.challengeListScreen.gameObject, root.layer);
            GameUtils.SetLayerRecursively(screen.challenges.overlayScreen.gameObject, root.layer);
            loaded = 0;
            screen.challenges.challengeListScreen.onListLoaded += () => ++loaded;
            GameTouches.ReleaseAll();
        }

        [TearDown]
        public void DropScreen()
        {
            GameTouches.ReleaseAll();
            if (screen.gameObject.activeSelf)
                screen.Hide();
            screen.challenges.challengeListScreen.Hide();
            foreach (ShowHideItem open in GameObservers.OpenPopups())
                open.Hide();
            menus.Popups.CloseAll();
            menus.GetOverlay().Hide();
            NerraEngine.Object.DestroyImmediate(root);
            TutorialChallengeManager.StepTwoProgress = stepBefore;
            ChallengeManager.DefaultManager.ClearChallenges();
            GameSelectionUI.questionShown = false;
            FlurryPlugin.ClearTimedEvents();
            TestAds.Reset();
            TestAnalytics.Forget();
            harness.Dispose();
            isolation.Dispose();
        }

        void Show(int level, int tutorialState = 0)
        {
            UserManager.CurrentUser.progressLevel = level;
            TutorialChallengeManager.StepTwoProgress = tutorialState;
            int before = loaded;
            screen.Show();
            // The panel, activated after the slide, shows the rivals: the list loads.
            Clock.WaitUntil(() => loaded > before, 2000, "the list load");
            Clock.RunFor(0.2f);
        }

        int LoadingOverlays
        {
            get { return screen.challenges.loadingOverlayParent.transform.childCount; }
        }

        ChoicePopup OpenChoice
        {
            get { return GameObservers.OpenPopup(PopupManager.ChoicePopupName) as ChoicePopup; }
        }

        MessagePopup OpenMessage
        {
            get { return GameObservers.OpenPopup(PopupManager.MessagePopupName) as MessagePopup; }
        }

        bool PointerShown
        {
            get { return screen.hintPointer != null && screen.hintPointer.gameObject.activeInHierarchy; }
        }

        [Test]
        public void LevelZeroShowsNoGuidanceAndKeepsTheBackButtonOut()
        {
            Show(0);
            Assert.IsFalse(PointerShown, "no hint");
            Assert.IsNull(screen.tipPanel, "no tip panel");
            Assert.IsFalse(later.activeSelf, "the later objects hidden");
            Assert.AreEqual(Tweener.InternalState.AtStart, screen.backButton.tweener.GetState(), "the back button out of view");
            Assert.IsFalse(screen.challenges.rootObject.activeSelf, "the panel activated after the slide, hidden below level 3");
            Assert.AreEqual(Tweener.InternalState.AtEnd, screen.panelTweener.GetState());
        }

        [Test]
        public void AtLevelTwoTheFirstVisitAsksOnceAndItsSecondButtonOpensTheLoadingOverlay()
        {
            Show(2, 1);
            Assert.IsTrue(PointerShown);
            Assert.IsTrue(GameSelectionUI.questionShown);
            GameTouches.Tap(screen.hintPointer.gameObject);
            Clock.RunFor(0.4f);
            ChoicePopup choice = OpenChoice;
            Assert.IsNotNull(choice, "the question");
            List<string> texts = GameObservers.Texts(choice.gameObject);
            Assert.Contains(LocalizedText.Get(TextId.GameSelectionQuestion), texts);
            Assert.AreEqual(0, LoadingOverlays);
            GameTouches.Tap(choice.secondButton);
            Clock.RunFor(0.4f);
            Assert.IsNull(OpenChoice, "closed");
            Assert.AreEqual(1, LoadingOverlays, "the loading overlay");
            Assert.IsFalse(UserManager.IsSettingSet(GameSelectionUI.QuestionSetting), "the second answer sets nothing");
            Assert.AreEqual(1, TestAds.AnalyticsRecord().Count(e => e.StartsWith("timed start " + GameSelectionUI.QuestionEvent, StringComparison.Ordinal)),
                string.Join("|", TestAds.AnalyticsRecord()));

            // The next showing in the run does not ask: its list load takes the first overlay away, a new one
            // comes 0.3 s after the showing.
            screen.Hide();
            Show(2, 1);
            Assert.AreEqual(1, LoadingOverlays);
            Assert.AreEqual(2, TestAds.AnalyticsRecord().Count(e => e == "timed start " + GameSelectionChallenges.ListLoadEvent),
                string.Join("|", TestAds.AnalyticsRecord()));
            GameTouches.Tap(screen.hintPointer.gameObject);
            Clock.RunFor(0.4f);
            Assert.IsNull(OpenChoice, "no question again");
        }

        [Test]
        public void TheFirstAnswerSetsTheSettingAndOnPlatformElevenNothingIsAsked()
        {
            Show(2, 1);
            GameTouches.Tap(screen.hintPointer.gameObject);
            Clock.RunFor(0.4f);
            GameTouches.Tap(OpenChoice.button);
            Clock.RunFor(0.4f);
            Assert.IsTrue(UserManager.IsSettingSet(GameSelectionUI.QuestionSetting), "the first answer sets setting 11");
            Assert.AreEqual(1, LoadingOverlays);
            screen.Hide();

            GameSelectionUI.questionShown = false;
            GameSave.SetBool(GameSelectionUI.QuestionSetting, false);
            TestAds.SetPlatform(GameSelectionUI.NoQuestionPlatform);
            try
            {
                // The next list load takes the overlay away first.
                int before = loaded;
                screen.challenges.challengeListScreen.ReloadList(false);
                Clock.WaitUntil(() => loaded > before, 2000, "a list load");
                Clock.Step();
                Assert.AreEqual(0, LoadingOverlays);
                // The overlay's own list load may come before the test looks: its timed event shows it came.
                Func<int> starts = () => TestAds.AnalyticsRecord().Count(e => e == "timed start " + GameSelectionChallenges.ListLoadEvent);
                int started = starts();
                UserManager.CurrentUser.progressLevel = 2;
                // The tutorial's list load moved its state on.
                TutorialChallengeManager.StepTwoProgress = 1;
                screen.Show();
                Clock.RunFor(0.2f);
                Assert.AreEqual(started, starts(), "not at once");
                Clock.RunFor(0.3f);
                Assert.AreEqual(started + 1, starts(), "0.3 s later: " + string.Join("|", TestAds.AnalyticsRecord()));
                Assert.IsNull(OpenChoice);
                Assert.IsFalse(GameSelectionUI.questionShown);
            }
            finally
            {
                TestAds.SetPlatform(8);
            }
        }

        [Test]
        public void LevelFourWithTheChallengesTipDueOpensTheTipPanelAndShowsTheBackButtonAtOnce()
        {
            Show(4);
            Assert.IsNotNull(screen.tipPanel);
            Assert.IsTrue(screen.tipPanel.gameObject.activeSelf);
            Assert.AreEqual(Tweener.InternalState.AtEnd, screen.tipPanel.tweener.GetState(), "the tip panel open");
            Assert.IsTrue(later.activeSelf);
            Assert.AreEqual(Tweener.InternalState.AtEnd, screen.backButton.tweener.GetState(), "the back button in place");
            Assert.IsTrue(screen.challenges.rootObject.activeSelf, "the panel shows from level 3");
            Assert.IsTrue(GameSelectionUI.questionShown, "the later question");

            // Tip kind 1: the pointer's tap opens popup 191; its answer records tip 4 and stops listening.
            screen.tipPanel.Raise(TipPanel.FirstButtonKind);
            Clock.RunFor(0.4f);
            Assert.AreEqual(Tweener.InternalState.AtStart, screen.tipPanel.tweener.GetState(), "closed");
            GameTouches.Tap(screen.hintPointer.gameObject);
            Clock.RunFor(0.4f);
            MessagePopup popup = OpenMessage;
            Assert.IsNotNull(popup, "popup 191");
            Assert.AreEqual(LocalizedText.Get(TextId.ChallengesTip), popup.messageLabel.text);
            GameTouches.Tap(popup.button);
            Clock.RunFor(0.4f);
            Assert.IsTrue(ExtendedTutorialManager.IsTipShown(ExtendedTutorialManager.Tips.Challenges), "tip 4 recorded");
            screen.tipPanel.SetOpen(true);
            Clock.RunFor(0.4f);
            screen.tipPanel.Raise(TipPanel.FirstButtonKind);
            Clock.RunFor(0.4f);
            Assert.AreEqual(Tweener.InternalState.AtEnd, screen.tipPanel.tweener.GetState(), "no longer heard");
        }
    }
}

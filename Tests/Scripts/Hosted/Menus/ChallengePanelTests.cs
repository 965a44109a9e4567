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
    // The game selection's challenge panel of ChallengePanel.prefab over the game's menus, its challenges screen
    // and opponent overlay made from that file's two cached-screen prefabs, tabs tapped by a finger, the
    // challenge list answered empty by the game-server stand-in for user "u-1".
    // A host of its own: the service object and the screens' cache live on.
    [TestFixture]
    [Category("OwnHost")]
    public class ChallengePanelTests : GameMenusFixture
    {
        const string ListPath = "/users/u-1/challenges/";
        const string EmptyList = "{\"challenges\": [], \"extra1\": [], \"extra2\": []}";

        GameIsolation isolation;
        HarnessServer harness;
        GameServerStandIn server;
        GameObject root;
        GameSelectionChallenges panel;
        int loaded;
        Action countLoads;

        [SetUp]
        public void APanel()
        {
            Time.timeScale = 1;
            isolation = GameIsolation.Begin();
            harness = new HarnessServer();
            server = harness.Server;
            server.DefaultAnswer = StandInAnswer.Ok(EmptyList);
            FlurryPlugin.Init("analytics-key", false, "1.0");
            FlurryPlugin.ClearTimedEvents();
            TestAds.Reset();
            ChallengeManager.DefaultManager.ClearChallenges();
            loaded = 0;
            TestPrefabs.Add("ChallengePanel.prefab");
            root = (GameObject)NerraEngine.Object.Instantiate(PrefabLoader.LoadPrefab("ChallengePanelTest", 11));
            root.name = "ChallengePanelTest";
            panel = root.transform.Find("Panel").GetComponent<GameSelectionChallenges>();
            panel.Initialize();
            // The game's cached screens on the test camera's layer, out of the reach of the menus' cameras.
            GameUtils.SetLayerRecursively(panel.challengeListScreen.gameObject, root.layer);
            GameUtils.SetLayerRecursively(panel.overlayScreen.gameObject, root.layer);
            countLoads = () => ++loaded;
            panel.challengeListScreen.onListLoaded += countLoads;
            GameTouches.ReleaseAll();
        }

        [TearDown]
        public void DropPanel()
        {
            GameTouches.ReleaseAll();
            panel.Deactivate();
            panel.challengeListScreen.onListLoaded -= countLoads;
            panel.challengeListScreen.Hide();
            menus.Popups.CloseAll();
            menus.GetOverlay().Hide();
            // The screens of the cache go with the panel: the next test makes them again.
            NerraEngine.Object.DestroyImmediate(root);
            ChallengeManager.DefaultManager.ClearChallenges();
            foreach (ChallengeCategory category in ChallengeCategory.All)
                category.ActiveCount = 0;
            GameSelectionChallengeRow.rowPrefab = null;
            FlurryPlugin.ClearTimedEvents();
            TestAds.Reset();
            TestAnalytics.Forget();
            harness.Dispose();
            isolation.Dispose();
        }

        static int Handlers(Type type, string field)
        {
            Delegate d = (Delegate)type.GetField(field, BindingFlags.NonPublic | BindingFlags.Static).GetValue(null);
            return d == null ? 0 : d.GetInvocationList().Length;
        }

        // The four events the panel listens to, by their handler counts.
        static int[] Subscriptions()
        {
            return new[]
            {
                Handlers(typeof(ChallengeManager), "ChallengeUpdated"), Handlers(typeof(ChallengeManager), "CategoryChanged"),
                Handlers(typeof(ChallengeBadges), "NewCountChanged"), Handlers(typeof(GameSpeedManager), "PausedChanged"),
            };
        }

        static void RaiseNewCount(ChallengeCategory category, int count)
        {
            typeof(ChallengeBadges).GetMethod("RaiseNewCountChanged", BindingFlags.NonPublic | BindingFlags.Static)
                .Invoke(null, new object[] { category, count });
        }

        int Events(string name)
        {
            return TestAds.AnalyticsRecord().Count(e => e.StartsWith("event " + name, StringComparison.Ordinal));
        }

        int Timed(string what)
        {
            return TestAds.AnalyticsRecord().Count(e => e == "timed " + what + " " + GameSelectionChallenges.ListLoadEvent);
        }

        void Activate(int level)
        {
            UserManager.CurrentUser.progressLevel = level;
            panel.Activate();
            Clock.WaitUntil(() => loaded >= 1, 2000, "the list load");
            Clock.RunFor(0.2f);
        }

        [TestCase(2)]
        [TestCase(3)]
        public void BelowLevelThreeThePanelHidesAndListensToNothingButTheListStillShowsTheRivals(int level)
        {
            bool shown = level >= 3;
            int[] before = Subscriptions();
            Activate(level);
            Assert.AreEqual(shown, panel.rootObject.activeSelf);
            CollectionAssert.AreEqual(before.Select(n => n + (shown ? 1 : 0)).ToArray(), Subscriptions(), "the four events");
            ChallengesScreen list = panel.challengeListScreen;
            Assert.IsTrue(list.gameObject.activeSelf, "the list screen shows");
            Assert.AreSame(ChallengeCategory.Second, list.category, "the rivals");
            Assert.AreEqual(1, Events(GameSelectionChallenges.TabAEvent));
            Assert.IsFalse(panel.tabACollider.enabled, "the selected tab takes no tap");
            Assert.IsTrue(panel.tabBCollider.enabled);
            CollectionAssert.AreEqual(new[] { false, true, true, false }, new[] { panel.tabALabel, panel.tabASelectedLabel, panel.tabBLabel,
                panel.tabBSelectedLabel }.Select(l => l.gameObject.activeSelf).ToArray());
            CollectionAssert.AreEqual(new[] { LocalizedText.Get(TextId.ChallengesHeader), LocalizedText.Get(TextId.ChallengesTabA),
                LocalizedText.Get(TextId.ChallengesTitle), LocalizedText.Get(TextId.ChallengesTabB) },
                new[] { panel.headerLabel.text, panel.tabALabel.text, panel.titleLabel.text, panel.tabBSelectedLabel.text });

            panel.Deactivate();
            CollectionAssert.AreEqual(before, Subscriptions(), "none left");
            Assert.IsFalse(panel.overlayScreen.gameObject.activeSelf);
        }

        [Test]
        public void ABadgeShowsItsCountAndHidesAtZero()
        {
            Activate(3);
            RaiseNewCount(ChallengeCategory.Second, 1);
            Assert.IsTrue(panel.tabABadge.activeSelf);
            Assert.AreEqual("1", panel.tabABadgeLabel.text);
            RaiseNewCount(ChallengeCategory.First, 12);
            Assert.IsTrue(panel.tabBBadge.activeSelf);
            Assert.AreEqual("12", panel.tabBBadgeLabel.text);
            RaiseNewCount(ChallengeCategory.Second, 0);
            Assert.IsFalse(panel.tabABadge.activeSelf);
            Assert.AreEqual("1", panel.tabABadgeLabel.text, "the label kept");
            RaiseNewCount(new ChallengeCategory("Other", 5), 4);
            Assert.IsTrue(panel.tabBBadge.activeSelf, "another category changes nothing");
        }

        [Test]
        public void TabBTappedTwiceSelectsOnceAndTabABringsTheRivalsBack()
        {
            Activate(3);
            GameTouches.Tap(panel.tabBSprite.gameObject);
            Clock.RunFor(0.3f);
            GameTouches.Tap(panel.tabBSprite.gameObject);
            Clock.RunFor(0.3f);
            Assert.AreEqual(1, Events(GameSelectionChallenges.TabBEvent), "selected once");
            Assert.AreSame(ChallengeCategory.First, panel.selectedCategory);
            Assert.AreSame(ChallengeCategory.First, panel.challengeListScreen.category, "the friends");
            Assert.IsTrue(panel.challengeListScreen.logInButton.activeSelf, "no social log-in here");
            Assert.IsFalse(panel.tabBCollider.enabled);
            Assert.AreEqual(GameSelectionChallenges.SelectedTabSprite, panel.tabBSprite.spriteName);
            Assert.AreEqual(GameSelectionChallenges.NormalTabSprite, panel.tabASprite.spriteName);

            GameTouches.Tap(panel.tabASprite.gameObject);
            Clock.WaitUntil(() => loaded >= 2, 2000, "the rivals' list");
            Assert.AreEqual(2, Events(GameSelectionChallenges.TabAEvent));
            Assert.AreSame(ChallengeCategory.Second, panel.challengeListScreen.category);
        }

        [Test]
        public void AResumeAfterAShellPauseReloadsTheListOnce()
        {
            Activate(3);
            Assert.AreEqual(1, loaded);
            TestHost.ShellPause(true);
            Clock.RunFor(0.2f);
            Assert.AreEqual(1, loaded, "not while paused");
            TestHost.ShellPause(false);
            Clock.WaitUntil(() => loaded == 2, 2000, "the reload");
            Clock.RunFor(0.5f);
            Assert.AreEqual(2, loaded, "once");
        }

        [Test]
        public void TwoLoadingOverlaysGoWithOneListLoadAndEndItsTimedEvent()
        {
            Activate(3);
            Transform parent = panel.loadingOverlayParent.transform;
            panel.ShowLoadingOverlay();
            panel.ShowLoadingOverlay();
            Assert.AreEqual(2, parent.childCount, "two overlays");
            Assert.AreNotSame(parent.GetChild(0).gameObject, parent.GetChild(1).gameObject);
            Assert.GreaterOrEqual(Timed("start"), 1, string.Join("|", TestAds.AnalyticsRecord()));
            Assert.AreEqual(0, Timed("end"));
            panel.challengeListScreen.ReloadList(false);
            Clock.WaitUntil(() => loaded == 2, 2000, "the list load");
            Clock.RunFor(0.2f);
            Assert.AreEqual(0, parent.childCount, "both gone");
            Assert.GreaterOrEqual(Timed("end"), 1, string.Join("|", TestAds.AnalyticsRecord()));
            int ends = Timed("end");
            panel.challengeListScreen.ReloadList(false);
            Clock.WaitUntil(() => loaded == 3, 2000, "another load");
            Assert.AreEqual(ends, Timed("end"), "the removals took themselves off");
        }

        [Test]
        public void TheOverlayOpensFromTheRootClosesWithItsButtonAndAConfirmedOpponentIsRequested()
        {
            Activate(3);
            GameTouches.Tap(panel.rootObject);
            Clock.RunFor(0.5f);
            Assert.IsTrue(panel.overlayScreen.gameObject.activeSelf, "the overlay shows");
            Assert.AreEqual(Tweener.InternalState.AtEnd, panel.overlayTween.GetState());
            GameTouches.Tap(panel.overlayCloseButton);
            Clock.RunFor(0.5f);
            Assert.IsFalse(panel.overlayScreen.gameObject.activeSelf, "closed");
            Assert.AreEqual(Tweener.InternalState.AtStart, panel.overlayTween.GetState());

            // A user row's action in the overlay asks first: "No" closes the question and sends nothing, the overlay
            // stays; "Yes" slides the overlay away and the list screen sends the request.
            GameTouches.Tap(panel.rootObject);
            Clock.RunFor(0.5f);
            int before = server.Requests.Length;
            ChallengeOpponent rex = new ChallengeOpponent("u-7", "Rex", 0);
            panel.overlayScreen.userSearch.onRowAction(rex, 6);
            Clock.RunFor(0.3f);
            ChoicePopup question = GameObservers.OpenPopup(PopupManager.ChoicePopupName) as ChoicePopup;
            Assert.IsNotNull(question, "the question before the challenge");
            Assert.Contains(string.Format(LocalizedText.Get(TextId.ChallengeUserQuestion), rex.GetDisplayName()),
                GameObservers.Texts(question.gameObject));
            GameTouches.Tap(question.secondButton);
            Clock.RunFor(0.5f);
            Assert.IsNull(GameObservers.OpenPopup(PopupManager.ChoicePopupName), "the no closed the question");
            Assert.AreEqual(before, server.Requests.Length, "nothing sent after the no");
            Assert.IsTrue(panel.overlayScreen.gameObject.activeSelf, "the overlay stays after the no");
            panel.overlayScreen.userSearch.onRowAction(rex, 6);
            Clock.RunFor(0.3f);
            question = GameObservers.OpenPopup(PopupManager.ChoicePopupName) as ChoicePopup;
            Assert.IsNotNull(question, "the question again");
            GameTouches.Tap(question.button);
            Clock.WaitUntil(() => server.Requests.Length > before, 2000, "the request");
            Clock.RunFor(0.5f);
            Assert.IsFalse(panel.overlayScreen.gameObject.activeSelf, "hidden after its slide");
            Assert.AreEqual("POST", server.Requests[before].Method, string.Join("\n", server.Lines));
            Assert.AreEqual("/users/u-1/requests", server.Requests[before].Path);
            StringAssert.Contains("u-7", server.Requests[before].BodyText, "a challenge sent to the picked opponent");
        }
    }
}

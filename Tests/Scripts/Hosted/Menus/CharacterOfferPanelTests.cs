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
    // The offer panel of OfferPanel.prefab over the game's menus and popups, its obtain button tapped by a
    // finger, the request answered by the game-server stand-in. The account "u-1" has reached two rank
    // thresholds; it owns two characters, or one when a test lets it unlock another. A host of its own: the
    // service object lives on.
    [TestFixture, Category("OwnHost")]
    public class CharacterOfferPanelTests : GameMenusFixture
    {
        const string AddPath = "/users/u-1/characters/";
        const string SelectPath = "/users/u-1/selected-character";
        const string Added = "{\"id\": \"c-3\", \"type\": 3, \"value2\": 1, \"level\": 1, \"extra\": 0, \"equipped\": {}, \"owned\": []}";

        GameIsolation isolation;
        HarnessServer harness;
        GameServerStandIn server;
        GameObject root;
        CharacterOfferPanel panel;
        CharacterInformation savedCurrent;
        readonly List<string> obtained = new List<string>();

        [SetUp]
        public void APanel()
        {
            Time.timeScale = 1;
            isolation = GameIsolation.Begin();
            harness = new HarnessServer();
            server = harness.Server;
            server.DefaultAnswer = StandInAnswer.Failure(500, "");
            server.SetAnswer("PUT", SelectPath, StandInAnswer.Ok(""));
            savedCurrent = CharacterSelection.Current;
            FlurryPlugin.Init("analytics-key", false, "1.0");
            TestAds.Reset();
            obtained.Clear();
            root = TestPrefabs.Instantiate("OfferPanel.prefab", "OfferPanelTest", 11);
            panel = root.transform.Find("Panel").GetComponent<CharacterOfferPanel>();
            panel.Initialize();
            panel.Show();
            GameTouches.ReleaseAll();
            Clock.RunFor(0.3f);
        }

        [TearDown]
        public void DropPanel()
        {
            GameTouches.ReleaseAll();
            menus.Popups.CloseAll();
            ShowHideItem open = GameObservers.OpenPopup(PopupManager.MessagePopupName);
            if (open != null)
                open.Hide();
            menus.GetOverlay().Hide();
            NerraEngine.Object.DestroyImmediate(root);
            CharacterSelection.Current = savedCurrent;
            TestAds.Reset();
            TestAnalytics.Forget();
            harness.Dispose();
            isolation.Dispose();
        }

        static CharacterData Offered
        {
            get { return CharacterDatabase.Get()[CharacterType.Fighter3]; }
        }

        void Offer(bool canUnlock)
        {
            if (canUnlock)
                UserManager.CurrentUser.characters.RemoveAt(1);
            Assert.AreEqual(canUnlock, UserManager.CurrentUser.CanUnlockMoreCharacters());
            panel.SetOffer(Offered, c => obtained.Add(c.id));
        }

        int Adds
        {
            get { return server.Requests.Count(r => r.Method == "POST" && r.Path == AddPath); }
        }

        void TapObtain()
        {
            GameTouches.Tap(panel.obtainButton, 0, true);
            Clock.Step();
        }

        [Test]
        public void TheOfferShowsTheCharacterAndTheExtraOrTheLimitNote()
        {
            Assert.AreEqual(1, TestAds.AnalyticsRecord().Count(e => e.StartsWith("event " + AnalyticsEvents.CharacterOfferShown,
                StringComparison.Ordinal)), string.Join("|", TestAds.AnalyticsRecord()));
            Assert.AreEqual(LocalizedText.Get(TextId.OfferCaption), panel.captionLabel.text);
            Assert.AreEqual(LocalizedText.Get(TextId.OfferObtain), panel.buttonLabel.text);
            panel.SetOffer(Offered, null);
            Assert.AreEqual(400, panel.frame.GetComponent<UIWidget>().width, "the frame fitted");
            Assert.AreEqual(Offered.DisplayName, panel.nameLabel.text);
            Assert.AreEqual(Offered.Description, panel.descriptionLabel.text);
            Assert.IsTrue(panel.obtainButton.activeSelf);
            Assert.IsTrue(panel.limitNote.activeSelf, "two characters for two thresholds");
            Assert.IsFalse(panel.unlockExtra.activeSelf);
            Offer(true);
            Assert.IsTrue(panel.obtainButton.activeSelf);
            Assert.IsFalse(panel.limitNote.activeSelf);
            Assert.IsTrue(panel.unlockExtra.activeSelf);
        }

        [Test]
        public void TwoQuickTapsSendOneRequestBehindTheBlockerAndTheSuccessReportsTheServersCharacter()
        {
            Offer(true);
            StandInGate gate = new StandInGate();
            server.QueueAnswer("POST", AddPath, new StandInAnswer { Body = Added, Gate = gate });
            TapObtain();
            Assert.IsTrue(GameObservers.BusyShown, "the blocker from the tap on");
            // The blocker covers the button for a finger; a second press that reaches it is still ignored.
            panel.OnObtainClicked(panel.obtainButton);
            Clock.WaitUntil(() => Adds == 1, 300, "the request");
            panel.OnObtainClicked(panel.obtainButton);
            Clock.RunFor(0.3f);
            Assert.AreEqual(1, Adds);
            Assert.AreEqual("3", server.Requests.First(r => r.Path == AddPath).BodyText);
            gate.Open();
            Clock.WaitUntil(() => obtained.Count > 0, 300, "the answer");
            Clock.RunFor(0.3f);
            Assert.AreEqual(new[] { "c-3" }, obtained.ToArray());
            Assert.IsFalse(GameObservers.BusyShown);
            Assert.AreEqual(1, Adds);
            Assert.IsTrue(UserManager.CurrentUser.characters.Any(c => c.id == "c-3"));
        }

        // Without an unlock left no tap sends the request: the price popup shows the rank points still missing
        // for the next threshold, and its button closes it.
        [Test]
        public void WithoutAnUnlockLeftTapsSendNothingAndShowThePointsStillMissing()
        {
            Offer(false);
            server.QueueAnswer("POST", AddPath, StandInAnswer.Ok(Added));
            UserInformation user = UserManager.CurrentUser;
            List<int> thresholds = CharacterDatabase.RankValues.OrderBy(v => v).ToList();
            int missing = thresholds.Count > user.characters.Count
                ? Math.Max(thresholds[user.characters.Count] - user.rank.points, 0) : 0;
            TapObtain();
            TapObtain();
            Clock.RunFor(0.5f);
            Assert.AreEqual(0, Adds);
            Assert.IsFalse(GameObservers.BusyShown);
            Assert.IsEmpty(obtained);
            PriceChoicePopup popup = GameObservers.OpenPopup(PopupManager.PriceChoicePopupName) as PriceChoicePopup;
            Assert.IsNotNull(popup, "the price popup");
            Assert.AreEqual(missing.ToString(), popup.priceLabel.text);
            Assert.AreEqual(LocalizedText.Get(TextId.OfferLockedText), popup.messageLabel.text);
            Assert.AreEqual(CharacterOfferPanel.LockedSprite, popup.priceSprite.spriteName);
            GameTouches.Tap(popup.button, 0, true);
            Clock.RunFor(1.0f);
            Assert.IsNull(GameObservers.OpenPopup(PopupManager.PriceChoicePopupName), "closed by its button");
        }

        [Test]
        public void ARetryableFailureSendsAgainFromThePrompt()
        {
            Offer(true);
            server.QueueAnswer("POST", AddPath, StandInAnswer.Failure(503, ""));
            server.QueueAnswer("POST", AddPath, StandInAnswer.Ok(Added));
            TapObtain();
            Clock.WaitUntil(() => GameObservers.OpenPopup(PopupManager.MessagePopupName) != null, 300, "the prompt");
            Assert.IsEmpty(obtained);
            Assert.IsFalse(GameObservers.BusyShown);
            Clock.RunFor(0.3f);
            GameObject button = ((MessagePopup)GameObservers.OpenPopup(PopupManager.MessagePopupName)).button;
            UIInputHooks.FindOrAdd(button).onSignal2(button);
            Clock.WaitUntil(() => obtained.Count > 0, 300, "the second answer");
            Assert.AreEqual(2, Adds);
            Assert.AreEqual(new[] { "c-3" }, obtained.ToArray());
        }
    }
}

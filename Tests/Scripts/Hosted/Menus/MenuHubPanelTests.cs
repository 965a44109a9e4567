using System;
using System.Collections.Generic;
using System.Linq;
using InAppPurchase;
using InAppPurchase.Internal;
using Nerra.Tests.GameScripts.Purchases;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.Harness;
using Nerra.Tools.GameServer;
using NerraEngine;
using NUnit.Framework;
using Vintar.Plugins;
using Clock = Nerra.Tests.Scripts.Hosted.Harness.GameClock;
using Difficulty = SpecificMission.MissionDificulty;

namespace Nerra.Tests.Scripts.Hosted.Menus
{
    // The menu hub of the game's content (its prefab, the offer screen's prefab from its pool) under the menus'
    // layer A, tapped through the input camera, its missions page over the content's mission rows;
    // the game-server stand-in answers the catalogue, the receipt check and the mission purchases. The user has 10
    // of a 25-point step (brackets at 0 and 100, four steps a rank) and three missions of prices 10, 20 and 30.
    // A host of its own: the service object and the shop live on.
    [TestFixture]
    [Category("OwnHost")]
    public class MenuHubPanelTests
    {
        MenuScreenManager menus;
        ShopWorld shop;
        GameObject made;
        MenuHubPanel hub;
        List<RankBracket> savedBrackets;
        int savedPerStep;
        TextId savedLeague;

        [TestFixtureSetUp]
        public void TheGameStartsUp()
        {
            menus = GameRig.StartWithCameraRig();
        }

        [TestFixtureTearDown]
        public void SurfaceBack()
        {
            ShellSurface.Restore();
        }

        [SetUp]
        public void AHub()
        {
            shop = new ShopWorld();
            ShopManager.Init();
            savedBrackets = CharacterDatabase.RankBrackets;
            savedPerStep = CharacterDatabase.PointsPerStep;
            savedLeague = RankBracket.LeagueNameTextIds[0];
            CharacterDatabase.RankBrackets = new List<RankBracket> { new RankBracket(0, 0, 0), new RankBracket(100, 0, 1) };
            CharacterDatabase.PointsPerStep = 4;
            UserManager.CurrentUser.coins = 1000;
            UserManager.CurrentUser.rank = new RankData(10, 0);
            UserManager.CurrentUser.progressLevel = 3;
            CharacterDatabase.SpecificMissions.Clear();
            for (int id = 1; id <= 6; ++id)
                CharacterDatabase.SpecificMissions.Add(new SpecificMission(id, "mission " + id + " of {0}", new Dictionary<Difficulty, int>()));
            CharacterDatabase.MissionValuesB = new Dictionary<Difficulty, int>
                { { Difficulty.Easy, 10 }, { Difficulty.Normal, 20 }, { Difficulty.Hard, 30 } };
            ProgressNotices.Reset();
            ProgressNotices.ResetMissionLists();
            ActiveMissions.RaiseMissionsChanged(new List<ActiveMission>
                { new ActiveMission(1, Difficulty.Easy, 1, 4), new ActiveMission(2, Difficulty.Normal, 1, 4), new ActiveMission(3, Difficulty.Hard, 1, 4) });

            made = UITools.AddChild(menus.layerA, PrefabLoader.LoadPrefab("MenuHubPanel", 3));
            hub = made.GetComponent<MenuHubPanel>();
            hub.Initialize();
            hub.Show();
            Clock.RunFor(0.1f);
            // The button bar slides in as the hub shows: its buttons take taps once it rests.
            Clock.RunUntil(() => hub.barTween == null || hub.barTween.GetState() == Tweener.InternalState.AtEnd, 40, "the bar in place");
        }

        [TearDown]
        public void DropHub()
        {
            GameTouches.ReleaseAll();
            menus.Popups.CloseAll();
            foreach (ShowHideItem open in GameObservers.OpenPopups())
                open.Hide();
            menus.GetOverlay().Hide();
            NerraEngine.Object.DestroyImmediate(made);
            RankBracket.LeagueNameTextIds[0] = savedLeague;
            CharacterDatabase.RankBrackets = savedBrackets;
            CharacterDatabase.PointsPerStep = savedPerStep;
            ProgressNotices.Reset();
            ProgressNotices.ResetMissionLists();
            shop.Dispose();
        }

        GameObject Find(string name)
        {
            Transform found = made.GetComponentsInChildren<Transform>(true).FirstOrDefault(t => t.name == name);
            Assert.IsNotNull(found, name);
            return found.gameObject;
        }

        bool Open
        {
            get { return hub.mainTween.GetState() == Tweener.InternalState.AtEnd; }
        }

        bool OfferOpen
        {
            get { return hub.offerTween.GetState() == Tweener.InternalState.AtEnd; }
        }

        float DimmerAlpha
        {
            get { return hub.dimmerWidget.color.a; }
        }

        void Tap(string name)
        {
            GameTouches.Tap(Find(name));
            Clock.Step();
        }

        // Taps the panel button and lets the panels open.
        void OpenPanels()
        {
            Tap("PanelButton");
            Clock.RunUntil(() => Open, 40, "the panels open");
            Clock.Step();
        }

        int Requests(string method, string path)
        {
            return shop.Server.Lines.Count(line => line == method + " " + path);
        }

        static ShowHideItem Popup(string name)
        {
            return GameObservers.OpenPopup(name);
        }

        static readonly object[] Titles =
        {
            // the title's text (its length), the frame's width
            new object[] { TextId.ButtonOk, 40 },
            new object[] { TextId.ResultSuccess, 70 },
        };

        [TestCaseSource("Titles")]
        public void TheNameFrameGrowsFifteenForEachCharacterPastTwo(TextId title, int width)
        {
            Assert.AreEqual(40, hub.baseFrameWidth, "the prefab's frame");
            RankBracket.LeagueNameTextIds[0] = title;
            hub.Show();
            Assert.AreEqual(width, hub.nameFrame.width, LocalizedText.Get(title));
            Assert.AreEqual(LocalizedText.Get(TextId.HubJourneyTab), hub.journeyTab.label.text);
            Assert.AreEqual(LocalizedText.Get(TextId.HubMissionsTab), hub.missionsTab.label.text);
            Assert.AreEqual(LocalizedText.Get(TextId.HubThirdTab), hub.thirdTab.label.text);
        }

        // The panel button opens the tab panels with the dimmer following the tween to 60 %; a tab tapped shows
        // its page, the same tab again changes nothing; the dimmer tapped closes the panels.
        [Test]
        public void ThePanelsOpenUnderTheDimmerTabsSwitchPagesAndTheDimmerClosesThem()
        {
            List<string> wrong = new List<string>();
            hub.mainTween.progressChanged += (state, value) =>
            {
                if (Math.Abs(DimmerAlpha - value * 0.6f) > 1e-6f)
                    wrong.Add(value + ": " + DimmerAlpha);
            };
            Assert.IsFalse(hub.dimmer.activeSelf);
            Assert.IsFalse(hub.inputBlocker.enabled);
            Tap("PanelButton");
            Assert.IsTrue(hub.dimmer.activeSelf);
            Clock.Step();
            Assert.That(DimmerAlpha, Is.GreaterThan(0).And.LessThan(0.6f), "on the way");
            Clock.RunUntil(() => Open, 40, "the panels open");
            Assert.AreEqual(0.6f, DimmerAlpha, 1e-6f);
            Assert.IsEmpty(wrong);
            Clock.Step();
            Assert.AreSame(hub.journeyTab, hub.currentTab);
            Assert.IsTrue(hub.journey.gameObject.activeSelf, "the journey shows a frame after the opening");
            Assert.AreEqual("tab_down", hub.journeyTab.background.spriteName);

            Tap("MissionsTab");
            Assert.AreSame(hub.missionsTab, hub.currentTab);
            Assert.IsTrue(hub.missions.gameObject.activeSelf);
            Assert.IsFalse(hub.journey.gameObject.activeSelf);
            Assert.AreEqual("mission 1 of 4", hub.missions.rows[0].descriptionLabel.text);
            Assert.AreEqual("tab_down", hub.missionsTab.background.spriteName);
            Assert.AreEqual("tab_up", hub.journeyTab.background.spriteName);
            hub.missions.rows[0].descriptionLabel.SetText("kept");
            Tap("MissionsTab");
            Assert.AreEqual("kept", hub.missions.rows[0].descriptionLabel.text, "the current tab again does nothing");
            Assert.IsTrue(hub.missions.gameObject.activeSelf);

            Tap("ThirdTab");
            Assert.IsTrue(hub.thirdPanel.gameObject.activeSelf, "the settings");
            Assert.IsFalse(hub.missions.gameObject.activeSelf);

            GameTouches.TapAt(new Vector2(20, 20));
            Clock.Step();
            Clock.RunUntil(() => hub.mainTween.GetState() == Tweener.InternalState.AtStart, 40, "the panels close");
            Clock.Step();
            Assert.IsFalse(hub.dimmer.activeSelf);
            Assert.AreEqual(0, DimmerAlpha, 1e-6f);
            Assert.AreSame(hub.journeyTab, hub.currentTab, "the tabs reset");
            Assert.IsFalse(hub.thirdPanel.gameObject.activeSelf);
            Assert.IsEmpty(wrong);
        }

        // The offer trigger makes the offer screen from the pool and slides it in; it lists the stand-in's packs
        // at the store's prices, a tap on a pack's buy button buys it and its receipt goes to the check; a check
        // the server cannot answer now credits nothing and shows the pending box. The dimmer closes the offer.
        [TestCase(200, 60, false)]
        [TestCase(503, 0, true)]
        public void TheOfferOpensFromTheHubAndATapBuysAPack(int status, int credited, bool pendingBox)
        {
            TestStore.AddProduct("com.nerra.small", "0.99", "en_US", "Small", "A bag");
            TestStore.AddProduct("com.nerra.medium", "2.99", "en_US", "Medium", "A sack");
            TestStore.AddProduct("com.nerra.large", "4.99", "en_US", "Large", "A chest");
            shop.Server.SetAnswer("GET", ShopWorld.CataloguePath, StandInAnswer.Ok(ShopWorld.ThreePacks));
            shop.Server.SetAnswer("POST", ShopWorld.ReceiptPath, status == 200 ? StandInAnswer.Ok("{\"accepted\":true}")
                : StandInAnswer.Failure(status, ""));
            Assert.IsNull(hub.offerScreen);
            Tap("OfferTrigger");
            Assert.IsNotNull(hub.offerScreen, "made on demand");
            Assert.AreSame(hub.offerScreenRoot.transform, hub.offerScreen.transform.parent);
            Assert.IsTrue(hub.dimmer.activeSelf);
            Clock.RunUntil(() => OfferOpen, 40, "the offer slides in");
            Assert.AreEqual(0.6f, DimmerAlpha, 1e-6f);
            ShopOfferScreen screen = hub.offerScreen;
            Clock.WaitUntil(() => screen.offerList.GetCount() == 3 && !screen.busyIndicator.activeSelf, 3000, "the listed packs");
            Clock.Step();
            Assert.AreEqual("com.nerra.small=$0.99,com.nerra.medium=$2.99,com.nerra.large=$4.99", string.Join(",",
                screen.offerList.adapter.products.Select(p => p.ProductId + "=" + p.PriceText).ToArray()));
            ProductRow medium = screen.GetComponentsInChildren<ProductRow>().First(r => r.product != null && r.product.ProductId == "com.nerra.medium");
            Assert.AreEqual("$2.99", medium.priceLabel.text);

            int coins = UserManager.CurrentUser.coins;
            GameTouches.Tap(medium.buyButton);
            Clock.Step();
            Assert.IsTrue(screen.busyIndicator.activeSelf, "waiting for the purchase");
            Clock.WaitUntil(() => !screen.busyIndicator.activeSelf, 3000, "the purchase's end");
            Clock.RunFor(0.3f);
            Assert.AreEqual(1, Requests("POST", ShopWorld.ReceiptPath), "one receipt check");
            Assert.AreEqual(coins + credited, UserManager.CurrentUser.coins, "credited once");
            MessagePopup box = (MessagePopup)Popup(PopupManager.MessagePopupName);
            Assert.AreEqual(pendingBox, box != null, "the pending box");
            if (box != null)
            {
                Assert.AreEqual(LocalizedText.Get(TextId.PurchasePendingTitle), box.textLabel.text);
                box.Hide();
            }

            hub.OnDimmerClicked();
            Clock.RunUntil(() => hub.offerTween.GetState() == Tweener.InternalState.AtStart, 40, "the offer closes");
            Assert.IsFalse(hub.dimmer.activeSelf);
            Assert.IsFalse(screen.gameObject.activeSelf);
        }

        [Test]
        public void TheOfferAndThePanelsExcludeEachOther()
        {
            OpenPanels();
            Tap("OfferTrigger");
            Clock.RunUntil(() => hub.mainTween.GetState() == Tweener.InternalState.AtStart, 40, "the panels close first");
            Clock.RunUntil(() => OfferOpen, 40, "then the offer opens");
            Assert.IsTrue(hub.offerScreen.gameObject.activeSelf);
            Assert.IsFalse(Open);
            hub.TogglePanels(null);
            Clock.RunUntil(() => hub.offerTween.GetState() == Tweener.InternalState.AtStart, 40, "the offer closes first");
            Clock.RunUntil(() => Open, 40, "then the panels open");
            Assert.IsFalse(hub.offerScreen.gameObject.activeSelf);
            Assert.IsTrue(hub.dimmer.activeSelf);
        }

        // Nothing pending and no mission update: the hub shows, closes open panels, then onDone, once.
        [TestCase(false)]
        [TestCase(true)]
        public void ARankGainWithNothingPendingOnlyShowsTheHub(bool panelsOpen)
        {
            if (panelsOpen)
                OpenPanels();
            hub.Hide();
            int done = 0;
            bool closedFirst = false;
            hub.ShowRankGain(() =>
            {
                ++done;
                closedFirst = hub.mainTween.GetState() == Tweener.InternalState.AtStart;
            }, false);
            Assert.IsTrue(hub.gameObject.activeSelf);
            Clock.RunFor(0.6f);
            Assert.AreEqual(1, done);
            Assert.IsTrue(closedFirst);
            Assert.AreEqual(0, hub.busy);
            Assert.IsFalse(hub.inputBlocker.enabled);
        }

        // A pending step: the bar fills to the step's end under the input blocker, the journey tab is selected and
        // the panels open onto the journey; then input comes back and onDone runs.
        [Test]
        public void APendingStepFillsTheBarAndOpensTheJourney()
        {
            DropShippedGainItem();
            UserManager.CurrentUser.rank.PendingSteps = 1;
            hub.SelectTab(hub.missionsTab);
            int done = 0;
            hub.ShowRankGain(() => ++done, true);
            Assert.AreEqual(1, hub.busy);
            Assert.AreEqual(0, UserManager.CurrentUser.rank.PendingGain, "taken");
            Assert.AreEqual(1, UserManager.CurrentUser.rank.PendingSteps, "left for the journey's claim");
            Assert.IsTrue(hub.inputBlocker.enabled);
            Assert.AreEqual(Tweener.InternalState.PlayingForward, hub.attentionTween.GetState());
            Assert.AreEqual(0.4f, hub.rankProgress.bar.Value, 1e-6f, "10 of 25");
            Clock.RunUntil(() => hub.rankProgress.bar.Value >= 1.0f, 100, "the step filled");
            Assert.AreEqual(0, done);
            Clock.RunUntil(() => done == 1, 200, "the presentation's end");
            Assert.AreEqual(0.4f, hub.rankProgress.bar.Value, 1e-6f, "then the record: 10 into the new step");
            Assert.IsTrue(Open);
            Assert.AreSame(hub.journeyTab, hub.currentTab);
            Assert.IsTrue(hub.journey.gameObject.activeSelf);
            Assert.AreEqual(0, hub.busy);
            Assert.IsFalse(hub.inputBlocker.enabled);
        }

        // The hub's content brings a gain item of its own; these tests present a gain without one or with theirs.
        void DropShippedGainItem()
        {
            Transform shipped = hub.gainArea.transform.Find(MenuHubPanel.GainItemName);
            if (shipped != null)
                NerraEngine.Object.DestroyImmediate(shipped.gameObject);
        }

        // The gain item under the gain area: a cover panel over a 2 x 1 quad, its move 0.2 s.
        CoverFitPanel GainItem()
        {
            DropShippedGainItem();
            GameObject go = new GameObject(MenuHubPanel.GainItemName);
            go.transform.parent = hub.gainArea.transform;
            go.transform.localPosition = Vector3.zero;
            go.SetActive(false);
            CoverFitPanel item = go.AddComponent<CoverFitPanel>();
            Func<string, GameObject> child = name =>
            {
                GameObject c = new GameObject(name);
                c.transform.parent = go.transform;
                return c;
            };
            item.Overlay = child("Overlay");
            item.CloseTarget = child("Close");
            item.CoverRoot = child("Cover root").transform;
            item.Label1 = child("Label 1").AddComponent<UITextWidget>();
            item.Label2 = child("Label 2").AddComponent<UITextWidget>();
            item.Label3 = child("Label 3").AddComponent<UITextWidget>();
            item.FramedView = child("Framed").AddComponent<UIPanel>();
            item.CoverRenderer = (Renderer)child("Cover").AddComponent("MeshRenderer");
            item.Quad = child("Quad");
            Mesh mesh = new Mesh();
            mesh.vertices = new[] { new Vector3(-1, -0.5f, 0), new Vector3(1, -0.5f, 0),
                                    new Vector3(1, 0.5f, 0), new Vector3(-1, 0.5f, 0) };
            mesh.triangles = new[] { 0, 2, 1, 0, 3, 2 };
            item.Quad.AddComponent<MeshFilter>().mesh = mesh;
            item.Quad.AddComponent("MeshRenderer");
            item.TransitionSeconds = 0.2f;
            item.Initialize();
            return item;
        }

        // With the gain item the bar waits for the item: it opens over the view sized to the gain area, and only
        // its close (a tap on its close target) shrinks it, removes it and lets the bar fill.
        [Test]
        public void APendingStepWaitsForTheGainItemToClose()
        {
            CoverFitPanel item = GainItem();
            UserManager.CurrentUser.rank.PendingSteps = 1;
            int done = 0;
            hub.ShowRankGain(() => ++done, false);
            Assert.IsTrue(item.gameObject.activeSelf, "shown");
            Assert.AreEqual(1, item.Mode, "open over the view");
            Assert.AreEqual(240, item.FitScale, 1e-3f, "the 240 x 240 area over the 2 x 1 quad: the larger of 240 / 2, 240 / 1");
            Clock.RunFor(1.5f);
            Assert.AreEqual(0.4f, hub.rankProgress.bar.Value, 1e-6f, "the bar waits");
            Assert.IsTrue(hub.inputBlocker.enabled);
            item.CloseTarget.GetComponent<UIInputHooks>().NotifyClick();
            Clock.RunUntil(() => item == null, 40, "the item removed after its close");
            Clock.RunUntil(() => hub.rankProgress.bar.Value >= 1.0f, 100, "then the step filled");
            Clock.RunUntil(() => done == 1, 200, "the presentation's end");
            Assert.AreEqual(0, hub.busy);
        }

        // A mission replaced since the last look: the panels open on the missions, the finished one slides out
        // for its replacement, then the panels close and onDone runs.
        [Test]
        public void AMissionUpdateIsPresentedOnTheMissionsPage()
        {
            ActiveMissions.RaiseMissionsChanged(new List<ActiveMission>
                { new ActiveMission(1, Difficulty.Easy, 2, 4), new ActiveMission(5, Difficulty.Normal, 0, 6), new ActiveMission(3, Difficulty.Hard, 1, 4) });
            int done = 0;
            hub.ShowRankGain(() => ++done, false);
            Assert.AreEqual(1, hub.busy);
            Assert.IsTrue(hub.inputBlocker.enabled);
            Assert.AreSame(hub.missionsTab, hub.currentTab);
            Clock.RunUntil(() => Open, 40, "the panels open");
            Assert.AreEqual("mission 2 of 4", hub.missions.rows[1].descriptionLabel.text, "the finished mission first");
            // Its reward waits in the reward popup for the player's collect.
            Clock.RunUntil(() => Popup(PopupManager.RewardCountPopupName) != null, 200, "the mission's reward");
            RewardCountPopup reward = (RewardCountPopup)Popup(PopupManager.RewardCountPopupName);
            Clock.RunFor(1.0f);
            Assert.AreEqual(0, done, "the update waits for the reward");
            GameTouches.Tap(reward.button);
            Clock.RunUntil(() => done == 1, 400, "the update's end");
            Assert.IsNull(Popup(PopupManager.RewardCountPopupName), "the reward popup closed");
            Assert.AreEqual("mission 5 of 6", hub.missions.rows[1].descriptionLabel.text);
            Assert.AreEqual(0, hub.busy);
            Assert.IsFalse(hub.inputBlocker.enabled);
            Assert.AreEqual(Tweener.InternalState.AtStart, hub.mainTween.GetState(), "closed after mode 1");
            Assert.IsNull(ProgressNotices.TakeMissionChanges(), "taken once");
        }

        const string Replaced = "[{\"id\": 1, \"missionValue\": 1, \"firstCount\": 1, \"secondCount\": 4}, " +
            "{\"id\": 6, \"missionValue\": 2, \"firstCount\": 0, \"secondCount\": 9}, " +
            "{\"id\": 3, \"missionValue\": 3, \"firstCount\": 1, \"secondCount\": 4}]";

        // A mission the coins cover: the price confirmation (207, the description, the price, 209); confirmed, the
        // purchase goes out under the busy overlay and, bought, is charged and presented. One the coins do not
        // cover: the coin offer instead, and nothing is sent.
        [TestCase(1000, true)]
        [TestCase(15, false)]
        public void AMissionActionAsksForThePriceOrOffersCoins(int coins, bool affordable)
        {
            UserManager.CurrentUser.coins = coins;
            shop.Server.SetAnswer("DELETE", "/users/u-1/missions/2", StandInAnswer.Ok(Replaced));
            hub.OnMissionAction(ActiveMissions.Missions[1]);
            Clock.Step();
            if (!affordable)
            {
                Assert.IsNull(Popup(PopupManager.PriceChoicePopupName));
                ShowHideItem offer = Popup(PopupManager.GearOfferPopupName) ?? Popup(PopupManager.NoPackPopupName);
                Assert.IsNotNull(offer, "the coin offer");
                Clock.RunFor(0.5f);
                Assert.AreEqual(0, Requests("DELETE", "/users/u-1/missions/2"), "nothing bought before the coins");
                return;
            }
            PriceChoicePopup choice = (PriceChoicePopup)Popup(PopupManager.PriceChoicePopupName);
            Assert.IsNotNull(choice);
            Assert.AreEqual(LocalizedText.Get(TextId.MissionBuyTitle), choice.textLabel.text);
            Assert.AreEqual("mission 2 of 4", choice.messageLabel.text);
            Assert.AreEqual("20", choice.priceLabel.text);
            StringAssert.Contains(LocalizedText.Get(TextId.MissionBuyConfirm), choice.buttonLabel.text);
            GameTouches.Tap(choice.button);
            Clock.Step();
            Assert.IsTrue(GameObservers.BusyShown, "the busy overlay while the purchase is out");
            Clock.WaitUntil(() => !GameObservers.BusyShown, 3000, "the purchase's answer");
            Clock.RunFor(0.2f);
            Assert.AreEqual(1, Requests("DELETE", "/users/u-1/missions/2"));
            Assert.AreEqual(980, UserManager.CurrentUser.coins);
            Assert.IsNull(Popup(PopupManager.PriceChoicePopupName), "closed");
            Assert.AreEqual(1, hub.busy, "the bought mission's update is presented");
            Assert.AreSame(hub.missionsTab, hub.currentTab);
        }

        // A confirmed purchase the server cannot take now: the error box; its retry sends the purchase again
        // without asking, under the busy overlay.
        [Test]
        public void AFailedMissionPurchaseIsRetriedFromTheErrorBox()
        {
            shop.Server.SetAnswer("DELETE", "/users/u-1/missions/2", StandInAnswer.Failure(503, ""));
            hub.OnMissionAction(ActiveMissions.Missions[1]);
            Clock.Step();
            PriceChoicePopup choice = (PriceChoicePopup)Popup(PopupManager.PriceChoicePopupName);
            GameTouches.Tap(choice.button);
            Clock.Step();
            Clock.WaitUntil(() => Popup(PopupManager.MessagePopupName) != null, 3000, "the error box");
            Assert.IsFalse(GameObservers.BusyShown);
            Assert.IsNull(Popup(PopupManager.PriceChoicePopupName));
            Assert.AreEqual(1000, UserManager.CurrentUser.coins);
            shop.Server.SetAnswer("DELETE", "/users/u-1/missions/2", StandInAnswer.Ok(Replaced));
            MessagePopup box = (MessagePopup)Popup(PopupManager.MessagePopupName);
            GameTouches.Tap(box.button);
            Clock.Step();
            Assert.IsTrue(GameObservers.BusyShown, "sent again under the busy overlay");
            Assert.IsNull(Popup(PopupManager.PriceChoicePopupName), "not asked again");
            Clock.WaitUntil(() => UserManager.CurrentUser.coins == 980, 3000, "the second answer");
            Clock.RunFor(0.2f);
            Assert.AreEqual(2, Requests("DELETE", "/users/u-1/missions/2"));
            Assert.IsFalse(GameObservers.BusyShown);
            Assert.IsNull(Popup(PopupManager.MessagePopupName));
        }
    }
}

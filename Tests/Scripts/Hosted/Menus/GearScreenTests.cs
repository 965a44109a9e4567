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
    // The gear screen of GearScreen.prefab over the game's menus and popups, its tabs and rows tapped by a
    // finger, purchases sent to the game-server stand-in; a Mira model on a stage shows the gear. The fighter
    // "c-1" of user "u-1" (500 coins) has eight head items 10..17, hands 20 and 21, feet 30 and the outfit 40.
    // A host of its own: the service object lives on.
    [TestFixture]
    [Category("OwnHost")]
    public class GearScreenTests
    {
        const string GearPath = "/users/u-1/characters/c-1/gear";
        const string PurchaseSound = "Sounds/ItemAppearA";
        const string PreviewSound = "Sounds/ItemAppearB";

        MenuScreenManager menus;
        GameIsolation isolation;
        HarnessServer harness;
        GameServerStandIn server;
        GameObject root;
        GameObject stage;
        Character model;
        GearScreen screen;
        CharacterData data;
        CharacterInformation fighter;
        UserInformation savedUser;
        CharacterInformation savedCurrent;

        [TestFixtureSetUp]
        public void TheGameStartsUp()
        {
            Time.timeScale = 1;
            menus = GameRig.Start();
            Assert.IsTrue(TestAudio.StartCapture(64));
        }

        [TestFixtureTearDown]
        public void SurfaceBack()
        {
            ShellSurface.Restore();
        }

        static GearData Item(int id, GearType slot, int level, int price)
        {
            GearData gear = new GearData(id, "Gear " + id, "Icon" + id);
            gear.Offer = new GearOffer(id, slot, price, 1, level);
            return gear;
        }

        [SetUp]
        public void AScreen()
        {
            Time.timeScale = 1;
            isolation = GameIsolation.Begin();
            harness = new HarnessServer();
            server = harness.Server;
            server.DefaultAnswer = StandInAnswer.Failure(500, "");
            FlurryPlugin.Init("analytics-key", false, "1.0");
            FlurryPlugin.ClearTimedEvents();
            TestAds.Reset();
            data = new CharacterData();
            data.Gears = new List<GearData>();
            for (int id = 10; id < 18; ++id)
                data.Gears.Add(Item(id, GearType.Head, 1, 100 + id));
            data.Gears.Add(Item(20, GearType.Hands, 1, 50));
            data.Gears.Add(Item(40, GearType.Outfit, 1, 60));
            data.Gears.Add(Item(21, GearType.Hands, 2, 70));
            data.Gears.Add(Item(30, GearType.Feet, 1, 900));
            fighter = new CharacterInformation();
            fighter.id = "c-1";
            fighter.characterData = data;
            savedUser = UserManager.CurrentUser;
            savedCurrent = CharacterSelection.Current;
            UserManager.CurrentUser = new UserInformation("u-1", null, "u", 500,
                new List<CharacterInformation> { fighter }, null, null, 0, null, false);
            CharacterSelection.Current = fighter;
            stage = new GameObject("Stage");
            model = PoolRegistry.CharacterPool.Spawn("FighterMira", stage);
            model.Definition = data;
            model.InitGear();
            root = MakeScreen();
            GameTouches.ReleaseAll();
            Clock.RunFor(0.3f);
        }

        GameObject MakeScreen()
        {
            GameObject copy = TestPrefabs.Instantiate("GearScreen.prefab", "GearScreenTest", 11);
            GameObject list = copy.transform.Find("Screen/List").gameObject;
            UIPanel panel = list.GetComponent<UIPanel>();
            panel.clipping = UIPanel.PanelClipping.SoftEdges;
            panel.clipSoftness = Vector2.zero;
            panel.clipRegion = new Vector4(0, 0, 600, 600);
            list.GetComponent<UIScrollArea>().axes = UIScrollArea.Movement.Vertical;
            copy.transform.Find("Screen/Row").gameObject.SetActive(false);
            screen = copy.transform.Find("Screen").GetComponent<GearScreen>();
            for (int k = 0; k < 4; ++k)
            {
                Transform tab = copy.transform.Find("Screen/Tab" + k);
                screen.tabs[k] = new TabButton
                {
                    buttonObject = tab.gameObject,
                    background = tab.Find("Back" + k).GetComponent<UISpriteWidget>(),
                    label = tab.Find("Label" + k).GetComponent<UITextWidget>(),
                    normalSprite = "TabUp",
                    selectedSprite = "TabDown",
                };
            }
            screen.purchaseSound = SoundsManager.GetClip(PurchaseSound);
            screen.previewSound = SoundsManager.GetClip(PreviewSound);
            screen.SetCharacterModel(model);
            screen.Initialize();
            screen.Show();
            return copy;
        }

        [TearDown]
        public void DropScreen()
        {
            GameTouches.ReleaseAll();
            if (screen != null && screen.gameObject.activeSelf)
                screen.Hide();
            menus.Popups.CloseAll();
            ShowHideItem open = GameObservers.OpenPopup(PopupManager.MessagePopupName);
            if (open != null)
                open.Hide();
            open = GameObservers.OpenPopup(PopupManager.NoPackPopupName);
            if (open != null)
                open.Hide();
            menus.GetOverlay().Hide();
            NerraEngine.Object.DestroyImmediate(root);
            PoolRegistry.CharacterPool.Despawn(model);
            NerraEngine.Object.DestroyImmediate(stage);
            UserManager.CurrentUser = savedUser;
            CharacterSelection.Current = savedCurrent;
            CharacterSelection.DirtyCharacters.Clear();
            FlurryPlugin.ClearTimedEvents();
            TestAds.Reset();
            TestAnalytics.Forget();
            harness.Dispose();
            isolation.Dispose();
        }

        int[] Listed()
        {
            return screen.gearListView.VisibleSlots().Select(c => ((GearItem)c.View).gear.Id).ToArray();
        }

        GearItem Row(int id)
        {
            foreach (Container c in screen.gearListView.VisibleSlots())
            {
                GearItem item = (GearItem)c.View;
                if (item.gear.Id == id)
                    return item;
            }
            Assert.Fail("no visible row of gear " + id + ": " + string.Join(",", Listed().Select(i => i.ToString()).ToArray()));
            return null;
        }

        void Tap(GameObject target)
        {
            GameTouches.Tap(target);
            Clock.RunFor(0.2f);
        }

        // The popup's button as its click reaches it (a finger's tap on the rig's popup layer does not reach
        // it under this fixture's camera).
        void TapPopup(GameObject button)
        {
            Clock.RunFor(0.3f);
            UIInputHooks.FindOrAdd(button).onSignal2(button);
            Clock.RunFor(0.2f);
        }

        void TapTab(int k)
        {
            Tap(screen.tabs[k].GetButtonObject());
        }

        Gear Own(int id)
        {
            Gear gear = new Gear(id, data);
            fighter.ownedGear.Add(gear);
            return gear;
        }

        static bool[] Shown(GearItemVisual[] items)
        {
            return Array.ConvertAll(items, i => i.gameObject.activeSelf);
        }

        string[] Events(string name)
        {
            return TestAds.AnalyticsRecord().Where(e => e.StartsWith("event " + name, StringComparison.Ordinal)).ToArray();
        }

        [Test]
        public void TheThreeTabsListTheirTypesGearAndTheFourthTakesNoTap()
        {
            CollectionAssert.AreEqual(new[] { "Head", "Hands", "Feet" },
                screen.tabs.Take(3).Select(t => t.label.text).ToArray());
            Assert.AreEqual(LocalizedText.Get(TextId.GearTabHands), screen.tabs[1].label.text);
            int[] head = Listed();
            Assert.That(head.Length, Is.GreaterThan(2));
            CollectionAssert.AreEqual(Enumerable.Range(10, head.Length).ToArray(), head, "tab 0 first");
            Assert.AreEqual("TabDown", screen.tabs[0].background.spriteName);
            TapTab(1);
            CollectionAssert.AreEqual(new[] { 20, 21 }, Listed(), "hands in order; the outfit between them left out");
            Assert.AreEqual(new[] { "TabUp", "TabDown" }, new[] { screen.tabs[0].background.spriteName,
                screen.tabs[1].background.spriteName });
            TapTab(2);
            CollectionAssert.AreEqual(new[] { 30 }, Listed());
            TapTab(3);
            CollectionAssert.AreEqual(new[] { 30 }, Listed(), "the fourth tab has no handler");
            Assert.AreSame(screen.tabs[2], screen.currentTab);
        }

        [Test]
        public void AnotherSelectedFighterWhileShownRebuildsTheListAndNotOnceHidden()
        {
            TapTab(1);
            CharacterData otherData = new CharacterData();
            otherData.Gears = new List<GearData> { Item(50, GearType.Hands, 1, 10), Item(51, GearType.Head, 1, 10) };
            CharacterInformation other = new CharacterInformation();
            other.id = "c-2";
            other.characterData = otherData;
            CharacterSelection.RaiseCurrentChanged(other);
            Clock.RunFor(0.2f);
            CollectionAssert.AreEqual(new[] { 50 }, Listed());
            Assert.AreSame(other, screen.previewState.character);
            screen.Hide();
            CharacterSelection.RaiseCurrentChanged(fighter);
            Assert.AreSame(other, screen.previewState.character, "unsubscribed on hide");
            screen.Show();
            Clock.RunFor(0.2f);
            CollectionAssert.AreEqual(new[] { 20, 21 }, Listed(), "the tab kept; the selected fighter's gear");
        }

        [Test]
        public void LeavingATabWhileTryingOnShowsTheEquippedLookAndEmptiesSlotsOfUnownedGear()
        {
            Gear hands = Own(20);
            fighter.SetGearSlot1(hands);
            fighter.SetGearSlot2(new Gear(30, data));
            model.ShowAllEquippedGear(fighter, new GearType[0]);
            TestAudio.StartedClips();
            Tap(Row(12).rowButton);
            Assert.AreEqual(12, screen.previewState.selectedGear.Id, "tried on");
            CollectionAssert.AreEqual(new[] { true, false, false }, Shown(model.GearSlot0Items));
            Assert.Contains(PreviewSound.Substring(7), TestAudio.StartedClips().ToList());
            TapTab(1);
            Assert.IsNull(screen.previewState.selectedGear);
            CollectionAssert.AreEqual(new[] { false, false, false }, Shown(model.GearSlot0Items), "the equipped look again");
            Assert.AreSame(hands, fighter.GetGearSlot1(), "owned gear stays");
            Assert.IsNull(fighter.GetGearSlot2(), "unowned gear is taken off");
        }

        [Test]
        public void EquipAndUnequipChangeTheSlotAndTheModelAndKeepTheScroll()
        {
            Gear worn = Own(15);
            CharacterSelection.RaiseCurrentChanged(fighter);
            GameTouches.Drag(Row(13).rowButton, 0, 230);
            Clock.RunFor(1.0f);
            Container first = screen.gearListView.GetFirstEntry();
            int firstIndex = first.DataIndex;
            float firstY = first.Item.transform.position.y;
            Assert.AreEqual(GearItem.ButtonType.Equip, Row(15).buttonType);
            Tap(Row(15).actionButton);
            Assert.AreSame(worn, fighter.GetGearSlot0());
            CollectionAssert.AreEqual(new[] { true, false, false }, Shown(model.GearSlot0Items));
            Assert.Contains(fighter, CharacterSelection.DirtyCharacters);
            Container now = screen.gearListView.GetFirstEntry();
            Assert.AreEqual(firstIndex, now.DataIndex, "the same first row");
            Assert.AreEqual(firstY, now.Item.transform.position.y, 0.5f, "where it was");
            Assert.AreEqual(GearItem.ButtonType.Equipped, Row(15).buttonType);
            Tap(Row(15).actionButton);
            Assert.IsNull(fighter.GetGearSlot0());
            CollectionAssert.AreEqual(new[] { false, false, false }, Shown(model.GearSlot0Items));
            Assert.AreEqual(firstIndex, screen.gearListView.GetFirstEntry().DataIndex);
        }

        ChoicePopup OpenChoice
        {
            get { return GameObservers.OpenPopup(PopupManager.ChoicePopupName) as ChoicePopup; }
        }

        [Test]
        public void BuyingAffordableGearConfirmsSendsOnceBehindTheOverlayAndShowsTheServersCopy()
        {
            StandInGate gate = new StandInGate();
            server.QueueAnswer("POST", GearPath, new StandInAnswer { Body = "", Gate = gate });
            Tap(Row(12).buyButton);
            ChoicePopup choice = OpenChoice;
            Assert.IsNotNull(choice, "the confirmation");
            List<string> texts = GameObservers.Texts(choice.gameObject);
            Assert.Contains("Gear 12", texts);
            Assert.Contains(LocalizedText.Get(TextId.GearBuyTitle), texts);
            Assert.IsTrue(texts.Any(t => t.Trim() == "112"), string.Join("|", texts.ToArray()));
            Assert.AreEqual(0, server.Requests.Length, "nothing sent before the answer");
            TestAudio.StartedClips();
            TapPopup(choice.button);
            Assert.IsTrue(GameObservers.BusyShown, "the overlay from the tap on");
            Clock.WaitUntil(() => server.Requests.Length == 1, 300, "the purchase request");
            Assert.IsTrue(GameObservers.BusyShown, "the overlay while the server works");
            Assert.AreEqual("POST " + GearPath, server.Requests[0].Method + " " + server.Requests[0].Path);
            gate.Open();
            Clock.WaitUntil(() => !GameObservers.BusyShown, 300, "the answer");
            Clock.RunFor(0.3f);
            Assert.IsNull(OpenChoice, "the confirmation closed");
            Assert.AreEqual(1, server.Requests.Length);
            Assert.IsTrue(fighter.ownedGear.Any(g => g.Id == 12));
            Assert.AreEqual(12, fighter.GetGearSlot0().Id, "bought gear is worn");
            Assert.AreSame(fighter, screen.previewState.character);
            CollectionAssert.AreEqual(new[] { true, false, false }, Shown(model.GearSlot0Items));
            Assert.Contains(PurchaseSound.Substring(7), TestAudio.StartedClips().ToList());
            Assert.AreEqual(1, Events(AnalyticsEvents.GearBought).Length, string.Join("|", TestAds.AnalyticsRecord()));
            StringAssert.Contains(GearScreen.PurchaseContext, Events(AnalyticsEvents.GearBought)[0]);
        }

        [Test]
        public void GearBeyondTheCoinsOpensTheShortfallFlowAndSendsNothing()
        {
            TapTab(2);
            Tap(Row(30).buyButton);
            Assert.IsNull(OpenChoice);
            Assert.IsNotNull(GameObservers.OpenPopup(PopupManager.NoPackPopupName), "no pack covers the shortfall");
            Assert.AreEqual(1, Events(AnalyticsEvents.Offer.ProductMissing).Length);
            Clock.RunFor(0.5f);
            Assert.AreEqual(0, server.Requests.Length);
        }

        [Test]
        public void ARetryableFailureRetriesFromTheErrorPopupAndLogsEveryAnswer()
        {
            server.QueueAnswer("POST", GearPath, StandInAnswer.Failure(503, ""));
            server.QueueAnswer("POST", GearPath, StandInAnswer.Ok(""));
            Tap(Row(11).buyButton);
            TapPopup(OpenChoice.button);
            Clock.WaitUntil(() => GameObservers.OpenPopup(PopupManager.MessagePopupName) != null, 300, "the error popup");
            Assert.IsFalse(fighter.ownedGear.Any(g => g.Id == 11));
            Assert.AreEqual(1, Events(AnalyticsEvents.GearBought).Length);
            TapPopup(((MessagePopup)GameObservers.OpenPopup(PopupManager.MessagePopupName)).button);
            Clock.WaitUntil(() => server.Requests.Length == 2, 300, "the second request");
            Clock.WaitUntil(() => fighter.ownedGear.Any(g => g.Id == 11), 300, "the bought gear");
            Clock.RunFor(0.3f);
            Assert.AreEqual(2, Events(AnalyticsEvents.GearBought).Length);
            Assert.IsNull(GameObservers.OpenPopup(PopupManager.MessagePopupName), "closed with the answer");
        }

        [Test]
        public void ATallScreenMakesTheScreenTallerAndSelectsTheFirstTabAgainAfterEachShow()
        {
            int cachedHeight = UILayoutMetrics.activeHeight, cachedWidth = UILayoutMetrics.activeWidth;
            bool cachedLarge = UILayoutMetrics.IsLarge;
            float cachedScale = UILayoutMetrics.Scale;
            screen.Hide();
            NerraEngine.Object.DestroyImmediate(root);
            TestGraphics.ResizeMainSurface(1024, 768);
            UILayoutMetrics.activeHeight = 0;
            UILayoutMetrics.activeWidth = 0;
            try
            {
                root = MakeScreen();
                Assert.AreEqual(820, screen.rootWidget.height);
                Assert.AreEqual(820, screen.frame.GetComponent<UIWidget>().height, "the frame fitted");
                screen.OnTabClicked(screen.tabs[1].GetButtonObject());
                Assert.AreSame(screen.tabs[1], screen.currentTab);
                Clock.RunFor(0.1f);
                Assert.AreSame(screen.tabs[0], screen.currentTab, "selected again after the delay");
                screen.OnTabClicked(screen.tabs[2].GetButtonObject());
                screen.Hide();
                screen.Show();
                Assert.AreSame(screen.tabs[2], screen.currentTab, "kept over hiding");
                Clock.RunFor(0.1f);
                Assert.AreSame(screen.tabs[0], screen.currentTab);
                CollectionAssert.AreEqual(Enumerable.Range(10, Listed().Length).ToArray(), Listed());
            }
            finally
            {
                ShellSurface.Use();
                UILayoutMetrics.activeHeight = cachedHeight;
                UILayoutMetrics.activeWidth = cachedWidth;
                UILayoutMetrics.IsLarge = cachedLarge;
                UILayoutMetrics.Scale = cachedScale;
            }
        }

        [Test]
        public void ANormalScreenKeepsTheHeightAndTheTab()
        {
            Assert.AreEqual(700, screen.rootWidget.height);
            screen.OnTabClicked(screen.tabs[1].GetButtonObject());
            screen.Hide();
            screen.Show();
            Clock.RunFor(0.1f);
            Assert.AreSame(screen.tabs[1], screen.currentTab);
        }

        [Test]
        public void ACellWhoseViewIsNoGearItemIsAnInvalidCast()
        {
            Container cell = screen.gearListAdapter.FillCell(null, 0);
            Assert.IsInstanceOf<GearItem>(cell.View);
            Assert.AreSame(cell, screen.gearListAdapter.FillCell(cell, 1), "a cell is filled again");
            Assert.AreEqual(11, ((GearItem)cell.View).gear.Id);
            cell.View = cell.Item.transform;
            Assert.Throws<InvalidCastException>(() => screen.gearListAdapter.FillCell(cell, 0));
            NerraEngine.Object.DestroyImmediate(cell.Item);
        }
    }
}

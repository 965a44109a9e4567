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
using Vintar.Plugins.Flurry;
using NUnit.Framework;
using Clock = Nerra.Tests.Scripts.Hosted.Harness.GameClock;

namespace Nerra.Tests.Scripts.Hosted.Social
{
    // The popup queue of the game's start-up menus, driven by fingers through the rig's input cameras: queued
    // messages, handlers behind the blocking overlay, server errors from the game-server stand-in and the gear
    // offer over the shop, the store stand-in and the stand-in's receipt check. A host of its own: the service
    // object lives on.
    [TestFixture]
    [Category("OwnHost")]
    public class PopupManagerTests
    {
        const string Catalogue = "[" +
            "{\"name\":\"small\",\"title\":\"Small\",\"productId\":\"com.nerra.small\",\"reward\":\"coins.small\",\"amount\":\"20\",\"consumable\":\"1\"}," +
            "{\"name\":\"medium\",\"title\":\"Medium\",\"productId\":\"com.nerra.medium\",\"reward\":\"coins.medium\",\"amount\":\"60\",\"consumable\":\"1\"}]";
        const string ReceiptPath = "/users/u-1/receipts";

        MenuScreenManager menus;
        PopupManager popups;
        GameIsolation isolation;
        HarnessServer harness;
        GameServerStandIn server;
        readonly List<string> log = new List<string>();

        [TestFixtureSetUp]
        public void TheGameStartsUp()
        {
            Time.timeScale = 1;
            menus = GameRig.Start();
            popups = menus.Popups;
        }

        [TestFixtureTearDown]
        public void SurfaceBack()
        {
            ShellSurface.Restore();
        }

        [SetUp]
        public void OwnWorld()
        {
            Time.timeScale = 1;
            isolation = GameIsolation.Begin();
            harness = new HarnessServer();
            server = harness.Server;
            server.DefaultAnswer = StandInAnswer.Failure(500, "");
            server.SetAnswer("GET", ShopWorld.CataloguePath, StandInAnswer.Ok(Catalogue));
            TestStore.Reset();
            ShopWorld.ForgetShop();
            ShopManager.StoreSource = () => new StoreClient(new PurchaseService());
            ShopWorld.ClearPending();
            TestAds.Reset();
            FlurryPlugin.Init("analytics-key", false, "1.0");
            FlurryPlugin.ClearTimedEvents();
            log.Clear();
            GameTouches.ReleaseAll();
            Clock.RunFor(0.5f);
        }

        [TearDown]
        public void WorldBack()
        {
            GameTouches.ReleaseAll();
            popups.CloseAll();
            foreach (string name in new[] { PopupManager.MessagePopupName, PopupManager.NoPackPopupName })
            {
                ShowHideItem open = GameObservers.OpenPopup(name);
                if (open != null)
                    open.Hide();
            }
            menus.GetOverlay().Hide();
            DownloadResultHandler.ShowServerError = null;
            ShopWorld.ClearPending();
            ShopWorld.ForgetShop();
            ShopManager.StoreSource = () => StoreClient.Instance;
            PurchaseRecorder.DestroyObjects(IOSPurchaseProvider.CallbackObjectName);
            TestStore.Reset();
            GameSave.SetBool((int)Data.FirstPurchaseReported, false);
            FlurryPlugin.ClearTimedEvents();
            TestAnalytics.Forget();
            TestAds.Reset();
            harness.Dispose();
            isolation.Dispose();
        }

        // The shop open over the store stand-in, which sells the medium pack (60 coins) for $2.99.
        static void OpenShop()
        {
            TestStore.AddProduct("com.nerra.medium", "2.99", "en_US", "Medium", "A sack");
            ShopManager.Init();
            ShopManager.RequestShopItems();
            Clock.WaitUntil(() => ShopManager.Products != null && ShopManager.StoreAvailable &&
                ShopManager.Products.Count == 1 && ShopManager.Products[0].PriceText == "$2.99", 400, "the shop's products");
        }

        static string T(TextId id)
        {
            return LocalizedText.Get(id);
        }

        static MessagePopup OpenMessage
        {
            get { return GameObservers.OpenPopup(PopupManager.MessagePopupName) as MessagePopup; }
        }

        static DetailChoicePopup OpenOffer
        {
            get { return GameObservers.OpenPopup(PopupManager.GearOfferPopupName) as DetailChoicePopup; }
        }

        // Title, message and padded button caption of the open message box; null when none is open.
        static string[] MessageTexts()
        {
            MessagePopup open = OpenMessage;
            return open == null ? null : GameObservers.Texts(open.gameObject).ToArray();
        }

        static string[] Shows(string title, string message, string button)
        {
            return new[] { title, message, Popup.PadText(button) };
        }

        static Gear Boots()
        {
            return new Gear(9, CharacterDatabase.Get()[CharacterType.Fighter2]);
        }

        static string[] OfferAnalytics()
        {
            return TestAds.AnalyticsRecord().Where(line => line.Contains("gear_offer")).ToArray();
        }

        void TapMessageButton()
        {
            GameTouches.Tap(OpenMessage.button);
        }

        [Test]
        public void ThreeMessagesQueuedInOneFrameShowOneAfterAnotherEachOnceThePreviousClosed()
        {
            Assert.AreEqual(0, GameObservers.QueuedPopups);
            for (int i = 1; i <= 3; ++i)
                popups.QueueMessageTexts("message " + i, "title " + i, "OK", null);
            Assert.AreEqual(3, GameObservers.QueuedPopups);
            for (int i = 1; i <= 3; ++i)
            {
                Clock.RunFor(0.3f);
                Assert.AreEqual(Shows("title " + i, "message " + i, "OK"), MessageTexts(), "message " + i);
                Assert.AreEqual(4 - i, GameObservers.QueuedPopups);
                TapMessageButton();
                Assert.IsFalse(GameObservers.BusyShown, "no handler: no overlay");
            }
            Assert.IsNull(OpenMessage, "the last one closed");
            Assert.AreEqual(0, GameObservers.QueuedPopups);
        }

        // The handler's request waits behind a gate: the overlay stays up, the message on screen stays first in
        // the queue and the next message waits; a second tap meanwhile sends nothing again.
        [Test]
        public void AHandlerThatAnswersAfterTheServerKeepsTheOverlayUpAndTheNextMessageBackUntilThen()
        {
            StandInGate gate = new StandInGate();
            server.QueueAnswer("POST", "/users/u-1/value", new StandInAnswer { Body = "", Gate = gate });
            List<DownloadResult> answers = new List<DownloadResult>();
            popups.QueueMessageTexts("Send it?", "Value", "Send", next => DataParser.SendUserValue(5, r =>
            {
                answers.Add(r);
                next();
            }));
            popups.QueueMessageTexts("second", "Next", "OK", null);
            Clock.RunFor(0.3f);
            TapMessageButton();
            Assert.IsTrue(GameObservers.BusyShown);
            Clock.WaitUntil(() => server.Requests.Length == 1, 3000, "the request");
            Clock.RunFor(0.5f);
            TapMessageButton();
            Clock.RunFor(0.5f);
            Assert.IsTrue(GameObservers.BusyShown, "held by the gate");
            Assert.AreEqual(Shows("Value", "Send it?", "Send"), MessageTexts());
            Assert.AreEqual(2, GameObservers.QueuedPopups);
            gate.Open();
            Clock.WaitUntil(() => answers.Count == 1, 3000, "the answer");
            Assert.IsFalse(GameObservers.BusyShown);
            Assert.AreEqual(Shows("Next", "second", "OK"), MessageTexts(), "the next one, not closed by the first's end");
            Assert.AreEqual(1, GameObservers.QueuedPopups);
            Assert.AreEqual(new[] { "POST /users/u-1/value" }, server.Lines, "sent once");
            TapMessageButton();
            Assert.IsNull(OpenMessage);
            Assert.AreEqual(0, GameObservers.QueuedPopups);
        }

        // A 503 with a server message, a server error entry and no connection, each through ShowServerError: the
        // texts the error names, the handler with the box's close.
        [TestCase("server message")]
        [TestCase("error entry")]
        [TestCase("no connection")]
        public void AServerErrorShowsTheTextsOfItsKind(string kind)
        {
            DownloadResult result = null;
            string[] expected;
            if (kind == "no connection")
            {
                result = new DownloadResult(DownloadResult.NoResponse);
                expected = Shows(T(TextId.NoResponseTitle), T(TextId.NoResponseMessage), T(TextId.ButtonOk));
            }
            else
            {
                bool message = kind == "server message";
                server.SetAnswer("POST", "/users/u-1/value", message
                    ? StandInAnswer.Failure(503, "{\"message\":\"Back at noon\"}")
                    : StandInAnswer.Failure(500, "{\"code\":5}"));
                TestHost.BeginLogCapture();
                DataParser.SendUserValue(1, r => result = r);
                // DownloadResult's equality is false against null, so the test goes through object.
                Clock.WaitUntil(() => (object)result != null, 3000, "the answer");
                TestHost.EndLogCapture();
                expected = message
                    ? Shows(T(TextId.ServerMessageTitle), "Back at noon", T(TextId.ButtonOk))
                    : Shows(T(TextId.ErrorCode5Title), T(TextId.ErrorCode5Message), T(TextId.ButtonOk));
            }
            popups.ShowServerError(result, next =>
            {
                log.Add("handler");
                next();
            });
            Clock.RunFor(0.3f);
            Assert.AreEqual(expected, MessageTexts());
            TapMessageButton();
            Assert.AreEqual(new[] { "handler" }, log);
            Assert.IsNull(OpenMessage);
            Assert.AreEqual(0, GameObservers.QueuedPopups);
        }

        [Test]
        public void WithoutAPackThatCoversTheShortfallTheNoticeShowsInsteadOfTheOffer()
        {
            ShopManager.Products = new List<StoreProduct> { new StoreProduct("small", "coins.small", "com.nerra.small", "", "", "", 20, true) };
            popups.ShowGearOffer("Boots", -50, () => log.Add("purchased"), null, Boots());
            Clock.RunFor(0.3f);
            Assert.IsNull(OpenOffer);
            ItemMessagePopup notice = GameObservers.OpenPopup(PopupManager.NoPackPopupName) as ItemMessagePopup;
            Assert.IsNotNull(notice);
            Assert.AreEqual(Shows(T(TextId.NoPackTitle), T(TextId.NoPackMessage), T(TextId.ResultSuccess)),
                GameObservers.Texts(notice.gameObject).ToArray());
            Assert.IsTrue(notice.itemGroup.activeSelf, "the gear's picture");
            Assert.AreEqual(new[] { "event gear_offer_no_pack {gear: Feet9}" }, OfferAnalytics());
            Assert.AreEqual(0, GameObservers.QueuedPopups);
            GameTouches.Tap(notice.button);
            Assert.IsNull(GameObservers.OpenPopup(PopupManager.NoPackPopupName));
            Assert.IsEmpty(log);
        }

        // The offer as shown: caption, texts 80 and 77 (shortfall, amount, price), the price, text 82.
        static void AssertOfferTexts(DetailChoicePopup offer)
        {
            Assert.IsNotNull(offer, "the offer is open");
            Assert.AreEqual("Boots", offer.headerLabel.text);
            Assert.AreEqual(T(TextId.OfferTitle), offer.textLabel.text);
            Assert.AreEqual(string.Format(T(TextId.OfferDetail), 50, 60, "$2.99"), offer.detailLabel.text);
            Assert.AreEqual("$2.99", offer.iconCaptionLabel.text);
            Assert.AreEqual(T(TextId.OfferBuy), offer.captionLabel.text);
        }

        [Test]
        public void AValidatedPurchaseRunsOnPurchasedBeforeTheOfferClosesAndEndsTheEventsWithSuccess()
        {
            OpenShop();
            server.SetAnswer("POST", ReceiptPath, StandInAnswer.Ok("{\"accepted\":true}"));
            int coins = UserManager.CurrentUser.coins;
            popups.ShowGearOffer("Boots", -50, () => log.Add("purchased, offer open " + (OpenOffer != null)), null, Boots());
            Clock.RunFor(0.3f);
            DetailChoicePopup offer = OpenOffer;
            AssertOfferTexts(offer);
            Assert.AreEqual(new[] { "timed start gear_offer {gear: Feet9}" }, OfferAnalytics());
            GameTouches.Tap(offer.secondButton);
            Assert.IsTrue(GameObservers.BusyShown, "the overlay while the store and the server work");
            Clock.WaitUntil(() => log.Count > 0, 600, "the purchase");
            Assert.AreEqual(new[] { "purchased, offer open True" }, log);
            Assert.IsNull(OpenOffer, "closed after on-purchased");
            Assert.IsFalse(GameObservers.BusyShown);
            Assert.AreEqual(coins + 60, UserManager.CurrentUser.coins);
            Assert.AreEqual(new[]
            {
                "timed start gear_offer {gear: Feet9}",
                "timed end gear_offer {context: offer_popup, gear: Feet9, result: ResultSuccess}",
                "event gear_offer_purchased {context: offer_popup, gear: Feet9, result: ResultSuccess}",
            }, OfferAnalytics());
            string[] purchase = TestAds.AnalyticsRecord().Where(line => line.Contains(" PackPurchase ")).ToArray();
            Assert.AreEqual(new[]
            {
                "timed start PackPurchase {label: $2.99, source: OfferPopup}",
                "timed end PackPurchase {outcome: Confirmed}",
            }, purchase);

            // The next offer's event starts afresh.
            popups.ShowGearOffer("Boots", -50, null, null, Boots());
            Assert.AreEqual("timed start gear_offer {gear: Feet9}", OfferAnalytics().Last());
        }

        [Test]
        public void TheStoresCancelHidesTheOverlayAndLeavesTheOfferOpenForAnotherTry()
        {
            OpenShop();
            TestStore.SetPurchaseOutcome("com.nerra.medium", 2, 2);
            popups.ShowGearOffer("Boots", -50, () => log.Add("purchased"), null, Boots());
            Clock.RunFor(0.3f);
            GameTouches.Tap(OpenOffer.secondButton);
            Clock.WaitUntil(() => !GameObservers.BusyShown, 600, "the store's answer");
            Clock.RunFor(0.3f);
            AssertOfferTexts(OpenOffer);
            Assert.IsEmpty(log);
            Assert.IsNull(OpenMessage);
            Assert.AreEqual("timed end gear_offer {context: offer_popup, gear: Feet9, result: ServerFailedMessage}",
                OfferAnalytics().Last());
            Assert.Contains("timed end PackPurchase {outcome: NotValidated}", TestAds.AnalyticsRecord());

            // One subscription per purchase: the second try is answered once.
            TestStore.SetPurchaseOutcome("com.nerra.medium", 2, 2);
            GameTouches.Tap(OpenOffer.secondButton);
            Clock.WaitUntil(() => !GameObservers.BusyShown, 600, "the second answer");
            Assert.AreEqual(2, TestAds.AnalyticsRecord().Count(line => line == "timed end PackPurchase {outcome: NotValidated}"));
            Assert.IsNotNull(OpenOffer);
        }

        // A 503 is retryable: the offer closes and the pending-purchase message shows; a 500 is not: the offer
        // closes and the common error popup shows the server error.
        [TestCase(503)]
        [TestCase(500)]
        public void AValidationThatFailsClosesTheOfferAndShowsWhyItFailed(int status)
        {
            OpenShop();
            server.SetAnswer("POST", ReceiptPath, StandInAnswer.Failure(status, ""));
            DownloadResultHandler.ShowServerError = r => popups.ShowServerError(r, null);
            popups.ShowGearOffer("Boots", -50, () => log.Add("purchased"), null, Boots());
            Clock.RunFor(0.3f);
            TestHost.BeginLogCapture();
            GameTouches.Tap(OpenOffer.secondButton);
            Clock.WaitUntil(() => !GameObservers.BusyShown, 600, "the validation");
            TestHost.EndLogCapture();
            Clock.RunFor(0.3f);
            Assert.IsNull(OpenOffer);
            Assert.IsEmpty(log);
            Assert.AreEqual(status == 503
                ? Shows(T(TextId.PurchasePendingTitle), T(TextId.PurchasePendingMessage), T(TextId.PurchasePendingButton))
                : Shows(T(TextId.ServerFailedTitle), T(TextId.ServerFailedMessage), T(TextId.ButtonOk)), MessageTexts());
            Assert.AreEqual("timed end gear_offer {context: offer_popup, gear: Feet9, result: ServerFailedMessage}",
                OfferAnalytics().Last());
            Assert.Contains("timed end PackPurchase {outcome: Rejected}", TestAds.AnalyticsRecord());
            Assert.AreEqual(1, ShopManager.PendingReceiptCount(), "kept for a later validation");
        }

        // Before the store has started the shop refuses the purchase inside the call: the answer still comes.
        [Test]
        public void APurchaseTheShopRefusesAtOnceClosesTheOfferAndShowsTheFailure()
        {
            ShopManager.Products = new List<StoreProduct> { new StoreProduct("medium", "coins.medium", "com.nerra.medium", "", "", "", 60, true) };
            ShopManager.Products[0].PriceText = "$2.99";
            popups.ShowGearOffer("Boots", -50, () => log.Add("purchased"), null, Boots());
            Clock.RunFor(0.3f);
            TestHost.BeginLogCapture();
            GameTouches.Tap(OpenOffer.secondButton);
            TestHost.EndLogCapture();
            Assert.IsFalse(GameObservers.BusyShown);
            Assert.IsNull(OpenOffer);
            Clock.RunFor(0.3f);
            Assert.AreEqual(Shows(T(TextId.PurchaseFailedTitle), T(TextId.PurchaseFailedMessage), T(TextId.PurchaseFailedButton)),
                MessageTexts());
            Assert.IsEmpty(log);
        }

        // Cancelling runs the cancel handler behind the overlay; the offer closes through its continuation. With an
        // empty queue nothing else changes; with queued messages the one on screen goes and the next shows.
        [TestCase(0)]
        [TestCase(2)]
        public void CancellingTheOfferRunsTheCancelHandlerAndAdvancesTheQueueOnlyWhenItHasEntries(int queued)
        {
            OpenShop();
            for (int i = 1; i <= queued; ++i)
                popups.QueueMessageTexts("message " + i, "title " + i, "OK", null);
            Action later = null;
            popups.ShowGearOffer("Boots", -50, null, next =>
            {
                log.Add("cancel");
                later = next;
            }, Boots());
            Clock.RunFor(0.3f);
            GameTouches.Tap(OpenOffer.firstButton);
            Assert.AreEqual(new[] { "cancel" }, log);
            Assert.IsTrue(GameObservers.BusyShown);
            Assert.IsNotNull(OpenOffer, "open until the handler goes on");
            later();
            Clock.RunFor(0.3f);
            Assert.IsFalse(GameObservers.BusyShown);
            Assert.IsNull(OpenOffer);
            Assert.AreEqual("timed end gear_offer {context: offer_popup, gear: Feet9, result: ServerFailedMessage}",
                OfferAnalytics().Last());
            if (queued == 0)
            {
                Assert.AreEqual(0, GameObservers.QueuedPopups);
                Assert.IsNull(OpenMessage);
            }
            else
            {
                Assert.AreEqual(1, GameObservers.QueuedPopups);
                Assert.AreEqual(Shows("title 2", "message 2", "OK"), MessageTexts());
            }
        }

        [Test]
        public void CloseAllHidesThePopupsAndEmptiesTheQueueSoTheNextMessageShows()
        {
            popups.QueueMessageTexts("first", "One", "OK", null);
            popups.QueueMessageTexts("second", "Two", "OK", null);
            popups.ShowChoice("Sure?", "Choice", "No", "Yes", null, null);
            Clock.RunFor(0.3f);
            Assert.IsNotNull(GameObservers.OpenPopup(PopupManager.ChoicePopupName));
            popups.CloseAll();
            Clock.Step();
            Assert.IsNull(OpenMessage);
            Assert.IsNull(GameObservers.OpenPopup(PopupManager.ChoicePopupName));
            Assert.AreEqual(0, GameObservers.QueuedPopups);
            popups.QueueMessage("third", null, (int)TextId.NoResponseTitle, (int)TextId.ButtonOk);
            Clock.RunFor(0.3f);
            Assert.AreEqual(Shows(T(TextId.NoResponseTitle), "third", T(TextId.ButtonOk)), MessageTexts());
        }

        [Test]
        public void TheChoiceRunsTheHandlerOfTheButtonTapped()
        {
            ChoicePopup choice = popups.ShowChoice("Sure?", "Choice", "No", "Yes",
                next => { log.Add("first"); next(); }, next => { log.Add("second"); next(); });
            Clock.RunFor(0.3f);
            Assert.AreEqual(Shows("Choice", "Sure?", "No").Concat(new[] { Popup.PadText("Yes") }).ToArray(),
                GameObservers.Texts(choice.gameObject).ToArray());
            GameTouches.Tap(choice.secondButton);
            Assert.AreEqual(new[] { "second" }, log);
            Assert.IsNull(GameObservers.OpenPopup(PopupManager.ChoicePopupName));
            Assert.AreEqual(0, GameObservers.QueuedPopups, "past the queue");
        }
        // The further screens from their prefabs, each answering a tap as its kind does.
        [Test]
        public void TheFurtherScreensShowWithTheirArgumentsAndAnswerTheirButtons()
        {
            PriceChoicePopup price = popups.ShowPriceChoice("Unlock it?", "Fighter", "coin", 250, "Buy", "No",
                next => { log.Add("buy"); next(); }, null);
            Clock.RunFor(0.3f);
            Assert.AreEqual(new[] { "Fighter", "Unlock it?", "250", Popup.PadText("No"), Popup.PadText("Buy") },
                GameObservers.Texts(price.gameObject).ToArray());
            GameTouches.Tap(price.secondButton);
            Assert.AreEqual(new[] { "buy" }, log);
            Assert.IsNull(GameObservers.OpenPopup(PopupManager.PriceChoicePopupName));

            int coins = UserManager.CurrentUser.coins;
            RewardCountPopup reward = popups.ShowRewardCount("Well done", 30, "Take", next => { log.Add("counted"); next(); });
            Clock.RunFor(0.3f);
            GameTouches.Tap(reward.button);
            Clock.WaitUntil(() => log.Count == 2, 400, "the count");
            Assert.AreEqual(coins + 30, UserManager.CurrentUser.coins);
            Assert.IsNull(GameObservers.OpenPopup(PopupManager.RewardCountPopupName));

            PausePopup pause = popups.ShowPause(true);
            Assert.IsTrue(GameObservers.GamePaused);
            GameTouches.Tap(pause.resumeButton);
            Assert.IsFalse(GameObservers.GamePaused);
            Assert.IsNull(GameObservers.OpenPopup(PopupManager.PausePopupName));
        }
    }
}

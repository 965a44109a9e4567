using System;
using System.Collections.Generic;
using System.Linq;
using InAppPurchase;
using InAppPurchase.Internal;
using Nerra.Tests.GameScripts.Purchases;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.GameContent;
using Nerra.Tests.Scripts.Hosted.Harness;
using Nerra.Tools.GameServer;
using NerraEngine;
using NUnit.Framework;
using Vintar.Plugins;
using Clock = Nerra.Tests.Scripts.Hosted.Harness.GameClock;

namespace Nerra.Tests.Scripts.Hosted.Menus
{
    // The shop's offer screen over the game's menus and popups, the shop and the game-server stand-in for the
    // catalogue and the receipt check. The store (a store client and purchase service of the test's own over the
    // store stand-in) starts only with a catalogue the stand-in answers; before that a purchase is refused at
    // once. A host of its own: the service object lives on.
    [TestFixture]
    [Category("OwnHost")]
    public class ShopOfferScreenTests : GameMenusFixture
    {
        ShopWorld shop;
        GameObject root;
        ShopOfferScreen screen;
        int closedCount;

        [SetUp]
        public void AScreen()
        {
            shop = new ShopWorld();
            ShopManager.Init();
            root = new GameObject("shop root");
            root.AddComponent<UIPanel>();
            GameObject go = new GameObject("shop offer");
            go.transform.parent = root.transform;
            go.SetActive(false);
            go.AddComponent<UIWidget>().SetSize(600, 800);
            screen = go.AddComponent<ShopOfferScreen>();
            screen.offerList = Child("offers", go.transform).AddComponent<ProductListView>();
            screen.busyIndicator = Child("busy", go.transform);
            Child(ShopOfferScreen.SpinnerChildName, screen.busyIndicator.transform).AddComponent<ShowHideBehaviour>();
            screen.statusLabel = Child("status", go.transform).AddComponent<UITextWidget>();
            screen.pendingNotice = Child("pending", go.transform);
            screen.pendingLabel = Child("pending text", screen.pendingNotice.transform).AddComponent<UITextWidget>();
            screen.titleLabel = Child("title", go.transform).AddComponent<UITextWidget>();
            screen.infoLabel = Child("info", go.transform).AddComponent<UITextWidget>();
            screen.retryButton = Child("retry", go.transform);
            go.SetActive(true);
            screen.Initialize();
            closedCount = 0;
            screen.AddClosedHandler(() => ++closedCount);
            Clock.RunFor(0.1f);
        }

        [TearDown]
        public void DropScreen()
        {
            menus.Popups.CloseAll();
            ShowHideItem open = GameObservers.OpenPopup(PopupManager.MessagePopupName);
            if (open != null)
                open.Hide();
            menus.GetOverlay().Hide();
            NerraEngine.Object.DestroyImmediate(root);
            shop.Dispose();
        }

        static GameObject Child(string name, Transform parent)
        {
            GameObject go = new GameObject(name);
            go.transform.parent = parent;
            return go;
        }

        static void AddPending(string transaction)
        {
            Assert.IsTrue(PendingReceiptStore.Add(new ReceiptData("coins.small", "com.nerra.small", transaction, "",
                "receipt-" + transaction, 20)));
        }

        static List<StoreProduct> Offers(int count)
        {
            List<StoreProduct> offers = new List<StoreProduct>();
            for (int i = 0; i < count; ++i)
            {
                StoreProduct offer = new StoreProduct("pack" + i, "coins.pack" + i, "com.nerra.pack" + i, "Pack " + i,
                    "", "", 20 * (i + 1), true);
                offer.PriceText = "$" + i + ".99";
                offers.Add(offer);
            }
            return offers;
        }

        int CatalogueRequests()
        {
            return shop.Server.Requests.Count(r => r.Method == "GET" && r.Path == ShopWorld.CataloguePath);
        }

        bool Busy
        {
            get { return screen.busyIndicator.activeSelf; }
        }

        List<StoreProduct> Listed()
        {
            return screen.offerList.adapter.products;
        }

        static MessagePopup Box()
        {
            return (MessagePopup)GameObservers.OpenPopup(PopupManager.MessagePopupName);
        }

        // Shown, and the server's failed answer to the opening's catalogue request handled.
        void Open()
        {
            screen.Show();
            Clock.WaitUntil(() => !Busy, 400, "the first catalogue answer");
        }

        [Test]
        public void OpeningWithTwoUnfinishedPurchasesShowsTheirCountAndStillAsksForTheCatalogue()
        {
            AddPending("t-1");
            AddPending("t-2");
            screen.Show();
            Assert.AreEqual(LocalizedText.Get(TextId.ShopOfferTitle), screen.titleLabel.text);
            Assert.AreEqual(LocalizedText.Get(TextId.ShopOfferInfo), screen.infoLabel.text);
            Assert.IsTrue(screen.pendingNotice.activeSelf);
            Assert.AreEqual(PlaceholderText.Fill(LocalizedText.Get(TextId.ShopPendingCount), "2"), screen.pendingLabel.text);
            Assert.IsFalse(Busy, "no spinner");
            Assert.IsFalse(screen.spinner.gameObject.activeSelf);
            Assert.IsFalse(GameObservers.BusyShown);
            Clock.WaitUntil(() => CatalogueRequests() == 1, 400, "the catalogue request");
            Clock.RunFor(0.3f);
            Assert.AreEqual(0, screen.offerList.GetCount(), "the list stays empty");
            Assert.IsTrue(screen.pendingNotice.activeSelf, "the notice stays");
            Assert.IsFalse(screen.statusLabel.gameObject.activeSelf);
        }

        [Test]
        public void AFailedCatalogueFromTheServerShowsTheFailureText()
        {
            screen.Show();
            Assert.IsTrue(Busy, "waiting for the catalogue");
            Assert.IsTrue(screen.spinner.gameObject.activeSelf);
            Assert.IsTrue(GameObservers.BusyShown, "the busy overlay");
            Clock.WaitUntil(() => !Busy, 400, "the catalogue answer");
            Assert.IsTrue(screen.statusLabel.gameObject.activeSelf);
            Assert.AreEqual(LocalizedText.Get(TextId.ShopCatalogueFailed), screen.statusLabel.text);
            Assert.IsFalse(GameObservers.BusyShown);
            Assert.IsFalse(screen.pendingNotice.activeSelf);
        }

        static readonly object[] Catalogues =
        {
            // ok, offers given, listed, status shown
            new object[] { true, 3, 3, false },
            new object[] { true, -1, 0, true },
            new object[] { false, -1, 0, true },
            new object[] { true, 0, 0, false },
        };

        [TestCaseSource("Catalogues")]
        public void ACatalogueAnswerListsItsOffersOrShowsTheFailureText(bool ok, int given, int listed, bool status)
        {
            Open();
            screen.OnCatalogue(ok, given < 0 ? null : Offers(given));
            Assert.AreEqual(listed, screen.offerList.GetCount());
            Assert.AreEqual(status, screen.statusLabel.gameObject.activeSelf);
            Assert.IsFalse(Busy);
        }

        static readonly object[] Outcomes =
        {
            // code, result, offers listed, a box with this title (null: none), closed, catalogue asked again
            new object[] { ShopManager.InAppPurchaseResult.Cancelled, DownloadResult.Success, 3, null, 0, false },
            new object[] { ShopManager.InAppPurchaseResult.Failed, DownloadResult.Success, 3, TextId.PurchaseFailedTitle, 0, false },
            new object[] { ShopManager.InAppPurchaseResult.Answered, DownloadResult.Success, 3, null, 0, false },
            new object[] { ShopManager.InAppPurchaseResult.Answered, DownloadResult.NoResponse, 3, TextId.PurchasePendingTitle, 0, false },
            new object[] { ShopManager.InAppPurchaseResult.Cancelled, DownloadResult.Success, 0, null, 0, true },
        };

        [TestCaseSource("Outcomes")]
        public void APurchaseOutcomeEndsTheBusyStateWithItsBox(ShopManager.InAppPurchaseResult code,
            DownloadResult result, int listed, object title, int closed, bool askedAgain)
        {
            Open();
            screen.OnCatalogue(true, Offers(listed));
            screen.SetBusy(true);
            screen.OnPurchaseResult("com.nerra.pack0", "", code, result);
            Assert.AreEqual(askedAgain, Busy, "busy again only while the catalogue is asked again");
            Clock.RunFor(0.3f);
            if (askedAgain)
                Clock.WaitUntil(() => CatalogueRequests() == 2, 400, "the second catalogue request");
            else
                Assert.AreEqual(1, CatalogueRequests());
            Assert.AreEqual(listed, screen.offerList.GetCount(), "the offers stay");
            MessagePopup box = Box();
            Assert.AreEqual(title != null, box != null, "a box");
            if (box != null)
                Assert.AreEqual(LocalizedText.Get((TextId)title), box.textLabel.text);
            Assert.AreEqual(closed, closedCount);
        }

        static readonly object[] Receipts =
        {
            // the receipt check's answer, coins credited, the pending box, unfinished purchases after
            new object[] { 200, 60, false, 0 },
            new object[] { 503, 0, true, 1 },
        };

        // The stand-in's catalogue listed with the store's prices, an offer bought, its receipt checked once.
        [TestCaseSource("Receipts")]
        public void AnOfferBoughtFromTheListReachesTheReceiptCheck(int status, int credited, bool pendingBox, int left)
        {
            TestStore.AddProduct("com.nerra.small", "0.99", "en_US", "Small", "A bag");
            TestStore.AddProduct("com.nerra.medium", "2.99", "en_US", "Medium", "A sack");
            TestStore.AddProduct("com.nerra.large", "4.99", "en_US", "Large", "A chest");
            shop.Server.SetAnswer("GET", ShopWorld.CataloguePath, StandInAnswer.Ok(ShopWorld.ThreePacks));
            shop.Server.SetAnswer("POST", ShopWorld.ReceiptPath, status == 200 ? StandInAnswer.Ok("{\"accepted\":true}")
                : StandInAnswer.Failure(status, ""));
            screen.Show();
            Clock.WaitUntil(() => screen.offerList.GetCount() == 3 && !Busy, 400, "the listed offers");
            Assert.AreEqual("com.nerra.small=$0.99,com.nerra.medium=$2.99,com.nerra.large=$4.99",
                string.Join(",", Listed().Select(p => p.ProductId + "=" + p.PriceText).ToArray()));
            int coins = UserManager.CurrentUser.coins;
            TestHost.BeginLogCapture();
            screen.OnOfferTapped(Listed()[1]);
            Assert.IsTrue(Busy, "waiting for the purchase");
            Assert.IsTrue(GameObservers.BusyShown);
            Clock.WaitUntil(() => !Busy, 400, "the purchase's end");
            Clock.RunFor(0.3f);
            TestHost.EndLogCapture();
            Assert.AreEqual(1, shop.Server.Lines.Count(line => line == "POST " + ShopWorld.ReceiptPath), "one receipt check");
            Assert.AreEqual(coins + credited, UserManager.CurrentUser.coins);
            Assert.AreEqual(left, ShopManager.PendingReceiptCount());
            MessagePopup box = Box();
            Assert.AreEqual(pendingBox, box != null, "the pending box");
            if (box != null)
                Assert.AreEqual(LocalizedText.Get(TextId.PurchasePendingTitle), box.textLabel.text);
            Assert.AreEqual(left > 0, screen.pendingNotice.activeSelf, "the count of unfinished purchases");
            Assert.AreEqual(0, closedCount);
        }

        [Test]
        public void ANonRetryableServerAnswerToAPurchaseClosesTheScreen()
        {
            Open();
            screen.OnCatalogue(true, Offers(2));
            screen.OnPurchaseResult("com.nerra.pack0", "", ShopManager.InAppPurchaseResult.Answered, DownloadResult.ClientOutdated);
            Assert.AreEqual(1, closedCount);
            Assert.IsFalse(screen.gameObject.activeSelf);
            Assert.AreEqual(0, screen.offerList.GetCount());
        }

        [Test]
        public void ATapOnAnOfferTheStoreRefusesEndsNotBusyWithTheFailureBox()
        {
            Open();
            screen.OnCatalogue(true, Offers(3));
            screen.OnOfferTapped(Offers(3)[1]);
            Assert.IsFalse(Busy, "a refusal inside the purchase call does not leave the screen waiting");
            Assert.IsFalse(GameObservers.BusyShown);
            Clock.RunFor(0.3f);
            MessagePopup box = Box();
            Assert.IsNotNull(box);
            Assert.AreEqual(LocalizedText.Get(TextId.PurchaseFailedTitle), box.textLabel.text);
        }

        [Test]
        public void AHiddenScreenAnswersOnlyTheEndOfAPurchaseItStarted()
        {
            Open();
            screen.OnCatalogue(true, Offers(2));
            screen.Hide();
            screen.OnPurchaseResult("com.nerra.pack0", "", ShopManager.InAppPurchaseResult.Failed, DownloadResult.Success);
            Clock.RunFor(0.3f);
            Assert.IsNull(Box(), "another purchase's end shows no box of this screen");
            screen.Show();
            screen.OnCatalogue(true, Offers(2));
            screen.OnOfferTapped(Offers(2)[0]);
            Clock.RunFor(0.3f);
            Assert.IsNotNull(Box(), "its own purchase's end");
        }

        [Test]
        public void RetryWithoutAnUnfinishedPurchaseDoesNothing()
        {
            Open();
            screen.OnCatalogue(true, Offers(1));
            UIInputHooks.FindOrAdd(screen.retryButton).onSignal2(screen.retryButton);
            Assert.IsFalse(Busy);
            Assert.IsFalse(GameObservers.BusyShown);
            AddPending("t-9");
            UIInputHooks.FindOrAdd(screen.retryButton).onSignal2(screen.retryButton);
            Assert.IsTrue(Busy, "waiting for the receipt check");
            Clock.WaitUntil(() => !Busy, 400, "the receipt check's answer");
        }
    }
}

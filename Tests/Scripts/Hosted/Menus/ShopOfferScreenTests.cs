using System;
using System.Collections.Generic;
using System.Linq;
using Nerra.Tests.Scripts.Hosted.GameContent;
using Nerra.Tests.Scripts.Hosted.Harness;
using Nerra.Tools.GameServer;
using NerraEngine;
using NUnit.Framework;
using Clock = Nerra.Tests.Scripts.Hosted.Harness.GameClock;

namespace Nerra.Tests.Scripts.Hosted.Menus
{
    // The shop's offer screen over the game's menus and popups, the shop and the game-server stand-in for the
    // catalogue. No store is started: a purchase is refused at once. A host of its own: the service object
    // lives on.
    [TestFixture]
    [Category("OwnHost")]
    public class ShopOfferScreenTests
    {
        const string CataloguePath = "/shop/catalogue";

        MenuScreenManager menus;
        GameIsolation isolation;
        HarnessServer harness;
        GameObject root;
        ShopOfferScreen screen;
        int closedCount;

        [TestFixtureSetUp]
        public void TheGameStartsUp()
        {
            Time.timeScale = 1;
            menus = GameRig.Start();
        }

        [TestFixtureTearDown]
        public void SurfaceBack()
        {
            ShellSurface.Restore();
        }

        [SetUp]
        public void AScreen()
        {
            isolation = GameIsolation.Begin();
            harness = new HarnessServer();
            harness.Server.DefaultAnswer = StandInAnswer.Failure(500, "");
            ClearPending();
            ForgetShop();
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
            ClearPending();
            ForgetShop();
            harness.Dispose();
            isolation.Dispose();
        }

        static GameObject Child(string name, Transform parent)
        {
            GameObject go = new GameObject(name);
            go.transform.parent = parent;
            return go;
        }

        static void ForgetShop()
        {
            ShopManager.Catalogue = null;
            ShopManager.Validator = null;
            ShopManager.Store = null;
            ShopManager.Products = null;
            ShopManager.StoreAvailable = false;
            ShopManager.PurchaseInProgress = false;
        }

        static void ClearPending()
        {
            while (PendingReceiptStore.First != null)
                Assert.IsTrue(PendingReceiptStore.Remove(PendingReceiptStore.First.TransactionId));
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
            return harness.Server.Requests.Count(r => r.Method == "GET" && r.Path == CataloguePath);
        }

        bool Busy
        {
            get { return screen.busyIndicator.activeSelf; }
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

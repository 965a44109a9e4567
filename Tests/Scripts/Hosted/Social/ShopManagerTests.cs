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
using Vintar.Plugins;
using Vintar.Plugins.Flurry;
using NUnit.Framework;
using Clock = Nerra.Tests.Scripts.Hosted.Harness.GameClock;

namespace Nerra.Tests.Scripts.Hosted.Social
{
    // The shop over the real store path (a store client and purchase service of the test's own, the iOS provider,
    // the bridge and the store stand-in) and the game-server stand-in for the catalogue and the receipt check, in a
    // home of the test's own with the fixtures' account (100 coins) signed in.
    [TestFixture]
    public class ShopManagerTests
    {
        const long Second = 10000000L;

        GameIsolation isolation;
        HarnessServer harness;
        GameServerStandIn server;
        Func<long> clockBefore;
        long now = 630000000000000000L;
        readonly List<string> finished = new List<string>();
        readonly List<DownloadResult> results = new List<DownloadResult>();
        readonly List<string> loaded = new List<string>();

        [SetUp]
        public void OwnWorld()
        {
            Time.timeScale = 1;
            TestStore.Reset();
            TestHost.DrivenFrameLoop(1, 0.02f);
            PurchaseRecorder.DestroyObjects(IOSPurchaseProvider.CallbackObjectName);
            isolation = GameIsolation.Begin();
            harness = new HarnessServer();
            server = harness.Server;
            server.DefaultAnswer = StandInAnswer.Failure(500, "");
            server.SetAnswer("GET", ShopWorld.CataloguePath, StandInAnswer.Ok(ShopWorld.ThreePacks));
            server.SetAnswer("POST", ShopWorld.ReceiptPath, StandInAnswer.Ok("{\"accepted\":true}"));
            clockBefore = StoreClient.Clock;
            StoreClient.Clock = () => now;
            ShopWorld.ForgetShop();
            ShopManager.StoreSource = () => new StoreClient(new PurchaseService());
            ShopManager.PurchaseFinished += OnFinished;
            ShopManager.ProductsLoaded += OnLoaded;
            finished.Clear();
            results.Clear();
            loaded.Clear();
            ShopWorld.ClearPending();
        }

        [TearDown]
        public void WorldBack()
        {
            ShopManager.PurchaseFinished -= OnFinished;
            ShopManager.ProductsLoaded -= OnLoaded;
            ShopWorld.ClearPending();
            ShopWorld.ForgetShop();
            ShopManager.StoreSource = () => StoreClient.Instance;
            StoreClient.Clock = clockBefore;
            TestAds.SetPlatform(PluginPlatform.IPhonePlayer);
            PurchaseRecorder.DestroyObjects(IOSPurchaseProvider.CallbackObjectName);
            TestStore.Reset();
            harness.Dispose();
            isolation.Dispose();
        }

        void OnFinished(string productId, string detail, ShopManager.InAppPurchaseResult result, DownloadResult download)
        {
            finished.Add((productId ?? "null") + "|" + (detail ?? "null") + "|" + result);
            results.Add(download);
        }

        void OnLoaded(bool success, List<StoreProduct> products)
        {
            loaded.Add(success + " " + (products == null ? "none" :
                string.Join(",", products.Select(p => p.ProductId + "=" + p.PriceText).ToArray())));
        }

        static int Coins
        {
            get { return UserManager.CurrentUser.coins; }
        }

        // Init, the catalogue downloaded and the store's answer: the packs the store sells, priced.
        void OpenShop()
        {
            ShopManager.Init();
            ShopManager.RequestShopItems();
            Clock.WaitUntil(() => loaded.Count > 0, 400, "the shop's products");
        }

        string Buy(string productId, int answers = 1)
        {
            int before = finished.Count;
            ShopManager.Purchase(productId);
            Clock.WaitUntil(() => finished.Count >= before + answers, 400, "the purchase of " + productId);
            return TransactionOf(productId);
        }

        static string TransactionOf(string productId)
        {
            string line = TestStore.Queue().FirstOrDefault(entry => entry.Split(' ')[1] == productId);
            return line == null ? null : line.Split(' ')[0];
        }

        int ReceiptPosts()
        {
            return server.Lines.Count(line => line == "POST " + ShopWorld.ReceiptPath);
        }

        [Test]
        public void TheShopListsThePacksTheStoreSellsWithTheStoresPrices()
        {
            TestStore.AddProduct("com.nerra.large", "4.99", "en_US", "Large", "A chest");
            TestStore.AddProduct("com.nerra.small", "0.99", "en_US", "Small", "A bag");
            OpenShop();
            Assert.AreEqual(new[] { "True com.nerra.small=$0.99,com.nerra.large=$4.99" }, loaded, "catalogue order");
            Assert.IsTrue(ShopManager.StoreAvailable);
            Assert.AreEqual(new[] { "com.nerra.large,com.nerra.medium,com.nerra.small" }, TestStore.ProductsRequests());
            Assert.AreSame(ShopManager.Products[1], ShopManager.FindProduct("com.nerra.large"));
            Assert.IsNull(ShopManager.FindProduct("com.nerra.medium"), "the store does not sell it");
        }

        [Test]
        public void AFailedCatalogueReportsFalseAndNoProducts()
        {
            server.SetAnswer("GET", ShopWorld.CataloguePath, StandInAnswer.Failure(503, ""));
            TestHost.BeginLogCapture();
            OpenShop();
            TestHost.EndLogCapture();
            Assert.AreEqual(new[] { "False none" }, loaded);
            Assert.IsNull(ShopManager.Store, "the store starts with the first catalogue");
        }

        // Stored before it is sent, validated, credited once, removed and closed in the store.
        [Test]
        public void APurchaseOfAListedPackIsStoredValidatedCreditedAndClosed()
        {
            TestStore.AddProduct("com.nerra.medium", "2.99", "en_US", "Medium", "A sack");
            OpenShop();
            int coins = Coins;
            StandInGate gate = new StandInGate();
            server.SetAnswer("POST", ShopWorld.ReceiptPath, new StandInAnswer { Body = "{\"accepted\":true}", Gate = gate });
            ShopManager.Purchase("com.nerra.medium");
            Assert.IsTrue(ShopManager.PurchaseInProgress);
            Clock.WaitUntil(() => ReceiptPosts() == 1, 400, "the receipt's post");
            string transaction = TransactionOf("com.nerra.medium");
            Assert.IsNotNull(transaction);
            Assert.IsFalse(ShopManager.PurchaseInProgress);
            Assert.AreEqual(1, ShopManager.PendingReceiptCount(), "stored while it is checked");
            ReceiptData stored = PendingReceiptStore.First;
            Assert.AreEqual("coins.medium", stored.RewardKey);
            Assert.AreEqual(60, stored.Amount);
            Assert.AreEqual(transaction, stored.TransactionId);
            Assert.AreEqual(Convert.ToBase64String(TestStore.Receipt("com.nerra.medium", transaction)), stored.ReceiptPayload);
            gate.Open();
            Clock.WaitUntil(() => finished.Count > 0, 400, "the validation");
            Assert.AreEqual(new[] { "com.nerra.medium|" + transaction + "|Answered" }, finished);
            Assert.AreEqual(DownloadResult.Success, results[0]);
            Assert.AreEqual(coins + 60, Coins);
            Assert.AreEqual(0, ShopManager.PendingReceiptCount());
            Assert.AreEqual(new string[0], TestStore.Queue());
            Assert.IsFalse(ShopManager.ValidateNextPendingReceipt());
        }

        // A 500 leaves the receipt stored and the transaction open; the next try credits once. A 409 (the
        // server knows the receipt) closes the transaction without a credit.
        [Test]
        public void AFailedValidationKeepsTheReceiptUntilALaterOneAndAKnownReceiptClosesWithoutCredit()
        {
            TestStore.AddProduct("com.nerra.large", "4.99", "en_US", "Large", "A chest");
            TestStore.AddProduct("com.nerra.small", "0.99", "en_US", "Small", "A bag");
            OpenShop();
            int coins = Coins;
            server.QueueAnswer("POST", ShopWorld.ReceiptPath, StandInAnswer.Failure(500, ""));
            TestHost.BeginLogCapture();
            string transaction = Buy("com.nerra.large");
            TestHost.EndLogCapture();
            Assert.AreEqual(new[] { "com.nerra.large|" + transaction + "|Answered" }, finished);
            Assert.AreEqual(500, results[0].HttpStatus);
            Assert.AreEqual(coins, Coins);
            Assert.AreEqual(1, ShopManager.PendingReceiptCount());
            Assert.AreEqual(new[] { transaction + " com.nerra.large 1" }, TestStore.Queue());

            Assert.IsTrue(ShopManager.ValidateNextPendingReceipt());
            Clock.WaitUntil(() => finished.Count > 1, 400, "the second validation");
            Assert.AreEqual(DownloadResult.Success, results[1]);
            Assert.AreEqual(coins + 100, Coins, "credited once");
            Assert.AreEqual(0, ShopManager.PendingReceiptCount());
            Assert.AreEqual(new string[0], TestStore.Queue());
            Assert.AreEqual(2, ReceiptPosts());

            server.SetAnswer("POST", ShopWorld.ReceiptPath, StandInAnswer.Failure(409, "{\"code\":7,\"message\":\"known\"}"));
            TestHost.BeginLogCapture();
            string known = Buy("com.nerra.small");
            TestHost.EndLogCapture();
            Assert.AreEqual(coins + 100, Coins, "no credit for a known receipt");
            Assert.AreEqual(0, ShopManager.PendingReceiptCount());
            Assert.AreEqual(new string[0], TestStore.Queue(), "closed: " + known);
        }

        // A purchase of a pack the store did not list waits in memory; once a store answer lists the pack the
        // receipt is stored and validated from there. The store telling of one transaction twice stores it once.
        [Test]
        public void AResultForAnUnlistedPackIsReportedFailedAndValidatedOnceTheStoreListsIt()
        {
            TestStore.AddProduct("com.nerra.small", "0.99", "en_US", "Small", "A bag");
            OpenShop();
            int coins = Coins;
            TestStore.PushTransaction("com.nerra.medium", "2000000000000001", 1, 0);
            Clock.WaitUntil(() => finished.Count > 0, 400, "the unlisted purchase");
            Assert.AreEqual(new[] { "com.nerra.medium|null|Failed" }, finished, "the iOS store sends no extra text");
            Assert.AreEqual(DownloadResult.Failed, results[0]);
            Assert.AreEqual(1, ShopManager.UnmatchedReceipts.Count);
            Assert.AreEqual(0, ShopManager.PendingReceiptCount());

            // A minute later the store sells the pack too.
            TestStore.AddProduct("com.nerra.medium", "2.99", "en_US", "Medium", "A sack");
            now += 61 * Second;
            loaded.Clear();
            ShopManager.RequestShopItems();
            Clock.WaitUntil(() => loaded.Count > 0, 400, "the second store answer");
            Assert.AreEqual(0, ShopManager.UnmatchedReceipts.Count);
            Assert.AreEqual(1, ShopManager.PendingReceiptCount());
            Assert.AreEqual("coins.medium", PendingReceiptStore.First.RewardKey);
            Assert.AreEqual(60, PendingReceiptStore.First.Amount);

            TestStore.PushTransaction("com.nerra.medium", "2000000000000001", 1, 0);
            Clock.RunFor(0.2f);
            Assert.AreEqual(1, ShopManager.PendingReceiptCount(), "stored once");
            Assert.AreEqual(0, ReceiptPosts(), "no purchase was under way");

            Assert.IsTrue(ShopManager.ValidateNextPendingReceipt());
            Clock.WaitUntil(() => finished.Count > 1, 400, "the validation");
            Assert.AreEqual(coins + 60, Coins);
            Assert.AreEqual(0, ShopManager.PendingReceiptCount());
        }

        // The store's failure codes 1, 2 and 4 are reported as they are, with no receipt.
        [TestCase(0, ShopManager.InAppPurchaseResult.Failed)]
        [TestCase(2, ShopManager.InAppPurchaseResult.Cancelled)]
        [TestCase(5, ShopManager.InAppPurchaseResult.NotOffered)]
        public void AFailedPaymentIsReportedWithItsCodeAndStoresNothing(int storeError, ShopManager.InAppPurchaseResult result)
        {
            TestStore.AddProduct("com.nerra.small", "0.99", "en_US", "Small", "A bag");
            TestStore.SetPurchaseOutcome("com.nerra.small", 2, storeError);
            OpenShop();
            Buy("com.nerra.small");
            Assert.AreEqual(new[] { "com.nerra.small|null|" + result }, finished);
            Assert.AreEqual(DownloadResult.Failed, results[0]);
            Assert.IsFalse(ShopManager.PurchaseInProgress);
            Assert.AreEqual(0, ShopManager.PendingReceiptCount());
            Assert.AreEqual(0, ReceiptPosts());
        }

        // A purchase the store does not take at all is reported failed at once instead of being waited for.
        [Test]
        public void APurchaseTheStoreRefusesIsReportedAtOnce()
        {
            TestHost.BeginLogCapture();
            ShopManager.Purchase("com.nerra.small");
            TestHost.EndLogCapture();
            Assert.AreEqual(new[] { "com.nerra.small||Failed" }, finished, "before the store started");
            TestStore.AddProduct("com.nerra.small", "0.99", "en_US", "Small", "A bag");
            OpenShop();
            TestStore.SetCanMakePayments(false);
            TestHost.BeginLogCapture();
            ShopManager.Purchase("com.nerra.small");
            TestHost.EndLogCapture();
            Assert.AreEqual(2, finished.Count);
            Assert.IsFalse(ShopManager.PurchaseInProgress);
        }

        [Test]
        public void ThePackOfferedForAShortfallLeavesTheLeastPositiveRemainder()
        {
            var cases = new[]
            {
                new { amounts = new[] { 20, 60, 100 }, shortfall = -50, offered = 60 },
                new { amounts = new[] { 20, 40 }, shortfall = -50, offered = 0 },
                new { amounts = new[] { 100, 60, 60 }, shortfall = -50, offered = 60 },
                new { amounts = new[] { 50, 51 }, shortfall = -50, offered = 51 },
                new { amounts = new int[0], shortfall = -1, offered = 0 },
            };
            foreach (var c in cases)
            {
                ShopManager.Products = c.amounts.Select((amount, i) =>
                    new StoreProduct("p" + i, "r" + i, "id" + i, "", "", "", amount, true)).ToList();
                StoreProduct offered = ShopManager.FindPackFor(c.shortfall);
                string what = string.Join(",", c.amounts.Select(a => a.ToString()).ToArray()) + " for " + c.shortfall;
                Assert.AreEqual(c.offered, offered == null ? 0 : offered.Amount, what);
                if (offered != null)
                    Assert.AreSame(ShopManager.Products.First(p => p.Amount == c.offered), offered, what + ": the earliest");
            }
            ShopManager.Products = null;
            Assert.IsNull(ShopManager.FindPackFor(-50));
            ShopManager.Products = new List<StoreProduct> { new StoreProduct("p", "r", "id", "", "", "", 60, true) };
            Assert.IsTrue(PendingReceiptStore.Add(new ReceiptData("r", "id", "t-1", "", "x", 60)));
            Assert.IsNull(ShopManager.FindPackFor(-50), "a receipt is pending");
        }

        // On Android the store is not asked until it reports that it is available.
        [Test]
        public void OnAndroidTheStoreIsAskedOnlyOnceItReportsAvailability()
        {
            TestAds.SetPlatform(PluginPlatform.AndroidPlayer);
            StoreClient client = null;
            ShopManager.StoreSource = () => client = new StoreClient(new PurchaseService());
            TestHost.BeginLogCapture();
            OpenShopWithoutStoreAnswer();
            Assert.IsNotNull(client);
            Assert.IsFalse(ShopManager.StoreAvailable);
            Assert.AreEqual(0, client.availability.Count, "nothing asked");
            ((IPurchaseListener)client).OnInitialized(true);
            TestHost.EndLogCapture();
            Assert.IsTrue(ShopManager.StoreAvailable);
            Assert.AreEqual(3, client.availability.Count, "the catalogue's packs asked for");
            Assert.AreEqual(0, client.GetProductState("com.nerra.small"));
        }

        void OpenShopWithoutStoreAnswer()
        {
            ShopManager.Init();
            ShopManager.RequestShopItems();
            Clock.WaitUntil(() => ShopManager.Store != null, 400, "the catalogue");
        }

        // Outcome 0 never touches the first-purchase slot; the first outcome 1 or 2 logs the first purchase with
        // the label begun last ("" for none), its source and the journey label, once per installation.
        [TestCase(null, PurchaseAnalytics.PurchaseOutcome.Rejected)]
        [TestCase("$0.99", PurchaseAnalytics.PurchaseOutcome.Confirmed)]
        public void TheFirstCompletedPurchaseIsReportedOnceWithItsLabelSourceAndJourney(string label,
            PurchaseAnalytics.PurchaseOutcome first)
        {
            TestAds.Reset();
            FlurryPlugin.Init("analytics-key", false, "1.0");
            GameSave.SetBool((int)Data.FirstPurchaseReported, false);
            try
            {
                PurchaseAnalytics.Begin("$9.99", PurchaseAnalytics.PurchaseSource.Shop);
                PurchaseAnalytics.End(PurchaseAnalytics.PurchaseOutcome.NotValidated);
                Assert.IsFalse(GameSave.GetBool((int)Data.FirstPurchaseReported));
                PurchaseAnalytics.Begin(label, PurchaseAnalytics.PurchaseSource.OfferPopup);
                PurchaseAnalytics.End(first);
                Assert.IsTrue(GameSave.GetBool((int)Data.FirstPurchaseReported));
                PurchaseAnalytics.Begin("$4.99", PurchaseAnalytics.PurchaseSource.Shop);
                PurchaseAnalytics.End(PurchaseAnalytics.PurchaseOutcome.Confirmed);
                RankData journey = UserManager.CurrentUser.rank;
                string[] record = TestAds.AnalyticsRecord().Where(line => line.Contains("Purchase")).ToArray();
                Assert.AreEqual(new[]
                {
                    "timed start PackPurchase {label: $9.99, source: Shop}",
                    "timed end PackPurchase {outcome: NotValidated}",
                    "timed start PackPurchase {label: " + (label ?? "") + ", source: OfferPopup}",
                    "timed end PackPurchase {outcome: " + first + "}",
                    "event FirstPackPurchase {journey: " + journey.FirstEntry.Count + journey.GetRankTitle() + ", label: " +
                        (label ?? "") + ", source: OfferPopup}",
                    "timed start PackPurchase {label: $4.99, source: Shop}",
                    "timed end PackPurchase {outcome: Confirmed}",
                }, record);
            }
            finally
            {
                GameSave.SetBool((int)Data.FirstPurchaseReported, false);
                TestAnalytics.Forget();
                TestAds.Reset();
            }
        }

        [Test]
        public void AFirstPurchaseWithoutASignedInPlayerReportsAnEmptyJourney()
        {
            TestAds.Reset();
            FlurryPlugin.Init("analytics-key", false, "1.0");
            GameSave.SetBool((int)Data.FirstPurchaseReported, false);
            UserInformation user = UserManager.CurrentUser;
            UserManager.CurrentUser = null;
            try
            {
                PurchaseAnalytics.Begin("$0.99", PurchaseAnalytics.PurchaseSource.Shop);
                PurchaseAnalytics.End(PurchaseAnalytics.PurchaseOutcome.Confirmed);
                Assert.Contains("event FirstPackPurchase {journey: , label: $0.99, source: Shop}", TestAds.AnalyticsRecord());
            }
            finally
            {
                UserManager.CurrentUser = user;
                GameSave.SetBool((int)Data.FirstPurchaseReported, false);
                TestAnalytics.Forget();
                TestAds.Reset();
            }
        }

        [Test]
        public void TheOutcomeFollowsTheShopsResult()
        {
            Assert.AreEqual(PurchaseAnalytics.PurchaseOutcome.Confirmed,
                PurchaseAnalytics.OutcomeOf(ShopManager.InAppPurchaseResult.Answered, new DownloadResult(DownloadResult.Success)));
            Assert.AreEqual(PurchaseAnalytics.PurchaseOutcome.Rejected,
                PurchaseAnalytics.OutcomeOf(ShopManager.InAppPurchaseResult.Answered, new DownloadResult(DownloadResult.Failed)));
            Assert.AreEqual(PurchaseAnalytics.PurchaseOutcome.NotValidated,
                PurchaseAnalytics.OutcomeOf(ShopManager.InAppPurchaseResult.Cancelled, DownloadResult.Success));
        }
    }
}

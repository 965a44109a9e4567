using System;
using System.Collections.Generic;
using System.Linq;
using InAppPurchase;
using InAppPurchase.Internal;
using Nerra.Tests.GameScripts.Purchases;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.Social
{
    // The store client over a purchase service of its own, the iOS provider and the store stand-in, one frame
    // per step; the client's clock is the test's.
    [TestFixture]
    public class StoreClientTests
    {
        const long Second = 10000000L;
        const long Start = 630000000000000000L;

        StoreClient client;
        List<string> events;
        long now;
        Func<long> clockBefore;

        [SetUp]
        public void SetUp()
        {
            TestStore.Reset();
            TestHost.DrivenFrameLoop(1, 0.02f);
            PurchaseRecorder.DestroyObjects(IOSPurchaseProvider.CallbackObjectName);
            clockBefore = StoreClient.Clock;
            now = Start;
            StoreClient.Clock = () => now;
            client = new StoreClient(new PurchaseService());
            events = new List<string>();
            client.initialised += available => events.Add("initialised " + available);
            client.productDataReceived += (ok, data) => events.Add("products " + ok + " " +
                (data == null ? "null" : string.Join(",", data.Select(p => p.ProductId + "=" + p.Price).ToArray())));
            client.purchaseFinished += (product, transaction, info, payload, status) =>
                events.Add("finished " + product + "|" + transaction + "|" + (info ?? "null") + "|" + payload + "|" + status);
            client.transactionRestored += (product, transaction, payload) =>
                events.Add("restored " + product + "|" + transaction + "|" + payload);
            client.restoreFinished += result => events.Add("restoreFinished " + result);
            client.transactionUpdated += (product, transaction, data) =>
                events.Add("updated " + product + "|" + transaction + "|" + data);
            TestStore.AddProduct("coins", "0.99", "en_US", "Coins", "A bag of coins");
            TestStore.AddProduct("unlock", "4.99", "en_US", "Unlock", "Every stage");
        }

        [TearDown]
        public void TearDown()
        {
            StoreClient.Clock = clockBefore;
            PurchaseRecorder.DestroyObjects(IOSPurchaseProvider.CallbackObjectName);
            TestStore.Reset();
        }

        string[] Take()
        {
            string[] taken = events.ToArray();
            events.Clear();
            return taken;
        }

        // Frames until an event comes (at most three); the events they brought.
        string[] Answer()
        {
            for (int frame = 0; frame < 3 && events.Count == 0; ++frame)
                TestHost.DrivenFrameLoop(1, 0.02f);
            return Take();
        }

        static Dictionary<string, bool> Products(params string[] idsAndFlags)
        {
            Dictionary<string, bool> products = new Dictionary<string, bool>();
            for (int i = 0; i < idsAndFlags.Length; i += 2)
                products[idsAndFlags[i]] = idsAndFlags[i + 1] == "consumable";
            return products;
        }

        void Ready()
        {
            StoreClient.Initialise(client);
            Assert.AreEqual(new[] { "initialised True" }, Take());
        }

        [Test]
        public void TheSharedClientIsMadeOnceOverTheSharedServiceWithAnEmptyCache()
        {
            StoreClient shared = StoreClient.Instance;
            Assert.AreSame(shared, StoreClient.Instance);
            Assert.AreSame(PurchaseService.Instance, shared.Facade);
            Assert.AreEqual(600000000L, shared.refreshInterval);
            Assert.AreEqual(0L, shared.lastRefresh);
            Assert.IsNull(shared.lastProductData);
            Assert.AreEqual(0, shared.availability.Count);
            Assert.AreEqual(StoreClient.ListenerName, ((IPurchaseListener)shared).GetProviderKey());
        }

        // A second request replays the first answer at once while it is at most a minute old; later, or with no
        // good answer yet, the store is asked again with the new products.
        [TestCase(10, true)]
        [TestCase(60, true)]
        [TestCase(61, false)]
        public void ARequestWithinAMinuteOfTheLastAnswerReplaysItWithoutAskingTheStore(int secondsLater, bool replayed)
        {
            Ready();
            client.RequestProductData(Products("coins", "consumable", "unlock", "once"));
            Assert.AreEqual(new[] { "coins,unlock" }, TestStore.ProductsRequests());
            Assert.AreEqual(new[] { "products True coins=$0.99,unlock=$4.99" }, Answer());
            ProductRequestResultInfo[] first = client.lastProductData;
            Assert.AreEqual(Start, client.lastRefresh);

            now += secondsLater * Second;
            client.RequestProductData(Products("unlock", "consumable"));
            if (replayed)
            {
                Assert.AreEqual(new[] { "products True coins=$0.99,unlock=$4.99" }, Take(), "at once");
                Assert.AreEqual(1, TestStore.ProductsRequests().Length);
                Assert.AreEqual(1, client.GetProductState("unlock"), "the cache keeps the flags of the request it answers");
                Assert.AreEqual(Start, client.lastRefresh);
                Assert.AreSame(first, client.lastProductData);
                return;
            }
            Assert.AreEqual(0, events.Count);
            Assert.AreEqual(new[] { "coins,unlock", "unlock" }, TestStore.ProductsRequests());
            Assert.AreEqual(0, client.GetProductState("unlock"));
            Assert.AreEqual(new[] { "products True unlock=$4.99" }, Answer());
            Assert.AreEqual(Start + secondsLater * Second, client.lastRefresh);
        }

        [Test]
        public void AFailedAnswerLeavesTheCacheSoTheNextRequestGoesOut()
        {
            Ready();
            TestStore.FailProductsRequests(0);
            client.RequestProductData(Products("coins", "consumable"));
            Assert.AreEqual(new[] { "products False " }, Answer());
            Assert.AreEqual(0L, client.lastRefresh);
            Assert.IsNull(client.lastProductData);

            TestStore.FailProductsRequests(-1);
            now += Second;
            client.RequestProductData(Products("coins", "consumable"));
            Assert.AreEqual(2, TestStore.ProductsRequests().Length);
            Assert.AreEqual(new[] { "products True coins=$0.99" }, Answer());

            // A failure after a good answer keeps that answer, which later requests replay.
            now += 61 * Second;
            TestStore.FailProductsRequests(0);
            ProductRequestResultInfo[] good = client.lastProductData;
            client.RequestProductData(Products("coins", "consumable"));
            Assert.AreEqual(new[] { "products False " }, Answer());
            Assert.AreSame(good, client.lastProductData);
            Assert.AreEqual(Start + Second, client.lastRefresh);
        }

        [Test]
        public void TheProductStateIsTwoForUnknownIdsElseByTheConsumableFlag()
        {
            Ready();
            client.RequestProductData(Products("coins", "consumable", "unlock", "once"));
            IPurchaseListener listener = client;
            var cases = new[]
            {
                new { id = "coins", state = 0 },
                new { id = "unlock", state = 1 },
                new { id = "never.asked", state = 2 },
                new { id = (string)null, state = 2 },
            };
            foreach (var c in cases)
            {
                Assert.AreEqual(c.state, client.GetProductState(c.id), c.id ?? "null");
                Assert.AreEqual(c.state, listener.GetProductType(c.id), "the service's slot: " + (c.id ?? "null"));
            }
        }

        // The purchase's outcome comes with the store's transaction and receipt, its status the purchase
        // result's code unchanged; a finished transaction leaves the store's queue.
        [TestCase(1, 0, 0)]
        [TestCase(2, 2, 2)]
        [TestCase(2, 5, 4)]
        [TestCase(2, 0, 1)]
        public void APurchasePassesTheStoresStatusOnUnchanged(int state, int errorCode, int status)
        {
            Ready();
            if (state != 1)
                TestStore.SetPurchaseOutcome("coins", state, errorCode);
            client.RequestProductData(Products("coins", "consumable"));
            Answer();
            Assert.IsTrue(client.Purchase("coins"));
            string[] finished = Answer();
            Assert.AreEqual(1, finished.Length, string.Join("\n", finished));
            string[] fields = finished[0].Substring("finished ".Length).Split('|');
            Assert.AreEqual("coins", fields[0]);
            Assert.AreEqual("null", fields[2], "the iOS store sends no extra text");
            Assert.AreEqual(status.ToString(), fields[4]);
            if (state != 1)
                return;
            Assert.AreEqual(Convert.ToBase64String(TestStore.Receipt("coins", fields[1])), fields[3]);
            Assert.AreEqual(new[] { fields[1] + " coins 1" }, TestStore.Queue());
            client.FinishTransaction("coins", fields[1]);
            Assert.AreEqual(new string[0], TestStore.Queue());
        }

        [Test]
        public void ARestoreReportsEachTransactionWithItsReceiptAndThenItsEnd()
        {
            Ready();
            TestStore.SetRestore(new[] { "unlock" }, -1);
            Assert.IsTrue(client.Facade.RestorePurchases(new[] { "unlock" }));
            string[] restore = Answer();
            Assert.AreEqual(2, restore.Length, string.Join("\n", restore));
            string transaction = restore[0].Split('|')[1];
            Assert.AreEqual("restored unlock|" + transaction + "|" +
                Convert.ToBase64String(TestStore.Receipt("unlock", transaction)), restore[0]);
            Assert.AreEqual("restoreFinished Restored", restore[1]);
        }

        // The service's eight slots reach the client's operations; without handlers each of them does nothing.
        [Test]
        public void TheServicesSlotsReachTheClientsEventsAndNoHandlerMeansNothingHappens()
        {
            IPurchaseListener listener = client;
            ProductRequestResultInfo[] data = { new ProductRequestResultInfo("coins", "$1", "Coins", "Bag") };
            listener.OnInitialized(false);
            listener.OnProductsReceived(true, data);
            listener.OnPurchaseFinished("p", "t", "receipt", "extra", "data", PurchaseResult.OtherFailure,
                ValidationResult.NotValidated);
            listener.OnPurchaseRestored("p", "t", "extra", "data", ValidationResult.NotValidated);
            listener.OnRestoreFinished(RestoreFinishedResult.NothingRestored);
            listener.OnPurchaseNotice("p", "t", "data", ValidationResult.NotValidated);
            Assert.AreEqual(new[]
            {
                "initialised False", "products True coins=$1", "finished p|t|extra|receipt|3", "restored p|t|data",
                "restoreFinished NothingRestored", "updated p|t|data",
            }, Take());
            Assert.AreSame(data, client.lastProductData);

            StoreClient bare = new StoreClient(new PurchaseService());
            IPurchaseListener quiet = bare;
            quiet.OnInitialized(true);
            quiet.OnProductsReceived(true, data);
            quiet.OnPurchaseFinished("p", "t", "r", null, "r", PurchaseResult.Purchased, ValidationResult.NotValidated);
            quiet.OnPurchaseRestored("p", "t", null, "r", ValidationResult.NotValidated);
            quiet.OnRestoreFinished(RestoreFinishedResult.Failed);
            quiet.OnPurchaseNotice("p", "t", "r", ValidationResult.NotValidated);
            bare.RequestProductData(new Dictionary<string, bool>());
            Assert.AreSame(data, bare.lastProductData);
        }
    }
}

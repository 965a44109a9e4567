using System;
using System.IO;
using InAppPurchase;
using InAppPurchase.Internal;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.GameScripts.Purchases
{
    // The Android provider: the store's texts arrive as queued messages to its receiver; deliveries are
    // recorded in a preferences file of the test's own.
    [TestFixture]
    public class AndroidPurchaseProviderTests
    {
        const string Receiver = AndroidPurchaseProvider.CallbackObjectName;
        string folder;
        PurchaseRecorder listener;
        AndroidPurchaseProvider provider;

        [SetUp]
        public void SetUp()
        {
            folder = Path.Combine(Path.GetTempPath(), "nerra-android-store-" + Guid.NewGuid().ToString("N"));
            Directory.CreateDirectory(folder);
            TestHost.UsePlayerPrefsFile(Path.Combine(folder, "PlayerPrefs"));
            PurchaseRecorder.DestroyObjects(Receiver);
            listener = new PurchaseRecorder();
            listener.ProductTypes["coins"] = 0;
            listener.ProductTypes["club"] = 1;
            provider = new AndroidPurchaseProvider();
            provider.Initialize(listener, 1, "a", "b");
        }

        [TearDown]
        public void TearDown()
        {
            PurchaseRecorder.DestroyObjects(Receiver);
            TestHost.UsePlayerPrefsFile("");
            Directory.Delete(folder, true);
        }

        string[] Deliver(string method, string text)
        {
            listener.Calls.Clear();
            TestHost.QueueSendMessage(Receiver, method, text);
            return listener.Step();
        }

        static string Record(string transaction)
        {
            return PlayerPrefs.GetString(AndroidPurchaseProvider.DeliveredRecordPrefix + transaction);
        }

        [Test]
        public void InitializeAsksForTheKeyOnceAndOnlyTheBridgeReportsTheOutcome()
        {
            Assert.AreEqual(new[] { "providerKey" }, listener.Take());
            Assert.AreEqual("provider-key", provider.ProviderKey);
            Assert.AreEqual(new string[0], listener.Step());
            Assert.AreEqual(new[] { "initialized True" }, Deliver("InitSucceeded", ""));
            Assert.AreEqual(new[] { "initialized False" }, Deliver("InitFailed", "ignored"));
        }

        [Test]
        public void RequestsStartNothingAndAskEachProductsTypeInOrder()
        {
            listener.Take();
            Assert.IsFalse(provider.CanMakePayments());
            provider.RequestProducts(new[] { "club", "coins" });
            Assert.IsFalse(provider.RestorePurchases(new[] { "coins", "other" }));
            Assert.IsFalse(provider.Purchase("coins"));
            Assert.IsFalse(provider.Purchase("coins", "payload"));
            Assert.AreEqual(new[] { "productType club", "productType coins", "productType coins", "productType other" },
                listener.Take());
            Assert.AreEqual(new string[0], listener.Step());
        }

        [TestCase("ProductsReceived", "0", "products True ", TestName = "no products")]
        [TestCase("ProductsReceived", "2;a;$0.99;Coins;A bag", null, TestName = "a count of 2 with one product is dropped")]
        [TestCase("ProductsReceived", "1;a;$0.99;Co;ins;A bag", null, TestName = "a separator in a title is dropped")]
        [TestCase("ProductsReceived", "1;a;$0.99;Coins;A bag", "products True a|$0.99|Coins|A bag", TestName = "one product")]
        [TestCase("ProductsFailed", "", "products False ", TestName = "a failed request")]
        [TestCase("PurchaseSucceeded", "p;t;r;e;d", "finished p|t|r|e|d|Purchased|NotValidated", TestName = "purchased")]
        [TestCase("PurchaseSucceeded", "p;t;r", null, TestName = "purchased with 3 fields is dropped")]
        [TestCase("PurchaseRestored", "p;t;r;e;d", "restored p|t|e|d|NotValidated", TestName = "restored")]
        [TestCase("PurchaseNotice", "p;t;r;e;d", "notice p|t|e|NotValidated", TestName = "a notice")]
        [TestCase("PurchaseFailed", "p;t;r;e;d;2", "finished p|t|r|e|d|Cancelled|NotValidated", TestName = "failed with code 2")]
        [TestCase("PurchaseFailed", "p;t;r;e;d;4", "finished p|t|r|e|d|NotAllowed|NotValidated", TestName = "failed with code 4")]
        [TestCase("PurchaseFailed", "p;t;r;e;d;9", "finished p|t|r|e|d|Failed|NotValidated", TestName = "failed with code 9")]
        [TestCase("PurchaseFailed", "p;t;r;e;d;x", "finished p|t|r|e|d|Failed|NotValidated", TestName = "failed with code x")]
        [TestCase("PurchaseFailed", "p;t;r;e;d", "finished p|t|r|e|d|Failed|NotValidated", TestName = "failed with 5 fields")]
        [TestCase("PurchaseFailed", "p;t;r;e", null, TestName = "failed with 4 fields is dropped")]
        [TestCase("RestoreFinished", "0", "restoreFinished Failed", TestName = "restore 0")]
        [TestCase("RestoreFinished", "1", "restoreFinished NothingRestored", TestName = "restore 1")]
        [TestCase("RestoreFinished", "2", "restoreFinished Restored", TestName = "restore 2")]
        [TestCase("RestoreFinished", "3", "restoreFinished Failed", TestName = "restore 3")]
        [TestCase("RestoreFinished", "x", "restoreFinished Failed", TestName = "restore x")]
        public void ABridgeTextIsReportedAsTheStoreMeantIt(string method, string text, string expected)
        {
            listener.Take();
            string[] calls = Deliver(method, text);
            // A purchase's report is preceded by the question of its product's type.
            if (method == "PurchaseSucceeded" || method == "PurchaseFailed")
                calls = Array.FindAll(calls, call => !call.StartsWith("productType "));
            Assert.AreEqual(expected == null ? new string[0] : new[] { expected }, calls);
        }

        [Test]
        public void AFinishedDeliveryIsSwallowedUntilItsConsumptionIsConfirmed()
        {
            provider.FinishTransaction("coins", "t1");
            Assert.AreEqual("coins", Record("t1"));
            // Asked once by the report and once by the finish that replaces it.
            string[] finishedAgain = { "productType coins", "productType coins" };
            Assert.AreEqual(finishedAgain, Deliver("PurchaseSucceeded", "coins;t1;r;e;d"));
            Assert.AreEqual("coins", Record("t1"), "finished again");
            Assert.AreEqual(finishedAgain, Deliver("PurchaseFailed", "coins;t1;r;e;d;2"));
            // A restored text is never held against the records.
            Assert.AreEqual(new[] { "restored coins|t1|e|d|NotValidated" }, Deliver("PurchaseRestored", "coins;t1;r;e;d"));

            Assert.AreEqual(new string[0], Deliver("PurchaseConsumed", "t1"));
            Assert.IsFalse(PlayerPrefs.HasKey(AndroidPurchaseProvider.DeliveredRecordPrefix + "t1"));
            Assert.AreEqual(new[] { "productType coins", "finished coins|t1|r|e|d|Purchased|NotValidated" },
                Deliver("PurchaseSucceeded", "coins;t1;r;e;d"));

            // The record is in the saved file, not only in memory.
            provider.FinishTransaction("coins", "t2");
            TestHost.UsePlayerPrefsFile(Path.Combine(folder, "PlayerPrefs"));
            Assert.AreEqual("coins", Record("t2"));
        }

        [Test]
        public void AProductOfTypeOneIsAlwaysReportedAndOnlyTypeZeroWithAnIdentifierIsRecorded()
        {
            provider.FinishTransaction("club", "t3");
            provider.FinishTransaction("other", "t4");
            provider.FinishTransaction("coins", "");
            Assert.IsFalse(PlayerPrefs.HasKey(AndroidPurchaseProvider.DeliveredRecordPrefix + "t3"));
            Assert.IsFalse(PlayerPrefs.HasKey(AndroidPurchaseProvider.DeliveredRecordPrefix + "t4"));
            Assert.IsFalse(PlayerPrefs.HasKey(AndroidPurchaseProvider.DeliveredRecordPrefix));

            PlayerPrefs.SetString(AndroidPurchaseProvider.DeliveredRecordPrefix + "t3", "club");
            for (int time = 0; time < 2; ++time)
                Assert.AreEqual(new[] { "productType club", "finished club|t3|r|e|d|Purchased|NotValidated" },
                    Deliver("PurchaseSucceeded", "club;t3;r;e;d"));
            // A consumed message without a record changes nothing.
            Assert.AreEqual(new string[0], Deliver("PurchaseConsumed", "t9"));
            Assert.IsFalse(PlayerPrefs.HasKey(AndroidPurchaseProvider.DeliveredRecordPrefix + "t9"));
        }

        [Test]
        public void ASecondInitializeKeepsTheReceiverAndAnswersTheNewListener()
        {
            GameObject receiver = provider.CallbackObject;
            PurchaseRecorder second = new PurchaseRecorder();
            provider.Initialize(second, 0, "", "");
            Assert.AreSame(receiver, provider.CallbackObject);
            Assert.AreEqual(new[] { "providerKey" }, second.Take());
            listener.Calls.Clear();
            TestHost.QueueSendMessage(Receiver, "InitSucceeded", "");
            Assert.AreEqual(new[] { "initialized True" }, second.Step());
            Assert.AreEqual(0, listener.Calls.Count);
        }
    }
}

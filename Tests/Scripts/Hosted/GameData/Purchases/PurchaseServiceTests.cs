using System;
using System.IO;
using InAppPurchase;
using InAppPurchase.Internal;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.GameScripts.Purchases
{
    // The service's choice of provider by the platform the host reports, and its gate and cache, over the
    // Android provider, whose initialisation only the store's messages complete.
    [TestFixture]
    public class PurchaseServiceTests
    {
        const string AndroidReceiver = AndroidPurchaseProvider.CallbackObjectName;
        string folder;
        PurchaseRecorder listener;

        [SetUp]
        public void SetUp()
        {
            folder = Path.Combine(Path.GetTempPath(), "nerra-purchase-service-" + Guid.NewGuid().ToString("N"));
            Directory.CreateDirectory(folder);
            TestHost.UsePlayerPrefsFile(Path.Combine(folder, "PlayerPrefs"));
            TestAds.Reset();
            PurchaseRecorder.DestroyObjects(AndroidReceiver);
            listener = new PurchaseRecorder();
            listener.ProductTypes["coins"] = 0;
        }

        [TearDown]
        public void TearDown()
        {
            PurchaseRecorder.DestroyObjects(AndroidReceiver);
            PurchaseRecorder.DestroyObjects(EditorPurchaseProvider.HostObjectName);
            PurchaseRecorder.DestroyObjects(IOSPurchaseProvider.CallbackObjectName);
            TestAds.Reset();
            TestStore.Reset();
            TestHost.UsePlayerPrefsFile("");
            Directory.Delete(folder, true);
        }

        static PurchaseService ServiceOn(int platform)
        {
            TestAds.SetPlatform(platform);
            Assert.AreEqual(platform, Application.platform);
            return new PurchaseService();
        }

        [TestCase(8, typeof(IOSPurchaseProvider))]
        [TestCase(11, typeof(AndroidPurchaseProvider))]
        [TestCase(0, typeof(EditorPurchaseProvider))]
        [TestCase(7, typeof(EditorPurchaseProvider))]
        [TestCase(1, null)]
        [TestCase(2, null)]
        [TestCase(21, null)]
        [TestCase(-1, null)]
        public void ThePlatformPicksTheProvider(int platform, Type provider)
        {
            PurchaseService service = ServiceOn(platform);
            if (provider == null)
                Assert.IsNull(service.Provider);
            else
                Assert.IsInstanceOf(provider, service.Provider);
        }

        [Test]
        public void WithoutAProviderInitializeFailsAtOnceAndMayBeTriedAgain()
        {
            PurchaseService service = ServiceOn(1);
            service.Initialize(listener);
            Assert.AreEqual(new[] { "initialized False" }, listener.Take());
            Assert.AreEqual(PurchaseServiceState.Uninitialized, service.State);
            service.Initialize(listener);
            Assert.AreEqual(new[] { "initialized False" }, listener.Take());
            Assert.IsFalse(service.CanMakePayments());
            Assert.IsFalse(service.Purchase("coins"));
            Assert.IsFalse(service.RestorePurchases(new[] { "coins" }));
            service.RequestProducts(new[] { "coins" });
            service.FinishTransaction("coins", "t");
        }

        [Test]
        public void NothingReachesTheProviderBeforeItIsReady()
        {
            PurchaseService service = ServiceOn(11);
            service.Initialize(listener);
            Assert.AreEqual(PurchaseServiceState.Initializing, service.State);
            Assert.AreEqual(new[] { "providerKey" }, listener.Take());
            // The Android provider asks the listener for each product's type when a request reaches it.
            Assert.IsFalse(service.Purchase("coins"));
            Assert.IsFalse(service.Purchase("coins", "payload"));
            Assert.IsFalse(service.RestorePurchases(new[] { "coins" }));
            service.RequestProducts(new[] { "coins" });
            service.FinishTransaction("coins", "t1");
            Assert.AreEqual(new string[0], listener.Take());
            Assert.IsFalse(PlayerPrefs.HasKey(AndroidPurchaseProvider.DeliveredRecordPrefix + "t1"));

            TestHost.QueueSendMessage(AndroidReceiver, "InitSucceeded", "");
            Assert.AreEqual(new[] { "initialized True" }, listener.Step());
            Assert.AreEqual(PurchaseServiceState.Ready, service.State);
            // Ready, but this store takes no payments: still nothing passes.
            Assert.IsFalse(service.CanMakePayments());
            service.RequestProducts(new[] { "coins" });
            Assert.AreEqual(new string[0], listener.Take());
        }

        [Test]
        public void ASecondListenerIsIgnoredUntilAFailedInitialisationLetsANewOneThrough()
        {
            PurchaseService service = ServiceOn(11);
            service.Initialize(listener);
            PurchaseRecorder second = new PurchaseRecorder();
            service.Initialize(second);
            Assert.AreEqual(new[] { "providerKey" }, listener.Take());
            Assert.AreEqual(new string[0], second.Take());

            TestHost.QueueSendMessage(AndroidReceiver, "InitFailed", "");
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.AreEqual(new[] { "initialized False" }, listener.Take());
            Assert.AreEqual(new string[0], second.Take());
            Assert.AreEqual(PurchaseServiceState.Uninitialized, service.State);

            service.Initialize(second);
            Assert.AreEqual(new[] { "providerKey" }, second.Take());
            TestHost.QueueSendMessage(AndroidReceiver, "InitSucceeded", "");
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.AreEqual(new[] { "initialized True" }, second.Take());
            Assert.AreEqual(new string[0], listener.Take());
            // Nothing leads out of Ready.
            service.Initialize(listener);
            Assert.AreEqual(new string[0], listener.Take());
            Assert.AreEqual(PurchaseServiceState.Ready, service.State);
        }

        [Test]
        public void TheProductCacheIsCopiedInAndOutAndEmptiedByAFailedAnswer()
        {
            PurchaseService service = ServiceOn(11);
            service.Initialize(listener);
            TestHost.QueueSendMessage(AndroidReceiver, "ProductsReceived", "2;coins;$1;Coins;c;gems;$2;Gems;g");
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.AreEqual(new[] { "providerKey", "products True coins|$1|Coins|c,gems|$2|Gems|g" }, listener.Take());

            // Neither the array the listener got nor one the service handed out reaches the cache.
            listener.LastProducts[0] = new ProductRequestResultInfo("changed", "", "", "");
            ProductRequestResultInfo[] products = service.GetProducts();
            Assert.AreEqual("coins", products[0].ProductId);
            products[1] = new ProductRequestResultInfo("changed", "", "", "");
            ProductRequestResultInfo gems;
            Assert.IsTrue(service.TryGetProduct("gems", out gems));
            Assert.AreEqual("gems|$2|Gems|g", PurchaseRecorder.Describe(gems));
            ProductRequestResultInfo missing;
            Assert.IsFalse(service.TryGetProduct("GEMS", out missing));
            Assert.AreEqual("null|null|null|null", PurchaseRecorder.Describe(missing));

            TestHost.QueueSendMessage(AndroidReceiver, "ProductsFailed", "");
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.AreEqual(new[] { "products False " }, listener.Take());
            Assert.AreEqual(0, service.GetProducts().Length);
            Assert.IsFalse(service.TryGetProduct("gems", out gems));
        }

        [Test]
        public void EveryAnswerOfTheProviderReachesTheGamesListener()
        {
            PurchaseService service = ServiceOn(11);
            service.Initialize(listener);
            listener.Take();
            foreach (string[] message in new[]
                { new[] { "PurchaseSucceeded", "gems;t;r;e;d" }, new[] { "PurchaseRestored", "gems;t;r;e;d" },
                  new[] { "PurchaseNotice", "gems;t;r;e;d" }, new[] { "RestoreFinished", "2" } })
                TestHost.QueueSendMessage(AndroidReceiver, message[0], message[1]);
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.AreEqual(new[] { "productType gems", "finished gems|t|r|e|d|Purchased|NotValidated",
                "restored gems|t|e|d|NotValidated", "notice gems|t|e|NotValidated", "restoreFinished Restored" },
                listener.Take());
        }
    }
}

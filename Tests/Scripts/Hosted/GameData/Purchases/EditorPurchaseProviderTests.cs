using System;
using System.Globalization;
using System.IO;
using System.Linq;
using InAppPurchase;
using InAppPurchase.Internal;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.GameContent;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.GameScripts.Purchases
{
    // The editors' simulated store, through the service on platform 0, with the engine's generator seeded.
    [TestFixture]
    public class EditorPurchaseProviderTests
    {
        string dataHome;
        PurchaseRecorder listener;
        PurchaseService service;

        [SetUp]
        public void SetUp()
        {
            dataHome = Path.Combine(Path.GetTempPath(), "nerra-editor-store-" + Guid.NewGuid().ToString("N"));
            Directory.CreateDirectory(ChildRun.PersistentFolder(dataHome));
            TestHost.UsePlayerPrefsFile(PrefsFile(dataHome));
            TestAds.Reset();
            TestAds.SetPlatform(0);
            PurchaseRecorder.DestroyObjects(EditorPurchaseProvider.HostObjectName);
            listener = new PurchaseRecorder();
            service = new PurchaseService();
        }

        [TearDown]
        public void TearDown()
        {
            PurchaseRecorder.DestroyObjects(EditorPurchaseProvider.HostObjectName);
            TestAds.Reset();
            TestHost.UsePlayerPrefsFile("");
            Directory.Delete(dataHome, true);
        }

        // Where a host on that data home keeps its player preferences.
        public static string PrefsFile(string dataHome)
        {
            return Path.Combine(ChildRun.PersistentFolder(dataHome), "PlayerPrefs");
        }

        // The frames up to the first that brings calls (a wait of 0 s resumes on a later frame; at most 4).
        public static string[] Answer(PurchaseRecorder recorder)
        {
            string[] calls = recorder.Step();
            for (int frame = 1; frame < 4 && calls.Length == 0; ++frame)
                calls = recorder.Step();
            return calls;
        }

        void Ready()
        {
            service.Initialize(listener);
            Assert.AreEqual(new[] { "initialized True" }, listener.Take());
            Assert.AreEqual(PurchaseServiceState.Ready, service.State);
        }

        [Test]
        public void EachInitializeMakesAHostObjectOfItsOwn()
        {
            EditorPurchaseProvider provider = (EditorPurchaseProvider)service.Provider;
            provider.Initialize(listener, 0, "", "");
            MonoBehaviour first = provider.CoroutineHost;
            provider.Initialize(listener, 0, "", "");
            Assert.AreEqual(new[] { "initialized True", "initialized True" }, listener.Take());
            Assert.AreNotSame(first.gameObject, provider.CoroutineHost.gameObject);
            Assert.AreEqual(EditorPurchaseProvider.HostObjectName, provider.CoroutineHost.gameObject.name);
        }

        [Test]
        public void EightProductsGiveTheEighthTheFirstPriceAgainOnALaterFrame()
        {
            Ready();
            string[] ids = Enumerable.Range(0, 8).Select(i => "product" + i).ToArray();
            service.RequestProducts(ids);
            Assert.AreEqual(new string[0], listener.Take(), "nothing before a later frame");
            string[] calls = Answer(listener);
            Assert.AreEqual(1, calls.Length);
            ProductRequestResultInfo[] products = listener.LastProducts;
            Assert.AreEqual(ids, products.Select(p => p.ProductId).ToArray());
            Assert.AreEqual(EditorPurchaseProvider.PriceTexts[0], EditorPurchaseProvider.PriceTexts[4]);
            Assert.AreEqual(EditorPurchaseProvider.PriceTexts[0], products[7].Price);
            for (int i = 0; i < 7; ++i)
                Assert.AreEqual(EditorPurchaseProvider.PriceTexts[i], products[i].Price);
            Assert.AreEqual(8, service.GetProducts().Length);

            service.RequestProducts(new string[0]);
            Assert.AreEqual(new[] { "products True " }, Answer(listener));
        }

        [Test]
        public void APurchaseRecordsOwnershipThatARestoreNamingTheProductFinds()
        {
            Ready();
            const int seed = 20261229;
            NerraEngine.Random.seed = seed;
            Assert.IsTrue(service.Purchase("sword"));
            string[] bought = Answer(listener);
            // The purchase's draws: its result, then the three numbers of its data.
            NerraEngine.Random.seed = seed;
            float unused = NerraEngine.Random.value;
            string data = EditorPurchaseProvider.PurchaseDataPrefix + string.Concat(Enumerable.Range(0, 3)
                .Select(i => NerraEngine.Random.Range(0, int.MaxValue).ToString(CultureInfo.InvariantCulture)).ToArray());
            Assert.AreEqual(new[] { "finished sword|" + EditorPurchaseProvider.TransactionId + "|" +
                EditorPurchaseProvider.ReceiptText + "|" + EditorPurchaseProvider.ExtraText + "|" + data +
                "|Purchased|NotValidated" }, bought, "first draw " + unused);
            Assert.AreEqual("sword", PlayerPrefs.GetString(EditorPurchaseProvider.OwnershipRecordPrefix + "sword"));
            service.FinishTransaction("sword", EditorPurchaseProvider.TransactionId);
            Assert.AreEqual("sword", PlayerPrefs.GetString(EditorPurchaseProvider.OwnershipRecordPrefix + "sword"));

            Assert.IsTrue(service.RestorePurchases(new[] { "shield", "sword" }));
            Assert.AreEqual(new[] { "restored sword|" + EditorPurchaseProvider.TransactionId + "|" +
                EditorPurchaseProvider.ExtraText + "|" + EditorPurchaseProvider.RestoredPurchaseData + "|Validated",
                "restoreFinished Restored" }, Answer(listener));
            Assert.IsTrue(service.RestorePurchases(new[] { "shield" }));
            Assert.AreEqual(new[] { "restoreFinished NothingRestored" }, Answer(listener));
        }

        [Test]
        public void ValidationModeOneReportsPurchasesValidated()
        {
            service.Initialize(listener, 1, "", "");
            listener.Take();
            Assert.IsTrue(service.Purchase("sword", "payload"));
            string[] calls = Answer(listener);
            Assert.AreEqual(1, calls.Length);
            StringAssert.EndsWith("|Purchased|Validated", calls[0]);
        }

        [Test]
        public void APurchaseBeforeInitializeIsRefusedAndNothingFollows()
        {
            EditorPurchaseProvider provider = new EditorPurchaseProvider();
            Assert.IsFalse(provider.Purchase("sword"));
            Assert.AreEqual(new string[0], listener.Step());
            Assert.IsFalse(PlayerPrefs.HasKey(EditorPurchaseProvider.OwnershipRecordPrefix + "sword"));
        }

        [Test]
        public void TheOwnershipRecordsSurviveANewHostProcess()
        {
            Ready();
            Assert.IsTrue(service.Purchase("sword"));
            Assert.AreEqual(1, Answer(listener).Length);
            ChildRun run = ChildRun.Start("restore", dataHome, typeof(EditorStoreChild));
            Assert.AreEqual("restored sword|" + EditorPurchaseProvider.TransactionId + "|" + EditorPurchaseProvider.ExtraText +
                "|" + EditorPurchaseProvider.RestoredPurchaseData + "|Validated;restoreFinished Restored",
                run.Notes["restore"], run.Output);
        }
    }

    // Run only in a host started by the test above: does nothing in a plain run.
    [TestFixture]
    public class EditorStoreChild
    {
        [Test]
        public void Run()
        {
            string caseName = Environment.GetEnvironmentVariable(ChildRun.CaseVariable);
            string result = Environment.GetEnvironmentVariable(ChildRun.ResultVariable);
            if (caseName != "restore" || string.IsNullOrEmpty(result))
                return;
            TestAds.SetPlatform(0);
            PurchaseRecorder listener = new PurchaseRecorder();
            PurchaseService service = new PurchaseService();
            service.Initialize(listener);
            listener.Take();
            service.RestorePurchases(new[] { "sword" });
            GameContentChild.WriteLine(result, "note", "restore",
                string.Join(";", EditorPurchaseProviderTests.Answer(listener)));
        }
    }
}

using System;
using System.Linq;
using InAppPurchase;
using InAppPurchase.Internal;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.GameScripts.Purchases
{
    // The purchase service as the iPhone player runs it: the iOS provider over the store bridge and the
    // stand-in store, one frame per step.
    [TestFixture]
    public class PurchaseServiceStoreTests
    {
        PurchaseRecorder listener;
        PurchaseService service;

        [SetUp]
        public void SetUp()
        {
            TestStore.Reset();
            TestAds.Reset();
            // Whatever an earlier test left queued is delivered before this test's receiver exists.
            TestHost.DrivenFrameLoop(1, 0.02f);
            PurchaseRecorder.DestroyObjects(IOSPurchaseProvider.CallbackObjectName);
            listener = new PurchaseRecorder();
            service = new PurchaseService();
        }

        [TearDown]
        public void TearDown()
        {
            PurchaseRecorder.DestroyObjects(IOSPurchaseProvider.CallbackObjectName);
            TestStore.Reset();
            TestAds.Reset();
        }

        static string ReceiptText(string product, string transaction)
        {
            return Convert.ToBase64String(TestStore.Receipt(product, transaction));
        }

        static string TransactionOf(string product)
        {
            return TestStore.Queue().Single(line => line.Split(' ')[1] == product).Split(' ')[0];
        }

        // The calls of the frames up to the first that brings one (at most three): a product not asked for
        // before is queried first and paid for a frame later.
        static string[] Answer(PurchaseRecorder recorder)
        {
            string[] calls = recorder.Step();
            for (int frame = 1; frame < 3 && calls.Length == 0; ++frame)
                calls = recorder.Step();
            return calls;
        }

        // Bought and reported, not finished: the transaction's identifier.
        string Buy(string product)
        {
            Assert.IsTrue(service.Purchase(product));
            string[] calls = Answer(listener);
            string id = TransactionOf(product);
            string receipt = ReceiptText(product, id);
            Assert.AreEqual(new[] { "finished " + product + "|" + id + "|" + receipt + "|null|" + receipt +
                "|Purchased|NotValidated" }, calls);
            return id;
        }

        [Test]
        public void TheIPhonePlayerGetsTheIOSProviderReadyWhenInitializeReturns()
        {
            Assert.IsInstanceOf<IOSPurchaseProvider>(service.Provider);
            Assert.AreEqual(PurchaseServiceState.Uninitialized, service.State);
            service.Initialize(listener);
            Assert.AreEqual(new[] { "initialized True" }, listener.Take());
            Assert.AreEqual(PurchaseServiceState.Ready, service.State);
            Assert.IsTrue(service.CanMakePayments());
            Assert.AreSame(PurchaseService.Instance, PurchaseService.Instance);
        }

        [Test]
        public void ProductsArePricedBoughtFinishedAndRestored()
        {
            TestStore.AddProduct("coins", "0.99", "de_DE", "Münzen", "Ein Beutel");
            TestStore.AddProduct("gems", "4.99", "en_US", "Gems", "A box of gems");
            service.Initialize(listener);
            listener.Take();

            service.RequestProducts(new[] { "gems", "coins", "unknown" });
            Assert.AreEqual(new[] { "coins,gems,unknown" }, TestStore.ProductsRequests());
            Assert.AreEqual(new[] { "products True coins|0,99\u00a0€|Münzen|Ein Beutel,gems|$4.99|Gems|A box of gems" },
                listener.Step());
            ProductRequestResultInfo gems;
            Assert.IsTrue(service.TryGetProduct("gems", out gems));
            Assert.AreEqual("$4.99", gems.Price);
            Assert.AreEqual(2, service.GetProducts().Length);

            string id = Buy("gems");
            Assert.AreEqual(new[] { id + " gems 1" }, TestStore.Queue());
            service.FinishTransaction("gems", id);
            Assert.AreEqual(new string[0], TestStore.Queue());

            TestStore.SetRestore(new[] { "old.item" }, -1);
            Assert.IsTrue(service.RestorePurchases(new[] { "old.item" }));
            string[] restore = listener.Step();
            Assert.AreEqual(2, restore.Length, string.Join("\n", restore));
            string restoredId = restore[0].Split('|')[1];
            string receipt = ReceiptText("old.item", restoredId);
            Assert.AreEqual("restored old.item|" + restoredId + "|null|" + receipt + "|NotValidated", restore[0]);
            Assert.AreEqual("restoreFinished Restored", restore[1]);
            Assert.AreEqual(new string[0], TestStore.Queue(), "the restore finished its transaction");
        }

        [Test]
        public void AnUnfinishedPurchaseIsReportedAgainAfterARestart()
        {
            TestStore.AddProduct("gems", "4.99", "en_US", "Gems", "A box of gems");
            service.Initialize(listener);
            listener.Take();
            string id = Buy("gems");

            // As a new process: the bridge, its receiver and the service are new; the queue comes from its file.
            TestStore.Restart();
            PurchaseRecorder.DestroyObjects(IOSPurchaseProvider.CallbackObjectName);
            PurchaseRecorder again = new PurchaseRecorder();
            PurchaseService restarted = new PurchaseService();
            restarted.Initialize(again);
            Assert.AreEqual(new[] { "initialized True" }, again.Take());
            string receipt = ReceiptText("gems", id);
            Assert.AreEqual(new[] { "finished gems|" + id + "|" + receipt + "|null|" + receipt + "|Purchased|NotValidated" },
                again.Step());
            restarted.FinishTransaction("gems", id);
            TestStore.Restart();
            Assert.AreEqual(new string[0], TestStore.Queue());
        }

        [Test]
        public void ARefusedPaymentAnswersFalseAndSendsNothing()
        {
            TestStore.AddProduct("gems", "4.99", "en_US", "Gems", "A box of gems");
            TestStore.SetCanMakePayments(false);
            service.Initialize(listener);
            listener.Take();
            Assert.IsFalse(service.CanMakePayments());
            Assert.IsFalse(service.Purchase("gems"));
            Assert.IsFalse(service.Purchase("gems", "payload"));
            Assert.IsFalse(service.RestorePurchases(new[] { "gems" }));
            service.RequestProducts(new[] { "gems" });
            Assert.AreEqual(new string[0], listener.Step());
            Assert.AreEqual(new string[0], listener.Step());
            Assert.AreEqual(new string[0], TestStore.ProductsRequests());
            Assert.AreEqual(new string[0], TestStore.Queue());
        }

        [Test]
        public void NoLogLineOfAPurchaseCarriesTheReceipt()
        {
            TestStore.AddProduct("gems", "4.99", "en_US", "Gems", "A box of gems");
            TestHost.BeginLogCapture();
            string[] lines;
            string id;
            try
            {
                service.Initialize(listener, 1, "a", "b");
                listener.Take();
                Assert.IsTrue(service.Purchase("gems"));
                Assert.AreEqual(1, Answer(listener).Length);
                id = TransactionOf("gems");
                service.FinishTransaction("gems", id);
            }
            finally
            {
                lines = TestHost.EndLogCapture();
            }
            string receipt = ReceiptText("gems", id);
            Assert.AreEqual(1, lines.Count(line => line.Contains(PurchaseValidator.NoValidatorText)), string.Join("\n", lines));
            foreach (string line in lines)
                StringAssert.DoesNotContain(receipt.Substring(0, 16), line);
        }
    }
}

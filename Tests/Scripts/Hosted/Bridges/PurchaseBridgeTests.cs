using System;
using System.Collections.Generic;
using System.Linq;
using System.Runtime.InteropServices;
using System.Text;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.GameScripts.Bridges
{
    // The script object the purchase bridge answers: every message it receives, in order, as "method|payload".
    public class PurchaseCallbackRecorder : MonoBehaviour
    {
        public static List<string> Messages = new List<string>();

        void Record(string method, string payload) { Messages.Add(method + "|" + payload); }

        public void IOSPurchaseProvider_ProductRequestSuccessful(string p) { Record("ProductRequestSuccessful", p); }
        public void IOSPurchaseProvider_ProductRequestFailed(string p) { Record("ProductRequestFailed", p); }
        public void IOSPurchaseProvider_PurchasePurchased(string p) { Record("PurchasePurchased", p); }
        public void IOSPurchaseProvider_PurchaseRestored(string p) { Record("PurchaseRestored", p); }
        public void IOSPurchaseProvider_PurchaseFailed(string p) { Record("PurchaseFailed", p); }
        public void IOSPurchaseProvider_RestoreFinished(string p) { Record("RestoreFinished", p); }
    }

    // The store purchase bridge as scripts import it, against the stand-in store; one frame per step.
    [TestFixture]
    public class PurchaseBridgeTests
    {
        [DllImport("__Internal")] static extern void IOSPurchaseBridge_Init();
        [DllImport("__Internal")] static extern bool IOSPurchaseBridge_CanMakePayments();
        [DllImport("__Internal")] static extern void IOSPurchaseBridge_RunProductsRequest(string productIdentifiers);
        [DllImport("__Internal")] static extern bool IOSPurchaseBridge_StartPurchase(string productIdentifier);
        [DllImport("__Internal")] static extern void IOSPurchaseBridge_FinishTransaction(string productIdentifier,
            string transactionIdentifier);
        [DllImport("__Internal")] static extern bool IOSPurchaseBridge_RestoreNonConsumablePurchases();
        [DllImport("__Internal")] static extern bool IOSPurchaseBridge_EnableDebugLogs(string text);

        const int Purchased = 1, Failed = 2, Deferred = 4;
        GameObject receiver;

        [SetUp]
        public void SetUp()
        {
            TestStore.Reset();
            // Whatever an earlier test left queued is delivered before the recorder exists.
            TestHost.DrivenFrameLoop(1, 0.02f);
            PurchaseCallbackRecorder.Messages.Clear();
            receiver = TestHost.AddScriptObject("IOSPurchaseBridge_callback", typeof(PurchaseCallbackRecorder));
        }

        [TearDown]
        public void TearDown()
        {
            NerraEngine.Object.DestroyImmediate(receiver);
            TestStore.Reset();
        }

        static string[] Step()
        {
            PurchaseCallbackRecorder.Messages.Clear();
            TestHost.DrivenFrameLoop(1, 0.02f);
            return PurchaseCallbackRecorder.Messages.ToArray();
        }

        static string ReceiptText(string product, string transaction)
        {
            return Convert.ToBase64String(TestStore.Receipt(product, transaction));
        }

        // The bridge's own lines among the system log's (the engine's console can go there too).
        static string[] BridgeLines(string[] lines)
        {
            return lines.Where(line => line.Contains("IOSPurchaseBridge")).ToArray();
        }

        // "id" of the queue's only transaction of the product.
        static string TransactionOf(string product)
        {
            return TestStore.Queue().Single(line => line.Split(' ')[1] == product).Split(' ')[0];
        }

        [Test]
        public void BeforeInitAPurchaseFailsWithP4ARestoreAnswersZeroAndAProductsRequestSendsNothing()
        {
            TestStore.AddProduct("com.x.pack", "0.99", "en_US", "Pack", "A pack");
            Assert.IsFalse(IOSPurchaseBridge_StartPurchase("com.x.pack"));
            Assert.AreEqual(new[] { "PurchaseFailed|com.x.pack;;;4" }, Step());
            Assert.IsFalse(IOSPurchaseBridge_RestoreNonConsumablePurchases());
            Assert.AreEqual(new[] { "RestoreFinished|0" }, Step());
            IOSPurchaseBridge_RunProductsRequest("com.x.pack");
            Assert.AreEqual(new string[0], Step());
            Assert.AreEqual(new string[0], TestStore.ProductsRequests());
        }

        [Test]
        public void ASecondInitAddsNoSecondObserver()
        {
            IOSPurchaseBridge_Init();
            IOSPurchaseBridge_Init();
            TestStore.PushTransaction("com.x.pack", "77", Purchased, 0);
            Assert.AreEqual(new[] { "PurchasePurchased|com.x.pack;77;" + ReceiptText("com.x.pack", "77") }, Step());
        }

        [Test]
        public void AProductsRequestAsksForEachIdentifierOnceAndListsOnlyKnownProductsWithLocalisedPrices()
        {
            TestStore.AddProduct("a", "0.99", "en_US", "Coins", "A bag of coins");
            TestStore.AddProduct("b", "0.99", "de_DE", "Münzen", "Ein Beutel");
            IOSPurchaseBridge_Init();
            IOSPurchaseBridge_RunProductsRequest("a;b;a");
            string[] answer = Step();
            Assert.AreEqual(new[] { "a,b" }, TestStore.ProductsRequests());
            Assert.AreEqual(new[] { "ProductRequestSuccessful|2;a;$0.99;Coins;A bag of coins;b;0,99\u00a0€;Münzen;Ein Beutel" },
                answer);
            // The exact bytes: "0,99", a no-break space, the euro sign.
            string german = answer[0].Split(';')[6];
            Assert.AreEqual(new byte[] { 0x30, 0x2c, 0x39, 0x39, 0xc2, 0xa0, 0xe2, 0x82, 0xac }, Encoding.UTF8.GetBytes(german));

            IOSPurchaseBridge_RunProductsRequest("unknown;b");
            Assert.AreEqual(new[] { "ProductRequestSuccessful|1;b;0,99\u00a0€;Münzen;Ein Beutel" }, Step());
            IOSPurchaseBridge_RunProductsRequest("unknown");
            Assert.AreEqual(new[] { "ProductRequestSuccessful|0" }, Step());
            TestStore.FailProductsRequests(0);
            IOSPurchaseBridge_RunProductsRequest("a");
            Assert.AreEqual(new[] { "ProductRequestFailed|" }, Step());
        }

        [Test]
        public void APurchaseWithoutAnEarlierRequestQueriesTheProductAndAnswersP2WithTheReceipt()
        {
            TestStore.AddProduct("com.x.pack", "1.99", "en_US", "Pack", "A pack");
            IOSPurchaseBridge_Init();
            Assert.IsTrue(IOSPurchaseBridge_CanMakePayments());
            Assert.IsTrue(IOSPurchaseBridge_StartPurchase("com.x.pack"));
            // The one-product query, then the payment.
            Assert.AreEqual(new string[0], Step());
            Assert.AreEqual(new[] { "com.x.pack" }, TestStore.ProductsRequests());
            string[] answer = Step();
            string id = TransactionOf("com.x.pack");
            Assert.IsNotEmpty(id);
            Assert.AreEqual(new[] { "PurchasePurchased|com.x.pack;" + id + ";" + ReceiptText("com.x.pack", id) }, answer);
        }

        [Test]
        public void AProductQueriedEarlierIsPaidForWithoutAnotherQuery()
        {
            TestStore.AddProduct("com.x.pack", "1.99", "en_US", "Pack", "A pack");
            IOSPurchaseBridge_Init();
            IOSPurchaseBridge_RunProductsRequest("com.x.pack");
            Step();
            Assert.IsTrue(IOSPurchaseBridge_StartPurchase("com.x.pack"));
            string[] answer = Step();
            Assert.AreEqual(1, TestStore.ProductsRequests().Length);
            Assert.AreEqual(1, answer.Length);
            StringAssert.StartsWith("PurchasePurchased|com.x.pack;", answer[0]);
        }

        [Test]
        public void AQueryAnsweringTwoProductsOrFailingGivesP4AndNoPayment()
        {
            TestStore.AddProduct("twice", "1", "en_US", "One", "first");
            TestStore.AddProduct("twice", "2", "en_US", "Two", "second");
            IOSPurchaseBridge_Init();
            Assert.IsTrue(IOSPurchaseBridge_StartPurchase("twice"));
            Assert.AreEqual(new[] { "PurchaseFailed|twice;;;4" }, Step());
            TestStore.FailProductsRequests(0);
            Assert.IsTrue(IOSPurchaseBridge_StartPurchase("twice"));
            Assert.AreEqual(new[] { "PurchaseFailed|twice;;;4" }, Step());
            Assert.AreEqual(new string[0], Step());
            Assert.AreEqual(new string[0], TestStore.Queue());
        }

        [TestCase(2, "2", TestName = "cancelled by the user gives 2")]
        [TestCase(5, "4", TestName = "product not available gives 4")]
        [TestCase(0, "1", TestName = "unknown error gives 1")]
        [TestCase(4, "1", TestName = "payment not allowed gives 1")]
        public void AFailedPaymentCarriesItsFailureCode(int storeCode, string code)
        {
            TestStore.AddProduct("p", "0.99", "en_US", "P", "p");
            TestStore.SetPurchaseOutcome("p", Failed, storeCode);
            IOSPurchaseBridge_Init();
            IOSPurchaseBridge_RunProductsRequest("p");
            Step();
            Assert.IsTrue(IOSPurchaseBridge_StartPurchase("p"));
            string[] answer = Step();
            string id = TransactionOf("p");
            Assert.AreEqual(new[] { "PurchaseFailed|p;" + id + ";;" + code }, answer);
        }

        [Test]
        public void AFailureWithoutTransactionIdentifierEqualsP4WhenTheCodeIsFour()
        {
            IOSPurchaseBridge_Init();
            TestStore.PushTransaction("p", "", Failed, 5);
            string[] answer = Step();
            Assert.AreEqual(new[] { "PurchaseFailed|p;;;4" }, answer);
        }

        [Test]
        public void ADeferredPaymentSendsNothing()
        {
            TestStore.AddProduct("p", "0.99", "en_US", "P", "p");
            TestStore.SetPurchaseOutcome("p", Deferred, 0);
            IOSPurchaseBridge_Init();
            IOSPurchaseBridge_RunProductsRequest("p");
            Step();
            Assert.IsTrue(IOSPurchaseBridge_StartPurchase("p"));
            Assert.AreEqual(new string[0], Step());
            Assert.AreEqual(1, TestStore.Queue().Length);
        }

        [Test]
        public void RefusedPaymentsAnswerFalseAndSendNothing()
        {
            TestStore.AddProduct("p", "0.99", "en_US", "P", "p");
            TestStore.SetCanMakePayments(false);
            IOSPurchaseBridge_Init();
            Assert.IsFalse(IOSPurchaseBridge_CanMakePayments());
            Assert.IsFalse(IOSPurchaseBridge_StartPurchase("p"));
            Assert.AreEqual(new string[0], Step());
            Assert.AreEqual(new string[0], Step());
            Assert.AreEqual(new string[0], TestStore.ProductsRequests());
        }

        [Test]
        public void ARefusedPurchaseAfterARestoreLeavesALaterFailureReportedAsRestored()
        {
            IOSPurchaseBridge_Init();
            Assert.IsTrue(IOSPurchaseBridge_RestoreNonConsumablePurchases());
            Assert.AreEqual(new[] { "RestoreFinished|1" }, Step());
            TestStore.SetCanMakePayments(false);
            Assert.IsFalse(IOSPurchaseBridge_StartPurchase("p"));
            TestStore.PushTransaction("p", "9", Failed, 2);
            Assert.AreEqual(new[] { "PurchaseRestored|p;9;;2" }, Step());
            // A purchase that starts ends the restore mode.
            TestStore.SetCanMakePayments(true);
            TestStore.AddProduct("q", "0.99", "en_US", "Q", "q");
            TestStore.SetPurchaseOutcome("q", Failed, 2);
            Assert.IsTrue(IOSPurchaseBridge_StartPurchase("q"));
            Step();
            string[] answer = Step();
            Assert.AreEqual(new[] { "PurchaseFailed|q;" + TransactionOf("q") + ";;2" }, answer);
        }

        [TestCase(-1, "1", TestName = "nothing to restore gives 1")]
        [TestCase(2, "3", TestName = "a cancelled sign-in gives 3")]
        [TestCase(0, "0", TestName = "another failure gives 0")]
        public void ARestoreOfNothingEndsWithItsCode(int errorCode, string code)
        {
            TestStore.SetRestore(new string[0], errorCode);
            IOSPurchaseBridge_Init();
            Assert.IsTrue(IOSPurchaseBridge_RestoreNonConsumablePurchases());
            Assert.AreEqual(new[] { "RestoreFinished|" + code }, Step());
        }

        // The pending purchase, bought and not yet finished by the scripts.
        static string BuyAndKeep(string product)
        {
            TestStore.AddProduct(product, "4.99", "en_US", "Gems", "gems");
            IOSPurchaseBridge_RunProductsRequest(product);
            Step();
            Assert.IsTrue(IOSPurchaseBridge_StartPurchase(product));
            string[] bought = Step();
            Assert.AreEqual(1, bought.Length);
            StringAssert.StartsWith("PurchasePurchased|", bought[0]);
            return TransactionOf(product);
        }

        [Test]
        public void ARestoreFinishesTheRestoredTransactionAndKeepsThePendingPurchase()
        {
            IOSPurchaseBridge_Init();
            string pending = BuyAndKeep("gems");
            TestStore.SetRestore(new[] { "old.item" }, -1);
            Assert.IsTrue(IOSPurchaseBridge_RestoreNonConsumablePurchases());
            string[] answer = Step();
            Assert.AreEqual(2, answer.Length);
            StringAssert.StartsWith("PurchaseRestored|old.item;", answer[0]);
            string restored = answer[0].Split(';')[1];
            Assert.AreEqual("PurchaseRestored|old.item;" + restored + ";" + ReceiptText("old.item", restored), answer[0]);
            Assert.AreEqual("RestoreFinished|2", answer[1]);
            Assert.AreEqual(new[] { pending + " gems 1" }, TestStore.Queue());
        }

        [Test]
        public void ARestoreWithOnlyThePendingPurchaseAnswersOneAndKeepsIt()
        {
            IOSPurchaseBridge_Init();
            string pending = BuyAndKeep("gems");
            Assert.IsTrue(IOSPurchaseBridge_RestoreNonConsumablePurchases());
            Assert.AreEqual(new[] { "RestoreFinished|1" }, Step());
            Assert.AreEqual(new[] { pending + " gems 1" }, TestStore.Queue());
        }

        [Test]
        public void FinishingTakesExactlyThatTransactionAndTheRestComeAgainAfterARestart()
        {
            IOSPurchaseBridge_Init();
            string first = BuyAndKeep("gems");
            string second = BuyAndKeep("coins");
            IOSPurchaseBridge_FinishTransaction("gems", "");
            IOSPurchaseBridge_FinishTransaction("gems", null);
            IOSPurchaseBridge_FinishTransaction("gems", "no-such-transaction");
            Assert.AreEqual(2, TestStore.Queue().Length);
            IOSPurchaseBridge_FinishTransaction("gems", first);
            Assert.AreEqual(new[] { second + " coins 1" }, TestStore.Queue());

            TestStore.Restart();
            Assert.AreEqual(new[] { second + " coins 1" }, TestStore.Queue());
            IOSPurchaseBridge_Init();
            Assert.AreEqual(new[] { "PurchasePurchased|coins;" + second + ";" + ReceiptText("coins", second) }, Step());
            IOSPurchaseBridge_FinishTransaction("coins", second);
            TestStore.Restart();
            Assert.AreEqual(new string[0], TestStore.Queue());
        }

        [Test]
        public void DebugLinesGoToTheSystemLogOnlyWhileOnAndNeverCarryTheReceipt()
        {
            TestStore.AddProduct("gems", "4.99", "en_US", "Gems", "gems");
            IOSPurchaseBridge_Init();
            TestSystemLog.Begin();
            IOSPurchaseBridge_RunProductsRequest("gems");
            Step();
            Assert.AreEqual(new string[0], BridgeLines(TestSystemLog.End()));

            Assert.IsTrue(IOSPurchaseBridge_EnableDebugLogs("YES"));
            TestSystemLog.Begin();
            Assert.IsTrue(IOSPurchaseBridge_StartPurchase("gems"));
            string[] bought = Step();
            string[] everything = TestSystemLog.End();
            string[] lines = BridgeLines(everything);
            string id = TransactionOf("gems");
            string receipt = ReceiptText("gems", id);
            Assert.AreEqual(new[] { "PurchasePurchased|gems;" + id + ";" + receipt }, bought);
            Assert.IsNotEmpty(lines);
            foreach (string line in lines)
                StringAssert.StartsWith("IOSPurchaseBridge: ", line);
            foreach (string line in everything)
                StringAssert.DoesNotContain(receipt.Substring(0, 12), line);
            Assert.IsTrue(lines.Any(line => line.Contains("receiptBase64: " + receipt.Length + " characters")));

            Assert.IsFalse(IOSPurchaseBridge_EnableDebugLogs("false"));
            TestSystemLog.Begin();
            IOSPurchaseBridge_FinishTransaction("gems", id);
            Assert.AreEqual(new string[0], BridgeLines(TestSystemLog.End()));
        }
    }
}

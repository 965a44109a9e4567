using System.Linq;
using InAppPurchase;
using InAppPurchase.Internal;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.GameScripts.Purchases
{
    // The iOS provider's reading of the bridge's texts, each fed as a real queued message to its receiver.
    [TestFixture]
    public class IOSPurchaseProviderTests
    {
        PurchaseRecorder listener;
        IOSPurchaseProvider provider;

        [SetUp]
        public void SetUp()
        {
            TestStore.Reset();
            TestHost.DrivenFrameLoop(1, 0.02f);
            PurchaseRecorder.DestroyObjects(IOSPurchaseProvider.CallbackObjectName);
            listener = new PurchaseRecorder();
            provider = new IOSPurchaseProvider();
        }

        [TearDown]
        public void TearDown()
        {
            PurchaseRecorder.DestroyObjects(IOSPurchaseProvider.CallbackObjectName);
            TestStore.Reset();
        }

        string[] Deliver(string method, string text)
        {
            TestHost.QueueSendMessage(IOSPurchaseProvider.CallbackObjectName, method, text);
            return listener.Step();
        }

        [TestCase("IOSPurchaseProvider_ProductRequestSuccessful", "0", "products True ", TestName = "no products")]
        [TestCase("IOSPurchaseProvider_ProductRequestSuccessful", "2;a;$0.99;Coins;A bag", null,
            TestName = "a count of 2 with one product's fields is dropped")]
        [TestCase("IOSPurchaseProvider_ProductRequestSuccessful", "1;a;$0.99;Coins; big;bag", null,
            TestName = "a separator in a title is dropped")]
        [TestCase("IOSPurchaseProvider_ProductRequestSuccessful", "x;a;$0.99;Coins;A bag", null,
            TestName = "a count that is no number is dropped")]
        [TestCase("IOSPurchaseProvider_ProductRequestSuccessful", "2;a;$0.99;Coins;A bag;b;1,99 €;Gems;",
            "products True a|$0.99|Coins|A bag,b|1,99 €|Gems|", TestName = "two products in the bridge's order")]
        [TestCase("IOSPurchaseProvider_ProductRequestFailed", "", "products False ", TestName = "a failed request")]
        [TestCase("IOSPurchaseProvider_PurchasePurchased", "p;t;r", "finished p|t|r|null|r|Purchased|NotValidated",
            TestName = "purchased")]
        [TestCase("IOSPurchaseProvider_PurchasePurchased", "p;t;r;x", null, TestName = "purchased with 4 fields is dropped")]
        [TestCase("IOSPurchaseProvider_PurchaseFailed", "p;t;;2", "finished p|t||null||Cancelled|NotValidated",
            TestName = "failed with code 2 is cancelled")]
        [TestCase("IOSPurchaseProvider_PurchaseFailed", "p;;;4", "finished p|||null||NotAllowed|NotValidated",
            TestName = "the bridge's own failure is not allowed")]
        [TestCase("IOSPurchaseProvider_PurchaseFailed", "p;t;;9", "finished p|t||null||Failed|NotValidated",
            TestName = "failed with code 9 is failed")]
        [TestCase("IOSPurchaseProvider_PurchaseFailed", "p;t;;x", "finished p|t||null||Failed|NotValidated",
            TestName = "failed with a code that is no number is failed")]
        [TestCase("IOSPurchaseProvider_PurchaseFailed", "p;t;r", "finished p|t|r|null|r|Failed|NotValidated",
            TestName = "a failure of 3 fields keeps its receipt")]
        [TestCase("IOSPurchaseProvider_PurchaseFailed", "p;t", null, TestName = "a failure of 2 fields is dropped")]
        [TestCase("IOSPurchaseProvider_PurchaseRestored", "p;t;r", "restored p|t|null|r|NotValidated",
            TestName = "restored")]
        [TestCase("IOSPurchaseProvider_PurchaseRestored", "p;t;;2", null,
            TestName = "a failure during a restore is dropped")]
        [TestCase("IOSPurchaseProvider_RestoreFinished", "1", "restoreFinished NothingRestored", TestName = "restore 1")]
        [TestCase("IOSPurchaseProvider_RestoreFinished", "2", "restoreFinished Restored", TestName = "restore 2")]
        [TestCase("IOSPurchaseProvider_RestoreFinished", "3", "restoreFinished Cancelled", TestName = "restore 3")]
        [TestCase("IOSPurchaseProvider_RestoreFinished", "7", "restoreFinished Failed", TestName = "restore 7")]
        [TestCase("IOSPurchaseProvider_RestoreFinished", "x", "restoreFinished Failed", TestName = "restore x")]
        public void ABridgeTextIsReportedAsTheStoreMeantIt(string method, string text, string expected)
        {
            provider.Initialize(listener, 0, "", "");
            Assert.AreEqual(new[] { "initialized True" }, listener.Take());
            Assert.AreEqual(expected == null ? new string[0] : new[] { expected }, Deliver(method, text));
        }

        [Test]
        public void AFailedProductRequestCarriesAnEmptyArrayNotNull()
        {
            provider.Initialize(listener, 0, "", "");
            Deliver("IOSPurchaseProvider_ProductRequestFailed", "");
            Assert.IsNotNull(listener.LastProducts);
            Assert.AreEqual(0, listener.LastProducts.Length);
        }

        [Test]
        public void InValidationModeOneAPurchaseIsReportedOnceUnvalidatedWithOneErrorLineAndARestoreIsNotValidated()
        {
            provider.Initialize(listener, 1, "secret-a", "secret-b");
            listener.Take();
            TestHost.BeginLogCapture();
            string[] purchased, restored, lines;
            try
            {
                purchased = Deliver("IOSPurchaseProvider_PurchasePurchased", "p;t;r");
                restored = Deliver("IOSPurchaseProvider_PurchaseRestored", "p;t2;r2");
            }
            finally
            {
                lines = TestHost.EndLogCapture();
            }
            Assert.AreEqual(new[] { "finished p|t|r|null|r|Purchased|NotValidated" }, purchased);
            Assert.AreEqual(new[] { "restored p|t2|null|r2|NotValidated" }, restored);
            Assert.AreEqual(1, lines.Count(line => line.Contains(PurchaseValidator.NoValidatorText)), string.Join("\n", lines));
        }

        [Test]
        public void ASecondInitializeKeepsTheReceiverAndAnswersTheNewListener()
        {
            provider.Initialize(listener, 0, "", "");
            GameObject receiver = provider.CallbackObject;
            Assert.IsNotNull(receiver);
            PurchaseRecorder second = new PurchaseRecorder();
            provider.Initialize(second, 0, "", "");
            Assert.AreEqual(new[] { "initialized True" }, second.Take());
            Assert.AreSame(receiver, provider.CallbackObject);
            Assert.AreSame(receiver, GameObject.Find(IOSPurchaseProvider.CallbackObjectName));
            TestHost.QueueSendMessage(IOSPurchaseProvider.CallbackObjectName, "IOSPurchaseProvider_RestoreFinished", "2");
            listener.Calls.Clear();
            Assert.AreEqual(new[] { "restoreFinished Restored" }, second.Step());
            Assert.AreEqual(0, listener.Calls.Count);
        }

        [Test]
        public void ADestroyedReceiverIsMadeAgain()
        {
            provider.Initialize(listener, 0, "", "");
            PurchaseRecorder.DestroyObjects(IOSPurchaseProvider.CallbackObjectName);
            provider.Initialize(listener, 0, "", "");
            Assert.IsNotNull(provider.CallbackObject);
            listener.Take();
            Assert.AreEqual(new[] { "restoreFinished Restored" }, Deliver("IOSPurchaseProvider_RestoreFinished", "2"));
        }

        [Test]
        public void RequestsGoToTheStoreJoinedBySeparators()
        {
            TestStore.AddProduct("a", "1", "en_US", "A", "a");
            TestStore.AddProduct("b", "2", "en_US", "B", "b");
            provider.Initialize(listener, 0, "", "");
            listener.Take();
            provider.RequestProducts(new[] { "b", "a" });
            Assert.AreEqual(new[] { "a,b" }, TestStore.ProductsRequests());
            Assert.AreEqual(new[] { "products True a|$1.00|A|a,b|$2.00|B|b" }, listener.Step());
            provider.RequestProducts(new string[0]);
            Assert.AreEqual(2, TestStore.ProductsRequests().Length);
        }
    }

    [TestFixture]
    public class PurchaseResultsTests
    {
        [TestCase(0, PurchaseResult.Purchased)]
        [TestCase(2, PurchaseResult.Cancelled)]
        [TestCase(3, PurchaseResult.OtherFailure)]
        [TestCase(4, PurchaseResult.NotAllowed)]
        [TestCase(5, PurchaseResult.Failed)]
        [TestCase(-1, PurchaseResult.Failed)]
        public void AStateCodeGivesItsResult(int code, PurchaseResult result)
        {
            Assert.AreEqual(result, PurchaseResults.FromStateCode(code));
        }
    }
}

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "Kits/Foundation/DispatchQueue.h"
#include "Kits/StoreKit/StoreKit.h"
#include "Tests/Common/TestSupport.h"

namespace
{
    class Recorder : public Kit::SKPaymentTransactionObserver, public Kit::SKProductsRequestDelegate
    {
    public:
        std::vector<std::string> events;
        void paymentQueueUpdatedTransactions(Kit::SKPaymentQueue&, const std::vector<Kit::SKPaymentTransactionRef>& ts) override
        {
            for (const auto& t : ts)
                events.push_back("update " + t->productIdentifier + " " + std::to_string(t->transactionState));
        }
        void paymentQueueRestoreCompletedTransactionsFinished(Kit::SKPaymentQueue&) override { events.push_back("restored"); }
        void paymentQueueRestoreCompletedTransactionsFailedWithError(Kit::SKPaymentQueue&, const Kit::SKError& e) override
        {
            events.push_back("restore failed " + std::to_string(e.code));
        }
        void productsRequestDidReceiveResponse(Kit::SKProductsRequest&, const Kit::SKProductsResponse& r) override
        {
            std::string text = "products";
            for (const auto& p : r.products)
                text += " " + p->productIdentifier;
            for (const auto& i : r.invalidProductIdentifiers)
                text += " !" + i;
            events.push_back(text);
        }
        void requestDidFailWithError(Kit::SKProductsRequest&, const Kit::SKError& e) override
        {
            events.push_back("request failed " + std::to_string(e.code));
        }
    };

    class StoreKitTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            Kit::StoreKit::Get().SetStorageFolder(folder.Join("app/Library"));
            Kit::StoreKit::Get().Reset();
        }
        void TearDown() override
        {
            Kit::SKPaymentQueue::defaultQueue().removeTransactionObserver(&recorder);
            Kit::PumpMainDispatchQueue();
            Kit::StoreKit::Get().Reset();
            Kit::StoreKit::Get().SetStorageFolder("");
        }
        std::string Write(const std::string& text)
        {
            const std::string path = folder.Join("catalogue.txt");
            std::ofstream(path) << text;
            return path;
        }
        NerraTest::TemporaryFolder folder;
        Recorder recorder;
    };

    TEST_F(StoreKitTest, ACatalogueFileListsProductsAndAMalformedLineIsRefusedWithItsPlace)
    {
        std::string error;
        ASSERT_TRUE(Kit::StoreKit::Get().LoadCatalogue(
            Write("# the sample shop\ncom.x.pack\t0.99\ten_US\tPack\tA pack\r\n\ncom.x.gems\t12\tde_DE\tGems\tMany gems\n"), error))
            << error;
        const std::vector<Kit::SKProduct>& products = Kit::StoreKit::Get().Service().catalogue;
        ASSERT_EQ(2u, products.size());
        EXPECT_EQ("com.x.pack", products[0].productIdentifier);
        EXPECT_EQ("0.99", products[0].price);
        EXPECT_EQ("en_US", products[0].priceLocale);
        EXPECT_EQ("A pack", products[0].localizedDescription);
        EXPECT_EQ("de_DE", products[1].priceLocale);

        const struct
        {
            const char* text;
            const char* reason;
        } bad[] = {
            { "a\t1\ten_US\tA\n", ":1: a product line has five fields separated by tabs, and maybe a sixth: its payment answer" },
            { "a\t1\ten_US\tA\tB\tcancelled\tx\n",
                ":1: a product line has five fields separated by tabs, and maybe a sixth: its payment answer" },
            { "a\t1\ten_US\tA\tB\tCancelled\n", ":1: the payment answer is not purchased, failed or cancelled" },
            { "a\t1\ten_US\tA\tB\t\n", ":1: the payment answer is not purchased, failed or cancelled" },
            { "ok\t1\ten_US\tA\tB\n\t1\ten_US\tA\tB\n", ":2: the product identifier is empty" },
            { "a\t0,99\tde_DE\tA\tB\n", ":1: the price is not a decimal number" },
            { "a\t1.\ten_US\tA\tB\n", ":1: the price is not a decimal number" },
            { "a\t-1\ten_US\tA\tB\n", ":1: the price is not a decimal number" },
            { "a\t1\ten US\tA\tB\n", ":1: the price locale is not a locale identifier" },
        };
        for (const auto& c : bad)
        {
            const std::string path = Write(c.text);
            EXPECT_FALSE(Kit::StoreKit::Get().LoadCatalogue(path, error)) << c.text;
            EXPECT_EQ(path + c.reason, error);
            EXPECT_EQ(2u, Kit::StoreKit::Get().Service().catalogue.size()) << "a refused file changes nothing";
        }
        EXPECT_FALSE(Kit::StoreKit::Get().LoadCatalogue(folder.Join("absent.txt"), error));
        EXPECT_EQ("cannot read the store catalogue " + folder.Join("absent.txt"), error);
        EXPECT_TRUE(Kit::StoreKit::Get().Service().outcomes.empty()) << "a line without an answer scripts none";
    }

    // A catalogue line's sixth field scripts the answer to payments for its product; each is answered so.
    TEST_F(StoreKitTest, ACatalogueLinesPaymentAnswerIsHowItsPaymentsEnd)
    {
        std::string error;
        ASSERT_TRUE(Kit::StoreKit::Get().LoadCatalogue(Write("plain\t1\ten_US\tP\tp\n"
                                                             "bought\t1\ten_US\tB\tb\tpurchased\n"
                                                             "failing\t1\ten_US\tF\tf\tfailed\n"
                                                             "cancelling\t1\ten_US\tC\tc\tcancelled\n"),
            error))
            << error;
        Kit::SKPaymentQueue& queue = Kit::SKPaymentQueue::defaultQueue();
        queue.addTransactionObserver(&recorder);
        const struct
        {
            const char* product;
            int state;
            int errorCode; // -1: no error
        } answered[] = {
            { "plain", Kit::SKPaymentTransactionStatePurchased, -1 },
            { "bought", Kit::SKPaymentTransactionStatePurchased, -1 },
            { "failing", Kit::SKPaymentTransactionStateFailed, Kit::SKErrorUnknown },
            { "cancelling", Kit::SKPaymentTransactionStateFailed, Kit::SKErrorPaymentCancelled },
        };
        for (const auto& c : answered)
        {
            for (const Kit::SKProduct& product : Kit::StoreKit::Get().Service().catalogue)
                if (product.productIdentifier == c.product)
                    queue.addPayment(std::make_shared<Kit::SKProduct>(product));
            Kit::PumpMainDispatchQueue();
            const std::vector<Kit::SKPaymentTransactionRef> transactions = queue.transactions();
            ASSERT_FALSE(transactions.empty()) << c.product;
            const Kit::SKPaymentTransactionRef last = transactions.back();
            EXPECT_EQ(c.product, last->productIdentifier);
            EXPECT_EQ(c.state, last->transactionState) << c.product;
            EXPECT_EQ(c.errorCode >= 0, last->error.has_value()) << c.product;
            if (c.errorCode >= 0 && last->error)
            {
                EXPECT_EQ(c.errorCode, last->error->code) << c.product;
            }
            EXPECT_EQ(c.state == Kit::SKPaymentTransactionStatePurchased, !last->transactionReceipt.empty()) << c.product;
        }
    }

    TEST_F(StoreKitTest, AnswersArriveOnTheMainQueueAndAPaymentGoesThroughPurchasingToItsOutcome)
    {
        Kit::StoreKit::Get().Service().catalogue = { { "a", "A", "a", "1", "en_US" }, { "b", "B", "b", "2", "en_US" } };
        Kit::StoreKit::Get().Service().outcomes["b"] = { Kit::SKPaymentTransactionStateFailed, Kit::SKErrorPaymentCancelled };
        Kit::SKPaymentQueue& queue = Kit::SKPaymentQueue::defaultQueue();
        queue.addTransactionObserver(&recorder);
        queue.addTransactionObserver(&recorder);
        auto request = Kit::SKProductsRequest::initWithProductIdentifiers({ "b", "a", "zz" });
        request->delegate = &recorder;
        request->start();
        queue.addPayment(std::make_shared<Kit::SKProduct>(Kit::StoreKit::Get().Service().catalogue[1]));
        EXPECT_TRUE(recorder.events.empty());
        EXPECT_EQ(2u, Kit::PumpMainDispatchQueue());
        EXPECT_EQ((std::vector<std::string>{ "products a b !zz", "update b 0", "update b 2" }), recorder.events);
        ASSERT_EQ(1u, queue.transactions().size());
        EXPECT_EQ(Kit::SKErrorPaymentCancelled, queue.transactions()[0]->error->code);
    }

    TEST_F(StoreKitTest, UnfinishedTransactionsSurviveARestartInAFileOfTheUserAlone)
    {
        Kit::StoreKit& kit = Kit::StoreKit::Get();
        Kit::SKPaymentQueue& queue = Kit::SKPaymentQueue::defaultQueue();
        queue.addTransactionObserver(&recorder);
        kit.PushTransaction("kept", "t1", Kit::SKPaymentTransactionStatePurchased, 0);
        kit.PushTransaction("failed", "t2", Kit::SKPaymentTransactionStateFailed, Kit::SKErrorStoreProductNotAvailable);
        Kit::SKPaymentTransactionRef done = kit.PushTransaction("done", "t3", Kit::SKPaymentTransactionStatePurchased, 0);
        Kit::PumpMainDispatchQueue();
        queue.finishTransaction(done);
        const std::string file = folder.Join("app/Library/StoreQueue");
        struct stat info;
        ASSERT_EQ(0, stat(file.c_str(), &info));
        EXPECT_EQ(0600u, info.st_mode & 0777);

        kit.Restart();
        recorder.events.clear();
        ASSERT_EQ(2u, queue.transactions().size());
        queue.addTransactionObserver(&recorder);
        Kit::PumpMainDispatchQueue();
        EXPECT_EQ((std::vector<std::string>{ "update kept 1", "update failed 2" }), recorder.events);
        const auto restored = queue.transactions();
        EXPECT_EQ("t1", restored[0]->transactionIdentifier);
        EXPECT_EQ(Kit::StoreKit::ReceiptFor("kept", "t1"), restored[0]->transactionReceipt);
        ASSERT_TRUE(restored[1]->error);
        EXPECT_EQ(Kit::SKErrorStoreProductNotAvailable, restored[1]->error->code);
        // New identifiers never repeat one of before the restart.
        kit.Service().catalogue = { { "a", "A", "a", "1", "en_US" } };
        queue.addPayment(std::make_shared<Kit::SKProduct>(kit.Service().catalogue[0]));
        for (const auto& t : queue.transactions())
            if (t->productIdentifier == "a")
            {
                EXPECT_GT(std::stoull(t->transactionIdentifier), 1000000000000000ull);
            }
    }

    TEST_F(StoreKitTest, ADamagedQueueFileLosesOnlyItsDamagedLines)
    {
        std::filesystem::create_directories(folder.Join("app/Library"));
        const std::string file = folder.Join("app/Library/StoreQueue");
        std::ofstream(file) << "next\t50\n"
                            << "t1\tgood\t1\t0\t3082\n"
                            << "t2\tbad-state\t7\t0\t\n"
                            << "t3\tbad-receipt\t1\t0\txyz\n"
                            << "short line\n"
                            << "\t\t\t\t\n"
                            << "t4\tfailed\t2\tnot-a-number\t\n";
        Kit::StoreKit::Get().Restart();
        const auto transactions = Kit::SKPaymentQueue::defaultQueue().transactions();
        ASSERT_EQ(2u, transactions.size());
        EXPECT_EQ("good", transactions[0]->productIdentifier);
        EXPECT_EQ((std::vector<uint8_t>{ 0x30, 0x82 }), transactions[0]->transactionReceipt);
        EXPECT_EQ("failed", transactions[1]->productIdentifier);
        EXPECT_EQ(Kit::SKErrorUnknown, transactions[1]->error->code);
    }

    TEST_F(StoreKitTest, ARestoreBringsBackItsProductsThenFinishesOrFailsWithTheStoresCode)
    {
        Kit::StoreKit& kit = Kit::StoreKit::Get();
        Kit::SKPaymentQueue& queue = Kit::SKPaymentQueue::defaultQueue();
        queue.addTransactionObserver(&recorder);
        kit.Service().restorable = { "x", "y" };
        queue.restoreCompletedTransactions();
        Kit::PumpMainDispatchQueue();
        EXPECT_EQ((std::vector<std::string>{ "update x 3", "update y 3", "restored" }), recorder.events);
        recorder.events.clear();
        kit.Service().restoreError = Kit::SKError{ "SKErrorDomain", Kit::SKErrorPaymentCancelled, "cancelled" };
        queue.restoreCompletedTransactions();
        Kit::PumpMainDispatchQueue();
        EXPECT_EQ((std::vector<std::string>{ "restore failed 2" }), recorder.events);
    }
}

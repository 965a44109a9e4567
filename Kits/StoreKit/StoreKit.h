#pragma once
// Local stand-in for the platform store: products requests, the default payment queue with its observers,
// transactions with identifiers and receipts, restores and the can-make-payments switch. Every answer
// reaches its delegate or observer on the main dispatch queue, a turn of the main run loop after the call.
// What the store answers is scripted through Service(); unfinished transactions are kept in a file of the
// storage folder and come back, to the first observer, after a restart.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Kit
{
    enum SKPaymentTransactionState
    {
        SKPaymentTransactionStatePurchasing = 0,
        SKPaymentTransactionStatePurchased = 1,
        SKPaymentTransactionStateFailed = 2,
        SKPaymentTransactionStateRestored = 3,
        SKPaymentTransactionStateDeferred = 4,
    };

    enum SKErrorCode
    {
        SKErrorUnknown = 0,
        SKErrorClientInvalid = 1,
        SKErrorPaymentCancelled = 2,
        SKErrorPaymentInvalid = 3,
        SKErrorPaymentNotAllowed = 4,
        SKErrorStoreProductNotAvailable = 5,
    };

    struct SKError
    {
        std::string domain = "SKErrorDomain";
        int code = SKErrorUnknown;
        std::string localizedDescription;
    };

    struct SKProduct
    {
        std::string productIdentifier;
        std::string localizedTitle;
        std::string localizedDescription;
        std::string price;         // decimal text, "0.99"
        std::string priceLocale;   // locale identifier, "en_US"
    };
    typedef std::shared_ptr<const SKProduct> SKProductRef;

    struct SKPaymentTransaction
    {
        std::string transactionIdentifier;   // empty: none
        std::string productIdentifier;
        int transactionState = SKPaymentTransactionStatePurchasing;
        std::vector<uint8_t> transactionReceipt;
        std::optional<SKError> error;
    };
    typedef std::shared_ptr<SKPaymentTransaction> SKPaymentTransactionRef;

    struct SKProductsResponse
    {
        std::vector<SKProductRef> products;
        std::vector<std::string> invalidProductIdentifiers;
    };

    class SKProductsRequest;
    class SKProductsRequestDelegate
    {
    public:
        virtual ~SKProductsRequestDelegate() = default;
        virtual void productsRequestDidReceiveResponse(SKProductsRequest& request, const SKProductsResponse& response) = 0;
        virtual void requestDidFailWithError(SKProductsRequest& request, const SKError& error) = 0;
    };

    // One request for a set of identifiers; it keeps itself alive until its delegate has been answered.
    // The delegate must outlive the answer.
    class SKProductsRequest : public std::enable_shared_from_this<SKProductsRequest>
    {
    public:
        static std::shared_ptr<SKProductsRequest> initWithProductIdentifiers(std::set<std::string> identifiers);
        SKProductsRequestDelegate* delegate = nullptr;
        void start();
        const std::set<std::string>& productIdentifiers() const { return m_Identifiers; }

    private:
        explicit SKProductsRequest(std::set<std::string> identifiers) : m_Identifiers(std::move(identifiers)) {}
        std::set<std::string> m_Identifiers;
    };

    class SKPaymentQueue;
    class SKPaymentTransactionObserver
    {
    public:
        virtual ~SKPaymentTransactionObserver() = default;
        virtual void paymentQueueUpdatedTransactions(SKPaymentQueue& queue,
            const std::vector<SKPaymentTransactionRef>& transactions) = 0;
        virtual void paymentQueueRestoreCompletedTransactionsFinished(SKPaymentQueue& queue) = 0;
        virtual void paymentQueueRestoreCompletedTransactionsFailedWithError(SKPaymentQueue& queue, const SKError& error) = 0;
    };

    // How the store answers a payment for a product: purchased (with a receipt), failed with an error code,
    // or deferred.
    struct StorePurchaseOutcome
    {
        int state = SKPaymentTransactionStatePurchased;
        int errorCode = SKErrorUnknown;
    };

    // What the store knows and how it answers, and what it was asked.
    struct StoreService
    {
        std::vector<SKProduct> catalogue;
        bool canMakePayments = true;
        std::optional<SKError> productsRequestError;   // set: every products request fails with it
        std::map<std::string, StorePurchaseOutcome> outcomes;   // by product; missing: purchased
        std::vector<std::string> restorable;   // products a restore brings back, in order
        std::optional<SKError> restoreError;   // set: a restore fails with it
        std::vector<std::set<std::string>> productsRequests;   // every request's identifiers, in order
    };

    class SKPaymentQueue
    {
    public:
        static SKPaymentQueue& defaultQueue();
        static bool canMakePayments();
        // An observer added while the queue holds transactions is told of them (as after a restart).
        void addTransactionObserver(SKPaymentTransactionObserver* observer);
        void removeTransactionObserver(SKPaymentTransactionObserver* observer);
        void addPayment(const SKProductRef& product);
        // Takes the transaction out of the queue; a transaction still purchasing is left.
        void finishTransaction(const SKPaymentTransactionRef& transaction);
        void restoreCompletedTransactions();
        // The unfinished transactions, oldest first.
        std::vector<SKPaymentTransactionRef> transactions() const;

    private:
        friend class StoreKit;
        SKPaymentQueue() = default;
        void Notify(std::vector<SKPaymentTransactionRef> transactions);
        std::vector<SKPaymentTransactionObserver*> Observers() const;
        bool IsObserver(SKPaymentTransactionObserver* observer) const;
        SKPaymentTransactionRef NewTransaction(const std::string& product, int state);

        mutable std::mutex m_Lock;
        std::vector<SKPaymentTransactionRef> m_Transactions;
        std::vector<SKPaymentTransactionObserver*> m_Observers;
    };

    class StoreKit
    {
    public:
        static StoreKit& Get();
        StoreService& Service() { return m_Service; }
        SKPaymentQueue& Queue() { return m_Queue; }

        // Unfinished transactions live in "StoreQueue" of this folder (made when missing; empty: in memory
        // only); the file's transactions become the queue's.
        void SetStorageFolder(const std::string& folder);
        const std::string& StorageFolder() const { return m_Folder; }
        // Products from a catalogue file: one product a line, "identifier<TAB>price<TAB>locale<TAB>title
        // <TAB>description[<TAB>answer]", "#" starting a comment line; the price is a decimal text; the answer
        // to a payment for the product is "purchased" (also without one), "failed" or "cancelled". False with
        // the reason (file and line) when the file cannot be read or a line is malformed; nothing is taken then.
        bool LoadCatalogue(const std::string& path, std::string& error);
        // The store updates the queue of its own accord (a deferred payment approved or declined, a failure
        // reported late): a transaction of that state and identifier (empty: none) joins the queue, and the
        // observers hear of it on the main queue. Purchased and restored ones carry their receipt.
        SKPaymentTransactionRef PushTransaction(const std::string& product, const std::string& identifier, int state,
            int errorCode);
        // The receipt the store issues for a transaction.
        static std::vector<uint8_t> ReceiptFor(const std::string& product, const std::string& transaction);

        // The service's script and its queue forgotten, the queue's file removed.
        void Reset();
        // As a new process: observers and the in-memory queue dropped, the queue read again from its file.
        void Restart();
        // Writes the queue to its file; called after every change of the queue.
        void Save();

    private:
        friend class SKPaymentQueue;
        StoreKit() = default;
        void Load();
        std::string QueueFile() const;
        std::string NextTransactionIdentifier();

        StoreService m_Service;
        SKPaymentQueue m_Queue;
        std::string m_Folder;
        uint64_t m_NextTransaction = 1000000000000001ull;
    };
}

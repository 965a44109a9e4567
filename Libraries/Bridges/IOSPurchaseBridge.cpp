#include "Libraries/Bridges/IOSPurchaseBridge.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <set>
#include <vector>

#include "Kits/Foundation/Foundation.h"
#include "Kits/Foundation/NumberFormatter.h"
#include "Libraries/Bridges/NativeEntryPoints.h"
#include "Runtime/Misc/SendMessageQueue.h"

namespace
{
    const char kReceiver[] = "IOSPurchaseBridge_callback";

    // The bridge's state: touched on the main thread only.
    Bridges::IOSPurchaseBridge* storeBridge = nullptr;
    Bridges::IOSPurchaseProductRequestHelper* productRequestHelper = nullptr;
    int restoringPurchases = 0;
    bool storeDebugLogging = false;

    void DebugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
    void DebugLog(const char* format, ...)
    {
        if (!storeDebugLogging)
            return;
        va_list args;
        va_start(args, format);
        char line[1024];
        std::vsnprintf(line, sizeof(line), format, args);
        va_end(args);
        Kit::NSLog("IOSPurchaseBridge: %s", line);
    }

    void Send(const char* method, const std::string& payload) { QueueSendMessage(kReceiver, method, payload.c_str()); }

    std::string Text(const char* text) { return text != nullptr ? std::string(text) : std::string(); }

    // The queue as the debug log shows it: identifiers and states, never receipts.
    std::string Describe(const std::vector<Kit::SKPaymentTransactionRef>& transactions)
    {
        std::string text = "(";
        for (const Kit::SKPaymentTransactionRef& t : transactions)
            text += (text.size() > 1 ? ", " : "") + t->transactionIdentifier + " " + t->productIdentifier + " " +
                    std::to_string(t->transactionState);
        return text + ")";
    }

    void AddPayment(const Kit::SKProductRef& product) { Kit::SKPaymentQueue::defaultQueue().addPayment(product); }
}

namespace Bridges
{
    std::string IOSPurchaseBridge::encodeToBase64(const std::vector<uint8_t>& data)
    {
        return encodeToBase64(data.data(), data.size());
    }

    std::string IOSPurchaseBridge::encodeToBase64(const uint8_t* bytes, size_t length)
    {
        static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string text;
        text.reserve(4 * ((length + 2) / 3));
        for (size_t i = 0; i < length; i += 3)
        {
            const size_t left = length - i;
            const uint32_t group = uint32_t(bytes[i]) << 16 | (left > 1 ? uint32_t(bytes[i + 1]) << 8 : 0) |
                                   (left > 2 ? uint32_t(bytes[i + 2]) : 0);
            text += alphabet[(group >> 18) & 63];
            text += alphabet[(group >> 12) & 63];
            text += left > 1 ? alphabet[(group >> 6) & 63] : '=';
            text += left > 2 ? alphabet[group & 63] : '=';
        }
        return text;
    }

    std::shared_ptr<const ProductList> IOSPurchaseBridge::lastQueriedProducts() const
    {
        return std::atomic_load(&m_LastQueriedProducts);
    }

    void IOSPurchaseBridge::setLastQueriedProducts(std::shared_ptr<const ProductList> products)
    {
        std::atomic_store(&m_LastQueriedProducts, std::move(products));
    }

    Kit::SKProductRef IOSPurchaseBridge::getProductForId(const std::string& identifier) const
    {
        const std::shared_ptr<const ProductList> products = lastQueriedProducts();
        if (products)
            for (const Kit::SKProductRef& product : *products)
                if (product && product->productIdentifier == identifier)
                    return product;
        return nullptr;
    }

    std::string IOSPurchaseBridge::getNerraFormattedErrorMsgForPurchasedFailed(const std::string& identifier) const
    {
        return identifier + ";;;4";
    }

    std::string FormattedPrice(const Kit::SKProduct& product)
    {
        std::string formatted;
        if (Kit::FormatCurrency(product.price, product.priceLocale, formatted))
            return formatted;
        return product.price;
    }

    const char* PurchaseFailureCode(int storeErrorCode)
    {
        if (storeErrorCode == Kit::SKErrorPaymentCancelled)
            return "2";
        if (storeErrorCode == Kit::SKErrorStoreProductNotAvailable)
            return "4";
        return "1";
    }

    void IOSPurchaseBridge::productsRequestDidReceiveResponse(Kit::SKProductsRequest&, const Kit::SKProductsResponse& response)
    {
        auto products = std::make_shared<ProductList>();
        for (const Kit::SKProductRef& product : response.products)
            if (product)
                products->push_back(product);
        setLastQueriedProducts(products);
        std::string payload = std::to_string(products->size());
        for (const Kit::SKProductRef& product : *products)
            payload += ";" + product->productIdentifier + ";" + FormattedPrice(*product) + ";" +
                       product->localizedTitle + ";" + product->localizedDescription;
        DebugLog("productsRequest:didReceiveResponse: %zu products", products->size());
        Send("IOSPurchaseProvider_ProductRequestSuccessful", payload);
    }

    void IOSPurchaseBridge::requestDidFailWithError(Kit::SKProductsRequest&, const Kit::SKError& error)
    {
        DebugLog("request:didFailWithError: %s %d %s", error.domain.c_str(), error.code, error.localizedDescription.c_str());
        Send("IOSPurchaseProvider_ProductRequestFailed", "");
    }

    void IOSPurchaseBridge::paymentQueueUpdatedTransactions(Kit::SKPaymentQueue&,
        const std::vector<Kit::SKPaymentTransactionRef>& transactions)
    {
        DebugLog("IOSPurchaseBridge.paymentQueueUpdatedTransactions() updatedTransactions");
        for (const Kit::SKPaymentTransactionRef& transaction : transactions)
        {
            if (!transaction)
                continue;
            const int state = transaction->transactionState;
            DebugLog("IOSPurchaseBridge.paymentQueueUpdatedTransactions()    transaction id: %s  product id: %s   state: %d",
                transaction->transactionIdentifier.c_str(), transaction->productIdentifier.c_str(), state);
            std::string payload = transaction->productIdentifier + ";" + transaction->transactionIdentifier + ";";
            if (state == Kit::SKPaymentTransactionStatePurchased || state == Kit::SKPaymentTransactionStateRestored)
            {
                // The receipt is bearer data: only its size goes to the log.
                const std::string receipt = encodeToBase64(transaction->transactionReceipt);
                DebugLog("IOSPurchaseBridge.paymentQueueUpdatedTransactions()    transaction.transactionReceipt: %zu bytes",
                    transaction->transactionReceipt.size());
                DebugLog("IOSPurchaseBridge.paymentQueueUpdatedTransactions()    receiptBase64: %zu characters", receipt.size());
                payload += receipt;
                Send(state == Kit::SKPaymentTransactionStatePurchased ? "IOSPurchaseProvider_PurchasePurchased"
                                                                       : "IOSPurchaseProvider_PurchaseRestored",
                    payload);
            }
            else if (state == Kit::SKPaymentTransactionStateFailed)
            {
                const int code = transaction->error ? transaction->error->code : Kit::SKErrorUnknown;
                DebugLog("Errorcode: %s %d", transaction->error ? transaction->error->domain.c_str() : "(none)", code);
                payload += ";";
                payload += PurchaseFailureCode(code);
                Send(restoringPurchases == 1 ? "IOSPurchaseProvider_PurchaseRestored" : "IOSPurchaseProvider_PurchaseFailed",
                    payload);
            }
        }
    }

    void IOSPurchaseBridge::paymentQueueRestoreCompletedTransactionsFinished(Kit::SKPaymentQueue& queue)
    {
        const std::vector<Kit::SKPaymentTransactionRef> transactions = queue.transactions();
        DebugLog("%s", Describe(transactions).c_str());
        DebugLog("Restored Transactions are once again in Queue for purchasing %s", Describe(transactions).c_str());
        DebugLog("received restored transactions: %i", int(transactions.size()));
        // Restored and failed transactions are done with here; purchased ones wait for the scripts, which
        // finish them once the purchase is validated.
        int finished = 0;
        for (const Kit::SKPaymentTransactionRef& transaction : transactions)
        {
            if (transaction->transactionState != Kit::SKPaymentTransactionStateRestored &&
                transaction->transactionState != Kit::SKPaymentTransactionStateFailed)
                continue;
            DebugLog("product id is %s", transaction->productIdentifier.c_str());
            queue.finishTransaction(transaction);
            ++finished;
        }
        Send("IOSPurchaseProvider_RestoreFinished", finished > 0 ? "2" : "1");
    }

    void IOSPurchaseBridge::paymentQueueRestoreCompletedTransactionsFailedWithError(Kit::SKPaymentQueue&,
        const Kit::SKError& error)
    {
        DebugLog("IOSPurchaseBridge Restore failed: %s %d %s", error.domain.c_str(), error.code,
            error.localizedDescription.c_str());
        Send("IOSPurchaseProvider_RestoreFinished", error.code == Kit::SKErrorPaymentCancelled ? "3" : "0");
    }

    void IOSPurchaseProductRequestHelper::productsRequestDidReceiveResponse(Kit::SKProductsRequest&,
        const Kit::SKProductsResponse& response)
    {
        if (response.products.size() == 1 && response.products[0])
        {
            DebugLog("IOSPurchaseProductRequestHelper query successful: %s", response.products[0]->productIdentifier.c_str());
            AddPayment(response.products[0]);
            return;
        }
        if (response.products.size() == 1)
            DebugLog("IOSPurchaseProductRequestHelper query failed. product is null");
        else
            DebugLog("IOSPurchaseProductRequestHelper query failed query product count != 1, CurrentCount: %d",
                int(response.products.size()));
        sendErrorMessageToNerra();
    }

    void IOSPurchaseProductRequestHelper::requestDidFailWithError(Kit::SKProductsRequest&, const Kit::SKError& error)
    {
        DebugLog("IOSPurchaseProductRequestHelper ProductRequest failed: %s %d %s", error.domain.c_str(), error.code,
            error.localizedDescription.c_str());
        sendErrorMessageToNerra();
    }

    void IOSPurchaseProductRequestHelper::sendErrorMessageToNerra()
    {
        DebugLog("IOSPurchaseProductRequestHelper Product %s could not be queried. The purchase will be canceled",
            currentQueringProductId.c_str());
        const std::string payload = purchaseBridgeDelegate
                                        ? purchaseBridgeDelegate->getNerraFormattedErrorMsgForPurchasedFailed(currentQueringProductId)
                                        : currentQueringProductId + ";;;4";
        Send("IOSPurchaseProvider_PurchaseFailed", payload);
    }

    void ResetPurchaseBridge()
    {
        if (storeBridge != nullptr)
            Kit::SKPaymentQueue::defaultQueue().removeTransactionObserver(storeBridge);
        // Answers still on their way may name them: they stay allocated, as the bridge never releases them.
        static std::vector<std::unique_ptr<Kit::SKProductsRequestDelegate>> retired;
        if (storeBridge != nullptr)
            retired.emplace_back(storeBridge);
        if (productRequestHelper != nullptr)
            retired.emplace_back(productRequestHelper);
        storeBridge = nullptr;
        productRequestHelper = nullptr;
        restoringPurchases = 0;
        storeDebugLogging = false;
    }

    const NativeEntryPointTable& PurchaseBridgeEntryPoints()
    {
        static const NativeEntryPoint entries[] = {
            { "IOSPurchaseBridge_Init", reinterpret_cast<const void*>(&IOSPurchaseBridge_Init) },
            { "IOSPurchaseBridge_CanMakePayments", reinterpret_cast<const void*>(&IOSPurchaseBridge_CanMakePayments) },
            { "IOSPurchaseBridge_RunProductsRequest", reinterpret_cast<const void*>(&IOSPurchaseBridge_RunProductsRequest) },
            { "IOSPurchaseBridge_StartPurchase", reinterpret_cast<const void*>(&IOSPurchaseBridge_StartPurchase) },
            { "IOSPurchaseBridge_FinishTransaction", reinterpret_cast<const void*>(&IOSPurchaseBridge_FinishTransaction) },
            { "IOSPurchaseBridge_RestoreNonConsumablePurchases",
                reinterpret_cast<const void*>(&IOSPurchaseBridge_RestoreNonConsumablePurchases) },
            { "IOSPurchaseBridge_EnableDebugLogs", reinterpret_cast<const void*>(&IOSPurchaseBridge_EnableDebugLogs) },
        };
        static const NativeEntryPointTable table = { "IOSPurchaseBridge", entries, sizeof(entries) / sizeof(entries[0]) };
        return table;
    }
}

using namespace Bridges;

extern "C" void IOSPurchaseBridge_Init()
{
    if (storeBridge != nullptr)
        return;
    storeBridge = new IOSPurchaseBridge();
    Kit::SKPaymentQueue::defaultQueue().addTransactionObserver(storeBridge);
}

extern "C" int IOSPurchaseBridge_CanMakePayments() { return Kit::SKPaymentQueue::canMakePayments() ? 1 : 0; }

extern "C" void IOSPurchaseBridge_RunProductsRequest(const char* productIdentifiers)
{
    const std::string text = Text(productIdentifiers);
    DebugLog("IOSPurchaseBridge_RunProductsRequest %s\n", text.c_str());
    if (storeBridge == nullptr)
    {
        DebugLog("IOSPurchaseBridge_RunProductsRequest ERROR: Bridge not initialized\n");
        return;
    }
    // An empty part names no product.
    std::set<std::string> identifiers;
    size_t start = 0;
    for (;;)
    {
        const size_t separator = text.find(';', start);
        const std::string identifier = text.substr(start, separator == std::string::npos ? std::string::npos : separator - start);
        if (!identifier.empty())
            identifiers.insert(identifier);
        if (separator == std::string::npos)
            break;
        start = separator + 1;
    }
    std::shared_ptr<Kit::SKProductsRequest> request = Kit::SKProductsRequest::initWithProductIdentifiers(identifiers);
    request->delegate = storeBridge;
    request->start();
}

extern "C" int IOSPurchaseBridge_StartPurchase(const char* productIdentifier)
{
    const std::string identifier = Text(productIdentifier);
    std::printf("IOSPurchaseBridge_StartPurchase %s\n", identifier.c_str());
    std::fflush(stdout);
    if (storeBridge == nullptr)
    {
        Send("IOSPurchaseProvider_PurchaseFailed", identifier + ";;;4");
        return 0;
    }
    if (!Kit::SKPaymentQueue::canMakePayments())
        return 0;
    restoringPurchases = 0;
    if (!storeBridge->lastQueriedProducts())
        DebugLog("No products has been queried yet. You need to query the product before the purchase can be made");
    if (Kit::SKProductRef product = storeBridge->getProductForId(identifier))
    {
        AddPayment(product);
        return 1;
    }
    if (productRequestHelper == nullptr)
    {
        productRequestHelper = new IOSPurchaseProductRequestHelper();
        productRequestHelper->purchaseBridgeDelegate = storeBridge;
    }
    productRequestHelper->currentQueringProductId = identifier;
    std::shared_ptr<Kit::SKProductsRequest> request = Kit::SKProductsRequest::initWithProductIdentifiers({ identifier });
    request->delegate = productRequestHelper;
    request->start();
    return 1;
}

extern "C" void IOSPurchaseBridge_FinishTransaction(const char* productIdentifier, const char* transactionIdentifier)
{
    const std::string product = Text(productIdentifier), transaction = Text(transactionIdentifier);
    Kit::SKPaymentQueue& queue = Kit::SKPaymentQueue::defaultQueue();
    const std::vector<Kit::SKPaymentTransactionRef> transactions = queue.transactions();
    DebugLog("IOSPurchaseBridge_FinishTransaction %s %s\n", product.c_str(), transaction.c_str());
    DebugLog("IOSPurchaseBridge_FinishTransaction Printing queue:");
    for (const Kit::SKPaymentTransactionRef& queued : transactions)
        DebugLog("IOSPurchaseBridge_FinishTransaction    transaction in queue: %s    %s",
            queued->transactionIdentifier.c_str(), queued->productIdentifier.c_str());
    if (transaction.empty())
    {
        DebugLog("IOSPurchaseBridge_FinishTransaction Transaction id is empty - nothing to finish\n");
        return;
    }
    for (const Kit::SKPaymentTransactionRef& queued : transactions)
        if (queued->transactionIdentifier == transaction)
        {
            DebugLog("IOSPurchaseBridge_FinishTransaction       Found transaction - finishing it!");
            queue.finishTransaction(queued);
            return;
        }
    DebugLog("IOSPurchaseBridge_FinishTransaction ERROR Unable to find the transaction to finish");
}

extern "C" int IOSPurchaseBridge_RestoreNonConsumablePurchases()
{
    DebugLog("IOSPurchaseBridge_RestoreNonConsumablePurchases\n");
    if (storeBridge == nullptr)
    {
        Send("IOSPurchaseProvider_RestoreFinished", "0");
        DebugLog("IOSPurchaseBridge_RestoreNonConsumablePurchases ERROR: Bridge not initialized\n");
        return 0;
    }
    restoringPurchases = 1;
    Kit::SKPaymentQueue::defaultQueue().restoreCompletedTransactions();
    return 1;
}

extern "C" int IOSPurchaseBridge_EnableDebugLogs(const char* text)
{
    storeDebugLogging = Kit::NSStringBoolValue(text);
    return storeDebugLogging ? 1 : 0;
}

#pragma once
// The store purchase bridge: scripts call the IOSPurchaseBridge_ functions; the bridge drives the store
// and answers by queued messages to the object "IOSPurchaseBridge_callback".

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Kits/StoreKit/StoreKit.h"

extern "C"
{
    void IOSPurchaseBridge_Init();
    int IOSPurchaseBridge_CanMakePayments();
    void IOSPurchaseBridge_RunProductsRequest(const char* productIdentifiers);
    int IOSPurchaseBridge_StartPurchase(const char* productIdentifier);
    void IOSPurchaseBridge_FinishTransaction(const char* productIdentifier, const char* transactionIdentifier);
    int IOSPurchaseBridge_RestoreNonConsumablePurchases();
    int IOSPurchaseBridge_EnableDebugLogs(const char* text);
}

namespace Bridges
{
    typedef std::vector<Kit::SKProductRef> ProductList;

    // Products-request delegate and payment-transaction observer of the default queue.
    class IOSPurchaseBridge : public Kit::SKProductsRequestDelegate, public Kit::SKPaymentTransactionObserver
    {
    public:
        // RFC 4648's alphabet with "=" padding and no line breaks.
        static std::string encodeToBase64(const std::vector<uint8_t>& data);
        static std::string encodeToBase64(const uint8_t* bytes, size_t length);

        // The products of the last successful request of IOSPurchaseBridge_RunProductsRequest; null before one.
        std::shared_ptr<const ProductList> lastQueriedProducts() const;
        void setLastQueriedProducts(std::shared_ptr<const ProductList> products);

        Kit::SKProductRef getProductForId(const std::string& identifier) const;
        // Payload P4: the identifier, an empty transaction identifier, an empty field and the code "4".
        std::string getNerraFormattedErrorMsgForPurchasedFailed(const std::string& identifier) const;

        void productsRequestDidReceiveResponse(Kit::SKProductsRequest& request, const Kit::SKProductsResponse& response) override;
        void requestDidFailWithError(Kit::SKProductsRequest& request, const Kit::SKError& error) override;
        void paymentQueueUpdatedTransactions(Kit::SKPaymentQueue& queue,
            const std::vector<Kit::SKPaymentTransactionRef>& transactions) override;
        void paymentQueueRestoreCompletedTransactionsFinished(Kit::SKPaymentQueue& queue) override;
        void paymentQueueRestoreCompletedTransactionsFailedWithError(Kit::SKPaymentQueue& queue, const Kit::SKError& error) override;

    private:
        std::shared_ptr<const ProductList> m_LastQueriedProducts;
    };

    // Delegate of the one-product query a purchase makes when the product was not in the last list.
    class IOSPurchaseProductRequestHelper : public Kit::SKProductsRequestDelegate
    {
    public:
        IOSPurchaseBridge* purchaseBridgeDelegate = nullptr;
        std::string currentQueringProductId;

        void productsRequestDidReceiveResponse(Kit::SKProductsRequest& request, const Kit::SKProductsResponse& response) override;
        void requestDidFailWithError(Kit::SKProductsRequest& request, const Kit::SKError& error) override;
        void sendErrorMessageToNerra();
    };

    // The price as the store's products show it: currency style in the product's price locale.
    std::string FormattedPrice(const Kit::SKProduct& product);
    // "2" for a cancelled payment, "4" for a product the store does not have, "1" for any other error.
    const char* PurchaseFailureCode(int storeErrorCode);

    // As before the first IOSPurchaseBridge_Init of a process: no bridge (it stops observing), no helper,
    // no restore mode, debug log off.
    void ResetPurchaseBridge();
}

using System;
using NerraEngine;

namespace InAppPurchase.Internal
{
    // The provider of the Android player. It has no store connection of its own: requests start nothing,
    // and the store's answers come as messages to the receiver object it makes. Deliveries of type-0
    // products are recorded in the player preferences until the store confirms their consumption.
    public class AndroidPurchaseProvider : StoreBridgeProvider, IPurchaseProvider
    {
        public const string CallbackObjectName = "AndroidPurchaseBridge_callback";
        // Key prefix of a delivered-transaction record: prefix + transaction id holds the product id.
        public const string DeliveredRecordPrefix = "InAppPurchase.Delivered.";

        const int NoticeState = 6;
        const int RecordedType = 0;
        const int AlwaysReportedType = 1;

        Action<bool> initialized;
        Action<string, string, string, ValidationResult> purchaseNotice;
        string providerKey;

        // What the last Initialize was given and asked; kept for a store bridge, not used here.
        public string ProviderKey
        {
            get { return providerKey; }
        }

        public string ValidationSettingA
        {
            get { return validationSettingA; }
        }

        public string ValidationSettingB
        {
            get { return validationSettingB; }
        }

        // This provider never validates: the mode is not kept. The initialisation's outcome comes from the
        // bridge's messages only.
        public void Initialize(IPurchaseListener listener, int validationMode, string validationSettingA,
            string validationSettingB)
        {
            BindListener(listener, validationSettingA, validationSettingB);
            initialized = listener.OnInitialized;
            purchaseNotice = listener.OnPurchaseNotice;
            providerKey = listener.GetProviderKey();
            AndroidPurchaseCallbackReceiver receiver = MakeReceiver<AndroidPurchaseCallbackReceiver>(CallbackObjectName);
            if (receiver != null)
                receiver.SetHandlers(OnInitSucceeded, OnInitFailed, OnProductsAnswer, OnProductsFailed, OnPurchased,
                    OnRestored, OnNotice, OnPurchaseFailed, OnRestoreAnswer, OnConsumed);
        }

        public bool CanMakePayments()
        {
            return false;
        }

        // Only asks the listener for each product's type, in order.
        public void RequestProducts(string[] productIds)
        {
            AskProductTypes(productIds);
        }

        public bool Purchase(string productId)
        {
            return Purchase(productId, null);
        }

        public bool Purchase(string productId, string payload)
        {
            return false;
        }

        // Records the delivery of a type-0 product until the store confirms its consumption.
        public void FinishTransaction(string productId, string transactionId)
        {
            if (listener == null || string.IsNullOrEmpty(transactionId) || listener.GetProductType(productId) != RecordedType)
                return;
            PlayerPrefs.SetString(DeliveredRecordPrefix + transactionId, productId ?? "");
            PlayerPrefs.Save();
        }

        public bool RestorePurchases(string[] productIds)
        {
            AskProductTypes(productIds);
            return false;
        }

        void AskProductTypes(string[] productIds)
        {
            if (listener == null || productIds == null)
                return;
            foreach (string productId in productIds)
                listener.GetProductType(productId);
        }

        void OnInitSucceeded()
        {
            if (initialized != null)
                initialized(true);
        }

        void OnInitFailed()
        {
            if (initialized != null)
                initialized(false);
        }

        protected override int TransactionFieldCount
        {
            get { return 5; }
        }

        protected override RestoreFinishedResult HighestRestoreResult
        {
            get { return RestoreFinishedResult.Restored; }
        }

        void OnNotice(string text)
        {
            HandleTransaction(text, NoticeState);
        }

        void OnConsumed(string transactionId)
        {
            string key = DeliveredRecordPrefix + transactionId;
            if (string.IsNullOrEmpty(PlayerPrefs.GetString(key)))
                return;
            PlayerPrefs.DeleteKey(key);
            PlayerPrefs.Save();
        }

        // A transaction text: product, transaction, receipt, extra text and purchase data; anything else is
        // dropped.
        protected override void HandleTransaction(string text, int stateCode)
        {
            string[] fields = (text ?? "").Split(BridgeTexts.Separator);
            if (fields.Length != 5)
                return;
            string product = fields[0], transaction = fields[1], receipt = fields[2], extra = fields[3], data = fields[4];
            if (stateCode == RestoredState)
            {
                if (purchaseRestored != null)
                    purchaseRestored(product, transaction, extra, data, ValidationResult.NotValidated);
                return;
            }
            if (stateCode == NoticeState)
            {
                if (purchaseNotice != null)
                    purchaseNotice(product, transaction, extra, ValidationResult.NotValidated);
                return;
            }
            string record = PlayerPrefs.GetString(DeliveredRecordPrefix + transaction);
            int type = listener != null ? listener.GetProductType(product) : -1;
            if (type == AlwaysReportedType || string.IsNullOrEmpty(record))
            {
                if (purchaseFinished != null)
                    purchaseFinished(product, transaction, receipt, extra, data, PurchaseResults.FromStateCode(stateCode),
                        ValidationResult.NotValidated);
                return;
            }
            // Already delivered and not yet consumed: finished again instead of reported.
            FinishTransaction(product, transaction);
        }
    }

    // The component the Android store bridge's messages reach.
    public class AndroidPurchaseCallbackReceiver : MonoBehaviour
    {
        Action initSucceeded;
        Action initFailed;
        Action<string> productsReceived;
        Action productsFailed;
        Action<string> purchased;
        Action<string> restored;
        Action<string> notice;
        Action<string> purchaseFailed;
        Action<string> restoreFinished;
        Action<string> consumed;

        public void SetHandlers(Action initSucceeded, Action initFailed, Action<string> productsReceived,
            Action productsFailed, Action<string> purchased, Action<string> restored, Action<string> notice,
            Action<string> purchaseFailed, Action<string> restoreFinished, Action<string> consumed)
        {
            this.initSucceeded = initSucceeded;
            this.initFailed = initFailed;
            this.productsReceived = productsReceived;
            this.productsFailed = productsFailed;
            this.purchased = purchased;
            this.restored = restored;
            this.notice = notice;
            this.purchaseFailed = purchaseFailed;
            this.restoreFinished = restoreFinished;
            this.consumed = consumed;
        }

        public void InitSucceeded(string text)
        {
            if (initSucceeded != null)
                initSucceeded();
        }

        public void InitFailed(string text)
        {
            if (initFailed != null)
                initFailed();
        }

        public void ProductsReceived(string text)
        {
            if (productsReceived != null)
                productsReceived(text);
        }

        public void ProductsFailed(string text)
        {
            if (productsFailed != null)
                productsFailed();
        }

        public void PurchaseSucceeded(string text)
        {
            if (purchased != null)
                purchased(text);
        }

        public void PurchaseRestored(string text)
        {
            if (restored != null)
                restored(text);
        }

        public void PurchaseNotice(string text)
        {
            if (notice != null)
                notice(text);
        }

        public void PurchaseFailed(string text)
        {
            if (purchaseFailed != null)
                purchaseFailed(text);
        }

        public void RestoreFinished(string text)
        {
            if (restoreFinished != null)
                restoreFinished(text);
        }

        public void PurchaseConsumed(string text)
        {
            if (consumed != null)
                consumed(text);
        }
    }
}

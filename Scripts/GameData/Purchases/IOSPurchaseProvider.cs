using System;
using System.Runtime.InteropServices;
using NerraEngine;

namespace InAppPurchase.Internal
{
    // The provider of the iOS build, over the native store bridge: calls go down through the bridge's entry
    // points, answers come back as messages to the object "IOSPurchaseBridge_callback".
    public class IOSPurchaseProvider : StoreBridgeProvider, IPurchaseProvider
    {
        public const string CallbackObjectName = "IOSPurchaseBridge_callback";
        // The bridge reads it as a boolean: its console logging stays off.
        public const string DebugLogsText = "false";

        // What a validated purchase's report needs once the verdict is in.
        public struct ValidationCookie
        {
            public string ProductId;
            public string TransactionId;
            public string Receipt;
            public string PurchaseData;
            public int StateCode;

            public ValidationCookie(string productId, string transactionId, string receipt, string purchaseData,
                int stateCode)
            {
                ProductId = productId;
                TransactionId = transactionId;
                Receipt = receipt;
                PurchaseData = purchaseData;
                StateCode = stateCode;
            }
        }

        int validationMode;

        [DllImport("__Internal")] static extern void IOSPurchaseBridge_Init();
        [DllImport("__Internal")] static extern bool IOSPurchaseBridge_CanMakePayments();
        [DllImport("__Internal")] static extern void IOSPurchaseBridge_RunProductsRequest(string productIdentifiers);
        [DllImport("__Internal")] static extern bool IOSPurchaseBridge_StartPurchase(string productIdentifier);
        [DllImport("__Internal")] static extern void IOSPurchaseBridge_FinishTransaction(string productIdentifier,
            string transactionIdentifier);
        [DllImport("__Internal")] static extern bool IOSPurchaseBridge_RestoreNonConsumablePurchases();
        [DllImport("__Internal")] static extern bool IOSPurchaseBridge_EnableDebugLogs(string text);

        public IPurchaseListener Listener
        {
            get { return listener; }
        }

        public void Initialize(IPurchaseListener listener, int validationMode, string validationSettingA,
            string validationSettingB)
        {
            BindListener(listener, validationSettingA, validationSettingB);
            this.validationMode = validationMode;
            IOSPurchaseBridge_EnableDebugLogs(DebugLogsText);
            IOSPurchaseCallbackReceiver receiver = MakeReceiver<IOSPurchaseCallbackReceiver>(CallbackObjectName);
            if (receiver != null)
                receiver.SetHandlers(OnProductsAnswer, OnProductsFailed, OnPurchased, OnRestored, OnPurchaseFailed,
                    OnRestoreAnswer);
            IOSPurchaseBridge_Init();
            listener.OnInitialized(true);
        }

        public bool CanMakePayments()
        {
            return IOSPurchaseBridge_CanMakePayments();
        }

        public void RequestProducts(string[] productIds)
        {
            IOSPurchaseBridge_RunProductsRequest(string.Join(BridgeTexts.SeparatorText, productIds ?? new string[0]));
        }

        public bool Purchase(string productId)
        {
            return Purchase(productId, null);
        }

        // The payload has no place in the iOS store.
        public bool Purchase(string productId, string payload)
        {
            return IOSPurchaseBridge_StartPurchase(productId);
        }

        public void FinishTransaction(string productId, string transactionId)
        {
            IOSPurchaseBridge_FinishTransaction(productId, transactionId);
        }

        // The store restores every earlier purchase: the identifiers are not needed.
        public bool RestorePurchases(string[] productIds)
        {
            return IOSPurchaseBridge_RestoreNonConsumablePurchases();
        }

        protected override int TransactionFieldCount
        {
            get { return 3; }
        }

        protected override RestoreFinishedResult HighestRestoreResult
        {
            get { return RestoreFinishedResult.Cancelled; }
        }

        // A transaction text: product, transaction and receipt; anything else is dropped.
        protected override void HandleTransaction(string text, int stateCode)
        {
            string[] fields = (text ?? "").Split(BridgeTexts.Separator);
            if (fields.Length != 3)
                return;
            string product = fields[0], transaction = fields[1], receipt = fields[2];
            if (validationMode == 1 && stateCode == (int)PurchaseResult.Purchased)
            {
                PurchaseValidator.Validate(validationSettingA, validationSettingB, OnValidated,
                    new ValidationCookie(product, transaction, receipt, receipt, stateCode));
                return;
            }
            if (stateCode == RestoredState)
            {
                if (purchaseRestored != null)
                    purchaseRestored(product, transaction, null, receipt, ValidationResult.NotValidated);
                return;
            }
            if (purchaseFinished != null)
                purchaseFinished(product, transaction, receipt, null, receipt, PurchaseResults.FromStateCode(stateCode),
                    ValidationResult.NotValidated);
        }

        void OnValidated(ValidationResult result, object cookie)
        {
            if (!(cookie is ValidationCookie))
                return;
            ValidationCookie purchase = (ValidationCookie)cookie;
            if (purchaseFinished != null)
                purchaseFinished(purchase.ProductId, purchase.TransactionId, purchase.Receipt, null, purchase.PurchaseData,
                    PurchaseResults.FromStateCode(purchase.StateCode), result);
        }
    }

    // The component the store bridge's messages reach; each method is named as the bridge sends it.
    public class IOSPurchaseCallbackReceiver : MonoBehaviour
    {
        Action<string> productsReceived;
        Action productsFailed;
        Action<string> purchased;
        Action<string> restored;
        Action<string> purchaseFailed;
        Action<string> restoreFinished;

        public void SetHandlers(Action<string> productsReceived, Action productsFailed, Action<string> purchased,
            Action<string> restored, Action<string> purchaseFailed, Action<string> restoreFinished)
        {
            this.productsReceived = productsReceived;
            this.productsFailed = productsFailed;
            this.purchased = purchased;
            this.restored = restored;
            this.purchaseFailed = purchaseFailed;
            this.restoreFinished = restoreFinished;
        }

        public void IOSPurchaseProvider_ProductRequestSuccessful(string text)
        {
            if (productsReceived != null)
                productsReceived(text);
        }

        // The bridge's text carries nothing here.
        public void IOSPurchaseProvider_ProductRequestFailed()
        {
            if (productsFailed != null)
                productsFailed();
        }

        public void IOSPurchaseProvider_PurchasePurchased(string text)
        {
            if (purchased != null)
                purchased(text);
        }

        public void IOSPurchaseProvider_PurchaseRestored(string text)
        {
            if (restored != null)
                restored(text);
        }

        public void IOSPurchaseProvider_PurchaseFailed(string text)
        {
            if (purchaseFailed != null)
                purchaseFailed(text);
        }

        public void IOSPurchaseProvider_RestoreFinished(string text)
        {
            if (restoreFinished != null)
                restoreFinished(text);
        }
    }

    // The receipt validator of this build: it has no server to ask, so it gives no verdict.
    public static class PurchaseValidator
    {
        public const string NoValidatorText = "PurchaseValidator: no receipt validation in this build; the purchase is reported unvalidated";

        // Calls back at once, before returning, with NotValidated and the cookie unchanged.
        public static void Validate(string settingA, string settingB, Action<ValidationResult, object> callback,
            object cookie)
        {
            if (callback != null)
                callback(ValidationResult.NotValidated, cookie);
            Debug.LogError(NoValidatorText);
        }
    }
}

using System;
using InAppPurchase.Internal;
using NerraEngine;
using Vintar.Plugins;

namespace InAppPurchase
{
    public enum PurchaseServiceState
    {
        Uninitialized = 0,
        Initializing = 1,
        Ready = 2,
    }

    // The one way of the game's store code to the platform's purchases: it picks the provider by platform,
    // holds every call back until the provider is ready, keeps the last product list and passes each answer
    // on to the game's listener.
    public class PurchaseService : IPurchaseProvider, IPurchaseListener
    {
        static PurchaseService instance;

        IPurchaseProvider provider;
        IPurchaseListener listener;
        ProductRequestResultInfo[] products = new ProductRequestResultInfo[0];
        PurchaseServiceState state = PurchaseServiceState.Uninitialized;

        public static PurchaseService Instance
        {
            get
            {
                if (instance == null)
                    instance = new PurchaseService();
                return instance;
            }
        }

        // A service over the running platform's provider; the game uses the one Instance.
        public PurchaseService()
        {
            provider = ProviderFor(Application.platform);
        }

        // The provider of the platform code: the iOS store, the Android store, the editors' simulated store,
        // none elsewhere.
        public static IPurchaseProvider ProviderFor(int platform)
        {
            switch (platform)
            {
                case PluginPlatform.IPhonePlayer:
                    return new IOSPurchaseProvider();
                case PluginPlatform.AndroidPlayer:
                    return new AndroidPurchaseProvider();
                case PluginPlatform.MacEditor:
                case PluginPlatform.WindowsEditor:
                    return new EditorPurchaseProvider();
                default:
                    return null;
            }
        }

        public IPurchaseProvider Provider
        {
            get { return provider; }
        }

        public PurchaseServiceState State
        {
            get { return state; }
        }

        public void Initialize(IPurchaseListener listener)
        {
            Initialize(listener, 0, "", "");
        }

        public ProductRequestResultInfo[] GetProducts()
        {
            return (ProductRequestResultInfo[])products.Clone();
        }

        // The first cached product of that identifier; false and an all-null record when there is none.
        public bool TryGetProduct(string productId, out ProductRequestResultInfo product)
        {
            foreach (ProductRequestResultInfo cached in products)
            {
                if (string.Equals(cached.ProductId, productId, StringComparison.Ordinal))
                {
                    product = cached;
                    return true;
                }
            }
            product = new ProductRequestResultInfo(null, null, null, null);
            return false;
        }

        // Only the first call counts (until a failed initialisation lets another through). Without a provider
        // the listener hears of the failure at once.
        public void Initialize(IPurchaseListener listener, int validationMode, string validationSettingA,
            string validationSettingB)
        {
            if (state != PurchaseServiceState.Uninitialized)
                return;
            this.listener = listener;
            state = PurchaseServiceState.Initializing;
            if (provider == null)
            {
                OnInitialized(false);
                return;
            }
            provider.Initialize(this, validationMode, validationSettingA, validationSettingB);
        }

        public bool CanMakePayments()
        {
            return state == PurchaseServiceState.Ready && provider != null && provider.CanMakePayments();
        }

        public void RequestProducts(string[] productIds)
        {
            if (CanMakePayments())
                provider.RequestProducts(productIds == null ? null : (string[])productIds.Clone());
        }

        public bool Purchase(string productId)
        {
            return CanMakePayments() && provider.Purchase(productId, null);
        }

        public bool Purchase(string productId, string payload)
        {
            return CanMakePayments() && provider.Purchase(productId, payload);
        }

        public void FinishTransaction(string productId, string transactionId)
        {
            if (CanMakePayments())
                provider.FinishTransaction(productId, transactionId);
        }

        public bool RestorePurchases(string[] productIds)
        {
            return CanMakePayments() && provider.RestorePurchases(productIds);
        }

        public void OnInitialized(bool success)
        {
            state = success ? PurchaseServiceState.Ready : PurchaseServiceState.Uninitialized;
            if (listener != null)
                listener.OnInitialized(success);
        }

        public string GetProviderKey()
        {
            return listener != null ? listener.GetProviderKey() : null;
        }

        public int GetProductType(string productId)
        {
            return listener != null ? listener.GetProductType(productId) : -1;
        }

        public void OnProductsReceived(bool success, ProductRequestResultInfo[] received)
        {
            products = success && received != null ? (ProductRequestResultInfo[])received.Clone()
                : new ProductRequestResultInfo[0];
            if (listener != null)
                listener.OnProductsReceived(success, received);
        }

        public void OnPurchaseFinished(string productId, string transactionId, string receipt, string extra,
            string purchaseData, PurchaseResult result, ValidationResult validation)
        {
            if (listener != null)
                listener.OnPurchaseFinished(productId, transactionId, receipt, extra, purchaseData, result, validation);
        }

        public void OnPurchaseRestored(string productId, string transactionId, string extra, string purchaseData,
            ValidationResult validation)
        {
            if (listener != null)
                listener.OnPurchaseRestored(productId, transactionId, extra, purchaseData, validation);
        }

        public void OnRestoreFinished(RestoreFinishedResult result)
        {
            if (listener != null)
                listener.OnRestoreFinished(result);
        }

        public void OnPurchaseNotice(string productId, string transactionId, string purchaseData,
            ValidationResult validation)
        {
            if (listener != null)
                listener.OnPurchaseNotice(productId, transactionId, purchaseData, validation);
        }
    }
}

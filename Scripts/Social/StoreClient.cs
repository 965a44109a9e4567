using System;
using System.Collections.Generic;
using InAppPurchase;
using NerraEngine;

public delegate void StoreInitialisedHandler(bool available);
public delegate void StoreProductDataHandler(bool ok, ProductRequestResultInfo[] data);
public delegate void StorePurchaseFinishedHandler(string productId, string transactionId, string transactionInfo,
    string receiptPayload, int status);
public delegate void StoreTransactionRestoredHandler(string productId, string transactionId, string receiptPayload);
public delegate void StoreRestoreFinishedHandler(RestoreFinishedResult result);
public delegate void StoreTransactionUpdatedHandler(string productId, string transactionId, string purchaseData);

// The game's side of the platform store: it is the purchase service's listener and turns each answer into an
// event of its own. Product requests are throttled: within refreshInterval of the last good answer a request
// replays that answer at once instead of asking the store. Main thread only.
//
// Receipts pass through the events untouched and never reach the log.
public class StoreClient : IPurchaseListener
{
    public const string ListenerName = "StoreClient";
    public const string LogPrefix = "StoreClient: ";

    // The clock product answers are timed by, in 100-nanosecond ticks.
    public static Func<long> Clock = () => DateTime.UtcNow.Ticks;

    static StoreClient instance;

    readonly PurchaseService facade;

    public ProductRequestResultInfo[] lastProductData;
    // Per product identifier, the consumable flag it was last requested with.
    public Dictionary<string, bool> availability = new Dictionary<string, bool>();
    // 60 seconds.
    public long refreshInterval = 600000000L;
    public long lastRefresh;

    public event StoreInitialisedHandler initialised;
    public event StoreProductDataHandler productDataReceived;
    public event StorePurchaseFinishedHandler purchaseFinished;
    public event StoreTransactionRestoredHandler transactionRestored;
    public event StoreRestoreFinishedHandler restoreFinished;
    public event StoreTransactionUpdatedHandler transactionUpdated;

    public static StoreClient Instance
    {
        get
        {
            if (instance == null)
                instance = new StoreClient(PurchaseService.Instance);
            return instance;
        }
    }

    // A client over the given purchase service; the game uses Instance, over the one service.
    public StoreClient(PurchaseService facade)
    {
        if (facade == null)
            throw new ArgumentNullException("facade");
        this.facade = facade;
    }

    public PurchaseService Facade
    {
        get { return facade; }
    }

    // The service hears only the first listener it is given (until a failed start lets another through).
    public static void Initialise(StoreClient listener)
    {
        if (listener == null)
            throw new ArgumentNullException("listener");
        listener.facade.Initialize(listener);
    }

    // Product identifier to consumable flag.
    public void RequestProductData(Dictionary<string, bool> products)
    {
        if (products == null)
            throw new ArgumentNullException("products");
        if (lastRefresh + refreshInterval < Clock())
        {
            foreach (KeyValuePair<string, bool> product in products)
                availability[product.Key] = product.Value;
            facade.RequestProducts(new List<string>(products.Keys).ToArray());
            return;
        }
        StoreProductDataHandler handler = productDataReceived;
        if (handler != null)
            handler(true, lastProductData);
    }

    public bool Purchase(string productId)
    {
        return facade.Purchase(productId);
    }

    public void FinishTransaction(string productId, string transactionId)
    {
        facade.FinishTransaction(productId, transactionId);
    }

    public void LogError(string text)
    {
        Debug.LogError(LogPrefix + text);
    }

    public void LogWarning(string text)
    {
        Debug.LogWarning(LogPrefix + text);
    }

    public void LogMessage(string text)
    {
        Debug.Log(LogPrefix + text);
    }

    // The listener's operations, in the service's slot order.

    public virtual void OnInitialised(bool available)
    {
        StoreInitialisedHandler handler = initialised;
        if (handler != null)
            handler(available);
    }

    public virtual string GetListenerName()
    {
        return ListenerName;
    }

    // 2 for an identifier never requested, else 0 for a consumable and 1 for one that is not.
    public virtual int GetProductState(string productId)
    {
        bool consumable;
        if (productId == null || !availability.TryGetValue(productId, out consumable))
            return 2;
        return consumable ? 0 : 1;
    }

    // A failed answer leaves the cache as it was, so the next request asks the store again.
    public virtual void OnProductData(bool ok, ProductRequestResultInfo[] data)
    {
        if (ok)
        {
            lastProductData = data;
            lastRefresh = Clock();
        }
        StoreProductDataHandler handler = productDataReceived;
        if (handler != null)
            handler(ok, data);
    }

    public virtual void OnPurchaseFinished(string productId, string transactionId, string transactionInfo,
        string receiptPayload, int status)
    {
        StorePurchaseFinishedHandler handler = purchaseFinished;
        if (handler != null)
            handler(productId, transactionId, transactionInfo, receiptPayload, status);
    }

    public virtual void OnTransactionRestored(string productId, string transactionId, string receiptPayload)
    {
        StoreTransactionRestoredHandler handler = transactionRestored;
        if (handler != null)
            handler(productId, transactionId, receiptPayload);
    }

    public virtual void OnRestoreFinished(RestoreFinishedResult result)
    {
        StoreRestoreFinishedHandler handler = restoreFinished;
        if (handler != null)
            handler(result);
    }

    public virtual void OnTransactionUpdated(string productId, string transactionId, string purchaseData)
    {
        StoreTransactionUpdatedHandler handler = transactionUpdated;
        if (handler != null)
            handler(productId, transactionId, purchaseData);
    }

    // The service's listener interface. A finished purchase carries the store's extra text as its transaction
    // information and the receipt as its payload; a restored one, its purchase data (the receipt on iOS).
    // The status is the purchase result's code, unchanged.

    void IPurchaseListener.OnInitialized(bool success)
    {
        OnInitialised(success);
    }

    string IPurchaseListener.GetProviderKey()
    {
        return GetListenerName();
    }

    int IPurchaseListener.GetProductType(string productId)
    {
        return GetProductState(productId);
    }

    void IPurchaseListener.OnProductsReceived(bool success, ProductRequestResultInfo[] products)
    {
        OnProductData(success, products);
    }

    void IPurchaseListener.OnPurchaseFinished(string productId, string transactionId, string receipt, string extra,
        string purchaseData, PurchaseResult result, ValidationResult validation)
    {
        OnPurchaseFinished(productId, transactionId, extra, receipt, (int)result);
    }

    void IPurchaseListener.OnPurchaseRestored(string productId, string transactionId, string extra, string purchaseData,
        ValidationResult validation)
    {
        OnTransactionRestored(productId, transactionId, purchaseData);
    }

    void IPurchaseListener.OnRestoreFinished(RestoreFinishedResult result)
    {
        OnRestoreFinished(result);
    }

    void IPurchaseListener.OnPurchaseNotice(string productId, string transactionId, string purchaseData,
        ValidationResult validation)
    {
        OnTransactionUpdated(productId, transactionId, purchaseData);
    }
}

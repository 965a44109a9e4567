using System;
using System.Collections.Generic;
using InAppPurchase;
using NerraEngine;

// The sale of currency packs for real money. It joins the game server's catalogue of packs, the platform store
// (through the store client) and the server's receipt check: it keeps the packs the store can sell with the
// store's prices, starts purchases, has every completed purchase validated, credits what the server confirmed and
// closes the store transaction. A purchase's receipt is stored before it is sent, so one whose validation did not
// finish (a crash, no network, a refusal to retry) survives restarts and is validated later. Main thread only.
public static class ShopManager
{
    // How a purchase ended, as PurchaseFinished reports it.
    public enum InAppPurchaseResult
    {
        // The server answered the validation; its DownloadResult is the verdict.
        Answered = 0,
        // The store failed, the pack is not in Products, or there was no receipt.
        Failed = 1,
        // The player cancelled the payment (the store's code, passed on).
        Cancelled = 2,
        // A restored purchase (the store's code; handled as a completed one, never raised).
        Restored = 3,
        // The store does not offer the product (the store's code, passed on).
        NotOffered = 4,
    }

    public delegate void ProductsLoadedHandler(bool success, List<StoreProduct> products);
    public delegate void PurchaseFinishedHandler(string productId, string detail, InAppPurchaseResult result,
        DownloadResult download);

    public const int AndroidPlatform = 11;
    public const string LogPrefix = "ShopManager: ";
    public const string NoStoreText = "the store is not started; the purchase is refused: ";
    public const string RefusedText = "the store refused the purchase: ";
    public const string NotInitialisedText = "Init was not called";

    public static ShopCatalogFeed Catalogue;
    public static ServerReceiptValidator Validator;
    public static StoreClient Store;
    // The packs the store confirmed, with its price texts; the raw catalogue until the store has answered.
    public static List<StoreProduct> Products;
    public static bool StoreAvailable;
    public static bool PurchaseInProgress;
    // Completed purchases whose pack was not in Products; in memory only.
    public static List<ReceiptData> UnmatchedReceipts;

    static event ProductsLoadedHandler productsLoaded;
    static event PurchaseFinishedHandler purchaseFinished;

    static ShopManager()
    {
        UnmatchedReceipts = new List<ReceiptData>();
    }

    public static event ProductsLoadedHandler ProductsLoaded
    {
        add { productsLoaded += value; }
        remove { productsLoaded -= value; }
    }

    public static event PurchaseFinishedHandler PurchaseFinished
    {
        add { purchaseFinished += value; }
        remove { purchaseFinished -= value; }
    }

    // The store client to use; the shared one unless set before the store starts.
    public static Func<StoreClient> StoreSource = () => StoreClient.Instance;

    public static void Init()
    {
        if (Catalogue != null)
            Catalogue.RemoveListener(OnCatalogueLoaded);
        if (Validator != null)
            Validator.validationFinished -= OnReceiptValidated;
        Catalogue = new ShopCatalogFeed();
        Catalogue.AddListener(OnCatalogueLoaded);
        Validator = new ServerReceiptValidator();
        Validator.validationFinished += OnReceiptValidated;
    }

    public static void RequestShopItems()
    {
        if (Catalogue == null)
        {
            Debug.LogError(LogPrefix + NotInitialisedText);
            return;
        }
        Catalogue.Refresh();
    }

    // A purchase the store does not take at all (not started, or refused before anything was sent) is reported
    // as failed at once instead of being waited for.
    public static void Purchase(string productId)
    {
        PurchaseInProgress = true;
        if (Store == null || !Store.Purchase(productId))
        {
            Debug.LogError(LogPrefix + (Store == null ? NoStoreText : RefusedText) + productId);
            PurchaseInProgress = false;
            RaisePurchaseFinished(productId, string.Empty, InAppPurchaseResult.Failed, ServerFailure());
        }
    }

    public static int PendingReceiptCount()
    {
        return PendingReceiptStore.Count;
    }

    public static bool ValidateNextPendingReceipt()
    {
        ReceiptData first = PendingReceiptStore.First;
        if (first == null)
            return false;
        if (Validator == null)
        {
            Debug.LogError(LogPrefix + NotInitialisedText);
            return false;
        }
        Validator.Validate(first);
        return true;
    }

    // The shortfall is the balance minus the price wanted (negative when currency is missing): the pack that
    // leaves the least positive remainder, the earliest on a tie; none while a receipt is pending.
    public static StoreProduct FindPackFor(int shortfall)
    {
        if (PendingReceiptStore.Count > 0 || Products == null)
            return null;
        StoreProduct best = null;
        long bestRemainder = 0;
        foreach (StoreProduct pack in Products)
        {
            long remainder = (long)pack.Amount + shortfall;
            if (remainder > 0 && (best == null || remainder < bestRemainder))
            {
                best = pack;
                bestRemainder = remainder;
            }
        }
        return best;
    }

    public static StoreProduct FindProduct(string productId)
    {
        if (Products == null)
            return null;
        foreach (StoreProduct pack in Products)
        {
            if (string.Equals(pack.ProductId, productId, StringComparison.Ordinal))
                return pack;
        }
        return null;
    }

    static void OnCatalogueLoaded(bool success, List<StoreProduct> items)
    {
        if (!success)
        {
            RaiseProductsLoaded(false, null);
            return;
        }
        Products = items;
        if (StoreAvailable)
            RequestStoreProducts();
        InitStore();
    }

    static void InitStore()
    {
        if (Store != null)
            return;
        StoreAvailable = Application.platform != AndroidPlatform;
        Store = StoreSource();
        Store.productDataReceived += OnStoreProducts;
        Store.initialised += OnStoreAvailability;
        Store.purchaseFinished += OnPurchaseResult;
        Store.transactionRestored += OnPurchaseValidated;
        StoreClient.Initialise(Store);
    }

    static void OnStoreAvailability(bool available)
    {
        StoreAvailable = available;
        if (available)
            RequestStoreProducts();
    }

    static void RequestStoreProducts()
    {
        Dictionary<string, bool> products = new Dictionary<string, bool>();
        if (Products != null)
        {
            foreach (StoreProduct pack in Products)
                products[pack.ProductId] = pack.Consumable;
        }
        Store.RequestProductData(products);
    }

    static void OnStoreProducts(bool success, ProductRequestResultInfo[] infos)
    {
        if (success)
        {
            List<StoreProduct> confirmed = new List<StoreProduct>();
            List<StoreProduct> catalogue = Catalogue != null ? Catalogue.GetItems() : null;
            if (catalogue != null)
            {
                foreach (StoreProduct pack in catalogue)
                {
                    foreach (ProductRequestResultInfo info in infos ?? new ProductRequestResultInfo[0])
                    {
                        if (string.Equals(info.ProductId, pack.ProductId, StringComparison.Ordinal))
                        {
                            pack.PriceText = info.Price;
                            confirmed.Add(pack);
                            break;
                        }
                    }
                }
            }
            Products = confirmed;
        }
        MatchUnmatchedReceipts();
        RaiseProductsLoaded(success, Products);
    }

    static void OnPurchaseResult(string productId, string transactionId, string extra, string receipt, int code)
    {
        switch (code)
        {
            case (int)InAppPurchaseResult.Answered:
            case (int)InAppPurchaseResult.Restored:
                HandleCompletedPurchase(productId, transactionId, extra, receipt);
                break;
            case (int)InAppPurchaseResult.Failed:
            case (int)InAppPurchaseResult.Cancelled:
            case (int)InAppPurchaseResult.NotOffered:
                RaisePurchaseFinished(productId, extra, (InAppPurchaseResult)code, ServerFailure());
                break;
        }
        PurchaseInProgress = false;
    }

    // A transaction the store delivers again (a restore): the store gives no extra text with it.
    static void OnPurchaseValidated(string productId, string transactionId, string receipt)
    {
        HandleCompletedPurchase(productId, transactionId, string.Empty, receipt);
    }

    static void HandleCompletedPurchase(string productId, string transactionId, string extra, string receipt)
    {
        StoreProduct pack = FindProduct(productId);
        if (pack == null)
        {
            UnmatchedReceipts.Add(new ReceiptData(string.Empty, productId, transactionId, extra, receipt, 0));
            RaisePurchaseFinished(productId, extra, InAppPurchaseResult.Failed, ServerFailure());
            return;
        }
        ReceiptData data = new ReceiptData(pack.RewardKey, productId, transactionId, extra, receipt, pack.Amount);
        PendingReceiptStore.Add(data);
        // A transaction the store delivers at start-up or after a restore waits for ValidateNextPendingReceipt.
        if (PurchaseInProgress)
            Validator.Validate(data);
    }

    static void OnReceiptValidated(ReceiptData receipt, string text, DownloadResult result)
    {
        if (receipt == null)
        {
            RaisePurchaseFinished(string.Empty, string.Empty, InAppPurchaseResult.Failed, ServerFailure());
            return;
        }
        if (result == DownloadResult.Success)
        {
            if (UserManager.CurrentUser != null)
                UserManager.ChangeBalance(receipt.Amount);
            FinishTransaction(receipt.ProductId, receipt.TransactionId);
        }
        else if (result == DownloadResult.Failed &&
                 (result.HttpStatus == 409 || ReferenceEquals(result.ServerError, ErrorCode.Code7)))
        {
            // The server has seen this receipt before: the transaction is closed, nothing is credited again.
            FinishTransaction(receipt.ProductId, receipt.TransactionId);
        }
        RaisePurchaseFinished(receipt.ProductId, receipt.TransactionId, InAppPurchaseResult.Answered, result);
    }

    static void FinishTransaction(string productId, string transactionId)
    {
        if (transactionId != null)
            PendingReceiptStore.Remove(transactionId);
        // Before the store has started (a stored receipt validated at sign-in) the transaction stays open; the
        // store reports it again and the server then answers that it knows it.
        if (Store != null)
            Store.FinishTransaction(productId, transactionId);
    }

    static void MatchUnmatchedReceipts()
    {
        for (int i = UnmatchedReceipts.Count - 1; i >= 0; --i)
        {
            ReceiptData unmatched = UnmatchedReceipts[i];
            StoreProduct pack = FindProduct(unmatched.ProductId);
            if (pack == null)
                continue;
            ReceiptData data = new ReceiptData(pack.RewardKey, unmatched.ProductId, unmatched.TransactionId,
                unmatched.TransactionInfo, unmatched.ReceiptPayload, pack.Amount);
            if (PendingReceiptStore.Add(data))
                UnmatchedReceipts.RemoveAt(i);
        }
    }

    // The predefined server-error result, as a fresh copy.
    static DownloadResult ServerFailure()
    {
        return new DownloadResult(DownloadResult.Failed);
    }

    static void RaiseProductsLoaded(bool success, List<StoreProduct> products)
    {
        ProductsLoadedHandler handler = productsLoaded;
        if (handler != null)
            handler(success, products);
    }

    static void RaisePurchaseFinished(string productId, string detail, InAppPurchaseResult result, DownloadResult download)
    {
        PurchaseFinishedHandler handler = purchaseFinished;
        if (handler != null)
            handler(productId, detail, result, download);
    }
}

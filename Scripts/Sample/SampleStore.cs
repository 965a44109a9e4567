using System.Collections.Generic;
using InAppPurchase;
using NerraEngine;

// A sample of the store's purchase path through the store client: it subscribes the client's four events as
// the shop does, asks for the sample's products twice (the second answer is the first one replayed), buys one
// pack and, with a game server set, has the server validate the receipt once a player is signed in and closes
// the transaction when the server confirms it. Without a game server nothing can check the receipt: the
// sample grants nothing and only closes the transaction. It also starts the shop, which sends the oldest receipt
// a crash or a failed check left stored once a player signs in. Receipts are never logged, only their lengths.
public class SampleStore : MonoBehaviour
{
    public const string Pack = "com.nerra.sample.coins";

    static readonly StoreProduct[] Catalogue =
    {
        new StoreProduct("coins", "coins.small", Pack, "Coins", "A bag of coins", "coins", 100, true),
        new StoreProduct("gems", "gems.box", "com.nerra.sample.gems", "Gems", "A box of gems", "gems", 10, true),
        new StoreProduct("unlock", "unlock.all", "com.nerra.sample.unlock", "Unlock", "Every stage", "unlock", 1, false),
    };

    StoreClient store;
    ServerReceiptValidator validator;
    int answers;
    ReceiptData awaiting;

    void Start()
    {
        ShopManager.Init();
        ShopManager.PurchaseFinished += OnShopPurchaseFinished;
        UserManager.AddUserChanged(OnUserChanged);
        store = StoreClient.Instance;
        store.productDataReceived += OnProductData;
        store.initialised += OnInitialised;
        store.purchaseFinished += OnPurchaseFinished;
        store.transactionRestored += OnTransactionRestored;
        StoreClient.Initialise(store);
    }

    void OnDestroy()
    {
        ShopManager.PurchaseFinished -= OnShopPurchaseFinished;
        UserManager.RemoveUserChanged(OnUserChanged);
        if (store == null)
            return;
        store.productDataReceived -= OnProductData;
        store.initialised -= OnInitialised;
        store.purchaseFinished -= OnPurchaseFinished;
        store.transactionRestored -= OnTransactionRestored;
    }

    void Update()
    {
        if (awaiting == null || UserManager.CurrentUser == null)
            return;
        ReceiptData receipt = awaiting;
        awaiting = null;
        validator = new ServerReceiptValidator();
        validator.validationFinished += OnValidated;
        Debug.Log("SampleStore: validating transaction " + receipt.TransactionId);
        validator.Validate(receipt);
    }

    void OnUserChanged(UserInformation user)
    {
        if (user != null)
            Debug.Log("SampleStore: a stored receipt sent for validation: " + ShopManager.ValidateNextPendingReceipt());
    }

    void OnShopPurchaseFinished(string productId, string detail, ShopManager.InAppPurchaseResult result,
        DownloadResult download)
    {
        Debug.Log("SampleStore: the shop's purchase of " + productId + " ended " + result + " " + download);
    }

    static Dictionary<string, bool> Requested()
    {
        Dictionary<string, bool> products = new Dictionary<string, bool>();
        foreach (StoreProduct product in Catalogue)
            products[product.ProductId] = product.Consumable;
        return products;
    }

    static StoreProduct Find(string productId)
    {
        foreach (StoreProduct product in Catalogue)
        {
            if (product.ProductId == productId)
                return product;
        }
        return null;
    }

    void OnInitialised(bool available)
    {
        Debug.Log("SampleStore: store ready: " + available);
        if (available)
            store.RequestProductData(Requested());
    }

    // The first answer asks again at once: that one is served from the client's cache.
    void OnProductData(bool ok, ProductRequestResultInfo[] data)
    {
        ++answers;
        Debug.Log("SampleStore: products answer " + answers + ": " + ok + ", " + (data != null ? data.Length : 0) +
            " products");
        if (answers == 1)
            store.RequestProductData(Requested());
        else if (answers == 2)
            Debug.Log("SampleStore: buying " + Pack + ": " + store.Purchase(Pack));
    }

    void OnPurchaseFinished(string productId, string transactionId, string transactionInfo, string receiptPayload,
        int status)
    {
        if (status != (int)PurchaseResult.Purchased)
        {
            Debug.Log("SampleStore: purchase of " + productId + " ended " + (PurchaseResult)status);
            return;
        }
        Debug.Log("SampleStore: purchased " + productId + ", transaction " + transactionId + ", receipt of " +
            (receiptPayload ?? "").Length + " characters");
        if (string.IsNullOrEmpty(transactionId))
            return;
        StoreProduct product = Find(productId);
        ReceiptData receipt = new ReceiptData(product != null ? product.RewardKey : null, productId, transactionId,
            transactionInfo, receiptPayload, product != null ? product.Amount : 0);
        if (string.IsNullOrEmpty(DataParser.ServerUrl))
            Finish(receipt);
        else
            awaiting = receipt;
    }

    void OnTransactionRestored(string productId, string transactionId, string receiptPayload)
    {
        Debug.Log("SampleStore: restored " + productId + ", transaction " + transactionId);
    }

    void OnValidated(ReceiptData receipt, string response, DownloadResult result)
    {
        Debug.Log("SampleStore: validation of transaction " + receipt.TransactionId + ": " + result);
        if (result == DownloadResult.Success)
            Finish(receipt);
    }

    void Finish(ReceiptData receipt)
    {
        store.FinishTransaction(receipt.ProductId, receipt.TransactionId);
        Debug.Log("SampleStore: finished transaction " + receipt.TransactionId);
    }
}

using InAppPurchase;
using NerraEngine;

// A sample of the store's purchase path: initialises the purchase service with itself as the game's listener,
// buys one pack, finishes its transaction and logs what the store answers (never the receipt itself, which
// proves the purchase to whoever holds it).
public class SampleStore : MonoBehaviour, IPurchaseListener
{
    public const string Pack = "com.nerra.sample.coins";

    void Start()
    {
        PurchaseService.Instance.Initialize(this);
    }

    public void OnInitialized(bool success)
    {
        Debug.Log("SampleStore: store ready: " + success);
        if (success)
            Debug.Log("SampleStore: buying " + Pack + ": " + PurchaseService.Instance.Purchase(Pack));
    }

    public string GetProviderKey()
    {
        return "";
    }

    // Every product of the sample is consumed at once.
    public int GetProductType(string productId)
    {
        return 0;
    }

    public void OnProductsReceived(bool success, ProductRequestResultInfo[] products)
    {
        Debug.Log("SampleStore: " + products.Length + " products, success " + success);
    }

    public void OnPurchaseFinished(string productId, string transactionId, string receipt, string extra,
        string purchaseData, PurchaseResult result, ValidationResult validation)
    {
        if (result != PurchaseResult.Purchased)
        {
            Debug.Log("SampleStore: purchase of " + productId + " ended " + result);
            return;
        }
        Debug.Log("SampleStore: purchased " + productId + ", transaction " + transactionId + ", receipt of " +
            (receipt ?? "").Length + " characters");
        if (!string.IsNullOrEmpty(transactionId))
        {
            PurchaseService.Instance.FinishTransaction(productId, transactionId);
            Debug.Log("SampleStore: finished transaction " + transactionId);
        }
    }

    public void OnPurchaseRestored(string productId, string transactionId, string extra, string purchaseData,
        ValidationResult validation)
    {
        Debug.Log("SampleStore: restored " + productId + ", transaction " + transactionId);
    }

    public void OnRestoreFinished(RestoreFinishedResult result)
    {
        Debug.Log("SampleStore: restore ended " + result);
    }

    public void OnPurchaseNotice(string productId, string transactionId, string purchaseData, ValidationResult validation)
    {
        Debug.Log("SampleStore: notice for " + productId + ", transaction " + transactionId);
    }
}

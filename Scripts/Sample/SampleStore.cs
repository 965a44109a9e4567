using System.Runtime.InteropServices;
using NerraEngine;

// A sample of the store's purchase path: starts the bridge, buys one pack and logs what the store answers.
public class SampleStore : MonoBehaviour
{
    public const string Pack = "com.nerra.sample.coins";

    [DllImport("__Internal")] static extern void IOSPurchaseBridge_Init();
    [DllImport("__Internal")] static extern bool IOSPurchaseBridge_StartPurchase(string productIdentifier);
    [DllImport("__Internal")] static extern void IOSPurchaseBridge_FinishTransaction(string productIdentifier,
        string transactionIdentifier);

    void Start()
    {
        GameObject receiver = new GameObject("IOSPurchaseBridge_callback");
        receiver.AddComponent<SampleStoreReceiver>();
        IOSPurchaseBridge_Init();
        Debug.Log("SampleStore: buying " + Pack + ": " + IOSPurchaseBridge_StartPurchase(Pack));
    }

    public static void Finish(string productIdentifier, string transactionIdentifier)
    {
        IOSPurchaseBridge_FinishTransaction(productIdentifier, transactionIdentifier);
    }
}

// The object the purchase bridge answers.
public class SampleStoreReceiver : MonoBehaviour
{
    public void IOSPurchaseProvider_PurchasePurchased(string payload)
    {
        Debug.Log("SampleStore: purchased " + payload);
        // product;transaction;receipt: a pack is consumed at once.
        string[] fields = payload.Split(';');
        if (fields.Length == 3 && fields[1].Length > 0)
            SampleStore.Finish(fields[0], fields[1]);
    }

    public void IOSPurchaseProvider_PurchaseFailed(string payload)
    {
        Debug.Log("SampleStore: purchase failed " + payload);
    }
}

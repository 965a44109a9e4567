using System.Collections.Generic;
using System.Linq;
using InAppPurchase;
using Nerra.Tests.Host;
using NerraEngine;

namespace Nerra.Tests.GameScripts.Purchases
{
    // A game listener that writes down every call it gets, one line each, null texts as "null".
    public class PurchaseRecorder : IPurchaseListener
    {
        public readonly List<string> Calls = new List<string>();
        // The listener's product classification; unknown products are of type 2.
        public readonly Dictionary<string, int> ProductTypes = new Dictionary<string, int>();
        public string ProviderKey = "provider-key";
        // The products of the last answer, as received.
        public ProductRequestResultInfo[] LastProducts;

        static string Text(string text)
        {
            return text ?? "null";
        }

        public static string Describe(ProductRequestResultInfo product)
        {
            return Text(product.ProductId) + "|" + Text(product.Price) + "|" + Text(product.Title) + "|" +
                Text(product.Description);
        }

        public void OnInitialized(bool success)
        {
            Calls.Add("initialized " + success);
        }

        public string GetProviderKey()
        {
            Calls.Add("providerKey");
            return ProviderKey;
        }

        public int GetProductType(string productId)
        {
            Calls.Add("productType " + Text(productId));
            int type;
            return ProductTypes.TryGetValue(productId ?? "", out type) ? type : 2;
        }

        public void OnProductsReceived(bool success, ProductRequestResultInfo[] products)
        {
            LastProducts = products;
            Calls.Add("products " + success + " " + (products == null ? "null" :
                string.Join(",", products.Select(Describe).ToArray())));
        }

        public void OnPurchaseFinished(string productId, string transactionId, string receipt, string extra,
            string purchaseData, PurchaseResult result, ValidationResult validation)
        {
            Calls.Add("finished " + Text(productId) + "|" + Text(transactionId) + "|" + Text(receipt) + "|" + Text(extra) +
                "|" + Text(purchaseData) + "|" + result + "|" + validation);
        }

        public void OnPurchaseRestored(string productId, string transactionId, string extra, string purchaseData,
            ValidationResult validation)
        {
            Calls.Add("restored " + Text(productId) + "|" + Text(transactionId) + "|" + Text(extra) + "|" +
                Text(purchaseData) + "|" + validation);
        }

        public void OnRestoreFinished(RestoreFinishedResult result)
        {
            Calls.Add("restoreFinished " + result);
        }

        public void OnPurchaseNotice(string productId, string transactionId, string purchaseData, ValidationResult validation)
        {
            Calls.Add("notice " + Text(productId) + "|" + Text(transactionId) + "|" + Text(purchaseData) + "|" + validation);
        }

        // The calls so far, forgotten afterwards.
        public string[] Take()
        {
            string[] calls = Calls.ToArray();
            Calls.Clear();
            return calls;
        }

        // One frame (the store's answers and the queued messages delivered), then the calls it brought.
        public string[] Step()
        {
            Calls.Clear();
            TestHost.DrivenFrameLoop(1, 0.02f);
            return Take();
        }

        // Destroys every object of that name, as a new process would not have it.
        public static void DestroyObjects(string name)
        {
            for (GameObject found = GameObject.Find(name); found != null; found = GameObject.Find(name))
                NerraEngine.Object.DestroyImmediate(found);
        }
    }
}

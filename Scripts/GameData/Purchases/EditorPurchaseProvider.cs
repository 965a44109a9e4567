using System;
using System.Collections;
using System.Text;
using NerraEngine;

namespace InAppPurchase.Internal
{
    // The provider inside the engine's editor: a simulated store. Each answer comes from a coroutine on a
    // later frame; bought products are remembered in the player preferences for later restores.
    public class EditorPurchaseProvider : IPurchaseProvider
    {
        public const string HostObjectName = "EditorPurchaseProvider";
        // Key prefix of an ownership record: prefix + product id holds the product id.
        public const string OwnershipRecordPrefix = "InAppPurchase.Owned.";
        public const string ProductTitle = "Simulated product";
        public const string ProductDescription = "A product of the simulated store";
        public const string TransactionId = "simulated-transaction";
        public const string ReceiptText = "simulated-receipt";
        public const string ExtraText = "simulated-extra";
        public const string PurchaseDataPrefix = "simulated-purchase-";
        public const string RestoredPurchaseData = "simulated-restored-purchase";
        public const string PurchaseLogText = "EditorPurchaseProvider: simulated purchase of ";
        public const string RestoreLogText = "EditorPurchaseProvider: simulated restore of products: ";

        // Product i is priced PriceTexts[i mod 7]; the first and the fifth are the same.
        public static readonly string[] PriceTexts = { "$0.99", "$1.99", "$4.99", "$9.99", "$0.99", "$19.99", "$49.99" };

        Action<string, string, string, string, string, PurchaseResult, ValidationResult> purchaseFinished;
        Action<bool, ProductRequestResultInfo[]> productsReceived;
        Action<string, string, string, string, ValidationResult> purchaseRestored;
        Action<RestoreFinishedResult> restoreFinished;
        IPurchaseListener listener;
        MonoBehaviour coroutineHost;
        int validationMode;

        public IPurchaseListener Listener
        {
            get { return listener; }
        }

        // The behaviour the last Initialize made on a new object; it runs the simulated answers.
        public MonoBehaviour CoroutineHost
        {
            get { return coroutineHost; }
        }

        // Every call makes a new host object; the initialisation succeeds unless the engine draws exactly 0.
        public void Initialize(IPurchaseListener listener, int validationMode, string validationSettingA,
            string validationSettingB)
        {
            this.listener = listener;
            purchaseFinished = listener.OnPurchaseFinished;
            productsReceived = listener.OnProductsReceived;
            purchaseRestored = listener.OnPurchaseRestored;
            restoreFinished = listener.OnRestoreFinished;
            this.validationMode = validationMode;
            GameObject host = new GameObject(HostObjectName);
            NerraEngine.Object.DontDestroyOnLoad(host);
            coroutineHost = host.AddComponent<EditorPurchaseCoroutineHost>();
            listener.OnInitialized(NerraEngine.Random.value > 0.0f);
        }

        public bool CanMakePayments()
        {
            return true;
        }

        public void RequestProducts(string[] productIds)
        {
            if (coroutineHost != null)
                coroutineHost.StartCoroutine_Auto(ProductsRoutine(productIds ?? new string[0]));
        }

        public bool Purchase(string productId)
        {
            return Purchase(productId, null);
        }

        public bool Purchase(string productId, string payload)
        {
            if (purchaseFinished == null || coroutineHost == null)
                return false;
            Debug.Log(PurchaseLogText + productId);
            coroutineHost.StartCoroutine_Auto(PurchaseRoutine(productId));
            return true;
        }

        public void FinishTransaction(string productId, string transactionId)
        {
        }

        public bool RestorePurchases(string[] productIds)
        {
            if (coroutineHost == null)
                return false;
            string[] ids = productIds ?? new string[0];
            coroutineHost.StartCoroutine_Auto(RestoreRoutine(ids));
            Debug.Log(RestoreLogText + ids.Length);
            return true;
        }

        IEnumerator ProductsRoutine(string[] productIds)
        {
            yield return new WaitForSeconds(0.0f);
            bool success = NerraEngine.Random.value > 0.0f;
            ProductRequestResultInfo[] products = new ProductRequestResultInfo[success ? productIds.Length : 0];
            for (int i = 0; i < products.Length; ++i)
                products[i] = new ProductRequestResultInfo(productIds[i], PriceTexts[i % PriceTexts.Length], ProductTitle,
                    ProductDescription);
            if (productsReceived != null)
                productsReceived(success, products);
        }

        IEnumerator PurchaseRoutine(string productId)
        {
            yield return new WaitForSeconds(0.0f);
            ValidationResult validation = validationMode == 1 ? ValidationResult.Validated : ValidationResult.NotValidated;
            PurchaseResult result = PurchaseResult.Failed;
            if (NerraEngine.Random.value >= 0.0f)
            {
                result = PurchaseResult.Purchased;
                PlayerPrefs.SetString(OwnershipRecordPrefix + productId, productId ?? "");
                PlayerPrefs.Save();
            }
            StringBuilder data = new StringBuilder(PurchaseDataPrefix);
            for (int i = 0; i < 3; ++i)
                data.Append(NerraEngine.Random.Range(0, int.MaxValue));
            if (purchaseFinished != null)
                purchaseFinished(productId, TransactionId, ReceiptText, ExtraText, data.ToString(), result, validation);
        }

        IEnumerator RestoreRoutine(string[] productIds)
        {
            yield return new WaitForSeconds(0.0f);
            RestoreFinishedResult result = RestoreFinishedResult.Failed;
            if (NerraEngine.Random.value >= 0.0f)
            {
                int restored = 0;
                foreach (string productId in productIds)
                {
                    if (productId == null || PlayerPrefs.GetString(OwnershipRecordPrefix + productId) != productId)
                        continue;
                    if (purchaseRestored != null)
                        purchaseRestored(productId, TransactionId, ExtraText, RestoredPurchaseData, ValidationResult.Validated);
                    ++restored;
                }
                result = restored > 0 ? RestoreFinishedResult.Restored : RestoreFinishedResult.NothingRestored;
            }
            if (restoreFinished != null)
                restoreFinished(result);
        }
    }

    // Runs the simulated store's coroutines; it has no behaviour of its own.
    public class EditorPurchaseCoroutineHost : MonoBehaviour
    {
    }
}

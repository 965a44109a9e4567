using System;
using NerraEngine;

namespace InAppPurchase.Internal
{
    // What the device providers share: the listener's answer slots, the receiver object the store bridge's
    // messages reach, and the reading of the bridge's answer texts. A subclass says how many fields its
    // transaction texts carry and what a transaction text reports.
    public abstract class StoreBridgeProvider
    {
        protected const int RestoredState = 5;

        protected IPurchaseListener listener;
        protected Action<string, string, string, string, string, PurchaseResult, ValidationResult> purchaseFinished;
        protected Action<string, string, string, string, ValidationResult> purchaseRestored;
        protected Action<bool, ProductRequestResultInfo[]> productsReceived;
        protected Action<RestoreFinishedResult> restoreFinished;
        protected string validationSettingA;
        protected string validationSettingB;
        GameObject callbackObject;

        // The receiver object, once Initialize made it; it is kept across level loads.
        public GameObject CallbackObject
        {
            get { return callbackObject; }
        }

        // How many fields a transaction text carries; a failure text carries one more, the code.
        protected abstract int TransactionFieldCount { get; }

        // The highest restore result the bridge may send; a higher code or no number counts as a failure.
        protected abstract RestoreFinishedResult HighestRestoreResult { get; }

        protected abstract void HandleTransaction(string text, int stateCode);

        protected void BindListener(IPurchaseListener listener, string validationSettingA, string validationSettingB)
        {
            this.listener = listener;
            purchaseFinished = listener.OnPurchaseFinished;
            purchaseRestored = listener.OnPurchaseRestored;
            productsReceived = listener.OnProductsReceived;
            restoreFinished = listener.OnRestoreFinished;
            this.validationSettingA = validationSettingA;
            this.validationSettingB = validationSettingB;
        }

        // Makes the receiver object on the first call and returns its receiver; null when it exists already.
        protected T MakeReceiver<T>(string objectName) where T : MonoBehaviour
        {
            if (callbackObject != null)
                return null;
            callbackObject = new GameObject(objectName);
            NerraEngine.Object.DontDestroyOnLoad(callbackObject);
            return callbackObject.AddComponent<T>();
        }

        protected void OnProductsAnswer(string text)
        {
            ProductRequestResultInfo[] products;
            if (BridgeTexts.TryParseProducts(text, out products) && productsReceived != null)
                productsReceived(true, products);
        }

        protected void OnProductsFailed()
        {
            if (productsReceived != null)
                productsReceived(false, new ProductRequestResultInfo[0]);
        }

        protected void OnPurchased(string text)
        {
            HandleTransaction(text, (int)PurchaseResult.Purchased);
        }

        protected void OnRestored(string text)
        {
            HandleTransaction(text, RestoredState);
        }

        // A failure: the transaction fields and the code; the code leaves the text.
        protected void OnPurchaseFailed(string text)
        {
            string[] fields = (text ?? "").Split(BridgeTexts.Separator);
            int count = TransactionFieldCount;
            if (fields.Length == count + 1)
                HandleTransaction(string.Join(BridgeTexts.SeparatorText, fields, 0, count),
                    BridgeTexts.ParseFailureCode(fields[count]));
            else
                HandleTransaction(text, (int)PurchaseResult.Failed);
        }

        protected void OnRestoreAnswer(string text)
        {
            int code;
            RestoreFinishedResult result = BridgeTexts.TryParseInt(text, out code) && code >= 0 &&
                code <= (int)HighestRestoreResult ? (RestoreFinishedResult)code : RestoreFinishedResult.Failed;
            if (restoreFinished != null)
                restoreFinished(result);
        }
    }
}

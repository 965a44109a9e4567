using System.Globalization;

namespace InAppPurchase
{
    // One product as the store describes it; the price is display text, already formatted by the store.
    public struct ProductRequestResultInfo
    {
        public string ProductId;
        public string Price;
        public string Title;
        public string Description;

        public ProductRequestResultInfo(string productId, string price, string title, string description)
        {
            ProductId = productId;
            Price = price;
            Title = title;
            Description = description;
        }
    }

    public enum PurchaseResult
    {
        Purchased = 0,
        Failed = 1,
        Cancelled = 2,
        OtherFailure = 3,
        NotAllowed = 4,
    }

    public enum RestoreFinishedResult
    {
        Failed = 0,
        NothingRestored = 1,
        Restored = 2,
        Cancelled = 3,
    }

    // A validator's verdict on a receipt. The device providers always report NotValidated.
    public enum ValidationResult
    {
        NotValidated = 0,
        Validated = 1,
        Rejected = 2,
    }

    public static class PurchaseResults
    {
        // Codes 0 to 4 are results of their own; every other code is a plain failure.
        public static PurchaseResult FromStateCode(int code)
        {
            return code >= 0 && code <= 4 ? (PurchaseResult)code : PurchaseResult.Failed;
        }
    }

    // The receiver of every store answer.
    public interface IPurchaseListener
    {
        void OnInitialized(bool success);
        string GetProviderKey();
        int GetProductType(string productId);
        // On failure the array is empty, never null.
        void OnProductsReceived(bool success, ProductRequestResultInfo[] products);
        void OnPurchaseFinished(string productId, string transactionId, string receipt, string extra,
            string purchaseData, PurchaseResult result, ValidationResult validation);
        void OnPurchaseRestored(string productId, string transactionId, string extra, string purchaseData,
            ValidationResult validation);
        void OnRestoreFinished(RestoreFinishedResult result);
        void OnPurchaseNotice(string productId, string transactionId, string purchaseData, ValidationResult validation);
    }

    // One platform's store. Answers come later through the listener given to Initialize.
    public interface IPurchaseProvider
    {
        // Validation mode 1 passes each successful purchase through the receipt validator, which the two
        // settings configure.
        void Initialize(IPurchaseListener listener, int validationMode, string validationSettingA,
            string validationSettingB);
        bool CanMakePayments();
        void RequestProducts(string[] productIds);
        bool Purchase(string productId);
        bool Purchase(string productId, string payload);
        // The goods of the transaction are delivered: the store stops reporting it.
        void FinishTransaction(string productId, string transactionId);
        bool RestorePurchases(string[] productIds);
    }
}

namespace InAppPurchase.Internal
{
    // The field texts the store bridges send: fields separated by ';'.
    public static class BridgeTexts
    {
        public const char Separator = ';';
        public const string SeparatorText = ";";

        // A plain decimal int32 (an optional sign, digits only).
        public static bool TryParseInt(string text, out int value)
        {
            return int.TryParse(text, NumberStyles.AllowLeadingSign, CultureInfo.InvariantCulture, out value);
        }

        // The product answer: a count n, then n groups of identifier, price, title and description; false
        // when the count is not a number or the field count is not 4n + 1.
        public static bool TryParseProducts(string text, out ProductRequestResultInfo[] products)
        {
            products = null;
            string[] fields = (text ?? "").Split(Separator);
            int count;
            if (fields.Length < 1 || !TryParseInt(fields[0], out count) || count < 0 ||
                (long)fields.Length != 4L * count + 1)
                return false;
            products = new ProductRequestResultInfo[count];
            for (int i = 0; i < count; ++i)
                products[i] = new ProductRequestResultInfo(fields[4 * i + 1], fields[4 * i + 2], fields[4 * i + 3],
                    fields[4 * i + 4]);
            return true;
        }

        // Codes 0 to 4 as they are; anything else counts as a plain failure (1).
        public static int ParseFailureCode(string text)
        {
            int code;
            return TryParseInt(text, out code) && code >= 0 && code <= 4 ? code : 1;
        }
    }
}

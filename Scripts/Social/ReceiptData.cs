// One finished store purchase: what it grants, the store's product and transaction, the extra text and the
// receipt the platform delivered with it, and the amount it credits. No text field is ever null.
//
// ItemId, ExtraData and Receipt are the shop's names of RewardKey, TransactionInfo and ReceiptPayload.
public class ReceiptData
{
    string rewardKey;
    string productId;
    string transactionId;
    string transactionInfo;
    string receiptPayload;

    public ReceiptData(string rewardKey, string productId, string transactionId, string transactionInfo,
        string receiptPayload, int amount)
    {
        this.rewardKey = rewardKey ?? "";
        this.productId = productId ?? "";
        this.transactionId = transactionId ?? "";
        this.transactionInfo = transactionInfo ?? "";
        this.receiptPayload = receiptPayload ?? "";
        Amount = amount;
    }

    public string RewardKey
    {
        get { return rewardKey; }
        set { rewardKey = value; }
    }

    public string ProductId
    {
        get { return productId; }
        set { productId = value; }
    }

    public string TransactionId
    {
        get { return transactionId; }
        set { transactionId = value; }
    }

    public string TransactionInfo
    {
        get { return transactionInfo; }
        set { transactionInfo = value; }
    }

    public string ReceiptPayload
    {
        get { return receiptPayload; }
        set { receiptPayload = value; }
    }

    public int Amount { get; set; }

    public string ItemId
    {
        get { return RewardKey; }
        set { RewardKey = value; }
    }

    public string ExtraData
    {
        get { return TransactionInfo; }
        set { TransactionInfo = value; }
    }

    public string Receipt
    {
        get { return ReceiptPayload; }
        set { ReceiptPayload = value; }
    }
}

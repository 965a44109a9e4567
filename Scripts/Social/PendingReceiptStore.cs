using System;
using System.Collections.Generic;
using System.Globalization;
using NerraEngine;

// The store purchases whose receipts the game server has not accepted yet, kept across launches in the
// save store's pending-receipts slot: one JSON array of objects with six string members in field order.
// Every change is written and saved at once, before the list in memory changes. Main thread only.
//
// A slot that does not read as a store is never overwritten: it may hold paid purchases not credited yet.
// Receipt texts never reach the log; errors name the transaction only.
public static class PendingReceiptStore
{
    public const int Slot = (int)Data.PendingReceipts;

    public const string ItemIdKey = "itemId";
    public const string ProductIdKey = "productId";
    public const string TransactionIdKey = "transactionId";
    public const string ExtraDataKey = "extraData";
    public const string ReceiptKey = "receipt";
    public const string AmountKey = "amount";

    public const string InvalidStoreText = "PendingReceiptStore: the stored receipts do not read, they are kept as they are: ";
    public const string NotStoredText = "PendingReceiptStore: the receipt could not be stored, transaction ";
    public const string NotRemovedText = "PendingReceiptStore: the receipt could not be removed, transaction ";

    static List<ReceiptData> receipts;

    // The receipts in the order they were added; null while the slot does not read as a store.
    public static List<ReceiptData> Receipts
    {
        get
        {
            if (receipts == null)
                TryLoad();
            return receipts;
        }
    }

    public static int Count
    {
        get
        {
            List<ReceiptData> list = Receipts;
            return list == null ? 0 : list.Count;
        }
    }

    public static ReceiptData First
    {
        get
        {
            List<ReceiptData> list = Receipts;
            return list == null || list.Count == 0 ? null : list[0];
        }
    }

    // False when the transaction is stored already, when the slot does not read or when the save failed.
    public static bool Add(ReceiptData receipt)
    {
        if (receipt == null)
            throw new ArgumentNullException("receipt");
        List<ReceiptData> list = Receipts;
        if (list == null)
        {
            Debug.LogError(NotStoredText + receipt.TransactionId + ": the stored receipts do not read");
            return false;
        }
        foreach (ReceiptData stored in list)
        {
            if (string.Equals(stored.TransactionId, receipt.TransactionId, StringComparison.Ordinal))
                return false;
        }
        try
        {
            List<object> array = ReadSlot();
            array.Add(ToObject(receipt));
            Write(array);
        }
        catch (Exception e)
        {
            Debug.LogError(NotStoredText + receipt.TransactionId + ": " + Reason(e));
            return false;
        }
        list.Add(receipt);
        return true;
    }

    // False when no receipt of the transaction is stored, when the slot does not read or when the save failed.
    public static bool Remove(string transactionId)
    {
        List<ReceiptData> list = Receipts;
        if (list == null)
        {
            Debug.LogError(NotRemovedText + transactionId + ": the stored receipts do not read");
            return false;
        }
        int index = list.FindIndex(r => string.Equals(r.TransactionId, transactionId, StringComparison.Ordinal));
        if (index < 0)
            return false;
        try
        {
            List<object> array = ReadSlot();
            for (int i = 0; i < array.Count; ++i)
            {
                Dictionary<string, object> element = (Dictionary<string, object>)array[i];
                object member;
                if (element.TryGetValue(TransactionIdKey, out member) &&
                    string.Equals((string)member, transactionId, StringComparison.Ordinal))
                {
                    array.RemoveAt(i);
                    break;
                }
            }
            Write(array);
        }
        catch (Exception e)
        {
            Debug.LogError(NotRemovedText + transactionId + ": " + Reason(e));
            return false;
        }
        list.RemoveAt(index);
        return true;
    }

    // An error's message without the slot's text: a format error of ours names no value.
    static string Reason(Exception e)
    {
        return e.GetType().Name + ": " + e.Message;
    }

    static void TryLoad()
    {
        try
        {
            List<object> array = ReadSlot();
            List<ReceiptData> loaded = new List<ReceiptData>(array.Count);
            foreach (object element in array)
                loaded.Add(FromObject(element));
            receipts = loaded;
        }
        catch (FormatException e)
        {
            Debug.LogError(InvalidStoreText + e.Message);
        }
    }

    // The slot's array; an absent text or one that reads as no value is an empty array, another kind of
    // value a format error.
    static List<object> ReadSlot()
    {
        string text = GameSave.GetString(Slot);
        object value = string.IsNullOrEmpty(text) ? null : JsonCodec.Deserialize(text);
        if (value == null)
            return new List<object>();
        List<object> array = value as List<object>;
        if (array == null)
            throw new FormatException("the slot holds no array");
        return array;
    }

    static Dictionary<string, object> ToObject(ReceiptData receipt)
    {
        Dictionary<string, object> element = new Dictionary<string, object>();
        element.Add(ItemIdKey, receipt.ItemId);
        element.Add(ProductIdKey, receipt.ProductId);
        element.Add(TransactionIdKey, receipt.TransactionId);
        element.Add(ExtraDataKey, receipt.ExtraData);
        element.Add(ReceiptKey, receipt.Receipt);
        element.Add(AmountKey, receipt.Amount.ToString(CultureInfo.InvariantCulture));
        return element;
    }

    static ReceiptData FromObject(object value)
    {
        Dictionary<string, object> element = value as Dictionary<string, object>;
        if (element == null)
            throw new FormatException("an element is no object");
        string amountText = Text(element, AmountKey);
        int amount;
        if (amountText == null ||
            !int.TryParse(amountText, NumberStyles.AllowLeadingSign, CultureInfo.InvariantCulture, out amount))
            throw new FormatException("an element has no decimal amount");
        return new ReceiptData(Text(element, ItemIdKey), Text(element, ProductIdKey), Text(element, TransactionIdKey),
            Text(element, ExtraDataKey), Text(element, ReceiptKey), amount);
    }

    // The member's text, null when absent; a member of another kind is a format error.
    static string Text(Dictionary<string, object> element, string key)
    {
        object member;
        if (!element.TryGetValue(key, out member))
            return null;
        string text = member as string;
        if (text == null)
            throw new FormatException("the member " + key + " is no text");
        return text;
    }

    // Sets the slot and saves at once; when the save fails the slot gets its text back, so that the store in
    // memory holds what the file holds, and the error reaches the caller.
    static void Write(List<object> array)
    {
        string before = GameSave.GetString(Slot);
        GameSave.SetString(Slot, JsonCodec.Serialize(array));
        try
        {
            GameSave.Save();
        }
        catch (Exception)
        {
            GameSave.SetString(Slot, before);
            throw;
        }
    }
}

using System;
using System.Globalization;

// One product of the shop's catalogue. Built with every field but the price text (filled in when the store
// answers), the marker flag (set from a text) and the sort index.
public class StoreProduct
{
    // A marker text holding this (in any case) marks the product.
    public const string MarkerText = "best";
    public const string TextFormat = "StoreProduct {0} ({1}, {2})";

    string title;
    string description;
    string productId;
    string name;
    string iconName;
    string rewardKey;
    string priceText;
    bool isMarked;
    int amount;
    bool consumable;
    int sortIndex;

    public StoreProduct(string name, string rewardKey, string productId, string title, string description,
        string iconName, int amount, bool consumable)
    {
        this.name = name;
        this.rewardKey = rewardKey;
        this.productId = productId;
        this.title = title;
        this.description = description;
        this.iconName = iconName;
        this.amount = amount;
        this.consumable = consumable;
    }

    public string Title { get { return title; } set { title = value; } }
    public string Description { get { return description; } set { description = value; } }
    // The platform store's identifier.
    public string ProductId { get { return productId; } set { productId = value; } }
    public string Name { get { return name; } set { name = value; } }
    public string IconName { get { return iconName; } set { iconName = value; } }
    // What a purchase grants; copied into its receipt.
    public string RewardKey { get { return rewardKey; } set { rewardKey = value; } }
    public string PriceText { get { return priceText; } set { priceText = value; } }
    public bool IsMarked { get { return isMarked; } set { isMarked = value; } }
    public int Amount { get { return amount; } set { amount = value; } }
    public bool Consumable { get { return consumable; } set { consumable = value; } }
    public int SortIndex { get { return sortIndex; } set { sortIndex = value; } }

    // Marked when the text, lower-cased, holds the marker; null unmarks.
    public void SetMarker(string text)
    {
        isMarked = text != null && text.ToLowerInvariant().IndexOf(MarkerText, StringComparison.Ordinal) >= 0;
    }

    public override string ToString()
    {
        return string.Format(CultureInfo.InvariantCulture, TextFormat, name, rewardKey, productId);
    }
}

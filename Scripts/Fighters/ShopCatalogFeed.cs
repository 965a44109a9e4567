using System;
using System.Collections.Generic;
using System.Globalization;
using NerraEngine;
using Vintar.Common;
using Vintar.HTTP;

// The shop's catalogue from the game server: a JSON list of objects, each made into a product record.
// Listeners hear whether a download worked; a failed or unreadable one keeps the items of the last good one.
public class ShopCatalogFeed
{
    // Below the game server's address (DataParser.ServerUrl).
    public static string FeedAddress;

    // The keys in the order they are read.
    public const string NameKey = "name";
    public const string TitleKey = "title";
    public const string ProductIdKey = "productId";
    public const string IconKey = "icon";
    public const string DescriptionKey = "description";
    public const string MarkerKey = "marker";
    public const string SortIndexKey = "sortIndex";
    public const string AmountKey = "amount";
    public const string RewardKey = "reward";
    public const string ConsumableKey = "consumable";

    // Each failure's text says it is an error: a release player's log prints every log type alike.
    public const string NoRequestText = "ShopCatalogFeed: error: no request came back";
    public const string DownloadFailedText = "ShopCatalogFeed: error: the catalogue could not be downloaded";
    public const string FormatText = "ShopCatalogFeed: error: the catalogue cannot be read: ";
    public const string NoAddressText = "ShopCatalogFeed: error: the game server's address is not set or not accepted";

    public List<StoreProduct> Items;
    public Action<bool, List<StoreProduct>> Changed;

    static ShopCatalogFeed()
    {
        FeedAddress = "shop/catalogue";
    }

    // The first item whose product id is the id; none before a download.
    public virtual StoreProduct FindItem(string id)
    {
        if (Items == null)
            return null;
        foreach (StoreProduct item in Items)
        {
            if (string.Equals(item.ProductId, id, StringComparison.Ordinal))
                return item;
        }
        return null;
    }

    // Cached answers are used while fresh.
    public virtual void Refresh()
    {
        Uri uri;
        if (!Uri.TryCreate(DataParser.ServerUrl + FeedAddress, UriKind.Absolute, out uri) || !ServiceAddresses.IsAccepted(uri))
        {
            Debug.LogError(NoAddressText);
            ThreadPooling.Enqueue(() => Tell(false, null), 0.0f, true);
            return;
        }
        CoroutineJobs.Run(ServerRequests.CreateGet(uri), (request, fromCache) => OnResponse(request), true, false);
    }

    public virtual List<StoreProduct> GetItems()
    {
        return Items;
    }

    public virtual void RemoveListener(Action<bool, List<StoreProduct>> listener)
    {
        Changed -= listener;
    }

    public virtual void AddListener(Action<bool, List<StoreProduct>> listener)
    {
        Changed += listener;
    }

    public void OnResponse(IRequest request)
    {
        if (request == null)
        {
            Debug.LogError(NoRequestText);
            return;
        }
        if (!request.IsSuccess)
        {
            Tell(false, null);
            Debug.LogError(DownloadFailedText);
            return;
        }
        IResponse response = request.Response;
        if (response == null || !response.IsJson())
            return;
        List<StoreProduct> items;
        try
        {
            items = Parse(response.Json());
        }
        catch (FormatException e)
        {
            Debug.LogError(FormatText + e.Message);
            return;
        }
        catch (OverflowException e)
        {
            Debug.LogError(FormatText + e.Message);
            return;
        }
        Items = items;
        Tell(true, Items);
    }

    void Tell(bool success, List<StoreProduct> items)
    {
        Action<bool, List<StoreProduct>> listeners = Changed;
        if (listeners != null)
            listeners(success, items);
    }

    // A body that is not a list of objects is a format error too.
    static List<StoreProduct> Parse(object json)
    {
        List<object> entries = json as List<object>;
        if (entries == null)
            throw new FormatException("the body is not a list");
        List<StoreProduct> items = new List<StoreProduct>();
        foreach (object value in entries)
        {
            Dictionary<string, object> entry = value as Dictionary<string, object>;
            if (entry == null)
                throw new FormatException("an entry is not an object");
            string name = Text(entry, NameKey);
            string title = Text(entry, TitleKey);
            string productId = Text(entry, ProductIdKey);
            string icon = Text(entry, IconKey);
            string description = Text(entry, DescriptionKey);
            string marker = Text(entry, MarkerKey);
            int sortIndex = Integer(entry, SortIndexKey);
            int amount = Integer(entry, AmountKey);
            string reward = Text(entry, RewardKey);
            bool consumable = Integer(entry, ConsumableKey) > 0;
            StoreProduct item = new StoreProduct(name, reward, productId, title, description, icon, amount, consumable);
            item.SetMarker(marker);
            item.SortIndex = sortIndex;
            items.Add(item);
        }
        return items;
    }

    static string Text(Dictionary<string, object> entry, string key)
    {
        object value;
        return entry.TryGetValue(key, out value) && value is string ? (string)value : string.Empty;
    }

    // Decimal text (a number's invariant text too); a missing key is 0.
    static int Integer(Dictionary<string, object> entry, string key)
    {
        object value;
        if (!entry.TryGetValue(key, out value))
            return 0;
        string text = value as string ?? Convert.ToString(value, CultureInfo.InvariantCulture);
        return int.Parse(text, NumberStyles.Integer, CultureInfo.InvariantCulture);
    }
}

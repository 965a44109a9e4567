using System.Collections.Generic;
using System.Globalization;
using Vintar.Plugins.Flurry;

// Reports each real-money purchase of a pack as a timed analytics event, from the purchase request to its end,
// and the player's first completed purchase once per installation (remembered in the save store).
public static class PurchaseAnalytics
{
    public enum PurchaseSource
    {
        Shop = 0,
        OfferPopup = 1,
    }

    public enum PurchaseOutcome
    {
        // Ended without a validation answer: failed, cancelled or not offered.
        NotValidated = 0,
        // The server answered the validation, not with success.
        Rejected = 1,
        Confirmed = 2,
    }

    public const string PurchaseEvent = "PackPurchase";
    public const string FirstPurchaseEvent = "FirstPackPurchase";
    public const string LabelKey = "label";
    public const string SourceKey = "source";
    public const string OutcomeKey = "outcome";
    public const string JourneyKey = "journey";

    static string purchaseLabel = string.Empty;
    static PurchaseSource purchaseSource = PurchaseSource.Shop;

    public static string Label
    {
        get { return purchaseLabel; }
    }

    public static PurchaseSource Source
    {
        get { return purchaseSource; }
    }

    public static void Begin(string label, PurchaseSource source)
    {
        purchaseLabel = label ?? string.Empty;
        purchaseSource = source;
        FlurryPlugin.StartTimedEvent(PurchaseEvent, new Dictionary<string, string>
        {
            { LabelKey, purchaseLabel }, { SourceKey, purchaseSource.ToString() },
        });
    }

    public static void End(PurchaseOutcome outcome)
    {
        FlurryPlugin.EndTimedEvent(PurchaseEvent, new Dictionary<string, string> { { OutcomeKey, outcome.ToString() } });
        if (outcome == PurchaseOutcome.NotValidated || GameSave.GetBool((int)Data.FirstPurchaseReported))
            return;
        GameSave.SetBool((int)Data.FirstPurchaseReported, true);
        GameSave.Save();
        FlurryPlugin.LogEvent(FirstPurchaseEvent, new Dictionary<string, string>
        {
            { LabelKey, purchaseLabel }, { SourceKey, purchaseSource.ToString() }, { JourneyKey, JourneyLabel() },
        });
    }

    // The outcome a selling screen reports for the shop's purchase result.
    public static PurchaseOutcome OutcomeOf(ShopManager.InAppPurchaseResult result, DownloadResult download)
    {
        if (result != ShopManager.InAppPurchaseResult.Answered)
            return PurchaseOutcome.NotValidated;
        return download == DownloadResult.Success ? PurchaseOutcome.Confirmed : PurchaseOutcome.Rejected;
    }

    // The journey's first entry count followed by its label; empty without a user or a journey.
    static string JourneyLabel()
    {
        UserInformation user = UserManager.CurrentUser;
        if (user == null || user.rank == null)
            return string.Empty;
        return JourneyEntryLabel(user.rank.FirstEntry) + user.rank.GetRankTitle();
    }

    // The label text of a journey entry: its count in decimal.
    public static string JourneyEntryLabel(RankData.Entry entry)
    {
        return entry == null ? string.Empty : entry.Count.ToString(CultureInfo.InvariantCulture);
    }
}

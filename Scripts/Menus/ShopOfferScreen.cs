using System;
using System.Collections.Generic;
using System.Globalization;
using NerraEngine;
using Vintar.Plugins.Flurry;

// The screen that sells coin packs for real money: it asks the shop for the catalogue, lists the packs, buys
// the one tapped and hands the outcome to the server-result dispatcher. While the store holds unfinished
// purchases it shows their count and a button that sends the first one again. Main thread only.
public class ShopOfferScreen : ShowHideItem
{
    public const string SpinnerChildName = "Spinner";
    public const string OverlayPrefabName = "ShopOfferOverlay";
    public const int OverlayPrefabCategory = 3;
    public const string LogPrefix = "ShopOfferScreen: ";
    public const string ListedFormat = "the offer lists {0} packs";
    public const string PurchaseEndFormat = "the purchase of {0} ended {1} {2}";

    public ProductListView offerList;
    public GameObject busyIndicator;
    public UITextWidget statusLabel;
    public GameObject pendingNotice;
    public UITextWidget titleLabel;
    public UITextWidget pendingLabel;
    public UITextWidget infoLabel;
    public GameObject retryButton;
    public ShowHideBehaviour spinner;
    public WidgetOverlay overlay;
    public UIWidget ownWidget;
    // The player's balance while the screen is open (none in a screen without one).
    public CoinCounter coinCounter;

    event Action closed;

    static Action doNothing;
    static Action showRetryMessage;
    ShopManager.PurchaseFinishedHandler purchaseHandler;
    bool ownPurchase;

    static PopupManager Popups
    {
        get { return ServiceObjectStartup.ScreenManager != null ? ServiceObjectStartup.ScreenManager.Popups : null; }
    }

    static Action DoNothing
    {
        get
        {
            if (doNothing == null)
                doNothing = () => { };
            return doNothing;
        }
    }

    static Action ShowRetryMessage
    {
        get
        {
            if (showRetryMessage == null)
                showRetryMessage = () =>
                {
                    PopupManager popups = Popups;
                    if (popups != null)
                        popups.ShowMessage(LocalizedText.Get(TextId.PurchasePendingMessage),
                            LocalizedText.Get(TextId.PurchasePendingTitle), LocalizedText.Get(TextId.PurchasePendingButton), null);
                };
            return showRetryMessage;
        }
    }

    public override void Initialize()
    {
        if (titleLabel != null)
            titleLabel.SetText(LocalizedText.Get(TextId.ShopOfferTitle));
        if (infoLabel != null)
            infoLabel.SetText(LocalizedText.Get(TextId.ShopOfferInfo));
        if (offerList != null)
            offerList.productClicked += OnOfferTapped;
        if (busyIndicator != null)
            spinner = GameUtils.FindInChild<ShowHideBehaviour>(SpinnerChildName, busyIndicator);
        ShopManager.ProductsLoaded += OnCatalogue;
        if (retryButton != null)
            UIInputHooks.FindOrAdd(retryButton).onSignal2 = OnRetryClicked;
        GameObject prefab = PrefabLoader.LoadPrefab(OverlayPrefabName, OverlayPrefabCategory);
        if (prefab != null)
        {
            GameObject made = (GameObject)Instantiate(prefab);
            made.transform.parent = transform;
            made.transform.localPosition = Vector3.zero;
            made.transform.localScale = Vector3.one;
            overlay = made.GetComponent<WidgetOverlay>();
        }
        ownWidget = GetComponent<UIWidget>();
        if (overlay != null && ownWidget != null)
            overlay.OffsetDepths(ownWidget);
        if (coinCounter != null)
            coinCounter.Initialize();
    }

    void OnDestroy()
    {
        ShopManager.ProductsLoaded -= OnCatalogue;
        UnsubscribePurchaseResult();
    }

    // A purchase started here can end while the screen is hidden (the store answers late): the handler stays
    // until the object goes away, and is added again when it comes back. Hidden, the screen handles only the end
    // of a purchase it started; the gear offer's purchases answer their own popup.
    void OnEnable()
    {
        SubscribePurchaseResult();
    }

    public override void Show()
    {
        base.Show();
        if (overlay != null && ownWidget != null)
            overlay.ShowOver(ownWidget);
        FlurryPlugin.LogEvent(AnalyticsEvents.ScreenShopShown);
        if (offerList != null)
            offerList.Clear();
        ShopManager.RequestShopItems();
        SetBusy(!RefreshPending());
        if (coinCounter != null)
            coinCounter.Show();
    }

    public override void Hide()
    {
        FlurryPlugin.LogEvent(AnalyticsEvents.ScreenShopShown);
        SetBusy(false);
        if (statusLabel != null)
            statusLabel.gameObject.SetActive(false);
        if (coinCounter != null)
            coinCounter.Hide();
        base.Hide();
    }

    public void SubscribePurchaseResult()
    {
        if (purchaseHandler == null)
            purchaseHandler = OnPurchaseResult;
        ShopManager.PurchaseFinished -= purchaseHandler;
        ShopManager.PurchaseFinished += purchaseHandler;
    }

    public void UnsubscribePurchaseResult()
    {
        if (purchaseHandler != null)
            ShopManager.PurchaseFinished -= purchaseHandler;
    }

    public void AddClosedHandler(Action handler)
    {
        closed += handler;
    }

    public void RemoveClosedHandler(Action handler)
    {
        closed -= handler;
    }

    public void Log(string message, NerraEngine.Object context)
    {
        Debug.Log(LogPrefix + message, context);
    }

    public void LogWarning(string message, NerraEngine.Object context)
    {
        Debug.LogWarning(LogPrefix + message, context);
    }

    public void LogError(string message, NerraEngine.Object context)
    {
        Debug.LogError(LogPrefix + message, context);
    }

    public void OnCatalogue(bool ok, List<StoreProduct> offers)
    {
        if (offerList != null)
            offerList.Clear();
        if (!RefreshPending())
        {
            if (ok && offers != null)
            {
                if (offerList != null)
                    offerList.SetProducts(offers);
                HideStatus();
                Log(string.Format(CultureInfo.InvariantCulture, ListedFormat, offers.Count), this);
            }
            else
                ShowStatus(LocalizedText.Get(TextId.ShopCatalogueFailed));
        }
        SetBusy(false);
    }

    public void OnOfferTapped(StoreProduct offer)
    {
        if (offer == null)
            return;
        // Started before the purchase: a store that refuses at once reports the end inside Purchase.
        PurchaseAnalytics.Begin(offer.PriceText, PurchaseAnalytics.PurchaseSource.Shop);
        ownPurchase = true;
        SetBusy(true);
        ShopManager.Purchase(offer.ProductId);
    }

    public void OnPurchaseResult(string productId, string detail, ShopManager.InAppPurchaseResult code, DownloadResult result)
    {
        if (!ownPurchase && !gameObject.activeInHierarchy)
            return;
        ownPurchase = false;
        SetBusy(false);
        Log(string.Format(CultureInfo.InvariantCulture, PurchaseEndFormat, productId, code, result), this);
        bool answered = code == ShopManager.InAppPurchaseResult.Answered;
        PurchaseAnalytics.End(!answered ? PurchaseAnalytics.PurchaseOutcome.NotValidated
            : result == DownloadResult.Success ? PurchaseAnalytics.PurchaseOutcome.Confirmed
            : PurchaseAnalytics.PurchaseOutcome.Rejected);
        if (answered)
            DownloadResultHandler.Dispatch(result, DoNothing, ShowRetryMessage, FailAndClose, false);
        else if (code == ShopManager.InAppPurchaseResult.Failed && Popups != null)
            Popups.ShowMessage(LocalizedText.Get(TextId.PurchaseFailedMessage), LocalizedText.Get(TextId.PurchaseFailedTitle),
                LocalizedText.Get(TextId.PurchaseFailedButton), null);
        if (RefreshPending())
        {
            if (offerList != null)
                offerList.Clear();
        }
        else if (offerList == null || offerList.GetCount() == 0)
        {
            if (offerList != null)
                offerList.Clear();
            ShopManager.RequestShopItems();
            SetBusy(true);
        }
    }

    public void OnRetryClicked(GameObject button)
    {
        ownPurchase = true;
        if (ShopManager.ValidateNextPendingReceipt())
            SetBusy(true);
        else
            ownPurchase = false;
    }

    public void FailAndClose()
    {
        if (offerList != null)
            offerList.Clear();
        Hide();
        Action handlers = closed;
        if (handlers != null)
            handlers();
    }

    public bool RefreshPending()
    {
        int n = ShopManager.PendingReceiptCount();
        if (n > 0)
        {
            ShowPendingCount(n);
            return true;
        }
        HideStatus();
        return false;
    }

    public void SetBusy(bool busy)
    {
        if (busyIndicator != null)
            busyIndicator.SetActive(busy);
        if (spinner != null)
        {
            if (busy)
                spinner.Show();
            else
                spinner.Hide();
        }
        PopupManager popups = Popups;
        if (popups != null)
            popups.ShowBlocker(busy, false, false, null);
    }

    public void ShowStatus(string text)
    {
        if (pendingNotice != null)
            pendingNotice.SetActive(false);
        if (statusLabel != null)
        {
            statusLabel.SetText(text);
            statusLabel.gameObject.SetActive(true);
        }
    }

    public void ShowPendingCount(int n)
    {
        if (statusLabel != null)
            statusLabel.gameObject.SetActive(false);
        if (pendingNotice != null)
            pendingNotice.SetActive(true);
        if (pendingLabel != null)
            pendingLabel.SetText(PlaceholderText.Fill(LocalizedText.Get(TextId.ShopPendingCount), n.ToString()));
    }

    public void HideStatus()
    {
        if (statusLabel != null)
            statusLabel.gameObject.SetActive(false);
        if (pendingNotice != null)
            pendingNotice.SetActive(false);
    }
}

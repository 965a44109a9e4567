using System;
using System.Collections.Generic;
using System.Globalization;
using NerraEngine;
using Vintar.Common;
using Vintar.Plugins.Flurry;

// The game's modal popups live under one root object, on the popup layer, below the parent given at
// construction (the menus' layer A). Queued messages show one at a time, the first entry of Queue being the one
// on screen; a queued popup's button goes through AdvanceQueue and every handler through WrapHandler, so a
// handler can do its work behind the blocking overlay before the next popup shows. Main thread only.
public class PopupManager
{
    public const string RootName = "PopupRoot";
    public const int RootLayer = 13;
    public const int PanelDepth = 100;
    // The object names the popup kinds are found by.
    public const string MessagePopupName = "MessagePopup";
    public const string ChoicePopupName = "ConfirmPopup";
    public const string GearOfferPopupName = "PurchasePopup";
    public const string NoPackPopupName = "NoPackPopup";
    public const string PriceChoicePopupName = "PriceChoicePopup";
    public const string RewardCountPopupName = "RewardPopup";
    public const string PausePopupName = "PausePopup";
    public const string ChoiceBubbleName = "ChoiceSpeechBubble";
    public const string NoOverlayText = "PopupManager: no blocking overlay is installed";

    static Action<Action> noHandler;

    public readonly GameObject Root;
    // The show actions of the queued popups, first in, first out.
    public readonly List<Action> Queue;
    // The menus' input-blocking overlay; the menu screen manager installs its own.
    public Func<ShowHideClickItem> OverlaySource;

    public PopupManager(GameObject parent)
    {
        Root = UITools.AddChild(parent);
        Root.name = RootName;
        Root.layer = RootLayer;
        // The popups' own panel, drawn (and hit) after every screen's, so that no screen's widget crosses a
        // popup; among themselves the popups keep their widgets' order.
        Root.AddComponent<UIPanel>().depth = PanelDepth;
        Queue = new List<Action>();
    }

    // The handler of a button without one: it just goes on.
    public static Action<Action> NoHandler
    {
        get { return noHandler ?? (noHandler = next => next()); }
    }

    // Every popup of the holder's list under the root, each inactive from the frame after its creation on; a
    // name listed twice finds the popup its first entry made.
    public void Preload()
    {
        foreach (string name in PopupHolderPreloadNames.Names)
        {
            ShowHideItem popup = MenuScreen.GetOrCreatePopup<ShowHideItem>(name, Root);
            CoroutineHost.Start(MenuScreen.DeactivateNextFrame(popup.GetCachedGameObject()));
        }
    }

    T Popup<T>(string name) where T : ShowHideItem
    {
        return MenuScreen.GetOrCreatePopup<T>(name, Root);
    }

    static string Text(int id)
    {
        return LocalizedText.Get((TextId)id);
    }

    // Appends; the action runs at once when it is then the only entry.
    public void Enqueue(Action show)
    {
        Queue.Add(show);
        if (Queue.Count == 1)
            show();
    }

    // The button of a queued popup: the handler (wrapped) runs, and once it has called its continuation the
    // popup closes, its entry leaves the queue and the next entry shows.
    public Action<Action> AdvanceQueue(Action<Action> handler)
    {
        return new QueuedButton(handler, this).OnPressed;
    }

    internal void DropFirstAndShowNext()
    {
        if (Queue.Count > 0)
            Queue.RemoveAt(0);
        if (Queue.Count > 0)
            Queue[0]();
    }

    // Null: NoHandler. Otherwise the overlay shows while the handler works, and hides when the handler calls
    // its continuation, before the popup's own continuation runs.
    public Action<Action> WrapHandler(Action<Action> handler)
    {
        if (handler == null)
            return NoHandler;
        return new GuardedButton(handler, this).OnPressed;
    }

    // The message box, queued: the message text as given, the title and the button caption by their text ids,
    // looked up now.
    public void QueueMessage(string message, Action<Action> handler, int titleTextId, int buttonTextId)
    {
        Enqueue(new QueuedMessage(Text(titleTextId), message, Text(buttonTextId), handler, this).Show);
    }

    public void QueueMessageTexts(string message, string title, string buttonText, Action<Action> handler)
    {
        Enqueue(new QueuedMessageTexts(title, message, buttonText, handler, this).Show);
    }

    // The message box at once, past the queue; a null handler closes it.
    public MessagePopup ShowMessage(string message, string title, string buttonText, Action<Action> handler)
    {
        MessagePopup popup = Popup<MessagePopup>(MessagePopupName);
        popup.Show(message, title, buttonText, handler, false);
        return popup;
    }

    // The two-button choice at once: each button runs its own handler (the first's null: it closes the choice;
    // the second's: nothing).
    public ChoicePopup ShowChoice(string message, string title, string firstCaption, string secondCaption,
        Action<Action> first, Action<Action> second)
    {
        ChoicePopup popup = Popup<ChoicePopup>(ChoicePopupName);
        popup.Show(message, title, secondCaption, firstCaption, second, first);
        return popup;
    }

    // The speech bubble with two answers, made (or taken from the cache) under the owner; side 1 points it as
    // authored, any other side mirrored. The first button runs first (null: nothing), the second and, when
    // enabled, the tap catcher run second (null: they close the bubble).
    public ChoiceSpeechBubble ShowChoiceBubble(GameObject owner, string text, string firstCaption,
        string secondCaption, int side, Action<Action> first, bool tapCatcherEnabled, Action<Action> second)
    {
        ChoiceSpeechBubble bubble = MenuScreen.GetOrCreatePopup<ChoiceSpeechBubble>(ChoiceBubbleName, owner);
        bubble.Show(text, side == 1 ? SpeechBubblePopup.Sides.Unflipped : SpeechBubblePopup.Sides.Flipped,
            firstCaption, secondCaption, first, tapCatcherEnabled, second);
        return bubble;
    }

    // Shows the overlay with the click item's three arguments, or hides it.
    public void ShowBlocker(bool show, bool markerVisible, bool behaviourEnabled, Action onClick)
    {
        ShowHideClickItem overlay = OverlaySource != null ? OverlaySource() : null;
        if (overlay == null)
        {
            Debug.LogError(NoOverlayText);
            return;
        }
        if (show)
            overlay.ShowWith(markerVisible, behaviourEnabled, onClick);
        else
            overlay.Hide();
    }

    // A server message under the 193 result, the result's error entry, or the texts of the result itself.
    public void ShowServerError(DownloadResult result, Action<Action> handler)
    {
        if ((object)result == null)
            throw new ArgumentNullException("result");
        if (result == DownloadResult.ServiceUnavailable && !string.IsNullOrEmpty(result.ServerMessage))
        {
            QueueMessage(result.ServerMessage, handler, (int)TextId.ServerMessageTitle, result.ButtonTextId);
            return;
        }
        if (result.HasServerError)
        {
            ShowErrorCode(result.ServerError, handler);
            return;
        }
        QueueMessage(LocalizedText.Get(result.MessageTextId), handler, result.TitleTextId, result.ButtonTextId);
    }

    public void ShowErrorCode(ErrorCode error, Action<Action> handler)
    {
        QueueMessage(LocalizedText.Get(error.MessageTextId), handler, error.TitleTextId, error.ButtonTextId);
    }

    // The offer of the pack that covers the shortfall (the balance minus the price wanted), shown at once; the
    // notice that none does when there is none. onPurchased runs after a validated purchase, cancel on the
    // cancel button (null: the button closes); both and the gear may be null.
    public void ShowGearOffer(string caption, int shortfall, Action onPurchased, Action<Action> cancel, Gear gear)
    {
        StoreProduct pack = ShopManager.FindPackFor(shortfall);
        if (pack == null)
        {
            if (gear != null)
                FlurryPlugin.LogEvent(AnalyticsEvents.Offer.ProductMissing, GearParameters(gear));
            ItemMessagePopup notice = Popup<ItemMessagePopup>(NoPackPopupName);
            notice.Show(Text((int)TextId.NoPackMessage), Text((int)TextId.NoPackTitle), Text((int)TextId.ResultSuccess),
                null, gear);
            return;
        }
        if (gear != null)
            FlurryPlugin.StartTimedEvent(AnalyticsEvents.Offer.Shown, GearParameters(gear));
        PurchasePopupButtons buttons = new PurchasePopupButtons(cancel, gear, pack, onPurchased, this);
        string detail = string.Format(CultureInfo.InvariantCulture, Text((int)TextId.OfferDetail),
            Math.Abs((long)shortfall), pack.Amount, pack.PriceText);
        ShowGearOfferTexts(caption, Text((int)TextId.OfferTitle), detail, pack.PriceText, Text((int)TextId.OfferBuy),
            buttons.OnBuy, AdvanceQueue(buttons.OnCancel), gear);
    }

    // The gear offer with the caller's texts and handlers, passed on as they are.
    public DetailChoicePopup ShowGearOfferTexts(string header, string text, string detail, string priceText,
        string buyCaption, Action<Action> buy, Action<Action> close, Gear gear)
    {
        DetailChoicePopup popup = Popup<DetailChoicePopup>(GearOfferPopupName);
        popup.Show(header, text, detail, priceText, buyCaption, buy, close, gear);
        return popup;
    }

    // The further screens, shown at once with their arguments as given.
    public PriceChoicePopup ShowPriceChoice(string message, string title, string priceSpriteName, int price,
        string secondCaption, string firstCaption, Action<Action> second, Action<Action> first)
    {
        PriceChoicePopup popup = Popup<PriceChoicePopup>(PriceChoicePopupName);
        popup.Show(message, title, priceSpriteName, price, secondCaption, firstCaption, second, first);
        return popup;
    }

    public RewardCountPopup ShowRewardCount(string message, int amount, string buttonCaption, Action<Action> onDone)
    {
        RewardCountPopup popup = Popup<RewardCountPopup>(RewardCountPopupName);
        popup.Show(message, amount, buttonCaption, onDone);
        return popup;
    }

    public PausePopup ShowPause(bool pause)
    {
        PausePopup popup = Popup<PausePopup>(PausePopupName);
        popup.Show(pause);
        return popup;
    }

    // Every kind of the popup table found under the root starts its hide sequence. The queued messages go with
    // them: the one on screen closed without its button, so the queue would wait for it for ever.
    public void CloseAll()
    {
        Queue.Clear();
        Transform root = Root.transform;
        foreach (string name in PopupPreloadNames.Names)
        {
            for (int i = 0; i < root.childCount; ++i)
            {
                Transform child = root.GetChild(i);
                if (child.name != name)
                    continue;
                ShowHideItem popup = child.GetComponent<ShowHideItem>();
                if (popup != null)
                    CoroutineHost.Start(popup.HideSequence());
            }
        }
    }

    // The gear's analytics pair.
    internal static Dictionary<string, string> GearParameters(Gear gear)
    {
        return new Dictionary<string, string> { { Gear.AnalyticsKey, gear.AnalyticsValue() } };
    }

    // The end of an offer's analytics event: the gear's pair, the result's text and the context.
    internal static Dictionary<string, string> EndParameters(Gear gear, DownloadResult result)
    {
        Dictionary<string, string> parameters = GearParameters(gear);
        parameters.Add(AnalyticsEvents.Offer.ResultKey, result.ToString());
        parameters.Add(AnalyticsEvents.Offer.ContextKey, AnalyticsEvents.Offer.ContextValue);
        return parameters;
    }
}

// A queued message box: shown when its entry reaches the front, its button through AdvanceQueue.
public class QueuedMessage
{
    public readonly string title;
    public readonly string text;
    public readonly string buttonText;
    public readonly Action<Action> onButton;
    public readonly PopupManager popups;

    public QueuedMessage(string title, string text, string buttonText, Action<Action> onButton, PopupManager popups)
    {
        this.title = title;
        this.text = text;
        this.buttonText = buttonText;
        this.onButton = onButton;
        this.popups = popups;
    }

    public void Show()
    {
        MessagePopup popup = MenuScreen.GetOrCreatePopup<MessagePopup>(PopupManager.MessagePopupName, popups.Root);
        popup.Show(text, title, buttonText, popups.AdvanceQueue(onButton), false);
    }
}

// The same, queued with its texts as given.
public class QueuedMessageTexts : QueuedMessage
{
    public QueuedMessageTexts(string title, string text, string buttonText, Action<Action> onButton, PopupManager popups)
        : base(title, text, buttonText, onButton, popups)
    {
    }
}

// The button of one shown queued popup. A press while the last one's handler is still at work does nothing:
// the overlay lies below the popups, and a second press would drop a second entry that never showed.
public class QueuedButton
{
    public readonly Action<Action> onButton;
    public readonly PopupManager popups;
    bool working;

    public QueuedButton(Action<Action> onButton, PopupManager popups)
    {
        this.onButton = onButton;
        this.popups = popups;
    }

    public void OnPressed(Action close)
    {
        if (working)
            return;
        working = true;
        popups.WrapHandler(onButton)(delegate
        {
            working = false;
            close();
            popups.DropFirstAndShowNext();
        });
    }
}

// A handler behind the blocking overlay.
public class GuardedButton
{
    public readonly Action<Action> onButton;
    public readonly PopupManager popups;

    public GuardedButton(Action<Action> onButton, PopupManager popups)
    {
        this.onButton = onButton;
        this.popups = popups;
    }

    public void OnPressed(Action close)
    {
        popups.ShowBlocker(true, true, true, null);
        onButton(new GuardedButtonDone(close, this).Done);
    }
}

public class GuardedButtonDone
{
    public readonly Action close;
    public readonly GuardedButton button;

    public GuardedButtonDone(Action close, GuardedButton button)
    {
        this.close = close;
        this.button = button;
    }

    public void Done()
    {
        button.popups.ShowBlocker(false, true, true, null);
        close();
    }
}

// The gear offer's two buttons.
public class PurchasePopupButtons
{
    public readonly Action<Action> onCancel;
    public readonly Gear gear;
    public readonly StoreProduct product;
    public readonly Action onPurchased;
    public readonly PopupManager popups;

    public PurchasePopupButtons(Action<Action> onCancel, Gear gear, StoreProduct product, Action onPurchased,
        PopupManager popups)
    {
        this.onCancel = onCancel;
        this.gear = gear;
        this.product = product;
        this.onPurchased = onPurchased;
        this.popups = popups;
    }

    // The purchase behind the overlay. The answer is subscribed to before the shop is asked: a purchase the
    // store refuses at once is answered inside the call.
    public void OnBuy(Action close)
    {
        StorePurchase purchase = new StorePurchase(close, this);
        popups.ShowBlocker(true, true, true, null);
        PurchaseAnalytics.Begin(product.PriceText, PurchaseAnalytics.PurchaseSource.OfferPopup);
        purchase.handler = purchase.OnFinished;
        ShopManager.PurchaseFinished += purchase.handler;
        ShopManager.Purchase(product.ProductId);
    }

    public void OnCancel(Action close)
    {
        if (onCancel != null)
            onCancel(close);
        else
            close();
        EndFailed();
    }

    internal void EndFailed()
    {
        if (gear != null)
            FlurryPlugin.EndTimedEvent(AnalyticsEvents.Offer.Shown, PopupManager.EndParameters(gear, DownloadResult.Failed));
    }
}

// One purchase from the gear offer: subscribed from the buy press to the first purchase answer.
public class StorePurchase
{
    public ShopManager.PurchaseFinishedHandler handler;
    public readonly Action close;
    public readonly PurchasePopupButtons buttons;

    public StorePurchase(Action close, PurchasePopupButtons buttons)
    {
        this.close = close;
        this.buttons = buttons;
    }

    public void OnFinished(string productId, string receipt, ShopManager.InAppPurchaseResult result, DownloadResult download)
    {
        PurchaseAnalytics.End(PurchaseAnalytics.OutcomeOf(result, download));
        buttons.popups.ShowBlocker(false, true, true, null);
        ShopManager.PurchaseFinished -= handler;
        switch (result)
        {
            case ShopManager.InAppPurchaseResult.Answered:
                DownloadResultHandler.Dispatch(download, OnSuccess, OnRetry, OnFailure, false);
                break;
            case ShopManager.InAppPurchaseResult.Failed:
                buttons.EndFailed();
                close();
                buttons.popups.ShowMessage(LocalizedText.Get(TextId.PurchaseFailedMessage),
                    LocalizedText.Get(TextId.PurchaseFailedTitle), LocalizedText.Get(TextId.PurchaseFailedButton), null);
                break;
            case ShopManager.InAppPurchaseResult.NotOffered:
                buttons.EndFailed();
                close();
                break;
            case ShopManager.InAppPurchaseResult.Cancelled:
                buttons.EndFailed();
                break;
        }
    }

    // The offer's timed event ends with the success details, and the purchase is logged under its own name:
    // ending an event that was never started records nothing, and an event left open swallows the next offer's.
    void OnSuccess()
    {
        GameUtils.InvokeIfSet(buttons.onPurchased);
        close();
        if (buttons.gear == null)
            return;
        Dictionary<string, string> details = PopupManager.EndParameters(buttons.gear, DownloadResult.Success);
        FlurryPlugin.EndTimedEvent(AnalyticsEvents.Offer.Shown, details);
        FlurryPlugin.LogEvent(AnalyticsEvents.Offer.Purchased, details);
    }

    void OnRetry()
    {
        buttons.EndFailed();
        close();
        buttons.popups.ShowMessage(LocalizedText.Get(TextId.PurchasePendingMessage),
            LocalizedText.Get(TextId.PurchasePendingTitle), LocalizedText.Get(TextId.PurchasePendingButton), null);
    }

    void OnFailure()
    {
        buttons.EndFailed();
        close();
    }
}

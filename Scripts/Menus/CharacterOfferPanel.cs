using System;
using NerraEngine;
using Vintar.Plugins.Flurry;

// The home screen's offer of a character the player does not own: its name and description, the obtain
// button, and the extra element or the limit note by whether one more character may be unlocked. The obtain
// request runs behind the input blocker; one request of this panel is in flight at a time.
public class CharacterOfferPanel : ShowHideBehaviour
{
    public UITextWidget nameLabel;
    public UITextWidget descriptionLabel;
    public UITextWidget captionLabel;
    public UITextWidget buttonLabel;
    public GameObject obtainButton;
    public GameObject limitNote;
    public GameObject unlockExtra;
    [NonSerialized]
    public CharacterData offeredCharacter;
    [NonSerialized]
    public Action<CharacterInformation> onObtained;
    [NonSerialized]
    public WidgetFrame frame;
    [NonSerialized]
    public UIWidget rootWidget;
    [NonSerialized]
    public bool requestInFlight;

    public override void Initialize()
    {
        UIInputHooks.FindOrAdd(obtainButton).onSignal2 = OnObtainClicked;
        captionLabel.SetText(LocalizedText.Get(TextId.OfferCaption));
        buttonLabel.SetText(LocalizedText.Get(TextId.OfferObtain));
        frame = GameUtils.FindInChild<WidgetFrame>(WidgetFrame.ChildName, gameObject);
        rootWidget = GetComponent<UIWidget>();
    }

    public override void Show()
    {
        base.Show();
        FlurryPlugin.LogEvent(AnalyticsEvents.CharacterOfferShown);
    }

    // Without unlocking possible the callback is not stored: an earlier offer's stays.
    public void SetOffer(CharacterData character, Action<CharacterInformation> obtained)
    {
        if (frame != null)
            frame.FitTo(rootWidget);
        offeredCharacter = character;
        nameLabel.SetText(character != null ? character.DisplayName : string.Empty);
        descriptionLabel.SetText(character != null ? character.Description : string.Empty);
        UserInformation user = UserManager.CurrentUser;
        bool canUnlock = user != null && user.CanUnlockMoreCharacters();
        obtainButton.SetActive(true);
        limitNote.SetActive(!canUnlock);
        unlockExtra.SetActive(canUnlock);
        if (canUnlock)
            onObtained = obtained;
    }

    static PopupManager Popups
    {
        get { return ServiceObjectStartup.ScreenManager.Popups; }
    }

    public const string LockedSprite = "icon_locked";

    // A press while the panel's request is on its way is ignored. A profile that may not unlock one more
    // character sends nothing: the price popup shows the rank points still missing.
    public void OnObtainClicked(GameObject clicked)
    {
        if (requestInFlight || offeredCharacter == null)
            return;
        UserInformation user = UserManager.CurrentUser;
        if (user == null || !user.CanUnlockMoreCharacters())
        {
            int missing = user != null ? Mathf.Max(user.RankPointsToNextUnlock(), 0) : 0;
            Popups.ShowPriceChoice(LocalizedText.Get(TextId.OfferLockedText), LocalizedText.Get(TextId.OfferLockedTitle),
                LockedSprite, missing, LocalizedText.Get(TextId.ButtonOk), LocalizedText.Get(TextId.ButtonOk), Close, Close);
            return;
        }
        Popups.ShowBlocker(true, true, true, null);
        Send();
    }

    void Send()
    {
        requestInFlight = true;
        CharacterSelection.AddCharacter(offeredCharacter.Type, OnAnswer);
    }

    void OnAnswer(DownloadResult result, CharacterInformation character)
    {
        requestInFlight = false;
        Popups.ShowBlocker(false, true, true, null);
        DownloadResultHandler.Dispatch(result, () => GameUtils.InvokeIfSet(onObtained, character),
            () => Popups.ShowServerError(result, Resend), null, false);
    }

    static void Close(Action close)
    {
        GameUtils.InvokeIfSet(close);
    }

    // The prompt closes before the same request goes out again.
    void Resend(Action close)
    {
        GameUtils.InvokeIfSet(close);
        Send();
    }
}

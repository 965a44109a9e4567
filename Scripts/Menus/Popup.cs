using System;
using NerraEngine;

// The base of the modal message boxes and speech bubbles: a text, an optional full-screen tap catcher that
// carries the dimmer, and a tweener on the popup's object that fades the dimmer in. Showing activates the
// popup and plays an open sound; hiding deactivates it at once and plays a close sound. What a tap or a
// close button does is the close handler's choice: it gets the popup's hide as its continuation, and a
// handler that never calls it keeps the popup open.
public class Popup : ShowHideItem
{
    public static readonly string[] closeSounds = { "Audio/PopupClose1", "Audio/PopupClose2" };
    public static readonly string[] openSounds = { "Audio/PopupOpen1", "Audio/PopupOpen2" };
    public const int MinTextLength = 10;
    public const float FadeDuration = 0.1f;

    static RandomCycler<string> closePicker;
    static RandomCycler<string> openPicker;
    static readonly Action noOp = delegate { };

    public UITextWidget textLabel;
    // Optional.
    public Collider tapCatcher;
    [NonSerialized]
    public Action<Action> closeHandler;
    [NonSerialized]
    public Tweener tweener;
    [NonSerialized]
    public UIWidget fadeWidget;
    [NonSerialized]
    public float fadeTargetAlpha = 1.0f;

    Action hide;

    // The popup's own hide, bound once: the most derived one.
    public Action HideAction
    {
        get { return hide ?? (hide = Hide); }
    }

    public override void Initialize()
    {
        if (tapCatcher != null)
        {
            fadeWidget = tapCatcher.GetComponent<UIWidget>();
            fadeTargetAlpha = fadeWidget != null ? fadeWidget.alpha : 1.0f;
        }
        tweener = GetComponent<Tweener>();
        if (tweener == null)
            throw new InvalidOperationException("Popup " + name + " has no Tweener on its object");
        tweener.duration = FadeDuration;
        tweener.SetStateChangedHandler(OnTweenerState);
        tweener.SetProgressChangedHandler(OnTweenerProgress);
        tweener.SnapToStart();
    }

    void OnTweenerState(Tweener.InternalState state)
    {
        if (state == Tweener.InternalState.AtStart)
            SetFadeAlpha(0.0f);
    }

    void OnTweenerProgress(Tweener.InternalState state, float value)
    {
        SetFadeAlpha(Mathf.Lerp(0.0f, fadeTargetAlpha, value));
    }

    public void SetFadeAlpha(float alpha)
    {
        if (fadeWidget != null)
            fadeWidget.alpha = Mathf.ClampUnit(alpha);
    }

    // Every show puts the default close handler back; subclasses set their own after this.
    public void Show(string text, bool tapCatcherEnabled, bool closeOnTap)
    {
        if (tapCatcher != null)
        {
            tapCatcher.enabled = tapCatcherEnabled;
            UIInputHooks.FindOrAdd(tapCatcher.gameObject).onSignal2 = closeOnTap ? OnTapped : (UIInputHooks.VoidHandler)null;
        }
        // A popup shown already keeps its fade where it is.
        if (!GetCachedGameObject().activeSelf)
            tweener.SnapToStart();
        base.Show();
        closeHandler = CloseAtOnce;
        textLabel.text = text;
        tweener.PlayForward(noOp);
        PlayOpenSound();
    }

    void OnTapped(GameObject tapped)
    {
        RunHandler(closeHandler);
    }

    // The button pattern of every popup: a handler gets the popup's hide as its continuation; none does nothing.
    protected void RunHandler(Action<Action> handler)
    {
        if (handler != null)
            handler(HideAction);
    }

    // The default close handler: hides at once, whatever the continuation.
    protected void CloseAtOnce(Action ignored)
    {
        Hide();
    }

    public override void Hide()
    {
        base.Hide();
        tweener.SnapToStart();
        PlayCloseSound();
    }

    public static void PlayOpenSound()
    {
        if (openPicker == null)
            openPicker = new RandomCycler<string>(openSounds);
        SoundsManager.PlayEffect(openPicker.Next());
    }

    public static void PlayCloseSound()
    {
        if (closePicker == null)
            closePicker = new RandomCycler<string>(closeSounds);
        SoundsManager.PlayEffect(closePicker.Next());
    }

    // Centres a short caption between blanks: texts under MinTextLength characters get half the shortfall
    // (rounded down) on each side; longer ones stay as they are. Null counts as empty.
    public static string PadText(string text)
    {
        if (text == null)
            text = string.Empty;
        if (text.Length >= MinTextLength)
            return text;
        string pad = new string(' ', (MinTextLength - text.Length) / 2);
        return pad + text + pad;
    }

    // Wires a button's click to a handler field read at the time of the click.
    protected void OnClick(GameObject button, Func<Action<Action>> handler)
    {
        UIInputHooks.FindOrAdd(button).onSignal2 = delegate { RunHandler(handler()); };
    }
}

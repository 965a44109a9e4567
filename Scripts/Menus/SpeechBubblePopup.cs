using System;
using NerraEngine;

// A popup drawn as a comic speech bubble that can point either way: the bubble graphic is mirrored and the
// text box placed so that it stays inside it. An optional hint line says that a tap continues.
public class SpeechBubblePopup : Popup
{
    public enum Sides
    {
        None = 0,
        Unflipped = 1,
        Flipped = 2,
    }

    public const int TextFontSize = 26;

    public UIElement bubble;
    // Optional.
    public UITextWidget hintLabel;
    [NonSerialized]
    public Vector3 textHome;

    public override void Initialize()
    {
        base.Initialize();
        if (hintLabel != null)
            hintLabel.text = LocalizedText.Get(TextId.TapToContinueHint);
        textHome = textLabel.GetCachedTransform().localPosition;
    }

    // closeHandler null keeps the default one; side None keeps the orientation of the last show.
    public void Show(string text, Sides side, bool tapCatcherEnabled, Action<Action> handler, bool showHint)
    {
        textLabel.fontSize = TextFontSize;
        Show(text, tapCatcherEnabled, true);
        if (hintLabel != null)
            hintLabel.gameObject.SetActive(tapCatcherEnabled && showHint);
        if (handler != null)
            closeHandler = handler;
        SetSide(side);
    }

    // Placed from the authored position, so the same side twice leaves the text where it is.
    public virtual void SetSide(Sides side)
    {
        Transform text = textLabel.GetCachedTransform();
        Vector3 position = text.localPosition;
        switch (side)
        {
        case Sides.Unflipped:
            bubble.GetCachedTransform().localScale = new Vector3(1.0f, 1.0f, 1.0f);
            text.localPosition = new Vector3(textHome.x, position.y, position.z);
            break;
        case Sides.Flipped:
            bubble.GetCachedTransform().localScale = new Vector3(-1.0f, 1.0f, 1.0f);
            // For a box whose pivot is its left edge: the box mirrored about the bubble's centre.
            text.localPosition = new Vector3(-textHome.x - textLabel.width, position.y, position.z);
            break;
        }
    }
}

// A speech bubble with two answer buttons: the first runs its own handler, the second the close handler.
public class ChoiceSpeechBubble : SpeechBubblePopup
{
    public UITextWidget firstButtonLabel;
    public GameObject firstButton;
    public UITextWidget secondButtonLabel;
    public GameObject secondButton;
    // Null: the first button does nothing.
    [NonSerialized]
    public Action<Action> firstHandler;

    public override void Initialize()
    {
        base.Initialize();
        OnClick(firstButton, () => firstHandler);
        OnClick(secondButton, () => closeHandler);
    }

    // A null close handler hides the bubble at once.
    public void Show(string text, Sides side, string firstCaption, string secondCaption, Action<Action> first,
        bool tapCatcherEnabled, Action<Action> handler)
    {
        Show(text, side, tapCatcherEnabled, null, false);
        firstButtonLabel.text = PadText(firstCaption);
        firstHandler = first;
        secondButtonLabel.text = PadText(secondCaption);
        closeHandler = handler ?? CloseAtOnce;
    }
}

using System;
using System.Globalization;
using NerraEngine;

// A message box with one button. The popup service finds it by its object name and shows it; the button
// runs the close handler with the popup's hide as its continuation.
public class MessagePopup : Popup
{
    public UITextWidget buttonLabel;
    public GameObject button;
    public UITextWidget messageLabel;
    // Optional: the row that holds the message, collapsed when there is none.
    public UIElement messageRow;

    public override void Initialize()
    {
        base.Initialize();
        OnClick(button, () => closeHandler);
    }

    // An empty message collapses its row (or the label's height) and leaves the old text in the hidden
    // label. A null handler closes at once.
    public void Show(string message, string text, string buttonCaption, Action<Action> handler, bool closeOnTap)
    {
        Show(text, true, closeOnTap);
        if (string.IsNullOrEmpty(message))
        {
            if (messageRow != null)
                messageRow.GetCachedTransform().localScale = new Vector3(1.0f, 0.0f, 1.0f);
            else
                messageLabel.SetHeight(0);
        }
        else
        {
            if (messageRow != null)
                messageRow.GetCachedTransform().localScale = new Vector3(1.0f, 1.0f, 1.0f);
            else
                messageLabel.SetHeight(messageLabel.fontSize);
            messageLabel.text = message;
        }
        buttonLabel.text = PadText(buttonCaption);
        closeHandler = handler ?? CloseAtOnce;
    }

    // Moves a widget along x, keeping y and z.
    protected static void PlaceX(UIElement element, float x)
    {
        Transform t = element.GetCachedTransform();
        Vector3 p = t.localPosition;
        t.localPosition = new Vector3(x, p.y, p.z);
    }

    protected static string Decimal(int value)
    {
        return value.ToString(CultureInfo.InvariantCulture);
    }
}

// A message box with two buttons: the first closes, the second runs its own handler (none: nothing).
public class ChoicePopup : MessagePopup
{
    public UITextWidget secondButtonLabel;
    public GameObject secondButton;
    [NonSerialized]
    public Action<Action> secondHandler;

    public override void Initialize()
    {
        base.Initialize();
        OnClick(secondButton, () => secondHandler);
    }

    public void Show(string message, string text, string secondCaption, string firstCaption,
        Action<Action> second, Action<Action> handler)
    {
        Show(message, text, firstCaption, handler, true);
        secondButtonLabel.text = PadText(secondCaption);
        secondHandler = second;
    }
}

// A choice that shows a price: the currency icon and the amount centred as a pair.
public class PriceChoicePopup : ChoicePopup
{
    public const int PriceGap = 10;

    public UITextWidget priceLabel;
    public UIWidget priceIcon;
    public UISpriteWidget priceSprite;

    public void Show(string message, string text, string priceSpriteName, int price, string secondCaption,
        string firstCaption, Action<Action> second, Action<Action> handler)
    {
        Show(message, text, secondCaption, firstCaption, second, handler);
        priceLabel.text = Decimal(price);
        priceSprite.spriteName = priceSpriteName;
        int half = (priceIcon.width + PriceGap + priceLabel.width) / 2;
        PlaceX(priceIcon, -half);
        PlaceX(priceLabel, half);
    }
}

// A message that shows a gear item, or the group standing in for one.
public class ItemMessagePopup : MessagePopup
{
    public UISpriteWidget itemSprite;
    public GameObject itemGroup;
    public GameObject noItemGroup;

    public void Show(string message, string text, string buttonCaption, Action<Action> handler, Gear item)
    {
        Show(message, text, buttonCaption, handler, false);
        ShowItem(item, itemSprite, itemGroup, noItemGroup);
    }

    internal static void ShowItem(Gear item, UISpriteWidget sprite, GameObject itemGroup, GameObject noItemGroup)
    {
        if (item != null)
        {
            sprite.spriteName = item.Data.IconSpriteName;
            sprite.FitToPixels();
        }
        itemGroup.SetActive(item != null);
        noItemGroup.SetActive(item == null);
    }
}

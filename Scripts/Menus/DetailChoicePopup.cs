using System;
using NerraEngine;

// A detailed choice: a header, a detail line, an optional gear item and a captioned second button. Without a
// main text it takes the narrow layout with the caption's icon beside it.
public class DetailChoicePopup : Popup
{
    public const int NarrowSize = 300;
    public const int WideSize = 350;

    public UITextWidget captionLabel;
    public UITextWidget iconCaptionLabel;
    public UITextWidget detailLabel;
    public UISpriteWidget itemSprite;
    public UIWidget frame;
    public UIWidget firstButtonFrame;
    public UIWidget secondButtonFrame;
    public UIWidget captionIcon;
    public UITextWidget headerLabel;
    public GameObject firstButton;
    public GameObject secondButton;
    public GameObject itemGroup;
    public GameObject noItemGroup;
    [NonSerialized]
    public Action<Action> secondHandler;

    public override void Initialize()
    {
        base.Initialize();
        OnClick(firstButton, () => closeHandler);
        OnClick(secondButton, () => secondHandler);
    }

    public void Show(string header, string text, string detail, string iconCaption, string caption,
        Action<Action> second, Action<Action> handler, Gear item)
    {
        Show(text, true, true);
        headerLabel.text = header;
        detailLabel.text = detail;
        ItemMessagePopup.ShowItem(item, itemSprite, itemGroup, noItemGroup);
        captionLabel.text = caption;
        iconCaptionLabel.text = iconCaption;
        secondHandler = second;
        closeHandler = handler ?? CloseAtOnce;
        if (string.IsNullOrEmpty(text))
        {
            frame.SetHeight(NarrowSize);
            firstButtonFrame.SetWidth(NarrowSize);
            secondButtonFrame.SetWidth(NarrowSize);
            captionIcon.enabled = true;
            // The icon left of the caption, the pair centred.
            int half = Mathf.CeilToInt((iconCaptionLabel.width + captionIcon.width) / 2.0f);
            iconCaptionLabel.GetCachedTransform().localPosition = new Vector3(half - iconCaptionLabel.width / 2, 0.0f, 0.0f);
            captionIcon.GetCachedTransform().localPosition = new Vector3(captionIcon.width / 2 - half, 0.0f, 0.0f);
        }
        else
        {
            frame.SetHeight(WideSize);
            firstButtonFrame.SetWidth(WideSize);
            secondButtonFrame.SetWidth(WideSize);
            captionIcon.enabled = false;
            iconCaptionLabel.GetCachedTransform().localPosition = Vector3.zero;
        }
    }
}

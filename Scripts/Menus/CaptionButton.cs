using NerraEngine;

// A button with an optional localised caption; without one a marker shows in its place.
public class CaptionButton : ShowHideBehaviour
{
    public GameObject button;
    public GameObject noCaptionMarker;
    public UITextWidget captionLabel;
    // Slides the button; the owner plays it.
    public Tweener tweener;

    // Narrow screens (in UI units) move the button 15 units in from the right.
    public override void Initialize()
    {
        if (UILayoutMetrics.GetScaledScreenWidth() < ActionButtonBar.NarrowWidth)
        {
            Vector3 p = button.transform.localPosition;
            button.transform.localPosition = new Vector3(p.x - ActionButtonBar.NarrowShift, p.y, 0.0f);
        }
    }

    // Text number 0: no caption, the marker instead.
    public void Show(UIInputHooks.VoidHandler onClick, int textId)
    {
        base.Show();
        UIInputHooks.FindOrAdd(button).onSignal2 = onClick;
        if (textId == 0)
        {
            captionLabel.gameObject.SetActive(false);
            noCaptionMarker.SetActive(true);
        }
        else
        {
            captionLabel.gameObject.SetActive(true);
            noCaptionMarker.SetActive(false);
            captionLabel.SetText(LocalizedText.Get((TextId)textId));
        }
    }
}

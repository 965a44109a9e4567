using NerraEngine;

// A frame drawn around another widget: its own widget takes the other's size, layer and place.
public class WidgetFrame : MonoBehaviour
{
    // The frame's object under a panel that has one.
    public const string ChildName = "Frame";

    UIWidget own;

    public void FitTo(UIWidget widget)
    {
        if (own == null)
            own = GetComponent<UIWidget>();
        own.SetWidth(widget.width);
        own.SetHeight(widget.height);
        gameObject.layer = widget.gameObject.layer;
        transform.localPosition = Vector3.zero;
    }
}

using NerraEngine;

// A bubble that shows a text at a world position.
public class InfoBubble : ShowHideBehaviour
{
    public UITextWidget label;

    public void ShowAt(string text, Vector3 worldPosition)
    {
        Show();
        GetCachedTransform().position = worldPosition;
        if (label != null)
            label.text = text;
    }
}

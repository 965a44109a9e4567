using NerraEngine;

// One cell of the number strip's tape: a number label over a background tinted by the cell's tape position.
public class NumberStripCell : MonoBehaviour
{
    // Reference points along the cell; the middle one is its centre.
    public Transform[] markers;

    public UITextWidget label;

    // Its width is the cell's width.
    public UIWidget background;

    // By tape position, cycling.
    public Color[] colors;

    public void SetValue(int value, int colorIndex)
    {
        SetContent(value.ToString(System.Globalization.CultureInfo.InvariantCulture), colorIndex);
    }

    public void SetContent(string text, int colorIndex)
    {
        label.SetText(text);
        background.SetColor(GetColor(colorIndex));
    }

    public float GetCenterOffset()
    {
        return markers[markers.Length / 2].localPosition.x;
    }

    public float GetSpacing()
    {
        if (markers.Length > 1)
            return markers[1].localPosition.x - markers[0].localPosition.x;
        return background.width;
    }

    public float GetWidth()
    {
        return background.width;
    }

    public Color GetColor(int index)
    {
        return colors[index % colors.Length];
    }
}

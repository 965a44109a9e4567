using NerraEngine;

// The frame behind a match's two sides: three columns across its width, mirrored as a whole when asked.
public class FramePanel : ShowHideItem
{
    public UIWidget widget;
    public Transform leftColumn;
    public Transform middleColumn;
    public Transform rightColumn;

    // The columns stand at the left edge, the middle and the right edge; an extra item goes under the middle
    // column.
    public void Setup(Challenge match, int width, bool mirrored, GameObject extra)
    {
        widget.SetWidth(width);
        float half = width * 0.5f;
        Place(leftColumn, -half);
        Place(middleColumn, 0.0f);
        Place(rightColumn, half);
        float x = mirrored ? -1.0f : 1.0f;
        Flip(transform, x);
        Flip(leftColumn, x);
        Flip(middleColumn, x);
        Flip(rightColumn, x);
        if (extra != null && middleColumn != null)
            extra.transform.parent = middleColumn;
    }

    static void Place(Transform column, float x)
    {
        if (column == null)
            return;
        Vector3 p = column.localPosition;
        column.localPosition = new Vector3(x, p.y, p.z);
    }

    static void Flip(Transform part, float x)
    {
        if (part == null)
            return;
        Vector3 s = part.localScale;
        part.localScale = new Vector3(x * Mathf.Abs(s.x), s.y, s.z);
    }
}

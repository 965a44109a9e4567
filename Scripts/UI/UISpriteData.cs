using System;

// One sprite of an atlas: its rectangle on the atlas texture in pixels (rows counted down from the top),
// the nine-slice borders inside it and the transparent margins trimmed away when it was packed.
[Serializable]
public class UISpriteData
{
    public string name = "Sprite";
    public int x;
    public int y;
    public int width;
    public int height;
    public int borderLeft;
    public int borderRight;
    public int borderTop;
    public int borderBottom;
    public int paddingLeft;
    public int paddingRight;
    public int paddingTop;
    public int paddingBottom;

    // Negative borders count too.
    public bool hasBorder
    {
        get { return (borderLeft | borderRight | borderTop | borderBottom) != 0; }
    }

    public bool hasPadding
    {
        get { return (paddingLeft | paddingRight | paddingTop | paddingBottom) != 0; }
    }

    public void SetRect(int left, int top, int rectWidth, int rectHeight)
    {
        x = left;
        y = top;
        width = rectWidth;
        height = rectHeight;
    }

    // Arguments in the order left, bottom, right, top.
    public void SetPadding(int left, int bottom, int right, int top)
    {
        paddingLeft = left;
        paddingBottom = bottom;
        paddingRight = right;
        paddingTop = top;
    }

    public void SetBorder(int left, int bottom, int right, int top)
    {
        borderLeft = left;
        borderBottom = bottom;
        borderRight = right;
        borderTop = top;
    }

    public void CopyFrom(UISpriteData source)
    {
        name = source.name;
        x = source.x;
        y = source.y;
        width = source.width;
        height = source.height;
        borderLeft = source.borderLeft;
        borderRight = source.borderRight;
        borderTop = source.borderTop;
        borderBottom = source.borderBottom;
        paddingLeft = source.paddingLeft;
        paddingRight = source.paddingRight;
        paddingTop = source.paddingTop;
        paddingBottom = source.paddingBottom;
    }

    public void CopyBorderFrom(UISpriteData source)
    {
        borderLeft = source.borderLeft;
        borderRight = source.borderRight;
        borderTop = source.borderTop;
        borderBottom = source.borderBottom;
    }
}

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
}

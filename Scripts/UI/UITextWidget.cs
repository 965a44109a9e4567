using System;
using NerraEngine;

// A label: a text printed with a bitmap font or an engine font inside the widget's rectangle, laid out by
// the toolkit's text engine each time its geometry is filled.
public class UITextWidget : UIWidget
{
    [SerializeField]
    private UIFontAsset mFont;

    [SerializeField]
    private Font mEngineFont;

    [SerializeField]
    private int mFontSize = 16;

    [SerializeField]
    private int mFontStyle;

    [SerializeField]
    private string mText = string.Empty;

    [SerializeField]
    private UITextAlignment mAlignment = UITextAlignment.Auto;

    public UIFontAsset bitmapFont
    {
        get { return mFont; }
        set
        {
            if (mFont == value)
                return;
            mFont = value;
            changed = true;
        }
    }

    public Font engineFont
    {
        get { return mEngineFont; }
        set
        {
            if (mEngineFont == value)
                return;
            mEngineFont = value;
            changed = true;
        }
    }

    public int fontSize
    {
        get { return mFontSize; }
        set
        {
            if (mFontSize == value)
                return;
            mFontSize = value;
            changed = true;
        }
    }

    public int fontStyle
    {
        get { return mFontStyle; }
        set
        {
            if (mFontStyle == value)
                return;
            mFontStyle = value;
            changed = true;
        }
    }

    public string text
    {
        get { return mText; }
        set
        {
            string v = value ?? string.Empty;
            if (string.Equals(v, mText, StringComparison.Ordinal))
                return;
            mText = v;
            changed = true;
        }
    }

    public UITextAlignment alignment
    {
        get { return mAlignment; }
        set
        {
            if (mAlignment == value)
                return;
            mAlignment = value;
            changed = true;
        }
    }

    // The font the label prints with: the end of the bitmap font's replacement chain.
    private UIFontAsset activeFont
    {
        get
        {
            UIFontAsset font = mFont;
            for (int guard = 0; font != null && font.replacement != null && guard < 16; ++guard)
                font = font.replacement;
            return font;
        }
    }

    public override Texture mainTexture
    {
        get
        {
            UIFontAsset font = activeFont;
            if (font != null)
                return font.texture;
            Material m = mEngineFont != null ? mEngineFont.material : null;
            return m != null ? m.mainTexture : null;
        }
    }

    public override Material material
    {
        get
        {
            UIFontAsset font = activeFont;
            if (font != null)
                return font.material;
            return mEngineFont != null ? mEngineFont.material : null;
        }
    }

    // Auto follows the pivot's column.
    private UITextAlignment resolvedAlignment
    {
        get
        {
            if (mAlignment != UITextAlignment.Auto)
                return mAlignment;
            UIPivot p = pivot;
            if (p == UIPivot.TopLeft || p == UIPivot.Left || p == UIPivot.BottomLeft)
                return UITextAlignment.Left;
            if (p == UIPivot.TopRight || p == UIPivot.Right || p == UIPivot.BottomRight)
                return UITextAlignment.Right;
            return UITextAlignment.Center;
        }
    }

    // The text engine's settings for this label; a dynamic font asset prints through its engine font.
    public void ApplyLayoutSettings()
    {
        UIFontAsset font = activeFont;
        Font engine = mEngineFont;
        int style = mFontStyle;
        if (font != null && font.isDynamic)
        {
            engine = font.dynamicFont;
            style = font.dynamicFontStyle;
            font = null;
        }
        else if (font != null)
        {
            engine = null;
        }
        Vector4 region = drawRegion;
        UITextLayout.fontAsset = font;
        UITextLayout.engineFont = engine;
        UITextLayout.textSize = mFontSize;
        UITextLayout.engineFontStyle = style;
        UITextLayout.boxWidth = width;
        UITextLayout.boxHeight = height;
        UITextLayout.fitWidth = Mathf.RoundToInt(width * (region.z - region.x));
        UITextLayout.fitHeight = Mathf.RoundToInt(height * (region.w - region.y));
        UITextLayout.lineAlignment = resolvedAlignment;
        UITextLayout.baseColor = color;
        UITextLayout.sizeScale = 1;
        UITextLayout.densityFactor = Application.isPlaying ? UIScaleRoot.GetPixelSizeAdjustment(gameObject) : 1;
        UITextLayout.ApplySettings();
    }

    public override void WriteGeometry(BetterList<Vector3> positions, BetterList<Vector2> texCoords,
        BetterList<Color32> colors)
    {
        if (string.IsNullOrEmpty(mText))
            return;
        ApplyLayoutSettings();
        int first = positions.size;
        UITextLayout.BuildGeometry(mText, positions, texCoords, colors);
        // The text's top-left corner at the drawing area's.
        Vector4 r = drawingRect;
        Vector3[] buffer = positions.buffer;
        for (int i = first; i < positions.size; ++i)
        {
            buffer[i].x += r.x;
            buffer[i].y += r.w;
        }
    }
}

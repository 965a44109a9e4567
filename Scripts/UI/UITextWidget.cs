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

    [SerializeField]
    private Overflow mOverflow = Overflow.Clamp;

    [SerializeField]
    private bool mMarkupEnabled = true;

    // How a text that does not fit the rectangle is handled.
    public enum Overflow
    {
        // Printed smaller until it fits.
        Shrink = 0,
        // Wrapped at the width; what does not fit the height is left out.
        Clamp = 1,
        // The rectangle takes the text's printed size.
        ResizeFreely = 2,
    }

    // The text as laid out (wrapped to the rectangle), its printed size and final font size; redone after
    // every change.
    [System.NonSerialized]
    private string processedText = string.Empty;

    [System.NonSerialized]
    private Vector2 printedSize;

    [System.NonSerialized]
    private int finalFontSize;

    [System.NonSerialized]
    private bool processed;

    [System.NonSerialized]
    private int processedWidth;

    [System.NonSerialized]
    private int processedHeight;

    public UIFontAsset bitmapFont
    {
        get { return mFont; }
        set
        {
            if (mFont == value)
                return;
            mFont = value;
            changed = true;
            processed = false;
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
            processed = false;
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
            processed = false;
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
            processed = false;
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
            processed = false;
        }
    }

    public void SetText(string value)
    {
        text = value;
    }

    // Shows the selection of the drop-down list whose callbacks run, localized when its items are keys.
    public void SetCurrentSelection()
    {
        UIDropDownList list = UIDropDownList.current;
        if (list == null)
            return;
        text = list.isLocalized ? LocalizationTable.Lookup(list.value) : list.value;
    }

    public Overflow overflowMode
    {
        get { return mOverflow; }
        set
        {
            if (mOverflow == value)
                return;
            mOverflow = value;
            changed = true;
            processed = false;
        }
    }

    // Tags in the text are read as markup instead of being printed.
    public bool markupEnabled
    {
        get { return mMarkupEnabled; }
        set
        {
            if (mMarkupEnabled == value)
                return;
            mMarkupEnabled = value;
            changed = true;
            processed = false;
        }
    }

    public Vector2 GetPrintedSize()
    {
        ProcessText();
        return printedSize;
    }

    // The text after wrapping and line fitting.
    public string GetProcessedText()
    {
        ProcessText();
        return processedText;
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
            processed = false;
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
        ApplyLayoutSettings(finalFontSize > 0 ? finalFontSize : mFontSize);
    }

    private void ApplyLayoutSettings(int size)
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
        UITextLayout.textSize = size;
        UITextLayout.markupEnabled = mMarkupEnabled;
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

    // Lays the text out once per change: a freely resizing label takes the printed size of the whole text;
    // a shrinking one is printed one size smaller at a time until its text fits unbroken.
    public void ProcessText()
    {
        if (processed && finalFontSize > 0 && processedWidth == width && processedHeight == height)
            return;
        processed = true;
        string result;
        if (string.IsNullOrEmpty(mText))
        {
            finalFontSize = mFontSize;
            processedText = string.Empty;
            printedSize = Vector2.zero;
            processedWidth = width;
            processedHeight = height;
            return;
        }
        if (mOverflow == Overflow.ResizeFreely)
        {
            finalFontSize = mFontSize;
            ApplyLayoutSettings(finalFontSize);
            UITextLayout.fitWidth = 1000000;
            UITextLayout.fitHeight = 1000000;
            UITextLayout.WrapToLines(mText, out result);
            processedText = result ?? string.Empty;
            printedSize = UITextLayout.MeasureText(processedText);
            int w = Mathf.Max(minWidth, Mathf.CeilToInt(printedSize.x));
            int h = Mathf.Max(minHeight, Mathf.CeilToInt(printedSize.y));
            if (w != width || h != height)
            {
                SetSize(w, h);
                changed = true;
            }
            processedWidth = width;
            processedHeight = height;
            return;
        }
        for (int size = mFontSize; ; --size)
        {
            finalFontSize = size;
            ApplyLayoutSettings(size);
            bool fits = UITextLayout.WrapToLines(mText, out result);
            processedText = result ?? string.Empty;
            if (fits || size <= 1 || mOverflow != Overflow.Shrink)
                break;
        }
        printedSize = UITextLayout.MeasureText(processedText);
        processedWidth = width;
        processedHeight = height;
    }

    public override void WriteGeometry(BetterList<Vector3> positions, BetterList<Vector2> texCoords,
        BetterList<Color32> colors)
    {
        if (string.IsNullOrEmpty(mText))
            return;
        ProcessText();
        ApplyLayoutSettings(finalFontSize);
        int first = positions.size;
        UITextLayout.BuildGeometry(processedText, positions, texCoords, colors);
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

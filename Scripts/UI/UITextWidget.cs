using System;
using System.Collections.Generic;
using NerraEngine;

// A label: a text printed with a bitmap font asset or an engine font inside the widget's rectangle. The
// text is wrapped and measured again (processed) before any query of its sizes or corners once a setting
// changed. Labels on one engine font share its texture-rebuild callback through a usage table, so that a
// rebuilt glyph texture makes every label request its characters again before any label is redrawn.
public class UITextWidget : UIWidget
{
    public enum OverflowMode
    {
        Shrink = 0,
        Clamp = 1,
        ResizeFreely = 2,
        ResizeHeight = 3,
    }

    // Any other non-zero value draws as Shadow.
    public enum EffectStyle
    {
        None = 0,
        Shadow = 1,
        RingOutline = 2,
    }

    [SerializeField]
    private Font mEngineFont;

    [SerializeField]
    private UIFontAsset mFont;

    [SerializeField]
    private string mText = string.Empty;

    [SerializeField]
    private Material mMaterialOverride;

    [NonSerialized]
    private Font mActiveEngineFont;

    [NonSerialized]
    private string mWrappedText;

    [SerializeField]
    private int mCrispMode = 1;

    [SerializeField]
    private int mFontSize = 16;

    [SerializeField]
    private int mFontStyle;

    [SerializeField]
    private UITextAlignment mAlignment = UITextAlignment.Auto;

    [SerializeField]
    private bool mEncodingEnabled = true;

    [SerializeField]
    private int mMaxLineCount;

    [SerializeField]
    private EffectStyle mEffectStyle = EffectStyle.None;

    [SerializeField]
    private Color mEffectColor = Color.black;

    [SerializeField]
    private Color mDepthColor = Color.white;

    [SerializeField]
    private UISymbolMode mSymbolStyle = UISymbolMode.Plain;

    [SerializeField]
    private Vector2 mEffectDistance = Vector2.one;

    [SerializeField]
    private OverflowMode mOverflowMode = OverflowMode.Shrink;

    [SerializeField]
    private bool mGradientEnabled;

    [SerializeField]
    private Color mGradientTop = Color.white;

    [SerializeField]
    private Color mGradientBottom = new Color(0.7f, 0.7f, 0.7f, 1);

    [SerializeField]
    private int mDepthOffset;

    [SerializeField]
    private int mSpacingX;

    [SerializeField]
    private int mSpacingY;

    [SerializeField]
    private bool mLegacyShrinkToFit;

    [SerializeField]
    private int mLegacyMaxLineWidth;

    [SerializeField]
    private int mLegacyMaxLineHeight;

    [SerializeField]
    private float mLegacyLineWidth;

    [SerializeField]
    private bool mLegacyMultiLine = true;

    [NonSerialized]
    private float mDensity = 1;

    [NonSerialized]
    private bool mNeedsProcessing = true;

    [NonSerialized]
    private bool mPremultipliedMaterial;

    [NonSerialized]
    private Vector2 mCalculatedSize = Vector2.zero;

    [NonSerialized]
    private float mScale = 1;

    [NonSerialized]
    private int mPrintedFontSize;

    [NonSerialized]
    private int mLastWidth;

    [NonSerialized]
    private int mLastHeight;

    [SerializeField]
    private int mStyleId;

    // The enabled labels and, per engine font, how many of them use it.
    public static readonly BetterList<UITextWidget> enabledLabels = new BetterList<UITextWidget>();
    private static readonly Dictionary<Font, int> fontUsers = new Dictionary<Font, int>();

    // Scratch lists of the position queries, emptied before each returns.
    public static readonly BetterList<Vector3> scratchPositions = new BetterList<Vector3>();
    public static readonly BetterList<int> scratchIndices = new BetterList<int>();

    public const string PremultipliedMarker = UISpriteAtlas.PremultipliedMarker;

    // Setting it also flags the widget changed; clearing it leaves the changed flag alone.
    public bool needsProcessing
    {
        get { return mNeedsProcessing; }
        set
        {
            mNeedsProcessing = value;
            if (value)
                changed = true;
        }
    }

    // Group rules: a size, style, alignment or engine-font change processes now; the printer flags only
    // mark for processing; looks, spacing, material, font asset and text mark the widget changed.
    private void ProcessNow()
    {
        needsProcessing = true;
        ProcessAndRequest();
    }

    public override void StartElement()
    {
        base.StartElement();
        if (mLegacyLineWidth > 0)
        {
            mLegacyMaxLineWidth = Mathf.RoundToInt(mLegacyLineWidth);
            mLegacyLineWidth = 0;
        }
        if (!mLegacyMultiLine)
        {
            mMaxLineCount = 1;
            mLegacyMultiLine = true;
        }
        Material m = GetMaterial();
        mPremultipliedMaterial = m != null && m.shader != null && m.shader.name.Contains(PremultipliedMarker);
        ProcessAndRequest();
    }

    // Text that sizes itself gives way to anchors that size it.
    public override void LayoutFromAnchors()
    {
        if (mOverflowMode == OverflowMode.ResizeFreely && hasAllAnchors)
            mOverflowMode = OverflowMode.Shrink;
        else if (mOverflowMode == OverflowMode.ResizeHeight && anchorTop.targetTransform != null &&
                 anchorBottom.targetTransform != null)
            mOverflowMode = OverflowMode.Shrink;
        base.LayoutFromAnchors();
    }

    public override void OnDisable()
    {
        SetActiveFont(null);
        enabledLabels.Remove(this);
        base.OnDisable();
    }

    public override void InitElement()
    {
        base.InitElement();
        enabledLabels.Add(this);
        SetActiveFont(resolvedEngineFont);
        // An id without a style is ignored here (the table lookup itself fails for it).
        ApplyStyleById(true);
    }

    public override Vector3[] GetSidePoints(Transform relativeTo)
    {
        ProcessIfNeeded();
        return base.GetSidePoints(relativeTo);
    }

    public override Vector3[] worldCornerPoints
    {
        get
        {
            ProcessIfNeeded();
            return base.worldCornerPoints;
        }
    }

    public override Vector3[] localCornerPoints
    {
        get
        {
            ProcessIfNeeded();
            return base.localCornerPoints;
        }
    }

    public override bool hasVerticalAnchor
    {
        get
        {
            return base.hasVerticalAnchor || mOverflowMode == OverflowMode.ResizeFreely ||
                mOverflowMode == OverflowMode.ResizeHeight;
        }
    }

    public override bool hasHorizontalAnchor
    {
        get { return base.hasHorizontalAnchor || mOverflowMode == OverflowMode.ResizeFreely; }
    }

    private const float ColorSpaceGamma = 2.2f;
    private const float RingStart = 0.19634955f;
    private const float RingStep = 0.3926991f;
    private const int RingCopies = 16;

    private bool fontPremultiplied
    {
        get { return mFont != null && mFont.isPremultiplied; }
    }

    // The printed quads at the pivot, then the effect copies under them (a shadow, or sixteen outline
    // copies around the text) and a depth copy under both; a packed-font asset draws no effects.
    public override void WriteGeometry(BetterList<Vector3> positions, BetterList<Vector2> texCoords,
        BetterList<Color32> colors)
    {
        if (GetAnyFont() == null)
            return;
        int offset = positions.size;
        Color c = color;
        c.a = cumulativeAlpha;
        if (fontPremultiplied)
            c = UITools.PremultiplyColor(c);
        if (QualitySettings.activeColorSpace == ColorSpace.Linear)
        {
            c.r = Mathf.Pow(c.r, ColorSpaceGamma);
            c.g = Mathf.Pow(c.g, ColorSpaceGamma);
            c.b = Mathf.Pow(c.b, ColorSpaceGamma);
        }
        ProcessIfNeeded();
        string printed = mWrappedText;
        int start = positions.size;
        UpdatePrinterSettings();
        UITextLayout.baseColor = c;
        UITextLayout.BuildGeometry(printed ?? string.Empty, positions, texCoords, colors);
        UITextLayout.fontAsset = null;
        UITextLayout.engineFont = null;
        ApplyOffset(positions, start);
        if (mFont != null && mFont.isPacked)
            return;
        if (mEffectStyle != EffectStyle.None)
        {
            int end = positions.size;
            Vector2 d = mEffectDistance;
            if (mEffectStyle == EffectStyle.RingOutline)
            {
                // Each copy adds as many entries as the glyphs have: room for all of them at once.
                int copies = (end - offset) * RingCopies;
                UIWidgetGeometry.MakeRoom(positions, copies);
                UIWidgetGeometry.MakeRoom(texCoords, copies);
                UIWidgetGeometry.MakeRoom(colors, copies);
                float radius = d.magnitude;
                float theta = RingStart;
                for (int k = 0; k < RingCopies; ++k)
                {
                    ApplyShadow(positions, texCoords, colors, offset, end, Mathf.Sin(theta) * radius,
                        Mathf.Cos(theta) * radius + mDepthOffset / 2);
                    offset = end;
                    end = positions.size;
                    theta += RingStep;
                }
            }
            else
            {
                ApplyShadow(positions, texCoords, colors, offset, end, d.x, -d.y);
            }
        }
        if (mDepthOffset != 0)
        {
            int end = positions.size;
            ApplyDepthCopy(positions, texCoords, colors, offset, end, 0, mDepthOffset);
            offset = end;
        }
        if (onGeometryFilled != null)
            onGeometryFilled(this, offset, positions, texCoords, colors);
    }

    // Moves the entries from start on from the printer's origin to the pivot; the text's block sits at the
    // pivot's side of the rectangle. Answers the whole-pixel offset.
    public Vector2 ApplyOffset(BetterList<Vector3> positions, int start)
    {
        Vector2 p = pivotOffset;
        float fx = Mathf.Lerp(0f, -width, p.x);
        float fy = Mathf.Lerp(height, 0f, p.y) + Mathf.Lerp(mCalculatedSize.y - height, 0f, p.y);
        fx = Mathf.Round(fx);
        fy = Mathf.Round(fy);
        Vector3[] buffer = positions.buffer;
        for (int i = start; i < positions.size; ++i)
        {
            buffer[i].x += fx;
            buffer[i].y += fy;
        }
        return new Vector2(fx, fy);
    }

    // Entries start..end-1 become the effect, moved by (x, y), and an unchanged copy of them is appended
    // to be drawn over it; partly transparent glyphs keep their share of the effect's alpha.
    public void ApplyShadow(BetterList<Vector3> positions, BetterList<Vector2> texCoords, BetterList<Color32> colors,
        int start, int end, float x, float y)
    {
        CopyUnder(positions, texCoords, colors, start, end, x, y, mEffectColor);
    }

    public void ApplyDepthCopy(BetterList<Vector3> positions, BetterList<Vector2> texCoords,
        BetterList<Color32> colors, int start, int end, float x, float y)
    {
        CopyUnder(positions, texCoords, colors, start, end, x, y, mDepthColor);
    }

    private void CopyUnder(BetterList<Vector3> positions, BetterList<Vector2> texCoords, BetterList<Color32> colors,
        int start, int end, float x, float y, Color effect)
    {
        Color c = effect;
        c.a *= cumulativeAlpha;
        bool pma = fontPremultiplied;
        Color32 c32 = pma ? UITools.PremultiplyColor(c) : c;
        UIWidgetGeometry.MakeRoom(positions, end - start);
        UIWidgetGeometry.MakeRoom(texCoords, end - start);
        UIWidgetGeometry.MakeRoom(colors, end - start);
        for (int i = start; i < end; ++i)
        {
            Vector3 position = positions.buffer[i];
            positions.Add(position);
            texCoords.Add(texCoords.buffer[i]);
            Color32 glyph = colors.buffer[i];
            colors.Add(glyph);
            position.x += x;
            position.y += y;
            positions.buffer[i] = position;
            if (glyph.a == 255)
            {
                colors.buffer[i] = c32;
            }
            else
            {
                Color partial = c;
                partial.a = glyph.a / 255f * c.a;
                if (pma)
                    partial = UITools.PremultiplyColor(partial);
                colors.buffer[i] = partial;
            }
        }
    }

    // The caret (and selection) of the character range start..end of the printed text, at the widget's
    // pivot, sampling the middle of a plain texture.
    public void PrintOverlay(int start, int end, UIWidgetGeometry caret, UIWidgetGeometry selection,
        Color caretColor, Color selectionColor)
    {
        if (caret != null)
            caret.Clear();
        if (selection != null)
            selection.Clear();
        if (GetAnyFont() == null)
            return;
        ProcessIfNeeded();
        string printed = mWrappedText ?? string.Empty;
        UpdatePrinterSettings();
        BetterList<Vector3> caretPositions = caret != null ? caret.positions : null;
        int caretStart = caret != null ? caret.positions.size : 0;
        Vector2 centre = new Vector2(0.5f, 0.5f);
        float alphaFactor = cumulativeAlpha;
        if (selection != null && start != end)
        {
            int selectionStart = selection.positions.size;
            UITextLayout.BuildCaretAndSelection(printed, start, end, caretPositions, selection.positions);
            if (selection.positions.size > selectionStart)
            {
                ApplyOffset(selection.positions, selectionStart);
                Color sc = selectionColor;
                sc.a *= alphaFactor;
                Color32 sc32 = sc;
                for (int i = selectionStart; i < selection.positions.size; ++i)
                {
                    selection.texCoords.Add(centre);
                    selection.colors.Add(sc32);
                }
            }
        }
        else
        {
            UITextLayout.BuildCaretAndSelection(printed, start, end, caretPositions, null);
        }
        if (caret != null)
        {
            ApplyOffset(caret.positions, caretStart);
            Color cc = caretColor;
            cc.a *= alphaFactor;
            Color32 cc32 = cc;
            for (int i = caretStart; i < caret.positions.size; ++i)
            {
                caret.texCoords.Add(centre);
                caret.colors.Add(cc32);
            }
        }
        UITextLayout.fontAsset = null;
        UITextLayout.engineFont = null;
    }

    // Converts the sizes older data kept in the label's fields.
    public override void UpgradeLegacyScale()
    {
        ProcessText();
        if (mLegacyShrinkToFit)
        {
            mOverflowMode = OverflowMode.Shrink;
            mMaxLineCount = 0;
        }
        if (mLegacyMaxLineWidth != 0)
        {
            SetWidth(mLegacyMaxLineWidth);
            mOverflowMode = mMaxLineCount > 0 ? OverflowMode.ResizeHeight : OverflowMode.Shrink;
        }
        else
        {
            mOverflowMode = OverflowMode.ResizeFreely;
        }
        if (mLegacyMaxLineHeight != 0)
            SetHeight(mLegacyMaxLineHeight);
        if (mFont != null)
        {
            int d = mFont.defaultSize;
            if (height < d)
                SetHeight(d);
            SetFontSize(d);
        }
        mLegacyMaxLineWidth = 0;
        mLegacyMaxLineHeight = 0;
        mLegacyShrinkToFit = false;
        UITools.FitWidgetCollider(GetCachedGameObject(), true);
    }

    public override void RequestRebuild()
    {
        needsProcessing = true;
        base.RequestRebuild();
    }

    public override Material material
    {
        set { SetMaterial(value); }
        get { return GetMaterial(); }
    }

    public override Vector4 drawingRect
    {
        get
        {
            ProcessIfNeeded();
            return base.drawingRect;
        }
    }

    public override Vector2 localSize
    {
        get
        {
            ProcessIfNeeded();
            return base.localSize;
        }
    }

    public override Texture mainTexture
    {
        get
        {
            Material m = GetMaterial();
            return m != null ? m.mainTexture : null;
        }
    }

    public Font engineFont
    {
        get { return mEngineFont; }
        set { SetFont(value); }
    }

    public UIFontAsset bitmapFont
    {
        get { return mFont; }
        set { SetFontAsset(value); }
    }

    // Called after the text changed; one callback, replaced by assignment.
    [System.NonSerialized]
    public System.Action onChange;

    public string text
    {
        get { return mText; }
        set { SetText(value); }
    }

    public Material materialOverride
    {
        get { return mMaterialOverride; }
    }

    public int fontSize
    {
        get { return mFontSize; }
        set { SetFontSize(value); }
    }

    public int fontStyle
    {
        get { return mFontStyle; }
        set
        {
            if (mFontStyle == value)
                return;
            mFontStyle = value;
            ProcessNow();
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
            ProcessNow();
        }
    }

    public int crispMode
    {
        get { return mCrispMode; }
        set { mCrispMode = value; }
    }

    public bool encodingEnabled
    {
        get { return mEncodingEnabled; }
        set
        {
            if (mEncodingEnabled == value)
                return;
            mEncodingEnabled = value;
            needsProcessing = true;
        }
    }

    public UISymbolMode symbolStyle
    {
        get { return mSymbolStyle; }
        set
        {
            if (mSymbolStyle == value)
                return;
            mSymbolStyle = value;
            needsProcessing = true;
        }
    }

    // Shows the value of the progress control whose change list runs, with two decimals.
    public void SetCurrentProgress()
    {
        UIProgressControl bar = UIProgressControl.current;
        if (bar == null)
            return;
        SetText(bar.value.ToString("F2", System.Globalization.CultureInfo.InvariantCulture));
    }

    // Shows the value of the progress control whose change list runs as a whole percentage.
    public void SetCurrentPercent()
    {
        UIProgressControl bar = UIProgressControl.current;
        if (bar == null)
            return;
        SetText(Mathf.RoundToInt(bar.value * 100) + "%");
    }

    // Shows the selection of the drop-down list whose callbacks run, localized when its items are keys.
    public void SetCurrentSelection()
    {
        UIDropDownList list = UIDropDownList.current;
        if (list == null)
            return;
        text = list.isLocalized ? LocalizationTable.Lookup(list.value) : list.value;
    }

    public OverflowMode overflowMode
    {
        get { return mOverflowMode; }
        set { SetOverflowMode(value); }
    }

    public void SetOverflowMode(OverflowMode value)
    {
        if (mOverflowMode == value)
            return;
        mOverflowMode = value;
        needsProcessing = true;
    }

    public EffectStyle effectStyle
    {
        get { return mEffectStyle; }
        set
        {
            if (mEffectStyle == value)
                return;
            mEffectStyle = value;
            needsProcessing = true;
        }
    }

    public Vector2 effectDistance
    {
        get { return mEffectDistance; }
        set
        {
            if (mEffectDistance == value)
                return;
            mEffectDistance = value;
            needsProcessing = true;
        }
    }

    // Marks for processing only while an effect is drawn.
    public Color effectColor
    {
        get { return mEffectColor; }
        set
        {
            if (mEffectColor == value)
                return;
            mEffectColor = value;
            if (mEffectStyle != EffectStyle.None)
                needsProcessing = true;
        }
    }

    public Color depthColor
    {
        get { return mDepthColor; }
        set { mDepthColor = value; }
    }

    public int depthOffset
    {
        get { return mDepthOffset; }
        set { mDepthOffset = value; }
    }

    public bool gradientEnabled
    {
        get { return mGradientEnabled; }
        set
        {
            if (mGradientEnabled == value)
                return;
            mGradientEnabled = value;
            RequestRebuild();
        }
    }

    public Color gradientTop
    {
        get { return mGradientTop; }
        set
        {
            if (mGradientTop == value)
                return;
            mGradientTop = value;
            if (mGradientEnabled)
                RequestRebuild();
        }
    }

    public Color gradientBottom
    {
        get { return mGradientBottom; }
        set
        {
            if (mGradientBottom == value)
                return;
            mGradientBottom = value;
            if (mGradientEnabled)
                RequestRebuild();
        }
    }

    public int spacingX
    {
        get { return mSpacingX; }
        set
        {
            if (mSpacingX == value)
                return;
            mSpacingX = value;
            RequestRebuild();
        }
    }

    public int spacingY
    {
        get { return mSpacingY; }
        set
        {
            if (mSpacingY == value)
                return;
            mSpacingY = value;
            RequestRebuild();
        }
    }

    public bool multiLine
    {
        get { return mMaxLineCount != 1; }
        set
        {
            if (multiLine == value)
                return;
            mMaxLineCount = value ? 0 : 1;
            needsProcessing = true;
        }
    }

    public int maxLineCount
    {
        get { return mMaxLineCount; }
        set
        {
            int v = Math.Max(value, 0);
            if (mMaxLineCount == v)
                return;
            mMaxLineCount = v;
            needsProcessing = true;
            if (mOverflowMode == OverflowMode.Shrink)
                FitToPixels();
        }
    }

    public bool shrinkToFit
    {
        get { return mOverflowMode == OverflowMode.Shrink; }
        set
        {
            if (value)
                SetOverflowMode(OverflowMode.Shrink);
        }
    }

    public bool keepCrisp
    {
        get { return resolvedEngineFont != null && mCrispMode == 2; }
    }

    public bool premultipliedMaterial
    {
        get { return mPremultipliedMaterial; }
    }

    public int printedFontSize
    {
        get { return mPrintedFontSize; }
    }

    public float density
    {
        get { return mDensity; }
    }

    public float printScale
    {
        get { return mScale; }
    }

    public int styleId
    {
        get { return mStyleId; }
    }

    public bool isValid
    {
        get { return mFont != null || mEngineFont != null; }
    }

    // The engine font the label prints with: its own, else its font asset's.
    public Font resolvedEngineFont
    {
        get
        {
            if (mEngineFont != null)
                return mEngineFont;
            return mFont != null ? mFont.dynamicFont : null;
        }
    }

    public NerraEngine.Object GetAnyFont()
    {
        if (mFont != null)
            return mFont;
        return mEngineFont;
    }

    public int GetDefaultFontSize()
    {
        if (resolvedEngineFont != null)
            return mFontSize;
        return mFont != null ? mFont.defaultSize : 16;
    }

    public Material GetMaterial()
    {
        if (mMaterialOverride != null)
            return mMaterialOverride;
        if (mFont != null)
            return mFont.material;
        return mEngineFont != null ? mEngineFont.material : null;
    }

    public void SetMaterial(Material value)
    {
        if (mMaterialOverride == value)
            return;
        RemoveFromPanel();
        mMaterialOverride = value;
        RequestRebuild();
    }

    // A null or empty text clears a non-empty one; an equal text changes nothing.
    public void SetText(string value)
    {
        if (string.Equals(value, mText, StringComparison.Ordinal))
            return;
        if (string.IsNullOrEmpty(value))
        {
            if (string.IsNullOrEmpty(mText))
                return;
            mText = string.Empty;
        }
        else
        {
            mText = value;
        }
        RequestRebuild();
        ProcessAndRequest();
        if (fitColliderToSize)
            FitCollider();
        GameUtils.InvokeIfSet(onChange);
    }

    public void SetFontSize(int value)
    {
        int v = Mathf.Clamp(value, 0, 256);
        if (mFontSize == v)
            return;
        mFontSize = v;
        ProcessNow();
    }

    public void SetFontAsset(UIFontAsset value)
    {
        if (mFont == value)
            return;
        RemoveFromPanel();
        mFont = value;
        mEngineFont = null;
        RequestRebuild();
    }

    public void SetFont(Font value)
    {
        if (mEngineFont == value)
            return;
        SetActiveFont(null);
        RemoveFromPanel();
        mEngineFont = value;
        needsProcessing = true;
        mFont = null;
        SetActiveFont(value);
        ProcessAndRequest();
        if (mActiveEngineFont != null)
            base.RequestRebuild();
    }

    // A font asset (of any derived kind) or an engine font; anything else clears the engine font.
    public void SetAnyFont(object value)
    {
        UIFontAsset asset = value as UIFontAsset;
        if (asset != null)
        {
            SetFontAsset(asset);
            return;
        }
        SetFont(value as Font);
    }

    public void SetStyleId(int id)
    {
        mStyleId = id;
        ApplyStyleById(true);
    }

    // Styles the table lacks are ignored without a message.
    public void ApplyStyleById(bool markChanged)
    {
        LabelStyle style;
        if (GameUtils.GetLabelStyleTable().TryGetValue(mStyleId, out style))
            ApplyStyle(style, markChanged);
    }

    public void ApplyStyle(LabelStyle style, bool markChanged)
    {
        if (style == null)
            return;
        mGradientEnabled = style.gradientEnabled;
        mGradientTop = style.gradientTop;
        mGradientBottom = style.gradientBottom;
        mDepthOffset = style.depthOffset;
        mEffectStyle = style.effectStyle;
        mEffectColor = style.effectColor;
        mDepthColor = style.depthColor;
        mEffectDistance = style.effectDistance;
        SetColor(style.color);
        if (markChanged)
            RequestRebuild();
    }

    public LabelStyle CaptureStyle()
    {
        LabelStyle s = new LabelStyle();
        s.color = color;
        s.gradientEnabled = mGradientEnabled;
        s.gradientTop = mGradientTop;
        s.gradientBottom = mGradientBottom;
        s.depthOffset = mDepthOffset;
        s.effectStyle = mEffectStyle;
        s.effectColor = mEffectColor;
        s.depthColor = mDepthColor;
        s.effectDistance = mEffectDistance;
        return s;
    }

    // The text as printed; a new widget size makes it wrap again.
    public string GetProcessedText()
    {
        if (width != mLastWidth || height != mLastHeight)
        {
            mLastWidth = width;
            mLastHeight = height;
            needsProcessing = true;
        }
        ProcessIfNeeded();
        return mWrappedText;
    }

    public Vector2 GetPrintedSize()
    {
        ProcessIfNeeded();
        return mCalculatedSize;
    }

    public void ProcessAndRequest()
    {
        if (GetAnyFont() != null)
            ProcessText();
    }

    private void ProcessIfNeeded()
    {
        if (mNeedsProcessing)
            ProcessText();
    }

    // Extents the printer takes as unlimited, and the size given to a label measuring its natural size.
    public const int UnboundedExtent = 1000000;
    public const int MeasuringExtent = 100000;
    private const int MinimumSnapSize = 2;

    public void ProcessText()
    {
        ProcessText(false, true);
    }

    // Wraps the text and measures it, fitting text and widget to each other by the overflow mode: Shrink
    // tries every second smaller size until the text fits, the resize modes write the measured size into
    // the widget. A label without a font keeps what it had.
    public void ProcessText(bool legacyMode, bool full)
    {
        if (GetAnyFont() == null)
            return;
        changed = true;
        mNeedsProcessing = false;
        Vector4 region = drawRegion;
        float regionX = region.z - region.x;
        float regionY = region.w - region.y;
        int rectWidth = legacyMode ? (mLegacyMaxLineWidth != 0 ? mLegacyMaxLineWidth : UnboundedExtent) : width;
        int rectHeight = legacyMode ? (mLegacyMaxLineHeight != 0 ? mLegacyMaxLineHeight : UnboundedExtent) : height;
        int fitWidth = regionX == 1 ? rectWidth : Mathf.RoundToInt(rectWidth * regionX);
        int fitHeight = regionY == 1 ? rectHeight : Mathf.RoundToInt(rectHeight * regionY);
        mPrintedFontSize = Mathf.Abs(legacyMode ? Mathf.RoundToInt(GetCachedTransform().localScale.x) :
            GetDefaultFontSize());
        mScale = 1;
        if (fitWidth < 1 || fitHeight < 0)
        {
            mWrappedText = string.Empty;
            return;
        }
        bool dynamic = resolvedEngineFont != null;
        if (dynamic && keepCrisp)
        {
            UIScaleRoot root = FindScaleRoot();
            if (root != null)
                mDensity = root.pixelSizeAdjustment;
        }
        else
        {
            mDensity = 1;
        }
        if (full)
            UpdatePrinterSettings();
        UITextLayout.boxWidth = rectWidth;
        UITextLayout.boxHeight = rectHeight;
        UITextLayout.fitWidth = fitWidth;
        UITextLayout.fitHeight = fitHeight;
        if (mOverflowMode == OverflowMode.ResizeFreely)
        {
            UITextLayout.boxWidth = UnboundedExtent;
            UITextLayout.fitWidth = UnboundedExtent;
        }
        if (mOverflowMode == OverflowMode.ResizeFreely || mOverflowMode == OverflowMode.ResizeHeight)
        {
            UITextLayout.boxHeight = UnboundedExtent;
            UITextLayout.fitHeight = UnboundedExtent;
        }
        if (mPrintedFontSize > 0)
        {
            bool crisp = keepCrisp;
            int start = mPrintedFontSize;
            for (int ps = start; ps > 0; --ps)
            {
                if (crisp)
                {
                    mPrintedFontSize = ps;
                    UITextLayout.textSize = ps;
                }
                else
                {
                    mScale = (float)ps / start;
                    UITextLayout.sizeScale = dynamic ? mScale : (float)mFontSize / mFont.defaultSize * mScale;
                }
                UITextLayout.ApplySettings(false);
                string wrapped;
                bool fits = UITextLayout.WrapToLines(mText, out wrapped, true);
                mWrappedText = wrapped;
                if (mOverflowMode == OverflowMode.Shrink && !fits)
                {
                    if (--ps <= 1)
                        break;
                    continue;
                }
                mCalculatedSize = UITextLayout.MeasureText(mWrappedText);
                if (mOverflowMode == OverflowMode.ResizeFreely)
                {
                    SetSizeFields(FittedExtent(minWidth, mCalculatedSize.x, regionX),
                        FittedExtent(minHeight, mCalculatedSize.y, regionY));
                }
                else if (mOverflowMode == OverflowMode.ResizeHeight)
                {
                    SetSizeFields(width, FittedExtent(minHeight, mCalculatedSize.y, regionY));
                }
                if (legacyMode)
                {
                    SetWidth(Mathf.RoundToInt(mCalculatedSize.x));
                    SetHeight(Mathf.RoundToInt(mCalculatedSize.y));
                    GetCachedTransform().localScale = Vector3.one;
                }
                break;
            }
        }
        else
        {
            GetCachedTransform().localScale = Vector3.one;
            mWrappedText = string.Empty;
            mScale = 1;
        }
        if (full)
        {
            UITextLayout.fontAsset = null;
            UITextLayout.engineFont = null;
        }
    }

    // The measured extent, widened back over the draw region's fraction, odd sizes raised.
    private static int FittedExtent(int minimum, float measured, float regionFraction)
    {
        int size = Math.Max(minimum, Mathf.RoundToInt(measured));
        if (regionFraction != 1)
            size = Mathf.RoundToInt(size / regionFraction);
        if ((size & 1) == 1)
            ++size;
        return size;
    }

    // Whole pixels and a unit scale, then the widget grown to its text (a self-sizing label takes its
    // natural size); the overflow mode is kept.
    public override void FitToPixels()
    {
        if (GetAnyFont() == null)
        {
            base.FitToPixels();
            return;
        }
        Transform t = GetCachedTransform();
        Vector3 p = t.localPosition;
        t.localPosition = new Vector3(Mathf.RoundToInt(p.x), Mathf.RoundToInt(p.y), Mathf.RoundToInt(p.z));
        t.localScale = Vector3.one;
        if (mOverflowMode == OverflowMode.ResizeFreely)
        {
            AssumeNaturalSize();
            return;
        }
        int w = width;
        int h = height;
        OverflowMode mode = mOverflowMode;
        SetSizeFields(mode != OverflowMode.ResizeHeight ? MeasuringExtent : w, MeasuringExtent);
        mOverflowMode = OverflowMode.Shrink;
        ProcessText(false, true);
        mOverflowMode = mode;
        int minX = Math.Max(Mathf.RoundToInt(mCalculatedSize.x), MinimumSnapSize);
        int minY = Math.Max(Mathf.RoundToInt(mCalculatedSize.y), MinimumSnapSize);
        SetSizeFields(Math.Max(w, minX), Math.Max(h, minY));
        RequestRebuild();
    }

    // The widget takes its text's size, in even pixels.
    public void AssumeNaturalSize()
    {
        if (GetAnyFont() == null)
            return;
        SetSizeFields(MeasuringExtent, MeasuringExtent);
        ProcessText(false, true);
        int w = Mathf.RoundToInt(mCalculatedSize.x);
        int h = Mathf.RoundToInt(mCalculatedSize.y);
        if ((w & 1) == 1)
            ++w;
        if ((h & 1) == 1)
            ++h;
        SetSizeFields(w, h);
        RequestRebuild();
    }

    public bool Wrap(string value, out string result)
    {
        return Wrap(value, out result, UnboundedExtent);
    }

    public bool Wrap(string value, out string result, int wrapHeight)
    {
        UpdatePrinterSettings();
        UITextLayout.boxHeight = wrapHeight;
        UITextLayout.fitHeight = wrapHeight;
        bool fits = UITextLayout.WrapToLines(value, out result);
        UITextLayout.fontAsset = null;
        UITextLayout.engineFont = null;
        return fits;
    }

    // The index of the first character shown when the end of the text must fit the width.
    public int CalculateOffsetToFit(string value)
    {
        UpdatePrinterSettings();
        UITextLayout.markupEnabled = false;
        UITextLayout.symbolMode = UISymbolMode.Off;
        int offset = UITextLayout.FitOffset(value);
        UITextLayout.fontAsset = null;
        UITextLayout.engineFont = null;
        return offset;
    }

    // The markup of the game's links, "[url=address]shown text[/url]", and the characters that end a word.
    public const string LinkOpening = "[url=";
    public const string LinkAddressEnd = "]";
    public const string LinkClosing = "[/url]";
    private static readonly char[] wordEnds = { ' ', '\n', ',', '.' };
    private static readonly char[] wordStarts = { ' ', '\n' };

    public const KeyCode CaretUp = KeyCode.UpArrow;
    public const KeyCode CaretDown = KeyCode.DownArrow;
    public const KeyCode CaretHome = KeyCode.Home;
    public const KeyCode CaretEnd = KeyCode.End;

    public int GetCharacterIndexAtPosition(Vector3 worldPoint)
    {
        return GetCharacterIndexAtPosition(worldPoint, false);
    }

    public int GetCharacterIndexAtPosition(Vector2 localPoint)
    {
        return GetCharacterIndexAtPosition(localPoint, false);
    }

    public int GetCharacterIndexAtPosition(Vector3 worldPoint, bool precise)
    {
        Vector3 local = GetCachedTransform().InverseTransformPoint(worldPoint);
        return GetCharacterIndexAtPosition(new Vector2(local.x, local.y), precise);
    }

    // The index in the printed text of the character at (precise) or nearest to the local point; 0 without
    // a font or text.
    public int GetCharacterIndexAtPosition(Vector2 localPoint, bool precise)
    {
        if (GetAnyFont() == null)
            return 0;
        ProcessIfNeeded();
        string printed = mWrappedText;
        if (string.IsNullOrEmpty(printed))
            return 0;
        UpdatePrinterSettings();
        if (precise)
            UITextLayout.BuildCharacterBoxes(printed, scratchPositions, scratchIndices);
        else
            UITextLayout.BuildCaretStops(printed, scratchPositions, scratchIndices);
        int result = 0;
        if (scratchPositions.size > 0)
        {
            ApplyOffset(scratchPositions, 0);
            result = precise ? UITextLayout.CharacterIndexAt(scratchPositions, scratchIndices, localPoint) :
                UITextLayout.NearestCharacterIndex(scratchPositions, scratchIndices, localPoint);
        }
        scratchPositions.Clear();
        scratchIndices.Clear();
        UITextLayout.fontAsset = null;
        UITextLayout.engineFont = null;
        return result;
    }

    public string GetWordAtPosition(Vector3 worldPoint)
    {
        return GetWordAtCharacterIndex(GetCharacterIndexAtPosition(worldPoint, true));
    }

    public string GetWordAtPosition(Vector2 localPoint)
    {
        return GetWordAtCharacterIndex(GetCharacterIndexAtPosition(localPoint, true));
    }

    // The word of the source text around the index, its markup removed; null outside the text.
    public string GetWordAtCharacterIndex(int index)
    {
        string source = mText;
        if (index == -1 || source == null || index >= source.Length)
            return null;
        int start = source.LastIndexOfAny(wordStarts, index) + 1;
        int end = source.IndexOfAny(wordEnds, index);
        if (end == -1)
            end = source.Length;
        if (start == end || end - start <= 0)
            return null;
        return UITextLayout.RemoveMarkup(source.Substring(start, end - start));
    }

    public string GetUrlAtPosition(Vector3 worldPoint)
    {
        return GetUrlAtCharacterIndex(GetCharacterIndexAtPosition(worldPoint, true));
    }

    public string GetUrlAtPosition(Vector2 localPoint)
    {
        return GetUrlAtCharacterIndex(GetCharacterIndexAtPosition(localPoint, true));
    }

    // The address of the link whose tag or shown text holds the index; null elsewhere.
    public string GetUrlAtCharacterIndex(int index)
    {
        string source = mText;
        if (index == -1 || source == null || index >= source.Length - 6)
            return null;
        int linkStart;
        if (string.CompareOrdinal(source, index, LinkOpening, 0, LinkOpening.Length) == 0)
            linkStart = index;
        else
            linkStart = source.LastIndexOf(LinkOpening, index, StringComparison.Ordinal);
        if (linkStart == -1)
            return null;
        linkStart += LinkOpening.Length;
        int linkEnd = source.IndexOf(LinkAddressEnd, linkStart, StringComparison.Ordinal);
        if (linkEnd == -1)
            return null;
        int closing = source.IndexOf(LinkClosing, linkEnd, StringComparison.Ordinal);
        if (closing == -1 || index <= closing)
            return source.Substring(linkStart, linkEnd - linkStart);
        return null;
    }

    // Where the caret goes from the index by a navigation key: a line up or down, the line's start or end;
    // a caret that cannot move so goes to the start or the end of the whole text.
    public int GetCharacterIndex(int current, KeyCode key)
    {
        if (GetAnyFont() == null)
            return current;
        ProcessIfNeeded();
        string printed = mWrappedText;
        if (string.IsNullOrEmpty(printed))
            return 0;
        int d = GetDefaultFontSize();
        UpdatePrinterSettings();
        UITextLayout.BuildCaretStops(printed, scratchPositions, scratchIndices);
        if (scratchPositions.size > 0)
        {
            ApplyOffset(scratchPositions, 0);
            for (int i = 0; i < scratchIndices.size; ++i)
            {
                if (scratchIndices[i] != current)
                    continue;
                Vector2 p = scratchPositions[i];
                if (key == CaretUp)
                    p.y += d + mSpacingY;
                else if (key == CaretDown)
                    p.y -= d + mSpacingY;
                else if (key == CaretHome)
                    p.x -= 1000;
                else if (key == CaretEnd)
                    p.x += 1000;
                int r = UITextLayout.NearestCharacterIndex(scratchPositions, scratchIndices, p);
                if (r != current)
                {
                    scratchPositions.Clear();
                    scratchIndices.Clear();
                    UITextLayout.fontAsset = null;
                    UITextLayout.engineFont = null;
                    return r;
                }
                break;
            }
            scratchPositions.Clear();
            scratchIndices.Clear();
        }
        UITextLayout.fontAsset = null;
        UITextLayout.engineFont = null;
        if (key == CaretUp || key == CaretHome)
            return 0;
        if (key == CaretDown || key == CaretEnd)
            return printed.Length;
        return current;
    }

    // Keeps the usage table of engine fonts: the first label on a font takes its rebuild callback, the
    // last one to leave clears it.
    public void SetActiveFont(Font font)
    {
        if (font == mActiveEngineFont)
            return;
        if (mActiveEngineFont != null)
        {
            int count;
            if (fontUsers.TryGetValue(mActiveEngineFont, out count))
            {
                count = Math.Max(0, count - 1);
                if (count == 0)
                {
                    mActiveEngineFont.textureRebuildCallback = null;
                    fontUsers.Remove(mActiveEngineFont);
                }
                else
                {
                    fontUsers[mActiveEngineFont] = count;
                }
            }
            else
            {
                mActiveEngineFont.textureRebuildCallback = null;
            }
        }
        mActiveEngineFont = font;
        if (font != null)
        {
            int users;
            if (!fontUsers.TryGetValue(font, out users))
            {
                users = 0;
                font.textureRebuildCallback = OnFontTextureRebuilt;
            }
            fontUsers[font] = users + 1;
        }
    }

    public static int FontUserCount(Font font)
    {
        int count;
        return font != null && fontUsers.TryGetValue(font, out count) ? count : 0;
    }

    // Every label asks for its characters first; only then do they rejoin their panels to be rebuilt with
    // the new texture coordinates.
    public static void OnFontTextureRebuilt()
    {
        for (int i = 0; i < enabledLabels.size; ++i)
        {
            UITextWidget label = enabledLabels[i];
            if (label == null)
                continue;
            Font font = label.resolvedEngineFont;
            if (font != null)
                font.RequestCharactersInTexture(label.mText, label.mPrintedFontSize, label.mFontStyle);
        }
        for (int i = 0; i < enabledLabels.size; ++i)
        {
            UITextWidget label = enabledLabels[i];
            if (label == null || label.resolvedEngineFont == null)
                continue;
            label.RemoveFromPanel();
            label.AttachToPanel();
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

    // Loads the label's settings into the class-wide printer: sizes, looks, the end of the font asset's
    // replacement chain (its engine font for a dynamic asset), the crisp density and the alignment by pivot.
    public void UpdatePrinterSettings()
    {
        bool dynamic = resolvedEngineFont != null;
        Vector4 region = drawRegion;
        UITextLayout.textSize = mPrintedFontSize;
        UITextLayout.engineFontStyle = mFontStyle;
        PrinterRectangle(region);
        UITextLayout.useGradient = mGradientEnabled && (mFont == null || !mFont.isPacked);
        UITextLayout.topTint = mGradientTop;
        UITextLayout.bottomTint = mGradientBottom;
        UITextLayout.markupEnabled = mEncodingEnabled;
        UITextLayout.premultiplyMarkupColors = mPremultipliedMaterial;
        UITextLayout.symbolMode = mSymbolStyle;
        UITextLayout.lineLimit = mMaxLineCount;
        UITextLayout.letterSpacing = mSpacingX;
        UITextLayout.lineSpacing = mSpacingY;
        UITextLayout.sizeScale = dynamic || mFont == null ? mScale : (float)mFontSize / mFont.defaultSize * mScale;
        if (mFont != null)
        {
            UIFontAsset font = mFont;
            while (font.replacement != null)
                font = font.replacement;
            if (font.isDynamic)
            {
                UITextLayout.engineFont = font.dynamicFont;
                UITextLayout.fontAsset = null;
            }
            else
            {
                UITextLayout.fontAsset = font;
                UITextLayout.engineFont = null;
            }
        }
        else
        {
            UITextLayout.engineFont = resolvedEngineFont;
            UITextLayout.fontAsset = null;
        }
        if (dynamic && keepCrisp)
        {
            UIScaleRoot root = FindScaleRoot();
            if (root != null)
                UITextLayout.densityFactor = root.pixelSizeAdjustment;
        }
        else
        {
            UITextLayout.densityFactor = 1;
        }
        if (mDensity != UITextLayout.densityFactor)
        {
            ProcessText(false, false);
            PrinterRectangle(drawRegion);
        }
        UITextLayout.lineAlignment = resolvedAlignment;
        UITextLayout.baseColor = color;
        UITextLayout.ApplySettings(true);
    }

    private void PrinterRectangle(Vector4 region)
    {
        UITextLayout.boxWidth = width;
        UITextLayout.boxHeight = height;
        UITextLayout.fitWidth = Mathf.RoundToInt(width * (region.z - region.x));
        UITextLayout.fitHeight = Mathf.RoundToInt(height * (region.w - region.y));
    }
}

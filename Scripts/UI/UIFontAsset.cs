using System.Collections.Generic;
using NerraEngine;

// The font that labels print with: a bitmap font (its glyph table, and the atlas sprite that holds its
// texture), or a wrapper of a dynamic engine font; either may forward to a replacement font, which the
// labels follow to the end of the chain. Symbols are runs of characters drawn as sprites of the atlas.
public class UIFontAsset : MonoBehaviour
{
    // The material of a font without an atlas.
    [SerializeField]
    private Material mMaterial;

    [SerializeField]
    private BitmapFontData mGlyphSet = new BitmapFontData();

    [SerializeField]
    private UISpriteAtlas mAtlas;

    [SerializeField]
    private UIFontAsset mReplacement;

    [SerializeField]
    private List<BitmapFontSymbol> mSymbols = new List<BitmapFontSymbol>();

    [SerializeField]
    private Font mDynamicFont;

    // The region of the atlas texture that holds the glyphs, refreshed from the font's sprite.
    [SerializeField]
    private Rect mUVRect = new Rect(0, 0, 1, 1);

    [SerializeField]
    private int mDynamicFontSize = 16;

    [SerializeField]
    private int mDynamicFontStyle;

    [System.NonSerialized]
    private UISpriteData mSprite;

    // -1 not known yet, 0 no, 1 yes.
    [System.NonSerialized]
    private int mPremultipliedCache = -1;

    [System.NonSerialized]
    private int mPackedCache = -1;

    public const string PremultipliedMarker = UISpriteAtlas.PremultipliedMarker;
    public const string PackedMarker = "Packed";

    public BitmapFontData glyphSet
    {
        get { return mReplacement != null ? mReplacement.glyphSet : mGlyphSet; }
        set
        {
            if (mReplacement != null)
                mReplacement.glyphSet = value;
            else
                mGlyphSet = value;
        }
    }

    // 1 without a glyph table, so that texture pixels divide safely.
    public int texWidth
    {
        get
        {
            if (mReplacement != null)
                return mReplacement.texWidth;
            return mGlyphSet != null ? mGlyphSet.texWidth : 1;
        }
        set
        {
            if (mReplacement != null)
                mReplacement.texWidth = value;
            else if (mGlyphSet != null)
                mGlyphSet.texWidth = value;
        }
    }

    public int texHeight
    {
        get
        {
            if (mReplacement != null)
                return mReplacement.texHeight;
            return mGlyphSet != null ? mGlyphSet.texHeight : 1;
        }
        set
        {
            if (mReplacement != null)
                mReplacement.texHeight = value;
            else if (mGlyphSet != null)
                mGlyphSet.texHeight = value;
        }
    }

    public bool hasSymbols
    {
        get
        {
            if (mReplacement != null)
                return mReplacement.hasSymbols;
            return mSymbols != null && mSymbols.Count != 0;
        }
    }

    public List<BitmapFontSymbol> symbols
    {
        get { return mReplacement != null ? mReplacement.symbols : mSymbols; }
    }

    // Leaving an atlas keeps its material and the font's region of its texture.
    public UISpriteAtlas atlas
    {
        get { return mReplacement != null ? mReplacement.atlas : mAtlas; }
        set
        {
            if (mReplacement != null)
            {
                mReplacement.atlas = value;
                return;
            }
            if (mAtlas == value)
                return;
            if (value == null)
            {
                if (mAtlas != null)
                    mMaterial = mAtlas.GetMaterial();
                UISpriteData s = sprite;
                if (s != null)
                    UpdateUVRect();
            }
            mPremultipliedCache = -1;
            mAtlas = value;
            MarkChanged();
        }
    }

    // The atlas's material; else the font's own, kept showing the dynamic font's glyph texture; else the
    // dynamic font's.
    public Material material
    {
        get
        {
            if (mReplacement != null)
                return mReplacement.material;
            if (mAtlas != null)
                return mAtlas.GetMaterial();
            if (mMaterial != null)
            {
                if (mDynamicFont != null && mDynamicFont.material != mMaterial && mDynamicFont.material != null)
                    mMaterial.mainTexture = mDynamicFont.material.mainTexture;
                return mMaterial;
            }
            return mDynamicFont != null ? mDynamicFont.material : null;
        }
        set
        {
            if (mReplacement != null)
            {
                mReplacement.material = value;
                return;
            }
            if (mMaterial == value)
                return;
            mPremultipliedCache = -1;
            mMaterial = value;
            MarkChanged();
        }
    }

    public bool isPremultiplied
    {
        get
        {
            if (mReplacement != null)
                return mReplacement.isPremultiplied;
            if (mAtlas != null)
                return mAtlas.IsPremultiplied();
            if (mPremultipliedCache == -1)
                mPremultipliedCache = ShaderNamed(PremultipliedMarker) ? 1 : 0;
            return mPremultipliedCache == 1;
        }
    }

    public bool premultipliedAlphaShader
    {
        get { return isPremultiplied; }
    }

    // A font in an atlas is never packed.
    public bool isPacked
    {
        get
        {
            if (mReplacement != null)
                return mReplacement.isPacked;
            if (mAtlas != null)
                return false;
            if (mPackedCache == -1)
                mPackedCache = ShaderNamed(PackedMarker) ? 1 : 0;
            return mPackedCache == 1;
        }
    }

    private bool ShaderNamed(string marker)
    {
        Material m = material;
        return m != null && m.shader != null && m.shader.name.Contains(marker);
    }

    public Texture2D texture
    {
        get
        {
            Material m = material;
            return m != null ? m.mainTexture as Texture2D : null;
        }
    }

    public Texture2D dynamicTexture
    {
        get
        {
            if (mReplacement != null)
                return mReplacement.dynamicTexture;
            Material m = mDynamicFont != null ? mDynamicFont.material : null;
            return m != null ? m.mainTexture as Texture2D : null;
        }
    }

    public bool isValid
    {
        get { return mDynamicFont != null || (mGlyphSet != null && mGlyphSet.isUsable); }
    }

    public bool isDynamic
    {
        get { return mReplacement != null ? mReplacement.isDynamic : mDynamicFont != null; }
    }

    // A font's own material goes when it takes a dynamic font after another.
    public Font dynamicFont
    {
        get { return mReplacement != null ? mReplacement.dynamicFont : mDynamicFont; }
        set
        {
            if (mReplacement != null)
            {
                mReplacement.dynamicFont = value;
                return;
            }
            if (mDynamicFont == value)
                return;
            if (mDynamicFont != null)
                material = null;
            mDynamicFont = value;
            MarkChanged();
        }
    }

    public int dynamicFontStyle
    {
        get { return mReplacement != null ? mReplacement.dynamicFontStyle : mDynamicFontStyle; }
        set
        {
            if (mReplacement != null)
            {
                mReplacement.dynamicFontStyle = value;
                return;
            }
            if (mDynamicFontStyle == value)
                return;
            mDynamicFontStyle = value;
            MarkChanged();
        }
    }

    public int defaultSize
    {
        get
        {
            if (mReplacement != null)
                return mReplacement.defaultSize;
            return mDynamicFont != null || mGlyphSet == null ? mDynamicFontSize : mGlyphSet.charSize;
        }
        set
        {
            if (mReplacement != null)
                mReplacement.defaultSize = value;
            else
                mDynamicFontSize = value;
        }
    }

    public string spriteName
    {
        get
        {
            if (mReplacement != null)
                return mReplacement.spriteName;
            return mGlyphSet != null ? mGlyphSet.spriteName : null;
        }
        set
        {
            if (mReplacement != null)
            {
                mReplacement.spriteName = value;
                return;
            }
            if (mGlyphSet == null || string.Equals(mGlyphSet.spriteName, value, System.StringComparison.Ordinal))
                return;
            mGlyphSet.spriteName = value;
            MarkChanged();
        }
    }

    // A font never replaces itself, and two fonts never forward to each other; a font that takes a
    // replacement gives up its own material, glyph table and dynamic font.
    public UIFontAsset replacement
    {
        get { return mReplacement; }
        set
        {
            UIFontAsset font = value == this ? null : value;
            if (mReplacement == font)
                return;
            if (font != null && font.mReplacement == this)
                font.replacement = null;
            if (mReplacement != null)
                MarkChanged();
            mReplacement = font;
            if (font != null)
            {
                mPremultipliedCache = -1;
                mMaterial = null;
                mGlyphSet = null;
                mDynamicFont = null;
            }
            MarkChanged();
        }
    }

    // The atlas sprite named by the glyph table, else the one named like the font; with neither the name
    // is cleared and the font draws from the whole texture.
    public UISpriteData sprite
    {
        get
        {
            if (mReplacement != null)
                return mReplacement.sprite;
            if (mSprite == null && mAtlas != null && mGlyphSet != null && !string.IsNullOrEmpty(mGlyphSet.spriteName))
            {
                mSprite = mAtlas.GetSprite(mGlyphSet.spriteName);
                if (mSprite == null)
                    mSprite = mAtlas.GetSprite(name);
                if (mSprite == null)
                    mGlyphSet.spriteName = null;
                else
                    UpdateUVRect();
                InvalidateSymbols();
            }
            return mSprite;
        }
    }

    public Rect uvRect
    {
        get
        {
            if (mReplacement != null)
                return mReplacement.uvRect;
            return mAtlas != null && sprite != null ? mUVRect : new Rect(0, 0, 1, 1);
        }
        set
        {
            if (mReplacement != null)
            {
                mReplacement.uvRect = value;
                return;
            }
            if (sprite != null || mUVRect == value)
                return;
            mUVRect = value;
            MarkChanged();
        }
    }

    private void InvalidateSymbols()
    {
        if (mSymbols == null)
            return;
        for (int i = 0; i < mSymbols.Count; ++i)
        {
            if (mSymbols[i] != null)
                mSymbols[i].Invalidate();
        }
    }

    private void UpdateUVRect()
    {
        if (mAtlas == null)
            return;
        Texture texture = mAtlas.GetTexture();
        if (texture == null)
            return;
        UISpriteData s = mSprite;
        mUVRect = UIMath.PixelRectToUV(new Rect(s.x - s.paddingLeft, s.y - s.paddingTop,
            s.width + s.paddingLeft + s.paddingRight, s.height + s.paddingTop + s.paddingBottom),
            texture.width, texture.height);
        if (s.hasPadding)
            Trim();
    }

    // Clips the glyphs to the part of the padded rectangle that the sprite really covers.
    private void Trim()
    {
        Texture atlasTexture = mAtlas != null ? mAtlas.GetTexture() : null;
        if (atlasTexture == null || mSprite == null || mGlyphSet == null)
            return;
        Texture2D fontTexture = texture;
        int w = fontTexture != null ? fontTexture.width : atlasTexture.width;
        int h = fontTexture != null ? fontTexture.height : atlasTexture.height;
        Rect full = UIMath.UVRectToPixels(mUVRect, w, h, true);
        Rect r = new Rect(mSprite.x, mSprite.y, mSprite.width, mSprite.height);
        mGlyphSet.ClipToArea(Mathf.RoundToInt(r.xMin - full.xMin), Mathf.RoundToInt(r.yMin - full.yMin),
            Mathf.RoundToInt(r.xMax - full.xMin), Mathf.RoundToInt(r.yMax - full.yMin));
    }

    public bool References(UIFontAsset font)
    {
        if (font == null)
            return false;
        if (font == this)
            return true;
        return mReplacement != null && mReplacement.References(font);
    }

    // Two dynamic fonts over engine fonts of the same first name are related too.
    public static bool CheckIfRelated(UIFontAsset a, UIFontAsset b)
    {
        if (a == null || b == null)
            return false;
        if (a.isDynamic && b.isDynamic)
        {
            string[] first = a.dynamicFont.fontNames;
            string[] second = b.dynamicFont.fontNames;
            if (first != null && second != null && first.Length > 0 && second.Length > 0 && first[0] == second[0])
                return true;
        }
        return a == b || a.References(b) || b.References(a);
    }

    // Tells every enabled, active label of a related font to take it up anew.
    public void MarkChanged()
    {
        if (mReplacement != null)
            mReplacement.MarkChanged();
        mSprite = null;
        UITextWidget[] labels = UITools.FindAllOfType<UITextWidget>();
        for (int i = 0; i < labels.Length; ++i)
        {
            UITextWidget label = labels[i];
            if (label.enabled && label.gameObject.activeInHierarchy && CheckIfRelated(this, label.bitmapFont))
            {
                UIFontAsset font = label.bitmapFont;
                label.SetFontAsset(null);
                label.SetFontAsset(font);
            }
        }
        InvalidateSymbols();
    }

    public BitmapFontSymbol GetSymbol(string sequence, bool create)
    {
        for (int i = 0; i < mSymbols.Count; ++i)
        {
            BitmapFontSymbol s = mSymbols[i];
            if (s != null && string.Equals(s.characters, sequence, System.StringComparison.Ordinal))
                return s;
        }
        if (!create)
            return null;
        BitmapFontSymbol added = new BitmapFontSymbol { characters = sequence };
        mSymbols.Add(added);
        return added;
    }

    public void AddSymbol(string sequence, string spriteName)
    {
        GetSymbol(sequence, true).symbolSprite = spriteName;
        MarkChanged();
    }

    public void RemoveSymbol(string sequence)
    {
        BitmapFontSymbol s = GetSymbol(sequence, false);
        if (s != null)
            mSymbols.Remove(s);
        MarkChanged();
    }

    public void RenameSymbol(string oldSequence, string newSequence)
    {
        BitmapFontSymbol s = GetSymbol(oldSequence, false);
        if (s != null)
            s.characters = newSequence;
        MarkChanged();
    }

    public bool UsesSprite(string spriteName)
    {
        if (string.IsNullOrEmpty(spriteName))
            return false;
        if (spriteName == this.spriteName)
            return true;
        for (int i = 0; i < mSymbols.Count; ++i)
        {
            if (mSymbols[i] != null && spriteName == mSymbols[i].symbolSprite)
                return true;
        }
        return false;
    }

    // The first symbol in list order whose characters stand at offset and whose sprite the atlas has.
    public BitmapFontSymbol MatchSymbol(string text, int offset, int textLength)
    {
        if (mSymbols == null || mSymbols.Count == 0)
            return null;
        int remaining = textLength - offset;
        for (int i = 0; i < mSymbols.Count; ++i)
        {
            BitmapFontSymbol symbol = mSymbols[i];
            if (symbol == null)
                continue;
            int n = symbol.length;
            if (n == 0 || n > remaining)
                continue;
            bool same = true;
            for (int c = 0; c < n; ++c)
            {
                if (text[offset + c] != symbol.characters[c])
                {
                    same = false;
                    break;
                }
            }
            if (same && symbol.Resolve(mAtlas))
                return symbol;
        }
        return null;
    }
}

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

    public BitmapFontData glyphSet
    {
        get { return mGlyphSet; }
        set { mGlyphSet = value; }
    }

    // 1 without a glyph table, so that texture pixels divide safely.
    public int texWidth
    {
        get { return mGlyphSet != null ? mGlyphSet.texWidth : 1; }
        set
        {
            if (mGlyphSet != null)
                mGlyphSet.texWidth = value;
        }
    }

    public int texHeight
    {
        get { return mGlyphSet != null ? mGlyphSet.texHeight : 1; }
        set
        {
            if (mGlyphSet != null)
                mGlyphSet.texHeight = value;
        }
    }

    public bool hasSymbols
    {
        get { return mSymbols != null && mSymbols.Count != 0; }
    }

    public List<BitmapFontSymbol> symbols
    {
        get { return mSymbols; }
    }

    public UISpriteAtlas atlas
    {
        get { return mAtlas; }
        set
        {
            if (mAtlas == value)
                return;
            mAtlas = value;
            mSprite = null;
        }
    }

    // The atlas's material; else the font's own, kept showing the dynamic font's glyph texture; else the
    // dynamic font's.
    public Material material
    {
        get
        {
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
        set { mMaterial = value; }
    }

    public Texture texture
    {
        get
        {
            Material m = material;
            return m != null ? m.mainTexture : null;
        }
    }

    public bool isDynamic
    {
        get { return mDynamicFont != null; }
    }

    public Font dynamicFont
    {
        get { return mDynamicFont; }
        set { mDynamicFont = value; }
    }

    public int dynamicFontStyle
    {
        get { return mDynamicFontStyle; }
        set { mDynamicFontStyle = value; }
    }

    public int defaultSize
    {
        get { return isDynamic || mGlyphSet == null ? mDynamicFontSize : mGlyphSet.charSize; }
        set { mDynamicFontSize = value; }
    }

    // A font never replaces itself, and two fonts never forward to each other.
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
            mReplacement = font;
        }
    }

    // The atlas sprite named by the glyph table, else the one named like the font; with neither the name
    // is cleared and the font draws from the whole texture.
    public UISpriteData sprite
    {
        get
        {
            if (mSprite == null && mAtlas != null && mGlyphSet != null && !string.IsNullOrEmpty(mGlyphSet.spriteName))
            {
                mSprite = mAtlas.GetSprite(mGlyphSet.spriteName);
                if (mSprite == null)
                    mSprite = mAtlas.GetSprite(name);
                if (mSprite == null)
                    mGlyphSet.spriteName = null;
                else
                    UpdateUVRect();
            }
            return mSprite;
        }
    }

    public Rect uvRect
    {
        get { return mAtlas != null && sprite != null ? mUVRect : new Rect(0, 0, 1, 1); }
    }

    private void UpdateUVRect()
    {
        Texture texture = mAtlas.GetTexture();
        if (texture == null)
            return;
        UISpriteData s = mSprite;
        mUVRect = UIMath.PixelRectToUV(new Rect(s.x - s.paddingLeft, s.y - s.paddingTop,
            s.width + s.paddingLeft + s.paddingRight, s.height + s.paddingTop + s.paddingBottom),
            texture.width, texture.height);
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

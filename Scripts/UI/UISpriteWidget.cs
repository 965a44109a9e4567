using System;
using NerraEngine;

// The widget that draws one named sprite of an atlas: its texture rectangles from the sprite record, its
// borders for slicing, and the atlas's pixel size and material. The record is looked up by name and cached
// until the atlas or the name changes; an atlas change leaves the panel (the material may differ), a name
// change only rebuilds the geometry.
public class UISpriteWidget : UIImageWidget
{
    [SerializeField]
    private UISpriteAtlas mAtlas;

    [SerializeField]
    private string mSpriteName;

    [NonSerialized]
    private UISpriteData mSprite;

    // Saved false by the older layout when the centre of a sliced sprite was not drawn.
    [SerializeField]
    private bool mLegacyFillCenter = true;

    // mSprite is the lookup's answer for the current atlas and name.
    [NonSerialized]
    private bool mSpriteSet;

    public override void UpdateElement()
    {
        base.UpdateElement();
        if (changed || !mSpriteSet)
        {
            mSpriteSet = true;
            mSprite = null;
            changed = true;
        }
    }

    public override void InitElement()
    {
        if (!mLegacyFillCenter)
        {
            mLegacyFillCenter = true;
            centerMode = RegionMode.Hidden;
        }
        base.InitElement();
    }

    public override void WriteGeometry(BetterList<Vector3> positions, BetterList<Vector2> texCoords,
        BetterList<Color32> colors)
    {
        Texture texture = mainTexture;
        if (texture == null)
            return;
        if (mSprite == null)
            mSprite = mAtlas != null ? mAtlas.GetSprite(mSpriteName) : null;
        UISpriteData s = mSprite;
        if (s == null)
            return;
        Rect outer = new Rect(s.x, s.y, s.width, s.height);
        Rect inner = new Rect(s.x + s.borderLeft, s.y + s.borderTop, s.width - s.borderLeft - s.borderRight,
            s.height - s.borderBottom - s.borderTop);
        int offset = positions.size;
        FillByMode(positions, texCoords, colors, UIMath.PixelRectToUV(outer, texture.width, texture.height),
            UIMath.PixelRectToUV(inner, texture.width, texture.height));
        if (onGeometryFilled != null)
            onGeometryFilled(this, offset, positions, texCoords, colors);
    }

    // (left, bottom, right, top) of the record.
    public override Vector4 border
    {
        get
        {
            UISpriteData s = GetAtlasSprite();
            return s != null ? new Vector4(s.borderLeft, s.borderBottom, s.borderRight, s.borderTop) : base.border;
        }
    }

    // A sliced sprite is never smaller than its borders and paddings, in even pixels.
    public override int minHeight
    {
        get
        {
            if (drawMode != DrawMode.Sliced && drawMode != DrawMode.PerRegion)
                return base.minHeight;
            Vector4 b = border * pixelScale;
            int h = Mathf.RoundToInt(b.y + b.w);
            UISpriteData s = GetAtlasSprite();
            if (s != null)
                h += s.paddingBottom + s.paddingTop;
            if ((h & 1) == 1)
                ++h;
            return Math.Max(h, base.minHeight);
        }
    }

    public override int minWidth
    {
        get
        {
            if (drawMode != DrawMode.Sliced && drawMode != DrawMode.PerRegion)
                return base.minWidth;
            Vector4 b = border * pixelScale;
            int w = Mathf.RoundToInt(b.x + b.z);
            UISpriteData s = GetAtlasSprite();
            if (s != null)
                w += s.paddingLeft + s.paddingRight;
            if ((w & 1) == 1)
                ++w;
            return Math.Max(w, base.minWidth);
        }
    }

    // Whole pixels, then the sprite's own size with its padding in even pixels (tiled and bordered sliced
    // sprites keep their size).
    public override void FitToPixels()
    {
        if (!isValid)
            return;
        base.FitToPixels();
        if (drawMode == DrawMode.Tiled)
            return;
        UISpriteData s = GetAtlasSprite();
        if (s == null || mainTexture == null)
            return;
        if (drawMode != DrawMode.Stretched && drawMode != DrawMode.Filled && s.hasBorder)
            return;
        int w = Mathf.RoundToInt(pixelScale * (s.width + s.paddingLeft + s.paddingRight));
        int h = Mathf.RoundToInt(pixelScale * (s.height + s.paddingTop + s.paddingBottom));
        if ((w & 1) == 1)
            ++w;
        if ((h & 1) == 1)
            ++h;
        SetWidth(w);
        SetHeight(h);
    }

    public override Material material
    {
        get { return mAtlas != null ? mAtlas.GetMaterial() : null; }
    }

    // The rectangle less the sprite's trimmed padding (scaled to the widget for stretched and filled
    // sprites, the right and top padding one more for an odd size), then the draw region over it.
    public override Vector4 drawingRect
    {
        get
        {
            Vector2 p = pivotOffset;
            float x0 = -p.x * width;
            float y0 = -p.y * height;
            float x1 = x0 + width;
            float y1 = y0 + height;
            UISpriteData s = GetAtlasSprite();
            if (s != null && drawMode != DrawMode.Tiled)
            {
                float pl = s.paddingLeft;
                float pb = s.paddingBottom;
                float pr = s.paddingRight;
                float pt = s.paddingTop;
                int w = s.width + s.paddingLeft + s.paddingRight;
                int h = s.height + s.paddingBottom + s.paddingTop;
                float sx = 1;
                float sy = 1;
                if (w > 0 && h > 0 && (drawMode == DrawMode.Stretched || drawMode == DrawMode.Filled))
                {
                    if ((w & 1) == 1)
                        ++pr;
                    if ((h & 1) == 1)
                        ++pt;
                    sx = (1f / w) * width;
                    sy = (1f / h) * height;
                }
                if (mirror == Mirror.MirrorX || mirror == Mirror.MirrorBoth)
                {
                    x0 += pr * sx;
                    x1 -= pl * sx;
                }
                else
                {
                    x0 += pl * sx;
                    x1 -= pr * sx;
                }
                if (mirror == Mirror.MirrorY || mirror == Mirror.MirrorBoth)
                {
                    y0 += pt * sy;
                    y1 -= pb * sy;
                }
                else
                {
                    y0 += pb * sy;
                    y1 -= pt * sy;
                }
            }
            Vector4 b = mAtlas != null ? border * pixelScale : Vector4.zero;
            float bx = b.x + b.z;
            float by = b.y + b.w;
            Vector4 d = drawRegion;
            return new Vector4(Mathf.Lerp(x0, x1 - bx, d.x), Mathf.Lerp(y0, y1 - by, d.y), Mathf.Lerp(x0 + bx, x1, d.z),
                Mathf.Lerp(y0 + by, y1, d.w));
        }
    }

    public override float pixelScale
    {
        get { return mAtlas != null ? mAtlas.GetPixelSize() : 1; }
    }

    public override bool premultipliedAlpha
    {
        get { return mAtlas != null && mAtlas.IsPremultiplied(); }
    }

    // A new atlas leaves the panel at once; a kept name is looked up in the new atlas, an empty one takes
    // the atlas's first sprite.
    public UISpriteAtlas atlas
    {
        get { return mAtlas; }
        set
        {
            if (mAtlas == value)
                return;
            RemoveFromPanel();
            mAtlas = value;
            mSpriteSet = false;
            mSprite = null;
            if (string.IsNullOrEmpty(mSpriteName))
            {
                if (mAtlas != null && mAtlas.GetSpriteList().Count > 0)
                {
                    UISpriteData first = mAtlas.GetSpriteList()[0];
                    SetAtlasSprite(first);
                    mSpriteName = first != null ? first.name : mSpriteName;
                }
            }
            else
            {
                string kept = mSpriteName;
                mSpriteName = string.Empty;
                spriteName = kept;
                RequestRebuild();
            }
        }
    }

    // Only flags the widget changed: the sprite is looked up at the next rebuild.
    public string spriteName
    {
        get { return mSpriteName; }
        set
        {
            if (string.IsNullOrEmpty(value))
            {
                if (string.IsNullOrEmpty(mSpriteName))
                    return;
                mSpriteName = string.Empty;
            }
            else
            {
                if (string.Equals(value, mSpriteName, StringComparison.Ordinal))
                    return;
                mSpriteName = value;
            }
            mSprite = null;
            changed = true;
            mSpriteSet = false;
        }
    }

    public bool isValid
    {
        get { return GetAtlasSprite() != null; }
    }

    public bool fillCenter
    {
        get { return centerMode != RegionMode.Hidden; }
        set
        {
            if (value == fillCenter)
                return;
            centerMode = value ? RegionMode.Stretched : RegionMode.Hidden;
            RequestRebuild();
        }
    }

    // The record of the sprite name in the atlas; an empty name takes the atlas's first sprite. A name the
    // atlas lacks answers none and caches nothing.
    public UISpriteData GetAtlasSprite()
    {
        if (!mSpriteSet)
            mSprite = null;
        if (mSprite == null && mAtlas != null)
        {
            if (!string.IsNullOrEmpty(mSpriteName))
            {
                UISpriteData found = mAtlas.GetSprite(mSpriteName);
                if (found == null)
                    return null;
                SetAtlasSprite(found);
            }
            if (mSprite == null && mAtlas.GetSpriteList().Count > 0)
            {
                UISpriteData first = mAtlas.GetSpriteList()[0];
                if (first == null)
                    return null;
                SetAtlasSprite(first);
                mSpriteName = first.name;
            }
        }
        return mSprite;
    }

    // None keeps the name of the record cached before.
    public void SetAtlasSprite(UISpriteData record)
    {
        changed = true;
        mSpriteSet = true;
        if (record != null)
        {
            mSprite = record;
            mSpriteName = record.name;
        }
        else
        {
            mSpriteName = mSprite != null ? mSprite.name : string.Empty;
            mSprite = null;
        }
    }
}

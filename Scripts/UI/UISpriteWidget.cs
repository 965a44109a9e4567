using System;
using NerraEngine;

// The widget that draws one named sprite of an atlas: its texture rectangles from the sprite record, its
// borders for slicing, and the atlas's pixel size and material. The sprite is looked up by name when the
// widget fills its geometry and cached until the atlas or the name changes.
public class UISpriteWidget : UIImageWidget
{
    [SerializeField]
    private UISpriteAtlas mAtlas;

    [SerializeField]
    private string mSpriteName;

    [NonSerialized]
    private UISpriteData mSprite;

    public UISpriteAtlas atlas
    {
        get { return mAtlas; }
        set
        {
            if (mAtlas == value)
                return;
            mAtlas = value;
            mSprite = null;
            changed = true;
        }
    }

    public string spriteName
    {
        get { return mSpriteName; }
        set
        {
            if (string.IsNullOrEmpty(value) && string.IsNullOrEmpty(mSpriteName))
                return;
            if (string.Equals(value, mSpriteName, StringComparison.Ordinal))
                return;
            mSpriteName = string.IsNullOrEmpty(value) ? string.Empty : value;
            mSprite = null;
            changed = true;
        }
    }

    // The record of the sprite name in the atlas; an empty name takes the atlas's first sprite.
    public UISpriteData GetAtlasSprite()
    {
        if (mSprite == null && mAtlas != null)
        {
            if (!string.IsNullOrEmpty(mSpriteName))
            {
                mSprite = mAtlas.GetSprite(mSpriteName);
            }
            else if (mAtlas.GetSpriteList().Count > 0)
            {
                mSprite = mAtlas.GetSpriteList()[0];
                if (mSprite != null)
                    mSpriteName = mSprite.name;
            }
        }
        return mSprite;
    }

    public override Vector4 border
    {
        get
        {
            UISpriteData s = GetAtlasSprite();
            return s != null ? new Vector4(s.borderLeft, s.borderBottom, s.borderRight, s.borderTop) : Vector4.zero;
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

    public override Texture mainTexture
    {
        get { return mAtlas != null ? mAtlas.GetTexture() : null; }
    }

    public override Material material
    {
        get { return mAtlas != null ? mAtlas.GetMaterial() : null; }
    }

    // The rectangle less the sprite's trimmed padding (scaled to the widget for simple and filled sprites).
    public override Vector4 drawingRect
    {
        get
        {
            Vector4 r = base.drawingRect;
            UISpriteData s = GetAtlasSprite();
            if (s == null || drawMode == DrawMode.Tiled)
                return r;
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
            bool flipX = mirror == Mirror.MirrorX || mirror == Mirror.MirrorBoth;
            bool flipY = mirror == Mirror.MirrorY || mirror == Mirror.MirrorBoth;
            r.x += (flipX ? pr : pl) * sx;
            r.z -= (flipX ? pl : pr) * sx;
            r.y += (flipY ? pt : pb) * sy;
            r.w -= (flipY ? pb : pt) * sy;
            return r;
        }
    }

    // The sprite's own size in widget pixels, in even pixels.
    public virtual void MakePixelPerfect()
    {
        UISpriteData s = GetAtlasSprite();
        if (s == null || mainTexture == null || drawMode == DrawMode.Tiled)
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

    public override void WriteGeometry(BetterList<Vector3> positions, BetterList<Vector2> texCoords,
        BetterList<Color32> colors)
    {
        Texture texture = mainTexture;
        UISpriteData s = GetAtlasSprite();
        if (texture == null || s == null)
            return;
        Rect outer = new Rect(s.x, s.y, s.width, s.height);
        Rect inner = new Rect(s.x + s.borderLeft, s.y + s.borderTop, s.width - s.borderLeft - s.borderRight,
            s.height - s.borderBottom - s.borderTop);
        FillByMode(positions, texCoords, colors, UIMath.PixelRectToUV(outer, texture.width, texture.height),
            UIMath.PixelRectToUV(inner, texture.width, texture.height));
    }
}

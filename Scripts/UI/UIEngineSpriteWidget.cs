using System;
using NerraEngine;

// An image widget that draws an engine sprite: the sprite's rectangle of its texture, placed inside the
// widget where the sprite's trimmed margins put it, and filled by the widget's draw mode. A sprite set
// through nextSprite is switched at the widget's next frame update, never during a panel rebuild.
public class UIEngineSpriteWidget : UIImageWidget
{
    [SerializeField]
    private Sprite mSprite;

    [SerializeField]
    private Material mMaterial;

    [SerializeField]
    private Shader mShader;

    // Shown from the next frame update on.
    [NonSerialized]
    public Sprite nextSprite;

    [SerializeField]
    private Vector4 mBorder = Vector4.zero;

    [SerializeField]
    private bool mFixedAspect;

    // One texel in widget pixels.
    [SerializeField]
    private float mPixelSize = 1;

    // -1 not known yet, 0 no, 1 yes.
    [NonSerialized]
    private int mPremultiplied = -1;

    public override void UpdateElement()
    {
        if (nextSprite != null)
        {
            if (nextSprite != mSprite)
                sprite = nextSprite;
            nextSprite = null;
        }
        base.UpdateElement();
        // A material's texture without a sprite, or an empty sprite, has no shape to keep.
        if (!mFixedAspect || mainTexture == null || mSprite == null)
            return;
        Trims t = new Trims(mSprite);
        int w = t.width + t.left + t.right;
        int h = t.height + t.bottom + t.top;
        if (w <= 0 || h <= 0)
            return;
        float spriteAspect = (float)w / h;
        float widgetAspect = (float)width / height;
        if (spriteAspect < widgetAspect)
        {
            float q = (width - height * spriteAspect) / width * 0.5f;
            drawRegion = new Vector4(q, 0, 1 - q, 1);
        }
        else
        {
            float q = (height - width / spriteAspect) / height * 0.5f;
            drawRegion = new Vector4(0, q, 1, 1 - q);
        }
    }

    public override void WriteGeometry(BetterList<Vector3> positions, BetterList<Vector2> texCoords,
        BetterList<Color32> colors)
    {
        Texture texture = mainTexture;
        if (texture == null)
            return;
        float w = texture.width;
        float h = texture.height;
        Rect outer = mSprite != null ? mSprite.textureRect : new Rect(0, 0, w, h);
        float sx = 1f / w;
        float sy = 1f / h;
        Rect inner = Edges((outer.xMin + mBorder.x) * sx, (outer.yMin + mBorder.y) * sy, (outer.xMax - mBorder.z) * sx,
            (outer.yMax - mBorder.w) * sy);
        outer = Edges(outer.xMin * sx, outer.yMin * sy, outer.xMax * sx, outer.yMax * sy);
        int offset = positions.size;
        FillByMode(positions, texCoords, colors, outer, inner);
        if (onGeometryFilled != null)
            onGeometryFilled(this, offset, positions, texCoords, colors);
    }

    private static Rect Edges(float xMin, float yMin, float xMax, float yMax)
    {
        return new Rect(xMin, yMin, xMax - xMin, yMax - yMin);
    }

    // (left, bottom, right, top) in texture pixels.
    public override Vector4 border
    {
        set
        {
            if (mBorder == value)
                return;
            mBorder = value;
            RequestRebuild();
        }
        get { return mBorder; }
    }

    // Whole pixels, then the sprite's full size in even pixels (tiled and bordered sliced sprites keep theirs).
    public override void FitToPixels()
    {
        base.FitToPixels();
        if (drawMode == DrawMode.Tiled || mainTexture == null)
            return;
        if (drawMode != DrawMode.Stretched && drawMode != DrawMode.Filled && hasBorder)
            return;
        // A material's texture without a sprite has no rectangle to take the size from.
        if (mSprite == null)
            return;
        Rect r = mSprite.rect;
        int w = Mathf.RoundToInt(r.width);
        int h = Mathf.RoundToInt(r.height);
        if ((w & 1) == 1)
            ++w;
        if ((h & 1) == 1)
            ++h;
        SetWidth(w);
        SetHeight(h);
    }

    public override Shader shader
    {
        set
        {
            if (mShader == value)
                return;
            RemoveFromPanel();
            mShader = value;
            if (mMaterial == null)
            {
                mPremultiplied = -1;
                RequestRebuild();
            }
        }
        get
        {
            if (mMaterial != null)
                return mMaterial.shader;
            if (mShader == null)
                mShader = Shader.Find(UITextureWidget.DefaultShaderName);
            return mShader;
        }
    }

    public override Texture mainTexture
    {
        get
        {
            if (mSprite != null)
                return mSprite.texture;
            return mMaterial != null ? mMaterial.mainTexture : null;
        }
    }

    public override Material material
    {
        set
        {
            if (mMaterial == value)
                return;
            RemoveFromPanel();
            mMaterial = value;
            mPremultiplied = -1;
            RequestRebuild();
        }
        get { return mMaterial; }
    }

    // The rectangle less the trimmed margins (scaled to the widget for stretched and filled sprites, one more
    // on the right and top for an odd size), then the draw region over it.
    public override Vector4 drawingRect
    {
        get
        {
            Vector2 p = pivotOffset;
            float x0 = -p.x * width;
            float y0 = -p.y * height;
            float x1 = x0 + width;
            float y1 = y0 + height;
            if (mSprite != null && drawMode != DrawMode.Tiled)
            {
                Trims t = new Trims(mSprite);
                float sx = 1;
                float sy = 1;
                if (t.width > 0 && t.height > 0 && (drawMode == DrawMode.Stretched || drawMode == DrawMode.Filled))
                {
                    if ((t.width & 1) == 1)
                        ++t.right;
                    if ((t.height & 1) == 1)
                        ++t.top;
                    sx = (1f / t.width) * width;
                    sy = (1f / t.height) * height;
                }
                if (mirror == Mirror.MirrorX || mirror == Mirror.MirrorBoth)
                {
                    x0 += t.right * sx;
                    x1 -= t.left * sx;
                }
                else
                {
                    x0 += t.left * sx;
                    x1 -= t.right * sx;
                }
                if (mirror == Mirror.MirrorY || mirror == Mirror.MirrorBoth)
                {
                    y0 += t.top * sy;
                    y1 -= t.bottom * sy;
                }
                else
                {
                    y0 += t.bottom * sy;
                    y1 -= t.top * sy;
                }
            }
            float bx = mFixedAspect ? 0 : mBorder.x + mBorder.z;
            float by = mFixedAspect ? 0 : mBorder.y + mBorder.w;
            Vector4 d = drawRegion;
            return new Vector4(Mathf.Lerp(x0, x1 - bx, d.x), Mathf.Lerp(y0, y1 - by, d.y), Mathf.Lerp(x0 + bx, x1, d.z),
                Mathf.Lerp(y0 + by, y1, d.w));
        }
    }

    public override float pixelScale
    {
        get { return mPixelSize; }
    }

    public override bool premultipliedAlpha
    {
        get
        {
            if (mPremultiplied == -1)
            {
                Shader s = shader;
                mPremultiplied = s != null && s.name.Contains(UISpriteAtlas.PremultipliedMarker) ? 1 : 0;
            }
            return mPremultiplied == 1;
        }
    }

    // A new sprite may come with another texture: the widget joins a panel batch anew.
    public Sprite sprite
    {
        get { return mSprite; }
        set
        {
            if (mSprite == value)
                return;
            RemoveFromPanel();
            mSprite = value;
            nextSprite = null;
            AttachToPanel();
        }
    }

    public bool fixedAspect
    {
        get { return mFixedAspect; }
        set
        {
            if (mFixedAspect == value)
                return;
            mFixedAspect = value;
            SetDrawRegionRaw(new Vector4(0, 0, 1, 1));
            RequestRebuild();
        }
    }

    public float pixelSize
    {
        get { return mPixelSize; }
        set
        {
            if (mPixelSize == value)
                return;
            mPixelSize = value;
            RequestRebuild();
        }
    }

    // The margins a packer trimmed off the sprite, in whole pixels of its full rectangle.
    private struct Trims
    {
        public int width;
        public int height;
        public int left;
        public int bottom;
        public int right;
        public int top;

        public Trims(Sprite s)
        {
            Rect r = s.rect;
            Rect t = s.textureRect;
            Vector2 o = s.textureRectOffset;
            width = Mathf.RoundToInt(r.width);
            height = Mathf.RoundToInt(r.height);
            left = Mathf.RoundToInt(o.x);
            bottom = Mathf.RoundToInt(o.y);
            right = Mathf.RoundToInt(r.width - t.width - o.x);
            top = Mathf.RoundToInt(r.height - t.height - o.y);
        }
    }
}

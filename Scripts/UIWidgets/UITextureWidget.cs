using System;
using NerraEngine;

// The widget that draws a whole texture or a rectangle of it (uvRect, from the bottom left), with an
// optional nine-slice border in texture pixels and an optional fixed aspect ratio. A texture or shader
// swap on a widget that has its draw batch to itself changes the batch in place without a rebuild.
public class UITextureWidget : UIImageWidget
{
    [SerializeField]
    private Texture mTexture;

    [SerializeField]
    private Material mMaterial;

    [SerializeField]
    private Shader mShader;

    [SerializeField]
    private Rect mUVRect = new Rect(0, 0, 1, 1);

    [SerializeField]
    private Vector4 mBorder = Vector4.zero;

    [SerializeField]
    private bool mFixedAspect;

    // -1 not known yet, 0 no, 1 yes.
    [NonSerialized]
    private int mPremultiplied = -1;

    // Looked up when neither a material nor a shader is given.
    public const string DefaultShaderName = "UI/Toolkit Tinted";

    // Keeps the texture's aspect ratio by narrowing the draw region.
    public override void UpdateElement()
    {
        base.UpdateElement();
        Texture texture = mainTexture;
        if (!mFixedAspect || texture == null)
            return;
        int w = texture.width;
        int h = texture.height;
        if ((w & 1) == 1)
            ++w;
        if ((h & 1) == 1)
            ++h;
        float widgetAspect = (float)width / height;
        float textureAspect = (float)w / h;
        if (textureAspect < widgetAspect)
        {
            float q = (width - height * textureAspect) / width * 0.5f;
            drawRegion = new Vector4(q, 0, 1 - q, 1);
        }
        else
        {
            float q = (height - width / textureAspect) / height * 0.5f;
            drawRegion = new Vector4(0, q, 1, 1 - q);
        }
    }

    public override void WriteGeometry(BetterList<Vector3> positions, BetterList<Vector2> texCoords,
        BetterList<Color32> colors)
    {
        Texture texture = mainTexture;
        if (texture == null)
            return;
        int w = texture.width;
        int h = texture.height;
        Rect outer = new Rect(mUVRect.x * w, mUVRect.y * h, w * mUVRect.width, h * mUVRect.height);
        Rect inner = Edges(outer.xMin + mBorder.x, outer.yMin + mBorder.y, outer.xMax - mBorder.z,
            outer.yMax - mBorder.w);
        float sx = 1f / w;
        float sy = 1f / h;
        outer = Edges(outer.xMin * sx, outer.yMin * sy, outer.xMax * sx, outer.yMax * sy);
        inner = Edges(inner.xMin * sx, inner.yMin * sy, inner.xMax * sx, inner.yMax * sy);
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

    // Whole pixels, then the texture's size in even pixels (tiled and bordered sliced textures keep theirs).
    public override void FitToPixels()
    {
        base.FitToPixels();
        Texture texture = mainTexture;
        if (drawMode == DrawMode.Tiled || texture == null)
            return;
        if (drawMode != DrawMode.Stretched && drawMode != DrawMode.Filled && hasBorder)
            return;
        int w = texture.width;
        int h = texture.height;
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
            if (AloneInBatch())
            {
                mShader = value;
                drawBatch.shader = value;
                return;
            }
            RemoveFromPanel();
            mShader = value;
            mPremultiplied = -1;
            mMaterial = null;
            RequestRebuild();
        }
        get
        {
            if (mMaterial != null)
                return mMaterial.shader;
            if (mShader == null)
                mShader = Shader.Find(DefaultShaderName);
            return mShader;
        }
    }

    public override Texture mainTexture
    {
        set
        {
            if (mTexture == value)
                return;
            if (AloneInBatch())
            {
                mTexture = value;
                drawBatch.mainTexture = value;
                return;
            }
            RemoveFromPanel();
            mTexture = value;
            mPremultiplied = -1;
            RequestRebuild();
        }
        get
        {
            if (mTexture != null)
                return mTexture;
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
            mShader = null;
            mMaterial = value;
            mPremultiplied = -1;
            RequestRebuild();
        }
        get { return mMaterial; }
    }

    // A batch of its own, filled with this widget alone at its last upload, and no material of its own.
    private bool AloneInBatch()
    {
        return drawBatch != null && drawBatch.batchedWidgets == 1 && mMaterial == null;
    }

    // The rectangle less one texel on the right and top for an odd texture size, then the draw region.
    public override Vector4 drawingRect
    {
        get
        {
            Vector2 p = pivotOffset;
            float x0 = -p.x * width;
            float y0 = -p.y * height;
            float x1 = x0 + width;
            float y1 = y0 + height;
            if (mTexture != null && drawMode != DrawMode.Tiled)
            {
                int w = mTexture.width;
                int h = mTexture.height;
                float pr = 0;
                float pt = 0;
                float sx = 1;
                float sy = 1;
                if (w > 0 && h > 0 && (drawMode == DrawMode.Stretched || drawMode == DrawMode.Filled))
                {
                    if ((w & 1) == 1)
                        pr = 1;
                    if ((h & 1) == 1)
                        pt = 1;
                    sx = (1f / w) * width;
                    sy = (1f / h) * height;
                }
                if (mirror == Mirror.MirrorX || mirror == Mirror.MirrorBoth)
                    x0 += pr * sx;
                else
                    x1 -= pr * sx;
                if (mirror == Mirror.MirrorY || mirror == Mirror.MirrorBoth)
                    y0 += pt * sy;
                else
                    y1 -= pt * sy;
            }
            float bx = mFixedAspect ? 0 : mBorder.x + mBorder.z;
            float by = mFixedAspect ? 0 : mBorder.y + mBorder.w;
            Vector4 d = drawRegion;
            return new Vector4(Mathf.Lerp(x0, x1 - bx, d.x), Mathf.Lerp(y0, y1 - by, d.y), Mathf.Lerp(x0 + bx, x1, d.z),
                Mathf.Lerp(y0 + by, y1, d.w));
        }
    }

    // Only a material can be premultiplied: a shader alone never is.
    public override bool premultipliedAlpha
    {
        get
        {
            if (mPremultiplied == -1)
            {
                Material m = mMaterial;
                mPremultiplied = m != null && m.shader != null &&
                    m.shader.name.Contains(UISpriteAtlas.PremultipliedMarker) ? 1 : 0;
            }
            return mPremultiplied == 1;
        }
    }

    public Rect uvRect
    {
        get { return mUVRect; }
        set
        {
            if (mUVRect == value)
                return;
            mUVRect = value;
            RequestRebuild();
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
}

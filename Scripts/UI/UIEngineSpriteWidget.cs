using NerraEngine;

// An image widget that draws an engine sprite: the sprite's rectangle of its texture, filled by the
// widget's draw mode.
public class UIEngineSpriteWidget : UIImageWidget
{
    [SerializeField]
    private Sprite mSprite;

    public Sprite sprite2D
    {
        get { return mSprite; }
        set
        {
            if (mSprite == value)
                return;
            mSprite = value;
            RequestRebuild();
        }
    }

    public override Texture mainTexture
    {
        get { return mSprite != null ? mSprite.texture : null; }
    }

    // The sprite's own size in pixels, in even pixels.
    public virtual void MakePixelPerfect()
    {
        if (mSprite == null || drawMode == DrawMode.Tiled)
            return;
        Rect r = mSprite.textureRect;
        int w = Mathf.RoundToInt(pixelScale * r.width);
        int h = Mathf.RoundToInt(pixelScale * r.height);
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
        if (texture == null)
            return;
        // The sprite's rectangle counts from the texture's bottom left, as texture coordinates do.
        Rect r = mSprite.textureRect;
        float w = texture.width;
        float h = texture.height;
        Rect outer = new Rect(r.x / w, r.y / h, r.width / w, r.height / h);
        FillByMode(positions, texCoords, colors, outer, outer);
    }
}

using System;
using NerraEngine;

// A run of characters that a bitmap font draws as one sprite of its atlas. The sprite and the metrics
// taken from it are cached until Invalidate; a symbol whose sprite is missing stays unresolved, so the
// next Resolve looks for it again.
[Serializable]
public class BitmapFontSymbol
{
    public string characters;

    public string symbolSprite;

    [NonSerialized]
    private UISpriteData sprite;

    [NonSerialized]
    private bool valid;

    [NonSerialized]
    private int cachedLength;

    [NonSerialized]
    private int mDrawOffsetX;

    [NonSerialized]
    private int mDrawOffsetY;

    [NonSerialized]
    private int mWidth;

    [NonSerialized]
    private int mHeight;

    [NonSerialized]
    private int mPenAdvance;

    [NonSerialized]
    private Rect mTextureRect;

    public int length
    {
        get
        {
            if (cachedLength == 0 && characters != null)
                cachedLength = characters.Length;
            return cachedLength;
        }
    }

    public int drawOffsetX
    {
        get { return mDrawOffsetX; }
    }

    public int drawOffsetY
    {
        get { return mDrawOffsetY; }
    }

    public int width
    {
        get { return mWidth; }
    }

    public int height
    {
        get { return mHeight; }
    }

    public int penAdvance
    {
        get { return mPenAdvance; }
    }

    public Rect textureRect
    {
        get { return mTextureRect; }
    }

    // A renamed sequence is measured again too.
    public void Invalidate()
    {
        valid = false;
        cachedLength = 0;
    }

    // Whether the symbol has its sprite in the atlas (and the atlas a texture to take coordinates from).
    public bool Resolve(UISpriteAtlas atlas)
    {
        if (atlas == null)
            return false;
        if (!valid)
        {
            if (string.IsNullOrEmpty(symbolSprite))
                return false;
            sprite = atlas.GetSprite(symbolSprite);
            if (sprite != null)
            {
                Texture texture = atlas.GetTexture();
                if (texture == null)
                {
                    sprite = null;
                }
                else
                {
                    mTextureRect = UIMath.PixelRectToUV(new Rect(sprite.x, sprite.y, sprite.width, sprite.height),
                        texture.width, texture.height);
                    mDrawOffsetX = sprite.paddingLeft;
                    mDrawOffsetY = sprite.paddingTop;
                    mWidth = sprite.width;
                    mHeight = sprite.height;
                    mPenAdvance = sprite.width + sprite.paddingLeft + sprite.paddingRight;
                    valid = true;
                }
            }
        }
        return sprite != null;
    }
}

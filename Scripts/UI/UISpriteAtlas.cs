using System;
using System.Collections.Generic;
using NerraEngine;

// A sprite of an atlas saved in the older layout: rectangles in pixels or texture coordinates with rows
// counted down from the top, paddings as fractions of the outer size.
[Serializable]
public class UILegacySprite
{
    public string name = "Sprite";
    public Rect outer = new Rect(0, 0, 1, 1);
    public Rect inner = new Rect(0, 0, 1, 1);
    public bool rotated;
    public float paddingLeft;
    public float paddingRight;
    public float paddingTop;
    public float paddingBottom;

    public bool HasPadding()
    {
        return paddingLeft != 0 || paddingRight != 0 || paddingTop != 0 || paddingBottom != 0;
    }
}

// A texture atlas: a material whose main texture holds many sprites, and the sprite records that cut it.
// Sprites are found by name through an index rebuilt whenever the list's length changed. An atlas with a
// replacement hands every query and change on to it, so that its users draw from the replacement.
public class UISpriteAtlas : MonoBehaviour
{
    public enum LegacyCoordinates
    {
        Pixels = 0,
        TexCoords = 1,
    }

    [SerializeField]
    private Material material;

    [SerializeField]
    private List<UISpriteData> sprites = new List<UISpriteData>();

    [SerializeField]
    private UISpriteAtlas replacement;

    [SerializeField]
    private List<UILegacySprite> legacySprites = new List<UILegacySprite>();

    [NonSerialized]
    private Dictionary<string, int> spriteIndex = new Dictionary<string, int>();

    // The size of one texel in widget pixels.
    [SerializeField]
    private float pixelSize = 1;

    [SerializeField]
    private LegacyCoordinates legacyCoordinates = LegacyCoordinates.Pixels;

    // -1 not known yet, 0 no, 1 yes.
    [NonSerialized]
    private int premultiplied = -1;

    private static Comparison<UISpriteData> nameOrder;

    public const string PremultipliedMarker = "Premultiplied";
    public const string ReplacementLoopText =
        "The atlas replacement is refused: its chain of replacements leads back to this atlas.";

    // Longer chains than this are taken for loops.
    private const int MaxReplacementChain = 256;

    public Material GetMaterial()
    {
        return replacement != null ? replacement.GetMaterial() : material;
    }

    // The first material comes silently and is taken as not premultiplied; a later one tells the users of
    // the atlas before and after the change.
    public void SetMaterial(Material value)
    {
        if (replacement != null)
        {
            replacement.SetMaterial(value);
            return;
        }
        if (material == null)
        {
            premultiplied = 0;
            material = value;
            return;
        }
        MarkChanged();
        premultiplied = -1;
        material = value;
        MarkChanged();
    }

    // Whether the material's shader blends premultiplied colours (its name says so).
    public bool IsPremultiplied()
    {
        if (replacement != null)
            return replacement.IsPremultiplied();
        if (premultiplied == -1)
        {
            Material m = GetMaterial();
            premultiplied = m != null && m.shader != null && m.shader.name.Contains(PremultipliedMarker) ? 1 : 0;
        }
        return premultiplied == 1;
    }

    // The list itself: callers that add or remove sprites change the atlas.
    public List<UISpriteData> GetSpriteList()
    {
        if (replacement != null)
            return replacement.GetSpriteList();
        if (sprites.Count == 0)
            Upgrade();
        return sprites;
    }

    public void SetSpriteList(List<UISpriteData> list)
    {
        if (replacement != null)
        {
            replacement.SetSpriteList(list);
            return;
        }
        sprites = list;
    }

    public Texture GetTexture()
    {
        if (replacement != null)
            return replacement.GetTexture();
        return material != null ? material.mainTexture : null;
    }

    public float GetPixelSize()
    {
        return replacement != null ? replacement.GetPixelSize() : pixelSize;
    }

    public void SetPixelSize(float value)
    {
        if (replacement != null)
        {
            replacement.SetPixelSize(value);
            return;
        }
        float clamped = Mathf.Clamp(value, 0.25f, 4);
        if (pixelSize == clamped)
            return;
        pixelSize = clamped;
        MarkChanged();
    }

    public UISpriteAtlas GetReplacement()
    {
        return replacement;
    }

    // Two atlases never point at each other: the back link is cleared. A replacement whose chain comes back
    // to this atlas would forward every call forever, so it is refused with an error.
    public void SetReplacement(UISpriteAtlas value)
    {
        if (value == this)
            value = null;
        if (replacement == value)
            return;
        if (value != null && value.replacement != this && ChainLoops(value))
        {
            Debug.LogError(ReplacementLoopText);
            return;
        }
        if (value != null && value.replacement == this)
            value.SetReplacement(null);
        if (replacement != null)
            MarkChanged();
        replacement = value;
        if (value != null)
            material = null;
        MarkChanged();
    }

    // Whether following the chain from start reaches this atlas or runs in a circle.
    private bool ChainLoops(UISpriteAtlas start)
    {
        UISpriteAtlas next = start;
        for (int steps = 0; next != null; ++steps)
        {
            if (next == this || steps >= MaxReplacementChain)
                return true;
            next = next.replacement;
        }
        return false;
    }

    public UISpriteData GetSprite(string name)
    {
        if (replacement != null)
            return replacement.GetSprite(name);
        if (string.IsNullOrEmpty(name))
            return null;
        if (sprites.Count == 0)
            Upgrade();
        if (sprites.Count == 0)
            return null;
        if (spriteIndex == null)
            spriteIndex = new Dictionary<string, int>();
        if (spriteIndex.Count != sprites.Count)
            RebuildIndex();
        int position;
        if (spriteIndex.TryGetValue(name, out position))
        {
            if (position >= 0 && position < sprites.Count)
                return sprites[position];
            RebuildIndex();
            return spriteIndex.TryGetValue(name, out position) ? sprites[position] : null;
        }
        for (int i = 0; i < sprites.Count; ++i)
        {
            UISpriteData sprite = sprites[i];
            if (sprite != null && !string.IsNullOrEmpty(sprite.name) && sprite.name == name)
            {
                RebuildIndex();
                return sprite;
            }
        }
        return null;
    }

    // A later sprite of the same name takes the name's slot.
    private void RebuildIndex()
    {
        spriteIndex.Clear();
        for (int i = 0; i < sprites.Count; ++i)
        {
            UISpriteData sprite = sprites[i];
            if (sprite != null && sprite.name != null)
                spriteIndex[sprite.name] = i;
        }
    }

    // This atlas's own list, in the culture-aware order of the current locale.
    public void SortByName()
    {
        if (nameOrder == null)
            nameOrder = (a, b) => string.Compare(a != null ? a.name : null, b != null ? b.name : null,
                StringComparison.CurrentCulture);
        sprites.Sort(nameOrder);
    }

    public BetterList<string> GetSpriteNames()
    {
        if (replacement != null)
            return replacement.GetSpriteNames();
        if (sprites.Count == 0)
            Upgrade();
        BetterList<string> names = new BetterList<string>();
        for (int i = 0; i < sprites.Count; ++i)
        {
            UISpriteData s = sprites[i];
            if (s != null && !string.IsNullOrEmpty(s.name))
                names.Add(s.name);
        }
        return names;
    }

    // A name equal to the match but for its case alone; else every name holding all its words, whatever
    // their case.
    public BetterList<string> GetSpriteNames(string match)
    {
        if (replacement != null)
            return replacement.GetSpriteNames(match);
        if (string.IsNullOrEmpty(match))
            return GetSpriteNames();
        if (sprites.Count == 0)
            Upgrade();
        BetterList<string> names = new BetterList<string>();
        for (int i = 0; i < sprites.Count; ++i)
        {
            UISpriteData s = sprites[i];
            if (s != null && !string.IsNullOrEmpty(s.name) &&
                string.Equals(match, s.name, StringComparison.OrdinalIgnoreCase))
            {
                names.Add(s.name);
                return names;
            }
        }
        string[] keywords = match.Split(new[] { ' ' }, StringSplitOptions.RemoveEmptyEntries);
        for (int k = 0; k < keywords.Length; ++k)
            keywords[k] = keywords[k].ToLower();
        for (int i = 0; i < sprites.Count; ++i)
        {
            UISpriteData s = sprites[i];
            if (s == null || string.IsNullOrEmpty(s.name))
                continue;
            string lower = s.name.ToLower();
            bool all = true;
            for (int k = 0; k < keywords.Length && all; ++k)
                all = lower.Contains(keywords[k]);
            if (all)
                names.Add(s.name);
        }
        return names;
    }

    public bool References(UISpriteAtlas other)
    {
        if (other == null)
            return false;
        if (other == this)
            return true;
        return replacement != null && replacement.References(other);
    }

    public static bool CheckIfRelated(UISpriteAtlas a, UISpriteAtlas b)
    {
        if (a == null || b == null)
            return false;
        return a == b || a.References(b) || b.References(a);
    }

    // Tells everything drawing from this atlas, or from one related to it, to take it up anew: sprite
    // widgets, font assets and the labels printing with those fonts.
    public void MarkChanged()
    {
        if (replacement != null)
            replacement.MarkChanged();
        UISpriteWidget[] widgets = UITools.FindAllOfType<UISpriteWidget>();
        for (int i = 0; i < widgets.Length; ++i)
        {
            UISpriteWidget w = widgets[i];
            UISpriteAtlas used = w.atlas;
            if (CheckIfRelated(this, used))
            {
                w.atlas = null;
                w.atlas = used;
            }
        }
        // Font assets too, loaded or not.
        NerraEngine.Object[] fonts = Resources.FindObjectsOfTypeAll(typeof(UIFontAsset));
        for (int i = 0; fonts != null && i < fonts.Length; ++i)
        {
            UIFontAsset font = fonts[i] as UIFontAsset;
            if (font == null)
                continue;
            UISpriteAtlas used = font.atlas;
            if (CheckIfRelated(this, used))
            {
                font.atlas = null;
                font.atlas = used;
            }
        }
        UITextWidget[] labels = UITools.FindAllOfType<UITextWidget>();
        for (int i = 0; i < labels.Length; ++i)
        {
            UIFontAsset font = labels[i].bitmapFont;
            if (font != null && CheckIfRelated(this, font.atlas))
            {
                labels[i].SetFontAsset(null);
                labels[i].SetFontAsset(font);
            }
        }
    }

    // Converts the sprites of the older layout once; false when there was nothing to convert.
    public bool Upgrade()
    {
        if (replacement != null)
            return replacement.Upgrade();
        if (sprites.Count != 0 || legacySprites.Count == 0 || material == null)
            return false;
        Texture texture = material.mainTexture;
        int w = texture != null ? texture.width : 512;
        int h = texture != null ? texture.height : 512;
        for (int i = 0; i < legacySprites.Count; ++i)
        {
            UILegacySprite old = legacySprites[i];
            Rect outer = old.outer;
            Rect inner = old.inner;
            if (legacyCoordinates == LegacyCoordinates.TexCoords)
            {
                outer = UIMath.UVRectToPixels(outer, w, h, true);
                inner = UIMath.UVRectToPixels(inner, w, h, true);
            }
            UISpriteData s = new UISpriteData();
            s.name = old.name;
            s.x = Mathf.RoundToInt(outer.x);
            s.y = Mathf.RoundToInt(outer.y);
            s.width = Mathf.RoundToInt(outer.width);
            s.height = Mathf.RoundToInt(outer.height);
            s.paddingLeft = Mathf.RoundToInt(old.paddingLeft * outer.width);
            s.paddingRight = Mathf.RoundToInt(old.paddingRight * outer.width);
            s.paddingBottom = Mathf.RoundToInt(old.paddingBottom * outer.height);
            s.paddingTop = Mathf.RoundToInt(old.paddingTop * outer.height);
            // Rows count downwards: the top border lies at the rectangles' y, the bottom one at their far edge.
            s.borderLeft = Mathf.RoundToInt(inner.x - outer.x);
            s.borderRight = Mathf.RoundToInt((outer.x + outer.width) - (inner.x + inner.width));
            s.borderBottom = Mathf.RoundToInt((outer.y + outer.height) - (inner.y + inner.height));
            s.borderTop = Mathf.RoundToInt(inner.y - outer.y);
            sprites.Add(s);
        }
        legacySprites.Clear();
        return true;
    }
}

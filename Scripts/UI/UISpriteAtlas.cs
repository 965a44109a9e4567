using System.Collections.Generic;
using NerraEngine;

// A texture atlas: a material whose main texture holds many sprites, and the sprite records that cut it.
// Sprites are found by name through an index rebuilt whenever the list's length changed.
public class UISpriteAtlas : MonoBehaviour
{
    [SerializeField]
    private Material material;

    [SerializeField]
    private List<UISpriteData> sprites = new List<UISpriteData>();

    // The size of one texel in widget pixels.
    [SerializeField]
    private float pixelSize = 1;

    private const string PremultipliedMarker = "Premultiplied";

    [System.NonSerialized]
    private Dictionary<string, int> spriteIndex = new Dictionary<string, int>();

    public Material GetMaterial()
    {
        return material;
    }

    public void SetMaterial(Material value)
    {
        material = value;
    }

    // The list itself: callers that add or remove sprites change the atlas.
    public List<UISpriteData> GetSpriteList()
    {
        return sprites;
    }

    // Whether the material's shader blends premultiplied colours (its name says so).
    public bool IsPremultiplied()
    {
        return material != null && material.shader != null && material.shader.name.Contains(PremultipliedMarker);
    }

    public Texture GetTexture()
    {
        return material != null ? material.mainTexture : null;
    }

    public float GetPixelSize()
    {
        return pixelSize;
    }

    public void SetPixelSize(float value)
    {
        pixelSize = Mathf.Clamp(value, 0.25f, 4);
    }

    public UISpriteData GetSprite(string name)
    {
        if (string.IsNullOrEmpty(name) || sprites.Count == 0)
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
}

using System;
using NerraEngine;

// Shows one named sprite of a UI atlas on an ordinary mesh renderer: the renderer gets a material of its own
// (made once) whose main texture is the atlas's and whose texture scale and offset pick the sprite's
// rectangle; further renderers can share that material.
public class AtlasSpriteMaterial : MonoBehaviour
{
    public const string MainTextureProperty = SpriteSheetAnimator.MainTextureProperty;

    [NonSerialized] public Renderer CachedRenderer;
    public Shader SpriteShader;
    public UISpriteAtlas Atlas;
    public string SpriteName;
    public Renderer[] SharedRenderers;
    [NonSerialized] public Material OwnMaterial;

    void Start()
    {
        ApplyShader(SpriteShader);
        ApplyAtlas(Atlas);
        ApplySprite(SpriteName);
        ShareMaterial();
    }

    public Renderer GetRenderer()
    {
        if (CachedRenderer == null)
            CachedRenderer = renderer;
        return CachedRenderer;
    }

    public void SetShader(Shader shader)
    {
        if (shader == null || shader == SpriteShader)
            return;
        SpriteShader = shader;
        ApplyShader(shader);
    }

    public void SetAtlas(UISpriteAtlas atlas)
    {
        if (atlas == null || atlas == Atlas)
            return;
        Atlas = atlas;
        ApplyAtlas(atlas);
    }

    // The name is kept only when it could be shown.
    public void SetSprite(string name)
    {
        if (name == null || name == SpriteName)
            return;
        if (ApplySprite(name))
            SpriteName = name;
    }

    // The first shader makes the own material; a later one changes the shader of the renderer's current
    // shared material in place.
    public void ApplyShader(Shader shader)
    {
        if (shader == null)
            return;
        if (OwnMaterial == null)
        {
            OwnMaterial = new Material(shader);
            GetRenderer().sharedMaterial = OwnMaterial;
        }
        else
        {
            GetRenderer().sharedMaterial.shader = shader;
        }
    }

    public void ApplyAtlas(UISpriteAtlas atlas)
    {
        if (atlas == null)
            return;
        GetRenderer().sharedMaterial.mainTexture = atlas.GetTexture();
    }

    // The sprite's rectangle (y from the top of the texture) as the main texture's scale and offset.
    public bool ApplySprite(string name)
    {
        if (name == null || Atlas == null)
            return false;
        UISpriteData sprite = Atlas.GetSprite(name);
        if (sprite == null)
            return false;
        Material material = GetRenderer().sharedMaterial;
        Texture texture = material.mainTexture;
        if (texture == null)
            return false;
        float tw = texture.width;
        float th = texture.height;
        material.SetTextureScale(MainTextureProperty, new Vector2(sprite.width / tw, sprite.height / th));
        int bottom = sprite.y + sprite.height;
        material.SetTextureOffset(MainTextureProperty, new Vector2(sprite.x / tw, 1.0f - bottom / th));
        return true;
    }

    public void ShareMaterial()
    {
        if (OwnMaterial == null || SharedRenderers == null)
            return;
        for (int i = 0; i < SharedRenderers.Length; ++i)
        {
            if (SharedRenderers[i] != null)
                SharedRenderers[i].sharedMaterial = OwnMaterial;
        }
    }
}

using NerraEngine;

// The base of the camera image effects: probes the device for what an effect needs, turns shaders into the
// effect's own materials (kept while their shader stays the same), switches the effect off with a log entry
// when the device or a shader cannot run it, and paints one-texel frames. An effect overrides
// ValidateResources; its "OnRenderImage" calls it first and only copies the image when it answers false.
public class ImageEffectBase : MonoBehaviour
{
    protected bool hdrTexturesSupported;
    protected bool computeSupported;
    protected bool effectSupported;

    // Render-texture format codes the effects ask the device about.
    protected const int kDepthFormat = 1;
    protected const int kHDRFormat = 2;

    public ImageEffectBase()
    {
        hdrTexturesSupported = true;
        computeSupported = false;
        effectSupported = true;
    }

    public virtual void DrawTexelBorder(RenderTexture destination, Material material)
    {
        ImageEffectDrawing.DrawBorderQuads(destination, material);
    }

    public virtual void MarkUnsupported()
    {
        enabled = false;
        effectSupported = false;
    }

    public virtual bool ReportLegacyShader(Shader shader)
    {
        Debug.Log("The shader " + shader + " on the image effect " + this +
                  " is a legacy version; the effect expects its current shader.");
        if (!shader.isSupported)
            MarkUnsupported();
        return false;
    }

    public virtual void LogAutoDisabled()
    {
        Debug.LogWarning("The image effect " + this + " has been disabled as it is not supported on this platform.");
    }

    public virtual bool IsComputeSupported()
    {
        return computeSupported;
    }

    public virtual bool VerifySupport(bool needsDepth, bool needsHDR)
    {
        if (!VerifySupport(needsDepth))
            return false;
        if (needsHDR && !hdrTexturesSupported)
        {
            MarkUnsupported();
            return false;
        }
        return true;
    }

    public virtual bool VerifySupport(bool needsDepth)
    {
        effectSupported = true;
        hdrTexturesSupported = SystemInfo.SupportsRenderTextureFormat(kHDRFormat);
        computeSupported = SystemInfo.graphicsShaderLevel >= 50 && SystemInfo.supportsComputeShaders;
        if (!SystemInfo.supportsImageEffects || !SystemInfo.supportsRenderTextures)
        {
            MarkUnsupported();
            return false;
        }
        if (needsDepth && !SystemInfo.SupportsRenderTextureFormat(kDepthFormat))
        {
            MarkUnsupported();
            return false;
        }
        if (needsDepth)
        {
            Camera view = camera;
            view.depthTextureMode = view.depthTextureMode | DepthTextureMode.Depth;
        }
        return true;
    }

    protected virtual void Start()
    {
        ValidateResources();
    }

    public virtual bool ValidateResources()
    {
        Debug.LogWarning("The image effect " + this +
                         " should check its own resources: it has to override ValidateResources.");
        return effectSupported;
    }

    public virtual bool VerifySupport()
    {
        return VerifySupport(false);
    }

    protected virtual void OnEnable()
    {
        effectSupported = true;
    }

    public virtual Material CreateMaterialQuietly(Shader shader, Material material)
    {
        if (!shader)
        {
            Debug.Log(MissingShaderText());
            return null;
        }
        if (material && material.shader == shader && shader.isSupported)
            return material;
        if (!shader.isSupported)
            return null;
        return MakeMaterial(shader);
    }

    public virtual Material PrepareMaterial(Shader shader, Material material)
    {
        if (!shader)
        {
            Debug.Log(MissingShaderText());
            enabled = false;
            return null;
        }
        if (shader.isSupported && material && material.shader == shader)
            return material;
        if (!shader.isSupported)
        {
            MarkUnsupported();
            Debug.Log("The shader " + shader + " on the image effect " + this + " is not supported on this platform.");
            return null;
        }
        return MakeMaterial(shader);
    }

    string MissingShaderText()
    {
        return "A shader is missing on the image effect " + this + ".";
    }

    // The material passed in is left alive: the effect or its owner may still use it.
    static Material MakeMaterial(Shader shader)
    {
        Material made = new Material(shader);
        if (!made)
            return null;
        made.hideFlags = HideFlags.DontSave;
        return made;
    }

    // A temporary without depth, read with bilinear filtering.
    protected static RenderTexture BilinearTemporary(int width, int height, RenderTextureFormat format)
    {
        RenderTexture made = RenderTexture.GetTemporary(width, height, 0, format);
        made.filterMode = FilterMode.Bilinear;
        return made;
    }

    // One iteration of a separable blur: the image through the material's pass firstPass, then firstPass + 1,
    // each into a bilinear temporary of its size and format; the image given is released, the result returned.
    protected static RenderTexture BlitPassPair(RenderTexture image, Material material, int firstPass)
    {
        for (int pass = firstPass; pass <= firstPass + 1; ++pass)
        {
            RenderTexture other = BilinearTemporary(image.width, image.height, image.format);
            Graphics.Blit(image, other, material, pass);
            RenderTexture.ReleaseTemporary(image);
            image = other;
        }
        return image;
    }

    // One step of a separable blur by offsets: the image through the material with its offsets (0, vertical),
    // then (horizontal, 0), each into a temporary of its size and format; the image given is released, the
    // result returned.
    protected static RenderTexture BlitSeparable(RenderTexture image, Material material, float vertical, float horizontal)
    {
        material.SetVector(EffectProperties.Offsets, new Vector4(0.0f, vertical, 0.0f, 0.0f));
        RenderTexture down = RenderTexture.GetTemporary(image.width, image.height, 0, image.format);
        Graphics.Blit(image, down, material);
        RenderTexture.ReleaseTemporary(image);
        material.SetVector(EffectProperties.Offsets, new Vector4(horizontal, 0.0f, 0.0f, 0.0f));
        RenderTexture across = RenderTexture.GetTemporary(image.width, image.height, 0, image.format);
        Graphics.Blit(down, across, material);
        RenderTexture.ReleaseTemporary(down);
        return across;
    }
}

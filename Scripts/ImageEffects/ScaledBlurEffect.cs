using NerraEngine;

// The pass pair of the scaled blur's iterations: 3-tap (passes 1 and 2) or box (3 and 4).
public enum ScaledBlurKind
{
    Standard = 0,
    Box = 1,
}

// Blurs the whole image: downsamples by a power of two, runs separable iterations whose offsets grow by one
// texel each, and stretches the result back with a plain blit.
public class ScaledBlurEffect : ImageEffectBase
{
    public Shader mainShader;
    public Material mainMaterial;
    public int blurDownsample;
    public float blurSpread;
    public int blurIterations;
    public ScaledBlurKind blurKind;

    public ScaledBlurEffect()
    {
        mainShader = null;
        mainMaterial = null;
        blurDownsample = 1;
        blurSpread = 3.0f;
        blurIterations = 2;
        blurKind = ScaledBlurKind.Standard;
    }

    public override bool ValidateResources()
    {
        VerifySupport(false);
        mainMaterial = PrepareMaterial(mainShader, mainMaterial);
        if (!effectSupported)
            LogAutoDisabled();
        return effectSupported;
    }

    void OnDisable()
    {
        if (mainMaterial)
            Object.DestroyImmediate(mainMaterial);
    }

    void OnRenderImage(RenderTexture source, RenderTexture destination)
    {
        if (!ValidateResources())
        {
            Graphics.Blit(source, destination);
            return;
        }
        float m = 1.0f / (1.0f * (1 << blurDownsample));
        mainMaterial.SetVector(EffectProperties.Offsets, new Vector4(blurSpread * m, -blurSpread * m, 0.0f, 0.0f));
        source.filterMode = FilterMode.Bilinear;
        // A side of 0 would be taken as the viewport's size.
        int width = Mathf.Max(1, source.width >> blurDownsample);
        int height = Mathf.Max(1, source.height >> blurDownsample);
        RenderTextureFormat format = source.format;
        RenderTexture reduced = BilinearTemporary(width, height, format);
        Graphics.Blit(source, reduced, mainMaterial, 0);
        int p = blurKind == ScaledBlurKind.Standard ? 0 : 2;
        for (int i = 0; i < blurIterations; ++i)
        {
            mainMaterial.SetVector(EffectProperties.Offsets, new Vector4(blurSpread * m + i, -blurSpread * m - i, 0.0f, 0.0f));
            reduced = BlitPassPair(reduced, mainMaterial, 1 + p);
        }
        Graphics.Blit(reduced, destination);
        RenderTexture.ReleaseTemporary(reduced);
    }
}

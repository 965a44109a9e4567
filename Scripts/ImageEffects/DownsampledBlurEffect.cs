using NerraEngine;

// Filters the image into a quarter- or half-size buffer, blurs it with a pass pair whose offset grows by one
// texel step per iteration, and blends the blurred buffer over the source.
public class DownsampledBlurEffect : ImageEffectBase
{
    public Shader mainShader;
    public Material mainMaterial;
    public float parameterZ;
    public float parameterW;
    public float blurSize;
    public int lowResolution;
    public int iterationCount;
    public int blurPassPair;

    public DownsampledBlurEffect()
    {
        mainShader = null;
        mainMaterial = null;
        parameterZ = 0.25f;
        parameterW = 0.75f;
        blurSize = 1.0f;
        lowResolution = 0;
        iterationCount = 1;
        blurPassPair = 0;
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
        int divider = lowResolution == 0 ? 4 : 2;
        float m = lowResolution == 0 ? 0.5f : 1.0f;
        mainMaterial.SetVector(EffectProperties.Parameter, new Vector4(blurSize * m, 0.0f, parameterZ, parameterW));
        source.filterMode = FilterMode.Bilinear;
        // A side of 0 would be taken as the viewport's size.
        int width = Mathf.Max(1, source.width / divider), height = Mathf.Max(1, source.height / divider);
        RenderTextureFormat format = source.format;
        RenderTexture reduced = BilinearTemporary(width, height, format);
        Graphics.Blit(source, reduced, mainMaterial, 1);
        int o = blurPassPair == 0 ? 0 : 2;
        for (int i = 0; i < iterationCount; ++i)
        {
            mainMaterial.SetVector(EffectProperties.Parameter, new Vector4(blurSize * m + i, 0.0f, parameterZ, parameterW));
            reduced = BlitPassPair(reduced, mainMaterial, 2 + o);
        }
        mainMaterial.SetTexture(EffectProperties.Blurred, reduced);
        Graphics.Blit(source, destination, mainMaterial, 0);
        RenderTexture.ReleaseTemporary(reduced);
    }
}

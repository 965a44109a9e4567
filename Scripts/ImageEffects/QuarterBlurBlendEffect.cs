using NerraEngine;

// Reduces the image to a quarter in two plain steps, blurs it once down and once across, and blends the
// blurred copy over the source with a strength and a bias.
public class QuarterBlurBlendEffect : ImageEffectBase
{
    public Material separableBlurMaterial;
    public Material compositeMaterial;
    public Shader separableBlurShader;
    public Shader compositeShader;
    public float blendStrength;
    public float blendBias;
    public float blurStep;

    const int kDefaultFormat = 7;

    public QuarterBlurBlendEffect()
    {
        separableBlurMaterial = null;
        compositeMaterial = null;
        separableBlurShader = null;
        compositeShader = null;
        blendStrength = 0.5f;
        blendBias = 0.0f;
        blurStep = 1.0f;
    }

    public override bool ValidateResources()
    {
        VerifySupport(false);
        compositeMaterial = PrepareMaterial(compositeShader, compositeMaterial);
        separableBlurMaterial = PrepareMaterial(separableBlurShader, separableBlurMaterial);
        if (!effectSupported)
            LogAutoDisabled();
        return effectSupported;
    }

    void OnRenderImage(RenderTexture source, RenderTexture destination)
    {
        if (!ValidateResources())
        {
            Graphics.Blit(source, destination);
            return;
        }
        RenderTextureFormat format = (RenderTextureFormat)kDefaultFormat;
        // A side of 0 would be taken as the viewport's size.
        int quarterWidth = Mathf.Max(1, source.width / 4), quarterHeight = Mathf.Max(1, source.height / 4);
        RenderTexture half = RenderTexture.GetTemporary(Mathf.Max(1, source.width / 2), Mathf.Max(1, source.height / 2), 0, format);
        Graphics.Blit(source, half);
        RenderTexture quarter = RenderTexture.GetTemporary(quarterWidth, quarterHeight, 0, format);
        Graphics.Blit(half, quarter);
        RenderTexture.ReleaseTemporary(half);
        RenderTexture across = BlitSeparable(quarter, separableBlurMaterial, blurStep * 1.0f / quarter.height,
                                             blurStep * 1.0f / quarterWidth);
        compositeMaterial.SetTexture(EffectProperties.Blurred, across);
        compositeMaterial.SetFloat(EffectProperties.Strength, blendStrength);
        compositeMaterial.SetFloat(EffectProperties.Bias, blendBias);
        Graphics.Blit(source, destination, compositeMaterial);
        RenderTexture.ReleaseTemporary(across);
    }
}

using NerraEngine;

// Runs a full-size prepass that reads the camera's depth, blurs a half-size copy of its result and blends the
// source with both.
public class MaskedBlurBlendEffect : ImageEffectBase
{
    public Shader separableBlurShader;
    public Material separableBlurMaterial;
    public Shader prepassShader;
    public Material prepassMaterial;
    public Shader compositeShader;
    public Material compositeMaterial;
    public float blendStrength;
    public int blurPassCount;
    public float blurStep;

    const float kBlurUnit = 0.001953125f;
    const int kDefaultFormat = 7;

    public MaskedBlurBlendEffect()
    {
        separableBlurShader = null;
        separableBlurMaterial = null;
        prepassShader = null;
        prepassMaterial = null;
        compositeShader = null;
        compositeMaterial = null;
        blendStrength = 0.5f;
        blurPassCount = 1;
        blurStep = 1.0f;
    }

    public override bool ValidateResources()
    {
        VerifySupport(true);
        separableBlurMaterial = PrepareMaterial(separableBlurShader, separableBlurMaterial);
        prepassMaterial = PrepareMaterial(prepassShader, prepassMaterial);
        compositeMaterial = PrepareMaterial(compositeShader, compositeMaterial);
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
        int width = source.width, height = source.height;
        float aspect = (float)width / (float)height;
        RenderTextureFormat format = (RenderTextureFormat)kDefaultFormat;
        // A side of 0 would be taken as the viewport's size.
        int halfWidth = Mathf.Max(1, width / 2), halfHeight = Mathf.Max(1, height / 2);
        RenderTexture full = RenderTexture.GetTemporary(width, height, 0, format);
        RenderTexture blurred = RenderTexture.GetTemporary(halfWidth, halfHeight, 0, format);
        Graphics.Blit(source, full, prepassMaterial);
        Graphics.Blit(full, blurred);
        for (int i = 0; i < blurPassCount; ++i)
            blurred = BlitSeparable(blurred, separableBlurMaterial, blurStep * kBlurUnit, blurStep * kBlurUnit / aspect);
        compositeMaterial.SetTexture(EffectProperties.FullSize, full);
        compositeMaterial.SetTexture(EffectProperties.Blurred, blurred);
        compositeMaterial.SetFloat(EffectProperties.Strength, blendStrength);
        Graphics.Blit(source, destination, compositeMaterial);
        RenderTexture.ReleaseTemporary(full);
        RenderTexture.ReleaseTemporary(blurred);
    }
}

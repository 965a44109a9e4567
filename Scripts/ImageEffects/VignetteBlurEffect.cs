using NerraEngine;

// Darkens the image towards its edges and mixes in a blurred half-size copy there (the first stage, when either
// amount is not 0), then always runs the lens-like composite pass into the destination.
public class VignetteBlurEffect : ImageEffectBase
{
    public Shader maskShader;
    public Material maskMaterial;
    public Shader blurShader;
    public Material blurMaterial;
    public Shader compositeShader;
    public Material compositeMaterial;
    public int compositeMode;
    public float maskIntensity;
    public float compositeStrength;
    public float compositeBias;
    public float edgeBlur;
    public float blurSpread;
    public float compositeLimit;
    public float compositeOffset;

    const float kBlurUnit = 1.0f / 512.0f;
    const float kSmallestNormal = 1.1754944e-38f;

    public VignetteBlurEffect()
    {
        maskShader = null;
        maskMaterial = null;
        blurShader = null;
        blurMaterial = null;
        compositeShader = null;
        compositeMaterial = null;
        compositeMode = 0;
        maskIntensity = 0.375f;
        compositeStrength = 0.2f;
        compositeBias = 0.5f;
        edgeBlur = 0.0f;
        blurSpread = 0.75f;
        compositeLimit = 0.25f;
        compositeOffset = 2.5f;
    }

    public override bool ValidateResources()
    {
        VerifySupport(false);
        maskMaterial = PrepareMaterial(maskShader, maskMaterial);
        blurMaterial = PrepareMaterial(blurShader, blurMaterial);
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
        RenderTextureFormat format = source.format;
        RenderTexture composed = null;
        RenderTexture half = null;
        if (Mathf.Abs(edgeBlur) > 0.0f || Mathf.Abs(maskIntensity) > 0.0f)
        {
            composed = RenderTexture.GetTemporary(width, height, 0, format);
            if (Mathf.Abs(edgeBlur) > 0.0f)
            {
                // A side of 0 would be taken as the viewport's size.
                int halfWidth = Mathf.Max(1, width / 2), halfHeight = Mathf.Max(1, height / 2);
                half = RenderTexture.GetTemporary(halfWidth, halfHeight, 0, format);
                Graphics.Blit(source, half, compositeMaterial, 0);
                float step = blurSpread * kBlurUnit;
                float aspect = (float)width / (float)height;
                for (int round = 0; round < 2; ++round)
                    half = BlitSeparable(half, blurMaterial, step, step / aspect);
            }
            maskMaterial.SetFloat(EffectProperties.Intensity, maskIntensity);
            maskMaterial.SetFloat(EffectProperties.BlurAmount, edgeBlur);
            maskMaterial.SetTexture(EffectProperties.Blurred, half);
            Graphics.Blit(source, composed, maskMaterial, 0);
        }
        compositeMaterial.SetFloat(EffectProperties.Strength, compositeStrength);
        compositeMaterial.SetFloat(EffectProperties.Bias, compositeBias);
        compositeMaterial.SetVector(EffectProperties.Offsets, new Vector4(-compositeOffset, compositeOffset, 0.0f, 0.0f));
        compositeMaterial.SetFloat(EffectProperties.InverseLimit, 1.0f / Mathf.Max(kSmallestNormal, compositeLimit));
        RenderTexture input = composed != null ? composed : source;
        input.wrapMode = TextureWrapMode.Clamp;
        Graphics.Blit(input, destination, compositeMaterial, compositeMode == 1 ? 2 : 1);
        if (composed != null)
            RenderTexture.ReleaseTemporary(composed);
        if (half != null)
            RenderTexture.ReleaseTemporary(half);
    }
}

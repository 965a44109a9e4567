using NerraEngine;

// The simpler glow: two downsampling steps to a quarter, the bright parts masked out and blurred in three
// quarter buffers used in turn (each discarded once read), optional ghosts or streaks, blended over the source.
public class GlowFlareBasicEffect : ImageEffectBase
{
    public Texture flareMaskTexture;
    public Shader flareShader;
    public Material flareMaterial;
    public Shader vignetteShader;
    public Material vignetteMaterial;
    public Shader blurShader;
    public Material blurMaterial;
    public Shader addShader;
    public Material addMaterial;
    public Shader blendShader;
    public Material blendMaterial;
    public Shader streakShader;
    public Material streakMaterial;
    public Shader brightShader;
    public Material brightMaterial;
    public int finalBlendPass;
    public GlowHdrMode hdrMode;
    public bool useHdr;
    public float spreadWidth;
    public float brightMaskAmount;
    public float glowIntensity;
    public float glowThreshold;
    public int glowBlurPasses;
    public bool flaresOn;
    public int streakBlurPasses;
    public FlareStyle flareStyle;
    public float streakStretch;
    public float flareIntensity;
    public float flareThreshold;
    public Color flareTintA;
    public Color flareTintB;
    public Color flareTintC;
    public Color flareTintD;

    const int kHDRFinalPass = 1;
    const int kLDRFormat = 7;

    public GlowFlareBasicEffect()
    {
        flareMaskTexture = null;
        flareShader = null;
        flareMaterial = null;
        vignetteShader = null;
        vignetteMaterial = null;
        blurShader = null;
        blurMaterial = null;
        addShader = null;
        addMaterial = null;
        blendShader = null;
        blendMaterial = null;
        streakShader = null;
        streakMaterial = null;
        brightShader = null;
        brightMaterial = null;
        finalBlendPass = 1;
        hdrMode = GlowHdrMode.Auto;
        useHdr = false;
        spreadWidth = 1.5f;
        brightMaskAmount = 0.5f;
        glowIntensity = 1.0f;
        glowThreshold = 0.5f;
        glowBlurPasses = 2;
        flaresOn = false;
        streakBlurPasses = 2;
        flareStyle = FlareStyle.Streaks;
        streakStretch = 3.5f;
        flareIntensity = 1.0f;
        flareThreshold = 0.3f;
        flareTintA = new Color(0.4f, 0.4f, 0.8f, 0.75f);
        flareTintB = new Color(0.4f, 0.8f, 0.8f, 0.75f);
        flareTintC = new Color(0.8f, 0.4f, 0.8f, 0.75f);
        flareTintD = new Color(0.8f, 0.4f, 0.0f, 0.75f);
    }

    public override bool ValidateResources()
    {
        VerifySupport(false);
        blendMaterial = PrepareMaterial(blendShader, blendMaterial);
        flareMaterial = PrepareMaterial(flareShader, flareMaterial);
        vignetteMaterial = PrepareMaterial(vignetteShader, vignetteMaterial);
        blurMaterial = PrepareMaterial(blurShader, blurMaterial);
        addMaterial = PrepareMaterial(addShader, addMaterial);
        streakMaterial = PrepareMaterial(streakShader, streakMaterial);
        brightMaterial = PrepareMaterial(brightShader, brightMaterial);
        if (!effectSupported)
            LogAutoDisabled();
        return effectSupported;
    }

    // (t, 1 / (1 - t)) outside HDR: t = 1 hands over an infinity, as computed.
    void ExtractBrightMasked(float threshold, float maskAmount, RenderTexture from, RenderTexture to)
    {
        brightMaterial.SetVector(EffectProperties.Threshold,
                                 new Vector4(threshold, useHdr ? 1.0f : 1.0f / (1.0f - threshold), 0, 0));
        brightMaterial.SetFloat(EffectProperties.BrightMask, maskAmount);
        Graphics.Blit(from, to, brightMaterial);
    }

    void MaskFlaresBasic(float amount, RenderTexture from, RenderTexture to)
    {
        if (flareMaskTexture)
        {
            blendMaterial.SetTexture(EffectProperties.SecondTexture, flareMaskTexture);
            Graphics.Blit(from, to, blendMaterial, 3);
        }
        else
        {
            vignetteMaterial.SetFloat(EffectProperties.VignetteAmount, amount);
            Graphics.Blit(from, to, vignetteMaterial);
        }
    }

    void TintFlaresBasic(RenderTexture from, RenderTexture to)
    {
        GlowFlareEffect.SetTints(flareMaterial, flareTintA, flareTintB, flareTintC, flareTintD, flareIntensity);
        Graphics.Blit(from, to, flareMaterial);
    }

    void AddOntoBasic(float intensity, RenderTexture from, RenderTexture to)
    {
        addMaterial.SetFloat(EffectProperties.Intensity, intensity);
        Graphics.Blit(from, to, addMaterial);
    }

    void Blur(Vector4 offsets, RenderTexture from, RenderTexture to)
    {
        blurMaterial.SetVector(EffectProperties.Offsets, offsets);
        Graphics.Blit(from, to, blurMaterial);
        from.DiscardContents();
    }

    void Streak(int pass, RenderTexture from, RenderTexture to)
    {
        Graphics.Blit(from, to, streakMaterial, pass);
        from.DiscardContents();
    }

    void OnRenderImage(RenderTexture source, RenderTexture destination)
    {
        if (!ValidateResources())
        {
            Graphics.Blit(source, destination);
            return;
        }
        useHdr = GlowFlareEffect.DecideHdr(hdrMode, source, camera, hdrTexturesSupported);
        int finalPass = useHdr ? kHDRFinalPass : finalBlendPass;
        RenderTextureFormat format = (RenderTextureFormat)(useHdr ? kHDRFormat : kLDRFormat);
        int quarterWidth = source.width / 4, quarterHeight = source.height / 4;
        float aspect = (float)source.width / (float)source.height;
        const float kBase = GlowFlareEffect.kBase;

        RenderTexture half = RenderTexture.GetTemporary(source.width / 2, source.height / 2, 0, format);
        RenderTexture a = RenderTexture.GetTemporary(quarterWidth, quarterHeight, 0, format);
        RenderTexture b = RenderTexture.GetTemporary(quarterWidth, quarterHeight, 0, format);
        RenderTexture c = RenderTexture.GetTemporary(quarterWidth, quarterHeight, 0, format);
        Graphics.Blit(source, half, blendMaterial, 2);
        Graphics.Blit(half, a, blendMaterial, 2);
        RenderTexture.ReleaseTemporary(half);

        ExtractBrightMasked(glowThreshold, brightMaskAmount, a, b);
        a.DiscardContents();

        if (glowBlurPasses < 1)
            glowBlurPasses = 1;
        for (int i = 0; i < glowBlurPasses; ++i)
        {
            float spread = (1.0f + i * 0.5f) * spreadWidth;
            Blur(new Vector4(0, spread * kBase, 0, 0), i == 0 ? b : a, c);
            Blur(new Vector4(spread / aspect * kBase, 0, 0, 0), c, a);
        }

        if (flaresOn)
        {
            if (flareStyle == FlareStyle.Ghosts)
            {
                ExtractBrightMasked(flareThreshold, 0.0f, a, c);
                a.DiscardContents();
                MaskFlaresBasic(0.975f, c, b);
                c.DiscardContents();
                TintFlaresBasic(b, a);
                b.DiscardContents();
            }
            else
            {
                streakMaterial.SetVector(EffectProperties.ThresholdPair,
                                         new Vector4(flareThreshold, 1.0f / (1.0f - flareThreshold), 0, 0));
                streakMaterial.SetVector(EffectProperties.StreakTint,
                                         GlowFlareEffect.Scaled(flareTintA, flareTintA.a * flareIntensity));
                Streak(2, c, b);
                Streak(3, b, c);
                streakMaterial.SetVector(EffectProperties.Offsets, new Vector4(streakStretch / aspect * kBase, 0, 0, 0));
                streakMaterial.SetFloat(EffectProperties.Stretch, streakStretch);
                Streak(1, c, b);
                streakMaterial.SetFloat(EffectProperties.Stretch, streakStretch * 2.0f);
                Streak(1, b, c);
                streakMaterial.SetFloat(EffectProperties.Stretch, streakStretch * 4.0f);
                Streak(1, c, b);
                for (int i = 0; i < streakBlurPasses; ++i)
                {
                    Vector4 offsets = new Vector4(streakStretch * 2.0f / aspect * kBase, 0, 0, 0);
                    Blur(offsets, b, c);
                    Blur(offsets, c, b);
                }
                if (flareStyle == FlareStyle.Streaks)
                {
                    AddOntoBasic(1.0f, b, a);
                    b.DiscardContents();
                }
                else
                {
                    MaskFlaresBasic(1.0f, b, c);
                    b.DiscardContents();
                    TintFlaresBasic(c, b);
                    c.DiscardContents();
                    AddOntoBasic(1.0f, b, a);
                    b.DiscardContents();
                }
            }
        }

        blendMaterial.SetFloat(EffectProperties.Intensity, glowIntensity);
        blendMaterial.SetTexture(EffectProperties.SecondTexture, source);
        Graphics.Blit(a, destination, blendMaterial, finalPass);
        RenderTexture.ReleaseTemporary(a);
        RenderTexture.ReleaseTemporary(b);
        RenderTexture.ReleaseTemporary(c);
    }
}

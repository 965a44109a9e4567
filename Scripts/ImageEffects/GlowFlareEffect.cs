using NerraEngine;

// When the glow effects work in the HDR format.
public enum GlowHdrMode
{
    Auto = 0,
    On = 1,
    Off = 2,
}

public enum GlowQuality
{
    Fast = 0,
    Full = 1,
}

// The lens flares made from the blurred bright image; any value but the first two is Both.
public enum FlareStyle
{
    Ghosts = 0,
    Streaks = 1,
    Both = 2,
}

// Glow: the bright parts of the image at a quarter of its size, blurred with a growing separable spread,
// optionally with mirrored ghosts or stretched streaks made from them, blended over the source; in the HDR
// format when the camera renders HDR.
public class GlowFlareEffect : ImageEffectBase
{
    public Texture flareMaskTexture;
    public Shader flareShader;
    public Material flareMaterial;
    public Shader blendShader;
    public Material blendMaterial;
    public Shader blurShader;
    public Material blurMaterial;
    public Shader brightShader;
    public Material brightMaterial;
    public int finalBlendPass;
    public GlowHdrMode hdrMode;
    public bool useHdr;
    public float spreadWidth;
    public GlowQuality glowQuality;
    public float glowIntensity;
    public float glowThreshold;
    public Color glowThresholdTint;
    public int glowBlurPasses;
    public int streakBlurPasses;
    public float flareAngle;
    public FlareStyle flareStyle;
    public float streakStretch;
    public float flareIntensity;
    public float flareThreshold;
    public float flareSaturation;
    public Color flareTintA;
    public Color flareTintB;
    public Color flareTintC;
    public Color flareTintD;

    public const float kBase = 1.0f / 512.0f;
    public const float kTiny = 1.1754944e-38f;
    const int kHDRFinalPass = 1;
    const int kLDRFormat = 7;

    public GlowFlareEffect()
    {
        flareMaskTexture = null;
        flareShader = null;
        flareMaterial = null;
        blendShader = null;
        blendMaterial = null;
        blurShader = null;
        blurMaterial = null;
        brightShader = null;
        brightMaterial = null;
        finalBlendPass = 1;
        hdrMode = GlowHdrMode.Auto;
        useHdr = false;
        spreadWidth = 2.5f;
        glowQuality = GlowQuality.Full;
        glowIntensity = 0.5f;
        glowThreshold = 0.5f;
        glowThresholdTint = new Color(1, 1, 1, 1);
        glowBlurPasses = 2;
        streakBlurPasses = 2;
        flareAngle = 0.0f;
        flareStyle = FlareStyle.Streaks;
        streakStretch = 2.5f;
        flareIntensity = 0.0f;
        flareThreshold = 0.3f;
        flareSaturation = 0.75f;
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
        blurMaterial = PrepareMaterial(blurShader, blurMaterial);
        brightMaterial = PrepareMaterial(brightShader, brightMaterial);
        if (!effectSupported)
            LogAutoDisabled();
        return effectSupported;
    }

    // The frame's HDR decision (stored in useHdr); both glow effects decide alike.
    public static bool DecideHdr(GlowHdrMode mode, RenderTexture source, Camera view, bool hdrTexturesSupported)
    {
        bool hdr = mode == GlowHdrMode.Auto ? (int)source.format == kHDRFormat && view.hdr : mode == GlowHdrMode.On;
        return hdr && hdrTexturesSupported;
    }

    // A colour's channels times a factor, as the shaders' vector properties take it.
    public static Vector4 Scaled(Color colour, float factor)
    {
        return new Vector4(colour.r, colour.g, colour.b, colour.a) * factor;
    }

    // The four ghost tints times the flare intensity; both glow effects tint alike.
    public static void SetTints(Material flare, Color a, Color b, Color c, Color d, float intensity)
    {
        flare.SetVector(EffectProperties.TintA, Scaled(a, intensity));
        flare.SetVector(EffectProperties.TintB, Scaled(b, intensity));
        flare.SetVector(EffectProperties.TintC, Scaled(c, intensity));
        flare.SetVector(EffectProperties.TintD, Scaled(d, intensity));
    }

    public void ExtractBright(float threshold, RenderTexture from, RenderTexture to)
    {
        brightMaterial.SetVector(EffectProperties.Threshold, new Vector4(threshold, threshold, threshold, threshold));
        Graphics.Blit(from, to, brightMaterial, 0);
    }

    public void ExtractBrightTinted(Color threshold, RenderTexture from, RenderTexture to)
    {
        brightMaterial.SetVector(EffectProperties.Threshold, Scaled(threshold, 1.0f));
        Graphics.Blit(from, to, brightMaterial, 1);
    }

    public void AddOnto(float intensity, RenderTexture from, RenderTexture to)
    {
        blendMaterial.SetFloat(EffectProperties.Intensity, intensity);
        to.MarkRestoreExpected();
        Graphics.Blit(from, to, blendMaterial, 9);
    }

    public void TintFlares(RenderTexture from, RenderTexture to)
    {
        SetTints(flareMaterial, flareTintA, flareTintB, flareTintC, flareTintD, flareIntensity);
        to.MarkRestoreExpected();
        Graphics.Blit(from, to, flareMaterial);
    }

    public void MaskFlares(float amount, RenderTexture from, RenderTexture to)
    {
        if (flareMaskTexture)
        {
            blendMaterial.SetTexture(EffectProperties.SecondTexture, flareMaskTexture);
            to.MarkRestoreExpected();
            if (from == to)
                Graphics.Blit(null, to, blendMaterial, 7);
            else
                Graphics.Blit(from, to, blendMaterial, 3);
        }
        else if (from != to)
        {
            RenderTexture.active = to;
            GL.Clear(false, true, new Color(0, 0, 0, 1));
            Graphics.Blit(from, to);
        }
    }

    static void ClearOpaqueBlack(RenderTexture target)
    {
        RenderTexture.active = target;
        GL.Clear(false, true, new Color(0, 0, 0, 1));
    }

    void OnRenderImage(RenderTexture source, RenderTexture destination)
    {
        if (!ValidateResources())
        {
            Graphics.Blit(source, destination);
            return;
        }
        useHdr = DecideHdr(hdrMode, source, camera, hdrTexturesSupported);
        int finalPass = useHdr ? kHDRFinalPass : finalBlendPass;
        RenderTextureFormat format = (RenderTextureFormat)(useHdr ? kHDRFormat : kLDRFormat);
        int quarterWidth = source.width / 4, quarterHeight = source.height / 4;
        int halfWidth = source.width / 2, halfHeight = source.height / 2;
        float aspect = (float)source.width / (float)source.height;
        bool full = glowQuality != GlowQuality.Fast;

        RenderTexture quarter = RenderTexture.GetTemporary(quarterWidth, quarterHeight, 0, format);
        RenderTexture half = RenderTexture.GetTemporary(halfWidth, halfHeight, 0, format);
        if (full)
        {
            Graphics.Blit(source, half, blendMaterial, 2);
            RenderTexture step = RenderTexture.GetTemporary(quarterWidth, quarterHeight, 0, format);
            Graphics.Blit(half, step, blendMaterial, 2);
            Graphics.Blit(step, quarter, blendMaterial, 6);
            RenderTexture.ReleaseTemporary(step);
        }
        else
        {
            Graphics.Blit(source, half);
            Graphics.Blit(half, quarter, blendMaterial, 6);
        }
        RenderTexture.ReleaseTemporary(half);

        RenderTexture glow = RenderTexture.GetTemporary(quarterWidth, quarterHeight, 0, format);
        ExtractBrightTinted(glowThresholdTint * glowThreshold, quarter, glow);

        glowBlurPasses = Mathf.Clamp(glowBlurPasses, 1, 10);
        for (int i = 0; i < glowBlurPasses; ++i)
        {
            float spread = (1.0f + i * 0.25f) * spreadWidth;
            RenderTexture next = RenderTexture.GetTemporary(quarterWidth, quarterHeight, 0, format);
            blurMaterial.SetVector(EffectProperties.Offsets, new Vector4(0, spread * kBase, 0, 0));
            Graphics.Blit(glow, next, blurMaterial, 4);
            RenderTexture.ReleaseTemporary(glow);
            glow = next;
            next = RenderTexture.GetTemporary(quarterWidth, quarterHeight, 0, format);
            blurMaterial.SetVector(EffectProperties.Offsets, new Vector4(spread / aspect * kBase, 0, 0, 0));
            Graphics.Blit(glow, next, blurMaterial, 4);
            RenderTexture.ReleaseTemporary(glow);
            glow = next;
            if (!full)
                continue;
            if (i == 0)
            {
                ClearOpaqueBlack(quarter);
                Graphics.Blit(glow, quarter);
            }
            else
            {
                quarter.MarkRestoreExpected();
                Graphics.Blit(glow, quarter, blendMaterial, 10);
            }
        }
        if (full)
        {
            ClearOpaqueBlack(glow);
            Graphics.Blit(quarter, glow, blendMaterial, 6);
        }

        if (flareIntensity > kTiny)
            Flares(quarter, glow, aspect, full, format);

        blendMaterial.SetFloat(EffectProperties.Intensity, glowIntensity);
        blendMaterial.SetTexture(EffectProperties.SecondTexture, source);
        if (full)
        {
            RenderTexture up = RenderTexture.GetTemporary(halfWidth, halfHeight, 0, format);
            Graphics.Blit(glow, up);
            Graphics.Blit(up, destination, blendMaterial, finalPass);
            RenderTexture.ReleaseTemporary(up);
        }
        else
        {
            Graphics.Blit(glow, destination, blendMaterial, finalPass);
        }
        RenderTexture.ReleaseTemporary(quarter);
        RenderTexture.ReleaseTemporary(glow);
    }

    // Ghosts or streaks from the glow G, added back onto it; A is free working space of the same size.
    void Flares(RenderTexture a, RenderTexture g, float aspect, bool full, RenderTextureFormat format)
    {
        RenderTexture f = RenderTexture.GetTemporary(a.width, a.height, 0, format);
        if (flareStyle == FlareStyle.Ghosts)
        {
            ExtractBright(flareThreshold, g, f);
            if (full)
            {
                blurMaterial.SetVector(EffectProperties.Offsets, new Vector4(0, 1.5f / a.height, 0, 0));
                ClearOpaqueBlack(a);
                Graphics.Blit(f, a, blurMaterial, 4);
                blurMaterial.SetVector(EffectProperties.Offsets, new Vector4(1.5f / a.width, 0, 0, 0));
                ClearOpaqueBlack(f);
                Graphics.Blit(a, f, blurMaterial, 4);
            }
            MaskFlares(0.975f, f, f);
            TintFlares(f, g);
        }
        else
        {
            float x = Mathf.Cos(flareAngle), y = Mathf.Sin(flareAngle);
            float k = streakStretch / aspect * kBase;
            blurMaterial.SetVector(EffectProperties.Offsets, new Vector4(x, y, 0, 0));
            blurMaterial.SetVector(EffectProperties.ThresholdPair, new Vector4(flareThreshold, 1, 0, 0));
            blurMaterial.SetVector(EffectProperties.StreakTint, Scaled(flareTintA, flareTintA.a * flareIntensity));
            blurMaterial.SetFloat(EffectProperties.Saturation, flareSaturation);
            a.DiscardContents();
            Graphics.Blit(g, a, blurMaterial, 2);
            f.DiscardContents();
            Graphics.Blit(a, f, blurMaterial, 3);
            blurMaterial.SetVector(EffectProperties.Offsets, new Vector4(x * k, y * k, 0, 0));
            blurMaterial.SetFloat(EffectProperties.Stretch, streakStretch);
            a.DiscardContents();
            Graphics.Blit(f, a, blurMaterial, 1);
            blurMaterial.SetFloat(EffectProperties.Stretch, streakStretch * 2.0f);
            f.DiscardContents();
            Graphics.Blit(a, f, blurMaterial, 1);
            blurMaterial.SetFloat(EffectProperties.Stretch, streakStretch * 4.0f);
            a.DiscardContents();
            Graphics.Blit(f, a, blurMaterial, 1);
            for (int i = 0; i < streakBlurPasses; ++i)
            {
                float k2 = streakStretch * 2.0f / aspect * kBase;
                blurMaterial.SetVector(EffectProperties.Offsets, new Vector4(k2 * x, k2 * y, 0, 0));
                f.DiscardContents();
                Graphics.Blit(a, f, blurMaterial, 4);
                a.DiscardContents();
                Graphics.Blit(f, a, blurMaterial, 4);
            }
            if (flareStyle == FlareStyle.Streaks)
            {
                AddOnto(1.0f, a, g);
            }
            else
            {
                MaskFlares(1.0f, a, f);
                TintFlares(f, a);
                AddOnto(1.0f, a, g);
            }
        }
        RenderTexture.ReleaseTemporary(f);
    }
}

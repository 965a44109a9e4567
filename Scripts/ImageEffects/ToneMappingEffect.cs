using NerraEngine;

// The operators of the tone mapping, by what the effect does with them.
public enum ToneMappingType
{
    SimpleReinhard = 0,
    UserCurve = 1,
    Hable = 2,
    Photographic = 3,
    OptimizedHejlDawson = 4,
    AdaptiveReinhard = 5,
    AdaptiveReinhardAutoWhite = 6,
}

// Maps the camera's HDR image into displayable range: four fixed operators of one exposure, a user curve baked
// into a 256-texel lookup, and two adaptive operators that halve a square luminance buffer down to one texel and
// let a kept 1 x 1 render texture follow it from frame to frame.
public class ToneMappingEffect : ImageEffectBase
{
    public AnimationCurve remapCurve;
    private Texture2D curveTexture;
    public Shader mainShader;
    private Material mainMaterial;
    private RenderTexture adaptiveTexture;
    public ToneMappingType toneType;
    public int adaptiveTextureSize;
    public float exposureValue;
    public float adaptMiddle;
    public float adaptWhite;
    public float adaptSpeed;
    private int adaptiveFormat;

    const int kAdaptiveFormat = 13;
    const float kCurveStep = 0.003921569f;

    public ToneMappingEffect()
    {
        remapCurve = null;
        curveTexture = null;
        mainShader = null;
        mainMaterial = null;
        adaptiveTexture = null;
        toneType = ToneMappingType.Photographic;
        adaptiveTextureSize = 256;
        exposureValue = 1.5f;
        adaptMiddle = 0.4f;
        adaptWhite = 2.0f;
        adaptSpeed = 1.5f;
        adaptiveFormat = kHDRFormat;
    }

    public override bool ValidateResources()
    {
        VerifySupport(false, true);
        mainMaterial = PrepareMaterial(mainShader, mainMaterial);
        if (!curveTexture && toneType == ToneMappingType.UserCurve)
        {
            curveTexture = new Texture2D(256, 1, TextureFormat.ARGB32, false, true);
            curveTexture.filterMode = FilterMode.Bilinear;
            curveTexture.wrapMode = TextureWrapMode.Clamp;
            curveTexture.hideFlags = HideFlags.DontSave;
        }
        if (!effectSupported)
            LogAutoDisabled();
        return effectSupported;
    }

    public virtual float UpdateCurveTexture()
    {
        float range = 1.0f;
        if (remapCurve == null || remapCurve.keys.Length < 1)
            remapCurve = new AnimationCurve(new Keyframe(0, 0), new Keyframe(2, 1));
        if (remapCurve != null)
        {
            Keyframe[] keys = remapCurve.keys;
            if (keys.Length > 0)
                range = keys[keys.Length - 1].time;
            for (float i = 0.0f; i <= 1.0f; i += kCurveStep)
            {
                float c = remapCurve.Evaluate(i * range);
                curveTexture.SetPixel((int)Mathf.Floor(i * 255.0f), 0, new Color(c, c, c, 1));
            }
            curveTexture.Apply();
        }
        return 1.0f / range;
    }

    public virtual bool CreateAdaptiveTexture()
    {
        if (adaptiveTexture)
            return false;
        adaptiveFormat = SystemInfo.SupportsRenderTextureFormat(kAdaptiveFormat) ? kAdaptiveFormat : kHDRFormat;
        adaptiveTexture = new RenderTexture(1, 1, 0, (RenderTextureFormat)adaptiveFormat);
        adaptiveTexture.hideFlags = HideFlags.DontSave;
        return true;
    }

    void OnDisable()
    {
        if (adaptiveTexture)
        {
            DestroyImmediate(adaptiveTexture);
            adaptiveTexture = null;
        }
        if (mainMaterial)
        {
            DestroyImmediate(mainMaterial);
            mainMaterial = null;
        }
        if (curveTexture)
        {
            DestroyImmediate(curveTexture);
            curveTexture = null;
        }
    }

    void OnRenderImage(RenderTexture source, RenderTexture destination)
    {
        if (!ValidateResources())
        {
            Graphics.Blit(source, destination);
            return;
        }
        exposureValue = Mathf.Max(0.001f, exposureValue);
        int pass = FixedPass(toneType);
        if (pass >= 0)
        {
            if (toneType == ToneMappingType.UserCurve)
            {
                mainMaterial.SetFloat(EffectProperties.RangeScale, UpdateCurveTexture());
                mainMaterial.SetTexture(EffectProperties.CurveTexture, curveTexture);
            }
            else
            {
                float exposure = toneType == ToneMappingType.OptimizedHejlDawson ? exposureValue * 0.5f : exposureValue;
                mainMaterial.SetFloat(EffectProperties.Exposure, exposure);
            }
            Graphics.Blit(source, destination, mainMaterial, pass);
            return;
        }
        AdaptiveFrame(source, destination);
    }

    // The final pass of the fixed types, -1 for the others.
    static int FixedPass(ToneMappingType type)
    {
        switch (type)
        {
            case ToneMappingType.SimpleReinhard: return 6;
            case ToneMappingType.UserCurve: return 4;
            case ToneMappingType.Hable: return 5;
            case ToneMappingType.Photographic: return 8;
            case ToneMappingType.OptimizedHejlDawson: return 7;
            default: return -1;
        }
    }

    void AdaptiveFrame(RenderTexture source, RenderTexture destination)
    {
        bool fresh = CreateAdaptiveTexture();
        RenderTextureFormat format = (RenderTextureFormat)adaptiveFormat;
        // A side below 2 leaves no buffer to reduce into: measure over 2 x 2 at least.
        int side = Mathf.Max(2, adaptiveTextureSize);
        RenderTexture whole = RenderTexture.GetTemporary(side, side, 0, format);
        Graphics.Blit(source, whole);
        // log2 of the width, truncated (counted in integers: a float logarithm can fall just short).
        int levels = 0;
        while ((2 << levels) <= whole.width)
            ++levels;
        RenderTexture[] reduced = new RenderTexture[levels];
        for (int k = 0; k < levels; ++k)
        {
            int size = whole.width >> (k + 1);
            reduced[k] = RenderTexture.GetTemporary(size, size, 0, format);
        }
        Graphics.Blit(whole, reduced[0], mainMaterial, 1);
        for (int k = 0; k + 1 < levels; ++k)
        {
            if (toneType == ToneMappingType.AdaptiveReinhardAutoWhite)
                Graphics.Blit(reduced[k], reduced[k + 1], mainMaterial, 9);
            else if (toneType == ToneMappingType.AdaptiveReinhard)
                Graphics.Blit(reduced[k], reduced[k + 1]);
        }
        RenderTexture luminance = reduced[levels - 1];
        adaptSpeed = Mathf.Max(0.001f, adaptSpeed);
        mainMaterial.SetFloat(EffectProperties.AdaptSpeed, adaptSpeed);
        adaptiveTexture.MarkRestoreExpected();
        Graphics.Blit(luminance, adaptiveTexture, mainMaterial, fresh ? 3 : 2);
        adaptMiddle = Mathf.Max(0.001f, adaptMiddle);
        mainMaterial.SetVector(EffectProperties.AdaptParameters,
                               new Vector4(adaptMiddle, adaptMiddle, adaptMiddle, adaptWhite * adaptWhite));
        mainMaterial.SetTexture(EffectProperties.AdaptedLuminance, adaptiveTexture);
        if (toneType == ToneMappingType.AdaptiveReinhard)
            Graphics.Blit(source, destination, mainMaterial, 0);
        else if (toneType == ToneMappingType.AdaptiveReinhardAutoWhite)
            Graphics.Blit(source, destination, mainMaterial, 10);
        else
        {
            Debug.LogError("The tone mapping type " + (int)toneType + " is not handled by " + this + ".");
            Graphics.Blit(source, destination);
        }
        for (int k = 0; k < levels; ++k)
            RenderTexture.ReleaseTemporary(reduced[k]);
        RenderTexture.ReleaseTemporary(whole);
    }
}

using NerraEngine;

// Depth of field in two layers: the background always, the foreground when asked for and the focus lies beyond
// the near plane; each blurred at a reduced size chosen by the resolution level, with optional bokeh quads
// drawn from a cache of grid meshes over the bright out-of-focus spots.
public class LayeredDepthOfFieldEffect : ImageEffectBase
{
    public Transform focusTransform;
    public Shader defocusShader;
    public Material defocusMaterial;
    public Shader mainShader;
    public Material mainMaterial;
    public Shader bokehShader;
    public Texture bokehTexture;
    public Material bokehMaterial;
    public RenderTexture foregroundTexture;
    public RenderTexture mediumTexture;
    public RenderTexture finalDefocusTexture;
    public RenderTexture lowTexture;
    public RenderTexture bokehTarget;
    public RenderTexture bokehSource;
    public int layerQuality;
    public int resolutionLevel;
    public bool simpleFocus;
    public float focusWorldDistance;
    public float focusFalloff;
    public float focusDepthDistance;
    public float nearCurveSetting;
    public float farCurveSetting;
    public float nearCurve;
    public float farCurve;
    public float focalDepth01;
    public float focusThickness;
    public int blurIterations;
    public float blurSpread;
    public float foregroundExtrusion;
    public bool visualizeFocus;
    public int bokehLayers;
    public float aspectRatio;
    public float texelBase;
    public bool bokehEnabled;
    public bool bokehShaderSupported;
    public float bokehSize;
    public float bokehStrength;
    public float bokehContrastThreshold;
    public float bokehLuminanceThreshold;
    public int bokehDownsample;

    public static int downsamplePass;
    public static float bokehSpreadBoost;

    const int kBackgroundBokeh = 1;
    const int kForegroundBokeh = 2;
    const int kLDRFormat = 7;

    static LayeredDepthOfFieldEffect()
    {
        downsamplePass = 6;
        bokehSpreadBoost = 2.0f;
    }

    public LayeredDepthOfFieldEffect()
    {
        focusTransform = null;
        defocusShader = null;
        defocusMaterial = null;
        mainShader = null;
        mainMaterial = null;
        bokehShader = null;
        bokehTexture = null;
        bokehMaterial = null;
        foregroundTexture = null;
        mediumTexture = null;
        finalDefocusTexture = null;
        lowTexture = null;
        bokehTarget = null;
        bokehSource = null;
        layerQuality = 1;
        resolutionLevel = 4;
        simpleFocus = true;
        focusWorldDistance = 1.0f;
        focusFalloff = 0.5f;
        focusDepthDistance = 0.0f;
        nearCurveSetting = 1.0f;
        farCurveSetting = 1.0f;
        nearCurve = 2.0f;
        farCurve = 2.0f;
        focalDepth01 = 0.1f;
        focusThickness = 0.0f;
        blurIterations = 2;
        blurSpread = 1.75f;
        foregroundExtrusion = 1.15f;
        visualizeFocus = false;
        bokehLayers = 1;
        aspectRatio = 1.25f;
        texelBase = 1.0f / 512.0f;
        bokehEnabled = false;
        bokehShaderSupported = true;
        bokehSize = 2.4f;
        bokehStrength = 0.15f;
        bokehContrastThreshold = 0.1f;
        bokehLuminanceThreshold = 0.55f;
        bokehDownsample = 1;
    }

    // Replaces the base's: effectSupported is not reset here.
    protected override void OnEnable()
    {
        Camera view = camera;
        view.depthTextureMode = view.depthTextureMode | DepthTextureMode.Depth;
    }

    void OnDisable()
    {
        QuadGridMeshCache.ReleaseMeshes();
    }

    public override bool ValidateResources()
    {
        VerifySupport(true);
        RefreshMaterials();
        if (!effectSupported)
            LogAutoDisabled();
        return effectSupported;
    }

    public virtual void RefreshMaterials()
    {
        defocusMaterial = PrepareMaterial(defocusShader, defocusMaterial);
        mainMaterial = PrepareMaterial(mainShader, mainMaterial);
        bokehShaderSupported = bokehShader != null && bokehShader.isSupported;
        if (bokehEnabled && bokehShaderSupported && bokehShader)
            bokehMaterial = PrepareMaterial(bokehShader, bokehMaterial);
    }

    public virtual float FocusDepthFromDistance(float distance)
    {
        Camera view = camera;
        Vector3 point = view.transform.position + view.transform.forward * (distance - view.nearClipPlane);
        return view.WorldToViewportPoint(point).z / (view.farClipPlane - view.nearClipPlane);
    }

    public virtual int ResolutionDivider()
    {
        return resolutionLevel == 3 || resolutionLevel == 4 ? 2 : 1;
    }

    public virtual int LowResolutionDivider(int divider)
    {
        return resolutionLevel == 2 || resolutionLevel == 3 ? 2 : resolutionLevel == 4 ? 4 : divider;
    }

    static RenderTexture Temporary(int width, int height, int format)
    {
        return RenderTexture.GetTemporary(width, height, 0, (RenderTextureFormat)format);
    }

    public virtual void AllocateLayerTextures(bool foreground, RenderTexture source, int divider, int lowDivider)
    {
        int w = source.width, h = source.height;
        foregroundTexture = foreground ? Temporary(w, h, kLDRFormat) : null;
        mediumTexture = Temporary(w / divider, h / divider, kLDRFormat);
        finalDefocusTexture = Temporary(w / divider, h / divider, kLDRFormat);
        lowTexture = Temporary(w / lowDivider, h / lowDivider, kLDRFormat);
        bokehTarget = null;
        bokehSource = null;
        if (bokehEnabled)
        {
            int bokehDivider = lowDivider * bokehDownsample;
            bokehTarget = Temporary(w / bokehDivider, h / bokehDivider, kHDRFormat);
            bokehSource = Temporary(w / bokehDivider, h / bokehDivider, kHDRFormat);
            bokehTarget.filterMode = FilterMode.Bilinear;
            bokehSource.filterMode = FilterMode.Bilinear;
            RenderTexture.active = bokehSource;
            GL.Clear(false, true, new Color(0, 0, 0, 0));
        }
        source.filterMode = FilterMode.Bilinear;
        finalDefocusTexture.filterMode = FilterMode.Bilinear;
        mediumTexture.filterMode = FilterMode.Bilinear;
        lowTexture.filterMode = FilterMode.Bilinear;
        if (foregroundTexture)
            foregroundTexture.filterMode = FilterMode.Bilinear;
    }

    public virtual void ReleaseLayerTextures()
    {
        if (foregroundTexture)
            RenderTexture.ReleaseTemporary(foregroundTexture);
        if (finalDefocusTexture)
            RenderTexture.ReleaseTemporary(finalDefocusTexture);
        if (mediumTexture)
            RenderTexture.ReleaseTemporary(mediumTexture);
        if (lowTexture)
            RenderTexture.ReleaseTemporary(lowTexture);
        if (bokehTarget)
            RenderTexture.ReleaseTemporary(bokehTarget);
        if (bokehSource)
            RenderTexture.ReleaseTemporary(bokehSource);
    }

    public virtual void DownsampleInto(RenderTexture from, RenderTexture to)
    {
        mainMaterial.SetVector(EffectProperties.InverseSize, new Vector4(1.0f / to.width, 1.0f / to.height, 0, 0));
        Graphics.Blit(from, to, mainMaterial, downsamplePass);
    }

    void Offsets(float x, float y)
    {
        defocusMaterial.SetVector(EffectProperties.Offsets, new Vector4(x, y, 0, 0));
    }

    public virtual void BlurBackground(RenderTexture from, RenderTexture to, int iterations, int pass, float spread)
    {
        RenderTexture t = Temporary(to.width, to.height, kLDRFormat);
        float v = spread * texelBase, h = spread / aspectRatio * texelBase;
        if (iterations > 1)
        {
            BlurFourDirections(from, to, pass, spread, t);
            if (iterations > 2)
            {
                Offsets(0, v);
                Graphics.Blit(to, t, defocusMaterial, pass);
                Offsets(h, 0);
                Graphics.Blit(t, to, defocusMaterial, pass);
            }
        }
        else
        {
            Offsets(0, v);
            Graphics.Blit(from, t, defocusMaterial, pass);
            Offsets(h, 0);
            Graphics.Blit(t, to, defocusMaterial, pass);
        }
        RenderTexture.ReleaseTemporary(t);
    }

    public virtual void BlurForeground(RenderTexture from, RenderTexture to, int iterations, int pass, float spread)
    {
        defocusMaterial.SetTexture(EffectProperties.ForegroundSource, from);
        BlurBackground(from, to, iterations, pass, spread);
    }

    public virtual void BlurFourDirections(RenderTexture from, RenderTexture to, int pass, float spread, RenderTexture t)
    {
        float v = spread * texelBase, h = spread / aspectRatio * texelBase;
        Offsets(0, v);
        Graphics.Blit(from, t, defocusMaterial, pass);
        Offsets(h, 0);
        Graphics.Blit(t, to, defocusMaterial, pass);
        Offsets(h, v);
        Graphics.Blit(to, t, defocusMaterial, pass);
        Offsets(h, -v);
        Graphics.Blit(t, to, defocusMaterial, pass);
    }

    public virtual void DrawBokeh(RenderTexture spots, RenderTexture target, RenderTexture final)
    {
        if (!bokehMaterial)
            return;
        Mesh[] meshes = QuadGridMeshCache.GetMeshes(target.width, target.height);
        RenderTexture.active = target;
        GL.Clear(false, true, new Color(0, 0, 0, 0));
        GL.PushMatrix();
        GL.LoadIdentity();
        spots.filterMode = FilterMode.Point;
        float a = (float)spots.width / (float)spots.height;
        float s = 2.0f / spots.width + bokehSize * blurSpread * bokehSpreadBoost * texelBase;
        bokehMaterial.SetTexture(EffectProperties.Spots, spots);
        bokehMaterial.SetTexture(EffectProperties.Source, bokehTexture);
        bokehMaterial.SetVector(EffectProperties.QuadScale, new Vector4(s, s * a, 0.5f, 0.5f * a));
        bokehMaterial.SetFloat(EffectProperties.BokehStrength, bokehStrength);
        bokehMaterial.SetPass(0);
        foreach (Mesh mesh in meshes)
            if (mesh)
                Graphics.DrawMeshNow(mesh, Matrix4x4.identity);
        GL.PopMatrix();
        Graphics.Blit(target, final, mainMaterial, 8);
        spots.filterMode = FilterMode.Bilinear;
    }

    void OnRenderImage(RenderTexture source, RenderTexture destination)
    {
        if (!ValidateResources())
        {
            Graphics.Blit(source, destination);
            return;
        }
        if (focusFalloff < 0.1f)
            focusFalloff = 0.1f;
        bokehEnabled = bokehEnabled && bokehShaderSupported;
        float boost = bokehEnabled ? bokehSpreadBoost : 1.0f;
        Camera view = camera;
        bool foreground = layerQuality > 1;
        float focusSize = focusThickness / (view.farClipPlane - view.nearClipPlane);
        if (focusTransform)
            focalDepth01 = view.WorldToViewportPoint(focusTransform.position).z / view.farClipPlane;
        else
            focalDepth01 = FocusDepthFromDistance(simpleFocus ? focusWorldDistance : focusDepthDistance);
        if (simpleFocus)
        {
            nearCurve = focalDepth01 * focusFalloff;
            farCurve = nearCurve;
        }
        else
        {
            nearCurve = nearCurveSetting;
            farCurve = farCurveSetting;
        }
        foreground = foreground && focusWorldDistance > view.nearClipPlane + 1.1754944e-38f;
        aspectRatio = (float)source.width / (float)source.height;
        texelBase = 1.0f / 512.0f;
        mainMaterial.SetFloat(EffectProperties.Extrusion, foregroundExtrusion);
        mainMaterial.SetVector(EffectProperties.Curve, new Vector4(simpleFocus ? 1.0f / nearCurve : nearCurve,
            simpleFocus ? 1.0f / farCurve : farCurve, focusSize * 0.5f, focalDepth01));
        mainMaterial.SetVector(EffectProperties.InverseSize, new Vector4(1.0f / source.width, 1.0f / source.height, 0, 0));

        int divider = ResolutionDivider();
        AllocateLayerTextures(foreground, source, divider, LowResolutionDivider(divider));
        Graphics.Blit(source, source, mainMaterial, 3);
        DownsampleInto(source, mediumTexture);
        BlurBackground(mediumTexture, mediumTexture, 1, 4, blurSpread);

        bool backgroundBokeh = bokehEnabled && (bokehLayers & kBackgroundBokeh) != 0;
        if (backgroundBokeh)
        {
            mainMaterial.SetVector(EffectProperties.SpotThreshold,
                                   new Vector4(bokehContrastThreshold, bokehLuminanceThreshold, 0.95f, 0));
            Graphics.Blit(mediumTexture, bokehSource, mainMaterial, 11);
            Graphics.Blit(mediumTexture, lowTexture);
            BlurBackground(lowTexture, lowTexture, blurIterations, 0, blurSpread * boost);
        }
        else
        {
            DownsampleInto(mediumTexture, lowTexture);
            BlurBackground(lowTexture, lowTexture, blurIterations, 0, blurSpread);
        }
        defocusMaterial.SetTexture(EffectProperties.LowTexture, lowTexture);
        defocusMaterial.SetTexture(EffectProperties.MediumTexture, mediumTexture);
        Graphics.Blit(null, finalDefocusTexture, defocusMaterial, 3);
        if (backgroundBokeh)
            DrawBokeh(bokehSource, bokehTarget, finalDefocusTexture);

        mainMaterial.SetTexture(EffectProperties.DefocusTexture, finalDefocusTexture);
        mainMaterial.SetTexture(EffectProperties.MediumTexture, mediumTexture);
        Graphics.Blit(source, foreground ? foregroundTexture : destination, mainMaterial, visualizeFocus ? 2 : 0);

        if (foreground)
        {
            Graphics.Blit(foregroundTexture, source, mainMaterial, 5);
            DownsampleInto(source, mediumTexture);
            BlurForeground(mediumTexture, mediumTexture, 1, 2, blurSpread);
            bool foregroundBokeh = bokehEnabled && (bokehLayers & kForegroundBokeh) != 0;
            if (foregroundBokeh)
            {
                mainMaterial.SetVector(EffectProperties.SpotThreshold,
                                       new Vector4(bokehContrastThreshold * 0.5f, bokehLuminanceThreshold, 0, 0));
                Graphics.Blit(mediumTexture, bokehSource, mainMaterial, 11);
                Graphics.Blit(mediumTexture, lowTexture);
                BlurForeground(lowTexture, lowTexture, blurIterations, 1, blurSpread * boost);
            }
            else
            {
                BlurForeground(mediumTexture, lowTexture, blurIterations, 1, blurSpread);
            }
            Graphics.Blit(lowTexture, finalDefocusTexture);
            mainMaterial.SetTexture(EffectProperties.ForegroundTexture, finalDefocusTexture);
            Graphics.Blit(source, destination, mainMaterial, visualizeFocus ? 1 : 4);
            if (foregroundBokeh)
                DrawBokeh(bokehSource, bokehTarget, destination);
        }
        ReleaseLayerTextures();
    }
}

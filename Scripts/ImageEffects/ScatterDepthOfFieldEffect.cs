using NerraEngine;

public enum DepthOfFieldTechnique
{
    Gather = 0,
    Scatter = 1,
}

public enum BlurSampleQuality
{
    Low = 0,
    Medium = 1,
    High = 2,
}

// Depth of field by distance from a focus plane: each pixel's blur amount written into the source's alpha, then
// either a gather blur over half-size copies, or (with compute) bokeh points appended by a pixel pass and drawn as
// sprites by one indirect draw; or the focus distribution shown instead.
public class ScatterDepthOfFieldEffect : ImageEffectBase
{
    public Transform focusTransform;
    public Shader mainShader;
    public Material mainMaterial;
    public Shader scatterShader;
    public Material scatterMaterial;
    public Texture bokehTexture;
    public ComputeBuffer argumentsBuffer;
    public ComputeBuffer bokehPointBuffer;
    public bool visualizeFocus;
    public float focusDistance;
    public float aperture;
    public float focusRange;
    public float maxBlurSize;
    public bool highResolution;
    public DepthOfFieldTechnique technique;
    public BlurSampleQuality sampleQuality;
    public bool nearBlur;
    public float foregroundOverlap;
    public float scatterVectorZ;
    public float scatterScalar;
    public float scatterVectorX;
    public float scatterVectorY;
    public float focalDepth01;
    public float blurWidth;

    public const int kBokehPoints = 90000;
    public const int kBokehPointSize = 28;
    const int kQuadTopology = 5;

    public ScatterDepthOfFieldEffect()
    {
        focusTransform = null;
        mainShader = null;
        mainMaterial = null;
        scatterShader = null;
        scatterMaterial = null;
        bokehTexture = null;
        argumentsBuffer = null;
        bokehPointBuffer = null;
        visualizeFocus = false;
        focusDistance = 10.0f;
        aperture = 0.05f;
        focusRange = 11.5f;
        maxBlurSize = 2.0f;
        highResolution = false;
        technique = DepthOfFieldTechnique.Gather;
        sampleQuality = BlurSampleQuality.High;
        nearBlur = false;
        foregroundOverlap = 1.0f;
        scatterVectorZ = 0.5f;
        scatterScalar = 0.0875f;
        scatterVectorX = 1.2f;
        scatterVectorY = 2.5f;
        focalDepth01 = 0.0f;
        blurWidth = 1.0f;
    }

    // Replaces the base's: effectSupported is not reset here.
    protected override void OnEnable()
    {
        Camera view = camera;
        view.depthTextureMode = view.depthTextureMode | DepthTextureMode.Depth;
    }

    void OnDisable()
    {
        ReleaseScatterBuffers();
        if (mainMaterial)
            DestroyImmediate(mainMaterial);
        mainMaterial = null;
        if (scatterMaterial)
            DestroyImmediate(scatterMaterial);
        scatterMaterial = null;
    }

    public override bool ValidateResources()
    {
        VerifySupport(true);
        mainMaterial = PrepareMaterial(mainShader, mainMaterial);
        if (computeSupported && technique == DepthOfFieldTechnique.Scatter)
        {
            scatterMaterial = PrepareMaterial(scatterShader, scatterMaterial);
            EnsureScatterBuffers();
        }
        if (!effectSupported)
            LogAutoDisabled();
        return effectSupported;
    }

    public virtual float FocusDepthFromDistance(float distance)
    {
        Camera view = camera;
        Vector3 point = view.transform.position + view.transform.forward * (distance - view.nearClipPlane);
        return view.WorldToViewportPoint(point).z / (view.farClipPlane - view.nearClipPlane);
    }

    public virtual void EnsureScatterBuffers()
    {
        if (argumentsBuffer == null)
        {
            argumentsBuffer = new ComputeBuffer(1, 16, ComputeBufferType.DrawIndirect);
            argumentsBuffer.SetData(new[] { 0, 1, 0, 0 });
        }
        if (bokehPointBuffer == null)
            bokehPointBuffer = new ComputeBuffer(kBokehPoints, kBokehPointSize, ComputeBufferType.Append);
    }

    public virtual void ReleaseScatterBuffers()
    {
        if (argumentsBuffer != null)
        {
            argumentsBuffer.Release();
            argumentsBuffer = null;
        }
        if (bokehPointBuffer != null)
        {
            bokehPointBuffer.Release();
            bokehPointBuffer = null;
        }
    }

    static RenderTexture Temporary(int width, int height, RenderTexture like)
    {
        return RenderTexture.GetTemporary(width, height, 0, like.format);
    }

    void Offsets(float a, float b, float c, float d)
    {
        mainMaterial.SetVector(EffectProperties.Offsets, new Vector4(a, b, c, d));
    }

    void WriteBlurAmount(RenderTexture source, bool dilateNear)
    {
        mainMaterial.SetTexture(EffectProperties.NearBlur, null);
        if (!nearBlur || !dilateNear)
        {
            Graphics.Blit(source, source, mainMaterial, 0);
            return;
        }
        int halfWidth = source.width / 2, halfHeight = source.height / 2;
        float k = blurWidth * foregroundOverlap;
        RenderTexture t1 = Temporary(halfWidth, halfHeight, source);
        Graphics.Blit(source, t1, mainMaterial, 4);
        Offsets(0, k, 0, k);
        RenderTexture t2 = Temporary(halfWidth, halfHeight, source);
        Graphics.Blit(t1, t2, mainMaterial, 2);
        RenderTexture.ReleaseTemporary(t1);
        Offsets(k, 0, 0, k);
        t1 = Temporary(halfWidth, halfHeight, source);
        Graphics.Blit(t2, t1, mainMaterial, 2);
        RenderTexture.ReleaseTemporary(t2);
        mainMaterial.SetTexture(EffectProperties.NearBlur, t1);
        source.MarkRestoreExpected();
        Graphics.Blit(source, source, mainMaterial, 13);
        RenderTexture.ReleaseTemporary(t1);
    }

    void OnRenderImage(RenderTexture source, RenderTexture destination)
    {
        if (!ValidateResources())
        {
            Graphics.Blit(source, destination);
            return;
        }
        if (focusRange < 0.0f)
            focusRange = 0.0f;
        if (maxBlurSize < 0.1f)
            maxBlurSize = 0.1f;
        aperture = Mathf.Clamp(aperture, 0.0f, 2.0f);
        blurWidth = Mathf.Max(maxBlurSize, 0.0f);
        Camera view = camera;
        focalDepth01 = focusTransform
            ? view.WorldToViewportPoint(focusTransform.position).z / view.farClipPlane
            : FocusDepthFromDistance(focusDistance);
        mainMaterial.SetVector(EffectProperties.Curve, new Vector4(1.0f, aperture, focusRange / 10.0f, focalDepth01));

        RenderTexture a = null, b = null;
        if (visualizeFocus)
        {
            WriteBlurAmount(source, true);
            Graphics.Blit(source, destination, mainMaterial, 16);
        }
        else if (technique == DepthOfFieldTechnique.Scatter && scatterMaterial)
        {
            if (highResolution)
                ScatterFullSize(source, destination, out a, out b);
            else
                ScatterHalfSize(source, destination, out a, out b);
        }
        else
        {
            Gather(source, destination, out a, out b);
        }
        if (a)
            RenderTexture.ReleaseTemporary(a);
        if (b)
            RenderTexture.ReleaseTemporary(b);
    }

    void Gather(RenderTexture source, RenderTexture destination, out RenderTexture a, out RenderTexture b)
    {
        a = b = null;
        source.filterMode = FilterMode.Bilinear;
        float width = highResolution ? blurWidth * 2.0f : blurWidth;
        blurWidth = width;
        WriteBlurAmount(source, true);
        int blurPass = sampleQuality == BlurSampleQuality.Low ? 11 : 17;
        if (highResolution)
        {
            Offsets(0, width, 0.025f, width);
            Graphics.Blit(source, destination, mainMaterial, blurPass);
            return;
        }
        a = Temporary(source.width >> 1, source.height >> 1, source);
        b = Temporary(source.width >> 1, source.height >> 1, source);
        Offsets(0, width, 0.1f, width);
        Graphics.Blit(source, a, mainMaterial, 6);
        Graphics.Blit(a, b, mainMaterial, blurPass);
        mainMaterial.SetTexture(EffectProperties.LowResolution, b);
        mainMaterial.SetTexture(EffectProperties.NearBlur, null);
        float scale = (float)source.width / (float)b.width * width;
        Offsets(scale, scale, scale, scale);
        Graphics.Blit(source, destination, mainMaterial, sampleQuality == BlurSampleQuality.High ? 18 : 12);
    }

    void SetScatterInputs(RenderTexture reduced, RenderTexture near)
    {
        scatterMaterial.SetTexture(EffectProperties.ScatterSource, reduced);
        scatterMaterial.SetFloat(EffectProperties.ScatterScalar, scatterScalar);
        scatterMaterial.SetVector(EffectProperties.ScatterVector,
            new Vector4(scatterVectorX, scatterVectorY, Mathf.Clamp(scatterVectorZ, 0.005f, 4.0f), blurWidth));
        scatterMaterial.SetTexture(EffectProperties.ScatterNear, near);
    }

    // The reduced, blurred copy the bokeh points come from, into c (d is working space).
    void Reduce(RenderTexture from, RenderTexture c, RenderTexture d)
    {
        Graphics.Blit(from, c, mainMaterial, 15);
        Offsets(0, 1.5f, 0, 1.5f);
        Graphics.Blit(c, d, mainMaterial, 19);
        Offsets(1.5f, 0, 0, 1.5f);
        Graphics.Blit(d, c, mainMaterial, 19);
    }

    // The near amounts spread both ways (via is working space), then laid over `onto`.
    void SpreadNearOnto(RenderTexture near, RenderTexture via, RenderTexture onto, float k)
    {
        Offsets(0, k, 0, k);
        Graphics.Blit(near, via, mainMaterial, 2);
        Offsets(k, 0, 0, k);
        Graphics.Blit(via, near, mainMaterial, 2);
        Graphics.Blit(near, onto, mainMaterial, 3);
    }

    void AppendPoints(RenderTexture from, RenderTexture to)
    {
        Graphics.SetRandomWriteTarget(1, bokehPointBuffer);
        Graphics.Blit(from, to, scatterMaterial, 0);
        Graphics.ClearRandomWriteTargets();
    }

    void DrawPoints(RenderTexture target, int pass)
    {
        RenderTexture.active = target;
        ComputeBuffer.CopyCount(bokehPointBuffer, argumentsBuffer, 0);
        scatterMaterial.SetBuffer(EffectProperties.PointBuffer, bokehPointBuffer);
        scatterMaterial.SetTexture(EffectProperties.Source, bokehTexture);
        scatterMaterial.SetVector(EffectProperties.TargetSize,
                                  new Vector4(1.0f / target.width, 1.0f / target.height, blurWidth, 0));
        scatterMaterial.SetPass(pass);
        Graphics.DrawProceduralIndirect(kQuadTopology, argumentsBuffer, 0);
    }

    void ScatterFullSize(RenderTexture source, RenderTexture destination, out RenderTexture a, out RenderTexture b)
    {
        int w = source.width, h = source.height;
        float k = blurWidth * foregroundOverlap;
        a = Temporary(w, h, source);
        b = Temporary(w, h, source);
        WriteBlurAmount(source, false);
        RenderTexture c = Temporary(w >> 1, h >> 1, source), d = Temporary(w >> 1, h >> 1, source);
        Reduce(source, c, d);
        if (nearBlur)
            Graphics.Blit(source, d, mainMaterial, 4);
        SetScatterInputs(c, nearBlur ? d : null);
        AppendPoints(source, a);
        if (nearBlur)
            SpreadNearOnto(d, c, a, k);
        Graphics.Blit(a, b, mainMaterial, 20);
        Offsets(blurWidth, 0, 0, blurWidth);
        Graphics.Blit(a, source, mainMaterial, 5);
        Offsets(0, blurWidth, 0, blurWidth);
        Graphics.Blit(source, b, mainMaterial, 21);
        DrawPoints(b, 2);
        Graphics.Blit(b, destination);
        RenderTexture.ReleaseTemporary(b);
        RenderTexture.ReleaseTemporary(c);
        RenderTexture.ReleaseTemporary(d);
        b = null;
    }

    void ScatterHalfSize(RenderTexture source, RenderTexture destination, out RenderTexture a, out RenderTexture b)
    {
        int w = source.width, h = source.height;
        float k = blurWidth * foregroundOverlap;
        a = Temporary(w >> 1, h >> 1, source);
        b = Temporary(w >> 1, h >> 1, source);
        WriteBlurAmount(source, false);
        source.filterMode = FilterMode.Bilinear;
        Graphics.Blit(source, a, mainMaterial, 6);
        RenderTexture c = Temporary(a.width >> 1, a.height >> 1, a), d = Temporary(a.width >> 1, a.height >> 1, a);
        Reduce(a, c, d);
        RenderTexture e = null;
        if (nearBlur)
        {
            e = Temporary(w >> 1, h >> 1, source);
            Graphics.Blit(source, e, mainMaterial, 4);
        }
        SetScatterInputs(c, e);
        AppendPoints(a, b);
        RenderTexture.ReleaseTemporary(c);
        RenderTexture.ReleaseTemporary(d);
        if (nearBlur)
            SpreadNearOnto(e, a, b, k);
        Offsets(blurWidth, 0, 0, blurWidth);
        Graphics.Blit(b, a, mainMaterial, 5);
        Offsets(0, blurWidth, 0, blurWidth);
        Graphics.Blit(a, b, mainMaterial, 5);
        DrawPoints(b, 1);
        mainMaterial.SetTexture(EffectProperties.LowResolution, b);
        mainMaterial.SetTexture(EffectProperties.NearBlur, e);
        float scale = (float)w / (float)b.width * blurWidth;
        Offsets(scale, scale, scale, scale);
        Graphics.Blit(source, destination, mainMaterial, 9);
        if (e)
            RenderTexture.ReleaseTemporary(e);
    }
}

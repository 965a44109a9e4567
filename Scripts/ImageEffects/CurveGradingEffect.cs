using NerraEngine;

// What the curve grading asks of the device: mode 1 needs the depth texture.
public enum GradingMode
{
    Simple = 0,
    Advanced = 1,
}

// Grades the image through seven user curves baked into small lookups (red, green and blue; a curve over depth;
// a second red, green and blue set the depth shader mixes in by depth), then optionally replaces one colour.
public class CurveGradingEffect : ImageEffectBase
{
    public AnimationCurve redCurve;
    public AnimationCurve greenCurve;
    public AnimationCurve blueCurve;
    public AnimationCurve depthCurve;
    public AnimationCurve depthRedCurve;
    public AnimationCurve depthGreenCurve;
    public AnimationCurve depthBlueCurve;
    private Material simpleMaterial;
    private Material depthMaterial;
    private Material selectiveMaterial;
    private Texture2D rgbCurveTexture;
    private Texture2D rgbDepthCurveTexture;
    private Texture2D depthCurveTexture;
    public Shader depthShader;
    public Shader simpleShader;
    public Shader selectiveShader;
    public bool useDepthCurves;
    public float saturationAmount;
    public bool selectiveOn;
    public Color selectSourceColor;
    public Color selectTargetColor;
    public GradingMode gradingMode;
    private bool texturesDirty;

    const float kCurveStep = 0.003921569f;
    const int kSelectiveFormat = 7;

    public CurveGradingEffect()
    {
        useDepthCurves = false;
        saturationAmount = 1.0f;
        selectiveOn = false;
        selectSourceColor = new Color(1, 1, 1, 1);
        selectTargetColor = new Color(1, 1, 1, 1);
        gradingMode = GradingMode.Simple;
        texturesDirty = true;
    }

    protected override void Start()
    {
        base.Start();
        texturesDirty = true;
    }

    public override bool ValidateResources()
    {
        VerifySupport(gradingMode == GradingMode.Advanced);
        simpleMaterial = PrepareMaterial(simpleShader, simpleMaterial);
        depthMaterial = PrepareMaterial(depthShader, depthMaterial);
        selectiveMaterial = PrepareMaterial(selectiveShader, selectiveMaterial);
        if (!rgbCurveTexture)
            rgbCurveTexture = Lookup(4);
        if (!rgbDepthCurveTexture)
            rgbDepthCurveTexture = Lookup(4);
        if (!depthCurveTexture)
            depthCurveTexture = Lookup(1);
        foreach (Texture2D texture in new[] { rgbCurveTexture, rgbDepthCurveTexture, depthCurveTexture })
        {
            texture.hideFlags = HideFlags.DontSave;
            texture.wrapMode = TextureWrapMode.Clamp;
        }
        if (!effectSupported)
            LogAutoDisabled();
        return effectSupported;
    }

    static Texture2D Lookup(int rows)
    {
        return new Texture2D(256, rows, TextureFormat.ARGB32, false, true);
    }

    void OnRenderImage(RenderTexture source, RenderTexture destination)
    {
        if (!ValidateResources())
        {
            Graphics.Blit(source, destination);
            return;
        }
        if (texturesDirty)
        {
            RebuildCurveTextures();
            texturesDirty = false;
        }
        if (useDepthCurves)
        {
            Camera view = camera;
            view.depthTextureMode = view.depthTextureMode | DepthTextureMode.Depth;
        }
        RenderTexture target = destination;
        if (selectiveOn)
            target = RenderTexture.GetTemporary(source.width, source.height, 0, (RenderTextureFormat)kSelectiveFormat);
        if (!useDepthCurves)
        {
            simpleMaterial.SetTexture(EffectProperties.RgbCurves, rgbCurveTexture);
            simpleMaterial.SetFloat(EffectProperties.Saturation, saturationAmount);
            Graphics.Blit(source, target, simpleMaterial, -1);
        }
        else
        {
            depthMaterial.SetTexture(EffectProperties.RgbCurves, rgbCurveTexture);
            depthMaterial.SetTexture(EffectProperties.DepthCurve, depthCurveTexture);
            depthMaterial.SetTexture(EffectProperties.RgbDepthCurves, rgbDepthCurveTexture);
            depthMaterial.SetFloat(EffectProperties.Saturation, saturationAmount);
            Graphics.Blit(source, target, depthMaterial, -1);
        }
        if (selectiveOn)
        {
            selectiveMaterial.SetColor(EffectProperties.SelectSource, selectSourceColor);
            selectiveMaterial.SetColor(EffectProperties.SelectTarget, selectTargetColor);
            Graphics.Blit(target, destination, selectiveMaterial, -1);
            RenderTexture.ReleaseTemporary(target);
        }
    }

    public virtual void RefreshCurveTextures()
    {
        RebuildCurveTextures();
    }

    // A missing curve leaves its rows as they were.
    public virtual void RebuildCurveTextures()
    {
        ValidateResources();
        if (redCurve == null || greenCurve == null || blueCurve == null)
            return;
        for (float t = 0.0f; t <= 1.0f; t += kCurveStep)
        {
            int x = (int)Mathf.Floor(t * 255.0f);
            Grey(rgbCurveTexture, x, 0, redCurve, t);
            Grey(rgbCurveTexture, x, 1, greenCurve, t);
            Grey(rgbCurveTexture, x, 2, blueCurve, t);
            Grey(depthCurveTexture, x, 0, depthCurve, t);
            Grey(rgbDepthCurveTexture, x, 0, depthRedCurve, t);
            Grey(rgbDepthCurveTexture, x, 1, depthGreenCurve, t);
            Grey(rgbDepthCurveTexture, x, 2, depthBlueCurve, t);
        }
        rgbCurveTexture.Apply(true);
        depthCurveTexture.Apply(true);
        rgbDepthCurveTexture.Apply(true);
    }

    static void Grey(Texture2D texture, int x, int y, AnimationCurve curve, float t)
    {
        if (curve == null)
            return;
        float c = Mathf.Clamp01(curve.Evaluate(t));
        texture.SetPixel(x, y, new Color(c, c, c, 1));
    }
}

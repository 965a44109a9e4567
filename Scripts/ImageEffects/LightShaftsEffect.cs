using NerraEngine;

// Shafts of light streaming from a point of the view (a light's screen position): a reduced buffer filled from
// what the source shows of the sky (by the depth texture or against a copy of the sky), framed by a black texel
// border, blurred radially towards the light with growing steps, and screened or added over the source.
public class LightShaftsEffect : ImageEffectBase
{
    public Transform lightSource;
    public Shader shaftsShader;
    public Material shaftsMaterial;
    public Shader borderShader;
    public Material borderMaterial;
    public int resolutionMode;
    public int shaftsBlendMode;
    public int blurIterations;
    public Color shaftColor;
    public float blurRadius;
    public float shaftIntensity;
    public float shaftFalloff;
    public float lightPositionW;
    public bool useDepthTexture;

    const int kScreenPass = 0;
    const int kRadialBlurPass = 1;
    const int kDepthFillPass = 2;
    const int kSkyFillPass = 3;
    const int kAddPass = 4;
    const float kStepUnit = 1.0f / 768.0f;

    public LightShaftsEffect()
    {
        lightSource = null;
        shaftsShader = null;
        shaftsMaterial = null;
        borderShader = null;
        borderMaterial = null;
        resolutionMode = 1;
        shaftsBlendMode = 0;
        blurIterations = 2;
        shaftColor = new Color(1, 1, 1, 1);
        blurRadius = 2.5f;
        shaftIntensity = 1.15f;
        shaftFalloff = 0.75f;
        lightPositionW = 0.75f;
        useDepthTexture = true;
    }

    public override bool ValidateResources()
    {
        VerifySupport(useDepthTexture);
        shaftsMaterial = PrepareMaterial(shaftsShader, shaftsMaterial);
        borderMaterial = PrepareMaterial(borderShader, borderMaterial);
        if (!effectSupported)
            LogAutoDisabled();
        return effectSupported;
    }

    // The working buffer's divisor for a resolution mode.
    public static int Divisor(int mode)
    {
        return mode == 1 ? 2 : mode == 2 ? 1 : 4;
    }

    void SetStep(float step)
    {
        shaftsMaterial.SetVector(EffectProperties.BlurStep, new Vector4(step, step, 0, 0));
    }

    void OnRenderImage(RenderTexture source, RenderTexture destination)
    {
        if (!ValidateResources())
        {
            Graphics.Blit(source, destination);
            return;
        }
        Camera view = camera;
        if (useDepthTexture)
            view.depthTextureMode = view.depthTextureMode | DepthTextureMode.Depth;
        int divisor = Divisor(resolutionMode);
        int width = source.width / divisor, height = source.height / divisor;
        Vector3 light = lightSource ? view.WorldToViewportPoint(lightSource.position) : new Vector3(0.5f, 0.5f, 0.0f);
        Vector4 lightPosition = new Vector4(light.x, light.y, light.z, lightPositionW);

        RenderTexture shafts = RenderTexture.GetTemporary(width, height, 0);
        SetStep(blurRadius);
        shaftsMaterial.SetVector(EffectProperties.LightPosition, lightPosition);
        shaftsMaterial.SetFloat(EffectProperties.Falloff, 1.0f - shaftFalloff);
        if (useDepthTexture)
        {
            Graphics.Blit(source, shafts, shaftsMaterial, kDepthFillPass);
        }
        else
        {
            RenderTexture sky = RenderTexture.GetTemporary(source.width, source.height, 0);
            RenderTexture.active = sky;
            // A temporary keeps what it last held: without a skybox the copy is cleared to transparent black.
            GL.Clear(false, true, new Color(0, 0, 0, 0));
            GL.ClearWithSkybox(false, view);
            shaftsMaterial.SetTexture(EffectProperties.SkyCopy, sky);
            Graphics.Blit(source, shafts, shaftsMaterial, kSkyFillPass);
            RenderTexture.ReleaseTemporary(sky);
        }
        DrawTexelBorder(shafts, borderMaterial);

        blurIterations = Mathf.Clamp(blurIterations, 1, 4);
        SetStep(blurRadius * kStepUnit);
        shaftsMaterial.SetVector(EffectProperties.LightPosition, lightPosition);
        for (int i = 0; i < blurIterations; ++i)
        {
            RenderTexture other = RenderTexture.GetTemporary(width, height, 0);
            Graphics.Blit(shafts, other, shaftsMaterial, kRadialBlurPass);
            RenderTexture.ReleaseTemporary(shafts);
            SetStep(blurRadius * ((2 * i + 1) * 6.0f) * kStepUnit);
            shafts = RenderTexture.GetTemporary(width, height, 0);
            Graphics.Blit(other, shafts, shaftsMaterial, kRadialBlurPass);
            RenderTexture.ReleaseTemporary(other);
            SetStep(blurRadius * ((2 * i + 2) * 6.0f) * kStepUnit);
        }

        Color colour = light.z < 0.0f ? new Color(0, 0, 0, 0)
            : new Color(shaftColor.r, shaftColor.g, shaftColor.b, shaftColor.a) * shaftIntensity;
        shaftsMaterial.SetColor(EffectProperties.ShaftColour, colour);
        shaftsMaterial.SetTexture(EffectProperties.Shafts, shafts);
        Graphics.Blit(source, destination, shaftsMaterial, shaftsBlendMode == 0 ? kScreenPass : kAddPass);
        RenderTexture.ReleaseTemporary(shafts);
    }
}

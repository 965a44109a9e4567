using NerraEngine;

// One pass of its material over the image, the pass being the user's mode, which also picks the depth
// texture the camera renders: depth alone above 1, depth and normals for 0 and 1.
public class DepthNormalsFilterEffect : ImageEffectBase
{
    public Shader mainShader;
    private Material mainMaterial;
    public int filterPass;
    public float sensitivityX;
    public float sensitivityY;
    public float filterScalarA;
    public float filterScalarB;
    public float filterScalarC;
    public float filterScalarD;
    public Color filterColour;
    private int lastFilterPass;

    public DepthNormalsFilterEffect()
    {
        mainShader = null;
        mainMaterial = null;
        filterPass = 3;
        sensitivityX = 1.0f;
        sensitivityY = 1.0f;
        filterScalarA = 0.2f;
        filterScalarB = 1.0f;
        filterScalarC = 1.0f;
        filterScalarD = 0.0f;
        filterColour = new Color(1, 1, 1, 1);
        lastFilterPass = 3;
    }

    // Replaces the base's: no resource check at start.
    protected override void Start()
    {
        lastFilterPass = filterPass;
    }

    // Replaces the base's: effectSupported is not reset here.
    protected override void OnEnable()
    {
        RequestDepthTextures();
    }

    // Only adds flags: a texture kind asked for once stays asked for.
    public virtual void RequestDepthTextures()
    {
        Camera view = camera;
        view.depthTextureMode = view.depthTextureMode |
            (filterPass > 1 ? DepthTextureMode.Depth : DepthTextureMode.DepthNormals);
    }

    public override bool ValidateResources()
    {
        VerifySupport(true);
        mainMaterial = PrepareMaterial(mainShader, mainMaterial);
        if (filterPass != lastFilterPass)
            RequestDepthTextures();
        lastFilterPass = filterPass;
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
        mainMaterial.SetVector(EffectProperties.Sensitivity, new Vector4(sensitivityX, sensitivityY, 1.0f, sensitivityY));
        mainMaterial.SetFloat(EffectProperties.FilterD, filterScalarD);
        mainMaterial.SetFloat(EffectProperties.FilterC, filterScalarC);
        mainMaterial.SetVector(EffectProperties.FilterColour,
                               new Vector4(filterColour.r, filterColour.g, filterColour.b, filterColour.a));
        mainMaterial.SetFloat(EffectProperties.FilterB, filterScalarB);
        mainMaterial.SetFloat(EffectProperties.FilterA, filterScalarA);
        Graphics.Blit(source, destination, mainMaterial, filterPass);
    }
}

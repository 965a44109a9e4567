using NerraEngine;

// The smoothing filter of each mode (Shaders/EdgeSmoothing0 to 6).
public enum SmoothingMode
{
    Cross = 0,
    EdgeAware = 1,
    Vertical = 2,
    Diagonal = 3,
    Directional = 4,
    Box = 5,
    TwoStage = 6,
}

// Smooths jagged edges with one of seven full-screen filters: picks the mode's material, hands over the mode's
// parameters and pass, and sets the source's anisotropic level around some of them. A mode without a material
// copies the image.
public class EdgeSmoothingEffect : ImageEffectBase
{
    public Shader modeShader5;
    public Material modeMaterial5;
    public Shader modeShader6;
    public Material modeMaterial6;
    public Shader modeShader4;
    public Material modeMaterial4;
    public Shader modeShader2;
    public Material modeMaterial2;
    public Shader modeShader3;
    public Material modeMaterial3;
    public Shader modeShader0;
    public Material modeMaterial0;
    public Shader modeShader1;
    public Material modeMaterial1;
    public SmoothingMode smoothingMode;
    public bool mode4Alternate;
    public float mode4ParamA;
    public float mode4ParamB;
    public float mode1ParamA;
    public float mode1ParamB;
    public float mode1ParamC;
    public bool mode6Alternate;

    const int kDefaultFormat = 7;

    public EdgeSmoothingEffect()
    {
        modeShader5 = null;
        modeMaterial5 = null;
        modeShader6 = null;
        modeMaterial6 = null;
        modeShader4 = null;
        modeMaterial4 = null;
        modeShader2 = null;
        modeMaterial2 = null;
        modeShader3 = null;
        modeMaterial3 = null;
        modeShader0 = null;
        modeMaterial0 = null;
        modeShader1 = null;
        modeMaterial1 = null;
        smoothingMode = SmoothingMode.EdgeAware;
        mode4Alternate = false;
        mode4ParamA = 0.2f;
        mode4ParamB = 18.0f;
        mode1ParamA = 0.05f;
        mode1ParamB = 0.2f;
        mode1ParamC = 4.0f;
        mode6Alternate = false;
    }

    public override bool ValidateResources()
    {
        VerifySupport(false);
        modeMaterial2 = CreateMaterialQuietly(modeShader2, modeMaterial2);
        modeMaterial3 = CreateMaterialQuietly(modeShader3, modeMaterial3);
        modeMaterial0 = CreateMaterialQuietly(modeShader0, modeMaterial0);
        modeMaterial1 = CreateMaterialQuietly(modeShader1, modeMaterial1);
        modeMaterial4 = CreateMaterialQuietly(modeShader4, modeMaterial4);
        modeMaterial5 = CreateMaterialQuietly(modeShader5, modeMaterial5);
        modeMaterial6 = CreateMaterialQuietly(modeShader6, modeMaterial6);
        // A missing mode 5 shader counts as unsupported rather than failing every frame.
        if (!modeShader5 || !modeShader5.isSupported)
        {
            MarkUnsupported();
            LogAutoDisabled();
        }
        return effectSupported;
    }

    void OnRenderImage(RenderTexture source, RenderTexture destination)
    {
        if (!ValidateResources())
        {
            Graphics.Blit(source, destination);
            return;
        }
        Material material = CurrentModeMaterial();
        if (material == null)
        {
            Graphics.Blit(source, destination);
            return;
        }
        switch (smoothingMode)
        {
            case SmoothingMode.EdgeAware:
                material.SetFloat(EffectProperties.EdgeA, mode1ParamA);
                material.SetFloat(EffectProperties.EdgeB, mode1ParamB);
                material.SetFloat(EffectProperties.EdgeC, mode1ParamC);
                Graphics.Blit(source, destination, material);
                break;
            case SmoothingMode.Vertical:
                source.anisoLevel = 4;
                Graphics.Blit(source, destination, material);
                source.anisoLevel = 0;
                break;
            case SmoothingMode.Directional:
                source.anisoLevel = 0;
                material.SetFloat(EffectProperties.EdgeA, mode4ParamA);
                material.SetFloat(EffectProperties.EdgeB, mode4ParamB);
                Graphics.Blit(source, destination, material, mode4Alternate ? 1 : 0);
                break;
            case SmoothingMode.TwoStage:
                source.anisoLevel = 0;
                RenderTexture edges = RenderTexture.GetTemporary(source.width, source.height, 0,
                                                                 (RenderTextureFormat)kDefaultFormat);
                Graphics.Blit(source, edges, material, 0);
                Graphics.Blit(edges, destination, material, mode6Alternate ? 2 : 1);
                RenderTexture.ReleaseTemporary(edges);
                break;
            default:
                Graphics.Blit(source, destination, material);
                break;
        }
    }

    public Material CurrentModeMaterial()
    {
        switch (smoothingMode)
        {
            case SmoothingMode.Cross: return modeMaterial0;
            case SmoothingMode.EdgeAware: return modeMaterial1;
            case SmoothingMode.Vertical: return modeMaterial2;
            case SmoothingMode.Diagonal: return modeMaterial3;
            case SmoothingMode.Directional: return modeMaterial4;
            case SmoothingMode.Box: return modeMaterial5;
            case SmoothingMode.TwoStage: return modeMaterial6;
            default: return null;
        }
    }
}

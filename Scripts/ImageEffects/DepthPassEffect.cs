using NerraEngine;

// One pass over the camera image with the depth texture at hand, chosen from a group and a variant;
// optionally run at reduced size into a work buffer that a last pass combines with the source.
public class DepthPassEffect : ImageEffectBase
{
    public Shader mainShader;
    private Material mainMaterial;
    public int passVariant;
    public int passGroup;
    public float depthStrength;
    public float depthRange;
    public int downsampleShift;

    const int kCombinePass = 6;

    public DepthPassEffect()
    {
        mainShader = null;
        mainMaterial = null;
        passVariant = 0;
        passGroup = 1;
        depthStrength = 1.0f;
        depthRange = 5.0f;
        downsampleShift = 0;
    }

    public override bool ValidateResources()
    {
        VerifySupport(true);
        mainMaterial = PrepareMaterial(mainShader, mainMaterial);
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
        // Negative ranges and NaN go over as 0.
        mainMaterial.SetFloat(EffectProperties.Range, depthRange > 0.0f ? depthRange : 0.0f);
        mainMaterial.SetFloat(EffectProperties.Strength, depthStrength);
        source.filterMode = FilterMode.Bilinear;
        RenderTexture target = destination;
        if (downsampleShift != 0)
        {
            target = RenderTexture.GetTemporary(source.width >> downsampleShift, source.height >> downsampleShift, 0,
                                                source.format);
            target.filterMode = FilterMode.Bilinear;
        }
        Graphics.Blit(source, target, mainMaterial, 2 * passGroup + (passVariant != 0 ? 1 : 0));
        if (downsampleShift != 0)
        {
            mainMaterial.SetTexture(EffectProperties.WorkTexture, target);
            Graphics.Blit(source, destination, mainMaterial, kCombinePass);
        }
        if (target != destination)
            RenderTexture.ReleaseTemporary(target);
    }
}

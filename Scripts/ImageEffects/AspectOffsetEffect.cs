using NerraEngine;

// One blit through its material with an offset vector whose horizontal part follows the image's aspect.
public class AspectOffsetEffect : ImageEffectBase
{
    public Shader mainShader;
    private Material mainMaterial;
    public float offsetAmountX;
    public float offsetAmountY;

    const float kOffsetScale = 0.15625f;

    public AspectOffsetEffect()
    {
        mainShader = null;
        mainMaterial = null;
        offsetAmountX = 0.05f;
        offsetAmountY = 0.05f;
    }

    public override bool ValidateResources()
    {
        VerifySupport(false);
        mainMaterial = PrepareMaterial(mainShader, mainMaterial);
        if (!effectSupported)
            LogAutoDisabled();
        return effectSupported;
    }

    // The vector (a, b, a, b) handed to the shader for a source of this size.
    static Vector4 OffsetVector(float amountX, float amountY, int width, int height)
    {
        float aspect = (float)width / (float)height;
        float a = amountX * aspect * kOffsetScale;
        float b = amountY * kOffsetScale;
        return new Vector4(a, b, a, b);
    }

    void OnRenderImage(RenderTexture source, RenderTexture destination)
    {
        if (!ValidateResources())
        {
            Graphics.Blit(source, destination);
            return;
        }
        mainMaterial.SetVector(EffectProperties.Strength,
                               OffsetVector(offsetAmountX, offsetAmountY, source.width, source.height));
        Graphics.Blit(source, destination, mainMaterial, -1);
    }
}

using NerraEngine;

// Lays a texture over the camera image: one blit through its material with the pass the user picks.
public class TextureOverlayEffect : ImageEffectBase
{
    public Texture overlayTexture;
    public Shader mainShader;
    private Material mainMaterial;
    public int blendPass;
    public float overlayIntensity;

    public TextureOverlayEffect()
    {
        overlayTexture = null;
        mainShader = null;
        mainMaterial = null;
        blendPass = 3;
        overlayIntensity = 1.0f;
    }

    public override bool ValidateResources()
    {
        VerifySupport(false);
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
        mainMaterial.SetFloat(EffectProperties.Intensity, overlayIntensity);
        mainMaterial.SetTexture(EffectProperties.Overlay, overlayTexture);
        Graphics.Blit(source, destination, mainMaterial, blendPass);
    }
}

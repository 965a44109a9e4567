using NerraEngine;

// Copies the camera's image through a material made from its shader. Where the device or the shader cannot
// run it, the base switches the effect off and the image passes unchanged.
public class ShaderBlitEffect : ImageEffectBase
{
    public Shader Shader;
    public Material Material;

    void Awake()
    {
        if (Shader != null)
            Material = new Material(Shader);
    }

    public override bool ValidateResources()
    {
        VerifySupport(false);
        Material = PrepareMaterial(Shader, Material);
        if (!effectSupported)
            LogAutoDisabled();
        return effectSupported && Material != null;
    }

    void OnRenderImage(RenderTexture source, RenderTexture destination)
    {
        if (!ValidateResources())
        {
            Graphics.Blit(source, destination);
            return;
        }
        Graphics.Blit(source, destination, Material);
    }
}

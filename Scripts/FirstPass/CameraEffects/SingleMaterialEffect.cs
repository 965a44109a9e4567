using NerraEngine;

// Copies the image through the material of its shader, as the material stands.
public class SingleMaterialEffect : CameraEffectBase
{
    void OnRenderImage(RenderTexture source, RenderTexture destination)
    {
        Graphics.Blit(source, destination, material);
    }
}

using NerraEngine;

// Maps each colour channel through the same channel of a ramp texture.
public class ColorRampEffect : CameraEffectBase
{
    public Texture ramp;

    void OnRenderImage(RenderTexture source, RenderTexture destination)
    {
        material.SetTexture(CameraEffectProperties.Ramp, ramp);
        Graphics.Blit(source, destination, material);
    }
}

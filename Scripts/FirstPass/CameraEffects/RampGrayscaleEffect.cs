using NerraEngine;

// Maps the image's luminance, shifted, through a ramp texture.
public class RampGrayscaleEffect : CameraEffectBase
{
    public Texture ramp;
    public float rampShift = 0.0f;

    void OnRenderImage(RenderTexture source, RenderTexture destination)
    {
        material.SetTexture(CameraEffectProperties.Ramp, ramp);
        material.SetFloat(CameraEffectProperties.RampShift, rampShift);
        Graphics.Blit(source, destination, material);
    }
}

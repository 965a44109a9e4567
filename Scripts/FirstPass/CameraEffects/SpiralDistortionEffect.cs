using NerraEngine;

// Winds the image into a spiral about a centre, the turn falling off with the square of the distance.
public class SpiralDistortionEffect : CameraEffectBase
{
    public Vector2 swirlRadius = new Vector2(0.4f, 0.4f);
    public float swirlAngle = 50.0f;
    public Vector2 swirlCenter = new Vector2(0.5f, 0.5f);

    void OnRenderImage(RenderTexture source, RenderTexture destination)
    {
        CameraEffectUtil.BlitDistortion(material, source, destination, swirlAngle, swirlCenter, swirlRadius);
    }
}

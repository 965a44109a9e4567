using NerraEngine;

// Turns the image about a centre, most at the centre and not at all from the radius out.
public class SwirlDistortionEffect : CameraEffectBase
{
    public Vector2 swirlRadius = new Vector2(0.3f, 0.3f);
    public float swirlAngle = 50.0f;
    public Vector2 swirlCenter = new Vector2(0.5f, 0.5f);

    void OnRenderImage(RenderTexture source, RenderTexture destination)
    {
        CameraEffectUtil.BlitDistortion(material, source, destination, swirlAngle, swirlCenter, swirlRadius);
    }
}

using NerraEngine;

// A camera's image effect that darkens the picture outside four circles (Shaders/CircleMask.shader): each frame
// it hands its parameters to its material and copies the camera's image through it.
public class CircleMaskEffect : MonoBehaviour
{
    public Material effectMaterial;
    public float intensity = 1.0f;
    public float edgeValue = 0.2f;
    public Vector2 circle1Center = new Vector2(0, 0);
    public float circle1Radius = 0.2f;
    public Vector2 circle2Center = new Vector2(0, 0);
    public float circle2Radius = 0.2f;
    public Vector2 circle3Center = new Vector2(0, 0);
    public float circle3Radius = 0.2f;
    public Vector2 circle4Center = new Vector2(0, 0);
    public float circle4Radius = 0.2f;

    void Start()
    {
    }

    void Update()
    {
    }

    void OnRenderImage(RenderTexture source, RenderTexture destination)
    {
        effectMaterial.SetFloat(EffectProperties.Intensity, intensity);
        effectMaterial.SetFloat(EffectProperties.Edge, edgeValue);
        effectMaterial.SetVector(EffectProperties.Circle1, new Vector4(circle1Center.x, circle1Center.y, circle1Radius, 0));
        effectMaterial.SetVector(EffectProperties.Circle2, new Vector4(circle2Center.x, circle2Center.y, circle2Radius, 0));
        effectMaterial.SetVector(EffectProperties.Circle3, new Vector4(circle3Center.x, circle3Center.y, circle3Radius, 0));
        effectMaterial.SetVector(EffectProperties.Circle4, new Vector4(circle4Center.x, circle4Center.y, circle4Radius, 0));
        Graphics.Blit(source, destination, effectMaterial);
    }
}

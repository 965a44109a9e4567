using NerraEngine;

// Glow: a tinted copy of the image at a quarter of its size, blurred by passes of four taps, added back
// onto the image.
public class GlowOverlayEffect : MonoBehaviour
{
    public float glowStrength = 1.5f;
    public int blurPasses = 3;
    public float tapSpread = 0.7f;
    public Color tint = new Color(1, 1, 1, 0);

    public Shader blendShader;
    public Shader coneShader;
    public Shader shrinkShader;
    Material blendMaterial;
    Material blurMaterial;
    Material shrinkMaterial;

    public const string MissingShrinkShaderLine = "GlowOverlayEffect: no shrinkShader is set; the glow is off.";

    Material BlendMaterial { get { return Made(ref blendMaterial, blendShader); } }
    Material BlurMaterial { get { return Made(ref blurMaterial, coneShader); } }
    Material ShrinkMaterial { get { return Made(ref shrinkMaterial, shrinkShader); } }

    static Material Made(ref Material material, Shader shader)
    {
        if (material == null)
            material = CameraEffectUtil.MakeMaterial(shader);
        return material;
    }

    static bool Supported(Material material)
    {
        return material != null && material.shader.isSupported;
    }

    void Start()
    {
        if (!SystemInfo.supportsImageEffects)
        {
            enabled = false;
            return;
        }
        if (shrinkShader == null)
        {
            Debug.Log(MissingShrinkShaderLine);
            enabled = false;
            return;
        }
        // A missing blur or blend shader is as good as an unsupported one.
        if (!Supported(BlurMaterial) || !Supported(BlendMaterial) || !Supported(ShrinkMaterial))
            enabled = false;
    }

    void OnDisable()
    {
        Destroyed(ref blendMaterial);
        Destroyed(ref blurMaterial);
        Destroyed(ref shrinkMaterial);
    }

    static void Destroyed(ref Material material)
    {
        if (material)
            DestroyImmediate(material);
        material = null;
    }

    void DownSample(RenderTexture source, RenderTexture destination)
    {
        ShrinkMaterial.color = new Color(tint.r, tint.g, tint.b, tint.a / 4.0f);
        Graphics.Blit(source, destination, ShrinkMaterial);
    }

    void FourTapCone(RenderTexture source, RenderTexture destination, int iteration)
    {
        CameraEffectUtil.FourTap(source, destination, BlurMaterial, 0.5f + iteration * tapSpread);
    }

    void OnRenderImage(RenderTexture source, RenderTexture destination)
    {
        glowStrength = Mathf.Clamp(glowStrength, 0.0f, 10.0f);
        blurPasses = Mathf.Clamp(blurPasses, 0, 30);
        tapSpread = Mathf.Clamp(tapSpread, 0.5f, 1.0f);
        int width = CameraEffectUtil.Reduced(source.width, 4), height = CameraEffectUtil.Reduced(source.height, 4);
        RenderTexture current = RenderTexture.GetTemporary(width, height, 0);
        DownSample(source, current);
        float boost = Mathf.Clamp01((glowStrength - 1.0f) / 4.0f);
        BlurMaterial.color = new Color(1.0f, 1.0f, 1.0f, 0.25f + boost);
        for (int i = 0; i < blurPasses; ++i)
        {
            RenderTexture next = RenderTexture.GetTemporary(width, height, 0);
            FourTapCone(current, next, i);
            RenderTexture.ReleaseTemporary(current);
            current = next;
        }
        Graphics.Blit(source, destination);
        BlendMaterial.color = new Color(1.0f, 1.0f, 1.0f, Mathf.Clamp01(glowStrength));
        Graphics.Blit(current, destination, BlendMaterial);
        RenderTexture.ReleaseTemporary(current);
    }
}

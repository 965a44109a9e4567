using NerraEngine;

// Stretches the image's contrast to the luminance range it has shown of late: each frame's range, reduced
// to one texel, moves a remembered range kept in two 1 x 1 textures used in turn.
public class ContrastAdaptEffect : MonoBehaviour
{
    public float adaptSpeed = 0.02f;
    public float lowLimit = 0.2f;
    public float highLimit = 0.6f;
    public RenderTexture[] adaptTextures = new RenderTexture[2];
    public int currentAdapt = 0;

    public Shader luminanceShader;
    public Shader reduceShader;
    public Shader adaptShader;
    public Shader applyShader;
    Material luminanceMaterial;
    Material reduceMaterial;
    Material adaptMaterial;
    Material applyMaterial;

    Material LuminanceMaterial { get { return Made(ref luminanceMaterial, luminanceShader); } }
    Material ReduceMaterial { get { return Made(ref reduceMaterial, reduceShader); } }
    Material AdaptMaterial { get { return Made(ref adaptMaterial, adaptShader); } }
    Material ApplyMaterial { get { return Made(ref applyMaterial, applyShader); } }

    static Material Made(ref Material material, Shader shader)
    {
        if (material == null)
            material = CameraEffectUtil.MakeMaterial(shader);
        return material;
    }

    void Start()
    {
        if (!SystemInfo.supportsImageEffects)
        {
            enabled = false;
            return;
        }
        // A missing shader is as good as an unsupported one.
        if (!Supported(AdaptMaterial) || !Supported(ApplyMaterial) || !Supported(LuminanceMaterial) ||
            !Supported(ReduceMaterial))
            enabled = false;
    }

    static bool Supported(Material material)
    {
        return material != null && material.shader.isSupported;
    }

    void OnEnable()
    {
        if (adaptTextures == null || adaptTextures.Length != 2)
            adaptTextures = new RenderTexture[2];
        for (int i = 0; i < 2; ++i)
        {
            if (adaptTextures[i] == null)
            {
                adaptTextures[i] = new RenderTexture(1, 1, 0);
                adaptTextures[i].hideFlags = HideFlags.HideAndDontSave;
            }
        }
    }

    void OnDisable()
    {
        for (int i = 0; i < adaptTextures.Length; ++i)
        {
            if (adaptTextures[i])
                DestroyImmediate(adaptTextures[i]);
            adaptTextures[i] = null;
        }
        Destroyed(ref luminanceMaterial);
        Destroyed(ref reduceMaterial);
        Destroyed(ref adaptMaterial);
        Destroyed(ref applyMaterial);
    }

    static void Destroyed(ref Material material)
    {
        if (material)
            DestroyImmediate(material);
        material = null;
    }

    void OnRenderImage(RenderTexture source, RenderTexture destination)
    {
        RenderTexture current = RenderTexture.GetTemporary(source.width, source.height, 0);
        Graphics.Blit(source, current, LuminanceMaterial);
        while (current.width > 1 || current.height > 1)
        {
            RenderTexture half = RenderTexture.GetTemporary(CameraEffectUtil.Reduced(current.width, 2),
                CameraEffectUtil.Reduced(current.height, 2), 0);
            Graphics.Blit(current, half, ReduceMaterial);
            RenderTexture.ReleaseTemporary(current);
            current = half;
        }
        CalculateAdaptation(current);
        ApplyMaterial.SetTexture(CameraEffectProperties.Adaptation, adaptTextures[currentAdapt]);
        Graphics.Blit(source, destination, ApplyMaterial);
        RenderTexture.ReleaseTemporary(current);
    }

    void CalculateAdaptation(Texture currentLuminance)
    {
        int previous = currentAdapt;
        currentAdapt = (currentAdapt + 1) % 2;
        float lerp = 1.0f - Mathf.Pow(1.0f - adaptSpeed, 30.0f * Time.deltaTime);
        lerp = Mathf.Clamp(lerp, 0.01f, 1.0f);
        AdaptMaterial.SetTexture(CameraEffectProperties.CurrentLuminance, currentLuminance);
        AdaptMaterial.SetVector(CameraEffectProperties.AdaptParameters, new Vector4(lerp, lowLimit, highLimit, 0.0f));
        Graphics.SetRenderTarget(adaptTextures[currentAdapt]);
        GL.Clear(false, true, Color.black);
        Graphics.Blit(adaptTextures[previous], adaptTextures[currentAdapt], AdaptMaterial);
    }
}

using NerraEngine;

// Blurs the image at a quarter of its size by passes of four taps spreading wider each pass. One material
// serves every instance; disabling any of them destroys it.
public class ConeBlurEffect : MonoBehaviour
{
    public Shader coneShader;
    public int blurPasses = 3;
    public float tapSpread = 0.6f;

    static Material coneMaterial;

    public Material material
    {
        get
        {
            if (coneMaterial == null)
                coneMaterial = CameraEffectUtil.MakeMaterial(coneShader);
            return coneMaterial;
        }
    }

    void Start()
    {
        if (!SystemInfo.supportsImageEffects || !coneShader)
        {
            enabled = false;
            return;
        }
        if (!material.shader.isSupported)
            enabled = false;
    }

    void OnDisable()
    {
        if (coneMaterial)
            DestroyImmediate(coneMaterial);
        coneMaterial = null;
    }

    public void FourTapCone(RenderTexture source, RenderTexture destination, int iteration)
    {
        CameraEffectUtil.FourTap(source, destination, material, 0.5f + iteration * tapSpread);
    }

    void DownSample4x(RenderTexture source, RenderTexture destination)
    {
        CameraEffectUtil.FourTap(source, destination, material, 1.0f);
    }

    void OnRenderImage(RenderTexture source, RenderTexture destination)
    {
        int width = CameraEffectUtil.Reduced(source.width, 4), height = CameraEffectUtil.Reduced(source.height, 4);
        RenderTexture current = RenderTexture.GetTemporary(width, height, 0);
        DownSample4x(source, current);
        for (int i = 0; i < blurPasses; ++i)
        {
            RenderTexture next = RenderTexture.GetTemporary(width, height, 0);
            FourTapCone(current, next, i);
            RenderTexture.ReleaseTemporary(current);
            current = next;
        }
        Graphics.Blit(current, destination);
        RenderTexture.ReleaseTemporary(current);
    }
}

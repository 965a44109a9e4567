using NerraEngine;

// Darkens creases found in the camera's depth and normals: occlusion at a reduced size, blurred across and
// down at full size, then laid over the image.
public class ScreenSpaceOcclusionEffect : MonoBehaviour
{
    public float sampleRadius = 0.4f;
    public OcclusionSampleLevel sampleLevel = OcclusionSampleLevel.Medium;
    public float strength = 1.5f;
    public int blurSize = 2;
    public int downscale = 2;
    public float falloff = 1.0f;
    public float nearLimit = 0.01f;
    public Texture noiseTexture;
    public Shader occlusionShader;
    public bool usable;
    public Material occlusionMaterial;

    const int kDepthFormat = 1;
    const int kPassCount = 5;
    const int kBlurPass = 3;
    const int kCombinePass = 4;

    void Start()
    {
        if (!SystemInfo.supportsImageEffects || !SystemInfo.SupportsRenderTextureFormat(kDepthFormat))
        {
            usable = false;
            enabled = false;
            return;
        }
        CreateMaterial();
        if (!occlusionMaterial || occlusionMaterial.passCount != kPassCount)
        {
            usable = false;
            enabled = false;
            return;
        }
        usable = true;
    }

    void OnEnable()
    {
        camera.depthTextureMode |= DepthTextureMode.DepthNormals;
    }

    void OnDisable()
    {
        if (occlusionMaterial)
            DestroyImmediate(occlusionMaterial);
        occlusionMaterial = null;
    }

    void CreateMaterial()
    {
        if (occlusionMaterial || !occlusionShader || !occlusionShader.isSupported)
            return;
        occlusionMaterial = CameraEffectUtil.MakeMaterial(occlusionShader);
        occlusionMaterial.SetTexture(CameraEffectProperties.Noise, noiseTexture);
    }

    void OnRenderImage(RenderTexture source, RenderTexture destination)
    {
        if (!usable || !occlusionShader || !occlusionShader.isSupported)
        {
            enabled = false;
            // The frame still shows, without the effect.
            Graphics.Blit(source, destination);
            return;
        }
        CreateMaterial();
        downscale = Mathf.Clamp(downscale, 1, 6);
        sampleRadius = Mathf.Clamp(sampleRadius, 0.05f, 1.0f);
        nearLimit = Mathf.Clamp(nearLimit, 0.00001f, 0.5f);
        strength = Mathf.Clamp(strength, 0.5f, 4.0f);
        falloff = Mathf.Clamp(falloff, 0.2f, 2.0f);
        blurSize = Mathf.Clamp(blurSize, 0, 4);

        RenderTexture occlusion = RenderTexture.GetTemporary(CameraEffectUtil.Reduced(source.width, downscale),
            CameraEffectUtil.Reduced(source.height, downscale), 0);
        Camera view = camera;
        float y = Mathf.Tan(view.fieldOfView * 0.0174532924f * 0.5f) * view.farClipPlane;
        float x = y * view.aspect;
        occlusionMaterial.SetVector(CameraEffectProperties.FarCorner, new Vector4(x, y, view.farClipPlane, 0.0f));
        float noiseWidth = 1.0f, noiseHeight = 1.0f;
        if (noiseTexture)
        {
            noiseWidth = noiseTexture.width;
            noiseHeight = noiseTexture.height;
        }
        occlusionMaterial.SetVector(CameraEffectProperties.NoiseScale,
            new Vector4((float)occlusion.width / noiseWidth, (float)occlusion.height / noiseHeight, 0.0f, 0.0f));
        occlusionMaterial.SetVector(CameraEffectProperties.OcclusionParameters,
            new Vector4(sampleRadius, nearLimit, 1.0f / falloff, strength));

        Graphics.Blit(blurSize > 0 ? null : source, occlusion, occlusionMaterial, (int)sampleLevel);
        if (blurSize > 0)
        {
            RenderTexture across = RenderTexture.GetTemporary(source.width, source.height, 0);
            occlusionMaterial.SetVector(CameraEffectProperties.BlurOffset,
                new Vector4((float)blurSize / (float)source.width, 0.0f, 0.0f, 0.0f));
            occlusionMaterial.SetTexture(CameraEffectProperties.Occlusion, occlusion);
            Graphics.Blit(null, across, occlusionMaterial, kBlurPass);
            RenderTexture.ReleaseTemporary(occlusion);
            RenderTexture down = RenderTexture.GetTemporary(source.width, source.height, 0);
            occlusionMaterial.SetVector(CameraEffectProperties.BlurOffset,
                new Vector4(0.0f, (float)blurSize / (float)source.height, 0.0f, 0.0f));
            occlusionMaterial.SetTexture(CameraEffectProperties.Occlusion, across);
            Graphics.Blit(source, down, occlusionMaterial, kBlurPass);
            RenderTexture.ReleaseTemporary(across);
            occlusion = down;
        }
        occlusionMaterial.SetTexture(CameraEffectProperties.Occlusion, occlusion);
        Graphics.Blit(source, destination, occlusionMaterial, kCombinePass);
        RenderTexture.ReleaseTemporary(occlusion);
    }
}

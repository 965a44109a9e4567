using NerraEngine;

// Lays grain over the image: a grid of square cells, each showing a random texel-sized window of the noise
// texture, through a material that combines noise and image; with softness the grain is drawn into a smaller
// buffer first and blended over the source. The advanced material is used when asked for and computing runs.
public class NoiseGrainEffect : ImageEffectBase
{
    public Texture noiseTexture;
    public Shader mainShader;
    public Material mainMaterial;
    public Shader advancedShader;
    public Material advancedMaterial;
    public float intensityMultiplier;
    public float intensityA;
    public float intensityB;
    public float intensityC;
    public float midPoint;
    public bool useAdvancedPath;
    public float softness;
    public bool monochrome;
    public Vector3 channelIntensities;
    public Vector3 tiling;
    public float monochromeTiling;
    public int noiseFilterMode;

    // The width in source pixels of one grid cell.
    public static float gridCellPixels;

    const int kQuads = 7;
    const float kScreenDepth = 0.1f;
    const float kSmallestNormal = 1.1754944e-38f;

    static NoiseGrainEffect()
    {
        gridCellPixels = 64.0f;
    }

    public NoiseGrainEffect()
    {
        noiseTexture = null;
        mainShader = null;
        mainMaterial = null;
        advancedShader = null;
        advancedMaterial = null;
        intensityMultiplier = 0.25f;
        intensityA = 0.5f;
        intensityB = 1.0f;
        intensityC = 1.0f;
        midPoint = 0.2f;
        useAdvancedPath = false;
        softness = 0.0f;
        monochrome = false;
        channelIntensities = new Vector3(1.0f, 1.0f, 1.0f);
        tiling = new Vector3(64.0f, 64.0f, 64.0f);
        monochromeTiling = 64.0f;
        noiseFilterMode = 1;
    }

    public override bool ValidateResources()
    {
        VerifySupport(false);
        mainMaterial = PrepareMaterial(mainShader, mainMaterial);
        if (useAdvancedPath && computeSupported)
            advancedMaterial = PrepareMaterial(advancedShader, advancedMaterial);
        if (!effectSupported)
            LogAutoDisabled();
        return effectSupported;
    }

    void OnRenderImage(RenderTexture source, RenderTexture destination)
    {
        if (!ValidateResources() || noiseTexture == null)
        {
            Graphics.Blit(source, destination);
            if (noiseTexture == null)
                Debug.LogWarning("The noise grain effect " + this + " has no noise texture: the image is only copied.",
                                 transform);
            return;
        }
        softness = Mathf.Clamp(softness, 0.0f, 0.99f);
        bool advanced = useAdvancedPath && computeSupported;
        Material material = advanced ? advancedMaterial : mainMaterial;
        if (material == null)
        {
            Graphics.Blit(source, destination);
            return;
        }
        if (advanced)
            material.SetFloat(EffectProperties.FrameNumber, (float)Time.frameCount);
        else
        {
            noiseTexture.wrapMode = TextureWrapMode.Repeat;
            noiseTexture.filterMode = (FilterMode)noiseFilterMode;
        }
        material.SetTexture(EffectProperties.Noise, noiseTexture);
        material.SetVector(EffectProperties.ChannelIntensity, monochrome
            ? new Vector4(1.0f, 1.0f, 1.0f, 0.0f)
            : new Vector4(channelIntensities.x, channelIntensities.y, channelIntensities.z, 0.0f));
        if (!advanced)
            material.SetVector(EffectProperties.Tiling, monochrome
                ? new Vector4(monochromeTiling, monochromeTiling, monochromeTiling, 0.0f)
                : new Vector4(tiling.x, tiling.y, tiling.z, 0.0f));
        material.SetVector(EffectProperties.MidPoint,
                           new Vector4(midPoint, 1.0f / (1.0f - midPoint), -1.0f / midPoint, 0.0f));
        material.SetVector(EffectProperties.Intensity, new Vector4(intensityA, intensityB, intensityC, 0.0f) *
                                                      intensityMultiplier);
        if (softness > kSmallestNormal)
        {
            // A side of 0 would be taken as the viewport's size.
            int width = Mathf.Max(1, (int)(source.width * (1.0f - softness)));
            int height = Mathf.Max(1, (int)(source.height * (1.0f - softness)));
            RenderTexture soft = RenderTexture.GetTemporary(width, height, 0);
            DrawNoiseGrid(source, soft, material, noiseTexture, advanced ? (monochrome ? 3 : 2) : 2);
            material.SetTexture(EffectProperties.Noise, soft);
            Graphics.Blit(source, destination, material, advanced ? 4 : 1);
            RenderTexture.ReleaseTemporary(soft);
        }
        else
            DrawNoiseGrid(source, destination, material, noiseTexture, advanced && monochrome ? 1 : 0);
    }

    public static void DrawNoiseGrid(RenderTexture source, RenderTexture destination, Material material,
                                     Texture noise, int pass)
    {
        RenderTexture.active = destination;
        float n = noise.width;
        float cells = source.width / gridCellPixels;
        float aspect = (float)source.width / (float)source.height;
        float stepX = 1.0f / cells;
        float stepY = stepX * aspect;
        float d = n / noise.width * (1.0f / n);
        material.SetTexture(EffectProperties.Source, source);
        GL.PushMatrix();
        GL.LoadOrtho();
        material.SetPass(pass);
        GL.Begin(kQuads);
        for (float x = 0.0f; x < 1.0f; x += stepX)
        {
            for (float y = 0.0f; y < 1.0f; y += stepY)
            {
                float u = Mathf.Floor(Random.Range(0.0f, 1.0f) * n) / n;
                float v = Mathf.Floor(Random.Range(0.0f, 1.0f) * n) / n;
                GL.MultiTexCoord2(0, u, v);
                GL.MultiTexCoord2(1, 0.0f, 0.0f);
                GL.Vertex3(x, y, kScreenDepth);
                GL.MultiTexCoord2(0, u + d, v);
                GL.MultiTexCoord2(1, 1.0f, 0.0f);
                GL.Vertex3(x + stepX, y, kScreenDepth);
                GL.MultiTexCoord2(0, u + d, v + d);
                GL.MultiTexCoord2(1, 1.0f, 1.0f);
                GL.Vertex3(x + stepX, y + stepY, kScreenDepth);
                GL.MultiTexCoord2(0, u, v + d);
                GL.MultiTexCoord2(1, 0.0f, 1.0f);
                GL.Vertex3(x, y + stepY, kScreenDepth);
            }
        }
        GL.End();
        GL.PopMatrix();
    }
}

using NerraEngine;

// Maps every colour of the image through a colour cube: the identity, built when none is set, or one converted
// from a strip whose n blue slices of n x n lie side by side. Needs 3D textures; without them it copies.
public class VolumeLookupEffect : ImageEffectBase
{
    public Shader mainShader;
    private Material mainMaterial;
    public Texture3D lookupVolume;
    public string lookupSourceName;

    const int kIdentitySize = 16;

    public VolumeLookupEffect()
    {
        lookupSourceName = "";
    }

    public override bool ValidateResources()
    {
        VerifySupport(false);
        mainMaterial = PrepareMaterial(mainShader, mainMaterial);
        if (!effectSupported || !SystemInfo.supports3DTextures)
            LogAutoDisabled();
        return effectSupported;
    }

    void OnRenderImage(RenderTexture source, RenderTexture destination)
    {
        if (!ValidateResources() || !SystemInfo.supports3DTextures)
        {
            Graphics.Blit(source, destination);
            return;
        }
        if (lookupVolume == null)
            ResetToIdentity();
        int n = lookupVolume.width;
        lookupVolume.wrapMode = TextureWrapMode.Clamp;
        mainMaterial.SetFloat(EffectProperties.VolumeScale, (n - 1) / (1.0f * n));
        mainMaterial.SetFloat(EffectProperties.VolumeOffset, 1.0f / (2.0f * n));
        mainMaterial.SetTexture(EffectProperties.Volume, lookupVolume);
        Graphics.Blit(source, destination, mainMaterial, QualitySettings.activeColorSpace == ColorSpace.Linear ? 1 : 0);
    }

    public void ConvertStrip(Texture2D strip, string name)
    {
        if (strip == null)
        {
            Debug.LogError("The 3D lookup " + this + " has no strip texture to convert.");
            return;
        }
        int n = strip.height;
        if (!IsValidStrip(strip))
        {
            Debug.LogWarning("The texture " + strip.name + " is not a lookup strip of n squares of n x n texels; " +
                             "the 3D lookup " + this + " keeps its cube.");
            lookupSourceName = "";
            return;
        }
        Color[] pixels = strip.GetPixels(0);
        Color[] cube = new Color[pixels.Length];
        for (int k = 0; k < n; ++k)
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i)
                    cube[i + j * n + k * n * n] = pixels[(n - 1 - j) * n * n + k * n + i];
        Store(n, cube);
        lookupSourceName = name;
    }

    public bool IsValidStrip(Texture2D strip)
    {
        if (strip == null)
            return false;
        return strip.height == (int)Mathf.Sqrt(strip.width);
    }

    public void ResetToIdentity()
    {
        int n = kIdentitySize;
        Color[] cube = new Color[n * n * n];
        for (int k = 0; k < n; ++k)
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i)
                    cube[i + j * n + k * n * n] = new Color(i / (n - 1.0f), j / (n - 1.0f), k / (n - 1.0f), 1.0f);
        Store(n, cube);
        lookupSourceName = "";
    }

    void Store(int n, Color[] cube)
    {
        if (lookupVolume)
            DestroyImmediate(lookupVolume);
        Texture3D volume = new Texture3D(n, n, n, TextureFormat.ARGB32, false);
        volume.SetPixels(cube);
        volume.Apply(true);
        lookupVolume = volume;
    }

    void OnDestroy()
    {
        if (lookupVolume)
        {
            DestroyImmediate(lookupVolume);
            lookupVolume = null;
        }
    }

    void OnDisable()
    {
        if (mainMaterial)
        {
            DestroyImmediate(mainMaterial);
            mainMaterial = null;
        }
    }
}

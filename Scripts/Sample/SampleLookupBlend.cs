using NerraEngine;

// The sample camera's colour lookup: an inverting strip of 16 squares of 16 x 16, so each pixel c becomes 1 - c.
public class SampleLookupBlend : ColorLookupBlendEffect
{
    void Awake()
    {
        const int n = 16;
        Texture2D strip = new Texture2D(n * n, n, TextureFormat.RGBA32, false);
        strip.hideFlags = HideFlags.DontSave;
        strip.filterMode = FilterMode.Bilinear;
        strip.wrapMode = TextureWrapMode.Clamp;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n * n; ++x)
                strip.SetPixel(x, y, new Color(1.0f - (x % n) / (n - 1.0f), 1.0f - y / (n - 1.0f),
                                               1.0f - (x / n) / (n - 1.0f), 1.0f));
        strip.Apply();
        primaryLookup = strip;
    }

    void OnDestroy()
    {
        if (primaryLookup)
            Object.DestroyImmediate(primaryLookup);
    }
}

using NerraEngine;

// The sample camera's 3D lookup: a cube converted from a 256 x 16 strip that swaps red and blue, so each pixel
// (r, g, b) becomes (b, g, r). Without 3D textures the effect copies the image (and says so every frame).
public class SampleVolumeLookup : VolumeLookupEffect
{
    void Awake()
    {
        mainShader = Shader.Find("Hidden/VolumeLookup");
        if (!SystemInfo.supports3DTextures)
            return;
        const int n = 16;
        Texture2D strip = new Texture2D(n * n, n, TextureFormat.RGBA32, false);
        strip.name = "Red-blue swap";
        // Cube texel (i, j, k) lies at column k n + i of row n - 1 - j.
        for (int k = 0; k < n; ++k)
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i)
                    strip.SetPixel(k * n + i, n - 1 - j, new Color(k / (n - 1.0f), j / (n - 1.0f), i / (n - 1.0f), 1));
        strip.Apply();
        ConvertStrip(strip, strip.name);
        Object.DestroyImmediate(strip);
    }
}

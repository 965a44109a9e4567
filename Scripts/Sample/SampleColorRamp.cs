using NerraEngine;

// The sample camera's colour ramp: the colour ramp effect with its shipped shader and a ramp of 256 texels
// whose red falls as its green rises (red = 1 - x, green = x, blue 0), so each pixel (r, g, b) becomes
// (1 - r, g, 0).
public class SampleColorRamp : ColorRampEffect
{
    void Awake()
    {
        shader = Shader.Find("Hidden/ColorRamp");
        Texture2D made = new Texture2D(256, 1, TextureFormat.RGBA32, false);
        made.hideFlags = HideFlags.DontSave;
        made.wrapMode = TextureWrapMode.Clamp;
        for (int x = 0; x < 256; ++x)
        {
            float level = x / 255.0f;
            made.SetPixel(x, 0, new Color(1.0f - level, level, 0.0f, 1.0f));
        }
        made.Apply();
        ramp = made;
    }

    void OnDestroy()
    {
        if (ramp)
            Object.DestroyImmediate(ramp);
    }
}

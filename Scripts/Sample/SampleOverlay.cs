using NerraEngine;

// The sample camera's overlay: the texture overlay effect with its shipped shader, screening a violet tint of
// (0.2, 0, 0.4) at intensity 0.5 over the picture (pass 3), so each channel c becomes 1 - (1 - c)(1 - k) with
// k = (0.1, 0, 0.2).
public class SampleOverlay : TextureOverlayEffect
{
    void Awake()
    {
        mainShader = Shader.Find("Hidden/TextureOverlay");
        Texture2D tint = new Texture2D(2, 2, TextureFormat.RGBA32, false);
        tint.hideFlags = HideFlags.DontSave;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                tint.SetPixel(x, y, new Color(0.2f, 0.0f, 0.4f, 1.0f));
        tint.Apply();
        overlayTexture = tint;
        overlayIntensity = 0.5f;
        blendPass = 3;
    }

    void OnDestroy()
    {
        if (overlayTexture)
            Object.DestroyImmediate(overlayTexture);
    }
}

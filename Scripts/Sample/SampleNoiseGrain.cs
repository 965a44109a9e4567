using NerraEngine;

// The sample camera's grain: the noise grain's main path with its shipped shader over a 64 x 64 noise of ours
// (a hashed grey per texel), at half intensity, so every frame draws new grain.
public class SampleNoiseGrain : NoiseGrainEffect
{
    void Awake()
    {
        mainShader = Shader.Find("Hidden/NoiseGrain");
        advancedShader = Shader.Find("Hidden/NoiseGrainAdvanced");
        const int side = 64;
        Texture2D noise = new Texture2D(side, side, TextureFormat.RGBA32, false);
        noise.hideFlags = HideFlags.DontSave;
        uint state = 2463534242u;
        for (int y = 0; y < side; ++y)
        {
            for (int x = 0; x < side; ++x)
            {
                state ^= state << 13;
                state ^= state >> 17;
                state ^= state << 5;
                float grey = (state & 0xff) / 255.0f;
                noise.SetPixel(x, y, new Color(grey, grey, grey, 1.0f));
            }
        }
        noise.Apply();
        noiseTexture = noise;
        intensityMultiplier = 0.5f;
    }

    void OnDestroy()
    {
        if (noiseTexture)
            Object.DestroyImmediate(noiseTexture);
    }
}

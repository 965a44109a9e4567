using NerraEngine;

// On request (scanRequested), logs the smallest and largest alpha of the texture's pixels.
public class TextureAlphaRange : MonoBehaviour
{
    public Texture2D texture;
    public bool scanRequested;
    public float minAlpha;
    public float maxAlpha;

    void Update()
    {
        if (!scanRequested)
            return;
        // Cleared first: one request gives one scan, also when the scan fails.
        scanRequested = false;
        if (texture == null)
        {
            Debug.LogWarning("TextureAlphaRange: no texture to scan");
            return;
        }
        minAlpha = 1;
        maxAlpha = 0;
        int width = texture.width;
        int height = texture.height;
        for (int x = 0; x < width; ++x)
        {
            for (int y = 0; y < height; ++y)
            {
                float alpha = texture.GetPixel(x, y).a;
                if (alpha < minAlpha)
                    minAlpha = alpha;
                if (alpha > maxAlpha)
                    maxAlpha = alpha;
            }
        }
        Debug.Log("TextureAlphaRange: min alpha " + minAlpha.ToString(System.Globalization.CultureInfo.InvariantCulture) +
                  " max alpha " + maxAlpha.ToString(System.Globalization.CultureInfo.InvariantCulture));
    }
}

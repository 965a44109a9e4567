using NerraEngine;

// The sample camera's blur: the scaled blur with its shipped shader at full size, one iteration of the 3-tap
// pair with offsets of one texel, so each pixel becomes the (1 2 1) / 4 kernel down and then across.
public class SampleScaledBlur : ScaledBlurEffect
{
    void Awake()
    {
        mainShader = Shader.Find("Hidden/ScaledBlur");
        blurDownsample = 0;
        blurSpread = 1.0f;
        blurIterations = 1;
        blurKind = ScaledBlurKind.Standard;
    }
}

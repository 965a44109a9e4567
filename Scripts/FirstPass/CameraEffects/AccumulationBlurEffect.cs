using NerraEngine;

// Leaves trails: each frame is blended into an accumulation of the frames before it, which is shown.
public class AccumulationBlurEffect : CameraEffectBase
{
    public float trailAmount = 0.8f;
    public bool extraSoftening = false;
    public RenderTexture accumulation;

    protected override void Start()
    {
        if (!SystemInfo.supportsRenderTextures)
        {
            enabled = false;
            return;
        }
        base.Start();
    }

    protected override void OnDisable()
    {
        base.OnDisable();
        if (accumulation)
            DestroyImmediate(accumulation);
        accumulation = null;
    }

    void OnRenderImage(RenderTexture source, RenderTexture destination)
    {
        if (accumulation == null || accumulation.width != source.width || accumulation.height != source.height)
        {
            if (accumulation)
                DestroyImmediate(accumulation);
            accumulation = new RenderTexture(source.width, source.height, 0);
            accumulation.hideFlags = HideFlags.HideAndDontSave;
            Graphics.Blit(source, accumulation);
        }
        if (extraSoftening)
        {
            RenderTexture blurred = RenderTexture.GetTemporary(CameraEffectUtil.Reduced(source.width, 4),
                CameraEffectUtil.Reduced(source.height, 4), 0);
            accumulation.MarkRestoreExpected();
            Graphics.Blit(accumulation, blurred);
            Graphics.Blit(blurred, accumulation);
            RenderTexture.ReleaseTemporary(blurred);
        }
        trailAmount = Mathf.Clamp(trailAmount, 0.0f, 0.92f);
        material.SetTexture(CameraEffectProperties.Accumulation, accumulation);
        material.SetFloat(CameraEffectProperties.AccumulationWeight, 1.0f - trailAmount);
        accumulation.MarkRestoreExpected();
        Graphics.Blit(source, accumulation, material);
        Graphics.Blit(accumulation, destination);
    }
}

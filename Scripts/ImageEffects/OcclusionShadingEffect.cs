using NerraEngine;

// Darkens creases from the camera's depth texture: an occlusion image (optionally at reduced size, then
// brought back up) estimated from view-space positions rebuilt with the projection's view-ray constants,
// blurred in two directions and multiplied into the source.
public class OcclusionShadingEffect : ImageEffectBase
{
    public Texture2D patternTexture;
    public Shader mainShader;
    public Material mainMaterial;
    public float occlusionIntensity;
    public float sampleRadius;
    public int blurPasses;
    public float occlusionParam;
    public int downsampleShift;

    const int kOcclusionPass = 0;
    const int kBlurPass = 1;
    const int kCompositePass = 2;
    const int kUpsamplePass = 4;
    const int kOcclusionFormat = 7;

    public OcclusionShadingEffect()
    {
        patternTexture = null;
        mainShader = null;
        mainMaterial = null;
        occlusionIntensity = 0.5f;
        sampleRadius = 0.2f;
        blurPasses = 1;
        occlusionParam = 1.25f;
        downsampleShift = 0;
    }

    public override bool ValidateResources()
    {
        VerifySupport(true);
        mainMaterial = PrepareMaterial(mainShader, mainMaterial);
        if (!effectSupported)
            LogAutoDisabled();
        return effectSupported;
    }

    // The constants that turn a screen pixel into its view ray: pixel size of the screen, not of the image.
    public static Vector4 ViewRayConstants(Matrix4x4 projection, float screenWidth, float screenHeight)
    {
        return new Vector4(-2.0f / (screenWidth * projection[0, 0]), -2.0f / (screenHeight * projection[1, 1]),
                           (1.0f - projection[2, 0]) / projection[0, 0], (1.0f + projection[2, 1]) / projection[1, 1]);
    }

    void OnRenderImage(RenderTexture source, RenderTexture destination)
    {
        if (!ValidateResources())
        {
            Graphics.Blit(source, destination);
            return;
        }
        int width = source.width, height = source.height;
        Matrix4x4 projection = camera.projectionMatrix;
        mainMaterial.SetVector(EffectProperties.ViewRay, ViewRayConstants(projection, Screen.width, Screen.height));
        mainMaterial.SetMatrix(EffectProperties.InverseProjection, projection.inverse);
        mainMaterial.SetTexture(EffectProperties.Pattern, patternTexture);
        mainMaterial.SetFloat(EffectProperties.Radius, sampleRadius);
        mainMaterial.SetFloat(EffectProperties.RadiusSquared, sampleRadius * sampleRadius);
        mainMaterial.SetFloat(EffectProperties.Intensity, occlusionIntensity);
        mainMaterial.SetFloat(EffectProperties.OcclusionParameter, occlusionParam);

        // A negative shift works at full size, a large one at one pixel: never an empty texture.
        int shift = Mathf.Clamp(downsampleShift, 0, 30);
        RenderTexture occlusion = RenderTexture.GetTemporary(Mathf.Max(1, width >> shift), Mathf.Max(1, height >> shift),
                                                             0, (RenderTextureFormat)kOcclusionFormat);
        Graphics.Blit(source, occlusion, mainMaterial, kOcclusionPass);
        if (shift > 0)
        {
            RenderTexture up = RenderTexture.GetTemporary(width, height);
            Graphics.Blit(occlusion, up, mainMaterial, kUpsamplePass);
            RenderTexture.ReleaseTemporary(occlusion);
            occlusion = up;
        }
        for (int i = 0; i < blurPasses; ++i)
        {
            mainMaterial.SetVector(EffectProperties.BlurDirection, new Vector4(1, 0, 0, 0));
            RenderTexture across = RenderTexture.GetTemporary(width, height);
            Graphics.Blit(occlusion, across, mainMaterial, kBlurPass);
            RenderTexture.ReleaseTemporary(occlusion);
            mainMaterial.SetVector(EffectProperties.BlurDirection, new Vector4(0, 1, 0, 0));
            occlusion = RenderTexture.GetTemporary(width, height);
            Graphics.Blit(across, occlusion, mainMaterial, kBlurPass);
            RenderTexture.ReleaseTemporary(across);
        }
        mainMaterial.SetTexture(EffectProperties.OcclusionImage, occlusion);
        Graphics.Blit(source, destination, mainMaterial, kCompositePass);
        RenderTexture.ReleaseTemporary(occlusion);
    }

    void OnDisable()
    {
        if (mainMaterial)
            DestroyImmediate(mainMaterial);
        mainMaterial = null;
    }
}

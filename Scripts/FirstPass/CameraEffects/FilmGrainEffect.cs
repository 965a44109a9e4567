using NerraEngine;

// Old film: a grain pattern and scratches placed anew every frame over the image, grey through the RGB shader
// or coloured through the YUV one.
public class FilmGrainEffect : MonoBehaviour
{
    public Texture grainPattern;
    public Texture scratchPattern;
    public Shader rgbShader;
    public Shader yuvShader;
    Material rgbMaterial;
    Material yuvMaterial;

    public bool monochromeGrain = true;
    public bool yuvUnsupported = false;
    public float grainStrengthMin = 0.1f;
    public float grainStrengthMax = 0.2f;
    public float grainScale = 2.0f;
    public float scratchStrengthMin = 0.05f;
    public float scratchStrengthMax = 0.25f;
    public float scratchRate = 10.0f;
    public float scratchShake = 0.01f;
    public float scratchTimer = 0.0f;
    public float scratchOffsetX = 0.0f;
    public float scratchOffsetY = 0.0f;

    public const string MissingShaderLine = "FilmGrainEffect: a shader is missing (rgbShader and yuvShader are both needed); the effect is off.";

    void Start()
    {
        if (!SystemInfo.supportsImageEffects)
        {
            enabled = false;
            return;
        }
        if (rgbShader == null || yuvShader == null)
        {
            Debug.Log(MissingShaderLine);
            enabled = false;
            return;
        }
        if (!rgbShader.isSupported)
            enabled = false;
        else if (!yuvShader.isSupported)
            yuvUnsupported = true;
    }

    public Material material
    {
        get
        {
            if (rgbMaterial == null)
                rgbMaterial = CameraEffectUtil.MakeMaterial(rgbShader);
            if (yuvMaterial == null && !yuvUnsupported)
                yuvMaterial = CameraEffectUtil.MakeMaterial(yuvShader);
            return yuvUnsupported || monochromeGrain ? rgbMaterial : yuvMaterial;
        }
    }

    void OnDisable()
    {
        if (rgbMaterial)
            DestroyImmediate(rgbMaterial);
        if (yuvMaterial)
            DestroyImmediate(yuvMaterial);
        rgbMaterial = yuvMaterial = null;
    }

    // A missing pattern counts as one texel, so the frame still draws.
    static float Width(Texture pattern)
    {
        return pattern ? (float)pattern.width : 1.0f;
    }

    static float Height(Texture pattern)
    {
        return pattern ? (float)pattern.height : 1.0f;
    }

    void OnRenderImage(RenderTexture source, RenderTexture destination)
    {
        grainStrengthMin = Mathf.Clamp(grainStrengthMin, 0.0f, 5.0f);
        grainStrengthMax = Mathf.Clamp(grainStrengthMax, 0.0f, 5.0f);
        scratchStrengthMin = Mathf.Clamp(scratchStrengthMin, 0.0f, 5.0f);
        scratchStrengthMax = Mathf.Clamp(scratchStrengthMax, 0.0f, 5.0f);
        scratchRate = Mathf.Clamp(scratchRate, 1.0f, 30.0f);
        scratchShake = Mathf.Clamp(scratchShake, 0.0f, 1.0f);
        grainScale = Mathf.Clamp(grainScale, 0.1f, 50.0f);
        if (scratchTimer <= 0.0f)
        {
            scratchTimer = Random.value * 2.0f / scratchRate;
            scratchOffsetX = Random.value;
            scratchOffsetY = Random.value;
        }
        scratchTimer -= Time.deltaTime;

        Material chosen = material;
        chosen.SetTexture(CameraEffectProperties.Grain, grainPattern);
        chosen.SetTexture(CameraEffectProperties.Scratch, scratchPattern);
        float scale = 1.0f / grainScale;
        float grainX = Random.value, grainY = Random.value;
        chosen.SetVector(CameraEffectProperties.GrainPlacement, new Vector4(grainX, grainY,
            (float)Screen.width / Width(grainPattern) * scale,
            (float)Screen.height / Height(grainPattern) * scale));
        float shakeX = Random.value, shakeY = Random.value;
        chosen.SetVector(CameraEffectProperties.ScratchPlacement, new Vector4(scratchOffsetX + shakeX * scratchShake,
            scratchOffsetY + shakeY * scratchShake, (float)Screen.width / Width(scratchPattern),
            (float)Screen.height / Height(scratchPattern)));
        float grainStrength = grainStrengthMin + (grainStrengthMax - grainStrengthMin) * Random.value;
        float scratchStrength = scratchStrengthMin + (scratchStrengthMax - scratchStrengthMin) * Random.value;
        chosen.SetVector(CameraEffectProperties.GrainStrength, new Vector4(grainStrength, scratchStrength, 0, 0));
        Graphics.Blit(source, destination, chosen);
    }
}

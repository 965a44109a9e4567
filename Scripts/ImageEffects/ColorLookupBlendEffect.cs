using NerraEngine;

// Grades the camera image through a lookup strip of N squares of N x N texels, optionally masked, and fades
// over a given time to a next strip, calling back once the fade ends. Its shaders are found by name when unset.
public class ColorLookupBlendEffect : MonoBehaviour
{
    public delegate void TransitionCallback();

    public Shader lookupShader;
    public Shader blendLookupShader;
    public Shader maskedLookupShader;
    public Shader maskedBlendShader;
    public Texture primaryLookup;
    public Texture nextLookup;
    public Texture maskTexture;
    private Material lookupMaterial;
    private Material blendLookupMaterial;
    private Material maskedLookupMaterial;
    private Material maskedBlendMaterial;
    private TransitionCallback transitionCallback;
    private float blendFactor;
    private bool transitioning;
    private float transitionDuration;
    private float transitionRemaining;

    public const string LookupShaderName = "Hidden/LookupGrade";
    public const string BlendLookupShaderName = "Hidden/LookupGradeBlend";
    public const string MaskedLookupShaderName = "Hidden/LookupGradeMasked";
    public const string MaskedBlendShaderName = "Hidden/LookupGradeMaskedBlend";

    public ColorLookupBlendEffect()
    {
        blendFactor = 0.0f;
        transitioning = false;
        transitionDuration = 0.0f;
        transitionRemaining = 0.0f;
    }

    void Start()
    {
        if (!CheckDeviceSupport())
            enabled = false;
    }

    void OnEnable()
    {
        blendFactor = 0.0f;
        if (CheckDeviceSupport())
            CreateMaterials();
    }

    void Update()
    {
        if (!transitioning)
        {
            blendFactor = Mathf.Clamp01(blendFactor);
            return;
        }
        // A fade of no length ends at once.
        blendFactor = transitionDuration > 0.0f ?
            (transitionDuration - transitionRemaining) / transitionDuration : 1.0f;
        transitionRemaining -= Time.smoothDeltaTime;
        if (blendFactor >= 1.0f)
        {
            primaryLookup = nextLookup;
            blendFactor = 0.0f;
            transitioning = false;
            nextLookup = null;
            if (transitionCallback != null)
                transitionCallback();
        }
    }

    public void StartTransition(Texture next, float duration, TransitionCallback callback)
    {
        nextLookup = next;
        blendFactor = 0.0f;
        transitionCallback = callback;
        transitionDuration = duration;
        transitionRemaining = duration;
        transitioning = true;
    }

    public bool IsTransitioning()
    {
        return transitioning;
    }

    public bool IsNextLookupPending()
    {
        return primaryLookup && nextLookup && !transitioning;
    }

    public bool CheckDeviceSupport()
    {
        if (SystemInfo.supportsImageEffects && SystemInfo.supportsRenderTextures)
            return true;
        ReportUnsupported();
        return false;
    }

    public void ReportUnsupported()
    {
        Debug.LogError("The colour lookup blend " + this + " is not supported on this device.");
        enabled = false;
    }

    public bool CheckShader(Shader shader)
    {
        if (shader == null)
            return false;
        if (!shader.isSupported)
        {
            ReportUnsupported();
            return false;
        }
        return true;
    }

    public bool CheckShaders()
    {
        return CheckShader(lookupShader) && CheckShader(blendLookupShader) && CheckShader(maskedLookupShader) &&
               CheckShader(maskedBlendShader);
    }

    public void FindShaders()
    {
        lookupShader = Found(lookupShader, LookupShaderName);
        blendLookupShader = Found(blendLookupShader, BlendLookupShaderName);
        maskedLookupShader = Found(maskedLookupShader, MaskedLookupShaderName);
        maskedBlendShader = Found(maskedBlendShader, MaskedBlendShaderName);
    }

    Shader Found(Shader shader, string name)
    {
        if (shader == null)
            shader = Shader.Find(name);
        if (shader == null)
        {
            Debug.LogError("The colour lookup blend " + this + " cannot find its shader " + name + ".");
            enabled = false;
        }
        return shader;
    }

    public bool MaterialsExist()
    {
        return lookupMaterial && blendLookupMaterial && maskedLookupMaterial && maskedBlendMaterial;
    }

    public void CreateMaterials()
    {
        FindShaders();
        if (MaterialsExist())
            return;
        if (CheckShaders())
        {
            lookupMaterial = Made(lookupShader);
            blendLookupMaterial = Made(blendLookupShader);
            maskedLookupMaterial = Made(maskedLookupShader);
            maskedBlendMaterial = Made(maskedBlendShader);
        }
        else
        {
            Debug.LogError("The colour lookup blend " + this + " could not make its materials.");
            enabled = false;
        }
    }

    static Material Made(Shader shader)
    {
        Material material = new Material(shader);
        material.hideFlags = HideFlags.HideAndDontSave;
        return material;
    }

    void OnRenderImage(RenderTexture source, RenderTexture destination)
    {
        CreateMaterials();
        blendFactor = Mathf.Clamp01(blendFactor);
        if (!primaryLookup)
        {
            Graphics.Blit(source, destination);
            return;
        }
        Material material;
        primaryLookup.anisoLevel = 0;
        if (!nextLookup)
        {
            material = maskTexture ? maskedLookupMaterial : lookupMaterial;
            if (maskTexture)
                maskTexture.anisoLevel = 0;
        }
        else
        {
            material = maskTexture ? maskedBlendMaterial : blendLookupMaterial;
            nextLookup.anisoLevel = 0;
        }
        int size = primaryLookup.height;
        int width = primaryLookup.width;
        if (material == null || size <= 0 || width / size != size)
        {
            Graphics.Blit(source, destination);
            return;
        }
        material.SetTexture(EffectProperties.Lookup, primaryLookup);
        if (nextLookup)
            material.SetTexture(EffectProperties.NextLookup, nextLookup);
        if (maskTexture)
            material.SetTexture(EffectProperties.Mask, maskTexture);
        material.SetFloat(EffectProperties.LookupInverseSize, 1.0f / size);
        material.SetFloat(EffectProperties.LookupInverseWidth, 1.0f / width);
        material.SetFloat(EffectProperties.LookupSizeLess2, size - 2.0f);
        material.SetFloat(EffectProperties.LookupInner, (size - 2.0f) / size);
        material.SetFloat(EffectProperties.Blend, blendFactor);
        Graphics.Blit(source, destination, material, -1);
    }
}

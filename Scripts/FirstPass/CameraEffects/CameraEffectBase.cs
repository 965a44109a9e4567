using NerraEngine;

// The base of the single-material camera effects: switched off at start where the device runs no image
// effects or the shader is missing or unsupported; the material, made from the shader on first use, is
// destroyed when the effect is disabled.
public class CameraEffectBase : MonoBehaviour
{
    public Shader shader;
    Material effectMaterial;

    protected virtual void Start()
    {
        if (!SystemInfo.supportsImageEffects)
        {
            enabled = false;
            return;
        }
        if (!shader || !shader.isSupported)
            enabled = false;
    }

    public Material material
    {
        get
        {
            if (effectMaterial == null)
                effectMaterial = CameraEffectUtil.MakeMaterial(shader);
            return effectMaterial;
        }
    }

    protected virtual void OnDisable()
    {
        if (effectMaterial)
            DestroyImmediate(effectMaterial);
        effectMaterial = null;
    }
}

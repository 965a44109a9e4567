using NerraEngine;

// Put on a fighter's shadow shape (a skinned renderer on the shadow layer): registers it as a shadow
// caster while the behaviour is enabled. The shape's renderer is only shown by the shadow system.
public class BlobShadowCaster : MonoBehaviour
{
    public const string CasterMaterialPath = "Shadows/CasterMaterial";

    // The renderer whose world bounds stand for the caster's body; set in the scene.
    public Renderer body;
    Renderer shadowRenderer;

    // Loaded by the first caster that finds it, then shared by all.
    static Material sharedCasterMaterial;

    public Renderer ShadowRenderer
    {
        get { return shadowRenderer; }
    }

    // Without the caster material the object deactivates and never registers.
    void Awake()
    {
        shadowRenderer = GetComponent<Renderer>();
        if (shadowRenderer == null)
        {
            gameObject.SetActive(false);
            return;
        }
        if (sharedCasterMaterial != null)
        {
            shadowRenderer.sharedMaterial = sharedCasterMaterial;
        }
        else
        {
            Material loaded = Resources.Load(CasterMaterialPath, typeof(Material)) as Material;
            if (loaded != null)
            {
                shadowRenderer.sharedMaterial = loaded;
                sharedCasterMaterial = shadowRenderer.sharedMaterial;
            }
            else
            {
                gameObject.SetActive(false);
            }
        }
        shadowRenderer.enabled = false;
    }

    void OnEnable()
    {
        RTShadows.AddCaster(this);
    }

    void OnDisable()
    {
        RTShadows.RemoveCaster(this);
        if (shadowRenderer != null)
            shadowRenderer.enabled = false;
    }
}

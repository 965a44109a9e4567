using NerraEngine;

// Makes every object carrying it draw with one run-time instance of a material: the first to start with a
// source material makes the instance from it, and every one (that one too) hands the instance to its
// renderer as the shared material, so a change to the instance shows on all of them and the asset stays
// untouched. The instance is made again once it was destroyed. Main thread only.
public class MaterialSharer : MonoBehaviour
{
    public Material sourceMaterial;
    // The component whose renderer is used.
    Renderer host;

    static Material sharedInstance;

    // The instance the sharers draw with; null before the first one started with a source material.
    public static Material SharedInstance
    {
        get { return sharedInstance; }
    }

    void Start()
    {
        host = GetComponent<Renderer>();
        if (sharedInstance == null && sourceMaterial != null)
        {
            host.renderer.sharedMaterial = sourceMaterial;
            sharedInstance = host.renderer.material;
        }
        if (sharedInstance != null)
            host.renderer.sharedMaterial = sharedInstance;
    }
}

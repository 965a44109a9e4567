using NerraEngine;

// One gear item object on a character model: shown or hidden, drawn with its own material or a highlight copy.
public class GearItemVisual : MonoBehaviour
{
    // The one shader of the highlight mode, for the body and the items.
    public const string HighlightShaderName = "Hidden/FighterHighlight";

    public Material OwnMaterial;
    public Material SpecialMaterial;
    Renderer itemRenderer;
    GameObject itemObject;
    Transform itemTransform;

    public Renderer ItemRenderer
    {
        get { return itemRenderer; }
        set { itemRenderer = value; }
    }

    public GameObject ItemObject
    {
        get { return itemObject; }
        set { itemObject = value; }
    }

    public Transform ItemTransform
    {
        get { return itemTransform; }
        set { itemTransform = value; }
    }

    // A new material of the highlight shader holding the source's properties; a plain copy of the source
    // where the shader is not among the loaded ones.
    public static Material MakeHighlightCopy(Material source)
    {
        Shader shader = Shader.Find(HighlightShaderName);
        if (shader == null)
            return new Material(source);
        Material copy = new Material(shader);
        copy.CopyPropertiesFromMaterial(source);
        return copy;
    }

    void Awake()
    {
        itemObject = gameObject;
        itemTransform = transform;
        itemRenderer = GetComponent<Renderer>();
        OwnMaterial = itemRenderer.material;
        SpecialMaterial = MakeHighlightCopy(OwnMaterial);
    }

    // 0 the own material, 1 the highlight copy; any other mode changes nothing.
    public void SetMaterialMode(int mode)
    {
        if (mode == 0)
            itemRenderer.material = OwnMaterial;
        else if (mode == 1)
            itemRenderer.material = SpecialMaterial;
    }

    public void SetActive(bool active)
    {
        itemObject.SetActive(active);
    }
}

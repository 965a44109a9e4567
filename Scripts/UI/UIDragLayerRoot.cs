using NerraEngine;

// Marks the transform dragged items move under while they are dragged; the last one enabled wins.
public class UIDragLayerRoot : MonoBehaviour
{
    public static Transform root;

    void OnEnable()
    {
        root = transform;
    }

    void OnDisable()
    {
        if (root == transform)
            root = null;
    }
}

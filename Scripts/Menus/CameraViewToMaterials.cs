using NerraEngine;

// Hands its orthographic camera's view rectangle on the ground plane (right edge, far edge, width, depth) to
// the materials of the listed renderers, before each cull and each frame.
public class CameraViewToMaterials : MonoBehaviour
{
    public const string ViewProperty = "_ViewRect";

    public Component[] renderers;

    void OnPreCull()
    {
        Feed();
    }

    void Update()
    {
        Feed();
    }

    void Feed()
    {
        Camera view = camera;
        float h = view.orthographicSize;
        float w = h * view.aspect;
        Vector3 p = transform.position;
        Vector4 rect = new Vector4(p.x + w, p.z + h, 2 * w, 2 * h);
        foreach (Component entry in renderers)
            entry.renderer.material.SetVector(ViewProperty, rect);
    }
}

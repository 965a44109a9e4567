using NerraEngine;

// A 2 x 2 quad built at start whose vertices, whenever a camera is about to draw it, are turned by its own
// rotation and then by that camera's, so that it keeps facing the camera as the camera turns.
public class RuntimeQuad : MonoBehaviour
{
    static readonly int[] Triangles = { 0, 1, 2, 0, 2, 3 };

    public MeshFilter meshFilter;
    public MeshRenderer meshRenderer;
    public Mesh mesh;
    public Material material;
    public Vector3[] vertices;

    void Start()
    {
        meshFilter = GetComponent<MeshFilter>();
        if (meshFilter == null)
            meshFilter = gameObject.AddComponent<MeshFilter>();
        mesh = new Mesh();
        vertices = new[] { new Vector3(-1, -1, 0), new Vector3(-1, 1, 0), new Vector3(1, 1, 0), new Vector3(1, -1, 0) };
        mesh.vertices = vertices;
        mesh.triangles = Triangles;
        mesh.uv = new[] { new Vector2(0, 0), new Vector2(1, 0), new Vector2(1, 1), new Vector2(0, 1) };
        meshFilter.mesh = mesh;
        meshRenderer = GetComponent<MeshRenderer>();
        if (meshRenderer == null)
            meshRenderer = gameObject.AddComponent<MeshRenderer>();
        meshRenderer.material = material;
    }

    void OnWillRenderObject()
    {
        Quaternion c = Camera.current.transform.rotation;
        Quaternion q = Quaternion.Euler(transform.rotation.eulerAngles);
        Vector3[] turned = new Vector3[vertices.Length];
        for (int i = 0; i < vertices.Length; ++i)
            turned[i] = c * (q * vertices[i]);
        mesh.vertices = turned;
    }
}

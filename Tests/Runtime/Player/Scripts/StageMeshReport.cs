using NerraEngine;

// Logs the mesh the stage's filter shows (its own copy), then asks the player to quit.
public class StageMeshReport : MonoBehaviour
{
    void Update()
    {
        GameObject stage = GameObject.Find("Stage");
        MeshFilter filter = stage != null ? stage.GetComponent<MeshFilter>() : null;
        if (filter == null)
        {
            Debug.Log("StageMeshReport: no filter");
        }
        else
        {
            Mesh mesh = filter.mesh;
            Bounds bounds = mesh.bounds;
            Debug.Log("StageMeshReport: name " + mesh.name);
            Debug.Log("StageMeshReport: vertices " + mesh.vertexCount);
            Debug.Log("StageMeshReport: indices " + mesh.triangles.Length);
            Debug.Log("StageMeshReport: extent " + bounds.extents.x.ToString("F2") + " " +
                      bounds.extents.y.ToString("F2") + " " + bounds.extents.z.ToString("F2"));
        }
        Application.Quit();
    }
}

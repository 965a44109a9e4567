using NerraEngine;

// Logs the visibility messages of its renderer as "cull <object> <message>". On "Destroyer" the first
// "OnBecameVisible" destroys the object named "Victim" at once; "Vanisher" destroys itself at once when it
// hears "OnBecameInvisible".
public class VisibilityProbe : MonoBehaviour
{
    void OnBecameVisible()
    {
        Debug.Log("cull " + gameObject.name + " OnBecameVisible");
        if (gameObject.name == "Destroyer")
        {
            GameObject victim = GameObject.Find("Victim");
            if (victim != null)
                Object.DestroyImmediate(victim);
        }
    }

    void OnBecameInvisible()
    {
        Debug.Log("cull " + gameObject.name + " OnBecameInvisible");
        if (gameObject.name == "Vanisher")
            Object.DestroyImmediate(gameObject);
    }

    void OnWillRenderObject() { Debug.Log("cull " + gameObject.name + " OnWillRenderObject"); }
}

// Logs its camera's messages as "cull <object> <message>". "Disabler" disables its camera in "OnPreCull";
// "Main" enables the camera of "Late" from its first "OnPostRender".
public class CameraProbe : MonoBehaviour
{
    void OnPreCull()
    {
        Debug.Log("cull " + gameObject.name + " OnPreCull");
        if (gameObject.name == "Disabler")
            GetComponent<Camera>().enabled = false;
    }

    void OnPreRender() { Debug.Log("cull " + gameObject.name + " OnPreRender"); }

    void OnPostRender()
    {
        Debug.Log("cull " + gameObject.name + " OnPostRender");
        if (gameObject.name == "Main")
        {
            GameObject late = GameObject.Find("Late");
            if (late != null)
                late.GetComponent<Camera>().enabled = true;
        }
    }
}

// Queues meshes through Graphics.DrawMesh: in frame 1 one for every camera and one for "Main" only; in
// frame 3 one for every camera whose mesh it destroys right after.
public class MeshDrawProbe : MonoBehaviour
{
    int frame;

    Mesh MakeMesh()
    {
        Mesh mesh = new Mesh();
        mesh.vertices = new Vector3[] { new Vector3(0, 0, 0), new Vector3(1, 0, 0), new Vector3(0, 1, 0) };
        mesh.triangles = new int[] { 0, 1, 2 };
        return mesh;
    }

    void Update()
    {
        ++frame;
        Matrix4x4 ahead = Matrix4x4.TRS(new Vector3(0, 0, 10), Quaternion.identity, new Vector3(1, 1, 1));
        if (frame == 1)
        {
            Mesh mesh = MakeMesh();
            Graphics.DrawMesh(mesh, ahead, null, 0);
            Graphics.DrawMesh(mesh, ahead, null, 0, GameObject.Find("Main").GetComponent<Camera>(), 0, null);
        }
        else if (frame == 3)
        {
            Mesh mesh = MakeMesh();
            Graphics.DrawMesh(mesh, ahead, null, 0);
            Object.DestroyImmediate(mesh);
        }
    }
}

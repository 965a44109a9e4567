using NerraEngine;

// Moves the stage, logs its renderer's bounds beside its mesh's bounds moved the same way, then asks the
// player to quit.
public class StageBoundsReport : MonoBehaviour
{
    static string Text(Vector3 v)
    {
        return v.x.ToString("F2") + " " + v.y.ToString("F2") + " " + v.z.ToString("F2");
    }

    void Update()
    {
        GameObject stage = GameObject.Find("Stage");
        Renderer renderer = stage != null ? stage.renderer : null;
        MeshFilter filter = stage != null ? stage.GetComponent<MeshFilter>() : null;
        if (renderer == null || filter == null)
        {
            Debug.Log("StageBoundsReport: no renderer");
        }
        else
        {
            Vector3 offset = new Vector3(1.5f, -2f, 4f);
            stage.transform.position = offset;
            Bounds drawn = renderer.bounds;
            Bounds mesh = filter.mesh.bounds;
            Debug.Log("StageBoundsReport: renderer " + Text(drawn.center) + " / " + Text(drawn.extents));
            Debug.Log("StageBoundsReport: mesh " + Text(mesh.center + offset) + " / " + Text(mesh.extents));
        }
        Application.Quit();
    }
}

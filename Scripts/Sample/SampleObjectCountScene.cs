using NerraEngine;

// The object-count test scene: five cyan cubes in a row before the sample camera, under the object-count
// benchmark, which starts with only the first shown. Each cube's screen point is logged at the start, and the
// number of shown cubes whenever the panel changes it.
public class SampleObjectCountScene : MonoBehaviour
{
    public const int Cubes = 5;
    public static readonly Color CubeColour = new Color(0, 1, 1, 1);
    ObjectCountBenchmark panel;
    int shown = -1;

    void Start()
    {
        GameObject[] row = new GameObject[Cubes];
        for (int i = 0; i < Cubes; ++i)
        {
            row[i] = SampleDemoParts.FlatCube("Load " + i, new Vector3(18.8f + 0.6f * i, 4.6f, 5), 0.4f, CubeColour);
            Vector2 point = SampleDemoParts.TopLeftPoint(row[i].transform.position);
            Debug.Log("SampleObjectCountScene: cube " + i + " at " + point.x + " " + point.y);
        }
        GameObject holder = new GameObject("Object count panel");
        holder.SetActive(false);
        panel = holder.AddComponent<ObjectCountBenchmark>();
        panel.objects = row;
        holder.SetActive(true);
    }

    void Update()
    {
        if (panel == null || panel.activeIndex + 1 == shown)
            return;
        shown = panel.activeIndex + 1;
        Debug.Log("SampleObjectCountScene: " + shown + " shown, counter at " + panel.counterX);
    }
}

using NerraEngine;

// The prefab-swap test scene: a red and a green cube as the two templates (kept far below the view), four spawn
// points in a row before the sample camera, and the prefab-swap benchmark over them. Each swap and the start of
// the measuring are logged.
public class SamplePrefabSwapScene : MonoBehaviour
{
    public const int Points = 4;
    PrefabSwapBenchmark panel;
    int mode;
    bool measuring;

    void Start()
    {
        GameObject red = SampleDemoParts.FlatCube("Red", new Vector3(0, -1000, 0), 0.4f, Color.red);
        GameObject green = SampleDemoParts.FlatCube("Green", new Vector3(0, -1000, 0), 0.4f, Color.green);
        Transform[] points = new Transform[Points];
        for (int i = 0; i < Points; ++i)
        {
            points[i] = new GameObject("Spawn point " + i).transform;
            points[i].position = new Vector3(19.1f + 0.6f * i, 4.6f, 5);
        }
        GameObject holder = new GameObject("Prefab swap panel");
        holder.SetActive(false);
        panel = holder.AddComponent<PrefabSwapBenchmark>();
        panel.prefabA = red;
        panel.prefabB = green;
        panel.spawnPoints = points;
        holder.SetActive(true);
    }

    void Update()
    {
        if (panel == null || panel.instances == null)
            return;
        if (panel.mode != mode)
        {
            mode = panel.mode;
            Debug.Log("SamplePrefabSwapScene: mode " + mode + ", first copy " + panel.instances[0].name);
        }
        if (panel.measuring && !measuring)
        {
            measuring = true;
            Debug.Log("SamplePrefabSwapScene: measuring");
        }
    }
}

using System.Collections.Generic;
using NerraEngine;

// A developer panel that puts a copy of one prefab at each spawn point, swaps every copy for the other prefab
// at a press, and shows the frame rate: the current one until the start button is pressed, then the average
// since that press.
public class PrefabSwapBenchmark : MonoBehaviour
{
    // The frame-rate caption both benchmarks share.
    public const string RateCaption = "FPS ";
    public const string StartCaption = "Measure";
    public const string StartLog = "PrefabSwapBenchmark: copies placed ";

    public Object prefabA;
    public Object prefabB;
    public Transform[] spawnPoints;
    public string[] modeLabels = { "Swap to B", "Swap to A" };
    public List<GameObject> instances;
    public float fpsSum = 0;
    public int frameCount = 1;
    public int mode = 0;
    public bool measuring = false;

    void Start()
    {
        instances = new List<GameObject>();
        foreach (Transform point in spawnPoints)
            instances.Add((GameObject)Instantiate(prefabA, point.position, Quaternion.identity));
        Debug.Log(StartLog + instances.Count);
    }

    void OnGUI()
    {
        if (GUI.Button(new Rect(10, 10, 100, 50), modeLabels[mode]))
        {
            mode = mode == 0 ? 1 : 0;
            Object template = mode == 1 ? prefabB : prefabA;
            for (int i = 0; i < spawnPoints.Length; ++i)
            {
                Destroy(instances[i]);
                instances[i] = (GameObject)Instantiate(template, spawnPoints[i].position, Quaternion.identity);
            }
        }
        if (!measuring && GUI.Button(new Rect(10, 70, 100, 50), StartCaption))
            measuring = true;
        if (!measuring)
        {
            fpsSum = 1 / Time.deltaTime;
        }
        else
        {
            fpsSum += 1 / Time.deltaTime;
            frameCount += 1;
        }
        GUI.Label(new Rect(Screen.width - 120, 10, 100, 50), RateCaption + fpsSum / frameCount);
    }
}

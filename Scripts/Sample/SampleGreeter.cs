using NerraEngine;

// The sample level's script: says when it wakes, starts and updates, and when its object's looping clip
// passes one of its marks (events at 0, 0.5 and 1 of each loop).
public class SampleGreeter : MonoBehaviour
{
    private int updates;

    void Awake()
    {
        Debug.Log("SampleGreeter: Awake");
    }

    void Start()
    {
        Debug.Log("SampleGreeter: Start");
    }

    void Update()
    {
        ++updates;
        Debug.Log("SampleGreeter: Update " + updates);
    }

    void OnSwayMark(float at)
    {
        Debug.Log(string.Format("SampleGreeter: mark {0:F1} in update {1}", at, updates));
    }
}

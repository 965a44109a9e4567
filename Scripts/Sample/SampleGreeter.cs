using NerraEngine;

// The sample level's script: says when it wakes, starts and updates.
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
}

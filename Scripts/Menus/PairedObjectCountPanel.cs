using NerraEngine;

// The paired twin of the object-count benchmark: two parallel lists of objects grow and shrink together under
// two buttons, a third switches between two environments, and a label shows the frame rate refreshed at an
// interval.
public class PairedObjectCountPanel : MonoBehaviour
{
    public const string RateCaption = "FPS ";
    public const string FewerCaption = "Fewer";
    public const string MoreCaption = "More";

    public GameObject[] objectsA;
    public GameObject[] objectsB;
    public GameObject[] environments;
    public string[] environmentLabels = { "Environment 1", "Environment 2" };
    public bool secondEnvironment = false;
    public int activeCount = 1;
    public float refreshInterval = 0.5f;
    public float timer;
    public int shownFps;

    void Start()
    {
        environments[secondEnvironment ? 0 : 1].SetActive(false);
        for (int i = 1; i < objectsA.Length; ++i)
        {
            objectsA[i].SetActive(false);
            objectsB[i].SetActive(false);
        }
    }

    void OnGUI()
    {
        timer += Time.deltaTime;
        if (timer > refreshInterval)
        {
            timer -= refreshInterval;
            shownFps = (int)(1 / Time.deltaTime);
        }
        GUI.Label(new Rect(10, 10, 100, 100), RateCaption + shownFps);
        if (GUI.Button(new Rect(10, 120, 100, 50), FewerCaption))
        {
            activeCount = Mathf.Max(0, activeCount - 1);
            objectsA[activeCount].SetActive(false);
            objectsB[activeCount].SetActive(false);
        }
        if (GUI.Button(new Rect(10, 180, 100, 50), MoreCaption))
        {
            activeCount = Mathf.Min(activeCount, objectsA.Length - 1);
            objectsA[activeCount].SetActive(true);
            objectsB[activeCount].SetActive(true);
            activeCount += 1;
        }
        int current = secondEnvironment ? 1 : 0;
        if (GUI.Button(new Rect(120, 10, 100, 50), environmentLabels[current]))
        {
            environments[current].SetActive(false);
            secondEnvironment = !secondEnvironment;
            environments[secondEnvironment ? 1 : 0].SetActive(true);
        }
    }
}

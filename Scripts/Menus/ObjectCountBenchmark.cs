using NerraEngine;

// A developer panel over a list of load steps: only the first object starts active, the next button activates
// one more and the previous button deactivates the last one, while a counter shows the frame rate refreshed
// once a second.
public class ObjectCountBenchmark : MonoBehaviour
{
    public const string PreviousCaption = "-";
    public const string NextCaption = "+";

    public GameObject[] objects;
    public int activeIndex = 0;
    public int counterX;
    public int shownFps = 0;
    public float secondTimer = 0;

    void Start()
    {
        for (int i = 1; i < objects.Length; ++i)
            objects[i].SetActive(false);
        counterX = Screen.width - 130;
    }

    void OnGUI()
    {
        secondTimer += Time.deltaTime;
        if (secondTimer > 1)
        {
            secondTimer -= 1;
            shownFps = (int)(1 / Time.deltaTime);
        }
        // A display only: its click does nothing.
        GUI.Button(new Rect(counterX, 10, 110, 50), PrefabSwapBenchmark.RateCaption + shownFps);
        if (activeIndex > 0 && GUI.Button(new Rect(10, 10, 50, 50), PreviousCaption))
        {
            objects[activeIndex].SetActive(false);
            --activeIndex;
        }
        if (activeIndex + 1 < objects.Length && GUI.Button(new Rect(70, 10, 50, 50), NextCaption))
        {
            ++activeIndex;
            objects[activeIndex].SetActive(true);
        }
    }
}

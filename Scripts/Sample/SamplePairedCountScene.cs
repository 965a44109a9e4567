using NerraEngine;

// The paired object-count test scene before the sample camera: two rows of four cubes (yellow above, blue below)
// under the paired panel, which starts with the first of each row, and two bars below them (dark, then light)
// as its two environments. The shown count and the environment are logged whenever the panel changes
// them.
public class SamplePairedCountScene : MonoBehaviour
{
    public const int Cubes = 4;
    PairedObjectCountPanel panel;
    int shown = -1;
    bool second;

    void Start()
    {
        GameObject[] upper = new GameObject[Cubes];
        GameObject[] lower = new GameObject[Cubes];
        for (int i = 0; i < Cubes; ++i)
        {
            upper[i] = SampleDemoParts.FlatCube("Upper " + i, new Vector3(19.1f + 0.6f * i, 4.9f, 5), 0.4f, Color.yellow);
            lower[i] = SampleDemoParts.FlatCube("Lower " + i, new Vector3(19.1f + 0.6f * i, 4.3f, 5), 0.4f, Color.blue);
        }
        GameObject[] environments = new GameObject[2];
        Color[] shades = { new Color(0.2f, 0.2f, 0.2f, 1), new Color(0.9f, 0.9f, 0.8f, 1) };
        for (int i = 0; i < 2; ++i)
        {
            environments[i] = SampleDemoParts.FlatCube("Environment " + i, new Vector3(20, 3.7f, 5), 1, shades[i]);
            environments[i].transform.localScale = new Vector3(2.8f, 0.3f, 0.3f);
        }
        GameObject holder = new GameObject("Paired count panel");
        holder.SetActive(false);
        panel = holder.AddComponent<PairedObjectCountPanel>();
        panel.objectsA = upper;
        panel.objectsB = lower;
        panel.environments = environments;
        holder.SetActive(true);
    }

    void Update()
    {
        if (panel == null || (panel.activeCount == shown && panel.secondEnvironment == second))
            return;
        shown = panel.activeCount;
        second = panel.secondEnvironment;
        Debug.Log("SamplePairedCountScene: count " + shown + ", environment " + (second ? 1 : 0));
    }
}

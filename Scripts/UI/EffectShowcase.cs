using System.Collections;
using System.Globalization;
using System.Text.RegularExpressions;
using NerraEngine;

// The effect demo scene: a GUI bar steps through the effect prefabs, a click on the ground (this object)
// spawns the current one where it was hit, and a repeat spawns it on a timer along a sweep or at random.
public class EffectShowcase : MonoBehaviour
{
    public const string RepeatRoutine = "SpawnLoop";
    public const string DefaultInterval = "1";
    public const float SlowTimeScale = 0.33f;
    private const float PickDistance = 9999;
    private const int IntervalLength = 10;
    // Everything but digits, the decimal point and a sign.
    private const string IntervalPattern = "[^0-9.+-]";

    private const string WaterName = "Water";
    private const string SnowName = "Snow";

    private const string EffectLabel = "Effect:";
    private const string PreviousLabel = "<";
    private const string NextLabel = ">";
    private const string IntervalLabel = "Repeat every (s):";
    private const string OrbitOnLabel = "Orbit: on";
    private const string OrbitOffLabel = "Orbit: off";
    private const string RepeatOnLabel = "Repeat: on";
    private const string RepeatOffLabel = "Repeat: off";
    private const string GroundOnLabel = "Ground: on";
    private const string GroundOffLabel = "Ground: off";
    private const string SlowOnLabel = "Slow: on";
    private const string SlowOffLabel = "Slow: off";

    public Material groundMaterial;
    public Material waterGroundMaterial;
    public GameObject[] prefabs = new GameObject[0];
    public string interval = DefaultInterval;
    public bool sweep = true;
    public float step = 1;
    public float range = 5;
    public float sweepX = -5;
    public int index;
    public bool repeat;
    public bool slow;

    protected virtual float areaHeight
    {
        get { return 60; }
    }

    // The spawn height of a prefab: its own.
    protected virtual float SpawnHeight(GameObject prefab)
    {
        return prefab.transform.position.y;
    }

    protected virtual bool UsesWaterGround(string effectName)
    {
        return effectName.Contains(WaterName) || effectName.Contains(SnowName);
    }

    protected virtual void LayoutEffectChooser()
    {
        GUILayout.Label(EffectLabel);
        if (GUILayout.Button(PreviousLabel))
            Previous();
        GUILayout.Label(currentName, GUILayout.Width(210));
        if (GUILayout.Button(NextLabel))
            Next();
        GUILayout.Label(IntervalLabel, GUILayout.Width(150));
        if (GUILayout.Button(OrbitAroundPivot.orbitEnabled ? OrbitOnLabel : OrbitOffLabel))
            OrbitAroundPivot.orbitEnabled = !OrbitAroundPivot.orbitEnabled;
    }

    protected void LayoutChooserSized(float labelWidth, float buttonWidth, float nameWidth, float orbitWidth)
    {
        GUILayout.Label(EffectLabel, GUILayout.Width(labelWidth));
        if (GUILayout.Button(PreviousLabel, GUILayout.Width(buttonWidth)))
            Previous();
        GUILayout.Label(currentName, GUILayout.Width(nameWidth));
        if (GUILayout.Button(NextLabel, GUILayout.Width(buttonWidth)))
            Next();
        GUILayout.Label(IntervalLabel, GUILayout.Width(150));
        if (GUILayout.Button(OrbitAroundPivot.orbitEnabled ? OrbitOnLabel : OrbitOffLabel, GUILayout.Width(orbitWidth)))
            OrbitAroundPivot.orbitEnabled = !OrbitAroundPivot.orbitEnabled;
    }

    private string currentName
    {
        get
        {
            GameObject prefab = index >= 0 && index < prefabs.Length ? prefabs[index] : null;
            return prefab != null ? prefab.name : string.Empty;
        }
    }

    public GameObject Spawn()
    {
        if (index < 0 || index >= prefabs.Length || prefabs[index] == null)
            return null;
        GameObject prefab = prefabs[index];
        GameObject go = (GameObject)Instantiate(prefab);
        go.transform.position = new Vector3(0, SpawnHeight(prefab), 0);
        go.SetActive(true);
        Transform t = go.transform;
        for (int i = 0; i < t.childCount; ++i)
            t.GetChild(i).gameObject.SetActive(true);
        return go;
    }

    public void OnMouseDown()
    {
        Camera eye = Camera.main;
        Collider ground = collider;
        if (eye == null || ground == null)
            return;
        Ray ray = eye.ScreenPointToRay(Input.mousePosition);
        RaycastHit hit;
        if (!ground.Raycast(ray, out hit, PickDistance))
            return;
        GameObject go = Spawn();
        if (go != null)
            go.transform.position = hit.point + go.transform.position;
    }

    public void Update()
    {
        if (Input.GetKeyDown((KeyCode)276))
            Previous();
        else if (Input.GetKeyDown((KeyCode)275))
            Next();
    }

    public void Previous()
    {
        if (prefabs.Length == 0)
            return;
        index -= 1;
        if (index < 0)
            index = prefabs.Length - 1;
        ChooseGround();
    }

    public void Next()
    {
        if (prefabs.Length == 0)
            return;
        index += 1;
        if (index >= prefabs.Length)
            index = 0;
        ChooseGround();
    }

    private void ChooseGround()
    {
        Renderer ground = renderer;
        if (ground != null)
            ground.sharedMaterial = UsesWaterGround(currentName) ? waterGroundMaterial : groundMaterial;
    }

    // Spawns the current effect, then waits the interval typed in the bar (read anew each time); a text
    // that is no number ends the repeat.
    private IEnumerator SpawnLoop()
    {
        while (true)
        {
            GameObject go = Spawn();
            if (go != null)
            {
                Vector3 own = go.transform.position;
                if (sweep)
                {
                    go.transform.position = transform.position + new Vector3(sweepX, own.y, 0);
                    sweepX -= step;
                    if (sweepX < -range)
                        sweepX = range;
                }
                else
                {
                    float x = Random.Range(-range, range);
                    float z = Random.Range(-range, range);
                    go.transform.position = transform.position + new Vector3(x, 0, z) + new Vector3(0, own.y, 0);
                }
            }
            float seconds;
            if (!float.TryParse(interval, NumberStyles.Float | NumberStyles.AllowThousands, CultureInfo.CurrentCulture,
                    out seconds))
            {
                repeat = false;
                yield break;
            }
            yield return new WaitForSeconds(seconds);
        }
    }

    public void SetRepeat(bool on)
    {
        repeat = on;
        if (repeat)
            StartCoroutine(RepeatRoutine);
        else
            StopCoroutine(RepeatRoutine);
    }

    public void OnGUI()
    {
        GUILayout.BeginArea(new Rect(5, 20, Screen.width - 10, areaHeight));
        GUILayout.BeginHorizontal();
        LayoutEffectChooser();
        if (GUILayout.Button(repeat ? RepeatOnLabel : RepeatOffLabel, GUILayout.Width(140)))
            SetRepeat(!repeat);
        string typed = GUILayout.TextField(interval, IntervalLength, GUILayout.Width(42));
        if (typed != interval)
            interval = Regex.Replace(typed, IntervalPattern, string.Empty);
        Renderer ground = renderer;
        if (ground != null && GUILayout.Button(ground.enabled ? GroundOnLabel : GroundOffLabel, GUILayout.Width(90)))
            ground.enabled = !ground.enabled;
        if (GUILayout.Button(slow ? SlowOnLabel : SlowOffLabel, GUILayout.Width(100)))
        {
            slow = !slow;
            Time.timeScale = slow ? SlowTimeScale : 1;
        }
        GUILayout.EndHorizontal();
        GUILayout.EndArea();
    }
}

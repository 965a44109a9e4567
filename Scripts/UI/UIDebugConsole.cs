using System.Collections.Generic;
using System.Text;
using NerraEngine;

// A developer aid: short lines logged by code shown on screen while the game runs, the path of the object
// under the pointer while ray debugging, and bounds outlined with debug lines. The drawing behaviour lives
// on a persistent object made on first use.
public class UIDebugConsole : MonoBehaviour
{
    private const string InstanceName = "_UIDebugConsole";
    private const string ValueSeparator = ", ";
    private const string HoverPrefix = "Under the pointer: ";

    // Instances made from prefabs carry it; the path reads better without.
    private const string RemovedText = "(Clone)";

    // A new line arriving while more are held drops the oldest.
    private const int HeldLines = 20;

    private static bool mRayDebugging;
    private static readonly List<string> lines = new List<string>();
    private static UIDebugConsole instance;

    public static bool rayDebugging
    {
        get { return mRayDebugging; }
        set
        {
            if (!Application.isPlaying)
                return;
            mRayDebugging = value;
            if (value)
                EnsureInstance();
        }
    }

    public static void EnsureInstance()
    {
        if (instance != null)
            return;
        GameObject go = new GameObject(InstanceName);
        instance = go.AddComponent<UIDebugConsole>();
        DontDestroyOnLoad(go);
    }

    // Outside play mode the line goes to the engine log and nothing is made.
    public static void LogLine(string text)
    {
        if (!Application.isPlaying)
        {
            Debug.Log(text);
            return;
        }
        if (lines.Count > HeldLines)
            lines.RemoveAt(0);
        lines.Add(text);
        EnsureInstance();
    }

    public static void Log(params object[] values)
    {
        StringBuilder text = new StringBuilder();
        for (int i = 0; i < values.Length; ++i)
        {
            if (i > 0)
                text.Append(ValueSeparator);
            text.Append(values[i] != null ? values[i].ToString() : "null");
        }
        LogLine(text.ToString());
    }

    public static void ClearLines()
    {
        lines.Clear();
    }

    // The outline in red at the centre's depth.
    public static void DrawBounds(Bounds bounds)
    {
        Vector3 centre = bounds.center;
        Vector3 lo = centre - bounds.extents;
        Vector3 hi = centre + bounds.extents;
        float z = centre.z;
        Color red = new Color(1, 0, 0, 1);
        Debug.DrawLine(new Vector3(lo.x, lo.y, z), new Vector3(hi.x, lo.y, z), red);
        Debug.DrawLine(new Vector3(lo.x, lo.y, z), new Vector3(lo.x, hi.y, z), red);
        Debug.DrawLine(new Vector3(hi.x, lo.y, z), new Vector3(hi.x, hi.y, z), red);
        Debug.DrawLine(new Vector3(lo.x, hi.y, z), new Vector3(hi.x, hi.y, z), red);
    }

    public void OnGUI()
    {
        if (lines.Count == 0)
        {
            GameObject hovered = UICamera.hoveredObject;
            if (mRayDebugging && hovered != null && Application.isPlaying)
                GUILayout.Label(HoverPrefix + UITools.GetHierarchyPath(hovered).Replace(RemovedText, ""));
            return;
        }
        for (int i = 0; i < lines.Count; ++i)
            GUILayout.Label(lines[i]);
    }
}

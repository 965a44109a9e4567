using System;
using System.Collections;
using System.Collections.Generic;
using NerraEngine;

// The game's common helpers: optional callbacks, timed callbacks counted in the game's scaled time, layer
// walks, placement across cameras, logging, and the numbered label looks.
public static class GameUtils
{
    private static Dictionary<int, LabelStyle> labelStyles;

    // Optional callbacks: nothing happens when the callback is null; otherwise it runs now, every combined
    // handler in the order they were combined, and what a handler throws reaches the caller.
    public static void InvokeIfSet(Action callback)
    {
        if (callback != null)
            callback();
    }

    public static void InvokeIfSet<T1>(Action<T1> callback, T1 arg1)
    {
        if (callback != null)
            callback(arg1);
    }

    public static void InvokeIfSet<T1, T2>(Action<T1, T2> callback, T1 arg1, T2 arg2)
    {
        if (callback != null)
            callback(arg1, arg2);
    }

    public static void InvokeIfSet<T1, T2, T3>(Action<T1, T2, T3> callback, T1 arg1, T2 arg2, T3 arg3)
    {
        if (callback != null)
            callback(arg1, arg2, arg3);
    }

    public static void InvokeIfSet<T1, T2, T3, T4>(Action<T1, T2, T3, T4> callback, T1 arg1, T2 arg2, T3 arg3,
        T4 arg4)
    {
        if (callback != null)
            callback(arg1, arg2, arg3, arg4);
    }

    // Runs the callback once the game's scaled time has advanced by the delay (at once for 0 or less);
    // a paused game does not advance it.
    public static void InvokeAfterDelay(MonoBehaviour host, float delay, Action callback)
    {
        host.StartCoroutine(DelayRunner(delay, callback));
    }

    // Reports a progress rising by rate per second of scaled game time, always ending with a step of 1,
    // then runs the completion callback a frame later.
    public static void InvokeOverTime(MonoBehaviour host, float rate, Action<float> step, Action completed)
    {
        host.StartCoroutine(ProgressRunner(rate, step, completed));
    }

    private static IEnumerator DelayRunner(float delay, Action callback)
    {
        float elapsed = 0;
        while (elapsed < delay)
        {
            elapsed += GameSpeedManager.DeltaTime;
            yield return null;
        }
        InvokeIfSet(callback);
    }

    // The T on the first descendant named name, searched depth first with a parent before its children
    // (the object itself not included); null when no descendant has the name or the first one has no T.
    public static T FindInChild<T>(string name, GameObject gameObject) where T : Component
    {
        Transform found = FindDescendant(gameObject.transform, name);
        return found != null ? found.GetComponent<T>() : null;
    }

    static Transform FindDescendant(Transform parent, string name)
    {
        for (int i = 0, count = parent.childCount; i < count; ++i)
        {
            Transform child = parent.GetChild(i);
            if (child.name == name)
                return child;
            Transform below = FindDescendant(child, name);
            if (below != null)
                return below;
        }
        return null;
    }

    private static IEnumerator ProgressRunner(float rate, Action<float> step, Action completed)
    {
        float t = 0;
        while (t < 1)
        {
            t += GameSpeedManager.DeltaTime * rate;
            step(t);
            yield return null;
        }
        step(1);
        yield return null;
        InvokeIfSet(completed);
    }

    // The object and all below it, parent before children, children in transform order.
    public static void SetLayerRecursively(GameObject go, int layer)
    {
        go.layer = layer;
        Transform t = go.transform;
        for (int i = 0; i < t.childCount; ++i)
            SetLayerRecursively(t.GetChild(i).gameObject, layer);
    }

    // The same walk, moving only objects whose layer is one of the source layers.
    public static void ReplaceLayersRecursively(GameObject go, int layer, int[] sourceLayers)
    {
        int current = go.layer;
        for (int i = 0; i < sourceLayers.Length; ++i)
        {
            if (sourceLayers[i] == current)
            {
                go.layer = layer;
                break;
            }
        }
        Transform t = go.transform;
        for (int i = 0; i < t.childCount; ++i)
            ReplaceLayersRecursively(t.GetChild(i).gameObject, layer, sourceLayers);
    }

    // Moves the subject so that its camera shows it where the target's camera shows the target; the
    // subject keeps its world z.
    public static void PlaceOverTarget(Transform subject, Transform target, Camera subjectCamera, Camera targetCamera)
    {
        Vector3 screen = targetCamera.WorldToScreenPoint(target.position);
        Vector3 position = subject.position;
        float distance = Mathf.Abs(position.z - subjectCamera.transform.position.z);
        Vector3 world = subjectCamera.ScreenToWorldPoint(new Vector3(screen.x, screen.y, distance));
        subject.position = new Vector3(world.x, world.y, position.z);
    }

    // With the cameras that draw each object's layer.
    public static void PlaceOverTarget(Transform subject, Transform target)
    {
        PlaceOverTarget(subject, target, UITools.CameraForLayer(subject.gameObject.layer),
            UITools.CameraForLayer(target.gameObject.layer));
    }

    // The local positions of start and its parents up to, not including, stop (or the root).
    public static Vector3 SumLocalPositions(Transform stop, Transform start)
    {
        Vector3 sum = Vector3.zero;
        for (Transform t = start; t != null && t != stop; t = t.parent)
            sum += t.localPosition;
        return sum;
    }

    public static void Log(object message, NerraEngine.Object context)
    {
        Debug.Log(message, context);
    }

    public static void LogWarning(object message, NerraEngine.Object context)
    {
        Debug.LogWarning(message, context);
    }

    public static void LogError(object message, NerraEngine.Object context)
    {
        Debug.LogError(message, context);
    }

    public static void LogAsJson(object value)
    {
        Debug.Log(JsonCodec.Serialize(value));
    }

    private static Color Bytes(int r, int g, int b, int a)
    {
        return new Color(r / 255f, g / 255f, b / 255f, a / 255f);
    }

    private static LabelStyle Plain(Color color, UITextWidget.EffectStyle effect, Color effectColor, Vector2 distance)
    {
        LabelStyle s = new LabelStyle();
        s.color = color;
        s.effectStyle = effect;
        s.effectColor = effectColor;
        s.effectDistance = distance;
        return s;
    }

    private static LabelStyle Graded(Color top, Color bottom, int depthOffset, Color depthColor,
        UITextWidget.EffectStyle effect, Color effectColor, Vector2 distance)
    {
        LabelStyle s = Plain(Color.white, effect, effectColor, distance);
        s.gradientEnabled = true;
        s.gradientTop = top;
        s.gradientBottom = bottom;
        s.depthOffset = depthOffset;
        s.depthColor = depthColor;
        return s;
    }

    // Built on the first call: ids 1 to 23 but 7; 0 maps to no style.
    public static Dictionary<int, LabelStyle> GetLabelStyleTable()
    {
        if (labelStyles != null)
            return labelStyles;
        const UITextWidget.EffectStyle shadow = UITextWidget.EffectStyle.Shadow;
        const UITextWidget.EffectStyle ring = UITextWidget.EffectStyle.RingOutline;
        Color white = Color.white;
        Vector2 down2 = new Vector2(0, 2);
        Vector2 two = new Vector2(2, 2);
        Color yellow = Bytes(249, 237, 3, 255);
        Color orange = Bytes(255, 86, 0, 255);
        Color lime = Bytes(180, 255, 20, 255);
        Color darkGreen = Bytes(64, 119, 0, 255);
        Color sky = Bytes(28, 210, 255, 255);
        Color navy = Bytes(2, 75, 142, 255);
        Dictionary<int, LabelStyle> t = new Dictionary<int, LabelStyle>();
        t[0] = null;
        t[1] = Plain(Bytes(255, 250, 239, 255), shadow, Bytes(51, 51, 51, 191), down2);
        t[2] = Plain(Bytes(51, 51, 51, 255), shadow, Bytes(229, 229, 229, 191), down2);
        t[3] = Graded(yellow, orange, 0, white, shadow, Bytes(0, 0, 0, 255), down2);
        t[4] = Plain(Bytes(141, 0, 14, 255), shadow, Bytes(229, 229, 229, 191), down2);
        t[5] = Graded(Bytes(249, 237, 52, 255), Bytes(255, 52, 0, 255), 2, Bytes(255, 255, 122, 255), shadow,
            Bytes(255, 52, 0, 255), new Vector2(0, 20));
        t[6] = Graded(lime, darkGreen, 2, Bytes(157, 255, 123, 200), ring, Bytes(21, 56, 0, 255), new Vector2(3, 3));
        t[8] = Graded(Bytes(242, 242, 242, 255), Bytes(165, 165, 165, 255), 2, Bytes(255, 245, 245, 255), ring,
            Bytes(50, 47, 47, 255), two);
        t[9] = Graded(sky, navy, 2, Bytes(165, 241, 255, 200), ring, Bytes(9, 23, 58, 255), two);
        t[10] = Plain(Bytes(207, 194, 184, 255), shadow, Bytes(51, 51, 51, 191), down2);
        t[11] = Graded(Bytes(232, 215, 185, 255), Bytes(145, 135, 117, 255), 0, white, ring, Bytes(0, 0, 0, 156),
            new Vector2(1.2f, 1.2f));
        t[12] = Graded(yellow, orange, 2, Bytes(255, 242, 153, 200), ring, Bytes(144, 43, 8, 255), two);
        t[13] = Plain(Bytes(116, 112, 109, 255), shadow, Bytes(255, 253, 236, 100), down2);
        t[14] = Graded(lime, darkGreen, 0, white, shadow, Bytes(52, 26, 0, 191), down2);
        t[15] = Graded(Bytes(239, 42, 42, 255), Bytes(159, 7, 0, 255), 0, white, shadow, Bytes(52, 26, 0, 191), down2);
        t[16] = Graded(lime, darkGreen, 0, Bytes(197, 252, 176, 200), ring, Bytes(21, 56, 0, 255), two);
        t[17] = Graded(sky, navy, 0, Bytes(165, 241, 255, 200), ring, Bytes(9, 23, 58, 255), two);
        t[18] = Graded(Bytes(221, 97, 226, 255), Bytes(128, 34, 148, 255), 0, Bytes(255, 204, 251, 200), ring,
            Bytes(64, 0, 76, 255), two);
        t[19] = Graded(Bytes(240, 38, 38, 255), Bytes(143, 31, 31, 255), 0, Bytes(255, 164, 164, 200), ring,
            Bytes(56, 0, 0, 255), two);
        t[20] = Plain(Bytes(255, 250, 239, 255), shadow, Bytes(1, 28, 61, 191), down2);
        t[21] = Graded(yellow, orange, 2, Bytes(252, 255, 167, 200), UITextWidget.EffectStyle.None, white,
            new Vector2(1, 1));
        t[22] = Graded(yellow, orange, 2, Bytes(252, 255, 167, 200), shadow, Bytes(0, 0, 0, 255), down2);
        t[23] = Graded(yellow, orange, 2, Bytes(255, 242, 153, 200), ring, Bytes(144, 43, 8, 255), new Vector2(4, 4));
        labelStyles = t;
        return t;
    }

    // An id without entry (7, or outside 0..23) fails with the table's missing-key error.
    public static LabelStyle GetLabelStyle(int id)
    {
        return GetLabelStyleTable()[id];
    }

    public static void ApplyLabelStyle(UITextWidget label, int id)
    {
        label.ApplyStyle(GetLabelStyle(id), true);
    }
}

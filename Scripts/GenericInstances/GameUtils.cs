using System;
using System.Collections;
using NerraEngine;

// The game's common helpers.
public static class GameUtils
{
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

    // Runs the callback once, seconds of the game's scaled time later, as a coroutine of the behaviour (it
    // ends unrun when the behaviour's object is deactivated or destroyed first). A delay of 0 or less runs it
    // at once; while the game is paused the delay does not advance.
    public static void InvokeAfterDelay(MonoBehaviour behaviour, float seconds, Action callback)
    {
        behaviour.StartCoroutine_Auto(DelayRunner(seconds, callback));
    }

    static IEnumerator DelayRunner(float delay, Action callback)
    {
        float elapsed = 0.0f;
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

    // The layer of the object and of every object below it.
    public static void SetLayerRecursively(GameObject gameObject, int layer)
    {
        UITools.SetLayerRecursively(gameObject, layer);
    }
}

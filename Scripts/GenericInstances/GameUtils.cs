using System;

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
}

using System;
using NerraEngine;

// The game's own speed on top of the engine's time scale, and the application's pause state. The state is
// static; the component, attached to the game's root object, receives the application messages. Main
// thread only.
public class GameSpeedManager : MonoBehaviour
{
    static float speed = 1.0f;
    static float savedSpeed;
    // Before the first pause message: the time the class was first used.
    static DateTime pauseStart = DateTime.UtcNow;
    static bool paused;

    // With the wall-clock seconds the application was paused, when it resumes.
    public static event Action<float> ResumedAfter;
    // With the new state, on every application pause or resume message.
    public static event Action<bool> PausedChanged;
    // With the effective speed, when the speed is set while not paused. Listeners combine as delegates do
    // (in order, a handler added twice runs twice, a removal takes the last match), kept in an array that is
    // reused, so that effects subscribing on every show and hide make no garbage; a change while the event is
    // raised takes a new array, so the raise runs the listeners it started with.
    public static event Action<float> SpeedChanged
    {
        add { AddListener(value); }
        remove { RemoveListener(value); }
    }

    static Action<float>[] speedListeners = new Action<float>[16];
    static int speedListenerCount;
    static int speedRaises;

    static void MakeListenersWritable(int capacity)
    {
        if (speedRaises == 0 && capacity <= speedListeners.Length)
            return;
        int size = speedListeners.Length;
        while (size < capacity)
            size *= 2;
        Action<float>[] copy = new Action<float>[size];
        Array.Copy(speedListeners, copy, speedListenerCount);
        speedListeners = copy;
    }

    static void AddListener(Action<float> handler)
    {
        if (handler == null)
            return;
        MakeListenersWritable(speedListenerCount + 1);
        speedListeners[speedListenerCount++] = handler;
    }

    static void RemoveListener(Action<float> handler)
    {
        if (handler == null)
            return;
        for (int i = speedListenerCount - 1; i >= 0; --i)
        {
            if (!speedListeners[i].Equals(handler))
                continue;
            MakeListenersWritable(speedListenerCount);
            Array.Copy(speedListeners, i + 1, speedListeners, i, speedListenerCount - i - 1);
            speedListeners[--speedListenerCount] = null;
            return;
        }
        // A handler that is part of a combined listener (or of none): removed as the runtime removes it.
        Delegate combined = null;
        for (int i = 0; i < speedListenerCount; ++i)
            combined = Delegate.Combine(combined, speedListeners[i]);
        Delegate left = Delegate.Remove(combined, handler);
        if (ReferenceEquals(left, combined))
            return;
        Delegate[] members = left == null ? new Delegate[0] : left.GetInvocationList();
        Action<float>[] kept = new Action<float>[Math.Max(16, members.Length)];
        for (int i = 0; i < members.Length; ++i)
            kept[i] = (Action<float>)members[i];
        speedListeners = kept;
        speedListenerCount = members.Length;
    }

    static void RaiseSpeedChanged(float value)
    {
        Action<float>[] listeners = speedListeners;
        int count = speedListenerCount;
        speedRaises += 1;
        try
        {
            for (int i = 0; i < count; ++i)
                listeners[i](value);
        }
        finally
        {
            speedRaises -= 1;
        }
    }

    // 0 while the engine's time scale is 0 or less.
    public static float Speed
    {
        get { return Time.timeScale <= 0.0f ? 0.0f : speed; }
    }

    public static float DeltaTime
    {
        get { return Time.deltaTime * Speed; }
    }

    public static float FixedDeltaTime
    {
        get { return Time.fixedDeltaTime * Speed; }
    }

    // While paused only the speed to restore changes.
    public static void SetSpeed(float value)
    {
        if (paused)
        {
            savedSpeed = value;
            return;
        }
        speed = value;
        RaiseSpeedChanged(Speed);
    }

    public static void SetPaused(bool pause)
    {
        if (pause == paused)
            return;
        if (pause)
        {
            savedSpeed = speed;
            SetSpeed(0.0f);
            paused = true;
        }
        else
        {
            paused = false;
            SetSpeed(savedSpeed);
        }
    }

    public static void AddResumedAfter(Action<float> handler) { ResumedAfter += handler; }
    public static void RemoveResumedAfter(Action<float> handler) { ResumedAfter -= handler; }
    public static void AddPausedChanged(Action<bool> handler) { PausedChanged += handler; }
    public static void RemovePausedChanged(Action<bool> handler) { PausedChanged -= handler; }
    public static void AddSpeedChanged(Action<float> handler) { AddListener(handler); }
    public static void RemoveSpeedChanged(Action<float> handler) { RemoveListener(handler); }

    public static void AddSpeedChangedAndNotify(Action<float> handler)
    {
        AddListener(handler);
        if (handler != null)
            handler(Speed);
    }

    // The component on the root object (once), or on an object of its own at the top of the scene when no
    // start-up has stored a root object.
    public static void Install()
    {
        GameObject root = AppBootstrap.RootObject;
        if (root == null)
            UITools.AddChildWithComponent<GameSpeedManager>(null);
        else if (root.GetComponent<GameSpeedManager>() == null)
            root.AddComponent<GameSpeedManager>();
    }

    void OnApplicationPause(bool pause)
    {
        ApplicationPaused(pause);
    }

    void OnApplicationFocus(bool focused)
    {
        ApplicationPaused(!focused);
    }

    // Touches neither the game's pause nor its speed.
    static void ApplicationPaused(bool pause)
    {
        if (pause)
        {
            pauseStart = DateTime.UtcNow;
        }
        else
        {
            Action<float> resumed = ResumedAfter;
            if (resumed != null)
                resumed((float)(DateTime.UtcNow - pauseStart).TotalSeconds);
        }
        Action<bool> changed = PausedChanged;
        if (changed != null)
            changed(pause);
    }
}

// The names other parts of the game use for the game speed.
public static class GameSpeed
{
    public static float Factor
    {
        get { return GameSpeedManager.Speed; }
    }

    public static float DeltaTime
    {
        get { return GameSpeedManager.DeltaTime; }
    }

    public static void Initialize()
    {
        GameSpeedManager.Install();
    }

    public static void AddPauseHandler(Action<bool> handler)
    {
        GameSpeedManager.AddPausedChanged(handler);
    }
}

public static class GameClock
{
    public static event Action<float> SpeedChanged
    {
        add { GameSpeedManager.SpeedChanged += value; }
        remove { GameSpeedManager.SpeedChanged -= value; }
    }

    public static float GetSpeed()
    {
        return GameSpeedManager.Speed;
    }

    public static float GetDeltaTime()
    {
        return GameSpeedManager.DeltaTime;
    }

    public static void SetSpeed(float value)
    {
        GameSpeedManager.SetSpeed(value);
    }

    public static void SetPaused(bool pause)
    {
        GameSpeedManager.SetPaused(pause);
    }
}

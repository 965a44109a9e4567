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
    // With the effective speed, when the speed is set while not paused.
    public static event Action<float> SpeedChanged;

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
        Action<float> handlers = SpeedChanged;
        if (handlers != null)
            handlers(Speed);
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
    public static void AddSpeedChanged(Action<float> handler) { SpeedChanged += handler; }
    public static void RemoveSpeedChanged(Action<float> handler) { SpeedChanged -= handler; }

    public static void AddSpeedChangedAndNotify(Action<float> handler)
    {
        SpeedChanged += handler;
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

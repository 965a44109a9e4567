using NerraEngine;

// A check run of the start-up's services: the game time at speed 1 against the engine's frame time, and an
// action queued for the main thread from a pool thread, run by the start-up's drain; once both are logged the
// player quits (the action may run before the second frame's update).
public class SampleTimeServices : MonoBehaviour
{
    int frames;
    bool actionRan;

    void Start()
    {
        ThreadPooling.RunAsync(() => ThreadPooling.QueueOnMainThread(() =>
        {
            Debug.Log("SampleTimeServices: queued action ran on the main thread, root " + AppBootstrap.RootObject.name);
            actionRan = true;
        }, 0.0f, true));
    }

    void Update()
    {
        if (++frames == 2)
            Debug.Log("SampleTimeServices: game delta time equals the frame time " +
                (GameSpeedManager.DeltaTime == Time.deltaTime) + ", speed " + GameSpeedManager.Speed);
        if (frames >= 2 && actionRan)
            Application.Quit();
    }
}

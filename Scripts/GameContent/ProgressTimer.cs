using System;
using System.Collections;
using NerraEngine;
using Vintar.Common;

// A timed progress without a behaviour of the caller's: the fraction of the time passed before each frame,
// then the completion, on the shared coroutine host. Main thread only.
public static class ProgressTimer
{
    // Shared by one run's routine and its stop handle.
    public class TimerState
    {
        public bool running = true;
        public bool invokeOnComplete = true;
    }

    // Starts a run of duration seconds (0 at least) and answers its stop handle: invoked with b, the run ends
    // at its next step, with the completion only when b is true. Either callback may be missing. When the
    // host cannot start (outside play mode) the completion is called at once and the handle's run is over.
    public static Action<bool> Run(float duration, Action<float> progress, Action complete, bool useGameSpeed)
    {
        TimerState state = new TimerState();
        try
        {
            CoroutineHost.Start(RunRoutine(state, Math.Max(0.0f, duration), progress, complete, useGameSpeed));
        }
        catch (Exception)
        {
            state.running = false;
            GameUtils.InvokeIfSet(complete);
        }
        return StopHandle(state);
    }

    static Action<bool> StopHandle(TimerState state)
    {
        return invokeOnComplete =>
        {
            state.invokeOnComplete = invokeOnComplete;
            state.running = false;
        };
    }

    public static IEnumerator RunRoutine(TimerState state, float duration, Action<float> progress, Action complete,
        bool useGameSpeed)
    {
        float elapsed = 0.0f;
        while (state.running && elapsed < duration)
        {
            GameUtils.InvokeIfSet(progress, elapsed / duration);
            yield return null;
            elapsed += useGameSpeed ? GameSpeedManager.DeltaTime : Time.deltaTime;
        }
        if (state.invokeOnComplete)
            GameUtils.InvokeIfSet(complete);
    }
}

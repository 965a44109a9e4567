using System;
using System.Collections;
using NerraEngine;

namespace Vintar.Common
{
    public static partial class CoroutineHost
    {
        static IEnumerator RealtimeWait(float seconds)
        {
            float start = Time.realtimeSinceStartup;
            while (Time.realtimeSinceStartup < start + seconds)
                yield return null;
        }

        static IEnumerator PausableWait(float seconds, Func<bool> isPaused)
        {
            float elapsed = 0f;
            while (elapsed < seconds)
            {
                if (!isPaused())
                    elapsed += Time.unscaledDeltaTime;
                yield return null;
            }
        }

        // Leaving the loop, at its end or by disposing this coroutine, disposes the steps' enumerator.
        static IEnumerator Sequence(IEnumerable steps)
        {
            foreach (object step in steps)
                yield return step;
        }
    }

    public partial class CoroutineJob
    {
        IEnumerator Driver()
        {
            while (running && routine.MoveNext())
                yield return routine.Current;
            if (running)
            {
                running = false;
                Raise(Finished);
            }
        }
    }

    public partial class ConditionTimeout
    {
        public IEnumerator WaitRoutine()
        {
            Done = false;
            float remaining = Timeout;
            float last = Time.realtimeSinceStartup;
            while (Condition == null || Condition())
            {
                if (remaining > 0f)
                {
                    float now = Time.realtimeSinceStartup;
                    float gap = now - last;
                    last = now;
                    if (gap < LongestCountedGap && ApplicationEvents.HasFocus)
                    {
                        remaining -= gap;
                        if (remaining <= 0f)
                        {
                            TimedOut = true;
                            break;
                        }
                    }
                }
                yield return null;
            }
            Done = true;
        }
    }
}

using System;
using System.Collections;
using NerraEngine;

namespace Vintar.Plugins.Facebook
{
    public partial class FacebookSession
    {
        // Frames this long or longer (the application was away) do not count against a time limit.
        public const float LongestCountedGap = 0.5f;

        IEnumerator OpenWithTimeoutRoutine(Action<bool> onResult, float limit)
        {
            if (IsOpen(state))
            {
                onResult(true);
                yield break;
            }
            if (!OpenForRead())
            {
                onResult(false);
                yield break;
            }
            float remaining = limit;
            float last = Time.realtimeSinceStartup;
            while (true)
            {
                if (IsOpen(state))
                {
                    onResult(true);
                    yield break;
                }
                if (IsClosed(state))
                {
                    onResult(false);
                    yield break;
                }
                float now = Time.realtimeSinceStartup;
                float gap = now - last;
                last = now;
                if (gap < LongestCountedGap && receiver != null && receiver.HasFocus)
                {
                    remaining -= gap;
                    if (remaining <= 0f)
                    {
                        Close(false);
                        onResult(false);
                        Debug.LogWarning(LogPrefix + OpenTimeoutText);
                        yield break;
                    }
                }
                yield return null;
            }
        }
    }
}

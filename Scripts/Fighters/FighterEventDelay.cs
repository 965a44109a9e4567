using System;
using System.Collections;
using NerraEngine;
using Vintar.Common;

// The fighters' event receiver: reports a flag to a callback after a delay of game time, as long as it still
// holds its target then.
public class FighterEventDelay
{
    public const float DefaultDelay = 1.0f;

    // What the receiver serves; cleared, the delayed reports are dropped.
    public object Target;
    public Action<bool> Callback;

    // Flag true to the receiver's own callback after a second.
    public virtual void InvokeFlagAfter()
    {
        InvokeFlagAfter(true, Callback, DefaultDelay);
    }

    public void InvokeFlagAfter(bool flag, Action<bool> callback, float delay)
    {
        Action report = delegate
        {
            if (Target != null && callback != null)
                callback(flag);
        };
        CoroutineHost.Start(WaitAndInvoke(delay, report));
    }

    public static IEnumerator WaitAndInvoke(float delay, Action callback)
    {
        yield return new WaitForSeconds(delay);
        if (callback != null)
            callback();
    }
}

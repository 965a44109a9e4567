using System;
using System.Collections.Generic;
using NerraEngine;

// The base of the toolkit's tweens: a factor run from 0 to 1 (or back) over `duration` seconds of real
// time, shaped by an easing, applied by the subclass each frame. At the end the tween disables itself and
// runs its finished list once; one-shot entries of that list leave it after they ran.
public abstract class UITweenBase : MonoBehaviour
{
    public enum Method
    {
        Linear = 0,
        EaseIn = 1,
        EaseOut = 2,
        EaseInOut = 3,
        BounceIn = 4,
        BounceOut = 5,
    }

    public enum Direction
    {
        Reverse = -1,
        Toggle = 0,
        Forward = 1,
    }

    private const float Pi = 3.14159274f;

    // The tween whose finished list is running.
    public static UITweenBase current;

    public Method method = Method.Linear;
    public float duration = 1;
    // Tweens of one object that play together share a group number.
    public int group;
    public List<UIEventCallback> onFinished = new List<UIEventCallback>();

    [NonSerialized]
    private float factor;

    // Factor per second, negative while playing backward.
    [NonSerialized]
    private float amountPerDelta = 1;

    [NonSerialized]
    private List<UIEventCallback> finishedScratch;

    public float tweenFactor
    {
        get { return factor; }
        set { factor = Mathf.ClampUnit(value); }
    }

    public Direction direction
    {
        get { return amountPerDelta < 0 ? Direction.Reverse : Direction.Forward; }
    }

    private float speed
    {
        get { return duration > 0 ? 1 / duration : 1000; }
    }

    public void Update()
    {
        float delta = UIRealTime.GetDeltaTime();
        factor += amountPerDelta * delta;
        bool finished = amountPerDelta > 0 ? factor >= 1 : factor <= 0;
        if (!finished)
        {
            Sample(factor, false);
            return;
        }
        factor = Mathf.ClampUnit(factor);
        Sample(factor, true);
        enabled = false;
        RunFinished();
    }

    // The list may gain entries while it runs (a handler starting the tween again); those wait for the
    // next end.
    private void RunFinished()
    {
        if (onFinished.Count == 0)
            return;
        UITweenBase before = current;
        current = this;
        if (finishedScratch == null)
            finishedScratch = new List<UIEventCallback>();
        List<UIEventCallback> running = onFinished;
        onFinished = finishedScratch;
        UIEventCallback.Execute(running);
        for (int i = 0; i < onFinished.Count; ++i)
            running.Add(onFinished[i]);
        onFinished.Clear();
        finishedScratch = onFinished;
        onFinished = running;
        current = before;
    }

    // Applies the eased factor.
    public void Sample(float at, bool finished)
    {
        OnUpdate(Ease(method, Mathf.ClampUnit(at)), finished);
    }

    public static float Ease(Method method, float t)
    {
        switch (method)
        {
            case Method.EaseIn:
                return 1 - Mathf.Sin(0.5f * Pi * (1 - t));
            case Method.EaseOut:
                return Mathf.Sin(0.5f * Pi * t);
            case Method.EaseInOut:
                return t - Mathf.Sin(2 * Pi * t) / (2 * Pi);
            case Method.BounceIn:
                return 1 - Bounce(1 - t);
            case Method.BounceOut:
                return Bounce(t);
            default:
                return t;
        }
    }

    private static float Bounce(float t)
    {
        if (t < 1 / 2.75f)
            return 7.5625f * t * t;
        if (t < 2 / 2.75f)
        {
            t -= 1.5f / 2.75f;
            return 7.5625f * t * t + 0.75f;
        }
        if (t < 2.5f / 2.75f)
        {
            t -= 2.25f / 2.75f;
            return 7.5625f * t * t + 0.9375f;
        }
        t -= 2.625f / 2.75f;
        return 7.5625f * t * t + 0.984375f;
    }

    // Plays from where the factor stands towards 1 (forward) or 0.
    public void Play(bool forward)
    {
        amountPerDelta = forward ? speed : -speed;
        enabled = true;
    }

    public void PlayForward()
    {
        Play(true);
    }

    public void PlayReverse()
    {
        Play(false);
    }

    // Back to the start of the current direction, applied at once.
    public void ResetToBeginning()
    {
        factor = amountPerDelta < 0 ? 1 : 0;
        Sample(factor, false);
    }

    // Plays towards the other end.
    public void Toggle()
    {
        amountPerDelta = amountPerDelta > 0 ? -speed : speed;
        enabled = true;
    }

    protected abstract void OnUpdate(float factor, bool finished);

    // The object's tween of that kind (added when missing), restarted forward from 0 over the duration;
    // none for a missing object. A duration not above 0 ends at once on the next frame.
    public static T Begin<T>(GameObject go, float duration) where T : UITweenBase
    {
        if (go == null)
            return null;
        T tween = go.GetComponent<T>();
        if (tween == null)
            tween = go.AddComponent<T>();
        tween.duration = duration;
        tween.factor = 0;
        tween.amountPerDelta = tween.speed;
        tween.enabled = true;
        return tween;
    }
}

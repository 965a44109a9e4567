using System;
using System.Collections.Generic;
using NerraEngine;

// The base of the toolkit's tweens: a factor run from 0 to 1 (or back) over `duration` seconds after
// `delay`, on the real clock or the game's, once, looping or ping-ponging, shaped by an easing and a curve
// and handed to the kind's ApplyValue. A Once tween that ends disables itself at the end it moved towards
// and runs its finished list and message. Main thread only.
public abstract class UITweenBase : MonoBehaviour
{
    public enum TweenMethod
    {
        Linear = 0,
        EaseIn = 1,
        EaseOut = 2,
        EaseInOut = 3,
        BounceIn = 4,
        BounceOut = 5,
    }

    public enum TweenStyle
    {
        Once = 0,
        Loop = 1,
        PingPong = 2,
    }

    public enum TweenDirection
    {
        Reverse = -1,
        Forward = 1,
    }

    private const float HalfPi = 1.5707964f;
    private const float TwoPi = 6.2831855f;
    // The rate of a tween without a positive duration: it ends on its first frame above a millisecond.
    private const float InstantRate = 1000;
    private const string AddFailedText = "Could not add a tween of type ";
    private const string AddFailedOnText = " to ";

    // The tween whose completion is running; another tween ending meanwhile skips its own.
    public static UITweenBase finishingTween;

    // Remaps the eased factor; none means identity.
    public AnimationCurve curve = DefaultCurve();
    public List<UIEventCallback> onFinished = new List<UIEventCallback>();
    public GameObject messageTarget;
    // Sent to messageTarget with the tween when it ends.
    public string finishedMessage;

    // The finished list while it runs.
    [NonSerialized]
    public List<UIEventCallback> runningCallbacks;

    public TweenMethod method = TweenMethod.Linear;
    public TweenStyle loopStyle = TweenStyle.Once;
    // The real clock, which ignores the game's time scale.
    public bool useRealTime = true;
    // Seconds after the first update (and after every enable) before the factor moves.
    public float delay;
    public float duration = 1;
    // Sharper sine easings.
    public bool steepEasing;
    // Begin reuses only tweens of group 0.
    public int group;

    [NonSerialized]
    private bool started;

    [NonSerialized]
    private float startTime;

    [NonSerialized]
    private float cachedDuration;

    // Factor per second; negative while playing in reverse.
    [NonSerialized]
    private float signedRate = InstantRate;

    [NonSerialized]
    private float factor;

    private static AnimationCurve DefaultCurve()
    {
        return new AnimationCurve(new Keyframe(0, 0, 0, 1), new Keyframe(1, 1, 1, 0));
    }

    // Kinds store the current value as their end points here.
    public virtual void CaptureTo()
    {
    }

    public virtual void CaptureFrom()
    {
    }

    // Writes the shaped value; finished is true for the last sample of a Once tween.
    protected abstract void ApplyValue(float value, bool finished);

    protected virtual void Start()
    {
        Update();
    }

    // Re-derived only when duration changed since the last call; the play direction is kept.
    public float GetSignedRate()
    {
        if (duration != cachedDuration)
        {
            cachedDuration = duration;
            float magnitude = Mathf.Abs(duration > 0 ? 1 / duration : InstantRate);
            signedRate = magnitude * (signedRate < 0 ? -1 : 1);
        }
        return signedRate;
    }

    public float GetFactor()
    {
        return factor;
    }

    public void SetFactor(float value)
    {
        factor = Mathf.ClampUnit(value);
    }

    public TweenDirection GetDirection()
    {
        return GetSignedRate() < 0 ? TweenDirection.Reverse : TweenDirection.Forward;
    }

    public void ReplaceFinishedCallbacks(UIEventCallback.Callback call)
    {
        UIEventCallback.Set(onFinished, call);
    }

    public void ReplaceFinishedCallbacks(UIEventCallback entry)
    {
        UIEventCallback.Set(onFinished, entry);
    }

    public void AddFinishedCallback(UIEventCallback.Callback call)
    {
        UIEventCallback.Add(onFinished, call);
    }

    public void AddFinishedCallback(UIEventCallback entry)
    {
        UIEventCallback.Add(onFinished, entry);
    }

    public void RemoveFinishedCallback(UIEventCallback entry)
    {
        if (onFinished != null)
            UIEventCallback.Remove(onFinished, entry);
        if (runningCallbacks != null)
            UIEventCallback.Remove(runningCallbacks, entry);
    }

    public void Update()
    {
        float dt = useRealTime ? UIRealTime.GetDeltaTime() : Time.deltaTime;
        float now = useRealTime ? UIRealTime.GetTime() : Time.time;
        if (!started)
        {
            started = true;
            startTime = now + delay;
        }
        if (now < startTime)
            return;

        factor += GetSignedRate() * dt;
        if (loopStyle == TweenStyle.Loop)
        {
            if (factor > 1)
                factor -= Mathf.Floor(factor);
        }
        else if (loopStyle == TweenStyle.PingPong)
        {
            if (factor > 1)
            {
                factor = 1 - (factor - Mathf.Floor(factor));
                signedRate = -signedRate;
            }
            else if (factor < 0)
            {
                factor = -factor;
                factor -= Mathf.Floor(factor);
                signedRate = -signedRate;
            }
        }

        if (loopStyle == TweenStyle.Once && (duration == 0 || factor > 1 || factor < 0))
        {
            factor = Mathf.ClampUnit(factor);
            Sample(factor, true);
            if (duration == 0 || (factor == 1 && signedRate > 0) || (factor == 0 && signedRate < 0))
                enabled = false;
            if (finishingTween == null)
                Complete();
        }
        else
            Sample(factor, false);
    }

    // Entries added by a callback while the list runs join the fresh list and wait for the next end.
    private void Complete()
    {
        finishingTween = this;
        try
        {
            if (onFinished != null)
            {
                runningCallbacks = onFinished;
                onFinished = new List<UIEventCallback>();
                UIEventCallback.Execute(runningCallbacks);
                for (int i = 0; i < runningCallbacks.Count; ++i)
                {
                    UIEventCallback entry = runningCallbacks[i];
                    if (entry != null && !entry.runOnce)
                        UIEventCallback.Add(onFinished, entry, entry.runOnce);
                }
            }
            if (messageTarget != null && !string.IsNullOrEmpty(finishedMessage))
                messageTarget.SendMessage(finishedMessage, this, SendMessageOptions.DontRequireReceiver);
        }
        finally
        {
            runningCallbacks = null;
            finishingTween = null;
        }
    }

    void OnDisable()
    {
        started = false;
    }

    // The engine's reset to defaults: both ends take the current value.
    void Reset()
    {
        if (!started)
        {
            CaptureFrom();
            CaptureTo();
        }
    }

    // Shapes the factor by the easing and the curve, then applies it.
    public void Sample(float at, bool finished)
    {
        float v = Mathf.ClampUnit(at);
        switch (method)
        {
            case TweenMethod.EaseIn:
                v = 1 - Mathf.Sin(HalfPi * (1 - v));
                if (steepEasing)
                    v = v * v;
                break;
            case TweenMethod.EaseOut:
                v = Mathf.Sin(HalfPi * v);
                if (steepEasing)
                {
                    v = 1 - v;
                    v = 1 - v * v;
                }
                break;
            case TweenMethod.EaseInOut:
                v = v - Mathf.Sin(v * TwoPi) / TwoPi;
                if (steepEasing)
                {
                    v = v * 2 - 1;
                    float s = Mathf.Sign(v);
                    v = 1 - Mathf.Abs(v);
                    v = 1 - v * v;
                    v = s * v * 0.5f + 0.5f;
                }
                break;
            case TweenMethod.BounceIn:
                v = Bounce(v);
                break;
            case TweenMethod.BounceOut:
                v = 1 - Bounce(1 - v);
                break;
        }
        if (curve != null)
            v = curve.Evaluate(v);
        ApplyValue(v, finished);
    }

    // The first piece's coefficient is 7.5685, so the curve slightly overshoots 1 just before 0.363636.
    public static float Bounce(float v)
    {
        if (v < 0.363636f)
            return 7.5685f * v * v;
        if (v < 0.727272f)
        {
            float w = v - 0.545454f;
            return 7.5625f * w * w + 0.75f;
        }
        if (v < 0.90909f)
        {
            float w = v - 0.818181f;
            return 7.5625f * w * w + 0.9375f;
        }
        float x = v - 0.9545454f;
        return 7.5625f * x * x + 0.984375f;
    }

    public void Play()
    {
        Play(true);
    }

    public void PlayForward()
    {
        Play(true);
    }

    public void PlayReverse()
    {
        Play(false);
    }

    // From where the factor stands towards 1 (forward) or 0; one update runs at once.
    public void Play(bool forward)
    {
        signedRate = Mathf.Abs(GetSignedRate());
        if (!forward)
            signedRate = -signedRate;
        enabled = true;
        Update();
    }

    // Back to the starting end of the current direction, applied at once, firing nothing.
    public void Rewind()
    {
        started = false;
        factor = GetSignedRate() < 0 ? 1 : 0;
        Sample(factor, false);
    }

    // Towards the other end from where the factor stands; the next frame moves it.
    public void Toggle()
    {
        if (factor > 0)
            signedRate = -GetSignedRate();
        else
            signedRate = Mathf.Abs(GetSignedRate());
        enabled = true;
    }

    // After a size or scale write: asks the nearest column layout at or above the object to lay its children
    // out again. Without one the refresh turns itself off and the search is not repeated.
    protected static void RefreshLayout(GameObject go, ref UIColumnLayout layoutTable, ref bool updateLayout)
    {
        if (!updateLayout)
            return;
        if (layoutTable == null)
        {
            layoutTable = UITools.FindUpwards<UIColumnLayout>(go);
            if (layoutTable == null)
            {
                updateLayout = false;
                return;
            }
        }
        layoutTable.relayoutRequested = true;
    }

    // The kinds' Begin with no positive duration: the end value at once, without completion.
    protected void EndNowIfInstant(float seconds)
    {
        if (seconds <= 0)
        {
            Sample(1, true);
            enabled = false;
        }
    }

    // The object's first tween of that kind in group 0 (added when there is none), restarted forward from 0
    // over the duration: Once, the default curve, no message. Easing, delay, clock, steepness, group and
    // the finished list stay. None (after an error) when no tween could be added.
    public static T Begin<T>(GameObject target, float duration) where T : UITweenBase
    {
        T tween = target != null ? target.GetComponent<T>() : null;
        if (tween != null && tween.group != 0)
        {
            tween = null;
            T[] all = target.GetComponents<T>();
            for (int i = 0; i < all.Length; ++i)
            {
                if (all[i] != null && all[i].group == 0)
                {
                    tween = all[i];
                    break;
                }
            }
        }
        if (tween == null)
        {
            if (target != null)
                tween = target.AddComponent<T>();
            if (tween == null)
            {
                Debug.LogError(AddFailedText + typeof(T).ToString() + AddFailedOnText +
                    UITools.GetHierarchyPath(target), target);
                return null;
            }
        }
        tween.started = false;
        tween.duration = duration;
        tween.factor = 0;
        tween.signedRate = Mathf.Abs(tween.GetSignedRate());
        tween.loopStyle = TweenStyle.Once;
        tween.curve = DefaultCurve();
        tween.messageTarget = null;
        tween.finishedMessage = null;
        tween.enabled = true;
        return tween;
    }
}

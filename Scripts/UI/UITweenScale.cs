using System;
using NerraEngine;

// Tweens the object's local scale (unclamped, so an overshooting curve overshoots), optionally asking the
// column layout above it to lay out again after every step.
public class UITweenScale : UITweenBase
{
    public Vector3 from = Vector3.one;
    public Vector3 to = Vector3.one;
    public bool updateLayout;

    [NonSerialized]
    private Transform cachedTransform;

    [NonSerialized]
    private UIColumnLayout layoutTable;

    private Transform GetCachedTransform()
    {
        if (cachedTransform == null)
            cachedTransform = transform;
        return cachedTransform;
    }

    public Vector3 value
    {
        get { return GetCachedTransform().localScale; }
        set { GetCachedTransform().localScale = value; }
    }

    public Vector3 scale
    {
        get { return value; }
        set { this.value = value; }
    }

    protected override void ApplyValue(float v, bool finished)
    {
        value = from * (1 - v) + to * v;
        RefreshLayout(gameObject, ref layoutTable, ref updateLayout);
    }

    public override void CaptureFrom()
    {
        from = value;
    }

    public override void CaptureTo()
    {
        to = value;
    }

    public void ApplyFrom()
    {
        value = from;
    }

    public void ApplyTo()
    {
        value = to;
    }

    // From the current local scale to the given one; no positive duration applies it at once.
    public static UITweenScale Begin(GameObject go, float duration, Vector3 scale)
    {
        UITweenScale tween = Begin<UITweenScale>(go, duration);
        if (tween == null)
            return null;
        tween.from = tween.value;
        tween.to = scale;
        tween.EndNowIfInstant(duration);
        return tween;
    }
}

using System;
using NerraEngine;

// Tweens the object's local rotation between two sets of Euler angles, each angle interpolated on its own
// (0 to 270 turns through 90 and 180).
public class UITweenRotation : UITweenBase
{
    public Vector3 from;
    public Vector3 to;

    [NonSerialized]
    private Transform cachedTransform;

    private Transform GetCachedTransform()
    {
        if (cachedTransform == null)
            cachedTransform = transform;
        return cachedTransform;
    }

    public Quaternion value
    {
        get { return GetCachedTransform().localRotation; }
        set { GetCachedTransform().localRotation = value; }
    }

    public Quaternion rotation
    {
        get { return value; }
        set { this.value = value; }
    }

    protected override void ApplyValue(float v, bool finished)
    {
        value = Quaternion.Euler(new Vector3(Mathf.Lerp(from.x, to.x, v), Mathf.Lerp(from.y, to.y, v),
            Mathf.Lerp(from.z, to.z, v)));
    }

    public override void CaptureFrom()
    {
        from = value.eulerAngles;
    }

    public override void CaptureTo()
    {
        to = value.eulerAngles;
    }

    public void ApplyFrom()
    {
        value = Quaternion.Euler(from);
    }

    public void ApplyTo()
    {
        value = Quaternion.Euler(to);
    }

    // From the current local rotation to the given one, as Euler angles; no positive duration applies it at
    // once.
    public static UITweenRotation Begin(GameObject go, float duration, Quaternion rotation)
    {
        UITweenRotation tween = Begin<UITweenRotation>(go, duration);
        if (tween == null)
            return null;
        tween.from = tween.value.eulerAngles;
        tween.to = rotation.eulerAngles;
        tween.EndNowIfInstant(duration);
        return tween;
    }
}

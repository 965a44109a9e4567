using System;
using NerraEngine;

// Tweens the field of view of the object's own camera (unclamped, so an overshooting curve overshoots). Without a
// camera it reads 0 and writes nothing.
public class UIFieldOfViewTween : UITweenBase
{
    public float from = 45;
    public float to = 45;

    [NonSerialized]
    private Camera cachedCamera;

    private Camera GetCamera()
    {
        if (cachedCamera == null)
            cachedCamera = camera;
        return cachedCamera;
    }

    public float value
    {
        get
        {
            Camera c = GetCamera();
            return c != null ? c.fieldOfView : 0;
        }
        set
        {
            Camera c = GetCamera();
            if (c != null)
                c.fieldOfView = value;
        }
    }

    public float fieldOfView
    {
        get { return value; }
        set { this.value = value; }
    }

    protected override void ApplyValue(float v, bool finished)
    {
        value = from * (1 - v) + to * v;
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

    // From the camera's current field of view to the given one; no positive duration applies it at once.
    public static UIFieldOfViewTween Begin(GameObject go, float duration, float fieldOfView)
    {
        UIFieldOfViewTween tween = Begin<UIFieldOfViewTween>(go, duration);
        if (tween == null)
            return null;
        tween.from = tween.value;
        tween.to = fieldOfView;
        tween.EndNowIfInstant(duration);
        return tween;
    }
}

using System;
using NerraEngine;

// Tweens the orthographic size of the object's own camera (unclamped, so an overshooting curve overshoots). Without a
// camera it reads 0 and writes nothing.
public class UIOrthoSizeTween : UITweenBase
{
    public float from = 1;
    public float to = 1;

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
            return c != null ? c.orthographicSize : 0;
        }
        set
        {
            Camera c = GetCamera();
            if (c != null)
                c.orthographicSize = value;
        }
    }

    public float orthographicSize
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

    // From the camera's current orthographic size to the given one; no positive duration applies it at once.
    public static UIOrthoSizeTween Begin(GameObject go, float duration, float orthographicSize)
    {
        UIOrthoSizeTween tween = Begin<UIOrthoSizeTween>(go, duration);
        if (tween == null)
            return null;
        tween.from = tween.value;
        tween.to = orthographicSize;
        tween.EndNowIfInstant(duration);
        return tween;
    }
}

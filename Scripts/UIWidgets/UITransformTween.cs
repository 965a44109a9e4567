using System;
using NerraEngine;

// Moves, scales and turns the object between two transforms' poses (world position and rotation, local
// scale), or from its own pose at the first step when there is no from transform. With parentWhenFinished
// the object is put under the to transform whenever a final sample is taken, at either end.
public class UITransformTween : UITweenBase
{
    public Transform from;
    public Transform to;
    public bool parentWhenFinished;

    [NonSerialized]
    private Transform cachedTransform;

    [NonSerialized]
    private Vector3 startPosition;

    [NonSerialized]
    private Quaternion startRotation;

    [NonSerialized]
    private Vector3 startScale;

    protected override void ApplyValue(float v, bool finished)
    {
        if (to == null)
            return;
        if (cachedTransform == null)
        {
            cachedTransform = transform;
            startPosition = cachedTransform.position;
            startRotation = cachedTransform.rotation;
            startScale = cachedTransform.localScale;
        }
        if (from != null)
        {
            cachedTransform.position = from.position * (1 - v) + to.position * v;
            cachedTransform.localScale = from.localScale * (1 - v) + to.localScale * v;
            cachedTransform.rotation = Quaternion.Slerp(from.rotation, to.rotation, v);
        }
        else
        {
            cachedTransform.position = startPosition * (1 - v) + to.position * v;
            cachedTransform.localScale = startScale * (1 - v) + to.localScale * v;
            cachedTransform.rotation = Quaternion.Slerp(startRotation, to.rotation, v);
        }
        if (parentWhenFinished && finished)
            cachedTransform.parent = to;
    }

    // From the object's own pose to the target's.
    public static UITransformTween Begin(GameObject go, float duration, Transform to)
    {
        return Begin(go, duration, null, to);
    }

    // No positive duration applies the to pose at once.
    public static UITransformTween Begin(GameObject go, float duration, Transform from, Transform to)
    {
        UITransformTween tween = Begin<UITransformTween>(go, duration);
        if (tween == null)
            return null;
        tween.from = from;
        tween.to = to;
        tween.EndNowIfInstant(duration);
        return tween;
    }
}

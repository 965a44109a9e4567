using System;
using NerraEngine;

// Tweens the object's local position, or its world position with worldSpace. An anchored element in local
// space moves by whole pixels through its anchors, its z untouched.
public class UITweenPosition : UITweenBase
{
    public Vector3 from;
    public Vector3 to;
    public bool worldSpace;

    [NonSerialized]
    private Transform cachedTransform;

    // The object's element, taken when the tween wakes.
    [NonSerialized]
    private UIElement element;

    void Awake()
    {
        element = GetComponent<UIElement>();
    }

    private Transform GetCachedTransform()
    {
        if (cachedTransform == null)
            cachedTransform = transform;
        return cachedTransform;
    }

    public Vector3 value
    {
        get { return worldSpace ? GetCachedTransform().position : GetCachedTransform().localPosition; }
        set
        {
            Transform t = GetCachedTransform();
            if (element == null || !element.hasAnyAnchor || worldSpace)
            {
                if (worldSpace)
                    t.position = value;
                else
                    t.localPosition = value;
                return;
            }
            Vector3 current = t.localPosition;
            UIMath.MoveElement(element, value.x - current.x, value.y - current.y);
        }
    }

    public Vector3 position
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

    // From the current local position to the given one; no positive duration applies it at once.
    public static UITweenPosition Begin(GameObject go, float duration, Vector3 position)
    {
        UITweenPosition tween = Begin<UITweenPosition>(go, duration);
        if (tween == null)
            return null;
        tween.from = tween.value;
        tween.to = position;
        tween.EndNowIfInstant(duration);
        return tween;
    }

    // The space is set before the current position is read in it.
    public static UITweenPosition Begin(GameObject go, float duration, Vector3 position, bool worldSpace)
    {
        UITweenPosition tween = Begin<UITweenPosition>(go, duration);
        if (tween == null)
            return null;
        tween.worldSpace = worldSpace;
        tween.from = tween.value;
        tween.to = position;
        tween.EndNowIfInstant(duration);
        return tween;
    }
}

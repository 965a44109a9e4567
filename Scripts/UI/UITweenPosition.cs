using NerraEngine;

// Tweens the object's local position.
public class UITweenPosition : UITweenBase
{
    public Vector3 from;
    // The end position.
    public Vector3 to;

    public Vector3 value
    {
        get { return transform.localPosition; }
        set { transform.localPosition = value; }
    }

    protected override void OnUpdate(float factor, bool finished)
    {
        value = from * (1 - factor) + to * factor;
    }

    // Runs from the current local position to the given one.
    public static UITweenPosition Begin(GameObject go, float duration, Vector3 position)
    {
        UITweenPosition tween = Begin<UITweenPosition>(go, duration);
        if (tween == null)
            return null;
        tween.from = tween.value;
        tween.to = position;
        if (duration <= 0)
        {
            tween.Sample(1, true);
            tween.enabled = false;
        }
        return tween;
    }
}

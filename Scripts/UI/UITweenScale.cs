using NerraEngine;

// Tweens the object's local scale.
public class UITweenScale : UITweenBase
{
    public Vector3 from = Vector3.one;
    public Vector3 to = Vector3.one;

    public Vector3 value
    {
        get { return transform.localScale; }
        set { transform.localScale = value; }
    }

    protected override void OnUpdate(float factor, bool finished)
    {
        value = from * (1 - factor) + to * factor;
    }

    // Runs from the current local scale to the given one.
    public static UITweenScale Begin(GameObject go, float duration, Vector3 scale)
    {
        UITweenScale tween = Begin<UITweenScale>(go, duration);
        if (tween == null)
            return null;
        tween.from = tween.value;
        tween.to = scale;
        if (duration <= 0)
        {
            tween.Sample(1, true);
            tween.enabled = false;
        }
        return tween;
    }
}

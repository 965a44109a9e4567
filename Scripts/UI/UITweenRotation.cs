using NerraEngine;

// Tweens the object's local rotation.
public class UITweenRotation : UITweenBase
{
    public Quaternion from = Quaternion.identity;
    public Quaternion to = Quaternion.identity;

    public Quaternion value
    {
        get { return transform.localRotation; }
        set { transform.localRotation = value; }
    }

    protected override void OnUpdate(float factor, bool finished)
    {
        value = finished && factor == 1 ? to : Quaternion.Slerp(from, to, factor);
    }

    // Runs from the current local rotation to the given one.
    public static UITweenRotation Begin(GameObject go, float duration, Quaternion rotation)
    {
        UITweenRotation tween = Begin<UITweenRotation>(go, duration);
        if (tween == null)
            return null;
        tween.from = tween.value;
        tween.to = rotation;
        if (duration <= 0)
        {
            tween.Sample(1, true);
            tween.enabled = false;
        }
        return tween;
    }
}

using NerraEngine;

// Fades the alpha of the object's widget.
public class UIAlphaTween : UITweenBase
{
    public float from = 1;
    public float to = 1;

    private UIWidget widget;

    public float value
    {
        get
        {
            if (widget == null)
                widget = GetComponent<UIWidget>();
            return widget != null ? widget.alpha : 1;
        }
        set
        {
            if (widget == null)
                widget = GetComponent<UIWidget>();
            if (widget != null)
                widget.alpha = value;
        }
    }

    protected override void OnUpdate(float factor, bool finished)
    {
        value = Mathf.Lerp(from, to, factor);
    }

    // Runs from the widget's current alpha to the given one.
    public static UIAlphaTween Begin(GameObject go, float duration, float alpha)
    {
        UIAlphaTween tween = Begin<UIAlphaTween>(go, duration);
        if (tween == null)
            return null;
        tween.from = tween.value;
        tween.to = alpha;
        if (duration <= 0)
        {
            tween.Sample(1, true);
            tween.enabled = false;
        }
        return tween;
    }
}

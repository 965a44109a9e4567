using System;
using NerraEngine;

// Scales the target, component by component of its rest scale, while hovered or pressed.
public class UIPressScale : UIPressReaction
{
    public Vector3 hoverScale = new Vector3(1.1f, 1.1f, 1.1f);
    public Vector3 pressedScale = new Vector3(1.05f, 1.05f, 1.05f);

    [NonSerialized]
    private Vector3 rest = Vector3.one;

    protected override void CaptureRest()
    {
        rest = animatedTarget.localScale;
    }

    protected override UITweenBase BeginTowards(Goal goal)
    {
        Vector3 value = goal == Goal.Pressed ? Vector3.Scale(rest, pressedScale)
            : (goal == Goal.Hover ? Vector3.Scale(rest, hoverScale) : rest);
        return UITweenScale.Begin(animatedTarget.gameObject, duration, value);
    }

    protected override void SnapToRest()
    {
        UITweenScale tween = animatedTarget.GetComponent<UITweenScale>();
        if (tween == null)
            return;
        tween.value = rest;
        tween.enabled = false;
    }
}

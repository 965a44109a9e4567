using System;
using NerraEngine;

// Moves the target by an offset while hovered or pressed.
public class UIPressOffset : UIPressReaction
{
    public Vector3 hoverOffset = Vector3.zero;
    public Vector3 pressedOffset = new Vector3(2, -2, 0);

    [NonSerialized]
    private Vector3 rest;

    protected override void CaptureRest()
    {
        rest = animatedTarget.localPosition;
    }

    protected override UITweenBase BeginTowards(Goal goal)
    {
        Vector3 value = goal == Goal.Pressed ? rest + pressedOffset : (goal == Goal.Hover ? rest + hoverOffset : rest);
        return UITweenPosition.Begin(animatedTarget.gameObject, duration, value);
    }

    protected override void SnapToRest()
    {
        UITweenPosition tween = animatedTarget.GetComponent<UITweenPosition>();
        if (tween == null)
            return;
        tween.value = rest;
        tween.enabled = false;
    }
}

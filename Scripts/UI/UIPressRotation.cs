using System;
using NerraEngine;

// Turns the target by Euler angles, about its own axes, while hovered or pressed.
public class UIPressRotation : UIPressReaction
{
    public Vector3 hoverRotation = Vector3.zero;
    public Vector3 pressedRotation = Vector3.zero;

    [NonSerialized]
    private Quaternion rest = Quaternion.identity;

    protected override void CaptureRest()
    {
        rest = animatedTarget.localRotation;
    }

    protected override UITweenBase BeginTowards(Goal goal)
    {
        Quaternion value = goal == Goal.Pressed ? rest * Quaternion.Euler(pressedRotation)
            : (goal == Goal.Hover ? rest * Quaternion.Euler(hoverRotation) : rest);
        return UITweenRotation.Begin(animatedTarget.gameObject, duration, value);
    }

    protected override void SnapToRest()
    {
        UITweenRotation tween = animatedTarget.GetComponent<UITweenRotation>();
        if (tween == null)
            return;
        tween.value = rest;
        tween.enabled = false;
    }
}

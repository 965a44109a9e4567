using System;
using NerraEngine;

// The shared steps of the press reactions: a target eased (in and out) towards its hover or pressed
// value while this object is hovered or pressed, and back to the rest value taken at the first
// notification. The highlight test is on this object, so a child image can move while the collider stays.
public abstract class UIPressReaction : MonoBehaviour
{
    protected enum Goal
    {
        Rest,
        Hover,
        Pressed,
    }

    private const UITweenBase.TweenMethod Easing = UITweenBase.TweenMethod.EaseInOut;

    // This object's transform when none.
    public Transform animatedTarget;
    public float duration = 0.2f;

    [NonSerialized]
    protected bool started;

    protected abstract void CaptureRest();

    protected abstract UITweenBase BeginTowards(Goal goal);

    // Puts the target's matching tween, when it has one, at the rest value and stops it.
    protected abstract void SnapToRest();

    private void Initialise()
    {
        started = true;
        if (animatedTarget == null)
            animatedTarget = transform;
        CaptureRest();
    }

    public void OnEnable()
    {
        if (started)
            NotifyHover(UICamera.IsHighlighted(gameObject));
    }

    public void OnDisable()
    {
        if (started && animatedTarget != null)
            SnapToRest();
    }

    public void NotifyPress(bool isPressed)
    {
        if (!enabled)
            return;
        if (!started)
            Initialise();
        Goal goal = isPressed ? Goal.Pressed : (UICamera.IsHighlighted(gameObject) ? Goal.Hover : Goal.Rest);
        Begin(goal);
    }

    public void NotifyHover(bool isOver)
    {
        if (!enabled)
            return;
        if (!started)
            Initialise();
        Begin(isOver ? Goal.Hover : Goal.Rest);
    }

    public void NotifySelect(bool isSelected)
    {
        if (enabled && (!isSelected || UICamera.currentScheme == UIInputScheme.Controller))
            NotifyHover(isSelected);
    }

    private void Begin(Goal goal)
    {
        UITweenBase tween = BeginTowards(goal);
        if (tween != null)
            tween.method = Easing;
    }
}

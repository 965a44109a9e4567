using NerraEngine;

// Grows or shrinks a target uniformly between two scales: fromScale at the start end, toScale at the other.
public class ScaleTweener : Tweener
{
    // The own transform when missing.
    public Transform target;
    public float fromScale = 1.0f;
    public float toScale = 1.0f;

    protected override void OnInitialise()
    {
        if (target == null)
            target = cachedTransform;
    }

    protected override void OnStateChanged(InternalState newState)
    {
        if (newState == InternalState.AtStart)
            target.localScale = Vector3.one * fromScale;
        else if (newState == InternalState.AtEnd)
            target.localScale = Vector3.one * toScale;
    }

    protected override void OnTweenUpdate(InternalState currentState, float value)
    {
        target.localScale = Vector3.one * Mathf.Lerp(fromScale, toScale, value);
    }
}

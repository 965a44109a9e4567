using NerraEngine;

// Flies a target from an origin to where it stood when the tweener started. The home place is a marker
// beside the target, so it moves with the target's parent; positions are read afresh every frame.
public class MoveTweener : Tweener
{
    // The own transform when missing.
    public Transform target;
    // The start of the flight; the target's parent when missing.
    public Transform origin;
    // Made beside the target, where it stood, when missing.
    public Transform homeMarker;
    // At the start end the own object is inactive.
    public bool hideAtStart = true;

    // The target needs a parent whenever the marker or the origin is made from it.
    protected override void OnInitialise()
    {
        if (target == null)
            target = cachedTransform;
        if (homeMarker == null)
        {
            homeMarker = UITools.AddChild(target.parent.gameObject).transform;
            homeMarker.position = target.position;
        }
        if (origin == null)
            origin = target.parent;
    }

    protected override void OnStateChanged(InternalState newState)
    {
        switch (newState)
        {
        case InternalState.AtStart:
            target.position = origin.position;
            gameObject.SetActive(!hideAtStart);
            break;
        case InternalState.AtEnd:
            target.position = homeMarker.position;
            gameObject.SetActive(true);
            break;
        case InternalState.PlayingForward:
        case InternalState.PlayingBackward:
            gameObject.SetActive(true);
            break;
        }
    }

    // The last call of a run (at rest) changes nothing: the state change has placed the target.
    protected override void OnTweenUpdate(InternalState currentState, float value)
    {
        if (currentState == InternalState.PlayingForward || currentState == InternalState.PlayingBackward)
            target.position = Vector3.Lerp(origin.position, homeMarker.position, value);
    }
}

using NerraEngine;

// Slides its object along x between two local positions as its tweener runs, logging each step.
public class SamplePanelTweener : Tweener
{
    public float startX = -300;
    public float endX;

    protected override void OnTweenUpdate(InternalState currentState, float value)
    {
        Transform t = cachedTransform;
        Vector3 p = t.localPosition;
        t.localPosition = new Vector3(startX + (endX - startX) * value, p.y, p.z);
        Debug.Log("SampleMenu: panel x " + t.localPosition.x.ToString("0.###") + " at " + progress.ToString("0.###"));
    }

    protected override void OnStateChanged(InternalState newState)
    {
        if (newState == InternalState.AtStart)
        {
            Vector3 p = cachedTransform.localPosition;
            cachedTransform.localPosition = new Vector3(startX, p.y, p.z);
        }
    }
}

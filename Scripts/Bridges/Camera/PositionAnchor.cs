using NerraEngine;

// A place a camera move aims at: a live transform's position, or a fixed world point when there is no
// transform or it has been destroyed. Read every frame, so a followed transform needs no update call.
public class PositionAnchor
{
    public Transform target;
    public Vector3 fixedPosition;

    public PositionAnchor()
    {
    }

    public PositionAnchor(Transform target)
    {
        this.target = target;
    }

    public PositionAnchor(Vector3 position)
    {
        fixedPosition = position;
    }

    public void SetTarget(Transform transform)
    {
        target = transform;
    }

    public void SetPosition(Vector3 position)
    {
        target = null;
        fixedPosition = position;
    }

    public Vector3 Position
    {
        get { return target != null ? target.position : fixedPosition; }
    }
}

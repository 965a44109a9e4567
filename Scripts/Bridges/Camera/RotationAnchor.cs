using NerraEngine;

// An orientation a camera move aims at: the look from one place to another (each a live transform or a
// fixed point), or a fixed rotation. With a transform on either end the look is recomputed on every read;
// between two fixed points it is computed once and kept until a point is set again.
public class RotationAnchor
{
    public Transform fromTarget;
    public Transform toTarget;
    public Vector3 fromPosition;
    public Vector3 toPosition;
    public Quaternion rotation;
    // rotation holds the answer while neither end is a transform.
    public bool rotationValid;

    public RotationAnchor()
    {
    }

    public RotationAnchor(Quaternion rotation)
    {
        this.rotation = rotation;
        rotationValid = true;
    }

    // The cached rotation stays: a transform end makes every read recompute it anyway.
    public void SetFrom(Transform transform)
    {
        fromTarget = transform;
    }

    // Invalidates the cache even for the point already stored.
    public void SetFrom(Vector3 position)
    {
        rotationValid = false;
        fromTarget = null;
        fromPosition = position;
    }

    public void SetTo(Transform transform)
    {
        toTarget = transform;
    }

    public void SetTo(Vector3 position)
    {
        rotationValid = false;
        toTarget = null;
        toPosition = position;
    }

    public void SetRotation(Quaternion value)
    {
        fromTarget = null;
        toTarget = null;
        rotation = value;
        rotationValid = true;
    }

    public Vector3 FromPosition
    {
        get { return fromTarget != null ? fromTarget.position : fromPosition; }
    }

    public Vector3 ToPosition
    {
        get { return toTarget != null ? toTarget.position : toPosition; }
    }

    // Coinciding ends give a zero direction, and the look rotation answers what the engine gives for it.
    public Quaternion Rotation
    {
        get
        {
            if (fromTarget != null || toTarget != null)
            {
                rotation = Look(FromPosition, ToPosition);
                return rotation;
            }
            if (!rotationValid)
            {
                rotation = Look(fromPosition, toPosition);
                rotationValid = true;
            }
            return rotation;
        }
    }

    static Quaternion Look(Vector3 from, Vector3 to)
    {
        return Quaternion.LookRotation((to - from).normalized, Vector3.up);
    }
}

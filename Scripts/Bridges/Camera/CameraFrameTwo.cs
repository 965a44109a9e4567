using System;
using NerraEngine;

// Keeps two moving targets in view: follows them through a dead zone per axis, stands behind their
// midpoint at a distance that fits both into the field of view, tilts down as they move apart, and glides
// there by a fixed fraction per frame (so at lower frame rates it follows more slowly). It never completes
// by itself: it fires its completion action on the first tick and runs until the runner replaces it.
public class CameraFrameTwo : CameraMove
{
    // Half-widths of the dead zone along x, y and z.
    public static readonly float[] DeadZone;

    // Added to the spread so that the targets keep a margin inside the view.
    const float Margin = 2.15f;
    const float PositionSmoothing = 20.5f;
    const float LookSmoothing = 12.0f;
    // Share of the follow distance the camera starts at.
    const float StartShare = 0.4f;

    protected Transform targetA;
    protected Transform targetB;
    protected PositionAnchor positionAnchor;
    protected RotationAnchor rotationAnchor;
    protected float tanHalfFov;
    protected float pitch;
    protected float yaw;
    protected Quaternion orientation;
    // From the midpoint towards the camera.
    protected Vector3 back;
    protected Vector3 midpoint;
    protected Vector3 projected;
    protected float spread;
    protected Vector3 trackedA;
    protected Vector3 trackedB;
    protected float zoomLevel;

    static CameraFrameTwo()
    {
        DeadZone = new float[] { 0.65f, 0.4f, 0.2f };
    }

    public CameraFrameTwo(Transform targetA, Transform targetB)
    {
        this.targetA = targetA;
        this.targetB = targetB;
        startFieldOfView = float.NaN;
    }

    public override void Start(Camera camera, Action<Camera, CameraMove> onDone)
    {
        base.Start(camera, onDone);
        tanHalfFov = Mathf.Tan(startFieldOfView * 0.5f * DegreesToRadians);
        orientation = Quaternion.identity;
        back = orientation * -Vector3.forward;
        positionAnchor = new PositionAnchor();
        rotationAnchor = new RotationAnchor();
        Place();
        step = Follow;
        step += FinishOnce;
    }

    public void SetAngles(float pitch, float yaw)
    {
        this.pitch = Mathf.Clamp(pitch, 0.0f, 50.5f);
        this.yaw = Mathf.Clamp(yaw, -64.5f, 64.5f);
        orientation = Quaternion.Euler(this.pitch, this.yaw, 0.0f);
        back = orientation * -Vector3.forward;
    }

    void FinishOnce()
    {
        step -= FinishOnce;
        Finish();
    }

    void Place()
    {
        trackedA = TargetPosition(targetA, trackedA);
        trackedB = TargetPosition(targetB, trackedB);
        Frame();
        Vector3 point = midpoint + back * (Distance() / camera.aspect * StartShare);
        positionAnchor.SetPosition(point);
        rotationAnchor.SetFrom(point);
        rotationAnchor.SetTo(midpoint);
        cameraTransform.position = positionAnchor.Position;
        cameraTransform.rotation = rotationAnchor.Rotation;
    }

    void Follow()
    {
        trackedA = DeadZoneFilter(TargetPosition(targetA, trackedA), trackedA);
        trackedB = DeadZoneFilter(TargetPosition(targetB, trackedB), trackedB);
        Frame();
        float level = Mathf.Clamp(spread, 1.0f, 4.0f) - 1.0f;
        if (Mathf.Abs(zoomLevel - level) > 0.0001f)
        {
            zoomLevel = level;
            SetAngles(level / 3.0f * 10.0f, 0.0f);
        }
        Vector3 desired = midpoint + back * (Distance() / camera.aspect);
        Vector3 point = Smooth(positionAnchor.Position, desired, PositionSmoothing);
        positionAnchor.SetPosition(point);
        rotationAnchor.SetFrom(point);
        rotationAnchor.SetTo(Smooth(rotationAnchor.ToPosition, midpoint, LookSmoothing));
        cameraTransform.position = positionAnchor.Position;
        cameraTransform.rotation = rotationAnchor.Rotation;
    }

    // A destroyed target stays where it was last tracked.
    static Vector3 TargetPosition(Transform target, Vector3 tracked)
    {
        return target != null ? target.position : tracked;
    }

    static Vector3 DeadZoneFilter(Vector3 position, Vector3 tracked)
    {
        return new Vector3(DeadZoneAxis(position.x, tracked.x, DeadZone[0]),
                           DeadZoneAxis(position.y, tracked.y, DeadZone[1]),
                           DeadZoneAxis(position.z, tracked.z, DeadZone[2]));
    }

    static float DeadZoneAxis(float position, float tracked, float halfWidth)
    {
        if (position >= tracked + halfWidth)
            return position - halfWidth;
        if (position <= tracked - halfWidth)
            return position + halfWidth;
        return tracked;
    }

    // The midpoint, the point on the line along back that pairs with target A, and the spread.
    void Frame()
    {
        midpoint = (trackedA + trackedB) * 0.5f;
        projected = midpoint + back * Vector3.Dot(back, trackedA - midpoint);
        if ((projected.x - midpoint.x) * back.x >= 0.0f)
            projected = 2.0f * midpoint - projected;
        spread = (projected - trackedA).magnitude;
    }

    float Distance()
    {
        return (spread + Margin) / tanHalfFov + (projected - midpoint).magnitude;
    }

    static Vector3 Smooth(Vector3 current, Vector3 target, float k)
    {
        return (current * (k - 1.0f) + target) / k;
    }
}

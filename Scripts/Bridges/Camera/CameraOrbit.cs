using System;
using NerraEngine;

// Circles the camera around a pivot at constant radius, facing it, turning by Euler-angle rates in
// degrees per second of game time. A duration of 0 or less orbits until the runner replaces the move;
// such an orbit fires its completion action on its first tick.
public class CameraOrbit : CameraMove
{
    // The camera's start point; none means where the camera stands at Start.
    protected PositionAnchor positionAnchor;
    // Looks from the pivot towards the camera.
    protected RotationAnchor rotationAnchor;
    protected Vector3 angularVelocity;
    protected float duration;
    protected float elapsed;
    protected float radius;
    // Seconds of orbit the start pose is wound back by, so that the camera reaches it after them.
    protected float rewind;
    bool completionFired;

    public CameraOrbit(Vector3 pivot, Vector3 angularVelocity, float duration)
    {
        rotationAnchor = new RotationAnchor();
        rotationAnchor.SetFrom(pivot);
        this.angularVelocity = angularVelocity;
        this.duration = Math.Abs(duration);
    }

    public CameraOrbit(Vector3 pivot, Vector3 startPoint, Vector3 angularVelocity, float duration)
        : this(pivot, angularVelocity, duration)
    {
        positionAnchor = new PositionAnchor(startPoint);
        rotationAnchor.SetTo(startPoint);
    }

    public void SetRewind(float seconds)
    {
        rewind = Math.Abs(seconds);
    }

    public override void Start(Camera camera, Action<Camera, CameraMove> onDone)
    {
        base.Start(camera, onDone);
        if (positionAnchor == null)
        {
            positionAnchor = new PositionAnchor(cameraTransform.position);
            rotationAnchor.SetTo(positionAnchor.Position);
        }
        else
        {
            cameraTransform.position = positionAnchor.Position;
        }
        radius = Vector3.Distance(rotationAnchor.FromPosition, positionAnchor.Position);
        if (rewind > 0.0f)
            rotationAnchor.SetRotation(Quaternion.Inverse(Quaternion.Euler(angularVelocity * rewind)) *
                                       rotationAnchor.Rotation);
        if (duration <= 0.0f)
            step = Endless;
        else
            step = Timed;
    }

    void Endless()
    {
        Orbit();
        if (!completionFired)
        {
            completionFired = true;
            Finish();
        }
    }

    void Timed()
    {
        elapsed += Time.deltaTime;
        if (elapsed >= duration)
        {
            step = null;
            Complete();
            return;
        }
        Orbit();
    }

    // Turns about the world axes; stands still while the game is stopped.
    void Orbit()
    {
        float frameTime = GameSpeedManager.DeltaTime;
        if (GameSpeedManager.Speed <= 0.0f)
            return;
        Quaternion turned = Quaternion.Euler(angularVelocity * frameTime) * rotationAnchor.Rotation;
        rotationAnchor.SetRotation(turned);
        Vector3 direction = turned * Vector3.forward;
        cameraTransform.position = rotationAnchor.FromPosition + direction * radius;
        cameraTransform.forward = -direction;
    }
}

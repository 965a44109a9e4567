using System;
using NerraEngine;

// Glides the camera from where it stands to a pose over a duration, reading the target anchors every
// frame so that a moving target is followed, and lands exactly on them.
public class CameraMoveTo : CameraMove
{
    protected PositionAnchor targetPosition;
    protected RotationAnchor targetRotation;
    protected Vector3 startPosition;
    protected Quaternion startRotation;
    protected float elapsed;
    protected float duration;
    // Not-a-number: the field of view stays at the start value.
    protected float targetFieldOfView = float.NaN;

    // Follows the transform and looks from it at the look target.
    public CameraMoveTo(Transform target, Transform lookTarget, float duration)
    {
        targetPosition = new PositionAnchor(target);
        targetRotation = new RotationAnchor();
        targetRotation.SetFrom(target);
        targetRotation.SetTo(lookTarget);
        this.duration = Math.Abs(duration);
    }

    public CameraMoveTo(Vector3 position, Vector3 lookAt, float duration)
    {
        targetPosition = new PositionAnchor(position);
        targetRotation = new RotationAnchor();
        targetRotation.SetFrom(position);
        targetRotation.SetTo(lookAt);
        this.duration = Math.Abs(duration);
    }

    // Stands at the first point looking at the second, turned further by the offset (Euler degrees).
    public CameraMoveTo(Vector3 position, Vector3 lookAt, Vector3 rotationOffset, float duration)
        : this(position, Quaternion.LookRotation(lookAt - position) * Quaternion.Euler(rotationOffset), duration)
    {
    }

    public CameraMoveTo(Vector3 position, Quaternion rotation, float duration)
    {
        targetPosition = new PositionAnchor(position);
        targetRotation = new RotationAnchor(rotation);
        this.duration = Math.Abs(duration);
    }

    public void SetFieldOfView(float degrees)
    {
        targetFieldOfView = Mathf.Clamp(degrees, 1.0f, 179.0f);
    }

    public override void Start(Camera camera, Action<Camera, CameraMove> onDone)
    {
        base.Start(camera, onDone);
        startPosition = cameraTransform.position;
        startRotation = cameraTransform.rotation;
        step = Glide;
    }

    void Glide()
    {
        bool zooms = !float.IsNaN(targetFieldOfView);
        if (elapsed >= duration)
        {
            cameraTransform.position = targetPosition.Position;
            cameraTransform.rotation = targetRotation.Rotation;
            if (zooms)
                camera.fieldOfView = targetFieldOfView;
            step = null;
            Complete();
            return;
        }
        float t = elapsed / duration;
        cameraTransform.position = Vector3.Lerp(startPosition, targetPosition.Position, t);
        cameraTransform.rotation = Quaternion.Lerp(startRotation, targetRotation.Rotation, t);
        if (zooms)
            camera.fieldOfView = startFieldOfView + (targetFieldOfView - startFieldOfView) * t;
        elapsed += Time.deltaTime;
    }
}

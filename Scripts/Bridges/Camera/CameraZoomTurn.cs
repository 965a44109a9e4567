using System;
using NerraEngine;

// Changes the field of view over a duration, optionally turning so that a screen-offset point ends up
// (offset mode 1) or starts (offset mode 0) at the offset while the view zooms.
public class CameraZoomTurn : CameraMove
{
    // None: the camera stays where it stands.
    protected PositionAnchor positionAnchor;
    // None: the camera's rotation at Start.
    protected RotationAnchor rotationAnchor;
    protected RotationAnchor secondAnchor;
    protected Action<float> blend;
    protected float targetFieldOfView;
    protected float duration;
    protected float progress;
    protected int offsetMode = 1;

    public CameraZoomTurn(float fieldOfView, float duration)
    {
        targetFieldOfView = fieldOfView;
        // A negative duration would never finish; the move takes its length.
        this.duration = Math.Abs(duration);
    }

    // Follows the transform and looks from it at the look target.
    public CameraZoomTurn(Transform target, Transform lookTarget, float fieldOfView, float duration)
        : this(fieldOfView, duration)
    {
        positionAnchor = new PositionAnchor(target);
        rotationAnchor = new RotationAnchor();
        rotationAnchor.SetFrom(target);
        rotationAnchor.SetTo(lookTarget);
    }

    public CameraZoomTurn(Transform target, float fieldOfView, float duration)
        : this(fieldOfView, duration)
    {
        positionAnchor = new PositionAnchor(target);
    }

    public CameraZoomTurn(Vector3 position, Vector3 lookAt, float fieldOfView, float duration)
        : this(fieldOfView, duration)
    {
        positionAnchor = new PositionAnchor(position);
        rotationAnchor = new RotationAnchor();
        rotationAnchor.SetFrom(position);
        rotationAnchor.SetTo(lookAt);
    }

    public CameraZoomTurn(Vector3 position, float fieldOfView, float duration)
        : this(fieldOfView, duration)
    {
        positionAnchor = new PositionAnchor(position);
    }

    public void SetOffsetMode(int mode)
    {
        offsetMode = mode;
    }

    public override void Start(Camera camera, Action<Camera, CameraMove> onDone)
    {
        base.Start(camera, onDone);
        if (positionAnchor != null)
            cameraTransform.position = positionAnchor.Position;
        if (rotationAnchor == null)
            rotationAnchor = new RotationAnchor(cameraTransform.rotation);
        else
            cameraTransform.rotation = rotationAnchor.Rotation;
        blend = Zoom;
        if (hasScreenOffset && (offsetMode == 0 || offsetMode == 1))
        {
            if (offsetMode == 0)
            {
                secondAnchor = rotationAnchor;
                rotationAnchor = new RotationAnchor(ScreenOffsetRotation());
            }
            else
            {
                secondAnchor = new RotationAnchor(ScreenOffsetRotationAfterZoom(targetFieldOfView));
            }
            blend += Turn;
        }
        step = Advance;
    }

    void Zoom(float t)
    {
        camera.fieldOfView = Mathf.Lerp(startFieldOfView, targetFieldOfView, t);
    }

    void Turn(float t)
    {
        cameraTransform.rotation = Quaternion.Lerp(rotationAnchor.Rotation, secondAnchor.Rotation, t);
    }

    // A zero duration completes on the first tick, also on a frame that took no time.
    void Advance()
    {
        progress = duration > 0.0f ? progress + Time.deltaTime / duration : 1.0f;
        if (progress >= 1.0f)
        {
            camera.fieldOfView = targetFieldOfView;
            if (secondAnchor != null)
                cameraTransform.rotation = secondAnchor.Rotation;
            step = null;
            Complete();
            return;
        }
        blend(progress);
    }
}

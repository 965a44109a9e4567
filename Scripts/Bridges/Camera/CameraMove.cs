using System;
using NerraEngine;

// A small animation of one camera that hands over to the next move when it completes. The camera-move
// runner starts a move with its camera and a done callback, ticks it once per frame, and starts the move
// the callback names. Main thread only.
public abstract class CameraMove
{
    protected const float DegreesToRadians = (float)(Math.PI / 180.0);

    protected CameraMove next;
    // The runner's callback, told the camera and the move that follows.
    protected Action<Camera, CameraMove> onDone;
    // One-shot action for whoever asked for the move; it travels down the chain to the last move.
    protected Action onComplete;
    public event Action Finished;
    protected Camera camera;
    protected Transform cameraTransform;
    // The per-frame work; each move picks it in its Start.
    protected Action step;
    protected bool hasScreenOffset;
    // Fractions of the viewport, stored as 1 minus the values given.
    protected Vector2 screenOffset;
    // Not-a-number: the camera's own field of view at Start.
    protected float startFieldOfView = float.NaN;

    public virtual void Tick()
    {
        if (step != null)
            step();
    }

    public virtual void Start(Camera camera, Action<Camera, CameraMove> onDone)
    {
        this.camera = camera;
        if (float.IsNaN(startFieldOfView))
            startFieldOfView = camera.fieldOfView;
        else
            camera.fieldOfView = startFieldOfView;
        cameraTransform = camera.transform;
        this.onDone = onDone;
    }

    public void SetNext(CameraMove move)
    {
        next = move;
    }

    public void SetOnComplete(Action action)
    {
        onComplete = action;
    }

    public bool HasScreenOffset
    {
        get { return hasScreenOffset; }
    }

    public void SetStartFieldOfView(float degrees)
    {
        startFieldOfView = Mathf.Clamp(degrees, 1.0f, 179.0f);
    }

    public void ResetStartFieldOfView()
    {
        startFieldOfView = float.NaN;
    }

    public void SetScreenOffset(float x, float y)
    {
        hasScreenOffset = true;
        screenOffset = new Vector2(1.0f - Mathf.ClampUnit(x), 1.0f - Mathf.ClampUnit(y));
    }

    protected void Complete()
    {
        Action finished = Finished;
        if (finished != null)
            finished();
        if (next != null)
        {
            next.onComplete = onComplete;
            onComplete = null;
        }
        if (onDone != null)
            onDone(camera, next);
    }

    // The runner calls this when it drops the move before it completed.
    public void Finish()
    {
        Action action = onComplete;
        onComplete = null;
        if (action != null)
            action();
    }

    // The rotation that brings the screen-offset point straight ahead of the camera.
    public Quaternion ScreenOffsetRotation()
    {
        if (camera == null)
            return Quaternion.identity;
        if (!hasScreenOffset)
            return cameraTransform.rotation;
        return LookAtScreenPoint(new Vector3(screenOffset.x * camera.pixelWidth,
            -screenOffset.y * camera.pixelHeight, 1.0f));
    }

    // As ScreenOffsetRotation, for the point where the offset will appear once the field of view has
    // changed to the target.
    public Quaternion ScreenOffsetRotationAfterZoom(float targetFieldOfView)
    {
        if (camera == null)
            return Quaternion.identity;
        if (!hasScreenOffset)
            return cameraTransform.rotation;
        float a = Mathf.Tan(camera.fieldOfView * 0.5f * DegreesToRadians);
        float b = Mathf.Tan(targetFieldOfView * 0.5f * DegreesToRadians);
        float aspect = camera.aspect;
        float y = ((a - b) + 2.0f * b * screenOffset.y) / (2.0f * a);
        float x = ((a * aspect - b * aspect) + 2.0f * b * aspect * screenOffset.x) / (2.0f * a * aspect);
        return LookAtScreenPoint(new Vector3(x * camera.pixelWidth, y * camera.pixelHeight, 1.0f));
    }

    Quaternion LookAtScreenPoint(Vector3 screenPoint)
    {
        Vector3 direction = (camera.ScreenToWorldPoint(screenPoint) - cameraTransform.position).normalized;
        Quaternion turn = Quaternion.FromToRotation(cameraTransform.forward, direction);
        return Quaternion.LookRotation(direction, turn * Vector3.up);
    }
}

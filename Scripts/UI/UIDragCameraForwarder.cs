using NerraEngine;

// Sits on a UI object that drags a camera: hands its press, drag and wheel notifications to the camera
// dragger above it.
public class UIDragCameraForwarder : MonoBehaviour
{
    public UICameraDragger target;

    void Start()
    {
        if (target == null)
            target = UITools.FindUpwards<UICameraDragger>(gameObject);
    }

    public void NotifyPress(bool isPressed)
    {
        if (UITools.IsActive(this) && target != null)
            target.Press(isPressed);
    }

    public void NotifyDrag(Vector2 delta)
    {
        if (UITools.IsActive(this) && target != null)
            target.Drag(delta);
    }

    public void NotifyScroll(float delta)
    {
        if (UITools.IsActive(this) && target != null)
            target.Scroll(delta);
    }
}

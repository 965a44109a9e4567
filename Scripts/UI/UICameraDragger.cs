using System;
using NerraEngine;

// Sits on a camera and lets the player drag the camera over a large UI instead of dragging the content:
// the camera moves against the finger, with momentum and the wheel, and its view is kept within the
// bounds of the content root.
public class UICameraDragger : MonoBehaviour
{
    private const string MissingRootText = " has a camera dragger without a content root";

    public Transform contentRoot;

    [NonSerialized]
    private Camera cachedCamera;
    [NonSerialized]
    private Transform cachedTransform;
    [NonSerialized]
    private UIScaleRoot scaleRoot;

    public Vector2 dragScale = Vector2.one;
    public float wheelFactor;
    public UIScrollArea.DragStyle dragStyle = UIScrollArea.DragStyle.MomentumAndSpring;
    public bool deferDragStart = true;
    public float momentumScale = 35;

    [NonSerialized]
    private bool pressed;
    [NonSerialized]
    public Vector2 momentum = Vector2.zero;
    [NonSerialized]
    private Bounds contentBounds;
    [NonSerialized]
    private float scroll;
    [NonSerialized]
    private bool dragStarted;

    void Start()
    {
        cachedCamera = GetComponent<Camera>();
        cachedTransform = transform;
        scaleRoot = GetComponent<UIScaleRoot>();
        if (contentRoot == null)
        {
            Debug.LogError(UITools.GetHierarchyPath(gameObject) + MissingRootText, this);
            enabled = false;
        }
    }

    // The move that brings the camera's view rectangle within the content's bounds.
    public Vector3 CalculateConstrainOffset()
    {
        if (contentRoot == null || contentRoot.childCount == 0 || cachedCamera == null)
            return Vector3.zero;
        Rect r = cachedCamera.rect;
        float w = Screen.width;
        float h = Screen.height;
        Vector3 min = cachedCamera.ScreenToWorldPoint(new Vector3(r.x * w, r.y * h, 0));
        Vector3 max = cachedCamera.ScreenToWorldPoint(new Vector3((r.x + r.width) * w, (r.y + r.height) * h, 0));
        Vector2 offset = UIMath.OffsetToFitRect(new Vector2(contentBounds.min.x, contentBounds.min.y),
            new Vector2(contentBounds.max.x, contentBounds.max.y), new Vector2(min.x, min.y), new Vector2(max.x, max.y));
        return new Vector3(offset.x, offset.y, 0);
    }

    public bool ConstrainToBounds(bool immediate)
    {
        if (cachedTransform == null || contentRoot == null)
            return false;
        Vector3 offset = CalculateConstrainOffset();
        if (offset.magnitudeSquared == 0)
            return false;
        if (immediate)
        {
            cachedTransform.position -= offset;
            return true;
        }
        UISpringPosition spring = UISpringPosition.Begin(gameObject, cachedTransform.position - offset, 13);
        spring.worldSpace = true;
        spring.useRealTime = true;
        return true;
    }

    private void StopSpring()
    {
        UISpringPosition spring = GetComponent<UISpringPosition>();
        if (spring != null)
            spring.enabled = false;
    }

    public void Press(bool isPressed)
    {
        if (isPressed)
            dragStarted = false;
        if (contentRoot == null)
            return;
        pressed = isPressed;
        if (isPressed)
        {
            contentBounds = UIMath.CalculateWorldBounds(contentRoot);
            momentum = Vector2.zero;
            scroll = 0;
            StopSpring();
        }
        else if (dragStyle == UIScrollArea.DragStyle.MomentumAndSpring)
        {
            ConstrainToBounds(false);
        }
    }

    public void Drag(Vector2 delta)
    {
        if (deferDragStart && !dragStarted)
        {
            dragStarted = true;
            return;
        }
        if (UICamera.currentPointer != null)
            UICamera.currentPointer.clickMode = UIClickMode.UntilMoved;
        if (scaleRoot != null && cachedCamera != null)
            delta *= scaleRoot.GetPixelSizeAdjustment(Mathf.RoundToInt(cachedCamera.pixelHeight));
        Vector2 offset = new Vector2(-delta.x * dragScale.x, -delta.y * dragScale.y);
        cachedTransform.localPosition += new Vector3(offset.x, offset.y, 0);
        momentum = Vector2.Lerp(momentum, momentum + offset * (0.01f * momentumScale), 0.67f);
        if (dragStyle != UIScrollArea.DragStyle.MomentumAndSpring && ConstrainToBounds(true))
        {
            momentum = Vector2.zero;
            scroll = 0;
        }
    }

    public void Scroll(float delta)
    {
        if (!UITools.IsActive(this))
            return;
        if ((scroll < 0 ? -1 : 1) != (delta < 0 ? -1 : 1))
            scroll = 0;
        scroll += delta * wheelFactor;
    }

    void Update()
    {
        float dt = UIRealTime.GetDeltaTime();
        if (pressed)
        {
            StopSpring();
            scroll = 0;
            UIMath.DampVelocity(ref momentum, 9, dt);
            return;
        }
        momentum += dragScale * (scroll * 20);
        scroll = UIMath.SpringStep(scroll, 0, 20, dt);
        if (momentum.magnitude > 0.01f)
        {
            Vector2 step = UIMath.DampVelocity(ref momentum, 9, dt);
            cachedTransform.localPosition += new Vector3(step.x, step.y, 0);
            contentBounds = UIMath.CalculateWorldBounds(contentRoot);
            if (!ConstrainToBounds(dragStyle == UIScrollArea.DragStyle.None))
                StopSpring();
            return;
        }
        scroll = 0;
        UIMath.DampVelocity(ref momentum, 9, dt);
    }
}

using System;
using NerraEngine;

// Moves a target by the pointer's drag projected on a plane, with momentum after release, the wheel,
// per-axis scaling, whole-pixel moves inside a panel and an optional confinement to that panel.
public class UIDragMover : MonoBehaviour
{
    public enum DragStyle
    {
        None = 0,
        Momentum = 1,
        MomentumAndSpring = 2,
    }

    public Transform target;
    public UIPanel panelRegion;
    public UIWidget contentRect;
    public Vector3 scrollWheelMomentum = Vector3.zero;
    public bool constrainToPanel;
    public DragStyle dragStyle = DragStyle.MomentumAndSpring;
    public float momentumScale = 35;

    [SerializeField]
    private Vector3 mDragMovement = new Vector3(1, 1, 0);

    // The older wheel setting, converted on enable.
    public float wheelScale;

    [NonSerialized]
    private Plane plane;
    [NonSerialized]
    private Vector3 targetPosition;
    [NonSerialized]
    private Vector3 lastPosition;
    [NonSerialized]
    private Vector3 momentum = Vector3.zero;
    [NonSerialized]
    private Vector3 scroll = Vector3.zero;
    [NonSerialized]
    private Bounds bounds;
    [NonSerialized]
    private int touchId;
    [NonSerialized]
    private bool started;
    [NonSerialized]
    private bool pressed;

    public Vector3 dragMovement
    {
        get { return mDragMovement; }
        set { mDragMovement = value; }
    }

    public Vector3 currentMomentum
    {
        get { return momentum; }
    }

    public Vector3 currentScroll
    {
        get { return scroll; }
    }

    void OnEnable()
    {
        if (wheelScale != 0)
        {
            scrollWheelMomentum = mDragMovement * wheelScale;
            wheelScale = 0;
        }
        if (contentRect == null && target != null && Application.isPlaying)
            contentRect = target.GetComponent<UIWidget>();
    }

    void OnDisable()
    {
        started = false;
    }

    private void FindPanel()
    {
        panelRegion = target != null ? UIPanel.Find(target.parent) : null;
        if (panelRegion == null)
            constrainToPanel = false;
    }

    private void UpdateBounds()
    {
        if (panelRegion == null)
            return;
        Matrix4x4 toPanel = panelRegion.GetCachedTransform().worldToLocalMatrix;
        if (contentRect != null)
        {
            Vector3[] corners = contentRect.worldCornerPoints;
            bounds = new Bounds(toPanel.MultiplyPointAffine(corners[0]), Vector3.zero);
            for (int i = 1; i < 4; ++i)
                bounds.Encapsulate(toPanel.MultiplyPointAffine(corners[i]));
        }
        else
        {
            bounds = UIMath.CalculateRelativeBounds2(panelRegion.GetCachedTransform(), target);
        }
    }

    public void NotifyPress(bool isPressed)
    {
        if (!UITools.IsActive(this) || target == null)
            return;
        if (isPressed)
        {
            if (pressed)
                return;
            touchId = UICamera.currentPointerId;
            pressed = true;
            started = false;
            CancelMovement();
            if (constrainToPanel && panelRegion == null)
                FindPanel();
            if (constrainToPanel)
                UpdateBounds();
            CancelSpring();
            Quaternion rotation;
            if (panelRegion != null)
                rotation = panelRegion.GetCachedTransform().rotation;
            else if (UICamera.currentCamera != null)
                rotation = UICamera.currentCamera.transform.rotation;
            else
                rotation = Quaternion.identity;
            plane = new Plane(rotation * Vector3.back, UICamera.lastHitPoint);
        }
        else if (pressed && touchId == UICamera.currentPointerId)
        {
            pressed = false;
            if (constrainToPanel && dragStyle == DragStyle.MomentumAndSpring && panelRegion != null &&
                panelRegion.ConstrainTargetToBounds(target, ref bounds, false))
                CancelMovement();
        }
    }

    public void NotifyDrag(Vector2 delta)
    {
        if (!pressed || touchId != UICamera.currentPointerId || !UITools.IsActive(this) || target == null)
            return;
        MouseOrTouch touch = UICamera.currentPointer;
        Camera camera = UICamera.currentCamera;
        if (touch == null || camera == null)
            return;
        touch.clickMode = UIClickMode.UntilMoved;
        Ray ray = camera.ScreenPointToRay(touch.position);
        float distance;
        if (!plane.Raycast(ray, out distance))
            return;
        Vector3 point = ray.GetPoint(distance);
        Vector3 offset = point - lastPosition;
        lastPosition = point;
        if (!started)
        {
            started = true;
            offset = Vector3.zero;
        }
        if (offset.x != 0 || offset.y != 0)
        {
            offset = target.InverseTransformDirection(offset);
            offset = Vector3.Scale(offset, mDragMovement);
            offset = target.TransformDirection(offset);
        }
        if (dragStyle != DragStyle.None)
            momentum = Vector3.Lerp(momentum, momentum + offset * (0.01f * momentumScale), 0.67f);
        Vector3 before = target.localPosition;
        Move(offset);
        if (constrainToPanel && panelRegion != null)
        {
            bounds.center = bounds.center + (target.localPosition - before);
            if (dragStyle != DragStyle.MomentumAndSpring && panelRegion.ConstrainTargetToBounds(target, ref bounds, true))
                CancelMovement();
        }
    }

    // Inside a panel the target goes to the unrounded accumulated position, then to whole local units.
    private void Move(Vector3 offset)
    {
        if (panelRegion != null)
        {
            targetPosition += offset;
            target.position = targetPosition;
            Vector3 p = target.localPosition;
            p.x = Mathf.Round(p.x);
            p.y = Mathf.Round(p.y);
            target.localPosition = p;
            UIScrollArea area = panelRegion.GetComponent<UIScrollArea>();
            if (area != null)
                area.SyncScrollIndicators(true);
        }
        else
        {
            target.position += offset;
        }
    }

    void LateUpdate()
    {
        if (target == null)
            return;
        float dt = UIRealTime.GetDeltaTime();
        momentum -= scroll;
        scroll = UIMath.SpringStep(scroll, Vector3.zero, 20, dt);
        if (!pressed)
        {
            if (momentum.magnitude < 0.0001f)
                return;
            if (panelRegion == null)
                FindPanel();
            Move(UIMath.DampVelocity(ref momentum, 9, dt));
            if (constrainToPanel && panelRegion != null)
            {
                UpdateBounds();
                if (panelRegion.ConstrainTargetToBounds(target, ref bounds, dragStyle == DragStyle.None))
                    CancelMovement();
                else
                    CancelSpring();
            }
        }
        else
        {
            targetPosition = target.position;
        }
        UIMath.DampVelocity(ref momentum, 9, dt);
    }

    public void CancelMovement()
    {
        targetPosition = target != null ? target.position : Vector3.zero;
        momentum = Vector3.zero;
        scroll = Vector3.zero;
    }

    public void CancelSpring()
    {
        if (target == null)
            return;
        UISpringPosition spring = target.GetComponent<UISpringPosition>();
        if (spring != null)
            spring.enabled = false;
    }

    public void NotifyScroll(float delta)
    {
        if (UITools.IsActive(this))
            scroll -= scrollWheelMomentum * (delta * 0.05f);
    }
}

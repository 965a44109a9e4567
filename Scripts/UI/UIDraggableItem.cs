using System;
using System.Collections;
using NerraEngine;

// An item the player picks out of a list or grid and drops elsewhere: it follows the drag notifications,
// lifted under the drag layer with its button or collider off so the pointer finds the surface below; on
// release it goes under the drop container or back under its parent, and the layouts around arrange again.
public class UIDraggableItem : MonoBehaviour
{
    public enum Restriction
    {
        None = 0,
        Horizontal = 1,
        Vertical = 2,
        PressAndHold = 3,
    }

    private const int NoTouch = int.MinValue;

    [NonSerialized]
    protected Transform cachedTransform;
    [NonSerialized]
    protected Transform mParent;
    [NonSerialized]
    protected Collider mCollider;
    [NonSerialized]
    protected Collider2D mCollider2D;
    [NonSerialized]
    protected UIPushButton mButton;
    [NonSerialized]
    protected UIScaleRoot mRoot;
    [NonSerialized]
    protected UIGridLayout mGrid;
    [NonSerialized]
    protected UIColumnLayout mTable;
    [NonSerialized]
    public UIScrollAreaForwarder scrollForwarder;

    public Restriction restriction = Restriction.None;
    public bool cloneOnDrag;
    public float pressAndHoldDelay = 1;

    [NonSerialized]
    protected int mTouchId = NoTouch;
    [NonSerialized]
    protected float dragStartTime;
    [NonSerialized]
    protected bool mPressed;
    [NonSerialized]
    protected bool mDragging;

    public bool dragging
    {
        get { return mDragging; }
    }

    protected virtual void Start()
    {
        cachedTransform = transform;
        mCollider = GetComponent<Collider>();
        mCollider2D = GetComponent<Collider2D>();
        mButton = GetComponent<UIPushButton>();
        scrollForwarder = GetComponent<UIScrollAreaForwarder>();
    }

    public void NotifyPress(bool isPressed)
    {
        if (isPressed)
        {
            dragStartTime = UIRealTime.GetTime() + pressAndHoldDelay;
            mPressed = true;
        }
        else
        {
            mPressed = false;
        }
    }

    protected virtual void Update()
    {
        if (restriction == Restriction.PressAndHold && mPressed && !mDragging && dragStartTime < UIRealTime.GetTime())
            StartDragging();
    }

    public void NotifyDragStart()
    {
        if (!enabled || mTouchId != NoTouch)
            return;
        Vector2 d = UICamera.currentPointer != null ? UICamera.currentPointer.totalDelta : Vector2.zero;
        bool unknown = float.IsNaN(d.x) || float.IsNaN(d.y);
        switch (restriction)
        {
            case Restriction.None:
                StartDragging();
                break;
            case Restriction.Horizontal:
                if (unknown || Mathf.Abs(d.x) >= Mathf.Abs(d.y))
                    StartDragging();
                break;
            case Restriction.Vertical:
                if (unknown || Mathf.Abs(d.y) >= Mathf.Abs(d.x))
                    StartDragging();
                break;
        }
    }

    protected virtual void StartDragging()
    {
        if (mDragging)
            return;
        if (!cloneOnDrag)
        {
            mDragging = true;
            OnDragDropStart();
            return;
        }
        if (cachedTransform == null)
            Start();
        Transform above = cachedTransform.parent;
        GameObject clone = UITools.AddChild(above != null ? above.gameObject : null, gameObject);
        if (clone == null)
            return;
        Transform ct = clone.transform;
        ct.localPosition = cachedTransform.localPosition;
        ct.localRotation = cachedTransform.localRotation;
        ct.localScale = cachedTransform.localScale;
        UIStateColor cloneColor = clone.GetComponent<UIStateColor>();
        UIStateColor ownColor = GetComponent<UIStateColor>();
        if (cloneColor != null && ownColor != null)
            cloneColor.baseColor = ownColor.baseColor;
        if (UICamera.currentPointer != null)
            UICamera.currentPointer.draggedObject = clone;
        UIDraggableItem item = clone.GetComponent<UIDraggableItem>();
        if (item != null)
        {
            item.mDragging = true;
            item.Start();
            item.OnDragDropStart();
        }
    }

    protected virtual void OnDragDropStart()
    {
        if (cachedTransform == null)
            Start();
        if (scrollForwarder != null)
            scrollForwarder.enabled = false;
        if (mButton != null)
            mButton.isEnabled = false;
        else if (mCollider != null)
            mCollider.enabled = false;
        else if (mCollider2D != null)
            mCollider2D.enabled = false;
        mTouchId = UICamera.currentPointerId;
        FindLayouts();
        if (UIDragLayerRoot.root != null)
            cachedTransform.parent = UIDragLayerRoot.root;
        Vector3 p = cachedTransform.localPosition;
        p.z = 0;
        cachedTransform.localPosition = p;
        UITweenPosition tween = GetComponent<UITweenPosition>();
        if (tween != null)
            tween.enabled = false;
        UISpringPosition spring = GetComponent<UISpringPosition>();
        if (spring != null)
            spring.enabled = false;
        UITools.NotifyParentChanged(gameObject);
        RequestLayouts();
    }

    private void FindLayouts()
    {
        mParent = cachedTransform.parent;
        mRoot = mParent != null ? UITools.FindUpwards<UIScaleRoot>(mParent) : null;
        mGrid = mParent != null ? UITools.FindUpwards<UIGridLayout>(mParent) : null;
        mTable = mParent != null ? UITools.FindUpwards<UIColumnLayout>(mParent) : null;
    }

    private void RequestLayouts()
    {
        if (mTable != null)
            mTable.relayoutRequested = true;
        if (mGrid != null)
            mGrid.arrangeRequested = true;
    }

    public void NotifyDrag(Vector2 delta)
    {
        if (!mDragging || !enabled || mTouchId != UICamera.currentPointerId)
            return;
        float adjustment = mRoot != null ? mRoot.pixelSizeAdjustment : 1;
        OnDragDropMove(delta * adjustment);
    }

    protected virtual void OnDragDropMove(Vector2 delta)
    {
        cachedTransform.localPosition += new Vector3(delta.x, delta.y, 0);
    }

    public void NotifyDragEnd()
    {
        if (!enabled || mTouchId != UICamera.currentPointerId)
            return;
        StopDragging(UICamera.hoveredObject);
    }

    public void StopDragging(GameObject surface)
    {
        if (!mDragging)
            return;
        mDragging = false;
        OnDragDropRelease(surface);
    }

    protected virtual void OnDragDropRelease(GameObject surface)
    {
        if (cloneOnDrag)
        {
            UITools.DestroySafely(gameObject);
            return;
        }
        mTouchId = NoTouch;
        if (mButton != null)
            mButton.isEnabled = true;
        else if (mCollider != null)
            mCollider.enabled = true;
        else if (mCollider2D != null)
            mCollider2D.enabled = true;
        UIDropContainer container = surface != null ? surface.GetComponent<UIDropContainer>() : null;
        if (container != null)
        {
            cachedTransform.parent = container.reparentTarget != null ? container.reparentTarget : container.transform;
            Vector3 p = cachedTransform.localPosition;
            p.z = 0;
            cachedTransform.localPosition = p;
        }
        else
        {
            cachedTransform.parent = mParent;
        }
        FindLayouts();
        if (scrollForwarder != null)
            StartCoroutine(ReenableAtEndOfFrame(scrollForwarder));
        UITools.NotifyParentChanged(gameObject);
        RequestLayouts();
        OnDragDropEnd();
    }

    // The behaviour comes back after the frame, so the release that ended the drag does not reach it.
    private IEnumerator ReenableAtEndOfFrame(Behaviour behaviour)
    {
        yield return new WaitForEndOfFrame();
        if (behaviour != null)
            behaviour.enabled = true;
    }

    protected virtual void OnDragDropEnd()
    {
    }
}

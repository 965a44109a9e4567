using System;
using NerraEngine;

// Makes the content of a clipping panel draggable: the panel's transform moves while its clip offset moves
// the opposite way, so the window stays and the content slides. Momentum after release, a spring back into
// the panel, elastic over-drag, the wheel, axis restriction and two optional bars that follow the content
// and can drive it.
public class UIScrollArea : MonoBehaviour
{
    public enum Movement
    {
        Horizontal = 0,
        Vertical = 1,
        Unrestricted = 2,
        Custom = 3,
    }

    public enum DragStyle
    {
        None = 0,
        Momentum = 1,
        MomentumAndSpring = 2,
    }

    public enum ShowCondition
    {
        Always = 0,
        OnlyIfNeeded = 1,
        WhenDragging = 2,
    }

    private const int NoTouch = -10;

    // The enabled scroll areas.
    public static BetterList<UIScrollArea> list = new BetterList<UIScrollArea>();

    public UIProgressControl horizontalBar;
    public UIProgressControl verticalBar;

    [NonSerialized]
    public UIEventCallback.Callback onDragBegan;
    [NonSerialized]
    public UIEventCallback.Callback onDragEnded;
    [NonSerialized]
    public UIEventCallback.Callback onMomentumStep;
    [NonSerialized]
    public UIEventCallback.Callback onCameToRest;

    [NonSerialized]
    protected Transform cachedTransform;
    [NonSerialized]
    protected UIPanel mPanel;

    // Re-centres the content on a child when momentum ends.
    [NonSerialized]
    public UIScrollSnap centering;

    public Movement axes = Movement.Horizontal;
    public DragStyle dragStyle = DragStyle.MomentumAndSpring;
    public bool constrainToPanel = true;
    public bool dragOnlyIfOverflowing;
    public bool deferDragStart = true;
    public bool elasticOverdrag = true;
    public float wheelFactor = 0.25f;
    public float momentumScale = 35;
    public ShowCondition barVisibility = ShowCondition.OnlyIfNeeded;
    public Vector2 customAxes = new Vector2(1, 0);
    public UIPivot contentAnchor = UIPivot.TopLeft;

    // The older layout's movement and 0..1 rest position, converted on awake.
    public Vector3 legacyScale = new Vector3(1, 0, 0);
    public Vector2 legacyResetPosition = Vector2.zero;

    [NonSerialized]
    protected Plane dragPlane;
    [NonSerialized]
    protected Vector3 lastHit;
    [NonSerialized]
    protected bool pressed;
    [NonSerialized]
    protected Vector3 mMomentum = Vector3.zero;
    [NonSerialized]
    protected float scroll;
    [NonSerialized]
    protected Bounds cachedBounds;
    [NonSerialized]
    protected bool boundsValid;
    [NonSerialized]
    protected bool shouldMove;
    [NonSerialized]
    protected bool ignoreBarCallbacks;
    [NonSerialized]
    protected int dragTouchId = NoTouch;
    [NonSerialized]
    protected Vector2 dragStartOffset = Vector2.zero;
    [NonSerialized]
    protected bool dragStarted;

    public UIPanel panel
    {
        get { return mPanel; }
    }

    public bool dragInProgress
    {
        get { return pressed && dragStarted; }
    }

    public Vector3 momentum
    {
        get { return mMomentum; }
        set
        {
            mMomentum = value;
            shouldMove = true;
        }
    }

    public float accumulatedScroll
    {
        get { return scroll; }
    }

    public void MarkBoundsDirty()
    {
        boundsValid = false;
    }

    // The widgets under the area, relative to it; cached until marked dirty.
    public virtual Bounds bounds
    {
        get
        {
            if (!boundsValid)
            {
                boundsValid = true;
                cachedTransform = transform;
                cachedBounds = UIMath.CalculateRelativeBounds2(cachedTransform, cachedTransform);
            }
            return cachedBounds;
        }
    }

    public bool allowsHorizontalScroll
    {
        get
        {
            return axes == Movement.Horizontal || axes == Movement.Unrestricted ||
                (axes == Movement.Custom && customAxes.x != 0);
        }
    }

    public bool allowsVerticalScroll
    {
        get
        {
            return axes == Movement.Vertical || axes == Movement.Unrestricted ||
                (axes == Movement.Custom && customAxes.y != 0);
        }
    }

    private bool softClipping
    {
        get { return mPanel != null && mPanel.clipping == UIPanel.PanelClipping.SoftEdges; }
    }

    public virtual bool needsHorizontalScrolling
    {
        get
        {
            if (mPanel == null)
                return false;
            float width = bounds.size.x;
            if (softClipping)
                width += mPanel.clipSoftness.x * 2;
            return Mathf.Round(width - mPanel.GetWidth()) > 0;
        }
    }

    public virtual bool needsVerticalScrolling
    {
        get
        {
            if (mPanel == null)
                return false;
            float height = bounds.size.y;
            if (softClipping)
                height += mPanel.clipSoftness.y * 2;
            return Mathf.Round(height - mPanel.GetHeight()) > 0;
        }
    }

    // Always, unless the area moves only content that overflows the clip region (the screen for a region
    // of no size).
    public virtual bool needsScrolling
    {
        get
        {
            if (!dragOnlyIfOverflowing)
                return true;
            if (mPanel == null)
                return false;
            Bounds b = bounds;
            Vector4 clip = mPanel.GetFinalClipRegion();
            float halfX = clip.z != 0 ? clip.z * 0.5f : Screen.width;
            float halfY = clip.w != 0 ? clip.w * 0.5f : Screen.height;
            if (allowsHorizontalScroll && (b.min.x < clip.x - halfX || b.max.x > clip.x + halfX))
                return true;
            if (allowsVerticalScroll && (b.min.y < clip.y - halfY || b.max.y > clip.y + halfY))
                return true;
            return false;
        }
    }

    void Awake()
    {
        cachedTransform = transform;
        mPanel = GetComponent<UIPanel>();
        if (mPanel != null && mPanel.clipping == UIPanel.PanelClipping.None)
            mPanel.clipping = UIPanel.PanelClipping.ConstrainOnly;
        if (axes != Movement.Custom && legacyScale.magnitudeSquared > 0.001f)
        {
            if (legacyScale.x == 1 && legacyScale.y == 0)
                axes = Movement.Horizontal;
            else if (legacyScale.x == 0 && legacyScale.y == 1)
                axes = Movement.Vertical;
            else if (legacyScale.x == 1 && legacyScale.y == 1)
                axes = Movement.Unrestricted;
            else
            {
                axes = Movement.Custom;
                customAxes = new Vector2(legacyScale.x, legacyScale.y);
            }
            legacyScale = Vector3.zero;
        }
        if (contentAnchor == UIPivot.TopLeft && legacyResetPosition != Vector2.zero)
        {
            contentAnchor = UIMath.OffsetToPivot(new Vector2(legacyResetPosition.x, 1 - legacyResetPosition.y));
            legacyResetPosition = Vector2.zero;
        }
    }

    void OnEnable()
    {
        list.Add(this);
        if (!Application.isPlaying)
            return;
        if (horizontalBar != null)
        {
            UIEventCallback.Add(horizontalBar.onChange, OnIndicatorChanged);
            horizontalBar.alpha = barVisibility == ShowCondition.Always || (shouldMove && needsHorizontalScrolling) ? 1 : 0;
        }
        if (verticalBar != null)
        {
            UIEventCallback.Add(verticalBar.onChange, OnIndicatorChanged);
            verticalBar.alpha = barVisibility == ShowCondition.Always || (shouldMove && needsVerticalScrolling) ? 1 : 0;
        }
    }

    void OnDisable()
    {
        list.Remove(this);
    }

    public bool ConstrainContent(bool instant)
    {
        return ConstrainContent(instant, true, true);
    }

    // Brings the content back inside the panel: by the panel mover when springing, else at once, dropping
    // the momentum along each axis that had to move. False when it already lies inside.
    public bool ConstrainContent(bool instant, bool horizontal, bool vertical)
    {
        if (mPanel == null)
            return false;
        Bounds b = bounds;
        Vector3 offset = mPanel.CalculateConstrainOffset(new Vector2(b.min.x, b.min.y), new Vector2(b.max.x, b.max.y));
        if (!horizontal)
            offset.x = 0;
        if (!vertical)
            offset.y = 0;
        if (offset.magnitudeSquared <= 0.1f)
            return false;
        if (!instant && dragStyle == DragStyle.MomentumAndSpring)
        {
            Vector3 target = cachedTransform.localPosition + offset;
            target.x = Mathf.Round(target.x);
            target.y = Mathf.Round(target.y);
            UIPanelMover mover = UIPanelMover.MoveTo(mPanel.gameObject, target, 13);
            mover.stiffness = 8;
            return true;
        }
        MoveByLocalOffset(offset);
        if (Mathf.Abs(offset.x) > 0.01f)
            mMomentum.x = 0;
        if (Mathf.Abs(offset.y) > 0.01f)
            mMomentum.y = 0;
        if (Mathf.Abs(offset.z) > 0.01f)
            mMomentum.z = 0;
        scroll = 0;
        return true;
    }

    public void StopPanelMover()
    {
        UIPanelMover mover = GetComponent<UIPanelMover>();
        if (mover != null)
            mover.enabled = false;
    }

    public void SyncScrollIndicators()
    {
        SyncScrollIndicators(true);
    }

    // The bars' values and handle sizes from where the content lies against the clip region.
    public virtual void SyncScrollIndicators(bool recalculateBounds)
    {
        if (mPanel == null)
            return;
        if (horizontalBar == null && verticalBar == null)
            return;
        if (recalculateBounds)
        {
            boundsValid = false;
            shouldMove = needsScrolling;
        }
        Bounds b = bounds;
        Vector2 min = new Vector2(b.min.x, b.min.y);
        Vector2 max = new Vector2(b.max.x, b.max.y);
        if (horizontalBar != null && max.x > min.x)
        {
            Vector4 clip = mPanel.GetFinalClipRegion();
            float half = EvenHalf(clip.z);
            if (softClipping)
                half -= mPanel.clipSoftness.x;
            float size = max.x - min.x;
            UpdateBar(horizontalBar, clip.x - half - min.x, max.x - (clip.x + half), size, half * 2, false);
        }
        if (verticalBar != null && max.y > min.y)
        {
            Vector4 clip = mPanel.GetFinalClipRegion();
            float half = EvenHalf(clip.w);
            if (softClipping)
                half -= mPanel.clipSoftness.y;
            float size = max.y - min.y;
            UpdateBar(verticalBar, clip.y - half - min.y, max.y - (clip.y + half), size, half * 2, true);
        }
    }

    // Half of the clip extent made a whole, even number.
    private static float EvenHalf(float extent)
    {
        int whole = Mathf.RoundToInt(extent);
        if ((whole & 1) != 0)
            whole -= 1;
        return Mathf.Round(whole * 0.5f);
    }

    protected void UpdateBar(UIProgressControl bar, float contentMin, float contentMax, float contentSize,
        float viewSize, bool inverted)
    {
        ignoreBarCallbacks = true;
        try
        {
            float before, after;
            if (viewSize < contentSize)
            {
                before = Mathf.ClampUnit(contentMin / contentSize);
                after = Mathf.ClampUnit(contentMax / contentSize);
            }
            else
            {
                before = Mathf.ClampUnit(-contentMin / contentSize);
                after = Mathf.ClampUnit(-contentMax / contentSize);
            }
            float pad = before + after;
            bar.value = inverted ? (pad > 0.001f ? 1 - before / pad : 0) : (pad > 0.001f ? before / pad : 1);
            if (!(viewSize < contentSize) && contentSize > 0)
            {
                before = Mathf.ClampUnit(contentMin / contentSize);
                after = Mathf.ClampUnit(contentMax / contentSize);
                pad = before + after;
            }
            UIScrollIndicator indicator = bar as UIScrollIndicator;
            if (indicator != null)
                indicator.handleSize = 1 - pad;
        }
        finally
        {
            ignoreBarCallbacks = false;
        }
    }

    // Places the content so that the clip region's centre lies at the fractions (0..1 from the left and
    // from the top) of the range it can take; with updateBars only the clip offset and the bars follow.
    public virtual void SetScrollFraction(float x, float y, bool updateBars)
    {
        if (mPanel == null)
            mPanel = GetComponent<UIPanel>();
        if (mPanel == null)
            return;
        if (cachedTransform == null)
            cachedTransform = transform;
        StopPanelMover();
        Bounds b = bounds;
        if (b.min.x == b.max.x || b.min.y == b.max.y)
            return;
        Vector4 clip = mPanel.GetFinalClipRegion();
        float hw = clip.z * 0.5f;
        float hh = clip.w * 0.5f;
        float left = b.min.x + hw;
        float right = b.max.x - hw;
        float bottom = b.min.y + hh;
        float top = b.max.y - hh;
        if (softClipping)
        {
            left -= mPanel.clipSoftness.x;
            right += mPanel.clipSoftness.x;
            bottom -= mPanel.clipSoftness.y;
            top += mPanel.clipSoftness.y;
        }
        float ox = left + (right - left) * x;
        float oy = top + (bottom - top) * y;
        bool h = allowsHorizontalScroll;
        bool v = allowsVerticalScroll;
        if (!updateBars)
        {
            Vector3 p = cachedTransform.localPosition;
            if (h)
                p.x += clip.x - ox;
            if (v)
                p.y += clip.y - oy;
            cachedTransform.localPosition = p;
        }
        if (h)
            clip.x = ox;
        if (v)
            clip.y = oy;
        Vector4 region = mPanel.baseClipRegion;
        mPanel.SetOffset(clip.x - region.x, clip.y - region.y);
        if (updateBars)
            SyncScrollIndicators(dragTouchId == NoTouch);
    }

    // Moves the content by a local offset, the clip offset the opposite way.
    public virtual void MoveByLocalOffset(Vector3 offset)
    {
        if (cachedTransform == null)
            cachedTransform = transform;
        cachedTransform.localPosition += offset;
        if (mPanel == null)
            return;
        Vector2 clip = mPanel.clipOffset;
        mPanel.SetOffset(clip.x - offset.x, clip.y - offset.y);
        SyncScrollIndicators(false);
    }

    public void MoveByWorldOffset(Vector3 offset)
    {
        if (cachedTransform == null)
            cachedTransform = transform;
        Vector3 a = cachedTransform.InverseTransformPoint(offset);
        Vector3 b = cachedTransform.InverseTransformPoint(Vector3.zero);
        MoveByLocalOffset(a - b);
    }

    // The rest position the content anchor names, in both the content and the bars.
    public void ResetContentPosition()
    {
        if (!UITools.IsActive(this))
            return;
        boundsValid = false;
        Vector2 p = UIMath.PivotToOffset(contentAnchor);
        SetScrollFraction(p.x, 1 - p.y, false);
        SetScrollFraction(p.x, 1 - p.y, true);
    }

    // The content placed where the bars say (the rest position along an axis without a bar).
    public void RefreshContentPosition()
    {
        if (ignoreBarCallbacks || (horizontalBar == null && verticalBar == null))
            return;
        ignoreBarCallbacks = true;
        try
        {
            boundsValid = false;
            Vector2 p = UIMath.PivotToOffset(contentAnchor);
            float x = horizontalBar != null ? horizontalBar.value : p.x;
            float y = verticalBar != null ? verticalBar.value : 1 - p.y;
            SetScrollFraction(x, y, false);
            SyncScrollIndicators(true);
        }
        finally
        {
            ignoreBarCallbacks = false;
        }
    }

    // A bar moved by the player scrolls the content.
    public void OnIndicatorChanged()
    {
        if (ignoreBarCallbacks)
            return;
        ignoreBarCallbacks = true;
        try
        {
            float x = horizontalBar != null ? horizontalBar.value : 0;
            float y = verticalBar != null ? verticalBar.value : 0;
            SetScrollFraction(x, y, false);
        }
        finally
        {
            ignoreBarCallbacks = false;
        }
    }

    private static void Invoke(UIEventCallback.Callback callback)
    {
        if (callback != null)
            callback();
    }

    public void NotifyPress(bool isPressed)
    {
        if (UICamera.currentScheme == UIInputScheme.Controller)
            return;
        if (deferDragStart && isPressed)
        {
            dragStarted = false;
            dragStartOffset = Vector2.zero;
        }
        if (!UITools.IsActive(this) || mPanel == null)
            return;
        if (!isPressed && dragTouchId == UICamera.currentPointerId)
            dragTouchId = NoTouch;
        boundsValid = false;
        shouldMove = needsScrolling;
        if (!shouldMove)
            return;
        pressed = isPressed;
        if (isPressed)
        {
            mMomentum = Vector3.zero;
            scroll = 0;
            StopPanelMover();
            lastHit = UICamera.lastHitPoint;
            dragPlane = new Plane(cachedTransform.rotation * Vector3.back, lastHit);
            Vector2 clip = mPanel.clipOffset;
            clip.x = Mathf.Round(clip.x);
            clip.y = Mathf.Round(clip.y);
            mPanel.SetOffset(clip.x, clip.y);
            Vector3 p = cachedTransform.localPosition;
            p.x = Mathf.Round(p.x);
            p.y = Mathf.Round(p.y);
            cachedTransform.localPosition = p;
            if (!deferDragStart)
            {
                dragStarted = true;
                dragStartOffset = Vector2.zero;
                Invoke(onDragBegan);
            }
        }
        else
        {
            if (constrainToPanel && mPanel.clipping != UIPanel.PanelClipping.None)
                ConstrainContent(dragStyle == DragStyle.None, allowsHorizontalScroll, allowsVerticalScroll);
            Invoke(onDragEnded);
            if (!shouldMove)
                Invoke(onCameToRest);
        }
    }

    public void NotifyDrag(Vector2 delta)
    {
        if (UICamera.currentScheme == UIInputScheme.Controller)
            return;
        if (!UITools.IsActive(this) || !shouldMove || mPanel == null)
            return;
        MouseOrTouch touch = UICamera.currentPointer;
        if (touch == null)
            return;
        if (dragTouchId == NoTouch)
            dragTouchId = UICamera.currentPointerId;
        touch.clickMode = UIClickMode.UntilMoved;
        if (deferDragStart && !dragStarted)
        {
            dragStarted = true;
            dragStartOffset = touch.totalDelta;
            Invoke(onDragBegan);
        }
        Camera camera = UICamera.currentCamera;
        if (camera == null)
            return;
        Ray ray = camera.ScreenPointToRay(deferDragStart ? touch.position - dragStartOffset : touch.position);
        float distance;
        if (!dragPlane.Raycast(ray, out distance))
            return;
        Vector3 point = ray.GetPoint(distance);
        Vector3 offset = point - lastHit;
        lastHit = point;
        if (offset.x != 0 || offset.y != 0 || offset.z != 0)
        {
            Vector3 local = cachedTransform.InverseTransformDirection(offset);
            switch (axes)
            {
                case Movement.Horizontal:
                    local.y = 0;
                    local.z = 0;
                    break;
                case Movement.Vertical:
                    local.x = 0;
                    local.z = 0;
                    break;
                case Movement.Unrestricted:
                    local.z = 0;
                    break;
                default:
                    local = new Vector3(local.x * customAxes.x, local.y * customAxes.y, 0);
                    break;
            }
            offset = cachedTransform.TransformDirection(local);
        }
        if (dragStyle == DragStyle.None)
            mMomentum = Vector3.zero;
        else
            mMomentum = Vector3.Lerp(mMomentum, mMomentum + offset * (0.01f * momentumScale), 0.67f);
        if (elasticOverdrag && dragStyle == DragStyle.MomentumAndSpring)
        {
            Bounds b = bounds;
            Vector3 outside = mPanel.CalculateConstrainOffset(new Vector2(b.min.x, b.min.y), new Vector2(b.max.x, b.max.y));
            if (outside.magnitude > 1)
            {
                MoveByWorldOffset(offset * 0.5f);
                mMomentum *= 0.5f;
            }
            else
            {
                MoveByWorldOffset(offset);
            }
        }
        else
        {
            MoveByWorldOffset(offset);
        }
        if (constrainToPanel && mPanel.clipping != UIPanel.PanelClipping.None && dragStyle != DragStyle.MomentumAndSpring)
            ConstrainContent(true, allowsHorizontalScroll, allowsVerticalScroll);
    }

    private static float SignOf(float value)
    {
        return value < 0 ? -1 : 1;
    }

    public void NotifyScroll(float delta)
    {
        if (!UITools.IsActive(this) || wheelFactor == 0 || mPanel == null)
            return;
        StopPanelMover();
        shouldMove |= needsScrolling;
        if (SignOf(scroll) != SignOf(delta))
            scroll = 0;
        scroll += delta * wheelFactor;
    }

    void LateUpdate()
    {
        if (!Application.isPlaying || mPanel == null)
            return;
        float dt = UIRealTime.GetDeltaTime();
        if (barVisibility != ShowCondition.Always && (horizontalBar != null || verticalBar != null))
        {
            bool showVertical = false;
            bool showHorizontal = false;
            if (!(barVisibility == ShowCondition.WhenDragging && dragTouchId == NoTouch && mMomentum.magnitude <= 0.01f))
            {
                showVertical = needsVerticalScrolling;
                showHorizontal = needsHorizontalScrolling;
            }
            Fade(verticalBar, showVertical, dt);
            Fade(horizontalBar, showHorizontal, dt);
        }
        if (!shouldMove)
            return;
        if (pressed)
        {
            scroll = 0;
            UIMath.DampVelocity(ref mMomentum, 9, dt);
            return;
        }
        if (mMomentum.magnitude > 0.0001f || scroll != 0)
        {
            float s = scroll * 0.05f;
            Vector3 wheel;
            switch (axes)
            {
                case Movement.Horizontal:
                    wheel = new Vector3(s, 0, 0);
                    break;
                case Movement.Vertical:
                    wheel = new Vector3(0, s, 0);
                    break;
                case Movement.Unrestricted:
                    wheel = new Vector3(s, s, 0);
                    break;
                default:
                    wheel = new Vector3(s * customAxes.x, s * customAxes.y, 0);
                    break;
            }
            mMomentum -= cachedTransform.TransformDirection(wheel);
            scroll = UIMath.SpringStep(scroll, 0, 20, dt);
            MoveByWorldOffset(UIMath.DampVelocity(ref mMomentum, 9, dt));
            if (constrainToPanel && mPanel.clipping != UIPanel.PanelClipping.None)
            {
                if (centering != null && centering.enabled)
                {
                    if (centering.nextPageThreshold == 0)
                        centering.Recenter();
                    else
                    {
                        mMomentum = Vector3.zero;
                        scroll = 0;
                    }
                }
                else
                {
                    ConstrainContent(false, allowsHorizontalScroll, allowsVerticalScroll);
                }
            }
            Invoke(onMomentumStep);
            return;
        }
        scroll = 0;
        mMomentum = Vector3.zero;
        UIPanelMover mover = GetComponent<UIPanelMover>();
        if (mover != null && mover.enabled)
            return;
        shouldMove = false;
        Invoke(onCameToRest);
    }

    private static void Fade(UIProgressControl bar, bool visible, float dt)
    {
        if (bar == null)
            return;
        float before = bar.alpha;
        float after = Mathf.ClampUnit(before + dt * (visible ? 6 : -3));
        if (before != after)
            bar.alpha = after;
    }
}

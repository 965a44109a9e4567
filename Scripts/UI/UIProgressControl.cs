using System;
using System.Collections.Generic;
using NerraEngine;

// The toolkit's value bar: a value in 0..1, optionally in steps, shown by filling or cutting a
// foreground widget in one of four directions, with an optional thumb along the bar; touch positions
// convert to values, and changes are announced through the change list.
public class UIProgressControl : UIComponentBase
{
    public enum Direction
    {
        LeftToRight = 0,
        RightToLeft = 1,
        BottomToTop = 2,
        TopToBottom = 3,
    }

    private const int MaxSteps = 20;

    // The control whose change list is running.
    public static UIProgressControl current;

    public Transform thumb;

    [SerializeField]
    private UIWidget mBackground;

    [SerializeField]
    private UIWidget mForeground;

    [NonSerialized]
    private Transform cachedTransform;

    [NonSerialized]
    protected Camera cachedCamera;

    public List<UIEventCallback> onChange = new List<UIEventCallback>();

    [SerializeField]
    protected float rawValue = 1;

    [SerializeField]
    private Direction mDirection = Direction.LeftToRight;

    [NonSerialized]
    protected bool dirty;

    [SerializeField]
    private int mSteps;

    // Called when a drag of the control ends; may be unset.
    [NonSerialized]
    public UIEventCallback.Callback onDragFinished;

    // The value under the finger subtracted from the value at a thumb's press.
    [NonSerialized]
    public float dragOffset;

    // The corners of the thumb placement.
    private static readonly Vector3[] thumbCorners = new Vector3[4];

    public Transform GetCachedTransform()
    {
        if (cachedTransform == null)
            cachedTransform = transform;
        return cachedTransform;
    }

    public Camera GetCachedCamera()
    {
        if (cachedCamera == null)
            cachedCamera = UITools.CameraForLayer(gameObject.layer);
        return cachedCamera;
    }

    public UIWidget foreground
    {
        get { return mForeground; }
        set
        {
            if (mForeground == value)
                return;
            mForeground = value;
            dirty = true;
        }
    }

    public UIWidget background
    {
        get { return mBackground; }
        set
        {
            if (mBackground == value)
                return;
            mBackground = value;
            dirty = true;
        }
    }

    public Direction direction
    {
        get { return mDirection; }
        set
        {
            if (mDirection == value)
                return;
            mDirection = value;
            Refresh();
        }
    }

    // 0 or 1 is continuous; more snaps the value to that many evenly spaced values.
    public int stepCount
    {
        get { return mSteps; }
        set { mSteps = Mathf.Clamp(value, 0, MaxSteps); }
    }

    public bool horizontal
    {
        get { return mDirection == Direction.LeftToRight || mDirection == Direction.RightToLeft; }
    }

    public bool reversed
    {
        get { return mDirection == Direction.RightToLeft || mDirection == Direction.TopToBottom; }
    }

    public float value
    {
        get
        {
            if (mSteps < 2)
                return rawValue;
            return Mathf.Round(rawValue * (mSteps - 1)) / (mSteps - 1);
        }
        set { SetValue(value); }
    }

    // Clamped to 0..1; a change within one step neither redraws nor announces. The change list runs only
    // for an active control and not while any control's list runs.
    public void SetValue(float v)
    {
        // Not a number (a point on a foreground of no size) changes nothing.
        if (float.IsNaN(v))
            return;
        v = Mathf.ClampUnit(v);
        if (rawValue == v)
            return;
        float before = value;
        rawValue = v;
        if (before == value)
            return;
        Refresh();
        if (current == null && UITools.IsActive(this) && UIEventCallback.AnyUsable(onChange))
            Announce();
    }

    protected void Announce()
    {
        current = this;
        try
        {
            UIEventCallback.Execute(onChange);
        }
        finally
        {
            current = null;
        }
    }

    public float alpha
    {
        get
        {
            if (mForeground != null)
                return mForeground.alpha;
            if (mBackground != null)
                return mBackground.alpha;
            return 1;
        }
        set
        {
            SetWidgetAlpha(mForeground, value);
            SetWidgetAlpha(mBackground, value);
            if (thumb != null)
                SetWidgetAlpha(thumb.GetComponent<UIWidget>(), value);
        }
    }

    // A faded-out widget stops taking touches.
    private static void SetWidgetAlpha(UIWidget widget, float value)
    {
        if (widget == null)
            return;
        widget.alpha = value;
        Collider solid = widget.GetComponent<Collider>();
        if (solid != null)
        {
            solid.enabled = value > 0.001f;
            return;
        }
        Collider2D flat = widget.GetComponent<Collider2D>();
        if (flat != null)
            flat.enabled = value > 0.001f;
    }

    // The value under a screen point, on the control's plane as the cached camera sees it; the current
    // value when the ray misses the plane or no camera draws the control.
    public float ScreenPointToValue(Vector2 screenPosition)
    {
        Transform t = GetCachedTransform();
        Plane plane = new Plane(t.rotation * Vector3.back, t.position);
        Camera camera = GetCachedCamera();
        if (camera == null)
            return value;
        Ray ray = camera.ScreenPointToRay(screenPosition);
        float distance;
        if (!plane.Raycast(ray, out distance))
            return value;
        return LocalPointToValue(t.InverseTransformPoint(ray.GetPoint(distance)));
    }

    // The fraction of the foreground at the point, unclamped; the current value across a foreground of no
    // size.
    public virtual float LocalPointToValue(Vector2 local)
    {
        if (mForeground == null)
            return value;
        Vector3[] corners = mForeground.localCornerPoints;
        Vector3 start = corners[0];
        Vector3 size = corners[2] - start;
        float extent = horizontal ? size.x : size.y;
        if (extent == 0)
            return value;
        float d = horizontal ? (local.x - start.x) / size.x : (local.y - start.y) / size.y;
        return reversed ? 1 - d : d;
    }

    // Whole units in the parent's space; without a parent, the world position as it is.
    protected void PlaceThumb(Vector3 world)
    {
        Transform parent = thumb.parent;
        if (parent != null)
        {
            Vector3 local = parent.InverseTransformPoint(world);
            local.x = Mathf.Round(local.x);
            local.y = Mathf.Round(local.y);
            local.z = 0;
            if (Vector3.Distance(local, thumb.localPosition) > 0.001f)
                thumb.localPosition = local;
        }
        else if (Vector3.Distance(world, thumb.position) > 0.00001f)
        {
            thumb.position = world;
        }
    }

    public virtual void Refresh()
    {
        dirty = false;
        float v = value;
        if (mForeground != null)
        {
            UISpriteWidget sprite = mForeground as UISpriteWidget;
            if (sprite != null && sprite.drawMode == UIImageWidget.DrawMode.Filled)
            {
                if (sprite.fillShape == UIImageWidget.FillShape.Horizontal ||
                    sprite.fillShape == UIImageWidget.FillShape.Vertical)
                {
                    sprite.fillShape = horizontal ? UIImageWidget.FillShape.Horizontal : UIImageWidget.FillShape.Vertical;
                    sprite.fillReversed = reversed;
                }
                sprite.fillFraction = v;
            }
            else
            {
                if (horizontal)
                    mForeground.drawRegion = reversed ? new Vector4(1 - v, 0, 1, 1) : new Vector4(0, 0, v, 1);
                else
                    mForeground.drawRegion = reversed ? new Vector4(0, 1 - v, 1, 1) : new Vector4(0, 0, 1, v);
                mForeground.enabled = v > 0.001f;
            }
        }
        if (thumb != null && (mForeground != null || mBackground != null))
        {
            UIWidget w = mForeground != null ? mForeground : mBackground;
            Vector3[] local = w.localCornerPoints;
            for (int i = 0; i < 4; ++i)
                thumbCorners[i] = local[i];
            Vector4 border = w.border;
            thumbCorners[0].x += border.x;
            thumbCorners[1].x += border.x;
            thumbCorners[2].x -= border.z;
            thumbCorners[3].x -= border.z;
            thumbCorners[0].y += border.y;
            thumbCorners[3].y += border.y;
            thumbCorners[1].y -= border.w;
            thumbCorners[2].y -= border.w;
            Transform wt = w.transform;
            for (int i = 0; i < 4; ++i)
                thumbCorners[i] = wt.TransformPoint(thumbCorners[i]);
            Vector3 a, b;
            if (horizontal)
            {
                a = Vector3.Lerp(thumbCorners[0], thumbCorners[1], 0.5f);
                b = Vector3.Lerp(thumbCorners[2], thumbCorners[3], 0.5f);
            }
            else
            {
                a = Vector3.Lerp(thumbCorners[0], thumbCorners[3], 0.5f);
                b = Vector3.Lerp(thumbCorners[1], thumbCorners[2], 0.5f);
            }
            PlaceThumb(Vector3.Lerp(a, b, reversed ? 1 - v : v));
        }
    }

    protected virtual void OnStarted()
    {
    }

    protected virtual void ConvertLegacyFields()
    {
    }

    public void Start()
    {
        ConvertLegacyFields();
        if (Application.isPlaying)
        {
            if (mBackground != null)
                mBackground.fitColliderToSize = true;
            OnStarted();
            if (current == null && onChange != null)
                Announce();
        }
        Refresh();
    }

    public void Update()
    {
        if (dirty)
            Refresh();
    }

    public void OnValidate()
    {
        if (UITools.IsActive(this))
        {
            ConvertLegacyFields();
            dirty = true;
            rawValue = Mathf.ClampUnit(rawValue);
            mSteps = Mathf.Clamp(mSteps, 0, MaxSteps);
            Refresh();
        }
        else
        {
            rawValue = Mathf.ClampUnit(rawValue);
            mSteps = Mathf.Clamp(mSteps, 0, MaxSteps);
        }
    }
}

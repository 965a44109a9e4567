using System;
using NerraEngine;

// The bar a scroll area keeps in step with its content: instead of filling, the foreground shows a
// sliding region of handleSize (the visible share of the content) placed by the value (the scroll
// position). Bars saved in the older layout are converted once.
public class UIScrollIndicator : UIValueSlider
{
    private const int LegacyDone = 2;

    [SerializeField]
    private float mHandleSize = 1;

    // The older layout's scroll value and direction (0 horizontal, 1 vertical, 2 already converted).
    public float legacyScrollValue;
    public int legacyScrollDirection = LegacyDone;

    public float handleSize
    {
        get { return mHandleSize; }
        set
        {
            float v = Mathf.ClampUnit(value);
            if (mHandleSize == v)
                return;
            mHandleSize = v;
            dirty = true;
            if (!UITools.IsActive(this))
                return;
            if (current == null && onChange != null)
                Announce();
            Refresh();
        }
    }

    public override void Refresh()
    {
        UIWidget front = foreground;
        if (front == null)
        {
            base.Refresh();
            return;
        }
        dirty = false;
        float half = Mathf.ClampUnit(mHandleSize) * 0.5f;
        float centre = half + (1 - half * 2) * value;
        float lo = centre - half;
        float hi = centre + half;
        switch (direction)
        {
            case Direction.LeftToRight:
                front.drawRegion = new Vector4(lo, 0, hi, 1);
                break;
            case Direction.RightToLeft:
                front.drawRegion = new Vector4(1 - hi, 0, 1 - lo, 1);
                break;
            case Direction.BottomToTop:
                front.drawRegion = new Vector4(0, lo, 1, hi);
                break;
            default:
                front.drawRegion = new Vector4(0, 1 - hi, 1, 1 - lo);
                break;
        }
        if (thumb != null)
        {
            Vector4 d = front.drawingRect;
            Vector3 middle = new Vector3(Mathf.Lerp(d.x, d.z, 0.5f), Mathf.Lerp(d.y, d.w, 0.5f), 0);
            PlaceThumb(front.transform.TransformPoint(middle));
        }
    }

    // The value whose region is centred on the point; the current value when the region fills the bar.
    public override float LocalPointToValue(Vector2 local)
    {
        UIWidget front = foreground;
        if (front == null)
            return base.LocalPointToValue(local);
        float half = Mathf.ClampUnit(mHandleSize) * 0.5f;
        Vector3[] c = front.localCornerPoints;
        float lo, hi, p;
        if (horizontal)
        {
            lo = Mathf.Lerp(c[0].x, c[2].x, half);
            hi = Mathf.Lerp(c[0].x, c[2].x, 1 - half);
            p = local.x;
        }
        else
        {
            lo = Mathf.Lerp(c[0].y, c[1].y, half);
            hi = Mathf.Lerp(c[3].y, c[2].y, 1 - half);
            p = local.y;
        }
        float span = hi - lo;
        if (span == 0)
            return value;
        return reversed ? (hi - p) / span : (p - lo) / span;
    }

    protected override void ConvertLegacyFields()
    {
        if (legacyScrollDirection == LegacyDone)
            return;
        rawValue = legacyScrollValue;
        if (legacyScrollDirection == 0)
            direction = legacyInverted ? Direction.RightToLeft : Direction.LeftToRight;
        else
            direction = legacyInverted ? Direction.BottomToTop : Direction.TopToBottom;
        legacyScrollDirection = LegacyDone;
    }

    // A foreground with a collider of its own drags the bar as a thumb does.
    protected override void OnStarted()
    {
        base.OnStarted();
        UIWidget front = foreground;
        if (front == null || front.gameObject == gameObject)
            return;
        GameObject go = front.gameObject;
        if (go.GetComponent<Collider>() == null && go.GetComponent<Collider2D>() == null)
            return;
        UIInputHooks hooks = UIInputHooks.FindOrAdd(go);
        hooks.onPressed += OnForegroundPress;
        hooks.onDragDelta += OnForegroundDrag;
        front.fitColliderToSize = true;
    }
}

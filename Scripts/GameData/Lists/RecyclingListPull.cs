using System;
using System.Collections;
using NerraEngine;

// The motion of a list's content: a vertical strip's own y growing is Up, a horizontal strip's clip
// offset x growing is Left.
public enum ScrollDirection
{
    Up = 0,
    Down = 1,
    Left = 2,
    Right = 3,
    None = 4,
}

// The pull-to-refresh header of a vertical list, the press and direction tracking it needs, the spring
// back to the start and the animated scroll to an index.
public partial class RecyclingList
{
    public const int HeaderKind = -100;
    public const float AnimationDuration = 20;

    [NonSerialized]
    public Container HeaderSlot;
    // 0 idle, 1 pulling, 2 refresh requested and waiting for the list to settle.
    [NonSerialized]
    public int PullState;
    [NonSerialized]
    public bool RefreshTriggered;
    [NonSerialized]
    public bool HeaderShown;
    [NonSerialized]
    public bool Pressed;
    [NonSerialized]
    public float ScrollValue;
    [NonSerialized]
    public float PreviousScrollValue;
    [NonSerialized]
    public float ScrollDelta;
    [NonSerialized]
    public float DragWhilePressed;
    [NonSerialized]
    protected ScrollDirection direction = ScrollDirection.None;
    [NonSerialized]
    public UIPanelMover Spring;

    [NonSerialized]
    UIInputHooks.BoolHandler pressHandler;

    public ScrollDirection Direction
    {
        get { return direction; }
        protected set { direction = value; }
    }

    void Start()
    {
        HookPress();
    }

    void Update()
    {
        TrackDirection();
    }

    // The press notification is process-wide: a destroyed list leaves it.
    void OnDestroy()
    {
        if (pressHandler != null)
            UICamera.pressHook -= pressHandler;
        pressHandler = null;
    }

    public void HookPress()
    {
        if (pressHandler != null)
            return;
        pressHandler = OnGlobalPress;
        UICamera.pressHook += pressHandler;
    }

    public void OnGlobalPress(GameObject go, bool pressed)
    {
        Pressed = pressed;
        if (!pressed)
            DragWhilePressed = 0;
    }

    public void TrackDirection()
    {
        if (Panel == null || OwnTransform == null)
            return;
        PreviousScrollValue = ScrollValue;
        ScrollValue = ScrollAmount;
        ScrollDelta = ScrollValue - PreviousScrollValue;
        if (Pressed)
            DragWhilePressed += ScrollDelta;
        if (ScrollDelta < 0)
            Direction = Vertical ? ScrollDirection.Down : ScrollDirection.Right;
        else if (ScrollDelta > 0)
            Direction = Vertical ? ScrollDirection.Up : ScrollDirection.Left;
        else if (Mathf.Abs(ScrollDelta) == 0)
            Direction = ScrollDirection.None;
    }

    void DestroyHeader()
    {
        if (HeaderSlot == null)
            return;
        UITools.DestroySafely(HeaderSlot.Item);
        HeaderSlot = null;
    }

    public void EnsureHeaderSlot()
    {
        if (HeaderSlot != null || HeaderTemplate == null || OwnTransform == null)
            return;
        Container header = new Container(HeaderTemplate);
        if (header.Item == null)
            return;
        HeaderSlot = header;
        header.CalculateSize(true);
        header.StartY = -header.Height;
        header.EndY = 0;
        header.SetParent(OwnTransform);
        Vector4 clip = Clip;
        float softness = Panel != null ? Panel.clipSoftness.y : 0;
        header.Position = new Vector2(0, clip.y + clip.w / 2 + header.Height / 2 - header.LocalBounds.center.y - softness);
        header.ApplyPosition();
        header.SetScale(Vector3.one);
        header.Kind = HeaderKind;
    }

    // Once per layout, while pulling at the top: the header goes just above the first item.
    void PlaceHeader()
    {
        if (!PullHeaderEnabled || PullState != 1 || NextBefore != -1 || HeaderShown)
            return;
        EnsureHeaderSlot();
        if (HeaderSlot == null)
            return;
        Container first = GetFirstEntry();
        DebugLog("RecyclingList: header above " + first);
        Container header = HeaderSlot;
        header.Position = new Vector2(first.Position.x, first.Position.y + header.Height / 2 + first.Height / 2 -
            header.LocalBounds.center.y + first.LocalBounds.center.y);
        header.EndY = first.StartY;
        header.StartY = header.EndY - header.Height;
        header.ApplyPosition();
        HeaderShown = true;
    }

    int PullDistance()
    {
        return Mathf.RoundToInt(OwnTransform.localPosition.y - HeaderSlot.StartY);
    }

    public void UpdatePull()
    {
        if (!PullHeaderEnabled || Busy)
            return;
        DebugLog("RecyclingList: pull before " + NextBefore + " triggered " + RefreshTriggered + " direction " +
            Direction + " pressed " + Pressed);
        if (NextBefore == -1 && !RefreshTriggered && Direction == ScrollDirection.Down && Pressed)
            PullState = 1;
        if (PullState == 1)
        {
            if (Scroller != null)
                Scroller.dragStyle = UIScrollArea.DragStyle.MomentumAndSpring;
            if (OnPullDistance != null && HeaderSlot != null)
                OnPullDistance(PullDistance());
        }
        if (NextBefore == -1 && PullState == 1 && HeaderSlot != null && PullDistance() < 0 && !RefreshTriggered &&
            !Pressed)
        {
            Vector3 size = contentBounds.size;
            Vector3 c = contentBounds.center;
            size.x = Clip.z;
            size.y += HeaderSlot.Height;
            c.y += HeaderSlot.Height / 2;
            c.x = 0;
            contentBounds = new Bounds(c, size);
            RefreshTriggered = true;
            if (Scroller != null)
            {
                Scroller.ConstrainContent(false, false, true);
                Scroller.axes = UIScrollArea.Movement.Vertical;
            }
            PullState = 2;
            GameUtils.InvokeIfSet(OnRefreshRequested);
        }
        if (HeaderSlot != null && PullState == 2 && PullDistance() == 0 && OnHeaderSettled != null)
        {
            OnHeaderSettled();
            PullState = 0;
        }
    }

    public void SpringToStart()
    {
        Spring = GetComponent<UIPanelMover>();
        if (Spring == null)
            Spring = gameObject.AddComponent<UIPanelMover>();
        Spring.targetPosition = Vector3.zero;
        Spring.enabled = true;
    }

    public void AnimateToIndex(int target)
    {
        if (Source == null || OwnTransform == null || Panel == null)
            return;
        Vector3 start = OwnTransform.localPosition;
        Vector3 goal;
        if (target > NextBefore)
            goal = new Vector3(0, start.y + MeasureRange(NextBefore, target), 0);
        else
            goal = new Vector3(0, start.y - MeasureRange(target, NextBefore), 0);
        StartCoroutine(MoveTo(start, goal, AnimationDuration));
    }

    // t is tested before each step, so the last step may run with t a little above 1.
    IEnumerator MoveTo(Vector3 start, Vector3 goal, float duration)
    {
        float t = 0;
        while (t <= 1)
        {
            t += Time.deltaTime / duration;
            OwnTransform.localPosition = LerpVector(start, goal, EaseOutSine(0, 1, t));
            Panel.SetOffset(Panel.clipOffset.x, -OwnTransform.localPosition.y);
            yield return null;
        }
    }

    public static Vector3 LerpVector(Vector3 from, Vector3 to, float t)
    {
        return new Vector3(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t, from.z + (to.z - from.z) * t);
    }

    public static float EaseOutSine(float start, float end, float value)
    {
        return (end - start) * Mathf.Sin(value * 1.5707964f) + start;
    }

    public static float EaseInQuad(float start, float end, float value)
    {
        return (end - start) * value * value + start;
    }

    public static float EaseOutBounce(float start, float end, float value)
    {
        float c = end - start;
        if (value < 1 / 2.75f)
            return c * (7.5625f * value * value) + start;
        if (value < 2 / 2.75f)
        {
            float v = value - 1.5f / 2.75f;
            return c * (7.5625f * v * v + 0.75f) + start;
        }
        if (value < 2.5 / 2.75)
        {
            float v = value - 2.25f / 2.75f;
            return c * (7.5625f * v * v + 0.9375f) + start;
        }
        float u = value - 2.625f / 2.75f;
        return c * (7.5625f * u * u + 0.984375f) + start;
    }

    public static float EaseOutElastic(float start, float end, float value)
    {
        float c = end - start;
        if (value == 0)
            return start;
        if (value == 1)
            return start + c;
        const float p = 0.3f;
        float a = c;
        float s = p / 4;
        return a * Mathf.Pow(2, -10 * value) * Mathf.Sin((value - s) * (2 * (float)Math.PI) / p) + c + start;
    }

    public static float EaseSpring(float start, float end, float value)
    {
        float v = Mathf.ClampUnit(value);
        v = (Mathf.Sin(v * (float)Math.PI * (0.2f + 2.5f * v * v * v)) * Mathf.Pow(1f - v, 2.2f) + v) *
            (1f + 1.2f * (1f - v));
        return start + (end - start) * v;
    }
}

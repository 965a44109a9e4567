using System;
using System.Collections.Generic;
using System.Text;
using NerraEngine;
using Vintar.Common;

// Where a layout puts its first slot; every value of 3 or more is Offset.
public enum ListAlignment
{
    Start = 0,
    Center = 1,
    End = 2,
    Offset = 3,
}

// Shows the items of a source in one strip, vertical or horizontal, inside the clipping panel of its game
// object, keeping live only the slots that the visible area needs: as the panel's clip offset moves, slots
// that left the area are parked and the items entering it take parked slots of their kind (or new ones
// from the source). Edges grow downwards and rightwards from the top left of the visible area at scroll
// offset 0; the scroll amount is the own local y of a vertical strip and the clip offset x of a horizontal.
public partial class RecyclingList : MonoBehaviour
{
    public const string NoSourceText = "RecyclingList: no item source is set";
    public const string DumpSeparator = " | ";

    public GameObject HeaderTemplate;
    // 0 vertical, 1 horizontal.
    public int Axis = 1;
    public int SpacingY;
    public int SpacingX;
    public bool PullHeaderEnabled;
    // 0 normal strip, 1 endless ring.
    public int Mode;
    public bool WrapEnabled = true;
    // 0 measures every item at a layout; 1 measures the live slots and grows the content as items appear.
    public int BoundsMode;
    // Read by a linked drag panel: a list shorter than its view is then held at its top.
    public bool KeepAtTop;

    [NonSerialized]
    public Action OnLayoutDone;
    [NonSerialized]
    public Action OnRefreshRequested;
    [NonSerialized]
    public Action OnHeaderSettled;
    [NonSerialized]
    public Action<int> OnPullDistance;

    [NonSerialized]
    public Transform OwnTransform;
    [NonSerialized]
    public UIPanel Panel;
    [NonSerialized]
    public UIScrollArea Scroller;
    [NonSerialized]
    public ItemSource Source;
    [NonSerialized]
    public ContainerPool Pool;

    [NonSerialized]
    public int NextAfter;
    [NonSerialized]
    public int NextBefore;
    [NonSerialized]
    public Vector2 NextAfterPosition;
    [NonSerialized]
    public Vector2 NextBeforePosition;
    [NonSerialized]
    public Container LastRef;
    [NonSerialized]
    public Container FirstRef;
    [NonSerialized]
    public Container FirstCached;
    [NonSerialized]
    public Container LastCached;
    [NonSerialized]
    protected Bounds contentBounds;
    [NonSerialized]
    public float MeasuredHeight;
    [NonSerialized]
    public float MeasuredWidth;
    [NonSerialized]
    public int MaxIndexSeen;
    [NonSerialized]
    public int MinIndexSeen;
    [NonSerialized]
    public bool Busy;
    [NonSerialized]
    public bool Hooked;

    // Diagnostic lines are written only while this is false.
    public static bool Silent = true;

    public bool Vertical
    {
        get { return Axis != 1; }
    }

    public Bounds ContentBounds
    {
        get { return contentBounds; }
    }

    public List<Container> VisibleSlots()
    {
        return Pool != null ? Pool.Visible : null;
    }

    Vector4 Clip
    {
        get { return Panel != null ? Panel.baseClipRegion : Vector4.zero; }
    }

    float ScrollAmount
    {
        get { return Vertical ? OwnTransform.localPosition.y : Panel.clipOffset.x; }
    }

    Container First
    {
        get { return Pool.Visible.Count > 0 ? Pool.Visible[0] : null; }
    }

    Container Last
    {
        get { return Pool.Visible.Count > 0 ? Pool.Visible[Pool.Visible.Count - 1] : null; }
    }

    public void SetSource(ItemSource source)
    {
        if (Pool != null)
            Pool.DestroyAll();
        Source = source;
        Init();
        ScrollTo(0);
        if (Scroller != null)
            Scroller.SyncScrollIndicators(false);
    }

    public void Init()
    {
        if (Source != null)
        {
            if (Panel == null)
                Panel = GetComponent<UIPanel>();
            OwnTransform = transform;
            if (Scroller == null)
                Scroller = GetComponent<UIScrollArea>();
            if (Panel == null)
                Debug.LogError("RecyclingList: no panel on " + name, this);
            if (!Hooked)
            {
                Source.Changed = OnSourceChanged;
                if (Panel != null)
                    Panel.onClipMove = OnPanelMoved;
                Hooked = true;
            }
            Pool = new ContainerPool();
        }
        if (Scroller != null)
        {
            if (Scroller.horizontalBar != null)
                Scroller.horizontalBar.enabled = false;
            if (Scroller.verticalBar != null)
                Scroller.verticalBar.enabled = false;
            Scroller.axes = Axis == 1 ? UIScrollArea.Movement.Horizontal : UIScrollArea.Movement.Vertical;
        }
    }

    public void ScrollTo(int index)
    {
        ScrollToOffset(index, 0);
    }

    public void ScrollToOffset(int index, float offset)
    {
        ScrollToAligned(index, offset, ListAlignment.Offset);
    }

    public void ScrollToAligned(int index, ListAlignment alignment)
    {
        ScrollToAligned(index, 0, alignment);
    }

    void ScrollToAligned(int index, float offset, ListAlignment alignment)
    {
        if (Source == null)
        {
            Debug.LogError(NoSourceText, this);
            return;
        }
        int count = Source.Count();
        index = count > 0 ? Mathf.Clamp(index, 0, count - 1) : -1;
        Layout(index, offset, alignment);
        if (Scroller != null)
        {
            // The momentum setter also lets the scroller move again.
            Scroller.momentum = Vector3.zero;
        }
    }

    // The pooling kind of the item at the index.
    object KindOf(int index)
    {
        return ContainerPool.KindKey(Source.GetItem(index));
    }

    // The source's slot for the index, given a parked slot of its kind when there is one.
    Container SlotFor(int index)
    {
        Container parked = Pool.TakeParked(KindOf(index));
        object view = Source.CreateView(parked, index);
        Container slot = view as Container;
        if (slot == null && view != null)
            Debug.LogError("RecyclingList: the source's view for " + index + " is no slot", this);
        return slot;
    }

    void Place(Container slot)
    {
        slot.SetParent(Panel.transform);
        slot.SetScale(Vector3.one);
    }

    float EndEdge(Container slot)
    {
        return Vertical ? slot.EndY : slot.EndX;
    }

    float StartEdge(Container slot)
    {
        return Vertical ? slot.StartY : slot.StartX;
    }

    public void Layout(int index, float offset, ListAlignment alignment)
    {
        DestroyHeader();
        RefreshTriggered = false;
        HeaderShown = false;
        PullState = 0;
        Direction = ScrollDirection.None;
        ScrollValue = 0;
        PreviousScrollValue = 0;
        if (Source == null || Pool == null || Panel == null)
            return;
        int count = Source.Count();
        if (index >= count || index < 0 || count == 0)
            return;
        Busy = true;
        if (Scroller != null)
            Scroller.StopPanelMover();
        Pool.DestroyAll();
        OwnTransform.localPosition = Vector3.zero;
        Panel.SetOffset(0, 0);
        NextBefore = index;
        NextAfter = index;
        UpdateBounds(BoundsMode);

        Container slot = SlotFor(index);
        if (slot == null)
        {
            // Without its first slot the list would ignore every later move.
            Debug.LogError("RecyclingList: the source gives no slot for " + index + "; nothing is laid out", this);
            Busy = false;
        }
        else
        {
            LayOutFrom(index, offset, alignment, slot, count);
        }
        if (OnLayoutDone != null)
            OnLayoutDone();
        for (int i = 0; i < Pool.Visible.Count; ++i)
            Pool.Visible[i].ApplyPosition();
        DebugDump();
    }

    void LayOutFrom(int index, float offset, ListAlignment alignment, Container slot, int count)
    {
        Vector4 clip = Clip;
        float cx = clip.x, cy = clip.y, w = clip.z, h = clip.w;
        slot.SizeKnown = false;
        slot.CalculateSize(true);
        float width = slot.Width, height = slot.Height;
        float bx = slot.LocalBounds.center.x, by = slot.LocalBounds.center.y;
        float y = cy + h / 2 - height / 2 - by - offset;
        float x = width / 2 - w / 2 + cx + bx + offset;
        switch (alignment)
        {
            case ListAlignment.Start:
                y = cy + h / 2 - height / 2 - by;
                x = width / 2 - w / 2 + cx + bx;
                offset = 0;
                break;
            case ListAlignment.Center:
                x = 0;
                y = 0;
                offset = Vertical ? h / 2 - height / 2 : w / 2 - width / 2;
                break;
            case ListAlignment.End:
                y = cy - h / 2 + height / 2 - by;
                x = -width / 2 + w / 2 + cx + bx;
                offset = Vertical ? h - height : w - width;
                break;
        }
        if (Vertical)
            x = 0;
        else
            y = 0;
        slot.Position = new Vector2(x, y);
        if (Vertical)
        {
            slot.StartY = offset;
            slot.EndY = slot.StartY + height + SpacingY;
            slot.StartX = 0;
            slot.EndX = slot.StartX + width;
        }
        else
        {
            slot.StartY = 0;
            slot.EndY = height;
            slot.StartX = offset;
            slot.EndX = offset + width + SpacingX;
        }
        slot.Kind = KindOf(index);
        Place(slot);
        Vector3 centre = contentBounds.center;
        if (Vertical)
            centre.y -= offset;
        else
            centre.x += offset + bx;
        contentBounds.center = centre;
        NextBefore -= 1;
        NextAfter += 1;
        slot.DataIndex = index;
        if (Mode == 1)
        {
            if (NextBefore < 0)
                NextBefore = count - 1;
            if (NextAfter == count)
                NextAfter = 0;
        }
        slot.Id = Source.GetItemId(slot.DataIndex);
        Pool.Add(slot, true);

        FillEnd(count, Vertical ? h : w, Mode == 1);
        FillStart(count);

        // Re-anchoring measures and places on the vertical axis; a horizontal strip keeps its layout.
        if (Mode != 1 && Vertical)
        {
            if (NextAfter == count && Last.EndY < h)
                AnchorAtBottom(count, cy, h);
            if (NextBefore < 0 && First.StartY > 0)
                AnchorAtTop(count, cy, h);
        }

        FirstCached = First;
        LastCached = Last;
        MaxIndexSeen = NextAfter;
        MinIndexSeen = NextBefore;
        Busy = false;
        if (BoundsMode == 1)
        {
            UpdateBounds(1);
            Vector3 c = contentBounds.center;
            if (Vertical)
                c.y -= First.StartY;
            else
                c.x += First.StartX;
            contentBounds.center = c;
        }
    }

    // Layout-time fill towards the end; a missing slot or one that covers nothing ends it.
    void FillEnd(int count, float extent, bool wrap)
    {
        while (NextAfter < count && EndEdge(Last) < extent)
        {
            Container next = SlotFor(NextAfter);
            if (next == null)
                break;
            float before = EndEdge(Last);
            Append(NextAfter, next, false);
            if (wrap && NextAfter == count)
                NextAfter = 0;
            if (EndEdge(Last) <= before)
                break;
        }
    }

    void FillStart(int count)
    {
        while (NextBefore >= 0 && StartEdge(First) > 0)
        {
            Container next = SlotFor(NextBefore);
            if (next == null)
                break;
            float before = StartEdge(First);
            Prepend(NextBefore, next, false);
            if (Mode == 1 && NextBefore < 0)
                NextBefore = count - 1;
            if (StartEdge(First) >= before)
                break;
        }
    }

    // Steps a slot through the anchoring shared by both re-anchors.
    Container Reanchor(int index, float y)
    {
        Container slot = SlotFor(index);
        if (slot == null)
            return null;
        slot.SizeKnown = false;
        slot.CalculateSize(true);
        slot.DataIndex = index;
        slot.Position = new Vector2(slot.Position.x, y);
        return slot;
    }

    void AnchorAtBottom(int count, float cy, float h)
    {
        DebugLog("RecyclingList: the data ended above the bottom; anchoring the last item there");
        Container last = Last;
        float oldY = last.Position.y;
        float newY = -h / 2 + last.Height / 2 - last.LocalBounds.center.y + cy;
        List<Container> shown = new List<Container>(Pool.Visible);
        int before = NextBefore, after = NextAfter;
        Pool.ParkAllVisible();
        NextBefore = NextAfter = count - 1;
        Container slot = Reanchor(count - 1, newY);
        if (slot == null)
        {
            Unpark(shown);
            NextBefore = before;
            NextAfter = after;
            return;
        }
        slot.EndY = h;
        slot.StartY = slot.EndY - slot.Height;
        slot.Kind = KindOf(count - 1);
        Place(slot);
        slot.Id = Source.GetItemId(count - 1);
        Pool.Add(slot, true);
        NextBefore -= 1;
        NextAfter += 1;
        FillStart(count);
        Vector3 c = contentBounds.center;
        c.y -= oldY - newY;
        contentBounds.center = c;
    }

    void AnchorAtTop(int count, float cy, float h)
    {
        DebugLog("RecyclingList: index 0 starts below the top; anchoring it there");
        Container first = First;
        float oldY = first.Position.y;
        float newY = h / 2 + cy - first.Height / 2 - first.LocalBounds.center.y;
        List<Container> shown = new List<Container>(Pool.Visible);
        int before = NextBefore, after = NextAfter;
        Pool.ParkAllVisible();
        NextBefore = NextAfter = 0;
        Container slot = Reanchor(0, newY);
        if (slot == null)
        {
            Unpark(shown);
            NextBefore = before;
            NextAfter = after;
            return;
        }
        slot.EndY = slot.Height;
        slot.StartY = 0;
        slot.Kind = KindOf(0);
        Place(slot);
        Pool.Add(slot, true);
        slot.Id = Source.GetItemId(0);
        NextBefore -= 1;
        NextAfter += 1;
        FillEnd(count, h, Mode == 1 && WrapEnabled);
        Vector3 c = contentBounds.center;
        c.y -= oldY - newY;
        contentBounds.center = c;
    }

    // A re-anchor without its slot shows the slots it had parked again, as they were.
    void Unpark(List<Container> shown)
    {
        for (int i = 0; i < shown.Count; ++i)
        {
            List<Container> parked;
            if (Pool.Parked.TryGetValue(ContainerPool.KindKey(shown[i].Kind), out parked))
                parked.Remove(shown[i]);
            Pool.Add(shown[i], true);
        }
    }

    void Prepare(int index, Container slot, bool measureFirst)
    {
        slot.DataIndex = index;
        slot.Id = Source.GetItemId(index);
        slot.Kind = KindOf(index);
        if (measureFirst)
            slot.CalculateSize(true);
        Place(slot);
        if (!measureFirst)
            slot.CalculateSize(true);
    }

    public void Append(int index, Container slot, bool apply)
    {
        Prepare(index, slot, false);
        float x = NextAfterPosition.x, y = NextAfterPosition.y;
        Container anchor = Last;
        if (anchor != null)
        {
            LastRef = anchor;
            NextAfterPosition = anchor.Position;
            float ax = anchor.LocalBounds.center.x, ay = anchor.LocalBounds.center.y;
            float bx = slot.LocalBounds.center.x, by = slot.LocalBounds.center.y;
            x = anchor.Position.x + (slot.Width / 2 + anchor.Width / 2 + SpacingX + ax - bx);
            y = anchor.Position.y - (slot.Height / 2 + anchor.Height / 2 + SpacingY - ay + by);
            slot.StartY = anchor.EndY;
            slot.EndY = slot.StartY + slot.Height + SpacingY;
            slot.StartX = anchor.EndX;
            slot.EndX = slot.StartX + slot.Width + SpacingX;
            NextAfterPosition = new Vector2(x, y);
        }
        Finish(slot, x, y, true, apply);
        NextAfter += 1;
    }

    public void Prepend(int index, Container slot, bool apply)
    {
        Prepare(index, slot, true);
        float x = NextBeforePosition.x, y = NextBeforePosition.y;
        Container anchor = First;
        if (anchor != null)
        {
            FirstRef = anchor;
            NextBeforePosition = anchor.Position;
            float ax = anchor.LocalBounds.center.x, ay = anchor.LocalBounds.center.y;
            float bx = slot.LocalBounds.center.x, by = slot.LocalBounds.center.y;
            x = anchor.Position.x - (slot.Width / 2 + anchor.Width / 2 + SpacingX + bx - ax);
            y = anchor.Position.y + (slot.Height / 2 + anchor.Height / 2 + SpacingY - by + ay);
            slot.EndY = anchor.StartY;
            slot.StartY = slot.EndY - slot.Height - SpacingY;
            slot.EndX = anchor.StartX;
            slot.StartX = slot.EndX - slot.Width - SpacingX;
            NextBeforePosition = new Vector2(x, y);
        }
        Finish(slot, x, y, false, apply);
        NextBefore -= 1;
    }

    void Finish(Container slot, float x, float y, bool atEnd, bool apply)
    {
        if (Vertical)
            x = 0;
        else
            y = 0;
        slot.Position = new Vector2(x, y);
        Pool.Add(slot, atEnd);
        if (apply)
            slot.ApplyPosition();
    }

    public Container GetFirstEntry()
    {
        if (Pool != null && Pool.Visible.Count > 0)
            FirstCached = Pool.Visible[0];
        return FirstCached;
    }

    public Container GetLastEntry()
    {
        if (Pool != null && Pool.Visible.Count > 0)
            LastCached = Pool.Visible[Pool.Visible.Count - 1];
        return LastCached;
    }

    public void Reset()
    {
        if (Scroller != null)
            Scroller.StopPanelMover();
        NextAfter = 0;
        NextBefore = 0;
        NextAfterPosition = Vector2.zero;
        NextBeforePosition = Vector2.zero;
        if (OwnTransform != null)
            OwnTransform.localPosition = Vector3.zero;
        if (Panel != null)
            Panel.SetOffset(0, 0);
        if (Pool != null)
            Pool.DestroyAll();
    }

    public void OnSourceChanged()
    {
        Busy = true;
        HeaderShown = false;
        if (Source == null || Source.Count() == 0)
            Reset();
        else
            ScrollTo(0);
        if (Scroller != null)
            Scroller.SyncScrollIndicators(false);
        if (OwnTransform != null)
            OwnTransform.localPosition = Vector3.zero;
        if (Panel != null)
            Panel.SetOffset(0, 0);
        Busy = false;
    }

    public void OnPanelMoved(UIPanel moved)
    {
        if (Busy || Source == null || Pool == null || Pool.Visible.Count == 0)
            return;
        int count = Source.Count();
        RecycleHeadFillTail(count);
        RecycleTailFillHead(count);
        UpdatePull();
        if (Mode == 1)
        {
            Vector3 c = contentBounds.center;
            if (Vertical)
                c.y = Panel.clipOffset.y;
            else
                c.x = Panel.clipOffset.x;
            contentBounds.center = c;
        }
    }

    void RecycleHeadFillTail(int count)
    {
        while (Pool.Visible.Count > 1 && IsOutsideView(First))
        {
            Container gone = First;
            NextBefore = gone.DataIndex;
            Pool.TakeAt(0);
            GameUtils.InvokeIfSet(gone.OnRecycled);
            Pool.Park(gone);
            FirstRef = First;
            NextBeforePosition = FirstRef.Position;
        }
        while (NeedsMoreAtEnd(Last) && NextAfter < count)
        {
            Container next = SlotFor(NextAfter);
            if (next == null)
                break;
            Append(NextAfter, next, true);
            if (NextAfter > MaxIndexSeen)
            {
                if (BoundsMode == 1)
                    GrowAtEnd(next, NextAfter == count);
                MaxIndexSeen = NextAfter;
            }
        }
        if (Mode == 1 && WrapEnabled && NextAfter == count)
            NextAfter = 0;
    }

    void RecycleTailFillHead(int count)
    {
        while (Pool.Visible.Count > 1 && IsOutsideView(Last))
        {
            Container gone = Last;
            NextAfter = gone.DataIndex;
            Pool.TakeAt(Pool.Visible.Count - 1);
            GameUtils.InvokeIfSet(gone.OnRecycled);
            Pool.Park(gone);
            LastRef = Last;
            NextAfterPosition = LastRef.Position;
        }
        while (NeedsMoreAtStart(First) && NextBefore >= 0 && !IsHeader(First))
        {
            Container next = SlotFor(NextBefore);
            if (next == null)
                break;
            Prepend(NextBefore, next, true);
            if (NextBefore < MinIndexSeen)
            {
                if (BoundsMode == 1)
                    GrowAtStart(next);
                MinIndexSeen = NextBefore;
            }
        }
        if (Mode == 1 && WrapEnabled && NextBefore < 0)
            NextBefore = count - 1;
        PlaceHeader();
    }

    static bool IsHeader(Container slot)
    {
        return Equals(slot.Kind, HeaderKind);
    }

    void GrowAtEnd(Container slot, bool lastItem)
    {
        Vector3 size = contentBounds.size;
        Vector3 c = contentBounds.center;
        if (Vertical)
        {
            float grow = lastItem ? slot.Height : slot.Height + SpacingY;
            size.y += grow;
            c.y -= grow / 2;
        }
        else
        {
            float grow = lastItem ? slot.Width : slot.Width + SpacingX;
            size.x += grow;
            c.x += grow / 2;
        }
        contentBounds = new Bounds(c, size);
    }

    void GrowAtStart(Container slot)
    {
        Vector3 size = contentBounds.size;
        Vector3 c = contentBounds.center;
        if (Vertical)
        {
            size.y += slot.Height + SpacingY;
            c.y += (slot.Height + SpacingY) / 2;
        }
        else
        {
            size.x += slot.Width + SpacingX;
            c.x -= (slot.Width + SpacingX) / 2;
        }
        contentBounds = new Bounds(c, size);
    }

    public bool IsOutsideView(Container slot)
    {
        float s = ScrollAmount;
        Vector4 clip = Clip;
        if (Vertical)
            return slot.EndY < s || s + clip.w - slot.LocalBounds.center.y < slot.StartY;
        return slot.EndX < s || s + clip.z - slot.LocalBounds.center.x < slot.StartX;
    }

    public bool NeedsMoreAtEnd(Container last)
    {
        float s = ScrollAmount;
        return Vertical ? last.EndY < s + Clip.w : last.EndX < s + Clip.z;
    }

    public bool NeedsMoreAtStart(Container first)
    {
        float s = ScrollAmount;
        return Vertical ? s < first.StartY : s < first.StartX;
    }

    public void UpdateBounds(int mode)
    {
        Vector4 clip = Clip;
        float cx = clip.x, cy = clip.y, w = clip.z, h = clip.w;
        if (mode == 0)
        {
            if (Mode == 1)
            {
                contentBounds = new Bounds(Vector3.zero, Vertical ? new Vector3(w, 3 * h, 0) : new Vector3(3 * w, h, 0));
                return;
            }
            if (Pool == null || Source == null)
            {
                contentBounds = new Bounds(Vector3.zero, Vector3.zero);
                return;
            }
            int count = Source.Count();
            float sum = 0, before = 0, depth = 0;
            bool measureBefore = NextBefore >= 0 && NextBefore < count;
            for (int i = 0; i < count; ++i)
            {
                Container slot = SlotFor(i);
                if (slot == null)
                    continue;
                slot.Kind = KindOf(i);
                slot.CalculateSize(true);
                Place(slot);
                float extent = Vertical ? slot.Height + SpacingY : slot.Width + SpacingX;
                sum += extent;
                if (measureBefore && i < NextBefore)
                    before += extent;
                depth += slot.LocalBounds.size.z;
                Pool.Park(slot);
            }
            Vector3 size, centre;
            if (Vertical)
            {
                size = new Vector3(w, sum - SpacingY, depth);
                centre = new Vector3(cx, -sum / 2 + h / 2 + before + SpacingY / 2f, 0);
            }
            else
            {
                size = new Vector3(sum - SpacingX, h, depth);
                centre = new Vector3(sum / 2 - w / 2 - before + cx - SpacingX / 2f, cy, 0);
            }
            MeasuredHeight = size.y;
            MeasuredWidth = size.x;
            if (Vertical && PullHeaderEnabled && size.y < h)
            {
                size = new Vector3(w, 2 * h, depth);
                centre = new Vector3(cx, -h / 2 + before, 0);
            }
            contentBounds = new Bounds(centre, size);
        }
        else if (mode == 1)
        {
            float sum = 0;
            List<Container> shown = Pool != null ? Pool.Visible : new List<Container>();
            for (int i = 0; i < shown.Count; ++i)
                sum += Vertical ? shown[i].Height + SpacingY : shown[i].Width + SpacingX;
            if (Vertical)
                contentBounds = new Bounds(new Vector3(0, -sum / 2 + h / 2 + cy, 0), new Vector3(w, sum, 0));
            else
                contentBounds = new Bounds(new Vector3(sum / 2 - w / 2 + cx, 0, 0), new Vector3(sum, h, 0));
        }
        else
        {
            throw new ArgumentOutOfRangeException("mode", mode, "RecyclingList: the bounds mode is 0 or 1");
        }
    }

    // The vertical extent of the items first..last, each with one spacing; indexes outside the data count
    // nothing.
    public float MeasureRange(int first, int last)
    {
        if (Source == null || Pool == null)
            return 0;
        int count = Source.Count();
        float sum = 0;
        for (int i = Math.Max(first, 0); i <= last && i < count; ++i)
        {
            Container slot = SlotFor(i);
            if (slot == null)
                continue;
            slot.Kind = KindOf(i);
            slot.CalculateSize(true);
            Place(slot);
            sum += slot.Height + SpacingY;
            Pool.Park(slot);
        }
        return sum;
    }

    public void AdjustBoundsForSlot(Container slot, bool grow)
    {
        if (slot == null || !Vertical)
            return;
        Vector3 size = contentBounds.size;
        Vector3 c = contentBounds.center;
        size.x = Clip.z;
        c.x = 0;
        if (grow)
        {
            size.y += slot.Height + SpacingY;
            c.y += slot.Height / 2 + SpacingY / 2f;
        }
        else
        {
            size.y -= slot.Height + SpacingY;
            c.y -= slot.Height / 2;
        }
        contentBounds = new Bounds(c, size);
    }

    public void DebugLog(string text)
    {
        if (!Silent)
            Debug.Log(text, this);
    }

    public void DebugDump()
    {
        if (Silent || Pool == null)
            return;
        StringBuilder dump = new StringBuilder();
        for (int i = 0; i < Pool.Visible.Count; ++i)
            dump.Append(Pool.Visible[i]).Append(DumpSeparator);
        DebugLog(dump.ToString());
    }
}

using System;
using System.Collections.Generic;
using NerraEngine;

// The element that owns and draws a group of widgets: every widget belongs to the nearest panel at or above
// its object. The panel keeps its widgets in drawing order, groups runs of widgets that share material,
// texture and shader into render batches and refills only the batches whose widgets changed; it may clip
// its content to a rectangle.
public class UIPanel : UIElement
{
    public enum PanelClipping
    {
        None = 0,
        // Clipped through a mask texture.
        MaskTexture = 1,
        // Clipped to the clip region with soft edges of clipSoftness pixels.
        SoftEdges = 3,
        // The clip region only constrains dragged content; nothing is clipped.
        ConstrainOnly = 4,
    }

    public enum RenderQueueMode
    {
        // The panels' batches take consecutive queues from 3000 in panel order.
        Automatic = 0,
        // The batches count up from the panel's startRenderQueue.
        FromStart = 1,
        // Every batch takes the panel's startRenderQueue.
        SameForAll = 2,
    }

    public delegate void ClipMoved(UIPanel panel);

    // Raised at the end of an update in which some widget was rebuilt.
    [NonSerialized]
    public Action onGeometryUpdated;

    // The panel's widgets in drawing order.
    [NonSerialized]
    public readonly List<UIWidget> widgets = new List<UIWidget>();

    // The batches drawing the panel, in drawing order.
    [NonSerialized]
    public readonly List<UIRenderBatch> drawBatches = new List<UIRenderBatch>();

    [NonSerialized]
    public ClipMoved onClipMove;

    // The mask of MaskTexture clipping: its alpha over the clip region.
    [SerializeField]
    private Texture mClipTexture;

    [NonSerialized]
    private UIPanel mParentPanel;

    // The render hooks of the widgets of the batch being filled.
    [NonSerialized]
    private UIRenderBatch.RenderCallback pendingBatchRender;

    // Batches also take a normal and a tangent per vertex, for lit shaders.
    public bool writeNormals;

    // The widgets never move: they skip their movement check.
    public bool staticWidgets;

    // Keep culling widgets while the clip region moves.
    public bool cullWhileScrolling = true;

    // The batches of a non-clipping panel are never culled by the engine.
    public bool alwaysVisibleBatches;

    // Corners and sides of a non-clipping panel are offset by its world position.
    public bool anchorsIncludePosition;

    // With SoftEdges the constrain area shrinks by the softness.
    public bool padBySoftness = true;

    public RenderQueueMode renderQueueMode = RenderQueueMode.Automatic;

    public int startRenderQueue = 3000;

    // World to panel space, once a frame.
    [NonSerialized]
    public Matrix4x4 worldToLocal = Matrix4x4.identity;

    // The clip rectangle as the batches take it: centre x, y and half width, half height.
    [NonSerialized]
    public Vector4 batchClipRange = new Vector4(0, 0, 1, 1);

    [SerializeField]
    private float mAlpha = 1;

    [SerializeField]
    private PanelClipping mClipping = PanelClipping.None;

    // Centre x, centre y, width, height in the panel's space.
    [SerializeField]
    private Vector4 mClipRegion = new Vector4(0, 0, 300, 200);

    [SerializeField]
    private Vector2 mClipSoftness = new Vector2(4, 4);

    [SerializeField]
    private int mDepth;

    [SerializeField]
    private int mSortingOrder;

    // The next update rebuilds every batch from scratch.
    [NonSerialized]
    public bool rebuildAll;

    // Every widget's visibility is worked out again at the next update.
    [NonSerialized]
    public bool visibilityDirty;

    // Added to the clip region's centre by scrolling.
    [SerializeField]
    private Vector2 mClipOffset;

    // Real time until which the clip region counts as moving.
    [NonSerialized]
    public float clipMoveTime;

    [NonSerialized]
    public float lastUpdateTime;

    [NonSerialized]
    private int matrixFrame = -1;

    [NonSerialized]
    private int alphaFrame;

    [NonSerialized]
    private int lastLayer = -1;

    // The visible area in the panel's space.
    [NonSerialized]
    private Vector2 clipMin;

    [NonSerialized]
    private Vector2 clipMax;

    [NonSerialized]
    private bool mHalfPixelOffset;

    [NonSerialized]
    public bool widgetsUnsorted;

    // The scroll area on the panel's object syncs its bars at the next update.
    [NonSerialized]
    public bool scrollAreaDirty;

    [NonSerialized]
    private bool forcedVisible;

    // The enabled, initialised panels, kept in ComparePanels order.
    public static readonly List<UIPanel> allPanels = new List<UIPanel>();

    // The frame in which the panels were last updated.
    public static int lastUpdateFrame = -1;

    // The one result array of the panels' corner queries.
    private static readonly Vector3[] cornerBuffer = new Vector3[4];

    // What the device version names on the platforms that need the half-pixel offset.
    private const string HalfPixelDeviceName = "Direct3D";

    public override float alpha
    {
        set
        {
            float clamped = Mathf.ClampUnit(value);
            if (mAlpha != clamped)
            {
                alphaFrame = -1;
                visibilityDirty = true;
                mAlpha = clamped;
                SetDirty();
            }
        }
        get { return mAlpha; }
    }

    public int depth
    {
        get { return mDepth; }
        set { SetDepth(value); }
    }

    public void SetDepth(int value)
    {
        if (mDepth == value)
            return;
        mDepth = value;
        allPanels.Sort(ComparePanels);
    }

    public int sortingOrder
    {
        get { return mSortingOrder; }
        set { SetSortingOrder(value); }
    }

    public void SetSortingOrder(int value)
    {
        if (mSortingOrder == value)
            return;
        mSortingOrder = value;
        UpdateBatches();
    }

    public PanelClipping clipping
    {
        get { return mClipping; }
        set { SetClipping(value); }
    }

    public void SetClipping(PanelClipping value)
    {
        if (mClipping == value)
            return;
        visibilityDirty = true;
        mClipping = value;
        matrixFrame = -1;
    }

    public Texture clipTexture
    {
        get { return mClipTexture; }
        set
        {
            if (mClipTexture != value)
                mClipTexture = value;
        }
    }

    public Vector2 clipSoftness
    {
        get { return mClipSoftness; }
        set
        {
            if (mClipSoftness != value)
                mClipSoftness = value;
        }
    }

    public Vector4 baseClipRegion
    {
        get { return mClipRegion; }
        set { SetClipRegion(value); }
    }

    public Vector4 clipRegion
    {
        get { return mClipRegion; }
        set { SetClipRegion(value); }
    }

    public Vector2 clipOffset
    {
        get { return mClipOffset; }
    }

    public UIPanel parentPanel
    {
        get { return mParentPanel; }
    }

    public bool halfPixelOffset
    {
        get { return mHalfPixelOffset; }
    }

    // The mask and soft-edge modes clip; the others do not.
    public bool hasClipping
    {
        get { return mClipping == PanelClipping.MaskTexture || mClipping == PanelClipping.SoftEdges; }
    }

    // Some panel from this one up the parent chain clips.
    public bool hasCumulativeClipping
    {
        get { return GetClipCount() != 0; }
    }

    public bool usesOrthographicCamera
    {
        get
        {
            Camera camera = GetAnchorCamera();
            return camera != null && camera.orthographic;
        }
    }

    // One more than the largest depth of the panels; 0 without panels.
    public static int nextUnusedDepth
    {
        get
        {
            if (allPanels.Count == 0)
                return 0;
            int largest = int.MinValue;
            for (int i = 0; i < allPanels.Count; ++i)
                largest = Mathf.Max(largest, allPanels[i].mDepth);
            return largest + 1;
        }
    }

    // A clipping panel is laid out by its clip region; one without clipping has no rectangle to anchor.
    public override bool acceptsAnchors
    {
        get { return mClipping != PanelClipping.None; }
    }

    // How many panels from this one up the parent panels clip.
    public int GetClipCount()
    {
        int count = 0;
        for (UIPanel each = this; each != null; each = each.mParentPanel)
        {
            if (each.hasClipping)
                ++count;
        }
        return count;
    }

    // 0 for one panel or a missing one; else the smaller depth first, then the smaller instance id.
    public static int ComparePanels(UIPanel a, UIPanel b)
    {
        if (a == b || a == null || b == null)
            return 0;
        if (a.mDepth < b.mDepth)
            return -1;
        if (a.mDepth > b.mDepth)
            return 1;
        return a.GetInstanceID() < b.GetInstanceID() ? -1 : 1;
    }

    // Whether the widget's panel is this one or a panel below it reached through clipping panels.
    public bool Affects(UIWidget widget)
    {
        if (widget == null)
            return false;
        UIPanel target = widget.panel;
        if (target == null)
            return false;
        for (UIPanel p = this; p != null; p = p.mParentPanel)
        {
            if (p == target)
                return true;
            if (!p.hasCumulativeClipping)
                return false;
        }
        return false;
    }

    // Every batch is refilled and the element tree flagged.
    public void SetDirty()
    {
        for (int i = 0; i < drawBatches.Count; ++i)
            drawBatches[i].panelDirty = true;
        FlagChanged(true);
    }

    public void RebuildAllBatches()
    {
        rebuildAll = true;
    }

    // Updates every panel at once.
    public void Refresh()
    {
        rebuildAll = true;
        lastUpdateFrame = -1;
        if (allPanels.Count > 0)
            allPanels[0].UpdateAll();
    }

    public static UIPanel Find(Transform transform)
    {
        return Find(transform, false, -1);
    }

    public static UIPanel Find(Transform transform, bool createWhenMissing)
    {
        return Find(transform, createWhenMissing, -1);
    }

    // The panel on the transform or its nearest ancestor. When there is none and creation is asked, the
    // hierarchy goes under a UI root's panel (the root made when there is none).
    public static UIPanel Find(Transform transform, bool createWhenMissing, int layer)
    {
        if (transform == null)
            return null;
        UIPanel found = UITools.FindUpwards<UIPanel>(transform);
        if (found != null || !createWhenMissing)
            return found;
        return UITools.CreateUIRoot(transform, false, layer);
    }

    // Inserts the widget after every widget that does not draw after it, then finds it a batch.
    public void AddWidget(UIWidget widget)
    {
        scrollAreaDirty = true;
        if (widgets.Count == 0)
        {
            widgets.Add(widget);
        }
        else if (widgetsUnsorted)
        {
            widgets.Add(widget);
            SortWidgets();
        }
        else if (UIWidget.CompareWithinPanel(widget, widgets[0]) == -1)
        {
            widgets.Insert(0, widget);
        }
        else
        {
            int i = widgets.Count;
            while (i > 0 && UIWidget.CompareWithinPanel(widget, widgets[i - 1]) == -1)
                --i;
            widgets.Insert(i, widget);
        }
        FindBatch(widget);
    }

    // A widget that bounded its batch's depth range asks for a full rebuild; its batch is refilled.
    public void RemoveWidget(UIWidget widget)
    {
        if (!widgets.Remove(widget))
            return;
        UIRenderBatch batch = widget.drawBatch;
        if (batch != null)
        {
            if (widget.depth == batch.minDepth || widget.depth == batch.maxDepth)
                rebuildAll = true;
            batch.panelDirty = true;
            widget.drawBatch = null;
        }
    }

    // A stable sort by the widgets' order within a panel.
    public void SortWidgets()
    {
        widgetsUnsorted = false;
        for (int i = 1; i < widgets.Count; ++i)
        {
            UIWidget moving = widgets[i];
            int j = i;
            while (j > 0 && UIWidget.CompareWithinPanel(widgets[j - 1], moving) > 0)
            {
                widgets[j] = widgets[j - 1];
                --j;
            }
            widgets[j] = moving;
        }
    }

    // The nearest panel above the panel's own object.
    private void FindParentPanel()
    {
        Transform above = GetCachedTransform().parent;
        mParentPanel = above != null ? UITools.FindUpwards<UIPanel>(above) : null;
    }

    public override float ComputeCumulativeAlpha(int frame)
    {
        if (alphaFrame != frame)
        {
            alphaFrame = frame;
            UIElement above = GetParent();
            cumulativeAlpha = above != null ? mAlpha * above.ComputeCumulativeAlpha(frame) : mAlpha;
        }
        return cumulativeAlpha;
    }

    public override void FlagChanged(bool includeChildren)
    {
        alphaFrame = -1;
        base.FlagChanged(includeChildren);
    }

    // Clipping region, offset and visible area.

    // Stores a region that differs from the current one by more than 0.001 in some component.
    public void SetClipRegion(Vector4 region)
    {
        if (Mathf.Abs(region.x - mClipRegion.x) <= 0.001f && Mathf.Abs(region.y - mClipRegion.y) <= 0.001f &&
            Mathf.Abs(region.z - mClipRegion.z) <= 0.001f && Mathf.Abs(region.w - mClipRegion.w) <= 0.001f)
            return;
        visibilityDirty = true;
        MarkClipMoving();
        mClipRegion = region;
        matrixFrame = -1;
        UIScrollArea area = GetComponent<UIScrollArea>();
        if (area != null)
            area.RefreshContentPosition();
        if (onClipMove != null)
            onClipMove(this);
    }

    // The first move lies in the past; later ones keep culling off for 0.15 s of real time.
    private void MarkClipMoving()
    {
        clipMoveTime = clipMoveTime == 0 ? 0.001f : UIRealTime.GetTime() + 0.15f;
    }

    public void SetOffset(float x, float y)
    {
        if (Mathf.Abs(mClipOffset.x - x) > 0.001f || Mathf.Abs(mClipOffset.y - y) > 0.001f)
        {
            mClipOffset = new Vector2(x, y);
            InvalidateClipping();
            if (onClipMove != null)
                onClipMove(this);
        }
    }

    // Visibility is worked out again here and in every panel below.
    public void InvalidateClipping()
    {
        visibilityDirty = true;
        matrixFrame = -1;
        MarkClipMoving();
        for (int i = 0; i < allPanels.Count; ++i)
        {
            UIPanel child = allPanels[i];
            if (child != this && child.mParentPanel == this)
                child.InvalidateClipping();
        }
    }

    // Centre (moved by the clip offset) and size of the visible area in the panel's space.
    public Vector4 GetFinalClipRegion()
    {
        Vector2 size = GetViewSize();
        if (mClipping != PanelClipping.None)
            return new Vector4(mClipRegion.x + mClipOffset.x, mClipRegion.y + mClipOffset.y, size.x, size.y);
        return new Vector4(0, 0, size.x, size.y);
    }

    // The clip region's size with clipping, else the screen's.
    public Vector2 GetViewSize()
    {
        if (mClipping != PanelClipping.None)
            return new Vector2(mClipRegion.z, mClipRegion.w);
        return UITools.screenPixelSize;
    }

    public float GetWidth()
    {
        return GetViewSize().x;
    }

    public float GetHeight()
    {
        return GetViewSize().y;
    }

    // The screen in UI pixels of the panel's root.
    public Vector2 GetWindowSize()
    {
        Vector2 size = UITools.screenPixelSize;
        UIScaleRoot scaleRoot = FindScaleRoot();
        if (scaleRoot != null)
            size *= scaleRoot.GetPixelSizeAdjustment(Mathf.RoundToInt(size.y));
        return size;
    }

    public Vector3 GetBatchOffset()
    {
        Camera camera = GetAnchorCamera();
        if (!mHalfPixelOffset || camera == null || !camera.orthographic)
            return Vector3.zero;
        float k = (1 / GetWindowSize().y) / camera.orthographicSize;
        return new Vector3(-k, k, 0);
    }

    public void UpdateTransformMatrix()
    {
        int frame = Time.frameCount;
        if (matrixFrame == frame)
            return;
        matrixFrame = frame;
        worldToLocal = GetCachedTransform().worldToLocalMatrix;
        Vector2 half = GetViewSize() * 0.5f;
        Vector2 centre = new Vector2(mClipOffset.x + mClipRegion.x, mClipOffset.y + mClipRegion.y);
        clipMin = centre - half;
        clipMax = centre + half;
    }

    // Whether the rectangle of four world points overlaps the visible area (edges included).
    public bool IsVisible(Vector3 a, Vector3 b, Vector3 c, Vector3 d)
    {
        UpdateTransformMatrix();
        a = worldToLocal.MultiplyPointAffine(a);
        b = worldToLocal.MultiplyPointAffine(b);
        c = worldToLocal.MultiplyPointAffine(c);
        d = worldToLocal.MultiplyPointAffine(d);
        float minX = Mathf.Min(Mathf.Min(a.x, b.x), Mathf.Min(c.x, d.x));
        float maxX = Mathf.Max(Mathf.Max(a.x, b.x), Mathf.Max(c.x, d.x));
        float minY = Mathf.Min(Mathf.Min(a.y, b.y), Mathf.Min(c.y, d.y));
        float maxY = Mathf.Max(Mathf.Max(a.y, b.y), Mathf.Max(c.y, d.y));
        return !(maxX < clipMin.x || maxY < clipMin.y || minX > clipMax.x || minY > clipMax.y);
    }

    public bool IsVisible(Vector3 worldPoint)
    {
        if (mAlpha < 0.001f)
            return false;
        if (mClipping == PanelClipping.None || mClipping == PanelClipping.ConstrainOnly)
            return true;
        UpdateTransformMatrix();
        Vector3 p = worldToLocal.MultiplyPointAffine(worldPoint);
        return p.x >= clipMin.x && p.x <= clipMax.x && p.y >= clipMin.y && p.y <= clipMax.y;
    }

    // The widget's corners against every clipping panel up the chain (every panel for a widget hidden
    // off screen).
    public bool IsVisible(UIWidget widget)
    {
        Vector3[] corners = null;
        Vector3 a = Vector3.zero, b = a, c = a, d = a;
        for (UIPanel p = this; p != null; p = p.mParentPanel)
        {
            bool clips = p.mClipping != PanelClipping.None && p.mClipping != PanelClipping.ConstrainOnly;
            if (!clips && !widget.hideWhenOffScreen)
                continue;
            if (corners == null)
            {
                corners = widget.worldCornerPoints;
                a = corners[0];
                b = corners[1];
                c = corners[2];
                d = corners[3];
            }
            if (!p.IsVisible(a, b, c, d))
                return false;
        }
        return true;
    }

    private void ClipRectangle(out float x0, out float y0, out float x1, out float y1)
    {
        x0 = mClipOffset.x + mClipRegion.x - 0.5f * mClipRegion.z;
        y0 = mClipOffset.y + mClipRegion.y - 0.5f * mClipRegion.w;
        x1 = x0 + mClipRegion.z;
        y1 = y0 + mClipRegion.w;
    }

    // With clipping the clip region's corners; without, the anchor camera's view at the panel's distance,
    // or a screen-sized rectangle around the world origin (or the panel, with anchorsIncludePosition).
    public override Vector3[] worldCornerPoints
    {
        get
        {
            if (mClipping != PanelClipping.None)
            {
                float x0, y0, x1, y1;
                ClipRectangle(out x0, out y0, out x1, out y1);
                return FillCorners(cornerBuffer, x0, y0, x1, y1, GetCachedTransform());
            }
            Camera camera = GetAnchorCamera();
            if (camera != null)
            {
                Vector3[] view = UITools.CameraCorners(camera, GetCameraDistance());
                for (int i = 0; i < 4; ++i)
                    cornerBuffer[i] = view[i];
                return cornerBuffer;
            }
            Vector2 size = GetViewSize();
            float left = -0.5f * size.x;
            float bottom = -0.5f * size.y;
            FillCorners(cornerBuffer, left, bottom, left + size.x, bottom + size.y, null);
            if (anchorsIncludePosition)
            {
                Vector3 position = GetCachedTransform().position;
                for (int i = 0; i < 4; ++i)
                    cornerBuffer[i] += position;
            }
            return cornerBuffer;
        }
    }

    public override Vector3[] localCornerPoints
    {
        get
        {
            if (mClipping != PanelClipping.None)
            {
                float x0, y0, x1, y1;
                ClipRectangle(out x0, out y0, out x1, out y1);
                return FillCorners(cornerBuffer, x0, y0, x1, y1, null);
            }
            Vector3[] corners = worldCornerPoints;
            Transform t = GetCachedTransform();
            for (int i = 0; i < 4; ++i)
                corners[i] = t.InverseTransformPoint(corners[i]);
            return corners;
        }
    }

    // With clipping the centres of the clip region's edges; without, the camera's sides moved by the
    // panel's position (with anchorsIncludePosition) or the element's own sides.
    public override Vector3[] GetSidePoints(Transform relativeTo)
    {
        if (mClipping != PanelClipping.None)
        {
            float x0, y0, x1, y1;
            ClipRectangle(out x0, out y0, out x1, out y1);
            return FillSides(sidePoints, x0, y0, x1, y1, GetCachedTransform(), relativeTo);
        }
        Camera camera = GetAnchorCamera();
        if (camera != null && anchorsIncludePosition)
        {
            Vector3[] sides = UITools.CameraSides(camera, GetCameraDistance());
            Vector3 position = GetCachedTransform().position;
            for (int i = 0; i < 4; ++i)
            {
                Vector3 p = sides[i] + position;
                sidePoints[i] = relativeTo != null ? relativeTo.InverseTransformPoint(p) : p;
            }
            return sidePoints;
        }
        return base.GetSidePoints(relativeTo);
    }

    public override void StartElement()
    {
        lastLayer = GetCachedGameObject().layer;
    }

    // The clip region on (x, y, width, height), even sizes of at least 2; the transform stays.
    public override void SetPositionAndSize(float x, float y, float rectWidth, float rectHeight)
    {
        int w = Mathf.FloorToInt(rectWidth + 0.5f) >> 1 << 1;
        int h = Mathf.FloorToInt(rectHeight + 0.5f) >> 1 << 1;
        if (w < 2)
            w = 2;
        if (h < 2)
            h = 2;
        SetClipRegion(new Vector4(Mathf.Floor(x + 0.5f), Mathf.Floor(y + 0.5f), w, h));
        CaptureAnchors(GetCachedTransform().parent, x, y, rectWidth, rectHeight);
    }

    // Only a panel with a clip region is laid out by its anchors: the region follows them, at least the
    // softness (and 2) wide.
    public override void LayoutFromAnchors()
    {
        if (mClipping == PanelClipping.None)
            return;
        Transform t = GetCachedTransform();
        Transform parentTransform = t.parent;
        Vector2 size = GetViewSize();
        Vector3 own = t.localPosition;
        float left, right, bottom, top;
        if (anchorsShareTarget)
        {
            Vector3 point;
            SharedTargetEdges(parentTransform, out left, out right, out bottom, out top, out point);
        }
        else
        {
            left = AnchoredEdge(anchorLeft, parentTransform, true, mClipRegion.x - 0.5f * size.x);
            right = AnchoredEdge(anchorRight, parentTransform, true, mClipRegion.x + 0.5f * size.x);
            bottom = AnchoredEdge(anchorBottom, parentTransform, false, mClipRegion.y - 0.5f * size.y);
            top = AnchoredEdge(anchorTop, parentTransform, false, mClipRegion.y + 0.5f * size.y);
        }
        left -= own.x + mClipOffset.x;
        right -= own.x + mClipOffset.x;
        bottom -= own.y + mClipOffset.y;
        top -= own.y + mClipOffset.y;
        float w = right - left;
        float h = top - bottom;
        float minimumWidth = Mathf.Max(2, mClipSoftness.x);
        float minimumHeight = Mathf.Max(2, mClipSoftness.y);
        if (w < minimumWidth)
            w = minimumWidth;
        if (h < minimumHeight)
            h = minimumHeight;
        SetClipRegion(new Vector4(Mathf.Lerp(left, right, 0.5f), Mathf.Lerp(bottom, top, 0.5f), w, h));
    }

    // The smallest move that brings the rectangle (min, max) inside the visible area, padded by the
    // softness when asked.
    public virtual Vector3 CalculateConstrainOffset(Vector2 min, Vector2 max)
    {
        Vector4 f = GetFinalClipRegion();
        float halfX = f.z * 0.5f;
        float halfY = f.w * 0.5f;
        Vector2 areaMin = new Vector2(f.x - halfX, f.y - halfY);
        Vector2 areaMax = new Vector2(f.x + halfX, f.y + halfY);
        if (padBySoftness && mClipping == PanelClipping.SoftEdges)
        {
            areaMin += mClipSoftness;
            areaMax -= mClipSoftness;
        }
        Vector2 offset = UIMath.OffsetToFitRect(min, max, areaMin, areaMax);
        return new Vector3(offset.x, offset.y, 0);
    }

    // Moves the target so that its bounds lie inside the visible area, at once or by a spring; false when
    // they already do.
    public bool ConstrainTargetToBounds(Transform target, ref Bounds bounds, bool immediate)
    {
        Vector3 offset = CalculateConstrainOffset(new Vector2(bounds.min.x, bounds.min.y),
            new Vector2(bounds.max.x, bounds.max.y));
        if (!(offset.magnitudeSquared > 0))
            return false;
        if (immediate)
        {
            target.localPosition += offset;
            bounds.center += offset;
            UISpringPosition spring = target.GetComponent<UISpringPosition>();
            if (spring != null)
                spring.enabled = false;
        }
        else
        {
            UISpringPosition spring = UISpringPosition.Begin(target.gameObject, target.localPosition + offset, 13);
            spring.useRealTime = true;
            spring.worldSpace = false;
        }
        return true;
    }

    public bool ConstrainTargetToBounds(Transform target, bool immediate)
    {
        Bounds bounds = UIMath.CalculateRelativeBounds2(GetCachedTransform(), target);
        return ConstrainTargetToBounds(target, ref bounds, immediate);
    }

    // Life cycle.

    public void Awake()
    {
        gameObjectCache = gameObject;
        transformCache = transform;
        int platform = Application.platform;
        mHalfPixelOffset = (platform == 2 || platform == 5 || platform == 7 || platform == 10) &&
            SystemInfo.graphicsShaderLevel < 40 &&
            SystemInfo.graphicsDeviceVersion.IndexOf(HalfPixelDeviceName, StringComparison.Ordinal) >= 0;
    }

    public override void OnEnable()
    {
        rebuildAll = true;
        alphaFrame = -1;
        matrixFrame = -1;
        StartElement();
        base.OnEnable();
        matrixFrame = -1;
    }

    public override void InitElement()
    {
        base.InitElement();
        FindParentPanel();
        if (GetComponent<Rigidbody>() == null && mParentPanel == null)
        {
            Camera camera = GetAnchorCamera();
            UICamera input = camera != null ? camera.GetComponent<UICamera>() : null;
            if (input != null && (input.hitMode == UIHitMode.World3D || input.hitMode == UIHitMode.UI3D))
            {
                Rigidbody body = GetCachedGameObject().AddComponent<Rigidbody>();
                body.isKinematic = true;
                body.useGravity = false;
            }
        }
        rebuildAll = true;
        alphaFrame = -1;
        matrixFrame = -1;
        if (!allPanels.Contains(this))
            allPanels.Add(this);
        allPanels.Sort(ComparePanels);
    }

    public override void OnParentChanged()
    {
        base.OnParentChanged();
        FindParentPanel();
    }

    public override void OnDisable()
    {
        for (int i = 0; i < drawBatches.Count; ++i)
        {
            if (drawBatches[i] != null)
                UIRenderBatch.Release(drawBatches[i]);
        }
        drawBatches.Clear();
        allPanels.Remove(this);
        alphaFrame = -1;
        matrixFrame = -1;
        if (allPanels.Count == 0)
        {
            UIRenderBatch.DestroyAll();
            lastUpdateFrame = -1;
        }
        base.OnDisable();
    }

    // The update of every panel, once a frame.

    public void LateUpdate()
    {
        UpdateAll();
    }

    // The first call of a frame updates every panel, then numbers the render queues across them.
    public void UpdateAll()
    {
        int frame = Time.frameCount;
        if (lastUpdateFrame == frame)
            return;
        lastUpdateFrame = frame;
        for (int i = 0, count = allPanels.Count; i < count && i < allPanels.Count; ++i)
            allPanels[i].UpdateSelf();
        int queue = 3000;
        for (int i = 0; i < allPanels.Count; ++i)
        {
            UIPanel p = allPanels[i];
            if (p.renderQueueMode == RenderQueueMode.Automatic)
            {
                p.startRenderQueue = queue;
                p.UpdateBatches();
                queue += p.drawBatches.Count;
            }
            else if (p.renderQueueMode == RenderQueueMode.FromStart)
            {
                p.UpdateBatches();
                if (p.drawBatches.Count > 0)
                    queue = Mathf.Max(queue, p.startRenderQueue + p.drawBatches.Count);
            }
            else
            {
                p.UpdateBatches();
                if (p.drawBatches.Count > 0)
                    queue = Mathf.Max(queue, p.startRenderQueue + 1);
            }
        }
    }

    public void UpdateSelf()
    {
        lastUpdateTime = UIRealTime.GetTime();
        UpdateTransformMatrix();
        UpdateLayers();
        UpdateWidgets();
        if (rebuildAll)
        {
            rebuildAll = false;
            FillAllBatches();
        }
        else
        {
            for (int i = 0; i < drawBatches.Count;)
            {
                UIRenderBatch batch = drawBatches[i];
                if (batch.panelDirty && !FillBatch(batch))
                {
                    UIRenderBatch.Release(batch);
                    drawBatches.RemoveAt(i);
                    continue;
                }
                ++i;
            }
        }
        if (scrollAreaDirty)
        {
            scrollAreaDirty = false;
            UIScrollArea area = GetComponent<UIScrollArea>();
            if (area != null)
                area.SyncScrollIndicators(true);
        }
    }

    // The objects below and the batches follow the panel's layer.
    public void UpdateLayers()
    {
        int layer = GetCachedGameObject().layer;
        if (lastLayer == layer)
            return;
        lastLayer = layer;
        UITools.SetLayerBelow(GetCachedTransform(), layer);
        ResolveAnchors();
        for (int i = 0; i < drawBatches.Count; ++i)
            drawBatches[i].gameObject.layer = layer;
    }

    // Each widget's movement, visibility and geometry; a rebuilt widget's batch is refilled.
    public void UpdateWidgets()
    {
        bool forceVisible = !cullWhileScrolling && clipMoveTime > lastUpdateTime;
        if (forcedVisible != forceVisible)
        {
            forcedVisible = forceVisible;
            visibilityDirty = true;
        }
        bool clipped = hasCumulativeClipping;
        bool rebuilt = false;
        int frame = Time.frameCount;
        for (int i = 0, count = widgets.Count; i < count && i < widgets.Count; ++i)
        {
            UIWidget w = widgets[i];
            if (w == null || w.panel != this || !w.enabled)
                continue;
            if (w.RefreshPanelTransform(frame) || visibilityDirty)
            {
                bool byAlpha = forceVisible || w.ComputeInheritedAlpha(frame) > 0.001f;
                bool byPanel = forceVisible || (!clipped && !w.hideWhenOffScreen) || IsVisible(w);
                w.SetVisibility(byAlpha, byPanel);
            }
            if (w.RebuildGeometry(frame))
            {
                rebuilt = true;
                if (!rebuildAll)
                {
                    if (w.drawBatch != null)
                        w.drawBatch.panelDirty = true;
                    else
                        FindBatch(w);
                }
            }
        }
        if (rebuilt && onGeometryUpdated != null)
            onGeometryUpdated();
        visibilityDirty = false;
    }

    // Every batch made anew: runs of drawable widgets with equal material, texture and shader.
    public void FillAllBatches()
    {
        // Last first: the pool hands the first batch back first, so a rebuild of the same widgets finds each
        // batch's buffers already sized for it.
        for (int i = drawBatches.Count - 1; i >= 0; --i)
            UIRenderBatch.Release(drawBatches[i]);
        drawBatches.Clear();
        Material material = null;
        Texture texture = null;
        Shader shader = null;
        UIRenderBatch batch = null;
        int count = 0;
        if (widgetsUnsorted)
            SortWidgets();
        for (int i = 0; i < widgets.Count; ++i)
        {
            UIWidget w = widgets[i];
            if (w == null)
                continue;
            if (!w.IsVisible() || !w.HasGeometry())
            {
                w.drawBatch = null;
                continue;
            }
            Material m = w.material;
            Texture t = w.mainTexture;
            Shader s = w.shader;
            if (m != material || t != texture || s != shader)
            {
                if (batch != null && batch.positions.size != 0)
                {
                    CloseBatch(batch, count);
                    batch = null;
                    count = 0;
                }
                material = m;
                texture = t;
                shader = s;
            }
            if (material == null && shader == null && texture == null)
                continue;
            if (batch == null)
            {
                batch = UIRenderBatch.Acquire(this, material, texture, shader);
                batch.minDepth = w.depth;
                batch.maxDepth = w.depth;
                batch.panel = this;
            }
            else
            {
                if (w.depth < batch.minDepth)
                    batch.minDepth = w.depth;
                if (w.depth > batch.maxDepth)
                    batch.maxDepth = w.depth;
            }
            w.drawBatch = batch;
            ++count;
            AppendWidget(w, batch);
        }
        if (batch != null && batch.positions.size != 0)
            CloseBatch(batch, count);
        else if (batch != null)
            UIRenderBatch.Release(batch);
    }

    private void AppendWidget(UIWidget w, UIRenderBatch batch)
    {
        if (writeNormals)
            w.AppendToBuffers(batch.positions, batch.texCoords, batch.colors, batch.normals, batch.tangents);
        else
            w.AppendToBuffers(batch.positions, batch.texCoords, batch.colors, null, null);
        if (w.onBatchRender != null)
            pendingBatchRender += w.onBatchRender;
    }

    private void CloseBatch(UIRenderBatch batch, int count)
    {
        drawBatches.Add(batch);
        batch.panelDirty = false;
        batch.UploadGeometry(count);
        batch.beforeRender = pendingBatchRender;
        pendingBatchRender = null;
    }

    // Refills one batch from the widgets that hold it; false when nothing is left to draw.
    public bool FillBatch(UIRenderBatch batch)
    {
        if (batch == null)
            return false;
        batch.panelDirty = false;
        int count = 0;
        for (int i = 0; i < widgets.Count;)
        {
            UIWidget w = widgets[i];
            if (w == null)
            {
                widgets.RemoveAt(i);
                continue;
            }
            if (w.drawBatch == batch)
            {
                if (w.IsVisible() && w.HasGeometry())
                {
                    ++count;
                    AppendWidget(w, batch);
                }
                else
                {
                    w.drawBatch = null;
                }
            }
            ++i;
        }
        if (batch.positions.size != 0)
        {
            batch.UploadGeometry(count);
            batch.beforeRender = pendingBatchRender;
            pendingBatchRender = null;
            return true;
        }
        pendingBatchRender = null;
        return false;
    }

    // The batch whose depth range covers the widget's depth when it shares its material and texture; any
    // other case asks for a full rebuild.
    public UIRenderBatch FindBatch(UIWidget widget)
    {
        Material m = widget.material;
        Texture t = widget.mainTexture;
        int d = widget.depth;
        for (int i = 0; i < drawBatches.Count; ++i)
        {
            UIRenderBatch batch = drawBatches[i];
            int lower = i == 0 ? int.MinValue : drawBatches[i - 1].maxDepth + 1;
            int upper = i + 1 == drawBatches.Count ? int.MaxValue : drawBatches[i + 1].minDepth - 1;
            if (lower <= d && d <= upper)
            {
                if (batch.requestedMaterial == m && batch.mainTexture == t)
                {
                    if (!widget.IsVisible())
                        return null;
                    widget.drawBatch = batch;
                    if (widget.HasGeometry())
                        batch.panelDirty = true;
                    return batch;
                }
                rebuildAll = true;
                return null;
            }
        }
        rebuildAll = true;
        return null;
    }

    // Places the batches where the panel is and gives them their queues, sorting order and clip data.
    public void UpdateBatches()
    {
        bool ortho = usesOrthographicCamera;
        Vector4 range = Vector4.zero;
        if (mClipping != PanelClipping.None)
        {
            range = GetFinalClipRegion();
            range.z *= 0.5f;
            range.w *= 0.5f;
        }
        if (range.z == 0)
            range.z = Screen.width * 0.5f;
        if (range.w == 0)
            range.w = Screen.height * 0.5f;
        if (mHalfPixelOffset)
        {
            range.x -= 0.5f;
            range.y += 0.5f;
        }
        batchClipRange = range;

        Transform t = GetCachedTransform();
        Vector3 position;
        if (ortho)
        {
            Transform above = t.parent;
            position = t.localPosition;
            if (above != null)
                position = above.TransformPoint(position);
            position += GetBatchOffset();
        }
        else
        {
            position = t.position;
        }
        Quaternion rotation = t.rotation;
        Vector3 scale = t.lossyScale;
        bool alwaysVisible = alwaysVisibleBatches &&
            (mClipping == PanelClipping.None || mClipping == PanelClipping.ConstrainOnly);
        for (int i = 0; i < drawBatches.Count; ++i)
        {
            UIRenderBatch batch = drawBatches[i];
            Transform bt = batch.transformCache;
            bt.position = position;
            bt.rotation = rotation;
            bt.localScale = scale;
            batch.renderQueue = renderQueueMode == RenderQueueMode.SameForAll ? startRenderQueue : startRenderQueue + i;
            batch.skipBoundsUpdate = alwaysVisible;
            batch.sortingOrder = mSortingOrder;
            batch.clipMask = mClipTexture;
        }
    }
}

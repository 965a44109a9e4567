using System;
using System.Collections.Generic;
using NerraEngine;

// The element that owns and draws a group of widgets: every widget belongs to the nearest panel at or above
// its object. The panel keeps its widgets in drawing order and may clip them to a rectangle.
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

    // The enabled, initialised panels, kept in ComparePanels order.
    public static readonly List<UIPanel> allPanels = new List<UIPanel>();

    // The panel's widgets in drawing order.
    [NonSerialized]
    public readonly List<UIWidget> widgets = new List<UIWidget>();

    [NonSerialized]
    private UIPanel mParentPanel;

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

    // Added to the clip region's centre by scrolling.
    [NonSerialized]
    private Vector2 mClipOffset;

    // The next update rebuilds the panel's drawing from scratch.
    [NonSerialized]
    public bool rebuildAll;

    [NonSerialized]
    public bool widgetsUnsorted;

    [NonSerialized]
    private int alphaFrame = -1;

    // The one result array of the panels' corner queries.
    private static readonly Vector3[] cornerBuffer = new Vector3[4];

    public int depth
    {
        get { return mDepth; }
        set
        {
            if (mDepth == value)
                return;
            mDepth = value;
            allPanels.Sort(ComparePanels);
        }
    }

    public PanelClipping clipping
    {
        get { return mClipping; }
        set
        {
            if (mClipping != value)
                mClipping = value;
        }
    }

    // The mask and soft-edge modes clip; the others do not.
    public bool hasClipping
    {
        get { return mClipping == PanelClipping.MaskTexture || mClipping == PanelClipping.SoftEdges; }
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

    // The mask of MaskTexture clipping: its alpha over the clip region.
    public Texture clipTexture;

    // 2: every render batch of the panel takes the starting queue; otherwise they count up from it.
    public int renderQueueMode;

    public int startingRenderQueue = 3000;

    public int sortingOrder;

    // The clipping panels from this one up the parent chain.
    public int clipCount
    {
        get
        {
            int count = 0;
            for (UIPanel p = this; p != null; p = p.mParentPanel)
            {
                if (p.hasClipping)
                    ++count;
            }
            return count;
        }
    }

    // The clip region as the shaders take it: centre (moved by the clip offset) and half extents.
    public Vector4 finalClipRegion
    {
        get
        {
            return new Vector4(mClipRegion.x + mClipOffset.x, mClipRegion.y + mClipOffset.y, mClipRegion.z * 0.5f,
                mClipRegion.w * 0.5f);
        }
    }

    // A clipping panel has no screen-sized rectangle to anchor to: it is laid out by its clip region.
    public override bool acceptsAnchors
    {
        get { return !hasClipping; }
    }

    // Stores a region that differs from the current one by more than 0.001 in some component.
    public void SetClipRegion(Vector4 region)
    {
        if (Mathf.Abs(region.x - mClipRegion.x) <= 0.001f && Mathf.Abs(region.y - mClipRegion.y) <= 0.001f &&
            Mathf.Abs(region.z - mClipRegion.z) <= 0.001f && Mathf.Abs(region.w - mClipRegion.w) <= 0.001f)
            return;
        mClipRegion = region;
    }

    public void SetOffset(float x, float y)
    {
        if (Mathf.Abs(mClipOffset.x - x) > 0.001f || Mathf.Abs(mClipOffset.y - y) > 0.001f)
            mClipOffset = new Vector2(x, y);
    }

    // The clip region's size with clipping, else the screen's.
    public Vector2 GetViewSize()
    {
        if (mClipping != PanelClipping.None)
            return new Vector2(mClipRegion.z, mClipRegion.w);
        return UITools.screenPixelSize;
    }

    // Centre (moved by the clip offset) and size of the visible area in the panel's space.
    public Vector4 GetFinalClipRegion()
    {
        Vector2 size = GetViewSize();
        if (mClipping != PanelClipping.None)
            return new Vector4(mClipRegion.x + mClipOffset.x, mClipRegion.y + mClipOffset.y, size.x, size.y);
        return new Vector4(0, 0, size.x, size.y);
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

    // Marks every panel for a rebuild after an activation.
    public void Refresh()
    {
        for (int i = 0; i < allPanels.Count; ++i)
            allPanels[i].rebuildAll = true;
        rebuildAll = true;
    }

    // Inserts the widget after every widget that does not draw after it.
    public void AddWidget(UIWidget widget)
    {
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
        rebuildAll = true;
    }

    public void RemoveWidget(UIWidget widget)
    {
        if (widgets.Remove(widget))
            rebuildAll = true;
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

    private void FindParentPanel()
    {
        Transform above = GetCachedTransform().parent;
        mParentPanel = above != null ? UITools.FindUpwards<UIPanel>(above) : null;
    }

    public override float alpha
    {
        set
        {
            float clamped = Mathf.ClampUnit(value);
            if (mAlpha != clamped)
            {
                alphaFrame = -1;
                mAlpha = clamped;
                FlagChanged(true);
            }
        }
        get { return mAlpha; }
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

    private void ClipRectangle(out float x0, out float y0, out float x1, out float y1)
    {
        x0 = mClipOffset.x + mClipRegion.x - 0.5f * mClipRegion.z;
        y0 = mClipOffset.y + mClipRegion.y - 0.5f * mClipRegion.w;
        x1 = x0 + mClipRegion.z;
        y1 = y0 + mClipRegion.w;
    }

    // With clipping the clip region's corners; without, the anchor camera's view at the panel's distance,
    // or a screen-sized rectangle around the world origin when no camera draws the panel.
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
            return FillCorners(cornerBuffer, left, bottom, left + size.x, bottom + size.y, null);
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

    // With clipping the centres of the clip region's edges; without, the element's own sides.
    public override Vector3[] GetSidePoints(Transform relativeTo)
    {
        if (mClipping == PanelClipping.None)
            return base.GetSidePoints(relativeTo);
        float x0, y0, x1, y1;
        ClipRectangle(out x0, out y0, out x1, out y1);
        return FillSides(sidePoints, x0, y0, x1, y1, GetCachedTransform(), relativeTo);
    }

    public override void StartElement()
    {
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

    // Only a panel with a clip region is laid out by its anchors: the region follows them.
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

    public override void OnEnable()
    {
        rebuildAll = true;
        alphaFrame = -1;
        base.OnEnable();
    }

    public override void InitElement()
    {
        base.InitElement();
        FindParentPanel();
        rebuildAll = true;
        alphaFrame = -1;
        if (!allPanels.Contains(this))
            allPanels.Add(this);
        allPanels.Sort(ComparePanels);
    }

    public override void OnParentChanged()
    {
        base.OnParentChanged();
        FindParentPanel();
    }

    // Fills the render batches: the widgets in drawing order, one batch per run of equal material,
    // texture and shader. Only changed widgets fill their geometry again.
    public void LateUpdate()
    {
        int frame = Time.frameCount;
        Transform t = GetCachedTransform();
        Matrix4x4 worldToPanel = t.worldToLocalMatrix;
        int used = 0;
        UIRenderBatch batch = null;
        int batchWidgets = 0;
        for (int i = 0; i < widgets.Count; ++i)
        {
            UIWidget w = widgets[i];
            if (w == null || !w.enabled || !w.gameObject.activeInHierarchy)
                continue;
            w.ComputeCumulativeAlpha(frame);
            if (w.changed || rebuildAll)
            {
                w.changed = false;
                w.geometry.Clear();
                w.WriteGeometry(w.geometry.positions, w.geometry.texCoords, w.geometry.colors);
            }
            if (!w.geometry.hasGeometry)
                continue;
            w.geometry.TransformToPanel(worldToPanel * w.transform.localToWorldMatrix);
            Material m = w.material;
            Texture tex = w.mainTexture;
            Shader sh = w.shader;
            if (batch == null || batch.requestedMaterial != m || batch.mainTexture != tex || batch.shader != sh)
            {
                if (batch != null)
                    FinishBatch(batch, batchWidgets);
                batch = NextBatch(used++, m, tex, sh);
                batchWidgets = 0;
            }
            w.geometry.AppendToBuffers(batch.positions, batch.texCoords, batch.colors, null, null);
            batch.minDepth = Math.Min(batch.minDepth, w.depth);
            batch.maxDepth = Math.Max(batch.maxDepth, w.depth);
            ++batchWidgets;
        }
        if (batch != null)
            FinishBatch(batch, batchWidgets);
        for (int i = batches.Count - 1; i >= used; --i)
        {
            UIRenderBatch.Release(batches[i]);
            batches.RemoveAt(i);
        }
        rebuildAll = false;
    }

    [NonSerialized]
    private readonly List<UIRenderBatch> batches = new List<UIRenderBatch>();

    // The index-th batch of the panel for the material, texture and shader, in the panel's render queue.
    private UIRenderBatch NextBatch(int index, Material m, Texture tex, Shader sh)
    {
        UIRenderBatch batch;
        if (index < batches.Count && batches[index] != null)
        {
            batch = batches[index];
            batch.requestedMaterial = m;
            batch.mainTexture = tex;
            batch.shader = sh;
        }
        else
        {
            batch = UIRenderBatch.Acquire(this, m, tex, sh);
            if (index < batches.Count)
                batches[index] = batch;
            else
                batches.Add(batch);
        }
        batch.panel = this;
        batch.ownerPanel = this;
        batch.clipMask = clipTexture;
        batch.gameObject.layer = gameObject.layer;
        batch.renderQueue = renderQueueMode == 2 ? startingRenderQueue : startingRenderQueue + index;
        batch.skipBoundsUpdate = false;
        batch.panelDirty = true;
        return batch;
    }

    // The batch object sits where the panel is, so that panel-space vertices land in place.
    private void FinishBatch(UIRenderBatch batch, int widgetCount)
    {
        Transform t = GetCachedTransform();
        Transform bt = batch.transformCache;
        bt.position = t.position;
        bt.rotation = t.rotation;
        bt.localScale = t.lossyScale;
        batch.UploadGeometry(widgetCount);
        batch.sortingOrder = sortingOrder;
    }

    public override void OnDisable()
    {
        for (int i = 0; i < batches.Count; ++i)
            UIRenderBatch.Release(batches[i]);
        batches.Clear();
        allPanels.Remove(this);
        alphaFrame = -1;
        base.OnDisable();
    }
}

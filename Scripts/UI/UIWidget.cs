using System;
using NerraEngine;

// The base of everything the toolkit draws: a rectangle of whole pixels (size, pivot), a colour and a
// depth, and membership in the one panel that draws it. Setters only flag changes; the panel's update
// asks each widget whether it moved or changed and refills the render batches that hold it.
public class UIWidget : UIElement
{
    public enum AspectMode
    {
        // Width and height independent; the ratio follows them.
        Free = 0,
        // The height follows the width.
        FromWidth = 1,
        // The width follows the height.
        FromHeight = 2,
    }

    public delegate void GeometryFilled(UIWidget widget, int offset, BetterList<Vector3> positions,
        BetterList<Vector2> texCoords, BetterList<Color32> colors);

    public delegate bool HitTestCheck(Vector3 worldPoint);

    // Raised during the panel's update when the rectangle moved or resized relative to the panel.
    [NonSerialized]
    public Action onRectChanged;

    // Raised by subclasses once they filled their vertices.
    [NonSerialized]
    public GeometryFilled onGeometryFilled;

    [NonSerialized]
    private UIRenderBatch.RenderCallback mOnBatchRender;

    // An optional extra test of the input camera: a hit is dropped when it answers false.
    [NonSerialized]
    public HitTestCheck hitTest;

    [NonSerialized]
    public UIPanel panel;

    // What WriteGeometry filled, and its copy in the panel's space.
    [NonSerialized]
    public readonly UIWidgetGeometry geometry = new UIWidgetGeometry();

    // The batch holding the widget's vertices; set and cleared by the panel.
    [NonSerialized]
    public UIRenderBatch drawBatch;

    // The one result array of the corner and side queries of this widget.
    [NonSerialized]
    private readonly Vector3[] cornerBuffer = new Vector3[4];

    [SerializeField]
    private Color mColor = Color.white;

    [SerializeField]
    private UIPivot mPivot = UIPivot.Center;

    [SerializeField]
    private int mWidth = 100;

    [SerializeField]
    private int mHeight = 100;

    [SerializeField]
    private int mDepth;

    // Keep the object's box collider fitted to the rectangle.
    public bool fitColliderToSize;

    // Hide the widget while its anchor target lies behind the anchor camera or outside the panel's clipping.
    public bool hideWhenOffScreen;

    public AspectMode aspectMode = AspectMode.Free;

    // Width divided by height.
    public float aspectRatio = 1;

    // A rebuild empties the vertices and asks the subclass to fill them again.
    [NonSerialized]
    public bool refillGeometry = true;

    // Whether the application was playing when the widget woke.
    [NonSerialized]
    public bool playMode = true;

    // Fractions of the rectangle drawn into: x min, y min, x max, y max.
    [SerializeField]
    private Vector4 mDrawRegion = new Vector4(0, 0, 1, 1);

    // Widget space to panel space, computed at most once a frame.
    [NonSerialized]
    public Matrix4x4 localToPanel;

    [NonSerialized]
    public bool visibleByAlpha = true;

    [NonSerialized]
    public bool visibleByPanel = true;

    // False while the anchor target lies behind the anchor camera (with hideWhenOffScreen).
    [NonSerialized]
    public bool inFront = true;

    [NonSerialized]
    public float lastAlpha;

    // The rectangle moved or resized relative to the panel since the last rebuild.
    [NonSerialized]
    public bool moved;

    [NonSerialized]
    private int alphaFrame = -1;

    [NonSerialized]
    private int matrixFrame = -1;

    [NonSerialized]
    private Vector3 lastPanelMin;

    [NonSerialized]
    private Vector3 lastPanelMax;

    private const string MaterialSetterText = " cannot take a material: the widget kind chooses its own";
    private const string TextureSetterText = " cannot take a main texture: the widget kind chooses its own";
    private const string ShaderSetterText = " cannot take a shader: the widget kind chooses its own";

    public Color color
    {
        get { return mColor; }
        set { SetColor(value); }
    }

    // Changing only the alpha reaches the children too.
    public void SetColor(Color value)
    {
        if (mColor != value)
        {
            bool alphaChanged = mColor.a != value.a;
            mColor = value;
            FlagChanged(alphaChanged);
        }
    }

    public override float alpha
    {
        set
        {
            if (mColor.a != value)
            {
                mColor.a = value;
                FlagChanged(true);
            }
        }
        get { return mColor.a; }
    }

    // The draw and hit order within the panel.
    public int depth
    {
        get { return mDepth; }
        set { SetDepth(value); }
    }

    // A new depth re-inserts the widget at its sorted place; the panel notices the order itself.
    public void SetDepth(int value)
    {
        if (mDepth == value)
            return;
        UIPanel owner = panel;
        if (owner != null)
            owner.RemoveWidget(this);
        mDepth = value;
        if (owner != null)
        {
            owner.AddWidget(this);
            if (!Application.isPlaying)
            {
                owner.SortWidgets();
                owner.rebuildAll = true;
            }
        }
    }

    // The render hook the widget adds to its batch's chain; a new one replaces the old one there.
    public UIRenderBatch.RenderCallback onBatchRender
    {
        get { return mOnBatchRender; }
        set
        {
            if (mOnBatchRender == value)
                return;
            if (drawBatch != null && drawBatch.beforeRender != null && mOnBatchRender != null)
                drawBatch.beforeRender -= mOnBatchRender;
            mOnBatchRender = value;
            if (drawBatch != null)
                drawBatch.beforeRender += value;
        }
    }

    public int width
    {
        get { return mWidth; }
    }

    public int height
    {
        get { return mHeight; }
    }

    // Shown by the panel: visible by alpha and by the panel's clipping, in front of the anchor camera,
    // with some alpha left and active.
    public bool IsVisible()
    {
        return visibleByPanel && visibleByAlpha && inFront && cumulativeAlpha > 0.001f && isActiveWidget;
    }

    public bool HasGeometry()
    {
        return geometry != null && geometry.positions.size > 0;
    }

    // An anchored widget moves its anchored edges (a centred one both, by an even amount), so that the
    // next anchor pass keeps the new width.
    public void SetWidth(int value)
    {
        if (value < minWidth)
            value = minWidth;
        if (value == mWidth || aspectMode == AspectMode.FromHeight)
            return;
        if (!hasHorizontalAnchor)
        {
            SetSize(value, mHeight);
            return;
        }
        ResizeByAnchoredEdges(true, anchorLeft.targetTransform != null, anchorRight.targetTransform != null,
            pivotOffset.x, mWidth, value);
    }

    public void SetHeight(int value)
    {
        if (value < minHeight)
            value = minHeight;
        if (value == mHeight || aspectMode == AspectMode.FromWidth)
            return;
        if (!hasVerticalAnchor)
        {
            SetSize(mWidth, value);
            return;
        }
        ResizeByAnchoredEdges(false, anchorBottom.targetTransform != null, anchorTop.targetTransform != null,
            pivotOffset.y, mHeight, value);
    }

    // One axis from size to value by its edges: the high edge when only the low one is anchored or the
    // pivot is at the low edge, the low edge in the mirror cases, both by half an even amount otherwise.
    private void ResizeByAnchoredEdges(bool horizontal, bool lowAnchored, bool highAnchored, float pivot, int size,
        int value)
    {
        float low = 0, high = 0;
        if (lowAnchored && highAnchored && pivot != 0 && pivot != 1)
        {
            int d = value - size;
            d -= d & 1;
            if (d == 0)
                return;
            low = -d * 0.5f;
            high = d * 0.5f;
        }
        else if (lowAnchored && (!highAnchored || pivot == 0))
        {
            high = value - size;
        }
        else
        {
            low = size - value;
        }
        if (horizontal)
            UIMath.AdjustEdges(this, low, 0, high, 0);
        else
            UIMath.AdjustEdges(this, 0, low, 0, high);
    }

    // Stores the size as given (callers apply the minimums); the aspect mode then decides one side.
    public void SetSize(int newWidth, int newHeight)
    {
        if (newWidth == mWidth && newHeight == mHeight)
            return;
        mWidth = newWidth;
        mHeight = newHeight;
        if (aspectMode == AspectMode.FromWidth)
            mHeight = Mathf.RoundToInt(mWidth / aspectRatio);
        else if (aspectMode == AspectMode.FromHeight)
            mWidth = Mathf.RoundToInt(mHeight * aspectRatio);
        else
            aspectRatio = (float)mWidth / mHeight;
        moved = true;
        if (fitColliderToSize)
            FitCollider();
        RequestRebuild();
    }

    public UIPivot pivot
    {
        get { return mPivot; }
        set { SetPivot(value); }
    }

    // A new pivot keeps the rectangle where it is on screen: the transform moves, to whole local pixels.
    public void SetPivot(UIPivot value)
    {
        if (mPivot == value)
            return;
        Vector3 before = worldCornerPoints[0];
        mPivot = value;
        changed = true;
        Vector3 after = worldCornerPoints[0];
        Transform t = GetCachedTransform();
        Vector3 position = t.position;
        float z = t.localPosition.z;
        position.x += before.x - after.x;
        position.y += before.y - after.y;
        t.position = position;
        Vector3 local = t.localPosition;
        t.localPosition = new Vector3(Mathf.Round(local.x), Mathf.Round(local.y), z);
    }

    // A new pivot with the transform left where it is, so the rectangle moves.
    public void SetPivotRaw(UIPivot value)
    {
        if (mPivot == value)
            return;
        mPivot = value;
        if (fitColliderToSize)
            FitCollider();
        RequestRebuild();
    }

    // Where the pivot lies in the rectangle, 0..1 from the bottom left.
    public Vector2 pivotOffset
    {
        get { return UIMath.PivotToOffset(mPivot); }
    }

    public Vector4 drawRegion
    {
        get { return mDrawRegion; }
        set
        {
            if (mDrawRegion == value)
                return;
            mDrawRegion = value;
            if (fitColliderToSize)
                FitCollider();
            RequestRebuild();
        }
    }

    // Stores the size without the minimum, the aspect, the anchors or any flag.
    protected void SetSizeFields(int newWidth, int newHeight)
    {
        mWidth = newWidth;
        mHeight = newHeight;
    }

    // Stores the region without comparing or flagging anything.
    protected void SetDrawRegionRaw(Vector4 value)
    {
        mDrawRegion = value;
    }

    // Alive, enabled and on an object active in the hierarchy.
    public bool isActiveWidget
    {
        get { return UITools.IsActive(this); }
    }

    // Fits the object's box collider to the widget.
    public void FitCollider()
    {
        if (isActiveWidget)
            UITools.FitWidgetCollider(GetCachedGameObject(), false);
    }

    // A 3D box collider, else a 2D box.
    public bool HasBoxCollider()
    {
        Collider c = GetCachedGameObject().collider;
        if (c != null)
            return c is BoxCollider;
        return GetComponent<BoxCollider2D>() != null;
    }

    // Joins the panel above the widget (made when there is none) once it has started and is active.
    public UIPanel AttachToPanel()
    {
        if (!started || panel != null || !enabled || !GetCachedGameObject().activeInHierarchy)
            return panel;
        panel = UIPanel.Find(GetCachedTransform(), true, GetCachedGameObject().layer);
        if (panel != null)
        {
            parentFound = false;
            panel.AddWidget(this);
            MatchPanelLayer();
            FlagChanged(true);
        }
        return panel;
    }

    public void RemoveFromPanel()
    {
        if (panel != null)
        {
            panel.RemoveWidget(this);
            panel = null;
        }
        drawBatch = null;
    }

    // The widget takes its panel's layer, never the reverse.
    public void MatchPanelLayer()
    {
        if (panel == null)
            return;
        int layer = panel.GetCachedGameObject().layer;
        if (GetCachedGameObject().layer != layer)
            GetCachedGameObject().layer = layer;
    }

    // The order of hits: the depth plus 1000 times the panel's depth (the widget joins its panel first).
    public int GetHitDepth()
    {
        if (panel == null)
            AttachToPanel();
        return panel != null ? mDepth + panel.depth * 1000 : mDepth;
    }

    // Depth, then material: the same material is a tie, a missing one sorts last, else the smaller
    // instance id first.
    public static int CompareWithinPanel(UIWidget a, UIWidget b)
    {
        if (a.mDepth < b.mDepth)
            return -1;
        if (a.mDepth > b.mDepth)
            return 1;
        Material left = a.material;
        Material right = b.material;
        if (left == right)
            return 0;
        if (left == null)
            return 1;
        if (right == null)
            return -1;
        return left.GetInstanceID() < right.GetInstanceID() ? -1 : 1;
    }

    public static int CompareAcrossPanels(UIWidget a, UIWidget b)
    {
        int order = UIPanel.ComparePanels(a.panel, b.panel);
        return order != 0 ? order : CompareWithinPanel(a, b);
    }

    public virtual void WriteGeometry(BetterList<Vector3> positions, BetterList<Vector2> texCoords,
        BetterList<Color32> colors)
    {
    }

    // Border widths in pixels: x left, y bottom, z right, w top. The base widget has none and ignores a
    // new one.
    public virtual Vector4 border
    {
        set { }
        get { return Vector4.zero; }
    }

    public virtual int minHeight
    {
        get { return 2; }
    }

    public virtual int minWidth
    {
        get { return 2; }
    }

    // Whole-pixel position and a scale of plus or minus one (the sign of 0 is 1).
    public virtual void FitToPixels()
    {
        Transform t = GetCachedTransform();
        Vector3 local = t.localPosition;
        t.localPosition = new Vector3(Mathf.Round(local.x), Mathf.Round(local.y), Mathf.Round(local.z));
        Vector3 scale = t.localScale;
        t.localScale = new Vector3(Mathf.Sign(scale.x), Mathf.Sign(scale.y), 1);
    }

    // A size kept in the scale by older scenes becomes the widget's size.
    public virtual void UpgradeLegacyScale()
    {
        Vector3 scale = GetCachedTransform().localScale;
        mWidth = Mathf.Abs(Mathf.RoundToInt(scale.x));
        mHeight = Mathf.Abs(Mathf.RoundToInt(scale.y));
        UITools.FitWidgetCollider(GetCachedGameObject(), true);
    }

    public virtual void Awake()
    {
        gameObjectCache = gameObject;
        playMode = Application.isPlaying;
    }

    // Flags the widget changed. While playing that is all: the panel's next update rebuilds it; otherwise
    // its batch is flagged at once.
    public virtual void RequestRebuild()
    {
        if (!isActiveWidget)
            return;
        changed = true;
        if (panel != null && enabled && GetCachedGameObject().activeInHierarchy && !playMode)
        {
            FlagBatchDirty();
            MatchPanelLayer();
        }
    }

    public virtual Shader shader
    {
        set { throw new NotImplementedException(GetType().Name + ShaderSetterText); }
        get
        {
            Material m = material;
            return m != null ? m.shader : null;
        }
    }

    public virtual Texture mainTexture
    {
        set { throw new NotImplementedException(GetType().Name + TextureSetterText); }
        get
        {
            Material m = material;
            return m != null ? m.mainTexture : null;
        }
    }

    // The material the widget is drawn with; widgets in a row with the same material, texture and shader
    // share a render batch.
    public virtual Material material
    {
        set { throw new NotImplementedException(GetType().Name + MaterialSetterText); }
        get { return null; }
    }

    // The area drawn into, in widget space: left x, bottom y, right x, top y.
    public virtual Vector4 drawingRect
    {
        get
        {
            Vector2 offset = pivotOffset;
            float x0 = -offset.x * mWidth;
            float y0 = -offset.y * mHeight;
            float x1 = x0 + mWidth;
            float y1 = y0 + mHeight;
            return new Vector4(
                mDrawRegion.x == 0 ? x0 : Mathf.Lerp(x0, x1, mDrawRegion.x),
                mDrawRegion.y == 0 ? y0 : Mathf.Lerp(y0, y1, mDrawRegion.y),
                mDrawRegion.z == 1 ? x1 : Mathf.Lerp(x0, x1, mDrawRegion.z),
                mDrawRegion.w == 1 ? y1 : Mathf.Lerp(y0, y1, mDrawRegion.w));
        }
    }

    public virtual Vector2 localSize
    {
        get
        {
            Vector3[] corners = localCornerPoints;
            return corners[2] - corners[0];
        }
    }

    public Vector3 localCenter
    {
        get
        {
            Vector3[] corners = localCornerPoints;
            return Vector3.Lerp(corners[0], corners[2], 0.5f);
        }
    }

    public Vector3 worldCenter
    {
        get { return GetCachedTransform().TransformPoint(localCenter); }
    }

    // The bounds of the rectangle in widget space, or in relativeParent's space.
    public Bounds CalculateBounds()
    {
        return CalculateBounds(null);
    }

    public Bounds CalculateBounds(Transform relativeParent)
    {
        if (relativeParent == null)
        {
            Vector3[] corners = localCornerPoints;
            Bounds local = new Bounds(corners[0], Vector3.zero);
            for (int i = 1; i < 4; ++i)
                local.Encapsulate(corners[i]);
            return local;
        }
        Matrix4x4 toParent = relativeParent.worldToLocalMatrix;
        Vector3[] world = worldCornerPoints;
        Bounds b = new Bounds(toParent.MultiplyPointAffine(world[0]), Vector3.zero);
        for (int i = 1; i < 4; ++i)
            b.Encapsulate(toParent.MultiplyPointAffine(world[i]));
        return b;
    }

    public override void StartElement()
    {
        AttachToPanel();
    }

    public override void UpdateElement()
    {
        if (panel == null)
            AttachToPanel();
    }

    public override void OnParentChanged()
    {
        base.OnParentChanged();
        if (panel != null)
        {
            UIPanel found = UIPanel.Find(GetCachedTransform(), true, GetCachedGameObject().layer);
            if (found != panel)
            {
                RemoveFromPanel();
                AttachToPanel();
            }
        }
    }

    // Places the rectangle on (x, y, width, height) of the parent's space and re-bases the anchors there.
    public override void SetPositionAndSize(float x, float y, float rectWidth, float rectHeight)
    {
        Vector2 offset = pivotOffset;
        float fx = Mathf.Lerp(x, x + rectWidth, offset.x);
        float fy = Mathf.Lerp(y, y + rectHeight, offset.y);
        int w = Mathf.FloorToInt(rectWidth + 0.5f);
        int h = Mathf.FloorToInt(rectHeight + 0.5f);
        if (offset.x == 0.5f)
            w = w >> 1 << 1;
        if (offset.y == 0.5f)
            h = h >> 1 << 1;
        Transform t = GetCachedTransform();
        Vector3 local = t.localPosition;
        local.x = Mathf.Floor(fx + 0.5f);
        local.y = Mathf.Floor(fy + 0.5f);
        if (w < minWidth)
            w = minWidth;
        if (h < minHeight)
            h = minHeight;
        t.localPosition = local;
        SetWidth(w);
        SetHeight(h);
        CaptureAnchors(t.parent, x, y, rectWidth, rectHeight);
    }

    // Position and size from the four anchors; the size is stored as is (no aspect ratio update, no
    // moved flag): the rebuild follows from the changed flag.
    public override void LayoutFromAnchors()
    {
        Transform t = GetCachedTransform();
        Transform parentTransform = t.parent;
        Vector3 position = t.localPosition;
        Vector2 offset = pivotOffset;
        float left, right, bottom, top;

        if (anchorsShareTarget)
        {
            Vector3 point;
            inFront = SharedTargetEdges(parentTransform, out left, out right, out bottom, out top, out point) ||
                !hideWhenOffScreen || point.z >= 0;
        }
        else
        {
            inFront = true;
            float x0 = position.x - offset.x * mWidth;
            float y0 = position.y - offset.y * mHeight;
            left = AnchoredEdge(anchorLeft, parentTransform, true, x0);
            right = AnchoredEdge(anchorRight, parentTransform, true, x0 + mWidth);
            bottom = AnchoredEdge(anchorBottom, parentTransform, false, y0);
            top = AnchoredEdge(anchorTop, parentTransform, false, y0 + mHeight);
        }

        Vector3 placed = new Vector3(Mathf.Lerp(left, right, offset.x), Mathf.Lerp(bottom, top, offset.y), position.z);
        int w = Mathf.FloorToInt(right - left + 0.5f);
        int h = Mathf.FloorToInt(top - bottom + 0.5f);
        if (aspectMode != AspectMode.Free && aspectRatio != 0)
        {
            if (aspectMode == AspectMode.FromHeight)
                w = Mathf.RoundToInt(h * aspectRatio);
            else
                h = Mathf.RoundToInt(w / aspectRatio);
        }
        if (w < minWidth)
            w = minWidth;
        if (h < minHeight)
            h = minHeight;
        if ((position - placed).magnitudeSquared > 0.001f)
        {
            t.localPosition = placed;
            if (inFront)
                changed = true;
        }
        if (w != mWidth || h != mHeight)
        {
            mWidth = w;
            mHeight = h;
            if (inFront)
                changed = true;
            if (fitColliderToSize)
                FitCollider();
        }
    }

    // Bottom-left, top-left, top-right, bottom-right in widget space (the shared corner array).
    public override Vector3[] localCornerPoints
    {
        get
        {
            Vector2 offset = pivotOffset;
            float x0 = -offset.x * mWidth;
            float y0 = -offset.y * mHeight;
            return FillCorners(cornerBuffer, x0, y0, x0 + mWidth, y0 + mHeight, null);
        }
    }

    public override Vector3[] worldCornerPoints
    {
        get
        {
            Vector3[] corners = localCornerPoints;
            Transform t = GetCachedTransform();
            for (int i = 0; i < 4; ++i)
                corners[i] = t.TransformPoint(corners[i]);
            return corners;
        }
    }

    // The centres of the left, top, right and bottom edges, in relativeTo's space (world space without).
    public override Vector3[] GetSidePoints(Transform relativeTo)
    {
        Vector2 offset = pivotOffset;
        float x0 = -offset.x * mWidth;
        float y0 = -offset.y * mHeight;
        return FillSides(cornerBuffer, x0, y0, x0 + mWidth, y0 + mHeight, GetCachedTransform(), relativeTo);
    }

    // The own alpha times the parent element's cumulative alpha for the frame.
    public float ComputeInheritedAlpha(int frame)
    {
        UIElement above = GetParent();
        return above != null ? mColor.a * above.ComputeCumulativeAlpha(frame) : mColor.a;
    }

    // Once per frame: the inherited alpha, or 0 while the widget is hidden.
    public override float ComputeCumulativeAlpha(int frame)
    {
        if (alphaFrame != frame)
        {
            alphaFrame = frame;
            RefreshFinalAlpha(frame);
        }
        return cumulativeAlpha;
    }

    public void RefreshFinalAlpha(int frame)
    {
        cumulativeAlpha = visibleByAlpha && inFront ? ComputeInheritedAlpha(frame) : 0;
    }

    // Stores both flags; true (and changed) when either differs.
    public bool SetVisibility(bool byAlpha, bool byPanel)
    {
        if (visibleByAlpha == byAlpha && visibleByPanel == byPanel)
            return false;
        changed = true;
        visibleByAlpha = byAlpha;
        visibleByPanel = byPanel;
        return true;
    }

    // Within a panel the visibility and alpha are worked out again at once; the children follow when asked.
    public override void FlagChanged(bool includeChildren)
    {
        changed = true;
        alphaFrame = -1;
        if (panel == null)
            return;
        bool byPanel = hideWhenOffScreen || panel.hasCumulativeClipping ? panel.IsVisible(this) : true;
        int frame = Time.frameCount;
        SetVisibility(ComputeInheritedAlpha(frame) > 0.001f, byPanel);
        RefreshFinalAlpha(frame);
        if (includeChildren)
            base.FlagChanged(true);
    }

    // The batch is refilled; a widget without one that has something to show joins its panel.
    public void FlagBatchDirty()
    {
        if (drawBatch != null)
            drawBatch.panelDirty = true;
        else if (IsVisible() && HasGeometry())
            AttachToPanel();
    }

    private void ComputeLocalToPanel(int frame)
    {
        localToPanel = panel.worldToLocal * GetCachedTransform().localToWorldMatrix;
        matrixFrame = frame;
    }

    // Whether the widget must be rebuilt: it changed, or two of its corners moved in the panel's space.
    // Skipped while already moved, in a panel of static widgets, or when the transform reports no change.
    public bool RefreshPanelTransform(int frame)
    {
        Transform t = GetCachedTransform();
        if (!moved && !panel.staticWidgets && t.hasChanged)
        {
            t.hasChanged = false;
            ComputeLocalToPanel(frame);
            Vector2 offset = pivotOffset;
            float x0 = -offset.x * mWidth;
            float y0 = -offset.y * mHeight;
            Matrix4x4 toPanel = panel.worldToLocal;
            Vector3 low = toPanel.MultiplyPointAffine(t.TransformPoint(new Vector3(x0, y0, 0)));
            Vector3 high = toPanel.MultiplyPointAffine(t.TransformPoint(new Vector3(x0 + mWidth, y0 + mHeight, 0)));
            if ((lastPanelMin - low).magnitudeSquared > 0.000001f || (lastPanelMax - high).magnitudeSquared > 0.000001f)
            {
                moved = true;
                lastPanelMin = low;
                lastPanelMax = high;
            }
        }
        if (moved && onRectChanged != null)
            onRectChanged();
        return moved || changed;
    }

    // Refills or re-transforms the geometry as needed; true when the panel must refresh the widget's batch.
    // A widget that stops showing reports one change so that its batch is refilled without it.
    public bool RebuildGeometry(int frame)
    {
        float a = ComputeCumulativeAlpha(frame);
        if (visibleByAlpha && lastAlpha != a)
            changed = true;
        lastAlpha = a;

        if (changed)
        {
            changed = false;
            if (visibleByAlpha && a > 0.001f && shader != null)
            {
                bool had = geometry.hasGeometry;
                if (refillGeometry)
                {
                    geometry.Clear();
                    WriteGeometry(geometry.positions, geometry.texCoords, geometry.colors);
                }
                if (geometry.hasGeometry)
                {
                    if (matrixFrame != frame)
                        ComputeLocalToPanel(frame);
                    geometry.TransformToPanel(localToPanel);
                    moved = false;
                    return true;
                }
                return had;
            }
            if (geometry.hasGeometry)
            {
                if (refillGeometry)
                    geometry.Clear();
                moved = false;
                return true;
            }
            moved = false;
            return false;
        }
        if (moved && geometry.hasGeometry)
        {
            if (matrixFrame != frame)
                ComputeLocalToPanel(frame);
            geometry.TransformToPanel(localToPanel);
            moved = false;
            return true;
        }
        moved = false;
        return false;
    }

    // Hands the panel-space vertices to a batch's lists (normals and tangents may be absent).
    public void AppendToBuffers(BetterList<Vector3> positions, BetterList<Vector2> texCoords,
        BetterList<Color32> colors, BetterList<Vector3> normals, BetterList<Vector4> tangents)
    {
        geometry.AppendToBuffers(positions, texCoords, colors, normals, tangents);
    }

    public override void InitElement()
    {
        base.InitElement();
        RemoveFromPanel();
        moved = true;
        Transform t = GetCachedTransform();
        if (mWidth == 100 && mHeight == 100 && t.localScale.magnitude > 8)
        {
            UpgradeLegacyScale();
            t.localScale = Vector3.one;
        }
        Update();
    }

    public override void OnDisable()
    {
        RemoveFromPanel();
        base.OnDisable();
    }

    void OnDestroy()
    {
        RemoveFromPanel();
    }

    // A resumed application draws every widget anew.
    void OnApplicationPause(bool paused)
    {
        if (!paused)
            RequestRebuild();
    }
}

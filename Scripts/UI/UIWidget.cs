using System;
using NerraEngine;

// The base of everything the toolkit draws: a rectangle of whole pixels (size, pivot), a colour and a
// depth, and membership in the one panel that draws it. Setters only flag changes; the panel rebuilds.
public class UIWidget : UIElement
{
    [NonSerialized]
    public UIPanel panel;

    // What WriteGeometry filled, and its copy in the panel's space.
    [NonSerialized]
    public readonly UIWidgetGeometry geometry = new UIWidgetGeometry();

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

    // Hide the widget while its anchor target lies behind the anchor camera.
    public bool hideWhenOffScreen;

    // Fractions of the rectangle drawn into: x min, y min, x max, y max.
    [SerializeField]
    private Vector4 mDrawRegion = new Vector4(0, 0, 1, 1);

    [NonSerialized]
    public bool visibleByAlpha = true;

    [NonSerialized]
    public bool visibleByPanel = true;

    // False while the anchor target lies behind the anchor camera (with hideWhenOffScreen).
    [NonSerialized]
    public bool inFront = true;

    [NonSerialized]
    public bool moved;

    [NonSerialized]
    private int alphaFrame = -1;

    // The one result array of the corner and side queries of this widget.
    [NonSerialized]
    private readonly Vector3[] cornerBuffer = new Vector3[4];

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

    // The draw and hit order within the panel; a new depth re-inserts the widget at its sorted place.
    public int depth
    {
        get { return mDepth; }
        set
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
                    owner.SortWidgets();
            }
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

    // An anchored widget moves its anchored edges (a centred one both, by an even amount), so that the
    // next anchor pass keeps the new width.
    public void SetWidth(int value)
    {
        if (value < minWidth)
            value = minWidth;
        if (value == mWidth)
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
        if (value == mHeight)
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

    public void SetSize(int newWidth, int newHeight)
    {
        if (newWidth == mWidth && newHeight == mHeight)
            return;
        mWidth = newWidth;
        mHeight = newHeight;
        moved = true;
        if (fitColliderToSize)
            FitCollider();
        RequestRebuild();
    }

    // Setting the pivot keeps the rectangle where it is on screen; the transform moves.
    public UIPivot pivot
    {
        get { return mPivot; }
        set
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
    }

    // Where the pivot lies in the rectangle, 0..1 from the bottom left.
    public Vector2 pivotOffset
    {
        get
        {
            int column = (int)mPivot % 3;
            int row = (int)mPivot / 3;
            return new Vector2(column * 0.5f, 1 - row * 0.5f);
        }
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

    // Alive, enabled and on an object active in the hierarchy.
    public bool isActiveWidget
    {
        get { return this != null && enabled && GetCachedGameObject().activeInHierarchy; }
    }

    // Fits the object's box collider to the drawing rectangle.
    public void FitCollider()
    {
        if (!isActiveWidget)
            return;
        BoxCollider box = GetComponent<BoxCollider>();
        if (box == null)
            return;
        Vector4 rect = drawingRect;
        box.center = new Vector3((rect.x + rect.z) * 0.5f, (rect.y + rect.w) * 0.5f, box.center.z);
        box.size = new Vector3(rect.z - rect.x, rect.w - rect.y, box.size.z);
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
            panel.RemoveWidget(this);
        panel = null;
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

    public static int CompareWithinPanel(UIWidget a, UIWidget b)
    {
        if (a.mDepth < b.mDepth)
            return -1;
        if (a.mDepth > b.mDepth)
            return 1;
        return 0;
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

    // Border widths in pixels: x left, y bottom, z right, w top.
    public virtual Vector4 border
    {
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

    // Flags the widget changed; outside play mode its panel also takes it out and in again.
    public virtual void RequestRebuild()
    {
        if (!isActiveWidget)
            return;
        changed = true;
        if (panel != null && !Application.isPlaying)
        {
            UIPanel owner = panel;
            owner.RemoveWidget(this);
            owner.AddWidget(this);
        }
    }

    public virtual Texture mainTexture
    {
        get { return null; }
    }

    // The material the widget is drawn with; widgets in a row with the same material, texture and shader
    // share a render batch.
    public virtual Material material
    {
        get { return null; }
    }

    public virtual Shader shader
    {
        get
        {
            Material m = material;
            return m != null ? m.shader : null;
        }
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

    // Whole-pixel position and a scale of plus or minus one.
    public virtual void FitToPixels()
    {
        Transform t = GetCachedTransform();
        Vector3 local = t.localPosition;
        t.localPosition = new Vector3(Mathf.Round(local.x), Mathf.Round(local.y), Mathf.Round(local.z));
        Vector3 scale = t.localScale;
        t.localScale = new Vector3(Mathf.Sign(scale.x), Mathf.Sign(scale.y), 1);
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

    // Once per frame: the widget's alpha times its parent element's; 0 while the widget is hidden.
    public override float ComputeCumulativeAlpha(int frame)
    {
        if (alphaFrame != frame)
        {
            alphaFrame = frame;
            if (!visibleByAlpha || !inFront)
            {
                cumulativeAlpha = 0;
            }
            else
            {
                UIElement above = GetParent();
                cumulativeAlpha = above != null ? mColor.a * above.ComputeCumulativeAlpha(frame) : mColor.a;
            }
        }
        return cumulativeAlpha;
    }

    public override void FlagChanged(bool includeChildren)
    {
        changed = true;
        alphaFrame = -1;
        base.FlagChanged(includeChildren);
    }

    public override void InitElement()
    {
        base.InitElement();
        RemoveFromPanel();
        moved = true;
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
}

using System;
using NerraEngine;

// The base of every positioned object of the UI: four edge anchors that tie its edges to other transforms,
// cached lookups of its object, transform, parent element, root and layer camera, the element tree (each
// element registers with the nearest element above it) and the per-frame anchor pass. The subclasses place
// themselves in LayoutFromAnchors from the helpers here.
public abstract class UIElement : MonoBehaviour
{
    public enum AnchorTiming
    {
        WhenEnabled = 0,
        EveryFrame = 1,
        AtStart = 2,
    }

    // One edge's anchor: the edge lies at fraction between the target's two sides of its axis, plus
    // pixelOffset. No target transform: the edge is not anchored.
    [Serializable]
    public class EdgeAnchor
    {
        public Transform targetTransform;

        // Found on the target by the element when it resolves its anchors.
        [NonSerialized]
        public UIElement targetElement;

        // The camera drawing the target's layer, only for a target that is no element.
        [NonSerialized]
        public Camera targetCamera;

        public float fraction;
        public int pixelOffset;

        public EdgeAnchor()
        {
        }

        public EdgeAnchor(float fraction)
        {
            this.fraction = fraction;
        }

        // The offset rounded half up (2.5 gives 3, -2.5 gives -2).
        public void Set(float fraction, float offset)
        {
            this.fraction = fraction;
            pixelOffset = Mathf.FloorToInt(offset + 0.5f);
        }

        public void Set(Transform target, float fraction, float offset)
        {
            targetTransform = target;
            Set(fraction, offset);
        }

        // The nearest of the target's left, centre and right points.
        public void SnapToNearest(float left, float centre, float right)
        {
            SnapToNearest(0, 0.5f, 1, left, centre, right);
        }

        // The pair with the strictly smallest offset; without one (a tie) the third pair.
        public void SnapToNearest(float f0, float f1, float f2, float a0, float a1, float a2)
        {
            float m0 = Mathf.Abs(a0);
            float m1 = Mathf.Abs(a1);
            float m2 = Mathf.Abs(a2);
            if (m0 < m1 && m0 < m2)
                Set(f0, a0);
            else if (m1 < m0 && m1 < m2)
                Set(f1, a1);
            else
                Set(f2, a2);
        }

        // The offset that puts the edge at x in parent's space (world space without a parent).
        public void CaptureHorizontal(Transform parent, float x)
        {
            pixelOffset = Mathf.FloorToInt(x - TargetPoint(parent, true) + 0.5f);
        }

        public void CaptureVertical(Transform parent, float y)
        {
            pixelOffset = Mathf.FloorToInt(y - TargetPoint(parent, false) + 0.5f);
        }

        private float TargetPoint(Transform parent, bool horizontal)
        {
            if (targetElement != null)
            {
                Vector3[] sides = targetElement.GetSidePoints(parent);
                return horizontal ? Mathf.Lerp(sides[0].x, sides[2].x, fraction) :
                    Mathf.Lerp(sides[3].y, sides[1].y, fraction);
            }
            if (targetTransform == null)
                return 0;
            Vector3 point = targetTransform.position;
            if (parent != null)
                point = parent.InverseTransformPoint(point);
            return horizontal ? point.x : point.y;
        }

        // The target's edge centres (left, top, right, bottom) in relativeTo's space: an element's own, or
        // the view's of a camera target; null for a target that is neither.
        public Vector3[] GetTargetSides(Transform relativeTo)
        {
            if (targetTransform == null)
                return null;
            if (targetElement != null)
                return targetElement.GetSidePoints(relativeTo);
            Camera camera = targetTransform.GetComponent<Camera>();
            if (camera != null)
                return UITools.CameraSides(camera, relativeTo);
            return null;
        }
    }

    public EdgeAnchor anchorLeft = new EdgeAnchor(0);
    public EdgeAnchor anchorRight = new EdgeAnchor(1);
    public EdgeAnchor anchorBottom = new EdgeAnchor(0);
    public EdgeAnchor anchorTop = new EdgeAnchor(1);

    [NonSerialized]
    public GameObject gameObjectCache;

    [NonSerialized]
    public Transform transformCache;

    // The elements whose parent is this one.
    [NonSerialized]
    public BetterList<UIElement> children = new BetterList<UIElement>();

    [NonSerialized]
    public UIScaleRoot root;

    [NonSerialized]
    public UIElement parent;

    [NonSerialized]
    public Camera layerCamera;

    public AnchorTiming anchorTiming = AnchorTiming.EveryFrame;

    // Read and cleared by the subclasses when they rebuild.
    [NonSerialized]
    public bool changed = true;

    [NonSerialized]
    public bool started;

    [NonSerialized]
    public bool parentFound;

    [NonSerialized]
    public bool anchorsPending = true;

    // The engine frame of the last anchor pass: an element is laid out at most once a frame.
    [NonSerialized]
    public int lastAnchorFrame = -1;

    [NonSerialized]
    public bool anchorsResolved;

    [NonSerialized]
    public float cumulativeAlpha = 1;

    [NonSerialized]
    public bool rootFound;

    // The one result array of GetSidePoints without a camera: the next call overwrites it.
    protected static readonly Vector3[] sidePoints = new Vector3[4];

    public virtual void UpdateElement()
    {
    }

    public abstract void StartElement();

    // To be called when the transform moved under another parent.
    public virtual void OnParentChanged()
    {
        parentFound = false;
        UIElement found = UITools.FindUpwards<UIElement>(GetCachedTransform().parent);
        if (found != parent)
        {
            if (parent != null)
                parent.children.Remove(this);
            parent = found;
            if (found != null)
                found.children.Add(this);
            rootFound = false;
        }
    }

    public abstract void SetPositionAndSize(float x, float y, float width, float height);

    public abstract void LayoutFromAnchors();

    public virtual void OnDisable()
    {
        if (parent != null)
            parent.children.Remove(this);
        parent = null;
        root = null;
        rootFound = false;
        parentFound = false;
    }

    public virtual void InitElement()
    {
        changed = true;
        rootFound = false;
        parentFound = false;
        UIElement above = GetParent();
        if (above != null)
            above.children.Add(this);
    }

    public virtual void OnEnable()
    {
        lastAnchorFrame = -1;
        if (anchorTiming == AnchorTiming.WhenEnabled)
        {
            anchorsResolved = false;
            anchorsPending = true;
        }
        if (started)
            InitElement();
        lastAnchorFrame = -1;
    }

    // The midpoints of the left, top, right and bottom sides in relativeTo's space: the anchor camera's
    // view at the element's distance, or four copies of the element's position without a camera.
    public virtual Vector3[] GetSidePoints(Transform relativeTo)
    {
        Camera camera = GetAnchorCamera();
        if (camera != null)
            return UITools.CameraSides(camera, GetCameraDistance(), relativeTo);
        Vector3 position = GetCachedTransform().position;
        bool relative = relativeTo != null;
        for (int i = 0; i < 4; ++i)
            sidePoints[i] = relative ? relativeTo.InverseTransformPoint(position) : position;
        return sidePoints;
    }

    public virtual void FlagChanged(bool includeChildren)
    {
        changed = true;
        if (includeChildren)
        {
            for (int i = 0; i < children.size; ++i)
                children[i].FlagChanged(true);
        }
    }

    public abstract Vector3[] worldCornerPoints { get; }

    public abstract Vector3[] localCornerPoints { get; }

    public abstract float ComputeCumulativeAlpha(int frame);

    // Set before get, in the slot order of the hooks.
    public abstract float alpha { set; get; }

    public virtual bool acceptsAnchors
    {
        get { return true; }
    }

    public virtual bool hasVerticalAnchor
    {
        get { return anchorBottom.targetTransform != null || anchorTop.targetTransform != null; }
    }

    public virtual bool hasHorizontalAnchor
    {
        get { return anchorLeft.targetTransform != null || anchorRight.targetTransform != null; }
    }

    public bool hasAllAnchors
    {
        get
        {
            return anchorLeft.targetTransform != null && anchorRight.targetTransform != null &&
                anchorTop.targetTransform != null && anchorBottom.targetTransform != null;
        }
    }

    public bool hasAnyAnchor
    {
        get
        {
            return (anchorLeft.targetTransform != null || anchorRight.targetTransform != null ||
                anchorTop.targetTransform != null || anchorBottom.targetTransform != null) && acceptsAnchors;
        }
    }

    public GameObject GetCachedGameObject()
    {
        if (gameObjectCache == null)
            gameObjectCache = gameObject;
        return gameObjectCache;
    }

    public Transform GetCachedTransform()
    {
        if (transformCache == null)
            transformCache = transform;
        return transformCache;
    }

    public Camera GetAnchorCamera()
    {
        if (!anchorsResolved)
            ResolveAnchors();
        return layerCamera;
    }

    // The nearest element above this one; looked up once until the tree changes.
    public UIElement GetParent()
    {
        if (!parentFound)
        {
            parentFound = true;
            parent = UITools.FindUpwards<UIElement>(GetCachedTransform().parent);
        }
        return parent;
    }

    // The root of the hierarchy, through the parent element when there is one.
    public UIScaleRoot FindScaleRoot()
    {
        UIElement above = GetParent();
        if (above != null)
            return above.FindScaleRoot();
        if (!rootFound)
        {
            rootFound = true;
            root = UITools.FindUpwards<UIScaleRoot>(GetCachedTransform());
        }
        return root;
    }

    public void AnchorTo(Transform target)
    {
        anchorLeft.targetTransform = target;
        anchorRight.targetTransform = target;
        anchorBottom.targetTransform = target;
        anchorTop.targetTransform = target;
        ResolveAnchors();
        ApplyAnchorsNow();
    }

    public void AnchorTo(GameObject target)
    {
        AnchorTo(target != null ? target.transform : null);
    }

    // Edges at the target's sides plus the offsets: left and bottom from its left and bottom, right and top
    // from its right and top.
    public void AnchorTo(GameObject target, int left, int bottom, int right, int top)
    {
        Transform t = target != null ? target.transform : null;
        anchorLeft.targetTransform = t;
        anchorRight.targetTransform = t;
        anchorBottom.targetTransform = t;
        anchorTop.targetTransform = t;
        anchorLeft.fraction = 0;
        anchorRight.fraction = 1;
        anchorBottom.fraction = 0;
        anchorTop.fraction = 1;
        anchorLeft.pixelOffset = left;
        anchorBottom.pixelOffset = bottom;
        anchorRight.pixelOffset = right;
        anchorTop.pixelOffset = top;
        ResolveAnchors();
        ApplyAnchorsNow();
    }

    public void ResolveAndApplyAnchors()
    {
        ResolveAnchors();
        ApplyAnchorsNow();
    }

    // Lays the element out now, unless its anchors apply only after a resolution.
    public void ApplyAnchorsNow()
    {
        if (hasAnyAnchor && anchorTiming != AnchorTiming.AtStart)
            LayoutFromAnchors();
    }

    public void ResolveAnchors()
    {
        anchorsResolved = true;
        ResolveAnchorElement(anchorLeft);
        ResolveAnchorElement(anchorBottom);
        ResolveAnchorElement(anchorRight);
        ResolveAnchorElement(anchorTop);
        layerCamera = UITools.CameraForLayer(GetCachedGameObject().layer);
        ResolveAnchorCamera(anchorLeft);
        ResolveAnchorCamera(anchorBottom);
        ResolveAnchorCamera(anchorRight);
        ResolveAnchorCamera(anchorTop);
        anchorsPending = true;
    }

    private static void ResolveAnchorElement(EdgeAnchor anchor)
    {
        anchor.targetElement = anchor.targetTransform != null ? anchor.targetTransform.GetComponent<UIElement>() : null;
    }

    public void ResolveAnchorCamera(EdgeAnchor anchor)
    {
        if (anchor.targetTransform == null || anchor.targetElement != null)
            anchor.targetCamera = null;
        else
            anchor.targetCamera = UITools.CameraForLayer(anchor.targetTransform.gameObject.layer);
    }

    // Engine message, also run on target elements so that they are laid out before their dependants.
    public void Update()
    {
        if (!anchorsResolved)
            ResolveAnchors();
        int frame = Time.frameCount;
        if (lastAnchorFrame == frame)
            return;
        if (anchorTiming == AnchorTiming.EveryFrame || anchorsPending)
        {
            lastAnchorFrame = frame;
            anchorsPending = false;
            bool anchored = false;
            anchored |= UpdateTarget(anchorLeft, frame);
            anchored |= UpdateTarget(anchorBottom, frame);
            anchored |= UpdateTarget(anchorRight, frame);
            anchored |= UpdateTarget(anchorTop, frame);
            if (anchored)
                LayoutFromAnchors();
        }
        UpdateElement();
    }

    private static bool UpdateTarget(EdgeAnchor anchor, int frame)
    {
        if (anchor.targetTransform == null)
            return false;
        UIElement target = anchor.targetElement;
        if (target != null && target.lastAnchorFrame != frame)
            target.Update();
        return true;
    }

    public void Start()
    {
        started = true;
        InitElement();
        StartElement();
    }

    // How far the element lies in front of its anchor camera: along the camera's view to the element's
    // plane for a perspective camera, else the middle of the clip range.
    public float GetCameraDistance()
    {
        Camera camera = GetAnchorCamera();
        if (camera == null)
            return 0;
        if (!camera.orthographic)
        {
            Transform own = GetCachedTransform();
            Plane plane = new Plane(own.rotation * Vector3.back, own.position);
            Transform view = camera.transform;
            Ray ray = new Ray(view.position, view.rotation * Vector3.forward);
            float distance;
            if (plane.Raycast(ray, out distance))
                return distance;
        }
        return Mathf.Lerp(camera.nearClipPlane, camera.farClipPlane, 0.5f);
    }

    // The corners of the rectangle (x0, y0)-(x1, y1) into points: bottom-left, top-left, top-right,
    // bottom-right; through space's transform into world space when space is given.
    protected static Vector3[] FillCorners(Vector3[] points, float x0, float y0, float x1, float y1, Transform space)
    {
        points[0] = new Vector3(x0, y0, 0);
        points[1] = new Vector3(x0, y1, 0);
        points[2] = new Vector3(x1, y1, 0);
        points[3] = new Vector3(x1, y0, 0);
        if (space != null)
        {
            for (int i = 0; i < 4; ++i)
                points[i] = space.TransformPoint(points[i]);
        }
        return points;
    }

    // The centres of the left, top, right and bottom edges of the rectangle (x0, y0)-(x1, y1) in space,
    // into points, in relativeTo's space (world space without).
    protected static Vector3[] FillSides(Vector3[] points, float x0, float y0, float x1, float y1, Transform space,
        Transform relativeTo)
    {
        float cx = (x0 + x1) * 0.5f;
        float cy = (y0 + y1) * 0.5f;
        points[0] = space.TransformPoint(new Vector3(x0, cy, 0));
        points[1] = space.TransformPoint(new Vector3(cx, y1, 0));
        points[2] = space.TransformPoint(new Vector3(x1, cy, 0));
        points[3] = space.TransformPoint(new Vector3(cx, y0, 0));
        if (relativeTo != null)
        {
            for (int i = 0; i < 4; ++i)
                points[i] = relativeTo.InverseTransformPoint(points[i]);
        }
        return points;
    }

    // Re-bases each set anchor on the rectangle (x, y, width, height) of the parent's space.
    protected void CaptureAnchors(Transform parentTransform, float x, float y, float rectWidth, float rectHeight)
    {
        if (!hasAnyAnchor)
            return;
        if (anchorLeft.targetTransform != null)
            anchorLeft.CaptureHorizontal(parentTransform, x);
        if (anchorRight.targetTransform != null)
            anchorRight.CaptureHorizontal(parentTransform, x + rectWidth);
        if (anchorBottom.targetTransform != null)
            anchorBottom.CaptureVertical(parentTransform, y);
        if (anchorTop.targetTransform != null)
            anchorTop.CaptureVertical(parentTransform, y + rectHeight);
    }

    protected bool anchorsShareTarget
    {
        get
        {
            return anchorLeft.targetTransform == anchorBottom.targetTransform &&
                anchorLeft.targetTransform == anchorRight.targetTransform &&
                anchorLeft.targetTransform == anchorTop.targetTransform;
        }
    }

    // The four edges when every anchor has the same target: between the target's sides (true), or at the
    // target's position under this element's camera (false; point is that position).
    protected bool SharedTargetEdges(Transform parentTransform, out float left, out float right, out float bottom,
        out float top, out Vector3 point)
    {
        Vector3[] sides = anchorLeft.GetTargetSides(parentTransform);
        if (sides != null)
        {
            float sideLeft = sides[0].x, sideRight = sides[2].x, sideBottom = sides[3].y, sideTop = sides[1].y;
            left = Unclamped(sideLeft, sideRight, anchorLeft.fraction) + anchorLeft.pixelOffset;
            right = Unclamped(sideLeft, sideRight, anchorRight.fraction) + anchorRight.pixelOffset;
            bottom = Unclamped(sideBottom, sideTop, anchorBottom.fraction) + anchorBottom.pixelOffset;
            top = Unclamped(sideBottom, sideTop, anchorTop.fraction) + anchorTop.pixelOffset;
            point = Vector3.zero;
            return true;
        }
        point = GetAnchorLocalPosition(anchorLeft, parentTransform);
        left = point.x + anchorLeft.pixelOffset;
        right = point.x + anchorRight.pixelOffset;
        bottom = point.y + anchorBottom.pixelOffset;
        top = point.y + anchorTop.pixelOffset;
        return false;
    }

    private static float Unclamped(float a, float b, float t)
    {
        return a * (1 - t) + b * t;
    }

    // An edge from its anchor: between the target's sides, or at the target's position under this
    // element's camera; unanchored edges stay where the rectangle has them.
    protected float AnchoredEdge(EdgeAnchor anchor, Transform parentTransform, bool horizontal, float unanchored)
    {
        if (anchor.targetTransform == null)
            return unanchored;
        Vector3[] sides = anchor.GetTargetSides(parentTransform);
        if (sides != null)
        {
            return horizontal ? Unclamped(sides[0].x, sides[2].x, anchor.fraction) + anchor.pixelOffset :
                Unclamped(sides[3].y, sides[1].y, anchor.fraction) + anchor.pixelOffset;
        }
        Vector3 point = GetAnchorLocalPosition(anchor, parentTransform);
        return (horizontal ? point.x : point.y) + anchor.pixelOffset;
    }

    // Where the anchor's target, seen by its own camera, appears under this element's camera, in
    // relativeTo's space with x and y rounded half up; the element's own local position when either
    // camera is missing.
    public Vector3 GetAnchorLocalPosition(EdgeAnchor anchor, Transform relativeTo)
    {
        Camera own = GetAnchorCamera();
        if (own == null || anchor.targetCamera == null)
            return GetCachedTransform().localPosition;
        Vector3 viewport = anchor.targetCamera.WorldToViewportPoint(anchor.targetTransform.position);
        Vector3 point = own.ViewportToWorldPoint(viewport);
        if (relativeTo != null)
            point = relativeTo.InverseTransformPoint(point);
        return new Vector3(Mathf.Floor(point.x + 0.5f), Mathf.Floor(point.y + 0.5f), point.z);
    }
}

using NerraEngine;

// Pins the object to one of nine points of a reference area, plus a relative and a pixel offset. The
// area is the container's widget rectangle, its panel (the clip region, or the whole screen in UI units
// when it does not clip), the bounds of the widgets under it, or else the camera's pixel rectangle. By
// default it places the object once and disables itself; the input camera's screen-size watch places a
// started once-only anchor again.
public class UIScreenAnchor : MonoBehaviour
{
    public enum AnchorSide
    {
        BottomLeft = 0,
        Left = 1,
        TopLeft = 2,
        Top = 3,
        TopRight = 4,
        Right = 5,
        BottomRight = 6,
        Bottom = 7,
        Center = 8,
    }

    public Camera uiCamera;

    public GameObject container;

    // The older form of the container, moved into container at start.
    public Component legacyWidgetContainer;

    [System.NonSerialized]
    public Transform cachedTransform;

    [System.NonSerialized]
    public Animation cachedAnimation;

    [System.NonSerialized]
    public UIScaleRoot root;

    public AnchorSide side = AnchorSide.Center;

    // Disable after placing, while the application plays.
    public bool runOnlyOnce = true;

    // Fractions of the area's width and height.
    public Vector2 relativeOffset = Vector2.zero;

    // In area units: pixels for a camera's area.
    public Vector2 pixelOffset = Vector2.zero;

    [System.NonSerialized]
    public Rect area;

    [System.NonSerialized]
    public bool started;

    void Awake()
    {
        cachedTransform = transform;
        cachedAnimation = animation;
        UICamera.screenSizeChanged += ScreenSizeChanged;
    }

    void OnDestroy()
    {
        UICamera.screenSizeChanged -= ScreenSizeChanged;
    }

    // A once-only anchor that has disabled itself is placed again; a following one follows anyway.
    void ScreenSizeChanged()
    {
        if (started && runOnlyOnce)
            Update();
    }

    void Start()
    {
        if (container == null && legacyWidgetContainer != null)
        {
            container = legacyWidgetContainer.gameObject;
            legacyWidgetContainer = null;
        }
        root = UITools.FindUpwards<UIScaleRoot>(gameObject);
        if (uiCamera == null)
            uiCamera = UITools.CameraForLayer(gameObject.layer);
        Update();
        started = true;
    }

    void Update()
    {
        if (cachedAnimation != null && cachedAnimation.enabled && cachedAnimation.isPlaying)
            return;
        UIPanel panel = container != null ? container.GetComponent<UIPanel>() : null;
        Rect found;
        bool cameraArea;
        if (!FindSourceArea(container, uiCamera, root, container != null ? container.transform.parent : null, out found,
                out cameraArea))
            return;
        area = found;

        float x = area.x + area.width * 0.5f;
        float y = area.y + area.height * 0.5f;
        if (side == AnchorSide.TopRight || side == AnchorSide.Right || side == AnchorSide.BottomRight)
            x = area.xMax;
        else if (side != AnchorSide.Top && side != AnchorSide.Center && side != AnchorSide.Bottom)
            x = area.xMin;
        if (side == AnchorSide.TopLeft || side == AnchorSide.Top || side == AnchorSide.TopRight)
            y = area.yMax;
        else if (side != AnchorSide.Left && side != AnchorSide.Center && side != AnchorSide.Right)
            y = area.yMin;
        x += pixelOffset.x + relativeOffset.x * area.width;
        y += pixelOffset.y + relativeOffset.y * area.height;

        Vector3 position = cachedTransform.position;
        Vector3 placed;
        if (cameraArea)
        {
            if (uiCamera.orthographic)
            {
                x = Mathf.Round(x);
                y = Mathf.Round(y);
            }
            float z = uiCamera.WorldToScreenPoint(position).z;
            placed = uiCamera.ScreenToWorldPoint(new Vector3(x, y, z));
        }
        else
        {
            placed = new Vector3(Mathf.Round(x), Mathf.Round(y), 0);
            if (panel != null)
                placed = panel.GetCachedTransform().TransformPoint(placed);
            else if (container.transform.parent != null)
                placed = container.transform.parent.TransformPoint(placed);
            placed.z = position.z;
        }
        if (placed != position)
            cachedTransform.position = placed;
        if (runOnlyOnce && Application.isPlaying)
            enabled = false;
    }

    // The area of the first source that applies: the container's widget (its bounds relative to parent), its
    // panel's clip region (the screen when the panel does not clip), the widgets under the container, the
    // camera's pixels (cameraArea). False, with an empty area, when there is no source.
    public static bool FindSourceArea(GameObject container, Camera camera, UIScaleRoot root, Transform parent,
        out Rect area, out bool cameraArea)
    {
        UIWidget widget = container != null ? container.GetComponent<UIWidget>() : null;
        UIPanel panel = container != null ? container.GetComponent<UIPanel>() : null;
        cameraArea = false;
        if (widget != null)
        {
            Bounds b = widget.CalculateBounds(parent);
            area = new Rect(b.min.x, b.min.y, b.size.x, b.size.y);
        }
        else if (panel != null && panel.clipping == UIPanel.PanelClipping.None)
        {
            area = ScreenArea(root);
        }
        else if (panel != null)
        {
            area = ClipArea(panel);
        }
        else if (container != null)
        {
            area = BoundsArea(container.transform, parent);
        }
        else if (camera != null)
        {
            area = camera.pixelRect;
            cameraArea = true;
        }
        else
        {
            area = new Rect(0, 0, 0, 0);
            return false;
        }
        return true;
    }

    // The screen in UI units around the origin: the root's active height over the screen's.
    public static Rect ScreenArea(UIScaleRoot root)
    {
        float k = root != null ? (float)root.activeHeight / Screen.height * 0.5f : 0.5f;
        float w = Screen.width * k;
        float h = Screen.height * k;
        return new Rect(-w, -h, w * 2, h * 2);
    }

    public static Rect ClipArea(UIPanel panel)
    {
        Vector4 c = panel.GetFinalClipRegion();
        return new Rect(c.x - c.z * 0.5f, c.y - c.w * 0.5f, c.z, c.w);
    }

    // The widgets under content, relative to the given parent, or to content itself without one.
    public static Rect BoundsArea(Transform content, Transform parent)
    {
        Bounds b = parent != null ? UIMath.CalculateRelativeBounds2(parent, content) :
            UIMath.CalculateRelativeBounds(content);
        return new Rect(b.min.x, b.min.y, b.size.x, b.size.y);
    }
}

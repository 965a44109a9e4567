using NerraEngine;

// Sizes the object to a reference area (the screen anchor's kinds of area): one axis, both, both from the
// height, or both keeping the initial ratio so that the area is filled or the object fits inside it. The
// size goes to an atlas sprite, a widget or a panel on the object, else into the local scale. By default it
// sizes once and disables itself; the input camera's screen-size watch sizes a started once-only one again.
public class UIStretcher : MonoBehaviour
{
    public enum StretchStyle
    {
        None = 0,
        Horizontal = 1,
        Vertical = 2,
        Both = 3,
        ByHeight = 4,
        FillKeepRatio = 5,
        FitKeepRatio = 6,
    }

    public Camera uiCamera;

    public GameObject container;

    // The older form of the container, moved into container at start.
    public Component legacyWidgetContainer;

    [System.NonSerialized]
    public Transform cachedTransform;

    [System.NonSerialized]
    public UIWidget widget;

    [System.NonSerialized]
    public UISpriteWidget sprite;

    [System.NonSerialized]
    public UIPanel panel;

    [System.NonSerialized]
    public UIScaleRoot root;

    [System.NonSerialized]
    public Animation cachedAnimation;

    public StretchStyle style = StretchStyle.None;

    // Disable after sizing, while the application plays.
    public bool runOnlyOnce = true;

    // The fraction of the area's width and height to cover.
    public Vector2 relativeSize = Vector2.one;

    // The width and height whose ratio the keep-ratio styles preserve.
    public Vector2 initialSize = Vector2.one;

    // Taken off the result: x from the width, y from the height.
    public Vector2 borderPadding = Vector2.zero;

    [System.NonSerialized]
    public Rect area;

    [System.NonSerialized]
    public bool started;

    void Awake()
    {
        cachedAnimation = animation;
        area = new Rect(0, 0, 0, 0);
        cachedTransform = transform;
        widget = GetComponent<UIWidget>();
        sprite = GetComponent<UISpriteWidget>();
        panel = GetComponent<UIPanel>();
        UICamera.screenSizeChanged += ScreenSizeChanged;
    }

    void OnDestroy()
    {
        UICamera.screenSizeChanged -= ScreenSizeChanged;
    }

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
        if (uiCamera == null)
            uiCamera = UITools.CameraForLayer(gameObject.layer);
        root = UITools.FindUpwards<UIScaleRoot>(gameObject);
        Update();
        started = true;
    }

    void Update()
    {
        if (cachedAnimation != null && cachedAnimation.isPlaying)
            return;
        if (style == StretchStyle.None)
            return;
        Rect found;
        Vector2 units;
        if (!FindArea(container, uiCamera, root, cachedTransform.parent, out found, out units))
            return;
        area = found;
        Vector3 size = widget != null ? new Vector3(widget.width, widget.height, 0) : cachedTransform.localScale;
        size = StyleSize(style, size, units, relativeSize, initialSize);

        bool width = style != StretchStyle.Vertical;
        bool height = style != StretchStyle.Horizontal;
        if (sprite != null)
        {
            float p = sprite.atlas != null ? sprite.atlas.GetPixelSize() : 1;
            size.x -= borderPadding.x * p;
            size.y -= borderPadding.y * p;
            if (width)
                sprite.SetWidth(Mathf.RoundToInt(size.x));
            if (height)
                sprite.SetHeight(Mathf.RoundToInt(size.y));
            size = Vector3.one;
        }
        else if (widget != null)
        {
            if (width)
                widget.SetWidth(Mathf.RoundToInt(size.x - borderPadding.x));
            if (height)
                widget.SetHeight(Mathf.RoundToInt(size.y - borderPadding.y));
            size = Vector3.one;
        }
        else if (panel != null)
        {
            Vector4 c = panel.clipRegion;
            if (width)
                c.z = size.x - borderPadding.x;
            if (height)
                c.w = size.y - borderPadding.y;
            panel.SetClipRegion(c);
            size = Vector3.one;
        }
        else
        {
            if (width)
                size.x -= borderPadding.x;
            if (height)
                size.y -= borderPadding.y;
        }
        if (cachedTransform.localScale != size)
            cachedTransform.localScale = size;
        if (runOnlyOnce && Application.isPlaying)
            enabled = false;
    }

    // The area to cover, from the first source that applies: the container's widget, its panel's clip region
    // (the screen when the panel does not clip), the widgets under the container, the camera's pixels. units:
    // the area's width and height in UI units. False when there is no source.
    public static bool FindArea(GameObject container, Camera camera, UIScaleRoot root, Transform parent,
        out Rect area, out Vector2 units)
    {
        bool cameraArea;
        units = Vector2.zero;
        if (!UIScreenAnchor.FindSourceArea(container, camera, root, parent, out area, out cameraArea))
            return false;
        // The camera's pixels become UI pixels.
        float adjust = cameraArea && root != null ? root.pixelSizeAdjustment : 1;

        float rw = area.width;
        float rh = area.height;
        if (adjust != 1 && rh > 1)
        {
            float s = root.activeHeight / rh;
            rw *= s;
            rh *= s;
        }
        units = new Vector2(rw, rh);
        return true;
    }

    // size with the dimensions the style follows set from an area of the given width and height.
    public static Vector3 StyleSize(StretchStyle style, Vector3 size, Vector2 units, Vector2 relativeSize,
        Vector2 initialSize)
    {
        float rw = units.x;
        float rh = units.y;
        if (style == StretchStyle.ByHeight)
        {
            size.x = relativeSize.x * rh;
            size.y = relativeSize.y * rh;
        }
        else if (style == StretchStyle.FillKeepRatio || style == StretchStyle.FitKeepRatio)
        {
            float screen = rw / rh;
            float image = initialSize.x / initialSize.y;
            bool byWidth = style == StretchStyle.FillKeepRatio ? image < screen : screen < image;
            if (byWidth)
            {
                size.x = rw;
                size.y = initialSize.y * (rw / initialSize.x);
            }
            else
            {
                size.x = initialSize.x * (rh / initialSize.y);
                size.y = rh;
            }
        }
        else if (style != StretchStyle.None)
        {
            if (style != StretchStyle.Vertical)
                size.x = relativeSize.x * rw;
            if (style != StretchStyle.Horizontal)
                size.y = relativeSize.y * rh;
        }
        return size;
    }
}

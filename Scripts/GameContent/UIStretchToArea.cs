using NerraEngine;

// Sizes the widget it sits on (or, lacking one, its scale) to cover an area: a container widget, a container
// panel's clip region (the screen when it does not clip), the widgets under a container object, or the UI
// camera's pixels. The areas and styles are the stretcher's; the inset is taken off a widget and added to a
// scale. Runs every frame, or once and then removes itself.
public class UIStretchToArea : MonoBehaviour
{
    public enum StretchStyle
    {
        None = 0,
        Width = 1,
        Height = 2,
        WidthAndHeight = 3,
        ByHeight = 4,
        FillKeepAspect = 5,
        FitKeepAspect = 6,
    }

    public Camera areaCamera;

    public GameObject areaObject;

    // The older form of areaObject, moved into it at start.
    public UIWidget legacyAreaWidget;

    [System.NonSerialized]
    public Transform cachedTransform;
    [System.NonSerialized]
    public UIWidget widget;
    [System.NonSerialized]
    public UISpriteWidget sprite;
    [System.NonSerialized]
    public BoxCollider boxCollider;
    [System.NonSerialized]
    public UIScaleRoot root;
    [System.NonSerialized]
    public Animation cachedAnimation;

    public StretchStyle style = StretchStyle.None;

    public bool runOnce;

    // The fraction of the area to cover per axis.
    public Vector2 relativeSize = Vector2.one;

    // The content's own size, whose ratio the aspect-keeping styles preserve.
    public Vector2 referenceSize = Vector2.one;

    public Vector2 inset = Vector2.zero;

    [System.NonSerialized]
    public Rect area;

    void Awake()
    {
        cachedAnimation = animation;
        area = new Rect(0, 0, 0, 0);
        cachedTransform = transform;
        widget = GetComponent<UIWidget>();
        sprite = GetComponent<UISpriteWidget>();
        boxCollider = GetComponent<BoxCollider>();
    }

    void Start()
    {
        if (areaObject == null && legacyAreaWidget != null)
        {
            areaObject = legacyAreaWidget.gameObject;
            legacyAreaWidget = null;
        }
        if (areaCamera == null)
            areaCamera = UITools.CameraForLayer(gameObject.layer);
        root = UITools.FindUpwards<UIScaleRoot>(gameObject);
        Stretch();
    }

    void Update()
    {
        Stretch();
    }

    public void Stretch()
    {
        if (cachedAnimation != null && cachedAnimation.isPlaying)
            return;
        if (style == StretchStyle.None)
            return;
        Rect found;
        Vector2 units;
        if (!UIStretcher.FindArea(areaObject, areaCamera, root, cachedTransform.parent, out found, out units))
            return;
        area = found;
        Vector3 size = widget != null ? new Vector3(widget.width, widget.height, 0) : cachedTransform.localScale;
        size = UIStretcher.StyleSize((UIStretcher.StretchStyle)(int)style, size, units, relativeSize, referenceSize);

        // An axis the style does not follow keeps its size: the inset goes only onto the followed ones, else
        // it would shrink (or grow) the other axis on every run.
        bool width = style != StretchStyle.Height;
        bool height = style != StretchStyle.Width;
        if (sprite != null || widget != null)
        {
            UIWidget target = sprite != null ? sprite : widget;
            float m = sprite != null && sprite.atlas != null ? sprite.atlas.GetPixelSize() : 1;
            if (width)
                target.SetWidth(Mathf.RoundToInt(size.x - inset.x * m));
            if (height)
                target.SetHeight(Mathf.RoundToInt(size.y - inset.y * m));
            if (boxCollider != null)
                boxCollider.size = new Vector3(target.width, target.height, boxCollider.size.z);
            size = Vector3.one;
        }
        else
        {
            if (width)
                size.x += inset.x;
            if (height)
                size.y += inset.y;
            if (boxCollider != null)
                boxCollider.size = new Vector3(size.x, size.y, boxCollider.size.z);
        }
        if (cachedTransform.localScale != size)
            cachedTransform.localScale = size;
        if (runOnce && Application.isPlaying)
            Destroy(this);
    }
}

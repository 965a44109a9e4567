using NerraEngine;

// The scene's one tooltip window: a label on an optional sliced background, shown at the mouse with a
// text, fading and growing in on the real clock, kept inside the screen, and fading out once the pointer
// leaves the object it was shown for. The last box to wake is the one Show and Hide reach.
public class UITooltipBox : MonoBehaviour
{
    public static UITooltipBox instance;

    // The camera that draws the box; without one the box is laid out in screen pixels.
    public Camera uiCamera;

    public UITextWidget textLabel;

    // Sized around the text, with the label's margins inside it on both sides.
    public UISpriteWidget background;

    // The object hovered when the text was shown.
    public GameObject hoverObject;

    [System.NonSerialized]
    public Transform cachedTransform;

    // Every widget of the box, faded together.
    [System.NonSerialized]
    public UIWidget[] widgets;

    // Of the fade and scale transition, per second of real time.
    public float appearSpeed = 10;

    // The box also grows and slides in while it appears.
    public bool scalingTransitions = true;

    [System.NonSerialized]
    public float targetAlpha;

    [System.NonSerialized]
    public float currentAlpha;

    // The local position of the shown box.
    [System.NonSerialized]
    public Vector3 position;

    // The text's size plus the background's margins, in the parent's units.
    [System.NonSerialized]
    public Vector3 size;

    public static bool isVisible
    {
        get { return instance != null && instance.targetAlpha == 1; }
    }

    public static void Show(string text)
    {
        if (instance != null)
            instance.SetText(text);
    }

    public static void Hide()
    {
        if (instance != null)
        {
            instance.hoverObject = null;
            instance.targetAlpha = 0;
        }
    }

    void Awake()
    {
        instance = this;
    }

    void OnDestroy()
    {
        if (instance == this)
            instance = null;
    }

    public virtual void Start()
    {
        cachedTransform = transform;
        widgets = GetComponentsInChildren<UIWidget>();
        position = cachedTransform.localPosition;
        if (uiCamera == null)
            uiCamera = UITools.CameraForLayer(gameObject.layer);
        SetAlpha(0);
    }

    // A missing label or an empty text hides the box.
    public virtual void SetText(string text)
    {
        if (textLabel == null || string.IsNullOrEmpty(text))
        {
            hoverObject = null;
            targetAlpha = 0;
            return;
        }
        if (cachedTransform == null)
            cachedTransform = transform;
        targetAlpha = 1;
        hoverObject = UICamera.hoveredObject;
        textLabel.SetText(text);
        position = Input.mousePosition;

        Transform label = textLabel.transform;
        Vector3 p = label.localPosition;
        Vector3 s = label.localScale;
        Vector2 printed = textLabel.GetPrintedSize();
        size = new Vector3(printed.x * s.x, printed.y * s.y, 0);
        if (background != null)
        {
            Vector4 b = background.border;
            size.x += b.x + b.z + (p.x - b.x) * 2;
            size.y += b.y + b.w + (-p.y - b.y) * 2;
            background.SetWidth(Mathf.RoundToInt(size.x));
            background.SetHeight(Mathf.RoundToInt(size.y));
        }

        if (uiCamera != null)
        {
            position.x = Mathf.Clamp01(position.x / Screen.width);
            position.y = Mathf.Clamp01(position.y / Screen.height);
            Transform parent = cachedTransform.parent;
            float parentScale = parent != null ? parent.lossyScale.y : 1;
            float activeSize = uiCamera.orthographicSize / parentScale;
            float ratio = Screen.height * 0.5f / activeSize;
            Vector2 max = new Vector2(ratio * size.x / Screen.width, ratio * size.y / Screen.height);
            // The box hangs right and down from the pointer.
            position.x = Mathf.Min(position.x, 1 - max.x);
            position.y = Mathf.Max(position.y, max.y);
            cachedTransform.position = uiCamera.ViewportToWorldPoint(position);
            position = cachedTransform.localPosition;
            position.x = Mathf.Round(position.x);
            position.y = Mathf.Round(position.y);
            cachedTransform.localPosition = position;
        }
        else
        {
            if (position.x + size.x > Screen.width)
                position.x = Screen.width - size.x;
            if (position.y - size.y < 0)
                position.y = size.y;
            position.x -= Screen.width * 0.5f;
            position.y -= Screen.height * 0.5f;
        }
    }

    public virtual void SetAlpha(float value)
    {
        if (widgets == null)
            return;
        for (int i = 0; i < widgets.Length; ++i)
        {
            UIWidget w = widgets[i];
            if (w == null)
                continue;
            Color c = w.color;
            c.a = value;
            w.SetColor(c);
        }
    }

    public virtual void Update()
    {
        if (hoverObject != UICamera.hoveredObject)
        {
            hoverObject = null;
            targetAlpha = 0;
        }
        if (currentAlpha == targetAlpha)
            return;
        currentAlpha = Mathf.Lerp(currentAlpha, targetAlpha, UIRealTime.GetDeltaTime() * appearSpeed);
        if (Mathf.Abs(currentAlpha - targetAlpha) < 0.001f)
            currentAlpha = targetAlpha;
        SetAlpha(currentAlpha * currentAlpha);
        if (scalingTransitions)
        {
            Vector3 offset = size * 0.25f;
            offset.y = -offset.y;
            cachedTransform.localPosition = Vector3.Lerp(position - offset, position, currentAlpha);
            cachedTransform.localScale = Vector3.one * (1.5f - currentAlpha * 0.5f);
        }
    }
}

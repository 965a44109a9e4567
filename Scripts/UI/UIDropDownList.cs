using System.Collections;
using System.Collections.Generic;
using NerraEngine;

// A button that opens a list of text items below or above itself: a background, a highlight that
// follows the pointer or the arrow keys, one label per item. Picking an item stores its text as the
// value, runs the change callbacks and closes the list again.
public class UIDropDownList : UIComponentBase
{
    public enum Position
    {
        Auto = 0,
        Above = 1,
        Below = 2,
    }

    public enum OpenOn
    {
        ClickOrTap = 0,
        RightClick = 1,
        DoubleClick = 2,
        Manual = 3,
    }

    public delegate void LegacyChange(string item);

    public const string ListObjectName = "Drop-down List";
    public const string DefaultLegacyMethod = "OnSelectionChange";

    private const float AnimationDuration = 0.15f;
    private const float HighlightDuration = 0.1f;
    private const KeyCode UpKey = (KeyCode)273;
    private const KeyCode DownKey = (KeyCode)274;
    private const KeyCode EscapeKey = (KeyCode)27;
    private const int RightButtonTouchId = -2;

    // The list whose callbacks run.
    public static UIDropDownList current;

    public UISpriteAtlas atlas;
    public UIFontAsset bitmapFont;
    public Font trueTypeFont;
    public string backgroundSprite;
    public string highlightSprite;
    public List<string> items = new List<string>();
    public List<object> itemData = new List<object>();
    public List<UIEventCallback> onChange = new List<UIEventCallback>();

    [SerializeField]
    private string mSelectedItem;

    [System.NonSerialized]
    private UIPanel panel;

    [System.NonSerialized]
    private GameObject openList;

    [System.NonSerialized]
    private UISpriteWidget background;

    [System.NonSerialized]
    private UISpriteWidget highlight;

    [System.NonSerialized]
    private UITextWidget highlightedLabel;

    [System.NonSerialized]
    private readonly List<UITextWidget> labels = new List<UITextWidget>();

    // The older layout's notification target, font, label and delegate.
    public GameObject legacyReceiver;
    public string legacyMethod = DefaultLegacyMethod;
    public NerraEngine.Object legacyFont;
    public UITextWidget legacyLabel;
    public LegacyChange legacyDelegate;

    public int fontSize = 16;
    public int fontStyle;
    public Position position = Position.Auto;
    public UITextAlignment alignment = UITextAlignment.Left;
    public Vector2 spacing = new Vector2(4, 4);
    public Color textColor = Color.white;
    public Color backgroundColor = Color.white;
    public Color highlightColor = new Color(225 / 255f, 200 / 255f, 150 / 255f, 1);
    public bool isAnimated = true;
    // The items are localization keys.
    public bool isLocalized;
    public OpenOn openOn = OpenOn.ClickOrTap;

    [System.NonSerialized]
    private float backgroundBottomBorder;

    public float legacyTextScale;
    public bool legacyDynamicFont;

    [System.NonSerialized]
    private bool highlightTweening;

    public string value
    {
        get { return mSelectedItem; }
        set
        {
            mSelectedItem = value;
            if (mSelectedItem != null)
                TriggerCallbacks();
        }
    }

    public void SetSelection(string item)
    {
        value = item;
    }

    public object data
    {
        get
        {
            int index = items.IndexOf(mSelectedItem);
            return index >= 0 && index < itemData.Count ? itemData[index] : null;
        }
    }

    public bool isOpen
    {
        get { return openList != null; }
    }

    public bool isValid
    {
        get { return bitmapFont != null || trueTypeFont != null; }
    }

    public NerraEngine.Object font
    {
        get
        {
            if (trueTypeFont != null)
                return trueTypeFont;
            if (bitmapFont != null)
                return bitmapFont;
            return legacyFont;
        }
        set
        {
            Font engine = value as Font;
            UIFontAsset asset = value as UIFontAsset;
            if (engine != null)
            {
                trueTypeFont = engine;
                bitmapFont = null;
            }
            else if (asset != null)
            {
                bitmapFont = asset;
                trueTypeFont = null;
            }
            else
            {
                return;
            }
            legacyFont = null;
        }
    }

    public int activeFontSize
    {
        get { return trueTypeFont != null || bitmapFont == null ? fontSize : bitmapFont.defaultSize; }
    }

    public float activeFontScale
    {
        get { return trueTypeFont != null || bitmapFont == null ? 1 : (float)fontSize / bitmapFont.defaultSize; }
    }

    // The list reads the keys itself while the object's button is missing or off.
    public bool handleEvents
    {
        get
        {
            UIPushButton button = GetComponent<UIPushButton>();
            return button == null || !button.enabled;
        }
        set
        {
            UIPushButton button = GetComponent<UIPushButton>();
            if (button != null)
                button.enabled = !value;
        }
    }

    public void Clear()
    {
        items.Clear();
        itemData.Clear();
    }

    public void AddItem(string text)
    {
        AddItem(text, null);
    }

    public void AddItem(string text, object datum)
    {
        items.Add(text);
        itemData.Add(datum);
    }

    private void TriggerCallbacks()
    {
        if (current == this)
            return;
        UIDropDownList before = current;
        current = this;
        if (legacyDelegate != null)
            legacyDelegate(mSelectedItem);
        if (UIEventCallback.AnyUsable(onChange))
            UIEventCallback.Execute(onChange);
        else if (legacyReceiver != null && !string.IsNullOrEmpty(legacyMethod))
            legacyReceiver.SendMessage(legacyMethod, mSelectedItem, SendMessageOptions.DontRequireReceiver);
        current = before;
    }

    public void Awake()
    {
        if (UIEventCallback.AnyUsable(onChange))
        {
            legacyReceiver = null;
            legacyMethod = null;
        }
        if (legacyFont != null)
        {
            UIFontAsset asset = legacyFont as UIFontAsset;
            Font engine = legacyFont as Font;
            if (asset != null && asset.isDynamic)
            {
                trueTypeFont = asset.dynamicFont;
                fontStyle = asset.dynamicFontStyle;
                legacyDynamicFont = true;
            }
            else if (engine != null && trueTypeFont == null)
            {
                trueTypeFont = engine;
                legacyDynamicFont = true;
            }
            else if (asset != null && bitmapFont == null)
            {
                bitmapFont = asset;
            }
            legacyFont = null;
        }
        if (legacyTextScale != 0)
        {
            fontSize = bitmapFont != null ? Mathf.RoundToInt(bitmapFont.defaultSize * legacyTextScale) : 16;
            legacyTextScale = 0;
        }
        if (trueTypeFont == null && bitmapFont != null && bitmapFont.isDynamic)
        {
            trueTypeFont = bitmapFont.dynamicFont;
            bitmapFont = null;
        }
    }

    public void Start()
    {
        if (legacyLabel != null)
        {
            UIEventCallback.Add(onChange, legacyLabel.SetCurrentSelection);
            legacyLabel = null;
        }
        if (!Application.isPlaying)
            return;
        if (string.IsNullOrEmpty(mSelectedItem))
        {
            if (items.Count > 0)
                value = items[0];
        }
        else
        {
            string kept = mSelectedItem;
            mSelectedItem = null;
            value = kept;
        }
    }

    public void OnDisable()
    {
        Close();
    }

    public void NotifyClick()
    {
        if (openOn == OpenOn.DoubleClick || openOn == OpenOn.Manual)
            return;
        if (openOn == OpenOn.RightClick && UICamera.currentPointerId != RightButtonTouchId)
            return;
        Show();
    }

    public void NotifyDoubleClick()
    {
        if (openOn == OpenOn.DoubleClick)
            Show();
    }

    public void NotifySelect(bool selected)
    {
        if (!selected)
            Close();
    }

    public void NotifyKey(KeyCode key)
    {
        if (!enabled || !gameObject.activeInHierarchy || !handleEvents)
            return;
        int index = labels.IndexOf(highlightedLabel);
        if (index == -1)
            index = 0;
        if (key == UpKey)
        {
            if (index > 0)
                Select(labels[index - 1], false);
        }
        else if (key == DownKey)
        {
            if (index + 1 < labels.Count)
                Select(labels[index + 1], false);
        }
        else if (key == EscapeKey)
        {
            Close();
        }
    }

    public void NotifyLanguageChanged()
    {
        if (isLocalized)
            TriggerCallbacks();
    }

    private void OnItemHover(GameObject go, bool isOver)
    {
        if (isOver)
            Highlight(go.GetComponent<UITextWidget>(), false);
    }

    private void OnItemPress(GameObject go, bool pressed)
    {
        if (pressed)
            Select(go.GetComponent<UITextWidget>(), true);
    }

    private void OnItemClick(GameObject go)
    {
        Close();
    }

    private Vector3 HighlightTarget(UITextWidget label)
    {
        UISpriteData sprite = highlight.GetAtlasSprite();
        float pixelSize = atlas != null ? atlas.GetPixelSize() : 1;
        return label.transform.localPosition
            + new Vector3(-sprite.borderLeft * pixelSize, sprite.borderTop * pixelSize, 1);
    }

    private void Highlight(UITextWidget label, bool instant)
    {
        if (highlight == null || label == null)
            return;
        highlightedLabel = label;
        if (highlight.GetAtlasSprite() == null)
            return;
        Vector3 target = HighlightTarget(label);
        if (instant || !isAnimated)
        {
            highlight.transform.localPosition = target;
            return;
        }
        UITweenPosition.Begin(highlight.gameObject, HighlightDuration, target).method = UITweenBase.TweenMethod.EaseOut;
        if (!highlightTweening)
        {
            highlightTweening = true;
            StartCoroutine(FollowTween());
        }
    }

    // Keeps the running highlight tween aimed at the label highlighted now.
    private IEnumerator FollowTween()
    {
        if (highlight != null && highlightedLabel != null)
        {
            UITweenPosition tween = highlight.GetComponent<UITweenPosition>();
            while (tween != null && tween.enabled)
            {
                if (highlight == null || highlightedLabel == null || highlight.GetAtlasSprite() == null)
                    break;
                tween.to = HighlightTarget(highlightedLabel);
                yield return null;
            }
        }
        highlightTweening = false;
    }

    private void Select(UITextWidget label, bool instant)
    {
        if (label == null)
            return;
        Highlight(label, instant);
        UIInputHooks hooks = label.GetComponent<UIInputHooks>();
        value = hooks != null ? hooks.userData as string : null;
        UISoundTrigger[] sounds = GetComponents<UISoundTrigger>();
        for (int i = 0; i < sounds.Length; ++i)
        {
            if (sounds[i].trigger == UISoundTrigger.Trigger.OnClick)
                UITools.PlayUISound(sounds[i].audioClip, sounds[i].volume, sounds[i].pitch);
        }
    }

    public void Close()
    {
        if (openList == null)
            return;
        labels.Clear();
        handleEvents = false;
        if (isAnimated)
        {
            UIWidget[] widgets = openList.GetComponentsInChildren<UIWidget>();
            for (int i = 0; i < widgets.Length; ++i)
            {
                Color c = widgets[i].color;
                c.a = 0;
                UITweenColor.Begin(widgets[i].gameObject, AnimationDuration, c).method = UITweenBase.TweenMethod.EaseOut;
            }
            // Off at once and gone at the end of the frame, so that nothing is hit while the list fades.
            Collider[] colliders = openList.GetComponentsInChildren<Collider>();
            for (int i = 0; i < colliders.Length; ++i)
            {
                colliders[i].enabled = false;
                Destroy(colliders[i]);
            }
            Collider2D[] flat = openList.GetComponentsInChildren<Collider2D>();
            for (int i = 0; i < flat.Length; ++i)
            {
                flat[i].enabled = false;
                Destroy(flat[i]);
            }
            // The fade runs in real time; so does the wait, or a paused game would keep the list.
            if (enabled && gameObject.activeInHierarchy)
                StartCoroutine(DestroyAfterFade(openList));
            else
                Destroy(openList);
        }
        else
        {
            Destroy(openList);
        }
        openList = null;
        background = null;
        highlight = null;
        highlightedLabel = null;
    }

    private static IEnumerator DestroyAfterFade(GameObject list)
    {
        float end = UIRealTime.GetTime() + AnimationDuration;
        while (UIRealTime.GetTime() < end)
            yield return null;
        if (list != null)
            Destroy(list);
    }

    private void AnimateColor(UIWidget widget)
    {
        Color c = widget.color;
        widget.color = new Color(c.r, c.g, c.b, 0);
        UITweenColor.Begin(widget.gameObject, AnimationDuration, c).method = UITweenBase.TweenMethod.EaseOut;
    }

    private void AnimatePosition(UIWidget widget, bool placeAbove, float bottom)
    {
        Transform t = widget.transform;
        Vector3 target = t.localPosition;
        t.localPosition = placeAbove ? new Vector3(target.x, bottom, target.z) : new Vector3(target.x, 0, target.z);
        UITweenPosition.Begin(widget.gameObject, AnimationDuration, target).method = UITweenBase.TweenMethod.EaseOut;
    }

    private void AnimateScale(UIWidget widget, bool placeAbove, float bottom)
    {
        Transform t = widget.transform;
        float minimum = activeFontSize * activeFontScale + backgroundBottomBorder * 2;
        t.localScale = new Vector3(1, minimum / widget.height, 1);
        UITweenScale.Begin(widget.gameObject, AnimationDuration, Vector3.one).method = UITweenBase.TweenMethod.EaseOut;
        if (placeAbove)
        {
            Vector3 target = t.localPosition;
            t.localPosition = new Vector3(target.x, target.y - widget.height + minimum, target.z);
            UITweenPosition.Begin(widget.gameObject, AnimationDuration, target).method = UITweenBase.TweenMethod.EaseOut;
        }
    }

    private void Animate(UIWidget widget, bool placeAbove, float bottom)
    {
        AnimateColor(widget);
        AnimatePosition(widget, placeAbove, bottom);
    }

    // Builds the open list; Manual lists are opened by calling this.
    public void Show()
    {
        if (!enabled || !gameObject.activeInHierarchy || openList != null || atlas == null || !isValid
            || items.Count == 0)
        {
            Close();
            return;
        }
        labels.Clear();
        if (panel == null)
        {
            panel = UIPanel.Find(transform);
            if (panel == null)
                return;
        }
        handleEvents = true;

        Transform parent = transform.parent;
        Bounds bounds = UIMath.CalculateRelativeBounds2(parent, transform);

        openList = new GameObject(ListObjectName);
        openList.layer = gameObject.layer;
        Transform listTransform = openList.transform;
        listTransform.parent = parent;
        listTransform.localPosition = bounds.min;
        listTransform.localRotation = Quaternion.identity;
        listTransform.localScale = Vector3.one;

        background = UITools.CreateSpriteChild(openList, atlas, backgroundSprite);
        background.pivot = UIPivot.TopLeft;
        background.depth = UITools.NextFreeDepth(panel.gameObject);
        background.color = backgroundColor;
        Vector4 b = background.border;
        backgroundBottomBorder = b.y;
        background.transform.localPosition = new Vector3(0, b.y, 0);

        highlight = UITools.CreateSpriteChild(openList, atlas, highlightSprite);
        highlight.pivot = UIPivot.TopLeft;
        highlight.color = highlightColor;
        UISpriteData highlightData = highlight.GetAtlasSprite();
        if (highlightData == null)
            return;
        float highlightTop = highlightData.borderTop;

        float h = activeFontSize * activeFontScale;
        float x = 0;
        float y = -spacing.y;
        if (!items.Contains(mSelectedItem))
            mSelectedItem = null;

        for (int i = 0; i < items.Count; ++i)
        {
            string item = items[i];
            UITextWidget label = UITools.AddWidget<UITextWidget>(openList);
            label.name = i.ToString();
            label.pivot = UIPivot.TopLeft;
            label.bitmapFont = bitmapFont;
            label.engineFont = trueTypeFont;
            label.fontSize = fontSize;
            label.fontStyle = fontStyle;
            label.text = isLocalized ? LocalizationTable.Lookup(item) : item;
            label.color = textColor;
            label.transform.localPosition = new Vector3(b.x + spacing.x - label.pivotOffset.x, y, -1);
            label.overflowMode = UITextWidget.OverflowMode.ResizeFreely;
            label.alignment = alignment;
            labels.Add(label);
            y -= h;
            y -= spacing.y;
            x = Mathf.Max(x, label.GetPrintedSize().x);

            UIInputHooks hooks = UIInputHooks.FindOrAdd(label.gameObject);
            hooks.onToggle4 = OnItemHover;
            hooks.onPressed = OnItemPress;
            hooks.onSignal2 = OnItemClick;
            hooks.userData = item;

            if (item == mSelectedItem || (i == 0 && string.IsNullOrEmpty(mSelectedItem)))
                Highlight(label, true);
        }

        x = Mathf.Max(x, bounds.size.x * activeFontScale - (b.x + spacing.x) * 2);
        Vector3 centre = new Vector3(x * 0.5f, -h * 0.5f, 0);
        Vector3 size = new Vector3(x, h + spacing.y, 1);
        for (int i = 0; i < labels.Count; ++i)
        {
            UITextWidget label = labels[i];
            UITools.AttachWidgetCollider(label.gameObject);
            label.fitColliderToSize = false;
            BoxCollider box = label.GetComponent<BoxCollider>();
            if (box != null)
            {
                box.center = new Vector3(centre.x, centre.y, box.center.z);
                box.size = size;
            }
            else
            {
                BoxCollider2D flat = label.GetComponent<BoxCollider2D>();
                if (flat != null)
                {
                    flat.center = new Vector2(centre.x, centre.y);
                    flat.size = new Vector2(size.x, size.y);
                }
            }
        }

        int labelWidth = Mathf.RoundToInt(x);
        x += (b.x + spacing.x) * 2;
        y -= b.y;
        background.SetSize(Mathf.RoundToInt(x), Mathf.RoundToInt(b.y - y));
        for (int i = 0; i < labels.Count; ++i)
        {
            labels[i].overflowMode = UITextWidget.OverflowMode.Shrink;
            labels[i].SetWidth(labelWidth);
        }

        float s = 2 * atlas.GetPixelSize();
        highlight.SetSize(Mathf.RoundToInt(x - (b.x + spacing.x) * 2 + highlightData.borderLeft * s),
            Mathf.RoundToInt(h + highlightTop * s));

        bool placeAbove = position == Position.Above;
        if (position == Position.Auto)
        {
            UICamera input = UICamera.FindCameraForLayer(gameObject.layer);
            Camera eye = input != null ? input.boundCamera : null;
            if (eye != null)
                placeAbove = eye.WorldToViewportPoint(transform.position).y < 0.5f;
        }

        if (isAnimated)
        {
            float bottom = y + h;
            Animate(highlight, placeAbove, bottom);
            for (int i = 0; i < labels.Count; ++i)
                Animate(labels[i], placeAbove, bottom);
            AnimateColor(background);
            AnimateScale(background, placeAbove, bottom);
        }

        if (placeAbove)
            listTransform.localPosition = new Vector3(bounds.min.x, bounds.max.y - y - b.y, bounds.min.z);
    }
}

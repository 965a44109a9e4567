using System;
using NerraEngine;

// A value bar that takes input: pressing or dragging the background jumps to the touched point, dragging
// the thumb moves the value with the finger keeping the grab offset, and the arrow keys step the value.
// Sliders saved in the older layout are converted once into the bar's fields.
public class UIValueSlider : UIProgressControl
{
    private const int LegacyConverted = 2;
    private const float DefaultKeyStep = 0.125f;

    // The older layout's fields, as saved sliders carry them.
    public Transform legacyForeground;
    public float legacyRawValue = 1;
    // 0 horizontal, 1 vertical, 2 already converted.
    public int legacyDirection = LegacyConverted;
    public bool legacyInverted;

    public float sliderValue
    {
        get { return value; }
        set { this.value = value; }
    }

    // Read-only: the direction says it.
    public bool inverted
    {
        get { return reversed; }
        set { }
    }

    protected override void ConvertLegacyFields()
    {
        if (legacyDirection == LegacyConverted)
            return;
        rawValue = legacyRawValue;
        if (legacyForeground != null)
            foreground = legacyForeground.GetComponent<UIWidget>();
        if (legacyDirection == 0)
            direction = legacyInverted ? Direction.RightToLeft : Direction.LeftToRight;
        else
            direction = legacyInverted ? Direction.TopToBottom : Direction.BottomToTop;
        legacyDirection = LegacyConverted;
    }

    private static bool HasCollider(GameObject go)
    {
        return go.GetComponent<Collider>() != null || go.GetComponent<Collider2D>() != null;
    }

    protected override void OnStarted()
    {
        UIWidget back = background;
        GameObject backTarget = back != null && HasCollider(back.gameObject) ? back.gameObject : gameObject;
        UIInputHooks hooks = UIInputHooks.FindOrAdd(backTarget);
        hooks.onPressed += OnBackgroundPress;
        hooks.onDragDelta += OnBackgroundDrag;

        UIWidget front = foreground;
        if (thumb != null && HasCollider(thumb.gameObject) && (front == null || thumb != front.transform))
        {
            hooks = UIInputHooks.FindOrAdd(thumb.gameObject);
            hooks.onPressed += OnForegroundPress;
            hooks.onDragDelta += OnForegroundDrag;
        }
    }

    // Controller input moves the slider by keys only.
    private bool TakePointer()
    {
        if (UICamera.currentScheme == UIInputScheme.Controller)
            return false;
        cachedCamera = UICamera.currentCamera;
        return true;
    }

    private void FinishDrag()
    {
        if (onDragFinished != null)
            onDragFinished();
    }

    protected void OnBackgroundPress(GameObject go, bool pressed)
    {
        if (!TakePointer())
            return;
        value = ScreenPointToValue(UICamera.lastPointerPosition);
        if (!pressed)
            FinishDrag();
    }

    protected void OnBackgroundDrag(GameObject go, Vector2 delta)
    {
        if (!TakePointer())
            return;
        value = ScreenPointToValue(UICamera.lastPointerPosition);
    }

    protected void OnForegroundPress(GameObject go, bool pressed)
    {
        if (!TakePointer())
            return;
        if (pressed)
            dragOffset = foreground == null ? 0 : value - ScreenPointToValue(UICamera.lastPointerPosition);
        else
            FinishDrag();
    }

    protected void OnForegroundDrag(GameObject go, Vector2 delta)
    {
        if (!TakePointer())
            return;
        value = dragOffset + ScreenPointToValue(UICamera.lastPointerPosition);
    }

    public void NotifyKey(KeyCode key)
    {
        if (!enabled)
            return;
        float step = stepCount > 1 ? 1f / (stepCount - 1) : DefaultKeyStep;
        switch (direction)
        {
            case Direction.LeftToRight:
                if (key == KeyCode.LeftArrow)
                    value = value - step;
                else if (key == KeyCode.RightArrow)
                    value = value + step;
                break;
            case Direction.RightToLeft:
                if (key == KeyCode.LeftArrow)
                    value = value + step;
                else if (key == KeyCode.RightArrow)
                    value = value - step;
                break;
            case Direction.BottomToTop:
                if (key == KeyCode.DownArrow)
                    value = value - step;
                else if (key == KeyCode.UpArrow)
                    value = value + step;
                break;
            case Direction.TopToBottom:
                if (key == KeyCode.DownArrow)
                    value = value + step;
                else if (key == KeyCode.UpArrow)
                    value = value - step;
                break;
        }
    }
}

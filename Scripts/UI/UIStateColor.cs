using System;
using NerraEngine;

// Tints a target (its widget, else its renderer's material, else its light) towards one colour per
// interaction state with a short colour tween, following the input camera's notifications.
public class UIStateColor : UIComponentBase
{
    public enum State
    {
        Normal = 0,
        Hover = 1,
        Pressed = 2,
        Disabled = 3,
    }

    // None tints this object.
    public GameObject tintTarget;

    [NonSerialized]
    protected UIWidget targetWidget;

    public Color hoverTint = new Color(225 / 255f, 200 / 255f, 150 / 255f, 1);
    public Color pressedTint = new Color(183 / 255f, 163 / 255f, 123 / 255f, 1);
    public Color disabledTint = new Color(0.5f, 0.5f, 0.5f, 1);
    public float tintDuration = 0.2f;

    [NonSerialized]
    protected Color startColor;

    [NonSerialized]
    protected Color mBaseColor;

    [NonSerialized]
    protected bool initialised;

    [NonSerialized]
    protected State mState = State.Normal;

    public State state
    {
        get { return mState; }
        set { SetState(value, false); }
    }

    // The colour of the Normal state. Setting it re-applies the current state's colour.
    public Color baseColor
    {
        get
        {
            if (!initialised)
                Initialise();
            return mBaseColor;
        }
        set
        {
            if (!initialised)
                Initialise();
            mBaseColor = value;
            State shown = mState;
            mState = State.Disabled;
            SetState(shown, false);
        }
    }

    public void ResetBaseColor()
    {
        baseColor = startColor;
    }

    public virtual bool isEnabled
    {
        get { return enabled; }
        set { enabled = value; }
    }

    public virtual void SetState(State value, bool instant)
    {
        if (!initialised)
        {
            initialised = true;
            Initialise();
        }
        if (mState == value)
            return;
        mState = value;
        ApplyStateColor(instant);
    }

    protected void ApplyStateColor(bool instant)
    {
        Color target;
        switch (mState)
        {
            case State.Hover:
                target = hoverTint;
                break;
            case State.Pressed:
                target = pressedTint;
                break;
            case State.Disabled:
                target = disabledTint;
                break;
            default:
                target = mBaseColor;
                break;
        }
        UITweenColor tween = UITweenColor.Begin(tintTarget, tintDuration, target);
        if (instant && tween != null)
        {
            tween.value = tween.to;
            tween.enabled = false;
        }
    }

    // Finds what to tint and takes its colour as the Normal one; without anything to tint the component
    // stays uninitialised and tries again on the next notification.
    protected virtual void Initialise()
    {
        initialised = true;
        if (tintTarget == null)
            tintTarget = gameObject;
        targetWidget = tintTarget.GetComponent<UIWidget>();
        if (targetWidget != null)
        {
            startColor = mBaseColor = targetWidget.color;
            return;
        }
        Renderer drawn = tintTarget.GetComponent<Renderer>();
        if (drawn != null)
        {
            Material material = Application.isPlaying ? drawn.material : drawn.sharedMaterial;
            if (material != null)
            {
                startColor = mBaseColor = material.color;
                return;
            }
        }
        Light lightSource = tintTarget.GetComponent<Light>();
        if (lightSource != null)
        {
            startColor = mBaseColor = lightSource.color;
            return;
        }
        tintTarget = null;
        initialised = false;
    }

    // Runs the set-up when needed; false when there is still nothing to tint.
    private bool ReadyToTint()
    {
        if (!initialised)
            Initialise();
        return tintTarget != null;
    }

    public virtual void NotifyHover(bool isOver)
    {
        if (!isEnabled || !ReadyToTint())
            return;
        SetState(isOver ? State.Hover : State.Normal, false);
    }

    public virtual void NotifyPress(bool isPressed)
    {
        if (!isEnabled || UICamera.currentPointer == null || !ReadyToTint())
            return;
        if (isPressed)
        {
            SetState(State.Pressed, false);
            return;
        }
        if (UICamera.currentPointer.currentObject == gameObject)
        {
            if (UICamera.currentScheme == UIInputScheme.Controller)
                SetState(State.Hover, false);
            else if (UICamera.currentScheme == UIInputScheme.Mouse && UICamera.hoveredObject == gameObject)
                SetState(State.Hover, false);
            else
                SetState(State.Normal, false);
        }
        else
        {
            SetState(State.Normal, false);
        }
    }

    // Selection counts as hover only for a controller; a pointer's deselection (of at most one touch)
    // ends the hover.
    public virtual void NotifySelect(bool isSelected)
    {
        if (!isEnabled || tintTarget == null)
            return;
        if (UICamera.currentScheme == UIInputScheme.Controller)
            NotifyHover(isSelected);
        else if (!isSelected && UICamera.activeTouchCount < 2)
            NotifyHover(false);
    }

    public virtual void NotifyDragOver(GameObject dragged)
    {
        if (!isEnabled || !ReadyToTint())
            return;
        SetState(State.Pressed, false);
    }

    public virtual void NotifyDragOut(GameObject dragged)
    {
        if (!isEnabled || !ReadyToTint())
            return;
        SetState(State.Normal, false);
    }

    public virtual void Awake()
    {
        if (!initialised)
            Initialise();
    }

    public virtual void Start()
    {
        if (!isEnabled)
            SetState(State.Disabled, true);
    }

    public virtual void OnEnable()
    {
        if (initialised)
            NotifyHover(UICamera.IsHighlighted(gameObject));
        MouseOrTouch pointer = UICamera.currentPointer;
        if (pointer == null)
            return;
        if (pointer.pressedObject == gameObject)
            NotifyPress(true);
        else if (pointer.currentObject == gameObject)
            NotifyHover(true);
    }

    // Back to the Normal colour at once.
    public virtual void OnDisable()
    {
        if (!initialised || tintTarget == null)
            return;
        SetState(State.Normal, true);
        UITweenColor tween = tintTarget.GetComponent<UITweenColor>();
        if (tween != null)
        {
            tween.value = mBaseColor;
            tween.enabled = false;
        }
    }
}

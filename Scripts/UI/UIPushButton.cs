using System;
using System.Collections.Generic;
using NerraEngine;

// The toolkit's clickable button: the state tint, a sprite per state on a sprite widget (atlas or engine
// sprite), its click list, and enabling as a whole through its collider.
public class UIPushButton : UIStateColor
{
    // The button whose click list is running.
    public static UIPushButton current;

    // Empty hover shows the normal sprite; empty pressed or disabled keeps the sprite shown.
    public string spriteHover;
    public string spritePressed;
    public string spriteDisabled;
    public Sprite hoverSprite2D;
    public Sprite pressedSprite2D;
    public Sprite disabledSprite2D;

    public List<UIEventCallback> onClick = new List<UIEventCallback>();

    [NonSerialized]
    protected UISpriteWidget spriteWidget;

    [NonSerialized]
    protected UIEngineSpriteWidget engineSpriteWidget;

    [NonSerialized]
    private string mSpriteIdle;

    [NonSerialized]
    private Sprite mNormalSprite2D;

    // Show Pressed when anything is dragged over it, not only what was pressed on it.
    public bool highlightOnDragOver;

    // Make the widget pixel-perfect after each sprite change.
    public bool snapToPixels;

    public string spriteIdle
    {
        get
        {
            if (!initialised)
                Initialise();
            return mSpriteIdle;
        }
        set
        {
            if (spriteWidget != null && !string.IsNullOrEmpty(mSpriteIdle) && mSpriteIdle == spriteWidget.spriteName)
            {
                mSpriteIdle = value;
                SetSprite(value);
            }
            else
            {
                mSpriteIdle = value;
                if (mState == State.Normal)
                    SetSprite(value);
            }
        }
    }

    public Sprite normalSprite2D
    {
        get
        {
            if (!initialised)
                Initialise();
            return mNormalSprite2D;
        }
        set
        {
            if (engineSpriteWidget != null && mNormalSprite2D == engineSpriteWidget.sprite)
            {
                mNormalSprite2D = value;
                SetSprite2D(value);
            }
            else
            {
                mNormalSprite2D = value;
                if (mState == State.Normal)
                    SetSprite2D(value);
            }
        }
    }

    // False while the behaviour is off; else true with an enabled 3D collider, else whether its 2D collider
    // is enabled; without any collider the behaviour's flag alone, which is then all that is switched.
    public override bool isEnabled
    {
        get
        {
            if (!enabled)
                return false;
            Collider solid = GetComponent<Collider>();
            if (solid != null && solid.enabled)
                return true;
            Collider2D flat = GetComponent<Collider2D>();
            if (flat != null)
                return flat.enabled;
            return solid == null;
        }
        set
        {
            if (isEnabled == value)
                return;
            Collider solid = GetComponent<Collider>();
            if (solid != null)
            {
                solid.enabled = value;
                SetState(value ? State.Normal : State.Disabled, false);
                return;
            }
            Collider2D flat = GetComponent<Collider2D>();
            if (flat != null)
            {
                flat.enabled = value;
                SetState(value ? State.Normal : State.Disabled, false);
                return;
            }
            enabled = value;
        }
    }

    protected override void Initialise()
    {
        base.Initialise();
        spriteWidget = targetWidget as UISpriteWidget;
        engineSpriteWidget = targetWidget as UIEngineSpriteWidget;
        if (spriteWidget != null)
            mSpriteIdle = spriteWidget.spriteName;
        if (engineSpriteWidget != null)
            mNormalSprite2D = engineSpriteWidget.sprite;
    }

    public override void OnEnable()
    {
        if (!isEnabled)
        {
            SetState(State.Disabled, true);
            return;
        }
        if (!initialised)
            return;
        if (UICamera.currentScheme == UIInputScheme.Controller)
            NotifyHover(UICamera.selectedObject == gameObject);
        else if (UICamera.currentScheme == UIInputScheme.Mouse)
            NotifyHover(UICamera.hoveredObject == gameObject);
        else
            SetState(State.Normal, false);
    }

    private bool PressedHere
    {
        get
        {
            MouseOrTouch pointer = UICamera.currentPointer;
            return pointer != null && pointer.pressedObject == gameObject;
        }
    }

    public override void NotifyDragOver(GameObject dragged)
    {
        if (highlightOnDragOver || PressedHere)
            base.NotifyDragOver(dragged);
    }

    public override void NotifyDragOut(GameObject dragged)
    {
        if (highlightOnDragOver || PressedHere)
            base.NotifyDragOut(dragged);
    }

    public override void SetState(State value, bool instant)
    {
        base.SetState(value, instant);
        if (spriteWidget != null)
        {
            switch (value)
            {
                case State.Normal:
                    SetSprite(mSpriteIdle);
                    break;
                case State.Hover:
                    SetSprite(string.IsNullOrEmpty(spriteHover) ? mSpriteIdle : spriteHover);
                    break;
                case State.Pressed:
                    SetSprite(spritePressed);
                    break;
                case State.Disabled:
                    SetSprite(spriteDisabled);
                    break;
            }
        }
        else if (engineSpriteWidget != null)
        {
            switch (value)
            {
                case State.Normal:
                    SetSprite2D(mNormalSprite2D);
                    break;
                case State.Hover:
                    SetSprite2D(hoverSprite2D == null ? mNormalSprite2D : hoverSprite2D);
                    break;
                case State.Pressed:
                    SetSprite2D(pressedSprite2D);
                    break;
                case State.Disabled:
                    SetSprite2D(disabledSprite2D);
                    break;
            }
        }
    }

    protected void SetSprite(string name)
    {
        if (spriteWidget == null || string.IsNullOrEmpty(name) || spriteWidget.spriteName == name)
            return;
        spriteWidget.spriteName = name;
        if (snapToPixels)
            spriteWidget.FitToPixels();
    }

    protected void SetSprite2D(Sprite sprite)
    {
        if (sprite == null || engineSpriteWidget == null || engineSpriteWidget.sprite == sprite)
            return;
        engineSpriteWidget.sprite = sprite;
        if (snapToPixels)
            engineSpriteWidget.FitToPixels();
    }

    // A click arriving while any button's click list runs is ignored.
    public virtual void NotifyClick()
    {
        if (current != null || !isEnabled)
            return;
        current = this;
        try
        {
            UIEventCallback.Execute(onClick);
        }
        finally
        {
            current = null;
        }
    }
}

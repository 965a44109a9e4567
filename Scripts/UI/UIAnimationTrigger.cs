using System;
using System.Collections.Generic;
using NerraEngine;

// Plays a legacy animation clip or an animator state forward or backward when a chosen notification
// arrives. Hover and press triggers are dual-state: the opposite notification plays it back, and a
// repeat of the same one plays nothing.
public class UIAnimationTrigger : MonoBehaviour
{
    public enum Trigger
    {
        OnClick = 0,
        OnHover = 1,
        OnPress = 2,
        OnHoverTrue = 3,
        OnHoverFalse = 4,
        OnPressTrue = 5,
        OnPressFalse = 6,
        OnToggle = 7,
        OnToggleTrue = 8,
        OnToggleFalse = 9,
        OnDoubleClick = 10,
        OnSelect = 11,
        OnSelectTrue = 12,
        OnSelectFalse = 13,
    }

    // Touch ids below this are no touch or mouse button.
    private const int LowestPointerId = -1;

    // The trigger whose finished list is running.
    public static UIAnimationTrigger current;

    public Animation targetAnimation;
    // Used when there is no legacy animation.
    public Animator targetAnimator;
    public string clipName;
    public List<UIEventCallback> onFinished = new List<UIEventCallback>();
    public GameObject legacyReceiver;
    public string legacyMethod;
    public Trigger trigger = Trigger.OnClick;
    // 1 forward, -1 backward, 0 toggles.
    public int playDirection = 1;
    public bool resetOnPlay;
    // Deselect this object when playing.
    public bool clearSelection;
    public UIAnimationPlayer.EnableCondition ifDisabledOnPlay = UIAnimationPlayer.EnableCondition.KeepState;
    public UIAnimationPlayer.DisableCondition disableWhenFinished = UIAnimationPlayer.DisableCondition.StayActive;

    [NonSerialized]
    private bool started;

    // The direction of the last dual-state play.
    [NonSerialized]
    private bool activated;

    // Copied from the object's button.
    [NonSerialized]
    public bool highlightWhileDragged;

    private bool dualState
    {
        get { return trigger == Trigger.OnHover || trigger == Trigger.OnPress; }
    }

    private static bool FromPointer
    {
        get { return UICamera.currentPointerId >= LowestPointerId; }
    }

    public void Awake()
    {
        UIPushButton button = GetComponent<UIPushButton>();
        if (button != null)
            highlightWhileDragged = button.highlightOnDragOver;
        if (UIEventCallback.AnyUsable(onFinished))
        {
            legacyReceiver = null;
            legacyMethod = null;
        }
    }

    public void Start()
    {
        started = true;
        if (targetAnimation == null && targetAnimator == null)
        {
            targetAnimator = GetComponentInChildren<Animator>();
            if (targetAnimator == null)
                targetAnimation = GetComponentInChildren<Animation>();
        }
        if (targetAnimation != null)
            targetAnimation.enabled = false;
        else if (targetAnimator != null)
            targetAnimator.enabled = false;
    }

    public void OnEnable()
    {
        if (started)
            NotifyHover(UICamera.IsHighlighted(gameObject));
        MouseOrTouch pointer = UICamera.currentPointer;
        if (pointer != null)
        {
            if (trigger == Trigger.OnPress || trigger == Trigger.OnPressTrue || trigger == Trigger.OnPressFalse)
                activated = pointer.pressedObject == gameObject;
            if (trigger == Trigger.OnHover || trigger == Trigger.OnHoverTrue || trigger == Trigger.OnHoverFalse)
                activated = pointer.currentObject == gameObject;
        }
        UICheckControl toggle = GetComponent<UICheckControl>();
        if (toggle != null)
            UIEventCallback.Add(toggle.onStateChange, OnToggle);
    }

    public void OnDisable()
    {
        UICheckControl toggle = GetComponent<UICheckControl>();
        if (toggle != null)
            UIEventCallback.Remove(toggle.onStateChange, OnToggle);
    }

    public void NotifyHover(bool isOver)
    {
        if (enabled && (trigger == Trigger.OnHover || (trigger == Trigger.OnHoverTrue && isOver) ||
            (trigger == Trigger.OnHoverFalse && !isOver)))
            Play(isOver, dualState);
    }

    public void NotifyPress(bool isPressed)
    {
        if (!FromPointer || !enabled)
            return;
        if (trigger == Trigger.OnPress || (trigger == Trigger.OnPressTrue && isPressed) ||
            (trigger == Trigger.OnPressFalse && !isPressed))
            Play(isPressed, dualState);
    }

    public void NotifyClick()
    {
        if (FromPointer && enabled && trigger == Trigger.OnClick)
            Play(true, false);
    }

    public void NotifyDoubleClick()
    {
        if (FromPointer && enabled && trigger == Trigger.OnDoubleClick)
            Play(true, false);
    }

    public void NotifySelect(bool isSelected)
    {
        if (enabled && (trigger == Trigger.OnSelect || (trigger == Trigger.OnSelectTrue && isSelected) ||
            (trigger == Trigger.OnSelectFalse && !isSelected)))
            Play(isSelected, dualState);
    }

    private void OnToggle()
    {
        if (!enabled || UICheckControl.announcing == null)
            return;
        bool state = UICheckControl.announcing.value;
        if (trigger == Trigger.OnToggle || (trigger == Trigger.OnToggleTrue && state) ||
            (trigger == Trigger.OnToggleFalse && !state))
            Play(state, dualState);
    }

    public void NotifyDragOver(GameObject dragged)
    {
        MouseOrTouch pointer = UICamera.currentPointer;
        bool ours = pointer != null && pointer.draggedObject == gameObject;
        if (dualState && (ours || (highlightWhileDragged && trigger == Trigger.OnPress)))
            Play(true, true);
    }

    public void NotifyDragOut(GameObject dragged)
    {
        if (dualState && UICamera.hoveredObject != gameObject)
            Play(false, true);
    }

    public void NotifyDrop(GameObject dropped)
    {
        MouseOrTouch pointer = UICamera.currentPointer;
        GameObject draggedObject = pointer != null ? pointer.draggedObject : null;
        if (trigger == Trigger.OnPress && draggedObject != gameObject)
            Play(false, true);
    }

    public void Play(bool forward, bool onlyIfDifferent)
    {
        if (targetAnimation == null && targetAnimator == null)
            return;
        if (onlyIfDifferent)
        {
            if (activated == forward)
                return;
            activated = forward;
        }
        if (clearSelection && UICamera.selectedObject == gameObject)
            UICamera.SetSelection(null, UICamera.currentScheme);
        UIAnimationPlayer.Direction direction = (UIAnimationPlayer.Direction)(forward ? playDirection : -playDirection);
        UIAnimationPlayer player = targetAnimation != null
            ? UIAnimationPlayer.Play(targetAnimation, clipName, direction, ifDisabledOnPlay, disableWhenFinished)
            : UIAnimationPlayer.Play(targetAnimator, clipName, direction, ifDisabledOnPlay, disableWhenFinished);
        if (player == null)
            return;
        if (resetOnPlay)
            player.JumpToStart();
        for (int i = 0; i < onFinished.Count; ++i)
            UIEventCallback.Add(player.onPlaybackEnd, OnFinished, true);
    }

    private void OnFinished()
    {
        if (current != null)
            return;
        current = this;
        try
        {
            UIEventCallback.Execute(onFinished);
            if (legacyReceiver != null && !string.IsNullOrEmpty(legacyMethod))
                legacyReceiver.SendMessage(legacyMethod, SendMessageOptions.DontRequireReceiver);
            legacyReceiver = null;
        }
        finally
        {
            current = null;
        }
    }
}

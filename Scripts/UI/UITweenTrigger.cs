using System;
using System.Collections.Generic;
using NerraEngine;

// Plays every tween of a group on a target object when a chosen notification arrives, and runs its
// finished list once after the last of them ended.
public class UITweenTrigger : MonoBehaviour
{
    private const int ActivateFirst = 1;

    // The trigger whose finished list is running.
    public static UITweenTrigger current;

    // This object when none at the start.
    public GameObject animatedTarget;
    public List<UIEventCallback> onFinished = new List<UIEventCallback>();
    public GameObject legacyReceiver;
    public string legacyMethod;

    [NonSerialized]
    private UITweenBase[] lastTweens;

    public int tweenGroup;
    public UIAnimationTrigger.Trigger trigger = UIAnimationTrigger.Trigger.OnClick;
    // 1 forward, -1 reversed, 0 toggles.
    public int playDirection = 1;
    public bool resetOnPlay;
    public bool resetIfDisabled;
    // 1 activates the target first.
    public int ifDisabledOnPlay;
    // 0 never; else the direction in which the ended tweens deactivate the target.
    public int disableWhenFinished;
    public bool includeChildren;

    [NonSerialized]
    private bool started;

    [NonSerialized]
    private int activeTweenCount;

    [NonSerialized]
    private bool activated;

    public void Start()
    {
        started = true;
        if (animatedTarget == null)
            animatedTarget = gameObject;
    }

    public void OnEnable()
    {
        if (started)
            NotifyHover(UICamera.IsHighlighted(gameObject));
        MouseOrTouch pointer = UICamera.currentPointer;
        if (pointer != null)
        {
            if (trigger == UIAnimationTrigger.Trigger.OnPress || trigger == UIAnimationTrigger.Trigger.OnPressTrue ||
                trigger == UIAnimationTrigger.Trigger.OnPressFalse)
                activated = pointer.pressedObject == gameObject;
            if (trigger == UIAnimationTrigger.Trigger.OnHover || trigger == UIAnimationTrigger.Trigger.OnHoverTrue ||
                trigger == UIAnimationTrigger.Trigger.OnHoverFalse)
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
        if (enabled && (trigger == UIAnimationTrigger.Trigger.OnHover ||
            (trigger == UIAnimationTrigger.Trigger.OnHoverTrue && isOver) ||
            (trigger == UIAnimationTrigger.Trigger.OnHoverFalse && !isOver)))
        {
            activated = isOver && trigger == UIAnimationTrigger.Trigger.OnHover;
            Play(isOver);
        }
    }

    public void NotifyPress(bool isPressed)
    {
        if (enabled && (trigger == UIAnimationTrigger.Trigger.OnPress ||
            (trigger == UIAnimationTrigger.Trigger.OnPressTrue && isPressed) ||
            (trigger == UIAnimationTrigger.Trigger.OnPressFalse && !isPressed)))
        {
            activated = isPressed && trigger == UIAnimationTrigger.Trigger.OnPress;
            Play(isPressed);
        }
    }

    public void NotifyClick()
    {
        if (enabled && trigger == UIAnimationTrigger.Trigger.OnClick)
            Play(true);
    }

    public void NotifyDoubleClick()
    {
        if (enabled && trigger == UIAnimationTrigger.Trigger.OnDoubleClick)
            Play(true);
    }

    public void NotifySelect(bool isSelected)
    {
        if (enabled && (trigger == UIAnimationTrigger.Trigger.OnSelect ||
            (trigger == UIAnimationTrigger.Trigger.OnSelectTrue && isSelected) ||
            (trigger == UIAnimationTrigger.Trigger.OnSelectFalse && !isSelected)))
        {
            activated = isSelected && trigger == UIAnimationTrigger.Trigger.OnSelect;
            Play(isSelected);
        }
    }

    public void NotifyDragOver(GameObject dragged)
    {
        if (trigger == UIAnimationTrigger.Trigger.OnHover)
            NotifyHover(true);
    }

    public void NotifyDragOut(GameObject dragged)
    {
        if (enabled && activated)
        {
            activated = false;
            Play(false);
        }
    }

    private void OnToggle()
    {
        if (!enabled || UICheckControl.announcing == null)
            return;
        bool state = UICheckControl.announcing.value;
        if (trigger == UIAnimationTrigger.Trigger.OnToggle ||
            (trigger == UIAnimationTrigger.Trigger.OnToggleTrue && state) ||
            (trigger == UIAnimationTrigger.Trigger.OnToggleFalse && !state))
            Play(state);
    }

    public void Update()
    {
        if (disableWhenFinished == 0 || lastTweens == null)
            return;
        bool allInDirection = true;
        for (int i = 0; i < lastTweens.Length; ++i)
        {
            UITweenBase tween = lastTweens[i];
            if (tween == null || tween.group != tweenGroup)
                continue;
            if (tween.enabled)
                return;
            if ((int)tween.GetDirection() != disableWhenFinished)
                allInDirection = false;
        }
        if (allInDirection)
            UITools.SetActive(animatedTarget, false);
        lastTweens = null;
    }

    public void Play(bool forward)
    {
        activeTweenCount = 0;
        GameObject go = animatedTarget == null ? gameObject : animatedTarget;
        if (!UITools.IsActive(go))
        {
            if (ifDisabledOnPlay != ActivateFirst)
                return;
            UITools.SetActive(go, true);
        }
        lastTweens = includeChildren ? go.GetComponentsInChildren<UITweenBase>() : go.GetComponents<UITweenBase>();
        if (lastTweens.Length == 0)
        {
            if (disableWhenFinished != 0)
                UITools.SetActive(animatedTarget, false);
            return;
        }
        bool activatedTarget = false;
        for (int i = 0; i < lastTweens.Length; ++i)
        {
            UITweenBase tween = lastTweens[i];
            if (tween.group != tweenGroup)
                continue;
            if (!activatedTarget && !UITools.IsActive(go))
            {
                activatedTarget = true;
                UITools.SetActive(go, true);
            }
            ++activeTweenCount;
            if (playDirection != 0)
            {
                bool direction = playDirection == -1 ? !forward : forward;
                if (resetOnPlay || (resetIfDisabled && !tween.enabled))
                {
                    tween.Play(direction);
                    tween.Rewind();
                }
                UIEventCallback.Add(tween.onFinished, OnFinished, true);
                tween.Play(direction);
            }
            else
            {
                UIEventCallback.Add(tween.onFinished, OnFinished, true);
                tween.Toggle();
            }
        }
    }

    private void OnFinished()
    {
        --activeTweenCount;
        if (activeTweenCount != 0 || current != null)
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

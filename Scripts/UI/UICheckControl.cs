using System;
using System.Collections.Generic;
using NerraEngine;

// A two-state control: a check box, or with a group number a radio button of which at most one per
// group is checked. A change shows or hides the checkmark, plays the checkmark animation and announces
// itself through the change list.
public class UICheckControl : UIComponentBase
{
    private const float FadeSeconds = 0.15f;
    private const string DefaultMessage = "OnCheckChanged";

    // The enabled controls, in the order they were enabled.
    public static readonly BetterList<UICheckControl> list = new BetterList<UICheckControl>();

    // The control whose change is being announced.
    public static UICheckControl announcing;

    public UIWidget checkMarkWidget;
    public Animation checkMarkAnimation;
    public List<UIEventCallback> onStateChange = new List<UIEventCallback>();

    // The older layout's fields.
    public UIWidget legacyCheckMark;
    public Animation legacyAnimation;
    public GameObject messageTarget;
    public string messageName = DefaultMessage;

    // 0 is an independent check box.
    public int radioGroup;
    public bool initialState;
    public bool instantVisuals;
    public bool allowNoneChecked;
    public bool legacyStartsChecked;

    [NonSerialized]
    private bool checkedState = true;

    [NonSerialized]
    private bool hasStarted;

    public bool value
    {
        get { return hasStarted ? checkedState : initialState; }
        set
        {
            if (!hasStarted)
                initialState = value;
            else if (radioGroup == 0 || value || allowNoneChecked)
                Set(value);
        }
    }

    public bool isChecked
    {
        get { return value; }
        set { this.value = value; }
    }

    public static UICheckControl GetActiveInGroup(int group)
    {
        for (int i = 0; i < list.size; ++i)
        {
            UICheckControl control = list[i];
            if (control != null && control.radioGroup == group && control.checkedState)
                return control;
        }
        return null;
    }

    public void OnEnable()
    {
        list.Add(this);
    }

    public void OnDisable()
    {
        list.Remove(this);
    }

    public void Start()
    {
        if (legacyStartsChecked)
        {
            legacyStartsChecked = false;
            initialState = true;
        }
        if (!Application.isPlaying)
        {
            if (legacyCheckMark != null && checkMarkWidget == null)
            {
                checkMarkWidget = legacyCheckMark;
                legacyCheckMark = null;
            }
            if (legacyAnimation != null && checkMarkAnimation == null)
            {
                checkMarkAnimation = legacyAnimation;
                legacyAnimation = null;
            }
            if (UIEventCallback.AnyUsable(onStateChange))
            {
                messageTarget = null;
                messageName = null;
            }
            return;
        }
        // Inverted first, so that the whole change runs once.
        checkedState = !initialState;
        hasStarted = true;
        bool instant = instantVisuals;
        instantVisuals = true;
        Set(initialState);
        instantVisuals = instant;
    }

    public void NotifyClick()
    {
        if (enabled)
            value = !value;
    }

    public void Set(bool state)
    {
        if (!hasStarted)
        {
            checkedState = initialState = state;
            if (checkMarkWidget != null)
                checkMarkWidget.alpha = state ? 1 : 0;
            return;
        }
        if (state == checkedState)
            return;

        if (radioGroup != 0 && state)
        {
            int count = list.size;
            for (int i = 0; i < list.size;)
            {
                UICheckControl other = list[i];
                if (other != this && other != null && other.radioGroup == radioGroup)
                {
                    other.Set(false);
                    if (list.size != count)
                    {
                        count = list.size;
                        i = 0;
                        continue;
                    }
                }
                ++i;
            }
        }

        checkedState = state;
        bool immediate = instantVisuals || !UITools.IsActive(this);
        if (checkMarkWidget != null)
        {
            if (immediate)
            {
                // A fade still running would undo it.
                UIAlphaTween fade = checkMarkWidget.GetComponent<UIAlphaTween>();
                if (fade != null)
                    fade.enabled = false;
                checkMarkWidget.alpha = state ? 1 : 0;
            }
            else
                UIAlphaTween.Begin(checkMarkWidget.gameObject, FadeSeconds, state ? 1 : 0);
        }

        if (announcing == null)
        {
            UICheckControl before = announcing;
            announcing = this;
            try
            {
                if (UIEventCallback.AnyUsable(onStateChange))
                    UIEventCallback.Execute(onStateChange);
                else if (messageTarget != null && !string.IsNullOrEmpty(messageName))
                    messageTarget.SendMessage(messageName, state, SendMessageOptions.DontRequireReceiver);
            }
            finally
            {
                announcing = before;
            }
        }

        if (checkMarkAnimation != null)
        {
            UIAnimationPlayer player = UIAnimationPlayer.Play(checkMarkAnimation, null,
                state ? UIAnimationPlayer.Direction.Forward : UIAnimationPlayer.Direction.Backward,
                UIAnimationPlayer.EnableCondition.PlayRegardless, UIAnimationPlayer.DisableCondition.StayActive);
            if (player != null && immediate)
            {
                player.JumpToEnd();
                checkMarkAnimation.Sample();
            }
        }
    }
}

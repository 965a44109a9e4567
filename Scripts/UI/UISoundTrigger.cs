using System;
using NerraEngine;

// Plays a UI sound on a notification, on enable or disable, or when asked.
public class UISoundTrigger : MonoBehaviour
{
    public enum Trigger
    {
        OnClick = 0,
        OnPointerOver = 1,
        OnPointerOut = 2,
        OnPress = 3,
        OnRelease = 4,
        Custom = 5,
        OnEnable = 6,
        OnDisable = 7,
    }

    public AudioClip audioClip;
    public Trigger trigger = Trigger.OnClick;
    public float volume = 1;
    public float pitch = 1;

    [NonSerialized]
    private bool lastState;

    // Enabled, and the object's button (when it has one) enabled too.
    private bool canPlay
    {
        get
        {
            if (!enabled)
                return false;
            UIPushButton button = GetComponent<UIPushButton>();
            return button == null || button.isEnabled;
        }
    }

    public void OnEnable()
    {
        if (trigger == Trigger.OnEnable)
            Play();
    }

    public void OnDisable()
    {
        if (trigger == Trigger.OnDisable)
            Play();
    }

    public void NotifyHover(bool isOver)
    {
        if (trigger == Trigger.OnPointerOver)
        {
            if (lastState == isOver)
                return;
            lastState = isOver;
        }
        if (canPlay && ((isOver && trigger == Trigger.OnPointerOver) || (!isOver && trigger == Trigger.OnPointerOut)))
            Play();
    }

    public void NotifyPress(bool isPressed)
    {
        if (trigger == Trigger.OnPress)
        {
            if (lastState == isPressed)
                return;
            lastState = isPressed;
        }
        if (canPlay && ((isPressed && trigger == Trigger.OnPress) || (!isPressed && trigger == Trigger.OnRelease)))
            Play();
    }

    public void NotifyClick()
    {
        if (canPlay && trigger == Trigger.OnClick)
            Play();
    }

    public void NotifySelect(bool selected)
    {
        if (canPlay && (!selected || UICamera.currentScheme == UIInputScheme.Controller))
            NotifyHover(selected);
    }

    public void Play()
    {
        UITools.PlayUISound(audioClip, volume, pitch);
    }
}

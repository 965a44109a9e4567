using System;
using NerraEngine;

// Sends a named message (with this object as its argument) to a target when one chosen notification
// arrives; the target need not take it.
public class UIMessageSender : MonoBehaviour
{
    public enum Trigger
    {
        OnClick = 0,
        OnPointerOver = 1,
        OnPointerOut = 2,
        OnPress = 3,
        OnRelease = 4,
        OnDoubleClick = 5,
    }

    // This object when none at the first send.
    public GameObject target;
    public string functionName;
    public Trigger trigger = Trigger.OnClick;
    // Also the active objects below the target.
    public bool includeChildren;

    [NonSerialized]
    private bool started;

    public void Start()
    {
        started = true;
    }

    public void OnEnable()
    {
        if (started)
            NotifyHover(UICamera.IsHighlighted(gameObject));
    }

    public void NotifyHover(bool isOver)
    {
        if (enabled && ((isOver && trigger == Trigger.OnPointerOver) || (!isOver && trigger == Trigger.OnPointerOut)))
            Send();
    }

    public void NotifyPress(bool isPressed)
    {
        if (enabled && ((isPressed && trigger == Trigger.OnPress) || (!isPressed && trigger == Trigger.OnRelease)))
            Send();
    }

    public void NotifySelect(bool isSelected)
    {
        if (enabled && (!isSelected || UICamera.currentScheme == UIInputScheme.Controller))
            NotifyHover(isSelected);
    }

    public void NotifyClick()
    {
        if (enabled && trigger == Trigger.OnClick)
            Send();
    }

    public void NotifyDoubleClick()
    {
        if (enabled && trigger == Trigger.OnDoubleClick)
            Send();
    }

    public void Send()
    {
        if (string.IsNullOrEmpty(functionName))
            return;
        if (target == null)
            target = gameObject;
        if (includeChildren)
        {
            Transform[] below = target.GetComponentsInChildren<Transform>();
            for (int i = 0; i < below.Length; ++i)
                below[i].gameObject.SendMessage(functionName, gameObject, SendMessageOptions.DontRequireReceiver);
        }
        else
        {
            target.SendMessage(functionName, gameObject, SendMessageOptions.DontRequireReceiver);
        }
    }
}

using System;
using NerraEngine;

// Turns a key (with an optional modifier) into a press and click of this object, or into selecting it.
public class UIKeyShortcut : MonoBehaviour
{
    public enum Modifier
    {
        None = 0,
        Shift = 1,
        Control = 2,
        Alt = 3,
    }

    public enum Action
    {
        PressAndClick = 0,
        Select = 1,
        All = 2,
    }

    // 0 is no key.
    public int keyCode;
    public Modifier modifier = Modifier.None;
    public Action action = Action.PressAndClick;

    [NonSerialized]
    private bool ignoreNext;

    [NonSerialized]
    private bool hasInput;

    [NonSerialized]
    private bool pressed;

    private bool modifierHeld
    {
        get
        {
            switch (modifier)
            {
                case Modifier.Shift:
                    return Input.GetKey(KeyCode.LeftShift) || Input.GetKey(KeyCode.RightShift);
                case Modifier.Control:
                    return Input.GetKey(KeyCode.LeftControl) || Input.GetKey(KeyCode.RightControl);
                case Modifier.Alt:
                    return Input.GetKey(KeyCode.LeftAlt) || Input.GetKey(KeyCode.RightAlt);
                default:
                    return true;
            }
        }
    }

    public void Start()
    {
        UITextInput input = GetComponent<UITextInput>();
        hasInput = input != null;
        if (hasInput)
            UIEventCallback.Add(input.onSubmit, OnSubmit);
    }

    // The key that submitted the field must not also select it.
    private void OnSubmit()
    {
        if ((int)UICamera.currentKey == keyCode && modifierHeld)
            ignoreNext = true;
    }

    public void Update()
    {
        if (keyCode == 0 || !modifierHeld)
            return;
        KeyCode key = (KeyCode)keyCode;
        if (action == Action.PressAndClick || action == Action.All)
        {
            if (UICamera.textInputFocused)
                return;
            MouseOrTouch record = UICamera.controllerPointer;
            UICamera.currentPointer = record;
            UICamera.currentScheme = UIInputScheme.Mouse;
            record.currentObject = gameObject;
            if (Input.GetKeyDown(key))
            {
                pressed = true;
                UICamera.Notify(gameObject, "NotifyPress", true);
            }
            if (Input.GetKeyUp(key))
            {
                UICamera.Notify(gameObject, "NotifyPress", false);
                if (pressed)
                {
                    UICamera.Notify(gameObject, "NotifyClick", null);
                    pressed = false;
                }
            }
            record.currentObject = null;
        }
        if ((action == Action.Select || action == Action.All) && Input.GetKeyUp(key))
        {
            if (hasInput)
            {
                if (!ignoreNext && !UICamera.textInputFocused)
                    UICamera.SetSelection(gameObject, UICamera.currentScheme);
                ignoreNext = false;
            }
            else
            {
                UICamera.SetSelection(gameObject, UICamera.currentScheme);
            }
        }
    }
}

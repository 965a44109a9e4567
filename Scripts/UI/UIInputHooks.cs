using NerraEngine;

// Delegates for the input notifications an object receives, so that code reacts to them without a
// behaviour of its own. Each notification has one field; an unset field ignores it.
public class UIInputHooks : MonoBehaviour
{
    public delegate void VoidHandler(GameObject go);
    public delegate void BoolHandler(GameObject go, bool state);
    public delegate void FloatHandler(GameObject go, float delta);
    public delegate void VectorHandler(GameObject go, Vector2 delta);
    public delegate void ObjectHandler(GameObject go, GameObject obj);
    public delegate void KeyHandler(GameObject go, KeyCode key);

    // Kept for callers; never read here.
    public object userData;

    public VoidHandler onSignal1;
    public VoidHandler onSignal2;
    public VoidHandler onSignal3;
    public BoolHandler onToggle4;
    public BoolHandler onPressed;
    public BoolHandler onToggle6;
    public FloatHandler onScrollDelta;
    public VoidHandler onSignal8;
    public VectorHandler onDragDelta;
    public VoidHandler onSignal10;
    public VoidHandler onSignal11;
    public VoidHandler onSignal12;
    public ObjectHandler onDropObject;
    public KeyHandler onKeyCode;
    public BoolHandler onToggle15;

    public static UIInputHooks FindOrAdd(GameObject go)
    {
        UIInputHooks hooks = go.GetComponent<UIInputHooks>();
        if (hooks == null)
            hooks = go.AddComponent<UIInputHooks>();
        return hooks;
    }

    public void NotifyExtra()
    {
        if (onSignal1 != null)
            onSignal1(gameObject);
    }

    public void NotifyClick()
    {
        if (onSignal2 != null)
            onSignal2(gameObject);
    }

    public void NotifyDoubleClick()
    {
        if (onSignal3 != null)
            onSignal3(gameObject);
    }

    public void NotifyHover(bool isOver)
    {
        if (onToggle4 != null)
            onToggle4(gameObject, isOver);
    }

    public void NotifyPress(bool pressed)
    {
        if (onPressed != null)
            onPressed(gameObject, pressed);
    }

    public void NotifySelect(bool selected)
    {
        if (onToggle6 != null)
            onToggle6(gameObject, selected);
    }

    public void NotifyScroll(float delta)
    {
        if (onScrollDelta != null)
            onScrollDelta(gameObject, delta);
    }

    public void NotifyDragStart()
    {
        if (onSignal8 != null)
            onSignal8(gameObject);
    }

    public void NotifyDrag(Vector2 delta)
    {
        if (onDragDelta != null)
            onDragDelta(gameObject, delta);
    }

    // The dragged object is not passed on.
    public void NotifyDragOver(GameObject dragged)
    {
        if (onSignal10 != null)
            onSignal10(gameObject);
    }

    public void NotifyDragOut(GameObject dragged)
    {
        if (onSignal11 != null)
            onSignal11(gameObject);
    }

    public void NotifyDragEnd()
    {
        if (onSignal12 != null)
            onSignal12(gameObject);
    }

    public void NotifyDrop(GameObject dropped)
    {
        if (onDropObject != null)
            onDropObject(gameObject, dropped);
    }

    public void NotifyKey(KeyCode key)
    {
        if (onKeyCode != null)
            onKeyCode(gameObject, key);
    }

    public void NotifyTooltip(bool show)
    {
        if (onToggle15 != null)
            onToggle15(gameObject, show);
    }
}

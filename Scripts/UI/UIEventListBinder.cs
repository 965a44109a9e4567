using System.Collections.Generic;
using NerraEngine;

// A callback list per input notification. A notification arriving while any binder's list runs is
// dropped; the lists get no arguments.
public class UIEventListBinder : MonoBehaviour
{
    // The binder whose list is running.
    public static UIEventListBinder current;

    public List<UIEventCallback> onHoverOver = new List<UIEventCallback>();
    public List<UIEventCallback> onHoverOut = new List<UIEventCallback>();
    public List<UIEventCallback> onPress = new List<UIEventCallback>();
    public List<UIEventCallback> onRelease = new List<UIEventCallback>();
    public List<UIEventCallback> onSelect = new List<UIEventCallback>();
    public List<UIEventCallback> onDeselect = new List<UIEventCallback>();
    public List<UIEventCallback> onClick = new List<UIEventCallback>();
    public List<UIEventCallback> onDoubleClick = new List<UIEventCallback>();
    // Drag over, drag out, drop and key, in that order.
    public List<UIEventCallback> onNotify8 = new List<UIEventCallback>();
    public List<UIEventCallback> onNotify9 = new List<UIEventCallback>();
    public List<UIEventCallback> onNotify10 = new List<UIEventCallback>();
    public List<UIEventCallback> onNotify11 = new List<UIEventCallback>();
    public List<UIEventCallback> onDrag = new List<UIEventCallback>();

    private void Run(List<UIEventCallback> callbacks)
    {
        if (current != null)
            return;
        current = this;
        try
        {
            UIEventCallback.Execute(callbacks);
        }
        finally
        {
            current = null;
        }
    }

    public void NotifyHover(bool isOver)
    {
        Run(isOver ? onHoverOver : onHoverOut);
    }

    public void NotifyPress(bool pressed)
    {
        Run(pressed ? onPress : onRelease);
    }

    public void NotifySelect(bool selected)
    {
        Run(selected ? onSelect : onDeselect);
    }

    public void NotifyClick()
    {
        Run(onClick);
    }

    public void NotifyDoubleClick()
    {
        Run(onDoubleClick);
    }

    public void NotifyDragOver(GameObject dragged)
    {
        Run(onNotify8);
    }

    public void NotifyDragOut(GameObject dragged)
    {
        Run(onNotify9);
    }

    public void NotifyDrop(GameObject dropped)
    {
        Run(onNotify10);
    }

    public void NotifyKey(KeyCode key)
    {
        Run(onNotify11);
    }

    public void NotifyDrag(Vector2 delta)
    {
        Run(onDrag);
    }
}

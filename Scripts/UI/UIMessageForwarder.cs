using NerraEngine;

// Re-sends the chosen notifications, with their arguments, to another object; that object need not take
// them.
public class UIMessageForwarder : MonoBehaviour
{
    public GameObject target;
    public bool forwardHover;
    public bool forwardPress;
    public bool forwardClick;
    public bool forwardDoubleClick;
    public bool forwardSelect;
    public bool forwardDrag;
    public bool forwardDrop;
    public bool forwardExtra;
    public bool forwardScroll;

    private void Forward(bool wanted, string message, object argument)
    {
        if (wanted && target != null)
            target.SendMessage(message, argument, SendMessageOptions.DontRequireReceiver);
    }

    public void NotifyHover(bool isOver)
    {
        Forward(forwardHover, "NotifyHover", isOver);
    }

    public void NotifyPress(bool pressed)
    {
        Forward(forwardPress, "NotifyPress", pressed);
    }

    public void NotifyClick()
    {
        Forward(forwardClick, "NotifyClick", null);
    }

    public void NotifyDoubleClick()
    {
        Forward(forwardDoubleClick, "NotifyDoubleClick", null);
    }

    public void NotifySelect(bool selected)
    {
        Forward(forwardSelect, "NotifySelect", selected);
    }

    public void NotifyDrag(Vector2 delta)
    {
        Forward(forwardDrag, "NotifyDrag", delta);
    }

    public void NotifyDrop(GameObject dropped)
    {
        Forward(forwardDrop, "NotifyDrop", dropped);
    }

    public void NotifyExtra()
    {
        Forward(forwardExtra, "NotifyExtra", null);
    }

    public void NotifyScroll(float delta)
    {
        Forward(forwardScroll, "NotifyScroll", delta);
    }
}

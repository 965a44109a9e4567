using NerraEngine;

// A draggable panel of its own type, so that screens can find or add it apart from the plain ones.
public class DragPanelTag : UIScrollArea
{
    public DragPanelTag()
        : base()
    {
    }
}

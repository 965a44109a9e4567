using NerraEngine;

// A panel spring of its own type, so that screens can find or add it apart from the plain ones.
public class PanelSpringTag : UIPanelMover
{
    public PanelSpringTag()
        : base()
    {
    }
}

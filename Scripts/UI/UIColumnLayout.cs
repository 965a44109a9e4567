using System;
using NerraEngine;

// Lays out the children of its transform as a table. A request is served once, in the next late update,
// after which the behaviour disables itself until the next request.
public class UIColumnLayout : UIComponentBase
{
    // Called at the end of every layout.
    [NonSerialized]
    public Action onLayoutDone;

    [NonSerialized]
    private bool layoutPending;

    // Setting it true asks for a layout in the next late update and enables the behaviour; false does
    // nothing.
    public bool relayoutRequested
    {
        get { return layoutPending; }
        set
        {
            if (!value)
                return;
            layoutPending = true;
            enabled = true;
        }
    }

    public virtual void Relayout()
    {
        layoutPending = false;
        if (onLayoutDone != null)
            onLayoutDone();
    }

    protected virtual void LateUpdate()
    {
        if (layoutPending)
            Relayout();
        enabled = false;
    }

    protected virtual void Start()
    {
        Relayout();
        enabled = false;
    }
}

using System;
using NerraEngine;

// Sets an alpha on its object's widget and panel when the object starts; Apply sets it again.
public class UIInitialAlpha : MonoBehaviour
{
    [NonSerialized]
    public UIWidget widget;

    [NonSerialized]
    public UIPanel panel;

    public float alpha = 1;

    void Start()
    {
        widget = GetComponent<UIWidget>();
        panel = GetComponent<UIPanel>();
        Apply();
    }

    public void Apply()
    {
        if (widget != null)
            widget.alpha = alpha;
        if (panel != null)
            panel.alpha = alpha;
    }
}

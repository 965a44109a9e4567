using System;
using NerraEngine;

// Sets a colour on its object's widget when the object starts; Apply sets it again.
public class UIInitialColor : MonoBehaviour
{
    [NonSerialized]
    public UIWidget widget;

    public Color color = Color.white;

    void Start()
    {
        widget = GetComponent<UIWidget>();
        Apply();
    }

    public void Apply()
    {
        if (widget != null)
            widget.SetColor(color);
    }
}

using NerraEngine;

// Stretches its own widget to the width of the widest listed widget by anchoring its left and right edges
// to it. The widest one only ever changes to a wider one; without a list the behaviour turns itself off.
public class WidestWidthMatcher : MonoBehaviour
{
    public UIWidget[] widgets;
    public UIWidget ownWidget;
    public UIWidget widest;

    void Start()
    {
        ownWidget = GetComponent<UIWidget>();
        widest = ownWidget;
    }

    void Update()
    {
        if (widgets == null || ownWidget == null)
        {
            enabled = false;
            return;
        }
        foreach (UIWidget w in widgets)
        {
            if (w != null && w.width > widest.width)
                widest = w;
        }
        if (widest == ownWidget)
            return;
        Transform target = widest.transform;
        ownWidget.anchorLeft.targetTransform = target;
        ownWidget.anchorLeft.pixelOffset = 0;
        ownWidget.anchorRight.targetTransform = target;
        ownWidget.anchorRight.pixelOffset = 0;
        ownWidget.ResolveAndApplyAnchors();
    }
}

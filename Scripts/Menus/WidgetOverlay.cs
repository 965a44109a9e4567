using NerraEngine;

// An overlay that lays itself over a widget: the same size, pivot and layer, its content's depths shifted
// to start one below the widget's.
public class WidgetOverlay : ShowHideBehaviour
{
    public UIWidget ownWidget;

    public void OffsetDepths(UIWidget target)
    {
        foreach (UIWidget w in GetComponentsInChildren<UIWidget>())
            w.SetDepth(w.depth + target.depth - 1);
    }

    public void ShowOver(UIWidget target)
    {
        base.Show();
        ownWidget = GetComponent<UIWidget>();
        ownWidget.SetHeight(target.height);
        ownWidget.SetWidth(target.width);
        ownWidget.SetPivot(target.pivot);
        UITools.SetLayerRecursively(gameObject, target.gameObject.layer);
        ownWidget.transform.localPosition = Vector3.zero;
    }
}

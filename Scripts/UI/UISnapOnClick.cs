using NerraEngine;

// Sits on an item of a scroll area: a click centres the view on it.
public class UISnapOnClick : MonoBehaviour
{
    public void NotifyClick()
    {
        UIScrollSnap snap = UITools.FindUpwards<UIScrollSnap>(gameObject);
        UIPanel panel = UITools.FindUpwards<UIPanel>(gameObject);
        if (snap != null)
        {
            if (snap.enabled)
                snap.CenterOn(transform);
            return;
        }
        if (panel == null || panel.clipping == UIPanel.PanelClipping.None)
            return;
        // Without a scroll area both axes count as movable.
        UIScrollArea view = panel.GetComponent<UIScrollArea>();
        Transform panelTransform = panel.GetCachedTransform();
        Vector3 goal = -panelTransform.InverseTransformPoint(transform.position);
        if (view != null && !view.allowsHorizontalScroll)
            goal.x = panelTransform.localPosition.x;
        if (view != null && !view.allowsVerticalScroll)
            goal.y = panelTransform.localPosition.y;
        UIPanelMover.MoveTo(panel.GetCachedGameObject(), goal, 6);
    }
}

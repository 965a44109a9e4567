using NerraEngine;

// Anchors the UI element on its object to its parent (or another transform) when asked, then turns itself
// off. Modes: 0 all four edges, 1 left and right, 2 bottom and top; any other mode only sets the timing and
// refreshes the anchors.
public class AnchorToParent : MonoBehaviour
{
    public const int AllEdges = 0;
    public const int HorizontalEdges = 1;
    public const int VerticalEdges = 2;

    public UIElement element;
    public int mode;
    public int updateMode;

    public void Apply()
    {
        AnchorTo(mode, transform.parent, updateMode);
    }

    public void AnchorTo(int anchorMode, Transform target, int anchorUpdateMode)
    {
        if (element == null)
            element = GetComponent<UIElement>();
        if (element != null)
        {
            element.anchorTiming = (UIElement.AnchorTiming)anchorUpdateMode;
            if (anchorMode == AllEdges || anchorMode == HorizontalEdges)
            {
                element.anchorLeft.targetTransform = target;
                element.anchorRight.targetTransform = target;
            }
            if (anchorMode == AllEdges || anchorMode == VerticalEdges)
            {
                element.anchorBottom.targetTransform = target;
                element.anchorTop.targetTransform = target;
            }
            element.ResolveAnchors();
            element.ApplyAnchorsNow();
            Debug.Log("AnchorToParent: " + name + " anchored to " + (target != null ? target.name : "nothing"));
        }
        enabled = false;
    }
}

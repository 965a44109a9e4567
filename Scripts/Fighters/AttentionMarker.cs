using NerraEngine;

// The marker that draws the eye to a button: shown with its highlight, hidden with it, or left shown with the
// highlight off. Made under a widget, it takes that widget's layer and a depth one above it.
public class AttentionMarker : ShowHideBehaviour
{
    public GameObject highlight;

    // Its parent is set after it wakes: the first frame adopts it.
    void Start()
    {
        Transform parent = transform.parent;
        if (parent == null)
            return;
        UIWidget owner = parent.GetComponent<UIWidget>();
        if (owner == null)
            return;
        GameUtils.SetLayerRecursively(gameObject, parent.gameObject.layer);
        UIWidget own = GetComponent<UIWidget>();
        if (own != null)
            own.SetDepth(owner.depth + 1);
    }

    public override void Show()
    {
        base.Show();
        if (highlight != null)
            highlight.SetActive(true);
    }

    public override void Hide()
    {
        if (highlight != null)
            highlight.SetActive(false);
        base.Hide();
    }

    public void ClearHighlight()
    {
        if (highlight != null)
            highlight.SetActive(false);
    }
}

using NerraEngine;

// What the widgets and panels ask of the toolkit's helpers: hit order, collider fit and the panel made
// for a widget that has none.
public static partial class UITools
{
    // The hit order of an object: its own widget's, else the smallest among the enabled widgets below it
    // (0 without widgets, the largest int when none is enabled).
    public static int HitTestDepth(GameObject gameObject)
    {
        UIWidget own = gameObject.GetComponent<UIWidget>();
        if (own != null)
            return own.GetHitDepth();
        UIWidget[] widgets = gameObject.GetComponentsInChildren<UIWidget>();
        if (widgets.Length == 0)
            return 0;
        int depth = int.MaxValue;
        for (int i = 0; i < widgets.Length; ++i)
        {
            if (widgets[i].enabled)
                depth = Mathf.Min(depth, widgets[i].GetHitDepth());
        }
        return depth;
    }

    // Fits the object's box collider to its widget: a 3D box to the drawn rectangle, a 2D box to the
    // corners; without a widget to the bounds of the widgets below.
    public static void FitWidgetCollider(GameObject gameObject, bool considerInactive)
    {
        if (gameObject == null)
            return;
        UIWidget widget = gameObject.GetComponent<UIWidget>();
        BoxCollider box = gameObject.GetComponent<BoxCollider>();
        if (box != null)
        {
            if (widget != null)
            {
                Vector4 rect = widget.drawingRect;
                box.center = new Vector3((rect.x + rect.z) * 0.5f, (rect.y + rect.w) * 0.5f, box.center.z);
                box.size = new Vector3(rect.z - rect.x, rect.w - rect.y, box.size.z);
            }
            else
            {
                Bounds b = UIMath.CalculateRelativeBounds(gameObject.transform, considerInactive);
                box.center = b.center;
                box.size = new Vector3(b.size.x, b.size.y, box.size.z);
            }
            return;
        }
        BoxCollider2D box2 = gameObject.GetComponent<BoxCollider2D>();
        if (box2 == null)
            return;
        if (widget != null)
        {
            Vector3[] corners = widget.localCornerPoints;
            box2.center = new Vector2((corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f);
            box2.size = new Vector2(corners[2].x - corners[0].x, corners[2].y - corners[0].y);
        }
        else
        {
            Bounds b = UIMath.CalculateRelativeBounds(gameObject.transform, considerInactive);
            box2.center = new Vector2(b.center.x, b.center.y);
            box2.size = new Vector2(b.size.x, b.size.y);
        }
    }

    // The panel for a transform that has none: on the topmost object of its hierarchy.
    public static UIPanel CreateUIRoot(Transform transform, bool advanced3D, int layer)
    {
        Transform top = transform;
        while (top.parent != null)
            top = top.parent;
        return top.gameObject.AddComponent<UIPanel>();
    }
}

using NerraEngine;

// An edit-time layout tool: setting reposition moves the object's children so that the union of their widget
// rectangles, nested ones included, sits with the point the pivot names on the object's origin. A running
// game reports it and removes it.
public class ChildAligner : MonoBehaviour
{
    public enum Axis
    {
        Horizontal = 0,
        Vertical = 1,
        Both = 2,
    }

    public const string PlayErrorStart = "ChildAligner on \"";
    public const string PlayErrorEnd = "\" is an edit-time tool; it was removed from the running game";

    public bool reposition;
    public Axis axis = Axis.Both;
    // 0 top-left to 8 bottom-right, row by row.
    public int pivot = 4;
    // Left, top, right, bottom in the aligner's local space.
    public Vector4 bounds;
    public bool boundsValid;

    void Awake()
    {
        if (!Application.isPlaying)
            return;
        Debug.LogError(PlayErrorStart + name + PlayErrorEnd, this);
        Destroy(this);
    }

    void Update()
    {
        if (!reposition)
            return;
        reposition = false;
        boundsValid = false;
        EncapsulateChildren(transform);
        Vector2 offset = PivotOffset();
        if (axis == Axis.Vertical)
            offset.x = 0;
        else if (axis == Axis.Horizontal)
            offset.y = 0;
        MoveChildren((int)offset.x, (int)offset.y);
    }

    void EncapsulateChildren(Transform parent)
    {
        Transform self = transform;
        int count = parent.childCount;
        for (int i = 0; i < count; ++i)
        {
            Transform child = parent.GetChild(i);
            foreach (UIWidget widget in child.GetComponents<UIWidget>())
            {
                Vector2 topLeft, bottomRight;
                WidgetRect(widget, out topLeft, out bottomRight);
                Vector3 a = self.InverseTransformPoint(child.TransformPoint(new Vector3(topLeft.x, topLeft.y, 0)));
                Vector3 b = self.InverseTransformPoint(child.TransformPoint(new Vector3(bottomRight.x, bottomRight.y, 0)));
                Encapsulate(Mathf.Min(a.x, b.x), Mathf.Max(a.y, b.y), Mathf.Max(a.x, b.x), Mathf.Min(a.y, b.y));
            }
            EncapsulateChildren(child);
        }
    }

    // The widget's rectangle about its pivot, with whole halves of its size.
    static void WidgetRect(UIWidget widget, out Vector2 topLeft, out Vector2 bottomRight)
    {
        int width = widget.width;
        int height = widget.height;
        int column = (int)widget.pivot % 3;
        int row = (int)widget.pivot / 3;
        float left = column == 0 ? 0 : column == 1 ? -(width / 2) : -width;
        float top = row == 0 ? 0 : row == 1 ? height / 2 : height;
        float right = column == 0 ? width : column == 1 ? width / 2 : 0;
        float bottom = row == 0 ? -height : row == 1 ? -(height / 2) : 0;
        topLeft = new Vector2(left, top);
        bottomRight = new Vector2(right, bottom);
    }

    void Encapsulate(float left, float top, float right, float bottom)
    {
        if (!boundsValid)
        {
            bounds = new Vector4(left, top, right, bottom);
            boundsValid = true;
            return;
        }
        bounds = new Vector4(Mathf.Min(bounds.x, left), Mathf.Max(bounds.y, top), Mathf.Max(bounds.z, right),
            Mathf.Min(bounds.w, bottom));
    }

    // Minus the point of bounds that the pivot names; nothing for a pivot outside 0..8.
    public Vector2 PivotOffset()
    {
        if (pivot < 0 || pivot > 8)
            return Vector2.zero;
        int column = pivot % 3;
        int row = pivot / 3;
        float x = column == 0 ? bounds.x : column == 1 ? (bounds.x + bounds.z) / 2 : bounds.z;
        float y = row == 0 ? bounds.y : row == 1 ? (bounds.y + bounds.w) / 2 : bounds.w;
        return new Vector2(-x, -y);
    }

    public void MoveChildren(int dx, int dy)
    {
        Transform self = transform;
        int count = self.childCount;
        for (int i = 0; i < count; ++i)
            self.GetChild(i).localPosition += new Vector3(dx, dy, 0);
    }
}

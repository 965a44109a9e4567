using System;
using NerraEngine;

// A handle (a corner or an edge of a window) that resizes a widget while it is dragged, within limits.
// Every step starts again from the drag-start state, so the result depends only on the total movement.
public class UIDragResizer : MonoBehaviour
{
    public UIWidget target;
    public UIPivot pivot = UIPivot.BottomRight;
    public int minWidth = 100;
    public int minHeight = 100;
    public int maxWidth = 100000;
    public int maxHeight = 100000;

    [NonSerialized]
    private Plane plane;
    [NonSerialized]
    private Vector3 rayPosition;
    [NonSerialized]
    private Vector3 localPosition;
    [NonSerialized]
    private int width;
    [NonSerialized]
    private int height;
    [NonSerialized]
    private bool dragging;

    public void NotifyDragStart()
    {
        if (target == null)
            return;
        Vector3[] corners = target.worldCornerPoints;
        plane = new Plane(corners[0], corners[1], corners[3]);
        Ray ray = UICamera.currentRay;
        float distance;
        if (!plane.Raycast(ray, out distance))
            return;
        rayPosition = ray.GetPoint(distance);
        localPosition = target.GetCachedTransform().localPosition;
        width = target.width;
        height = target.height;
        dragging = true;
    }

    public void NotifyDrag(Vector2 delta)
    {
        if (!dragging || target == null)
            return;
        Ray ray = UICamera.currentRay;
        float distance;
        if (!plane.Raycast(ray, out distance))
            return;
        Transform t = target.GetCachedTransform();
        t.localPosition = localPosition;
        target.SetWidth(width);
        target.SetHeight(height);
        t.position += ray.GetPoint(distance) - rayPosition;
        Vector3 local = Quaternion.Inverse(t.localRotation) * (t.localPosition - localPosition);
        t.localPosition = localPosition;
        UIMath.ResizeByHandle(target, pivot, local.x, local.y, minWidth, minHeight, maxWidth, maxHeight);
    }

    public void NotifyDragEnd()
    {
        dragging = false;
    }
}

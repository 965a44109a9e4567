using NerraEngine;

namespace Vintar.Common
{
    // Walks and edits transform hierarchies. Children are always visited in index order.
    public static class TransformUtil
    {
        // Depth-first pre-order, the start included: the first match wins, so a matching start hides every
        // match below it.
        public static Transform FindRecursive(Transform t, string name,
            TextUtil.MatchMode mode = TextUtil.MatchMode.Exact, bool ignoreCase = true)
        {
            if (TextUtil.Matches(t.name, name, mode, ignoreCase))
                return t;
            int count = t.childCount;
            for (int i = 0; i < count; ++i)
            {
                Transform found = FindRecursive(t.GetChild(i), name, mode, ignoreCase);
                if (found != null)
                    return found;
            }
            return null;
        }

        // The child ends on the parent's origin with its orientation and scale.
        public static void AttachAndReset(Transform parent, Transform child)
        {
            child.parent = parent;
            child.localRotation = Quaternion.identity;
            child.localPosition = Vector3.zero;
            child.localScale = Vector3.one;
        }

        // The transform itself is not counted.
        public static int CountDescendants(Transform t)
        {
            int count = 0;
            int children = t.childCount;
            for (int i = 0; i < children; ++i)
                count += 1 + CountDescendants(t.GetChild(i));
            return count;
        }

        // From the parent up; the transform's own components are never looked at.
        public static T FindInParents<T>(Transform t) where T : Component
        {
            for (Transform p = t.parent; p != null; p = p.parent)
            {
                T found = p.gameObject.GetComponent<T>();
                if (found != null)
                    return found;
            }
            return null;
        }

        public static void SetLayerRecursively(Transform t, int layer)
        {
            t.gameObject.layer = layer;
            int count = t.childCount;
            for (int i = 0; i < count; ++i)
                SetLayerRecursively(t.GetChild(i), layer);
        }
    }

    // Arrows and circles as editor gizmo lines.
    public static class GizmoDraw
    {
        const float Pi = 3.14159274f;
        const int CircleSegments = 16;
        const float HeadAngle = 25f;

        // A head a tenth of the arrow's length.
        public static void DrawArrow(Vector3 from, Vector3 to)
        {
            DrawArrow(from, to, 0.1f * Vector3.Distance(from, to));
        }

        // Two head strokes at 25 degrees either side of the shaft, in the plane of the shaft and a side
        // vector that is horizontal unless the shaft runs along x = z.
        public static void DrawArrow(Vector3 from, Vector3 to, float headLength)
        {
            Vector3 back = (from - to).normalized;
            Vector3 side = Mathf.NearlyEqual(back.x, back.z)
                ? new Vector3(1f, 0f, 0f)
                : new Vector3(back.z, 0f, -back.x).normalized;
            Vector3 axis = Vector3.Cross(back, side);
            Gizmos.DrawLine(from, to);
            Vector3 head = back * headLength;
            Gizmos.DrawLine(to, to + Quaternion.AngleAxis(HeadAngle, axis) * head);
            Gizmos.DrawLine(to, to + Quaternion.AngleAxis(-HeadAngle, axis) * head);
        }

        // A closed polygon of 16 segments in the XZ plane, starting and ending at center + (radius, 0, 0).
        public static void DrawCircle(Vector3 center, float radius)
        {
            Vector3 previous = center + new Vector3(radius, 0f, 0f);
            for (int i = 1; i <= CircleSegments; ++i)
            {
                float angle = (float)i / CircleSegments * 2f * Pi;
                Vector3 point = center + new Vector3(Mathf.Cos(angle) * radius, 0f, Mathf.Sin(angle) * radius);
                Gizmos.DrawLine(previous, point);
                previous = point;
            }
        }
    }
}

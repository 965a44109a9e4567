using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace NerraEngine
{
    // Queries of the 2D world. A collider's depth is the z of its transform's position.
    public class Physics2D
    {
        // Made empty when the class is first used; no member reads it.
        internal static List<Rigidbody2D> s_Bodies = new List<Rigidbody2D>();

        // The colliders whose own plane the ray crosses inside their outline, nearest first along the ray;
        // answers the number written into results, at most its length.
        public static int GetRayIntersectionNonAlloc(Ray ray, RaycastHit2D[] results, float distance, int layerMask)
        {
            return INTERNAL_CALL_GetRayIntersectionNonAlloc(ref ray, results, distance, layerMask);
        }

        // The collider under the point with the smallest depth; null when none.
        public static Collider2D OverlapPoint(Vector2 point, int layerMask)
        {
            return INTERNAL_CALL_OverlapPoint(ref point, layerMask, float.NegativeInfinity, float.PositiveInfinity);
        }

        // Every collider under the point, smallest depth first.
        public static Collider2D[] OverlapPointAll(Vector2 point, int layerMask)
        {
            return INTERNAL_CALL_OverlapPointAll(ref point, layerMask, float.NegativeInfinity, float.PositiveInfinity);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int INTERNAL_CALL_GetRayIntersectionNonAlloc(ref Ray ray, RaycastHit2D[] results,
            float distance, int layerMask);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Collider2D INTERNAL_CALL_OverlapPoint(ref Vector2 point, int layerMask,
            float minDepth, float maxDepth);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Collider2D[] INTERNAL_CALL_OverlapPointAll(ref Vector2 point, int layerMask,
            float minDepth, float maxDepth);
    }
}

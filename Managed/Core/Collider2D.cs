using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace NerraEngine
{
    // The base of the 2D colliders: a shape of the 2D world on the nearest 2D rigidbody up the hierarchy, or on
    // the world's static ground.
    [StructLayout(LayoutKind.Sequential)]
    public class Collider2D : Component
    {
        // A disabled collider has no fixtures: nothing touches or finds it.
        public extern bool enabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // A trigger reports overlaps instead of colliding.
        public extern bool isTrigger
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // The rigidbody whose body carries the collider; null on the static ground.
        public extern Rigidbody2D attachedRigidbody
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
    }

    // A 2D box in the collider's space.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class BoxCollider2D : Collider2D
    {
        public Vector2 center
        {
            get { Vector2 value; INTERNAL_get_center(out value); return value; }
            set { INTERNAL_set_center(ref value); }
        }

        // Each component is kept at 0.0001 or more.
        public Vector2 size
        {
            get { Vector2 value; INTERNAL_get_size(out value); return value; }
            set { INTERNAL_set_size(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_get_center(out Vector2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_get_size(out Vector2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_set_center(ref Vector2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_set_size(ref Vector2 value);
    }
}

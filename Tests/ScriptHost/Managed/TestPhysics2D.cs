using System.Runtime.CompilerServices;
using NerraEngine;

namespace Nerra.Tests.Host
{
    // What scripts cannot yet reach of a 2D body and the 2D settings.
    public static class TestPhysics2D
    {
        public static void SetVelocity(Rigidbody2D body, Vector2 velocity) { INTERNAL_SetVelocity(body, ref velocity); }

        public static Vector2 GetVelocity(Rigidbody2D body)
        {
            Vector2 velocity;
            INTERNAL_GetVelocity(body, out velocity);
            return velocity;
        }

        public static void SetGravity(Vector2 gravity) { INTERNAL_SetGravity(ref gravity); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetKinematic(Rigidbody2D body, bool kinematic);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetColliderEnabled(Collider2D collider, bool enabled);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetAwake(Rigidbody2D body, bool awake);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool IsSleeping(Rigidbody2D body);

        // Answers the old value.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool SetDeleteStopsCallbacks(bool stops);

        // The layer's word of the collision matrix; answers the old word (-1 without settings).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int SetLayerCollisionWord(int layer, int word);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_SetVelocity(Rigidbody2D body, ref Vector2 velocity);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_GetVelocity(Rigidbody2D body, out Vector2 velocity);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_SetGravity(ref Vector2 gravity);
    }
}

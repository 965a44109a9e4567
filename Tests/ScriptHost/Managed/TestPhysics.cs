using System.Runtime.CompilerServices;
using NerraEngine;

namespace Nerra.Tests.Host
{
    // The 3D physics settings' trigger flag, the hit record's fields that scripts do not see, and a body's actor.
    public static class TestPhysics
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetRaycastsHitTriggers(bool hit);

        // What the physics module reads of the body's actor; false without one.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool GetRigidbodyState(Rigidbody body, out Vector3 position, out Quaternion rotation,
            out Vector3 velocity, out Vector3 angularVelocity);

        // The actor's body flags: 1 gravity off, 128 kinematic; -1 without an actor.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GetRigidbodyFlags(Rigidbody body);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool GetRaycastsHitTriggers();

        // The record's normal, and its distance as the answer.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float HitNormalAndDistance(ref RaycastHit hit, out Vector3 normal);

        // The record's triangle index, and the barycentric u, v of the point in it.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int HitTriangle(ref RaycastHit hit, out Vector2 barycentric);
    }
}

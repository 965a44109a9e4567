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

        // Sets a joint's break force and its body's mass and remakes its kit joint; false when it has none.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool SetJointBreakForce(Joint joint, float force, float bodyMass);

        // The controller's move: its collision flags, -1 without a controller.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int MoveController(CharacterController controller, ref Vector3 motion);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SizeController(CharacterController controller, float radius, float height);

        // The record's normal, and its distance as the answer.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float HitNormalAndDistance(ref RaycastHit hit, out Vector3 normal);

        // The record's triangle index, and the barycentric u, v of the point in it.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int HitTriangle(ref RaycastHit hit, out Vector2 barycentric);
    }
}

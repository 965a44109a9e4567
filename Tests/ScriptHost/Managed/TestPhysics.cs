using System.Runtime.CompilerServices;
using NerraEngine;

namespace Nerra.Tests.Host
{
    // The 3D physics settings' trigger flag, and the hit record's fields that scripts do not see.
    public static class TestPhysics
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetRaycastsHitTriggers(bool hit);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool GetRaycastsHitTriggers();

        // The record's normal, and its distance as the answer.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float HitNormalAndDistance(ref RaycastHit hit, out Vector3 normal);
    }
}

using System.Runtime.CompilerServices;

namespace NerraEngine
{
    // A rotation: the vector part x, y, z first, the scalar part w last. Zero-filled it is all zeros,
    // not the identity. Every step below is rounded to a float, whatever precision the JIT keeps.
    public struct Quaternion
    {
        public float x;
        public float y;
        public float z;
        public float w;

        public Quaternion(float x, float y, float z, float w)
        {
            this.x = x;
            this.y = y;
            this.z = z;
            this.w = w;
        }

        public static Quaternion identity { get { return new Quaternion(0.0f, 0.0f, 0.0f, 1.0f); } }

        // Degrees.
        public Vector3 eulerAngles
        {
            get { return Internal_ToEulerRad(this) * 57.2957802f; }
            set { this = Internal_FromEulerRad(value * 0.0174532924f); }
        }

        public static float Dot(Quaternion a, Quaternion b)
        {
            return (float)((float)((float)((float)(a.x * b.x) + (float)(a.y * b.y)) + (float)(a.z * b.z)) +
                (float)(a.w * b.w));
        }

        // angle in degrees.
        public static Quaternion AngleAxis(float angle, Vector3 axis)
        {
            Quaternion value;
            INTERNAL_CALL_AngleAxis(out value, angle, ref axis);
            return value;
        }

        public static Quaternion FromToRotation(Vector3 fromDirection, Vector3 toDirection)
        {
            Quaternion value;
            INTERNAL_CALL_FromToRotation(out value, ref fromDirection, ref toDirection);
            return value;
        }

        public void SetFromToRotation(Vector3 fromDirection, Vector3 toDirection)
        {
            this = FromToRotation(fromDirection, toDirection);
        }

        public static Quaternion LookRotation(Vector3 forward, Vector3 upwards)
        {
            Quaternion value;
            INTERNAL_CALL_LookRotation(out value, ref forward, ref upwards);
            return value;
        }

        public static Quaternion LookRotation(Vector3 forward)
        {
            return LookRotation(forward, Vector3.up);
        }

        // t is passed as it is; the engine clamps it.
        public static Quaternion Slerp(Quaternion a, Quaternion b, float t)
        {
            Quaternion value;
            INTERNAL_CALL_Slerp(out value, ref a, ref b, t);
            return value;
        }

        public static Quaternion Lerp(Quaternion a, Quaternion b, float t)
        {
            Quaternion value;
            INTERNAL_CALL_Lerp(out value, ref a, ref b, t);
            return value;
        }

        // The conjugate: the inverse of a unit rotation.
        public static Quaternion Inverse(Quaternion rotation)
        {
            Quaternion value;
            INTERNAL_CALL_Inverse(out value, ref rotation);
            return value;
        }

        // Angles in degrees.
        public static Quaternion Euler(float x, float y, float z)
        {
            return Internal_FromEulerRad(new Vector3(x, y, z) * 0.0174532924f);
        }

        public static Quaternion Euler(Vector3 euler)
        {
            return Internal_FromEulerRad(euler * 0.0174532924f);
        }

        private static Vector3 Internal_ToEulerRad(Quaternion rotation)
        {
            Vector3 value;
            INTERNAL_CALL_Internal_ToEulerRad(out value, ref rotation);
            return value;
        }

        private static Quaternion Internal_FromEulerRad(Vector3 euler)
        {
            Quaternion value;
            INTERNAL_CALL_Internal_FromEulerRad(out value, ref euler);
            return value;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_AngleAxis(out Quaternion value, float angle, ref Vector3 axis);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_FromToRotation(out Quaternion value,
            ref Vector3 fromDirection, ref Vector3 toDirection);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_LookRotation(out Quaternion value,
            ref Vector3 forward, ref Vector3 upwards);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Slerp(out Quaternion value,
            ref Quaternion a, ref Quaternion b, float t);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Lerp(out Quaternion value,
            ref Quaternion a, ref Quaternion b, float t);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Inverse(out Quaternion value, ref Quaternion rotation);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Internal_ToEulerRad(out Vector3 value, ref Quaternion rotation);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Internal_FromEulerRad(out Quaternion value, ref Vector3 euler);

        // The Hamilton product: rhs first, then lhs.
        public static Quaternion operator *(Quaternion lhs, Quaternion rhs)
        {
            return new Quaternion(
                (float)((float)((float)(lhs.w * rhs.x) + (float)(lhs.x * rhs.w)) + (float)(lhs.y * rhs.z)) -
                    (float)(lhs.z * rhs.y),
                (float)((float)((float)(lhs.w * rhs.y) + (float)(lhs.y * rhs.w)) + (float)(lhs.z * rhs.x)) -
                    (float)(lhs.x * rhs.z),
                (float)((float)((float)(lhs.w * rhs.z) + (float)(lhs.z * rhs.w)) + (float)(lhs.x * rhs.y)) -
                    (float)(lhs.y * rhs.x),
                (float)((float)((float)(lhs.w * rhs.w) - (float)(lhs.x * rhs.x)) - (float)(lhs.y * rhs.y)) -
                    (float)(lhs.z * rhs.z));
        }

        // The point rotated by the rotation's matrix; the rotation is not normalised first.
        public static Vector3 operator *(Quaternion rotation, Vector3 point)
        {
            float x2 = (float)(rotation.x * 2.0f), y2 = (float)(rotation.y * 2.0f), z2 = (float)(rotation.z * 2.0f);
            float xx = (float)(rotation.x * x2), yy = (float)(rotation.y * y2), zz = (float)(rotation.z * z2);
            float xy = (float)(rotation.x * y2), xz = (float)(rotation.x * z2), yz = (float)(rotation.y * z2);
            float wx = (float)(rotation.w * x2), wy = (float)(rotation.w * y2), wz = (float)(rotation.w * z2);
            return new Vector3(
                (float)((float)((float)(1.0f - (float)(yy + zz)) * point.x) + (float)((float)(xy - wz) * point.y)) +
                    (float)((float)(xz + wy) * point.z),
                (float)((float)((float)(xy + wz) * point.x) + (float)((float)(1.0f - (float)(xx + zz)) * point.y)) +
                    (float)((float)(yz - wx) * point.z),
                (float)((float)((float)(xz - wy) * point.x) + (float)((float)(yz + wx) * point.y)) +
                    (float)((float)(1.0f - (float)(xx + yy)) * point.z));
        }

        // Different rotations unless the dot product is above 0.99999899: q and -q differ.
        public static bool operator !=(Quaternion lhs, Quaternion rhs)
        {
            return Dot(lhs, rhs) <= 0.99999899f;
        }

        public static bool operator ==(Quaternion lhs, Quaternion rhs)
        {
            return !(lhs != rhs);
        }

        // Field by field by float equality, under which NaN equals NaN.
        public override bool Equals(object other)
        {
            if (!(other is Quaternion))
                return false;
            Quaternion q = (Quaternion)other;
            return x.Equals(q.x) && y.Equals(q.y) && z.Equals(q.z) && w.Equals(q.w);
        }

        public override int GetHashCode()
        {
            return FloatBits.Of(x) ^ (FloatBits.Of(y) << 2) ^ (FloatBits.Of(z) >> 2) ^ (FloatBits.Of(w) >> 1);
        }

        public override string ToString()
        {
            return TextFormat.Format("({0}, {1}, {2}, {3})", x, y, z, w);
        }
    }
}

using System.Runtime.CompilerServices;

namespace NerraEngine
{
    // Three floats: x, y, z. Every step below is rounded to a float, whatever precision the JIT keeps.
    public struct Vector3
    {
        public float x;
        public float y;
        public float z;

        public Vector3(float x, float y, float z)
        {
            this.x = x;
            this.y = y;
            this.z = z;
        }

        public Vector3(float x, float y)
        {
            this.x = x;
            this.y = y;
            z = 0.0f;
        }

        public static Vector3 zero { get { return new Vector3(0.0f, 0.0f, 0.0f); } }
        public static Vector3 one { get { return new Vector3(1.0f, 1.0f, 1.0f); } }
        public static Vector3 forward { get { return new Vector3(0.0f, 0.0f, 1.0f); } }
        public static Vector3 back { get { return new Vector3(0.0f, 0.0f, -1.0f); } }
        public static Vector3 up { get { return new Vector3(0.0f, 1.0f, 0.0f); } }
        public static Vector3 down { get { return new Vector3(0.0f, -1.0f, 0.0f); } }
        public static Vector3 right { get { return new Vector3(1.0f, 0.0f, 0.0f); } }
        public static Vector3 left { get { return new Vector3(-1.0f, 0.0f, 0.0f); } }

        public float magnitude
        {
            get { return Magnitude(this); }
        }

        public float magnitudeSquared
        {
            get { return MagnitudeSquared(this); }
        }

        public Vector3 normalized
        {
            get { return Normalize(this); }
        }

        public void Normalize()
        {
            this = Normalize(this);
        }

        // Zero when the length is not above 1e-05, a NaN length included.
        public static Vector3 Normalize(Vector3 v)
        {
            float m = Magnitude(v);
            if (m > 1e-05f)
                return v / m;
            return zero;
        }

        public static Vector3 Lerp(Vector3 a, Vector3 b, float t)
        {
            t = Mathf.ClampUnit(t);
            return new Vector3(a.x + (float)((float)(b.x - a.x) * t), a.y + (float)((float)(b.y - a.y) * t),
                a.z + (float)((float)(b.z - a.z) * t));
        }

        // t is passed as it is; the engine clamps it.
        public static Vector3 Slerp(Vector3 a, Vector3 b, float t)
        {
            Vector3 value;
            INTERNAL_CALL_Slerp(out value, ref a, ref b, t);
            return value;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Slerp(out Vector3 value, ref Vector3 from, ref Vector3 to, float t);

        public static Vector3 Scale(Vector3 a, Vector3 b)
        {
            return new Vector3(a.x * b.x, a.y * b.y, a.z * b.z);
        }

        public void Scale(Vector3 scale)
        {
            x *= scale.x;
            y *= scale.y;
            z *= scale.z;
        }

        public static Vector3 Cross(Vector3 a, Vector3 b)
        {
            return new Vector3((float)(a.y * b.z) - (float)(a.z * b.y), (float)(a.z * b.x) - (float)(a.x * b.z),
                (float)(a.x * b.y) - (float)(a.y * b.x));
        }

        public static float Dot(Vector3 a, Vector3 b)
        {
            return (float)((float)((float)(a.x * b.x) + (float)(a.y * b.y)) + (float)(a.z * b.z));
        }

        // Degrees, never NaN: the cosine is clamped; 90 when either vector is too short to normalise.
        public static float Angle(Vector3 from, Vector3 to)
        {
            float cosine = Mathf.Clamp(Dot(from.normalized, to.normalized), -1.0f, 1.0f);
            return (float)(Mathf.Acos(cosine) * 57.2957802f);
        }

        public static float Distance(Vector3 a, Vector3 b)
        {
            float dx = (float)(a.x - b.x), dy = (float)(a.y - b.y), dz = (float)(a.z - b.z);
            return Mathf.Sqrt((float)((float)((float)(dx * dx) + (float)(dy * dy)) + (float)(dz * dz)));
        }

        public static float Magnitude(Vector3 a)
        {
            return Mathf.Sqrt(MagnitudeSquared(a));
        }

        public static float MagnitudeSquared(Vector3 a)
        {
            return (float)((float)((float)(a.x * a.x) + (float)(a.y * a.y)) + (float)(a.z * a.z));
        }

        public static Vector3 Min(Vector3 a, Vector3 b)
        {
            return new Vector3(Mathf.Min(a.x, b.x), Mathf.Min(a.y, b.y), Mathf.Min(a.z, b.z));
        }

        public static Vector3 Max(Vector3 a, Vector3 b)
        {
            return new Vector3(Mathf.Max(a.x, b.x), Mathf.Max(a.y, b.y), Mathf.Max(a.z, b.z));
        }

        public static Vector3 operator +(Vector3 a, Vector3 b)
        {
            return new Vector3(a.x + b.x, a.y + b.y, a.z + b.z);
        }

        public static Vector3 operator -(Vector3 a, Vector3 b)
        {
            return new Vector3(a.x - b.x, a.y - b.y, a.z - b.z);
        }

        public static Vector3 operator -(Vector3 a)
        {
            return new Vector3(-a.x, -a.y, -a.z);
        }

        public static Vector3 operator *(Vector3 a, float d)
        {
            return new Vector3(a.x * d, a.y * d, a.z * d);
        }

        public static Vector3 operator *(float d, Vector3 a)
        {
            return new Vector3(a.x * d, a.y * d, a.z * d);
        }

        // No check for 0: infinities or NaNs.
        public static Vector3 operator /(Vector3 a, float d)
        {
            return new Vector3(a.x / d, a.y / d, a.z / d);
        }

        // Unequal unless the squared distance is below 9.99999944e-11; == is the negation.
        public static bool operator !=(Vector3 lhs, Vector3 rhs)
        {
            return !(MagnitudeSquared(lhs - rhs) < 9.99999944e-11f);
        }

        public static bool operator ==(Vector3 lhs, Vector3 rhs)
        {
            return !(lhs != rhs);
        }

        // Field by field by float equality, under which NaN equals NaN.
        public override bool Equals(object other)
        {
            if (!(other is Vector3))
                return false;
            Vector3 v = (Vector3)other;
            return x.Equals(v.x) && y.Equals(v.y) && z.Equals(v.z);
        }

        public override int GetHashCode()
        {
            return FloatBits.Of(x) ^ (FloatBits.Of(y) << 2) ^ (FloatBits.Of(z) >> 2);
        }

        public override string ToString()
        {
            return TextFormat.Format("({0}, {1}, {2})", x, y, z);
        }
    }
}

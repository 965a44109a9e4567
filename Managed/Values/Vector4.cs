namespace NerraEngine
{
    // Four floats: x, y, z, w. Every step below is rounded to a float, whatever precision the JIT keeps.
    public struct Vector4
    {
        public float x;
        public float y;
        public float z;
        public float w;

        public Vector4(float x, float y, float z, float w)
        {
            this.x = x;
            this.y = y;
            this.z = z;
            this.w = w;
        }

        public Vector4(float x, float y)
        {
            this.x = x;
            this.y = y;
            z = 0.0f;
            w = 0.0f;
        }

        public static Vector4 zero { get { return new Vector4(0.0f, 0.0f, 0.0f, 0.0f); } }
        public static Vector4 one { get { return new Vector4(1.0f, 1.0f, 1.0f, 1.0f); } }

        public static float Dot(Vector4 a, Vector4 b)
        {
            return (float)((float)((float)((float)(a.x * b.x) + (float)(a.y * b.y)) + (float)(a.z * b.z)) +
                (float)(a.w * b.w));
        }

        public static float MagnitudeSquared(Vector4 a)
        {
            return Dot(a, a);
        }

        public static Vector4 operator -(Vector4 a, Vector4 b)
        {
            return new Vector4(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w);
        }

        public static Vector4 operator *(Vector4 a, float d)
        {
            return new Vector4(a.x * d, a.y * d, a.z * d, a.w * d);
        }

        public static Vector4 operator *(float d, Vector4 a)
        {
            return new Vector4(a.x * d, a.y * d, a.z * d, a.w * d);
        }

        // Unequal unless the squared distance is below 9.99999944e-11; == is the negation.
        public static bool operator !=(Vector4 lhs, Vector4 rhs)
        {
            return !(MagnitudeSquared(lhs - rhs) < 9.99999944e-11f);
        }

        public static bool operator ==(Vector4 lhs, Vector4 rhs)
        {
            return !(lhs != rhs);
        }

        public static implicit operator Vector4(Vector3 v)
        {
            return new Vector4(v.x, v.y, v.z, 0.0f);
        }

        public static implicit operator Vector4(Vector2 v)
        {
            return new Vector4(v.x, v.y, 0.0f, 0.0f);
        }

        // Field by field by float equality, under which NaN equals NaN.
        public override bool Equals(object other)
        {
            if (!(other is Vector4))
                return false;
            Vector4 v = (Vector4)other;
            return x.Equals(v.x) && y.Equals(v.y) && z.Equals(v.z) && w.Equals(v.w);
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

namespace NerraEngine
{
    // Two floats: x, then y. Every step below is rounded to a float, whatever precision the JIT keeps.
    public struct Vector2
    {
        public float x;
        public float y;

        public Vector2(float x, float y)
        {
            this.x = x;
            this.y = y;
        }

        public static Vector2 zero { get { return new Vector2(0.0f, 0.0f); } }
        public static Vector2 one { get { return new Vector2(1.0f, 1.0f); } }

        public float magnitude
        {
            get { return Mathf.Sqrt(MagnitudeSquared(this)); }
        }

        public float magnitudeSquared
        {
            get { return MagnitudeSquared(this); }
        }

        public Vector2 normalized
        {
            get
            {
                Vector2 copy = this;
                copy.Normalize();
                return copy;
            }
        }

        // Zero when the length is not above 1e-05, a NaN length included.
        public void Normalize()
        {
            float m = magnitude;
            if (m > 1e-05f)
                this = this / m;
            else
                this = zero;
        }

        public static Vector2 Lerp(Vector2 a, Vector2 b, float t)
        {
            t = Mathf.ClampUnit(t);
            return new Vector2(a.x + (float)((float)(b.x - a.x) * t), a.y + (float)((float)(b.y - a.y) * t));
        }

        public static Vector2 Scale(Vector2 a, Vector2 b)
        {
            return new Vector2(a.x * b.x, a.y * b.y);
        }

        public static float Dot(Vector2 a, Vector2 b)
        {
            return (float)((float)(a.x * b.x) + (float)(a.y * b.y));
        }

        public static float MagnitudeSquared(Vector2 a)
        {
            return (float)((float)(a.x * a.x) + (float)(a.y * a.y));
        }

        public static float Distance(Vector2 a, Vector2 b)
        {
            return (a - b).magnitude;
        }

        public static Vector2 operator +(Vector2 a, Vector2 b)
        {
            return new Vector2(a.x + b.x, a.y + b.y);
        }

        public static Vector2 operator -(Vector2 a, Vector2 b)
        {
            return new Vector2(a.x - b.x, a.y - b.y);
        }

        public static Vector2 operator -(Vector2 a)
        {
            return new Vector2(-a.x, -a.y);
        }

        public static Vector2 operator *(Vector2 a, float d)
        {
            return new Vector2(a.x * d, a.y * d);
        }

        public static Vector2 operator *(float d, Vector2 a)
        {
            return new Vector2(a.x * d, a.y * d);
        }

        // No check for 0: infinities or NaNs.
        public static Vector2 operator /(Vector2 a, float d)
        {
            return new Vector2(a.x / d, a.y / d);
        }

        // Equal when the squared distance is below 9.99999944e-11 (one float step below 1e-10).
        public static bool operator ==(Vector2 lhs, Vector2 rhs)
        {
            return MagnitudeSquared(lhs - rhs) < 9.99999944e-11f;
        }

        public static bool operator !=(Vector2 lhs, Vector2 rhs)
        {
            return !(lhs == rhs);
        }

        public static implicit operator Vector2(Vector3 v)
        {
            return new Vector2(v.x, v.y);
        }

        public static implicit operator Vector3(Vector2 v)
        {
            return new Vector3(v.x, v.y, 0.0f);
        }

        // Field by field by float equality, under which NaN equals NaN.
        public override bool Equals(object other)
        {
            if (!(other is Vector2))
                return false;
            Vector2 v = (Vector2)other;
            return x.Equals(v.x) && y.Equals(v.y);
        }

        public override int GetHashCode()
        {
            return FloatBits.Of(x) ^ (FloatBits.Of(y) << 2);
        }

        public override string ToString()
        {
            return TextFormat.Format("({0}, {1})", x, y);
        }
    }
}

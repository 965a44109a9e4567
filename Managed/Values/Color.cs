namespace NerraEngine
{
    // Red, green, blue and alpha as floats, nominally 0..1. Zero-filled it is transparent black.
    public struct Color
    {
        public float r;
        public float g;
        public float b;
        public float a;

        public Color(float r, float g, float b, float a)
        {
            this.r = r;
            this.g = g;
            this.b = b;
            this.a = a;
        }

        public Color(float r, float g, float b)
        {
            this.r = r;
            this.g = g;
            this.b = b;
            a = 1.0f;
        }

        public static Color red { get { return new Color(1.0f, 0.0f, 0.0f, 1.0f); } }
        public static Color green { get { return new Color(0.0f, 1.0f, 0.0f, 1.0f); } }
        public static Color blue { get { return new Color(0.0f, 0.0f, 1.0f, 1.0f); } }
        public static Color white { get { return new Color(1.0f, 1.0f, 1.0f, 1.0f); } }
        public static Color black { get { return new Color(0.0f, 0.0f, 0.0f, 1.0f); } }
        // 235/255 green and 4/255 blue.
        public static Color yellow { get { return new Color(1.0f, 0.921568632f, 0.0156862754f, 1.0f); } }
        public static Color gray { get { return new Color(0.5f, 0.5f, 0.5f, 1.0f); } }
        public static Color clear { get { return new Color(0.0f, 0.0f, 0.0f, 0.0f); } }

        public static Color Lerp(Color a, Color b, float t)
        {
            t = Mathf.ClampUnit(t);
            return new Color(a.r + (float)((float)(b.r - a.r) * t), a.g + (float)((float)(b.g - a.g) * t),
                a.b + (float)((float)(b.b - a.b) * t), a.a + (float)((float)(b.a - a.a) * t));
        }

        public static Color operator *(Color a, Color b)
        {
            return new Color(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a);
        }

        public static Color operator *(Color a, float d)
        {
            return new Color(a.r * d, a.g * d, a.b * d, a.a * d);
        }

        public static Color operator *(float d, Color a)
        {
            return new Color(a.r * d, a.g * d, a.b * d, a.a * d);
        }

        // By the Vector4 rule: unequal unless the squared distance is below 9.99999944e-11.
        public static bool operator !=(Color lhs, Color rhs)
        {
            return (Vector4)lhs != (Vector4)rhs;
        }

        public static bool operator ==(Color lhs, Color rhs)
        {
            return !(lhs != rhs);
        }

        public static implicit operator Vector4(Color c)
        {
            return new Vector4(c.r, c.g, c.b, c.a);
        }

        // Field by field by float equality, under which NaN equals NaN.
        public override bool Equals(object other)
        {
            if (!(other is Color))
                return false;
            return ((Vector4)this).Equals((Vector4)(Color)other);
        }

        public override int GetHashCode()
        {
            return ((Vector4)this).GetHashCode();
        }

        public override string ToString()
        {
            return TextFormat.Format("RGBA({0}, {1}, {2}, {3})", r, g, b, a);
        }
    }
}

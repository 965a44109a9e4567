namespace NerraEngine
{
    // Red, green, blue and alpha as bytes.
    public struct Color32
    {
        public byte r;
        public byte g;
        public byte b;
        public byte a;

        public Color32(byte r, byte g, byte b, byte a)
        {
            this.r = r;
            this.g = g;
            this.b = b;
            this.a = a;
        }

        // Each channel clamped to 0..1, times 255, truncated toward zero (0.999 gives 254, 1 gives 255).
        public static implicit operator Color32(Color c)
        {
            return new Color32(ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a));
        }

        public static implicit operator Color(Color32 c)
        {
            return new Color(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
        }

        public override string ToString()
        {
            return TextFormat.Format("RGBA({0}, {1}, {2}, {3})", r, g, b, a);
        }

        // The low 8 bits of the truncated product.
        private static byte ToByte(float channel)
        {
            return (byte)(uint)(float)(Mathf.ClampUnit(channel) * 255.0f);
        }
    }
}

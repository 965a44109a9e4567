namespace NerraEngine
{
    // What the text generator lays text out with.
    public struct TextGenerationSettings
    {
        public Color color;
        public int fontSize;
        public int fontStyle;
        public bool richText;    // one byte
        public int anchor;
        public int layoutMode;
        public Vector2 extents;
        public Vector2 pivot;
        public Font font;

        // Colours as bytes, the vectors nearly equal component by component, fonts as engine objects.
        public bool Equals(TextGenerationSettings other)
        {
            return CompareColors(color, other.color) && fontSize == other.fontSize && fontStyle == other.fontStyle &&
                richText == other.richText && anchor == other.anchor && layoutMode == other.layoutMode &&
                CompareVector2(extents, other.extents) && CompareVector2(pivot, other.pivot) && font == other.font;
        }

        private static bool CompareColors(Color left, Color right)
        {
            Color32 a = left, b = right;
            return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
        }

        private static bool CompareVector2(Vector2 left, Vector2 right)
        {
            return Mathf.NearlyEqual(left.x, right.x) && Mathf.NearlyEqual(left.y, right.y);
        }
    }
}

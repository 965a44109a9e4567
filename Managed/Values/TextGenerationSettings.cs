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
    }
}

namespace NerraEngine
{
    // A character of a font: code, texture and quad rectangles, advance, size and style.
    public struct CharacterInfo
    {
        public int index;
        public Rect uv;
        public Rect vert;
        public float width;
        public int size;         // 0: the font's own
        public int style;
        public bool flipped;     // one byte: the glyph is stored rotated in the texture
    }

    public struct UICharInfo
    {
        public Vector2 cursorPosition;
        public float width;
    }

    public struct UILineInfo
    {
        public int firstCharIndex;
        public int height;
    }

    public struct UIVertex
    {
        public Vector3 position;
        public Color32 color;
        public Vector2 uv;
    }
}

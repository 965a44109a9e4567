// Native code reads and writes the fields of these records.
#pragma warning disable 169, 414, 649

using System;

namespace NerraEngine
{
    // Argument bundles of three drawing calls; the booleans are ints (non-zero is true).
    internal struct Internal_DrawArguments
    {
        internal IntPtr target;  // the native style
        internal Rect position;
        internal int isHover;
        internal int isActive;
        internal int on;
        internal int hasKeyboardFocus;
    }

    internal struct Internal_DrawWithTextSelectionArguments
    {
        internal IntPtr target;  // the native style
        internal Rect position;
        internal int firstPos;
        internal int lastPos;
        internal Color cursorColor;
        internal Color selectionColor;
        internal int isHover;
        internal int isActive;
        internal int on;
        internal int hasKeyboardFocus;
        internal int drawSelectionAsComposition;
    }

    internal struct Internal_DrawMeshMatrixArguments
    {
        internal int layer;
        internal int submeshIndex;
        internal Matrix4x4 matrix;
        internal int castShadows;
        internal int receiveShadows;
    }

    // What Graphics.DrawTexture draws: a screen rectangle in GUI pixels, the texture, the source rectangle in
    // UV units, the borders in texels that keep their size, the colour and the material (null: the built-in one).
    public struct InternalDrawTextureArguments
    {
        public Rect screenRect;
        public Texture texture;
        public Rect sourceRect;
        public int leftBorder;
        public int rightBorder;
        public int topBorder;
        public int bottomBorder;
        public Color32 color;
        public Material mat;
    }
}

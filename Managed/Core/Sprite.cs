using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace NerraEngine
{
    // A rectangle of a texture with the mesh that covers its visible pixels. Sprites only come from files.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class Sprite : Object
    {
        // The rectangle in the texture, in pixels.
        public extern Rect rect
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // The texture (or atlas) the sprite's pixels are in; null when it is gone.
        public extern Texture2D texture
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // The rectangle after packing; raises for a tightly packed sprite.
        public extern Rect textureRect
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // The offset of textureRect in the unpacked rectangle; raises for a tightly packed sprite.
        public Vector2 textureRectOffset
        {
            get
            {
                Vector2 offset = new Vector2(0, 0);
                Internal_GetTextureRectOffset(this, out offset);
                return offset;
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_GetTextureRectOffset(Sprite sprite, out Vector2 output);
    }
}

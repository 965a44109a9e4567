using System.Runtime.CompilerServices;
using NerraEngine;

namespace Nerra.Tests.Host
{
    // Fonts as the engine holds them: the built-in font, the generated-text cache's flushes, the glyph
    // texture's size limit, and glyphs rendered by the host's own FreeType calls.
    public static class TestText
    {
        // The built-in "Arial.ttf".
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Font BuiltinFont();

        // How many times the generated-text cache was flushed in this process.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern long FlushCount();

        // The device's largest texture side, through the capability override; answers the one before.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int SetMaxTextureSize(int size);

        // The coverage bytes of a character of the font's embedded face (rows top down, width bytes each).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern byte[] RenderGlyph(Font font, char character, int size, out int width, out int height);
    }
}

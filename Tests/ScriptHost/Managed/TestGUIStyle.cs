using System;
using System.Runtime.CompilerServices;
using NerraEngine;

namespace Nerra.Tests.Host
{
    // The native fields of a style that scripts cannot set, the device's draw count this frame and the
    // generated-text count of the GUI's text cache.
    public static class TestGUIStyle
    {
        // State 0 to 7 (normal, hover, active, focused, then the on states); a null texture clears it.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetBackground(GUIStyle style, int state, Texture texture);
        // Which: 0 border, 1 margin, 2 padding, 3 overflow.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetOffset(GUIStyle style, int which, int left, int right, int top, int bottom);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetLayout(GUIStyle style, int alignment, bool wordWrap, int clipping, int imagePosition);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetFixedSize(GUIStyle style, float width, float height);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetFont(GUIStyle style, Font font, int size);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int DrawCalls();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern long CachedTexts();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Font DefaultFont();
        // The font asset's ascent, line spacing and size.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void FontMetrics(Font font, out float ascent, out float lineSpacing, out int size);
        // Bearings and rounded advance of a character from the host's own FreeType calls, unhinted.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool GlyphMetrics(Font font, char character, int size, out int left, out int top,
            out float advance);
        // The text colour of the native style state at the address.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void StateTextColor(IntPtr state, out Color color);
        // The GUI manager notes an input event now, as for the frame's queued mouse and key downs.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void RecordInputNow();
        // A font's line spacing and size as its asset holds them.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetFontLineSpacing(Font font, float spacing, int size);
    }
}

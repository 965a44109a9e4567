#pragma once
// The laid-out texts the GUI styles draw and measure, cached by text, font, settings and colour. Every style
// call reaches text layout through this one class, with the generator cache's interface: Get, Render, the
// text offset in a rectangle, the cursor position of an index and the index under a point.
//
// The layout here is the least the styles need: plain text, lines at line feeds and, with a wrap width,
// at spaces (or inside a word wider than the line), each line aligned by the anchor's column.

#include <cstdint>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Camera/DrawGUITexture.h"
#include "Runtime/IMGUI/UTF16String.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

class Font;
namespace Nerra
{
    class ChannelBindings;
}

class GUITextMesh
{
public:
    // The cached entry for the settings, laid out when none matches; null without a font. Alignment 3
    // follows the anchor's column. Valid until the next Get or the next frame's collection.
    static GUITextMesh* Get(const UTF16String& text, Font* font, int anchor, int alignment, float wrapWidth,
        float tabSize, float lineSpacing, bool richText, bool pixelCorrection, ColorRGBA32 color, int fontSize,
        int fontStyle);
    // Destroys every entry.
    static void Flush();
    // Entries laid out since start-up, and the entries cached now.
    static uint64_t GetGenerationCount();
    static size_t GetCacheSize();

    // Draws the glyph quads with the channels of the pass just set; marks the entry used.
    void Render(const Nerra::ChannelBindings& channels);
    // Where the layout's origin goes inside a GUI rectangle (by the anchor, rounded with pixel correction).
    Vector2f GetTextOffset(const Rectf& rect) const;
    Vector2f GetCursorPosition(const Rectf& rect, int index) const;
    int GetCursorIndexAtPosition(const Rectf& rect, const Vector2f& point) const;
    // The entry's font, or the default font when it no longer exists.
    Font* GetFont() const;
    // The size of the laid-out text.
    const Rectf& GetTextRect() const { return m_TextRect; }

private:
    GUITextMesh() = default;
    void Generate(Font& font);
    bool Matches(const UTF16String& text, int fontID, int anchor, int alignment, float wrapWidth, float tabSize,
        float lineSpacing, bool richText, bool pixelCorrection, ColorRGBA32 color, int fontSize,
        int fontStyle) const;
    float LineHeight(const Font& font) const;

    UTF16String m_Text;
    int m_FontID = 0;
    int m_Anchor = 0;
    int m_Alignment = 0;
    float m_WrapWidth = 0.0f;
    float m_TabSize = 0.0f;
    float m_LineSpacing = 1.0f;
    bool m_RichText = false;
    bool m_PixelCorrection = false;
    ColorRGBA32 m_Color;
    int m_FontSize = 0;
    int m_FontStyle = 0;
    int m_LastUsedFrame = 0;

    Rectf m_TextRect;
    dynamic_array<GUITextureVertex> m_Vertices{ kMemFont };
    dynamic_array<uint16_t> m_Indices{ kMemFont };
    // The pen before each character, and after the last one.
    dynamic_array<Vector2f> m_CursorPositions{ kMemFont };
};

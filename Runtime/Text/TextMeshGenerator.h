#pragma once
// The cache of generated text meshes. Laid-out text is kept by font, text and settings and reused while
// they stay the same; an entry not used for more than 5 frames is dropped, and a glyph texture rebuild moves
// every glyph, so the whole cache is dropped then.
//
// A generator is valid until the next Get (whose glyph requests may rebuild the texture and flush the
// cache) or the next collection: callers take it again rather than keeping it.

#include <cstdint>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

class Font;
class Mesh;
namespace Nerra
{
    class ChannelBindings;
}

class TextMeshGenerator
{
public:
    // Anchors 0..8 (upper, middle, lower rows of left, centre, right); 9 matches an entry of any anchor.
    static constexpr int kAnyAnchor = 9;
    static constexpr int kAutoAlignment = 3;

    // The entry for the text and settings, made and laid out when none matches. A null font is the built-in
    // "Arial.ttf". Never null.
    static TextMeshGenerator* Get(const uint16_t* text, int length, Font* font, int anchor, int alignment,
        float wrapWidth, float tabSize, float lineSpacing, bool richText, bool pixelCorrection, ColorRGBA32 color,
        int fontSize, int fontStyle);
    // Destroys the entries not used in the last 5 frames.
    static void GarbageCollect();
    // Destroys every cached generated text and empties the cache.
    static void Flush();
    // How many flushes the process has made.
    static uint64_t GetFlushCount();
    static size_t GetCacheSize();
    // The built-in font, looked up once.
    static Font* GetDefaultFont();

    // Draws the mesh in one draw with the current shader pass's channels; marks the entry used.
    void Render(const Nerra::ChannelBindings& channels);
    // Where the layout's origin goes inside a GUI rectangle.
    Vector2f GetTextOffset(const Rectf& rect) const;
    Vector2f GetCursorPosition(const Rectf& rect, int index) const;
    int GetCursorIndexAtPosition(const Rectf& rect, const Vector2f& point) const;
    // The entry's font, or the default font when it no longer exists.
    Font* GetFont() const;

    const Rectf& GetTextRect() const { return m_TextRect; }
    Mesh* GetMesh() const { return m_Mesh; }
    int GetLastUsedFrame() const { return m_LastUsedFrame; }
    int GetAnchor() const { return m_Anchor; }
    int GetAlignment() const { return m_Alignment; }
    const dynamic_array<Vector2f>& GetCursorPositions() const { return m_CursorPositions; }

private:
    TextMeshGenerator() = default;
    ~TextMeshGenerator();
    TextMeshGenerator(const TextMeshGenerator&) = delete;
    TextMeshGenerator& operator=(const TextMeshGenerator&) = delete;

    bool Matches(const uint16_t* text, int length, int fontID, int anchor, int alignment, float wrapWidth,
        float tabSize, float lineSpacing, bool richText, bool pixelCorrection, ColorRGBA32 color, int fontSize,
        int fontStyle) const;
    void Generate();

    float m_WrapWidth = 0.0f;
    int m_Anchor = 0;
    int m_Alignment = 0;
    float m_LineSpacing = 1.0f;
    float m_TabSize = 16.0f;
    bool m_RichText = false;
    int m_FontID = 0;
    int m_FontSize = 0;
    int m_FontStyle = 0;
    ColorRGBA32 m_Color;
    bool m_PixelCorrection = true;
    Rectf m_TextRect;
    dynamic_array<uint16_t> m_Text{ kMemFont };
    Mesh* m_Mesh = nullptr;
    int m_MeshID = 0;
    dynamic_array<Vector2f> m_CursorPositions{ kMemFont };
    int m_LastUsedFrame = 0;
};

// Every cached generated text is destroyed, so that all text is laid out again.
inline void FlushGeneratedTextCache() { TextMeshGenerator::Flush(); }

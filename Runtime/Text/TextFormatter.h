#pragma once
// One-pass text layout. Walks the characters once, applying the rich-text changes, and writes four vertices
// per character, six indices per drawn glyph into one list per material, a cursor position and advance per
// character and a start and height per line. Lines are broken at spaces, or inside a word that alone is wider
// than the line, and aligned by moving the vertices already written.
//
// The frame's y axis points down: the first line's top is y = 0; lines are aligned around x = 0.

#include <cstdint>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Text/TextFormat.h"

class Font;

// The interleaved vertex of laid-out text: position, colour, texture coordinate (24 bytes).
struct TextVertex
{
    Vector3f position;
    ColorRGBA32 color;
    Vector2f uv;
};
static_assert(sizeof(TextVertex) == 24, "text vertices are 24 bytes");

enum TextAlignment
{
    kTextAlignLeft = 0,
    kTextAlignCenter = 1,
    kTextAlignRight = 2,
};

struct TextLayoutSettings
{
    Font* font = nullptr;
    ColorRGBA32 color = ColorRGBA32(255, 255, 255, 255);
    int fontSize = 0;           // 0: the font's m_FontSize
    float maxWidth = 0.0f;      // 0 or less: no wrapping
    float maxHeight = 0.0f;
    bool richText = false;
    int style = 0;              // 1 bold, 2 italic
    float lineSpacing = 1.0f;
    int alignment = kTextAlignLeft;
    int tabSize = 16;
    bool pixelCorrection = true;
    float scale = 1.0f;         // on the base size and on size tags
};

class TextFormatter
{
public:
    static constexpr int kMaxMaterials = 8;
    // Each character owns four vertices addressed by 16-bit indices.
    static constexpr int kMaxCharacters = 16382;

    // The characters are copied; the vertices go to `vertices`, which is sized by Prepare.
    TextFormatter(const uint16_t* text, int length, const TextLayoutSettings& settings,
        dynamic_array<TextVertex>& vertices);
    TextFormatter(const TextFormatter&) = delete;
    TextFormatter& operator=(const TextFormatter&) = delete;

    // Parses the markup, counts materials, caches the glyphs and sizes the outputs; true when one line of the
    // base height fits the max height.
    bool Prepare();
    // After Prepare: the material's index list uses the caller's storage while it holds (6 indices a glyph).
    void UseIndexStorage(int material, uint16_t* storage, size_t capacity);
    // Lays out every character; false when the text did not fit the height (what was placed stays valid).
    bool Layout();
    // Prepare, then Layout, unless the first line does not fit and the caller requires it.
    bool Run(bool requireFirstLine);
    Rectf GetBounds() const;

    // Outputs.
    int GetCharacterCount() const { return m_Count; }
    // Vertices written: four per character placed.
    int GetVertexCount() const { return m_WrittenVertices; }
    int GetMaterialCount() const { return m_MaterialCount; }
    const dynamic_array<uint16_t>& GetIndices(int material) const { return m_Indices[material]; }
    // count + 1 entries: the pen before each character, then after the last.
    const dynamic_array<Vector2f>& GetCursorPositions() const { return m_CursorPositions; }
    const dynamic_array<float>& GetAdvances() const { return m_Advances; }
    const dynamic_array<int>& GetLineStarts() const { return m_LineStarts; }
    const dynamic_array<float>& GetLineHeights() const { return m_LineHeights; }
    const dynamic_array<TextFormatChange>& GetFormatChanges() const { return m_Changes; }
    float GetBaseLineHeight() const { return m_BaseLineHeight; }
    // The height of the line being laid out when the layout stopped.
    float GetCurrentLineHeight() const { return m_LineHeight; }
    int GetBasePixelSize() const { return m_BasePixelSize; }

private:
    float Round(float v) const;
    void ApplyFormatChanges(int& i);
    void PlaceImage(const TextFormatChange& change, int k);
    bool PlaceCharacter(int i, uint16_t c);
    bool Wrap(int i);
    void Space(int i);
    void Tab(int i);
    bool LineEnd(int i);
    void ZeroQuad(int i);
    void AddQuadIndices(int i);
    // Moves the vertices and cursor positions of characters [first, last) by (dx, dy).
    void Move(int first, int last, float dx, float dy);
    void Align(int first, int last, float width);
    float LargestHeight(int first, int last) const;
    float FirstLineOffset(float lineHeight) const;
    float LineSpacingFor(int size) const;

    dynamic_array<uint16_t> m_Text;
    TextLayoutSettings m_Settings;
    Font& m_Font;
    dynamic_array<TextVertex>& m_Vertices;

    dynamic_array<TextFormatChange> m_Changes;
    TextFormatStack m_Stack;
    dynamic_array<uint16_t> m_Indices[kMaxMaterials];
    dynamic_array<Vector2f> m_CursorPositions;
    dynamic_array<float> m_Advances;
    dynamic_array<int> m_LineStarts;
    dynamic_array<float> m_LineHeights;
    dynamic_array<float> m_CharacterHeights;
    int m_MaterialCount = 1;
    int m_BasePixelSize = 0;
    int m_Count = 0;
    int m_WrittenVertices = 0;
    bool m_Prepared = false;

    // Working state.
    float m_PenX = 0.0f, m_PenY = 0.0f, m_PenZ = 0.0f;
    float m_LineHeight = 0.0f;
    float m_BaseLineHeight = 0.0f;
    bool m_FirstLine = true;
    float m_FirstLineOffset = 0.0f;
    int m_LineStart = 0;
    int m_BreakIndex = 0;
    float m_BreakX = 0.0f;
    int m_WhitespaceStartIndex = 0;
    float m_WhitespaceStartX = 0.0f;
    float m_WhitespaceWidth = 0.0f;
    float m_WordWidth = 0.0f;
    float m_LineWidth = 0.0f;
    float m_WidestLine = 0.0f;
    int m_PreviousCharacter = -1;
    size_t m_NextChange = 0;
};

/*
 * Keeps a list of laid-out texts and turns each one into glyph quads and cursor positions. Get
 * clears out stale entries, normalises the settings, then returns a matching entry or has Generate
 * lay out a new one. Generate measures and wraps the characters around a pen that starts at 0,0,
 * then shifts each line for its alignment. Drawing data and cursor positions are therefore
 * relative to an origin, and GetTextOffset supplies the place of that origin inside a rectangle.
 * Render copies the stored quads to the dynamic vertex buffer, and the cursor queries read the
 * stored positions.
 */
#include "Runtime/IMGUI/GUITextMesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMeshGenerator.h"

namespace
{
    // Render writes exactly these three channels for each vertex, so a change here needs a
    // matching change in its copy loop.
    constexpr uint32_t kTextChannels = (1u << Nerra::kVertexChannelPosition) | (1u << Nerra::kVertexChannelColor) |
                                       (1u << Nerra::kVertexChannelTexCoord0);
    // Four vertices a character, addressed by 16-bit indices.
    constexpr int kMaxCharacters = 16382;
    // An entry not used for this many frames is dropped.
    constexpr int kUnusedFrames = 6;

    // The list owns its entries: they are deleted by age in Get or all together in Flush.
    struct Cache
    {
        dynamic_array<GUITextMesh*> entries{ kMemFont };
        uint64_t generations = 0;
        uint64_t seenFlushes = 0;
        int collectedFrame = -1;
    };

    // Allocated on first use and not destroyed at exit, so the list does not depend on the order
    // of static destruction.
    Cache& GetCache()
    {
        static Cache* cache = new Cache;
        return *cache;
    }

    // Without a time manager the frame stays 0, so entries do not age and the collection in Get
    // does not repeat.
    int CurrentFrame()
    {
        const TimeManager* time = GetTimeManagerPtr();
        return time != nullptr ? time->GetFrameCount() : 0;
    }

    // Halves go up for negative values too: 2.5 becomes 3 and -2.5 becomes -2.
    float Round(float v, bool pixelCorrection)
    {
        return pixelCorrection ? std::floor(v + 0.5f) : v;
    }

    // The length test comes first, so memcmp reads no further than both texts reach and is not
    // called for empty ones.
    bool SameText(const UTF16String& a, const UTF16String& b)
    {
        return a.length == b.length && (a.length == 0 || std::memcmp(a.text, b.text, sizeof(uint16_t) * size_t(a.length)) == 0);
    }
}

GUITextMesh* GUITextMesh::Get(const UTF16String& text, Font* font, int anchor, int alignment, float wrapWidth,
    float tabSize, float lineSpacing, bool richText, bool pixelCorrection, ColorRGBA32 color, int fontSize,
    int fontStyle)
{
    if (font == nullptr)
        font = GUIStyle::LoadDefaultFont();
    if (font == nullptr)
        return nullptr;
    Cache& cache = GetCache();
    // A glyph texture rebuild moved every glyph: nothing cached is drawn again.
    if (cache.seenFlushes != TextMeshGenerator::GetFlushCount())
    {
        Flush();
        cache.seenFlushes = TextMeshGenerator::GetFlushCount();
    }
    // Collection runs once a frame, before the lookup, so it cannot delete the entry this call
    // returns. An entry last used in frame 10 survives frame 15 and goes at the first Get in frame
    // 16 or later.
    const int frame = CurrentFrame();
    if (cache.collectedFrame != frame)
    {
        cache.collectedFrame = frame;
        // Compacts the list in place: kept does not overtake the entry being read, so no unread
        // pointer is overwritten.
        size_t kept = 0;
        for (GUITextMesh* entry : cache.entries)
        {
            if (frame - entry->m_LastUsedFrame >= kUnusedFrames)
                delete entry;
            else
                cache.entries[kept++] = entry;
        }
        cache.entries.resize_uninitialized(kept);
    }
    // Size and style are zeroed for a font that is not dynamic, so requests differing only in
    // those share one entry. This and the two adjustments below must precede the lookup, because
    // entries store the adjusted values.
    if (!font->IsDynamic())
    {
        fontSize = 0;
        fontStyle = 0;
    }
    if (anchor < 0 || anchor > 8)
        anchor = 0;
    // The column is the remainder by three: anchor 5 gives 2, which is right alignment.
    if (alignment == 3)
        alignment = anchor % 3;
    const int fontID = font->GetInstanceID();
    for (GUITextMesh* entry : cache.entries)
    {
        if (entry->Matches(text, fontID, anchor, alignment, wrapWidth, tabSize, lineSpacing, richText, pixelCorrection,
                color, fontSize, fontStyle))
        {
            // A hit counts as a use, so text that is only measured stays cached as well.
            entry->m_LastUsedFrame = frame;
            return entry;
        }
    }
    GUITextMesh* entry = new GUITextMesh;
    entry->m_Text = text;
    entry->m_FontID = fontID;
    entry->m_Anchor = anchor;
    entry->m_Alignment = alignment;
    entry->m_WrapWidth = wrapWidth;
    entry->m_TabSize = tabSize;
    entry->m_LineSpacing = lineSpacing;
    entry->m_RichText = richText;
    entry->m_PixelCorrection = pixelCorrection;
    entry->m_Color = color;
    entry->m_FontSize = fontSize;
    entry->m_FontStyle = fontStyle;
    entry->m_LastUsedFrame = frame;
    entry->Generate(*font);
    ++cache.generations;
    // Requesting glyphs may have rebuilt the texture, which flushed the cache before this entry joined it.
    cache.seenFlushes = TextMeshGenerator::GetFlushCount();
    cache.entries.push_back(entry);
    return entry;
}

// Pointers handed out by Get dangle after this. The generation count is left as it is.
void GUITextMesh::Flush()
{
    Cache& cache = GetCache();
    for (GUITextMesh* entry : cache.entries)
        delete entry;
    cache.entries.clear();
}

// Rises by one for each lookup that found no match, and neither Flush nor collection lowers it.
// The difference between two readings is the number of layouts made in between.
uint64_t GUITextMesh::GetGenerationCount()
{
    return GetCache().generations;
}

size_t GUITextMesh::GetCacheSize()
{
    return GetCache().entries.size();
}

// Floats are compared exactly, so a slightly different wrap width makes a new entry. The colour
// belongs to the key because it is written into the vertices. The text comes last, as the
// costliest comparison.
bool GUITextMesh::Matches(const UTF16String& text, int fontID, int anchor, int alignment, float wrapWidth,
    float tabSize, float lineSpacing, bool richText, bool pixelCorrection, ColorRGBA32 color, int fontSize,
    int fontStyle) const
{
    return m_FontID == fontID && m_Anchor == anchor && m_Alignment == alignment && m_WrapWidth == wrapWidth &&
           m_TabSize == tabSize && m_LineSpacing == lineSpacing && m_FontSize == fontSize &&
           m_FontStyle == fontStyle && m_RichText == richText && m_PixelCorrection == pixelCorrection &&
           m_Color == color && SameText(m_Text, text);
}

// Both the layout's line step and the hit test in GetCursorIndexAtPosition come from here, so the
// rows they assume agree.
float GUITextMesh::LineHeight(const Font& font) const
{
    return Round(font.LineSpacingForSize(m_FontSize) * m_LineSpacing, m_PixelCorrection);
}

void GUITextMesh::Generate(Font& font)
{
    // Text past the limit gets neither quads nor cursor positions. At the limit the last quad
    // starts at vertex 65524, which still fits the 16-bit indices.
    const int count = std::min(m_Text.length, kMaxCharacters);
    const uint16_t* text = m_Text.text;
    font.RequestGlyphs(text, count, m_FontSize, unsigned(m_FontStyle));
    const float lineHeight = LineHeight(font);
    const unsigned style = unsigned(m_FontStyle);

    m_Vertices.clear();
    m_Indices.clear();
    m_CursorPositions.resize_uninitialized(size_t(count) + 1);
    // Each line's first character and width; the glyphs are written at x from 0 and moved by alignment.
    dynamic_array<int> lineStarts(kMemTempAlloc);
    dynamic_array<float> lineWidths(kMemTempAlloc);
    dynamic_array<int> glyphOfCharacter(kMemTempAlloc);
    // Holds the first vertex of each character's quad, or -1 where nothing is drawn. The extra
    // slot lets the alignment loop look up the position after the last character.
    glyphOfCharacter.resize_initialized(size_t(count) + 1, -1);
    float penX = 0.0f, penY = 0.0f;
    int lineStart = 0;
    // The last space of the line: a wrap moves what follows it down.
    int breakIndex = -1;
    // Each advance is rounded by itself, which keeps the pen on whole pixels: three advances of
    // 5.4 add up to 15, not 16.
    const auto advanceOf = [&](uint16_t c) { return Round(font.GetAdvance(c, m_FontSize, style), m_PixelCorrection); };
    // Forgetting the break position matters: a space on a finished line must not be used to wrap a
    // later one.
    const auto endLine = [&](int next, float width) {
        lineStarts.push_back(lineStart);
        lineWidths.push_back(width);
        lineStart = next;
        penY += lineHeight;
        penX = 0.0f;
        breakIndex = -1;
    };
    // Lays the characters from..to-1 again on the new line (after a wrap).
    const auto relayFrom = [&](int from, int to) {
        // Read before the loop, because the first pass overwrites this position with 0.
        const float startX = m_CursorPositions[size_t(from)].x;
        for (int j = from; j < to; ++j)
        {
            const float shift = m_CursorPositions[size_t(j)].x - startX;
            const float dx = shift - m_CursorPositions[size_t(j)].x;
            m_CursorPositions[size_t(j)] = Vector2f(shift, penY);
            if (glyphOfCharacter[size_t(j)] >= 0)
                for (int k = 0; k < 4; ++k)
                {
                    GUITextureVertex& v = m_Vertices[size_t(glyphOfCharacter[size_t(j)]) + size_t(k)];
                    v.position.x += dx;
                    v.position.y += lineHeight;
                }
        }
    };
    for (int i = 0; i < count; ++i)
    {
        const uint16_t c = text[i];
        m_CursorPositions[size_t(i)] = Vector2f(penX, penY);
        if (c == '\n')
        {
            endLine(i + 1, penX);
            continue;
        }
        // A tab is a fixed width, not a stop: with a space of 4 and a tab size of 4 it moves the
        // pen by 16.
        const float advance = c == '\t' ? Round(advanceOf(' ') * m_TabSize, m_PixelCorrection) : advanceOf(c);
        // A space may hang past the wrap width instead of starting a line. The last test keeps at
        // least one character on each line, even one wider than the wrap width.
        if (m_WrapWidth > 0.0f && penX + advance > m_WrapWidth && c != ' ' && i > lineStart)
        {
            if (breakIndex >= lineStart && breakIndex < i)
            {
                // With advances of 10 and a width of 50, "ab cdef" overflows at e, where the pen
                // is 50. The break is the space at 20, so the line's width is 20 without that
                // space. c stood at 30, so 20 is carried; c and d move to 0 and 10, and e follows
                // at 20. The carried width must be taken before relayFrom rewrites the positions.
                const float lineWidth = m_CursorPositions[size_t(breakIndex)].x;
                const int from = breakIndex + 1;
                const float carried = penX - m_CursorPositions[size_t(from)].x;
                endLine(from, lineWidth);
                relayFrom(from, i);
                penX = carried;
            }
            else
            {
                endLine(i, penX);
            }
            // The position stored at the top of the loop was on the old line, so it is replaced.
            m_CursorPositions[size_t(i)] = Vector2f(penX, penY);
        }
        if (c == ' ' || c == '\t')
            breakIndex = i;
        else
        {
            Rectf vert, uv;
            bool flipped = false;
            font.GetGlyphRects(c, m_FontSize, style, vert, uv, flipped);
            // A glyph with an empty rectangle gets no quad, but its advance still moves the pen.
            if (vert.width != 0.0f && vert.height != 0.0f)
            {
                // The glyph's y is subtracted because the pen's y grows downwards, from line to
                // line.
                const float x0 = Round(vert.x, m_PixelCorrection) + penX;
                const float x1 = x0 + Round(vert.width, m_PixelCorrection);
                const float y0 = penY - Round(vert.y, m_PixelCorrection);
                const float y1 = y0 - Round(vert.height, m_PixelCorrection);
                const uint16_t base = uint16_t(m_Vertices.size());
                glyphOfCharacter[size_t(i)] = base;
                GUITextureVertex quad[4] = {
                    { Vector3f(x0, y0, 0.0f), m_Color, uv.x, uv.y + uv.height },
                    { Vector3f(x1, y0, 0.0f), m_Color, uv.x + uv.width, uv.y + uv.height },
                    { Vector3f(x1, y1, 0.0f), m_Color, uv.x + uv.width, uv.y },
                    { Vector3f(x0, y1, 0.0f), m_Color, uv.x, uv.y },
                };
                // Exchanging two opposite corners while the other two stay mirrors the texture
                // coordinates across the diagonal, for a glyph stored turned in the texture.
                if (flipped)
                {
                    std::swap(quad[0].u, quad[2].u);
                    std::swap(quad[0].v, quad[2].v);
                }
                for (const GUITextureVertex& v : quad)
                    m_Vertices.push_back(v);
                const uint16_t indices[6] = { uint16_t(base + 1), uint16_t(base + 2), base, uint16_t(base + 2),
                    uint16_t(base + 3), base };
                for (uint16_t index : indices)
                    m_Indices.push_back(index);
            }
        }
        penX += advance;
    }
    // Stored before endLine, which resets the pen. The last line is closed even when it is empty,
    // so empty text has one line and the height of one line.
    m_CursorPositions[size_t(count)] = Vector2f(penX, penY);
    endLine(count, penX);

    // Lines aligned by the column: centre moves by -W/2 rounded, right by -W.
    float widest = 0.0f;
    for (float width : lineWidths)
        widest = std::max(widest, width);
    for (size_t line = 0; line < lineStarts.size(); ++line)
    {
        float dx = 0.0f;
        if (m_Alignment == 1)
            dx = -Round(lineWidths[line] * 0.5f, m_PixelCorrection);
        else if (m_Alignment == 2)
            dx = -lineWidths[line];
        if (dx == 0.0f)
            continue;
        // The last line's range runs one further, so the cursor position after the text moves with
        // it.
        const int end = line + 1 < lineStarts.size() ? lineStarts[line + 1] : count + 1;
        for (int j = lineStarts[line]; j < end && j <= count; ++j)
        {
            m_CursorPositions[size_t(j)].x += dx;
            if (glyphOfCharacter[size_t(j)] >= 0)
                for (int k = 0; k < 4; ++k)
                    m_Vertices[size_t(glyphOfCharacter[size_t(j)]) + size_t(k)].position.x += dx;
        }
    }
    float left = 0.0f;
    if (m_Alignment == 1)
        left = -Round(widest * 0.5f, m_PixelCorrection);
    else if (m_Alignment == 2)
        left = -widest;
    // The left edge is zero or negative, as lines extend left of the origin when centred or
    // right-aligned. A widest line of 25 with pixel correction gives -13 when centred. The height
    // is the number of lines times the line height.
    m_TextRect = Rectf(left, 0.0f, Round(widest, m_PixelCorrection), penY);
}

void GUITextMesh::Render(const Nerra::ChannelBindings& channels)
{
    // Marked before the early returns, so an entry with nothing to draw also stays cached.
    m_LastUsedFrame = CurrentFrame();
    if (m_Indices.empty() || !Nerra::IsGfxDevice())
        return;
    Nerra::DynamicVBO* vbo = Nerra::GetGfxDevice().GetDynamicVBO();
    void* vertices = nullptr;
    void* indices = nullptr;
    const int vertexCount = int(m_Vertices.size());
    const int indexCount = int(m_Indices.size());
    if (vbo == nullptr ||
        !vbo->GetChunk(kTextChannels, vertexCount, indexCount, Nerra::kPrimitiveTriangles, &vertices, &indices))
        return;
    uint8_t* base = static_cast<uint8_t*>(vertices);
    const size_t stride = size_t(vbo->GetChunkVertexStride());
    // The offsets and the stride are those of the chunk just obtained, so they are read after
    // GetChunk succeeds.
    const size_t position = vbo->GetChunkChannel(Nerra::kVertexChannelPosition).offset;
    const size_t colour = vbo->GetChunkChannel(Nerra::kVertexChannelColor).offset;
    const size_t uv = vbo->GetChunkChannel(Nerra::kVertexChannelTexCoord0).offset;
    for (int i = 0; i < vertexCount; ++i)
    {
        uint8_t* out = base + stride * size_t(i);
        const GUITextureVertex& v = m_Vertices[size_t(i)];
        std::memcpy(out + position, &v.position, 12);
        std::memcpy(out + colour, &v.color, 4);
        // Copied through an array, so the write does not depend on u and v being adjacent in the
        // vertex struct.
        const float coordinates[2] = { v.u, v.v };
        std::memcpy(out + uv, coordinates, 8);
    }
    std::memcpy(indices, m_Indices.data(), sizeof(uint16_t) * size_t(indexCount));
    // The chunk is released with the counts written before it is drawn.
    vbo->ReleaseChunk(vertexCount, indexCount);
    vbo->DrawChunk(channels);
}

// Anchor 4 is the middle column and row: for a rectangle at 10,20 of size 100 by 50 and text 16
// high, the origin is 60,37. The text's width plays no part, since the lines are already shifted
// around the origin.
Vector2f GUITextMesh::GetTextOffset(const Rectf& r) const
{
    const float h = m_TextRect.height;
    const int column = m_Anchor % 3, row = m_Anchor / 3;
    float x = r.x, y = r.y;
    if (column == 1)
        x = r.x + r.width * 0.5f;
    else if (column == 2)
        x = r.x + r.width;
    if (row == 1)
        y = (r.y + (r.y + r.height) - h) * 0.5f;
    else if (row == 2)
        y = r.y + r.height - h;
    return Vector2f(Round(x, m_PixelCorrection), Round(y, m_PixelCorrection));
}

Vector2f GUITextMesh::GetCursorPosition(const Rectf& rect, int index) const
{
    // Generate stores at least one position, so the range is valid for empty text too. An index
    // past the end gives the position after the last character.
    index = std::clamp(index, 0, int(m_CursorPositions.size()) - 1);
    const Vector2f offset = GetTextOffset(rect);
    const Vector2f& p = m_CursorPositions[size_t(index)];
    return Vector2f(offset.x + p.x, offset.y + p.y);
}

// A binary search that works because positions are ordered by line, and by x within a line.
// Without a font the line height is 0, so only y decides.
int GUITextMesh::GetCursorIndexAtPosition(const Rectf& rect, const Vector2f& point) const
{
    const Vector2f offset = GetTextOffset(rect);
    const float px = point.x - offset.x, py = point.y - offset.y;
    const Font* font = GetFont();
    const float lineHeight = font != nullptr ? LineHeight(*font) : 0.0f;
    const int count = int(m_CursorPositions.size());
    int lo = 0, hi = count - 1;
    while (lo <= hi)
    {
        const int mid = (lo + hi) >> 1;
        const Vector2f& at = m_CursorPositions[size_t(mid)];
        if (at.y <= py - lineHeight)
            lo = mid + 1;
        else if (at.y > py)
            hi = mid - 1;
        else
        {
            const Vector2f& next = m_CursorPositions[size_t(std::min(mid + 1, count - 1))];
            const Vector2f& previous = m_CursorPositions[size_t(std::max(mid - 1, 0))];
            // The borders lie halfway to the neighbours: with positions 0, 10 and 20, index 1
            // covers 5 to 15. At either end of a line the far-off value stands in for the
            // neighbour, so a point beside the line takes its first or last position.
            const float right = (at.x + (next.y == at.y && mid + 1 < count ? next.x : 10000.0f)) / 2.0f;
            const float left = (at.x + (previous.y == at.y && mid > 0 ? previous.x : -10000.0f)) / 2.0f;
            if (right < px)
                lo = mid + 1;
            else if (left > px)
                hi = mid - 1;
            else
                return mid;
        }
    }
    // Reached when no position fits: a point above the text leaves hi at -1 and gives 0, one below
    // it gives the last index.
    return std::max(hi, 0);
}

// The entry keeps the font's id, not a pointer, so a destroyed font is noticed here. The result
// can still be null when there is no default font.
Font* GUITextMesh::GetFont() const
{
    if (Font* font = PPtr<Font>(m_FontID))
        return font;
    return GUIStyle::LoadDefaultFont();
}

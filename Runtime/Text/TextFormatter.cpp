/*
 * Turns a text into positioned quads in a single walk with a pen. Prepare parses the markup,
 * requests the glyphs and sizes the outputs; Layout then applies the format changes due at each
 * character and hands it to Tab, Space, LineEnd or PlaceCharacter. Lines are built from x = 0 and
 * shifted by Move once they close, so wrapping and alignment correct quads already written. Quad i
 * belongs to character i throughout, which ties vertices, cursor positions, advances and heights
 * together. One object serves one layout, because the pen's line state, the format stack and the
 * line lists are not rewound.
 */
#include "Runtime/Text/TextFormatter.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "Runtime/Text/Font.h"
#include "Runtime/Text/RichText.h"
#include "Runtime/Utilities/Log.h"

namespace
{
    // Rounds half up before TruncateFontSize: size 13 at scale 1.5 is 19.5 and becomes 20.
    int BasePixelSizeFor(const TextLayoutSettings& settings)
    {
        const int size = settings.fontSize != 0 ? settings.fontSize : settings.font->GetFontSize();
        return TruncateFontSize(std::floor(settings.scale * float(size) + 0.5f));
    }

    // The base entry already holds the scaled pixel size, so the stack's top can go to the font
    // calls directly.
    TextFormat BaseFormat(const TextLayoutSettings& settings)
    {
        TextFormat base;
        base.style = settings.style;
        base.color = settings.color.GetUInt32();
        base.size = BasePixelSizeFor(settings);
        base.materialIndex = 0;
        return base;
    }

    ColorRGBA32 ToColor(uint32_t packed)
    {
        ColorRGBA32 color;
        color.SetUInt32(packed);
        return color;
    }
}

// The font is bound by dereferencing the setting, so it must not be null, and both the font and
// the vertex array must outlive the formatter. A null or empty text is valid and still lays out
// one empty line.
TextFormatter::TextFormatter(const uint16_t* text, int length, const TextLayoutSettings& settings,
    dynamic_array<TextVertex>& vertices)
    : m_Text(kMemFont)
    , m_Settings(settings)
    , m_Font(*settings.font)
    , m_Vertices(vertices)
    , m_Changes(kMemFont)
    , m_Stack(BaseFormat(settings))
    , m_CursorPositions(kMemFont)
    , m_Advances(kMemFont)
    , m_LineStarts(kMemFont)
    , m_LineHeights(kMemFont)
    , m_CharacterHeights(kMemFont)
{
    if (text != nullptr && length > 0)
        m_Text.assign(text, text + length);
    m_BasePixelSize = BasePixelSizeFor(settings);
}

// Halves go up for negative values too: 2.5 becomes 3 and -2.5 becomes -2.
float TextFormatter::Round(float v) const
{
    return m_Settings.pixelCorrection ? std::floor(v + 0.5f) : v;
}

float TextFormatter::LineSpacingFor(int size) const
{
    return Round(m_Font.LineSpacingForSize(size) * m_Settings.lineSpacing);
}

bool TextFormatter::Prepare()
{
    const int length = int(m_Text.size());
    if (m_Settings.richText)
        ParseRichText(m_Text.data(), length, m_Changes, m_Settings.scale);

    // This becomes the highest index used plus one, not the number of different materials: a text
    // using only material 3 needs 4 lists.
    m_MaterialCount = 1;
    int smallest = INT_MAX;
    for (TextFormatChange& change : m_Changes)
    {
        if ((change.flags & TextFormatChange::kSize) && !(change.flags & TextFormatChange::kClosing))
        {
            const int size = change.size != 0 ? change.size : m_BasePixelSize;
            smallest = std::min(smallest, TruncateFontSize(float(size) * m_Settings.scale));
        }
        if (change.flags & (TextFormatChange::kQuad | TextFormatChange::kMaterial))
        {
            // The corrected index is written back into the change, so the font and the format
            // stack both see an index within the lists.
            if (change.materialIndex < 0 || change.materialIndex >= kMaxMaterials)
            {
                WarningStringMsg("Only %d materials are allowed per TextMesh.", kMaxMaterials);
                change.materialIndex = 0;
            }
            m_MaterialCount = std::max(m_MaterialCount, change.materialIndex + 1);
        }
    }

    m_Font.RequestGlyphs(m_Text.data(), length, m_BasePixelSize, unsigned(m_Settings.style), m_Changes.data(),
        m_Changes.size());

    // The smallest opening size tag can lower the base height; larger characters raise their own
    // line during layout. Without size tags smallest is INT_MAX and the base size decides.
    m_BaseLineHeight = LineSpacingFor(std::min(m_BasePixelSize, smallest));
    m_LineHeight = m_BaseLineHeight;
    m_PenX = m_PenY = m_PenZ = 0.0f;

    // Caps the count so that the quad of the closing pass also has 16-bit indices: 16383
    // characters give 65536 and are cut to 16382, whose last vertex is 4 * 16382 + 3 = 65531. The
    // 64-bit product cannot overflow.
    m_Count = 4 * int64_t(length) + 4 >= 65536 ? kMaxCharacters : length;
    // The extra entry, and the extra four vertices below, belong to the line end that Layout adds
    // after the last character.
    m_CursorPositions.resize_initialized(size_t(m_Count) + 1);
    m_Advances.resize_initialized(size_t(m_Count) + 1, 0.0f);
    m_CharacterHeights.resize_initialized(size_t(m_Count) + 1, 0.0f);
    m_Vertices.resize_initialized(size_t(m_Count) * 4 + 4);
    m_WrittenVertices = 0;
    m_Prepared = true;
    return m_BaseLineHeight <= m_Settings.maxHeight;
}

// Must come before Layout, since it empties the list. The material must lie below kMaxMaterials,
// and the storage must live as long as the indices are read.
void TextFormatter::UseIndexStorage(int material, uint16_t* storage, size_t capacity)
{
    dynamic_array<uint16_t>& indices = m_Indices[material];
    indices.assign_external(storage, capacity);
    indices.clear();
}

bool TextFormatter::Run(bool requireFirstLine)
{
    // Prepare stands first in the condition so that it runs whatever requireFirstLine says.
    if (!Prepare() && requireFirstLine)
        return false;
    return Layout();
}

// Gives a character without a glyph four equal corners at the pen. It gets no indices, so nothing
// is drawn, but later quads keep their place.
void TextFormatter::ZeroQuad(int i)
{
    TextVertex vertex;
    vertex.position = Vector3f(m_PenX, m_PenY, m_PenZ);
    vertex.color = ToColor(m_Stack.Top().color);
    vertex.uv = Vector2f(0.0f, 0.0f);
    TextVertex* quad = m_Vertices.data() + size_t(i) * 4;
    quad[0] = quad[1] = quad[2] = quad[3] = vertex;
    m_WrittenVertices = std::max(m_WrittenVertices, i * 4 + 4);
}

// Two triangles share the diagonal from corner 0 to corner 2: character 2 has base 8 and adds 9,
// 10, 8, 10, 11, 8. Quads are added in text order, which Wrap relies on when it removes indices
// from the back.
void TextFormatter::AddQuadIndices(int i)
{
    const int material = m_Stack.Top().materialIndex;
    dynamic_array<uint16_t>& indices = m_Indices[material >= 0 && material < kMaxMaterials ? material : 0];
    const uint16_t base = uint16_t(i * 4);
    const uint16_t quad[6] = { uint16_t(base + 1), uint16_t(base + 2), base, uint16_t(base + 2),
        uint16_t(base + 3), base };
    indices.insert(indices.end(), quad, quad + 6);
}

// Leaves the pen alone; a caller that goes on writing on the same line must shift the pen by the
// same amount.
void TextFormatter::Move(int first, int last, float dx, float dy)
{
    for (int j = first; j < last; ++j)
    {
        TextVertex* quad = m_Vertices.data() + size_t(j) * 4;
        for (int v = 0; v < 4; ++v)
        {
            quad[v].position.x += dx;
            quad[v].position.y += dy;
        }
        m_CursorPositions[size_t(j)].x += dx;
        m_CursorPositions[size_t(j)].y += dy;
    }
}

// Expects a line that still starts at x = 0. With pixel correction a centred width of 100 moves it
// by -50; a left-aligned line stays put.
void TextFormatter::Align(int first, int last, float width)
{
    if (m_Settings.alignment == kTextAlignCenter)
        Move(first, last, Round(-width / 2.0f), 0.0f);
    else if (m_Settings.alignment == kTextAlignRight)
        Move(first, last, -width, 0.0f);
}

// An empty range gives 0.
float TextFormatter::LargestHeight(int first, int last) const
{
    float largest = 0.0f;
    for (int j = first; j < last; ++j)
        largest = std::max(largest, m_CharacterHeights[size_t(j)]);
    return largest;
}

float TextFormatter::FirstLineOffset(float lineHeight) const
{
    // A font without a size or line spacing has no size for a height: no offset.
    if (m_Font.GetFontSize() == 0 || m_Font.GetLineSpacing() == 0.0f)
        return 0.0f;
    // The offset is the ascent's growth over the font's own size. With ascent 15 and font size 16,
    // a line height that stands for size 32 gives 15 * (2 - 1) = 15; a smaller line gives a
    // negative offset and moves up.
    return Round(m_Font.GetAscent() * (m_Font.SizeForLineSpacing(lineHeight) / float(m_Font.GetFontSize()) - 1.0f));
}

// Advances i past the tags due at it, so the caller must read the character afterwards. The loop
// handles tags that follow each other directly, and i may end on m_Count.
void TextFormatter::ApplyFormatChanges(int& i)
{
    while (m_NextChange < m_Changes.size() && m_Changes[m_NextChange].start <= i)
    {
        const TextFormatChange& change = m_Changes[m_NextChange];
        // Computed in 64 bits so that a long tag cannot overflow the sum.
        const int64_t end = int64_t(i) + change.length;
        if (end > m_Count)
        {
            // A tag running past the laid-out characters hides them; each still gets its (empty) quad so
            // that vertices keep matching character indices.
            for (int j = i; j < m_Count; ++j)
            {
                ZeroQuad(j);
                m_CursorPositions[size_t(j)] = Vector2f(m_PenX, m_PenY);
                m_Advances[size_t(j)] = 0.0f;
                m_CharacterHeights[size_t(j)] = m_LineHeight;
            }
            i = m_Count;
            // The early return skips the assignment at the end of this method, and LineEnd still
            // reads this entry.
            m_CharacterHeights[size_t(i)] = m_LineHeight;
            m_NextChange = m_Changes.size();
            return;
        }
        for (int j = i; j < int(end); ++j)
        {
            ZeroQuad(j);
            m_CursorPositions[size_t(j)] = Vector2f(m_PenX, m_PenY);
            m_Advances[size_t(j)] = 0.0f;
            m_CharacterHeights[size_t(j)] = m_LineHeight;
        }
        i = int(end);
        // Applied after the tag's own quads, which keep the old colour, and before PlaceImage,
        // which takes size, colour and material from the new top. An image uses the quad of its
        // tag's last character: a tag at 5 with length 20 draws in quad 24.
        ApplyTextFormatChange(m_Stack, change);
        if ((change.flags & (TextFormatChange::kClosing | TextFormatChange::kQuad)) == TextFormatChange::kQuad &&
            change.length > 0)
            PlaceImage(change, i - 1);
        ++m_NextChange;
    }
    m_CharacterHeights[size_t(i)] = LineSpacingFor(m_Stack.Top().size);
}

// The image is as tall as the ascent at the current size, and its width follows the rectangle's
// proportions. With ascent 15, font size 16 and current size 32, h is 30; a rectangle of 0.5 by
// 0.25 then gives w = 60.
void TextFormatter::PlaceImage(const TextFormatChange& change, int k)
{
    const TextFormat& top = m_Stack.Top();
    const float ascent = m_Font.GetAscent();
    const int fontSize = m_Font.GetFontSize();
    const float h = fontSize != 0 ? ascent * float(top.size != 0 ? top.size : fontSize) / float(fontSize) : ascent;
    float w = h * change.imageWidth / change.imageHeight;
    // An image rectangle of no height (or a damaged one) gives no width rather than positions of no number.
    if (!std::isfinite(w))
        w = 0.0f;
    const float topY = m_PenY + ascent - h;
    const float bottomY = m_PenY + ascent;
    const ColorRGBA32 color = ToColor(top.color);
    TextVertex* quad = m_Vertices.data() + size_t(k) * 4;
    const float x = change.imageX, y = change.imageY, width = change.imageWidth, height = change.imageHeight;
    // Texture v runs opposite to the frame's y, so the two top corners take y + height.
    quad[0] = TextVertex{ Vector3f(m_PenX, topY, m_PenZ), color, Vector2f(x, y + height) };
    quad[1] = TextVertex{ Vector3f(m_PenX + w, topY, m_PenZ), color, Vector2f(x + width, y + height) };
    quad[2] = TextVertex{ Vector3f(m_PenX + w, bottomY, m_PenZ), color, Vector2f(x + width, y) };
    quad[3] = TextVertex{ Vector3f(m_PenX, bottomY, m_PenZ), color, Vector2f(x, y) };
    AddQuadIndices(k);
    m_PenX += Round(w);
    m_LineWidth = m_PenX;
    // The line grows to at least the image's width.
    m_LineHeight = std::max(m_LineHeight, w);
}

bool TextFormatter::PlaceCharacter(int i, uint16_t c)
{
    const TextFormat& top = m_Stack.Top();
    Rectf vert, uv;
    bool flipped = false;
    m_Font.GetGlyphRects(c, top.size, unsigned(top.style), vert, uv, flipped);
    const float a = Round(m_Font.GetAdvance(c, top.size, unsigned(top.style)));
    vert = Rectf(Round(vert.x), Round(vert.y), Round(vert.width), Round(vert.height));
    m_Advances[size_t(i)] = a;

    // The binary search needs the kerning values sorted by character pair. No pair exists before
    // the first drawn character, when m_PreviousCharacter is -1.
    const KerningValues& kerning = m_Font.GetKerningValues();
    if (!kerning.empty() && m_PreviousCharacter != -1)
    {
        const std::pair<uint16_t, uint16_t> pair(uint16_t(m_PreviousCharacter), c);
        auto found = std::lower_bound(kerning.begin(), kerning.end(), pair,
            [](const KerningValues::value_type& entry, const std::pair<uint16_t, uint16_t>& key) {
                return entry.first < key;
            });
        if (found != kerning.end() && found->first == pair)
        {
            const int fontSize = m_Font.GetFontSize();
            // Kerning is stored for the font's own size: -2 at font size 16 becomes -4 at a base
            // size of 32.
            if (m_BasePixelSize != 0 && fontSize != 0)
                m_PenX += Round(found->second * float(m_BasePixelSize) / float(fontSize));
            else
                m_PenX += found->second;
        }
    }

    const ColorRGBA32 color = ToColor(top.color);
    TextVertex* quad = m_Vertices.data() + size_t(i) * 4;
    // The glyph rectangle's y points up and the frame's points down, so it is subtracted from the
    // pen.
    quad[0] = TextVertex{ Vector3f(vert.x + m_PenX, m_PenY - vert.y, m_PenZ), color, Vector2f(uv.x, uv.y + uv.height) };
    quad[1] = TextVertex{ Vector3f(vert.x + vert.width + m_PenX, m_PenY - vert.y, m_PenZ), color,
        Vector2f(uv.x + uv.width, uv.y + uv.height) };
    quad[2] = TextVertex{ Vector3f(vert.x + vert.width + m_PenX, m_PenY - (vert.y + vert.height), m_PenZ), color,
        Vector2f(uv.x + uv.width, uv.y) };
    quad[3] = TextVertex{ Vector3f(vert.x + m_PenX, m_PenY - (vert.y + vert.height), m_PenZ), color,
        Vector2f(uv.x, uv.y) };
    // Swapping one diagonal pair exchanges the texture axes: v then changes along the quad's
    // horizontal edges and u along its vertical ones.
    if (flipped)
        std::swap(quad[0].uv, quad[2].uv);
    m_WrittenVertices = std::max(m_WrittenVertices, i * 4 + 4);
    AddQuadIndices(i);

    m_LineHeight = std::max(m_LineHeight, m_CharacterHeights[size_t(i)]);
    // The quad and its indices are written before this test because Wrap moves or drops everything
    // up to and including character i. The pen counts from 0 even for centred lines, and an exact
    // fit stays on the line.
    if (m_Settings.maxWidth > 0.0f && m_PenX + a > m_Settings.maxWidth && !Wrap(i))
        return false;
    m_WordWidth += a;
    m_PenX += a;
    // Pending spaces count only once a character follows. With advances of 10 and a space of 5,
    // "ab " has width 20, and a following c makes it 35.
    m_LineWidth += a + m_WhitespaceWidth;
    m_WhitespaceWidth = 0.0f;
    m_PreviousCharacter = c;
    return true;
}

// Closes the line at the last break and carries the rest, including character i, to the next one.
// With maxWidth 60, advances of 10 and a space of 5, "aaa bbb" overflows at the third b: the line
// is aligned by 30, the b's move left by 35, and the pen goes from 55 to 20.
bool TextFormatter::Wrap(int i)
{
    if (m_BreakIndex == m_LineStart)
    {
        // The line holds one word so far: break it before this character.
        m_WhitespaceStartIndex = m_BreakIndex;
        m_BreakIndex = i;
        m_WordWidth = 0.0f;
        m_WhitespaceStartX = m_BreakX = m_PenX;
    }
    // m_LineHeight cannot serve here, since it already includes the word being carried down.
    const float closedHeight = LargestHeight(m_LineStart, m_BreakIndex);
    if (m_FirstLine && m_Font.IsDynamic())
    {
        m_FirstLineOffset = FirstLineOffset(closedHeight);
        // The range runs through i, and the pen follows, so the carried word keeps its position
        // relative to the closed line until it is moved below.
        Move(m_LineStart, i + 1, 0.0f, m_FirstLineOffset);
        m_PenY += m_FirstLineOffset;
    }
    else if (closedHeight > m_BaseLineHeight)
    {
        Move(m_LineStart, i + 1, 0.0f, closedHeight - m_BaseLineHeight);
        m_PenY += closedHeight - m_BaseLineHeight;
    }
    m_FirstLine = false;

    // The closed line is recorded with, and the pen steps by, the height of the part carried down.
    const float h = LargestHeight(m_BreakIndex, i + 1);
    m_LineHeight = h;
    m_LineStarts.push_back(m_LineStart);
    m_LineHeights.push_back(h);
    // The width ends where the last run of spaces began, so trailing spaces do not shift the line.
    Align(m_LineStart, m_BreakIndex, m_WhitespaceStartX);
    m_WidestLine = std::max(m_WidestLine, m_BreakX);

    m_PenY += h;
    if (m_PenY + h - m_FirstLineOffset > m_Settings.maxHeight)
    {
        // The carried word does not fit: its vertices and indices are dropped.
        m_WrittenVertices = m_BreakIndex * 4;
        // Each quad's last index is its base, and bases ascend within a list. With a break at 4
        // the limit is 16: quad 4 ends in 16 and goes, quad 3 ends in 12 and stops the loop.
        for (dynamic_array<uint16_t>& indices : m_Indices)
            while (!indices.empty() && indices.back() >= m_WrittenVertices)
                indices.pop_back();
        return false;
    }
    // Comes after Align, which stopped at m_BreakIndex, so the carried part starts its new line
    // unaligned.
    Move(m_BreakIndex, i + 1, -m_BreakX, h);
    m_PenX -= m_BreakX;
    m_LineWidth = m_WordWidth;
    m_LineStart = m_WhitespaceStartIndex = m_BreakIndex;
    m_BreakX = 0.0f;
    m_WhitespaceWidth = 0.0f;
    return true;
}

// There is no width test: a space may pass the right edge, and the next drawn character causes the
// wrap.
void TextFormatter::Space(int i)
{
    ZeroQuad(i);
    const TextFormat& top = m_Stack.Top();
    const float a = m_Font.GetAdvance(' ', top.size, unsigned(top.style));
    m_Advances[size_t(i)] = a;
    // Only the first space of a run marks where the whitespace starts; the break moves behind each
    // further one.
    if (m_WhitespaceWidth == 0.0f)
    {
        m_WhitespaceStartX = m_PenX;
        m_WhitespaceStartIndex = i;
    }
    m_WhitespaceWidth += a;
    m_BreakIndex = i + 1;
    m_WordWidth = 0.0f;
    m_BreakX = m_PenX + a;
    m_PenX += a;
}

void TextFormatter::Tab(int i)
{
    if (m_WhitespaceWidth == 0.0f)
    {
        m_WhitespaceStartX = m_PenX;
        m_WhitespaceStartIndex = i;
    }
    m_WhitespaceWidth = 0.0f;
    const float tabSize = float(m_Settings.tabSize);
    // No tab stops without a positive distance: the tab then takes no room.
    const float nextStop = tabSize > 0.0f ? tabSize * (std::floor(m_PenX / tabSize) + 1.0f) : m_PenX;
    // The tab stays on the line it closes, and the next character starts a new line at the first
    // tab stop.
    if (m_Settings.maxWidth > 0.0f && nextStop > m_Settings.maxWidth)
    {
        ZeroQuad(i);
        m_Advances[size_t(i)] = 0.0f;
        Align(m_LineStart, i, m_LineWidth);
        m_LineStarts.push_back(m_LineStart);
        m_LineHeights.push_back(m_LineHeight);
        m_LineHeight = m_BaseLineHeight;
        m_PenY += m_BaseLineHeight;
        m_PenX = m_LineWidth = tabSize;
        m_LineStart = m_BreakIndex = m_WhitespaceStartIndex = i + 1;
        return;
    }
    // The stop is strictly beyond the pen: with a tab size of 16, both 16 and 20 go to 32.
    m_PenX = m_LineWidth = nextStop;
    ZeroQuad(i);
    m_Advances[size_t(i)] = 0.0f;
    m_BreakIndex = i + 1;
    m_WordWidth = 0.0f;
    m_BreakX = m_PenX;
}

// Closes the line at a newline or at the end of the text. False means that no further line of base
// height fits.
bool TextFormatter::LineEnd(int i)
{
    ZeroQuad(i);
    m_Advances[size_t(i)] = 0.0f;
    Align(m_LineStart, i + 1, m_LineWidth);
    float height;
    if (m_FirstLine && m_Font.IsDynamic())
    {
        m_FirstLineOffset = FirstLineOffset(m_LineHeight);
        Move(m_LineStart, i + 1, 0.0f, m_FirstLineOffset);
        height = m_BaseLineHeight + m_FirstLineOffset;
    }
    else
    {
        if (m_LineHeight > m_BaseLineHeight)
            Move(m_LineStart, i + 1, 0.0f, m_LineHeight - m_BaseLineHeight);
        height = m_LineHeight;
        // Only drawn glyphs and images raise m_LineHeight. A later line left at the base height
        // therefore steps by the newline's own format, so an empty line under a larger size keeps
        // that size's height.
        if (!m_FirstLine && m_LineHeight == m_BaseLineHeight)
            height = m_CharacterHeights[size_t(i)];
    }
    m_FirstLine = false;
    m_PenY += height;
    m_LineStarts.push_back(m_LineStart);
    m_LineHeights.push_back(height);
    m_LineHeight = m_BaseLineHeight;
    m_WidestLine = std::max(m_WidestLine, m_LineWidth);
    // With a base height of 20, a limit of 50 and no first-line offset, the pen stands at 40 after
    // two lines and 60 does not fit.
    if (m_PenY + m_BaseLineHeight - m_FirstLineOffset > m_Settings.maxHeight)
        return false;
    m_PenX = m_LineWidth = m_WhitespaceWidth = 0.0f;
    m_LineStart = m_BreakIndex = m_WhitespaceStartIndex = i + 1;
    return true;
}

bool TextFormatter::Layout()
{
    if (!m_Prepared)
        Prepare();
    // The pass at m_Count acts as a newline, so the last line is closed and aligned like the
    // others, also when Prepare cut the text.
    for (int i = 0; i <= m_Count; ++i)
    {
        ApplyFormatChanges(i);
        m_CursorPositions[size_t(i)] = Vector2f(m_PenX, m_PenY);
        const uint16_t c = i == m_Count ? uint16_t('\n') : m_Text[size_t(i)];
        if (c == '\t')
            Tab(i);
        else if (c == ' ')
            Space(i);
        else if (c == '\n')
        {
            // On the closing pass a missing next line does not matter, as all characters are
            // already placed.
            if (!LineEnd(i))
                return i == m_Count;
        }
        else if (!PlaceCharacter(i, c))
            return false;
    }
    return true;
}

// Meaningful after Layout, which leaves the widest line and the final pen behind.
Rectf TextFormatter::GetBounds() const
{
    const float w = m_WidestLine;
    Rectf bounds;
    if (m_Settings.alignment == kTextAlignCenter)
    {
        if (m_Settings.pixelCorrection)
        {
            bounds.x = -std::floor(w / 2.0f + 0.5f);
            bounds.width = std::floor(w + 0.5f);
        }
        else
        {
            bounds.x = -w / 2.0f;
            bounds.width = w;
        }
    }
    else if (m_Settings.alignment == kTextAlignRight)
    {
        // Rounding the width first keeps the right edge exactly at x = 0.
        bounds.width = Round(w);
        bounds.x = -bounds.width;
    }
    else
    {
        bounds.x = 0.0f;
        bounds.width = Round(w);
    }
    bounds.y = 0.0f;
    // The pen includes the first line's offset, which moved the glyphs but is not part of the
    // text's height.
    bounds.height = m_PenY - m_FirstLineOffset;
    return bounds;
}

/*
 * Turns text and its settings into a mesh once and hands the same entry out again while an equal
 * request finds it in a process-wide list. Get normalises the request, searches the list and, on a
 * miss, generates an entry before adding it. Generate runs the formatter and keeps the mesh, the
 * text rectangle and the cursor positions, which the drawing and cursor queries then read. Get
 * hits and Render stamp the current frame, and GarbageCollect uses that stamp to drop old entries,
 * while Flush drops the whole list.
 */
#include "Runtime/Text/TextMeshGenerator.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshCreation.h"
#include "Runtime/Meshes/VertexData.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Serialize/ResourceManager.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextFormatter.h"
#include "Runtime/Utilities/Log.h"

namespace
{
    // Position, colour and the first texture coordinate: the interleaved text vertex.
    constexpr uint32_t kTextChannels = 13;
    constexpr uint32_t kCreatedHideFlags = 13;
    constexpr int kLoadAwakeMode = 4;
    // Indices of material 0 up to this many 16-byte units live on the stack during a generation.
    constexpr size_t kStackIndexUnits = 124;

    dynamic_array<TextMeshGenerator*>& Cache()
    {
        // Allocated once and never deleted, so no static destructor takes the list away while
        // other code is shutting down.
        static dynamic_array<TextMeshGenerator*>* cache = new dynamic_array<TextMeshGenerator*>(kMemFont);
        return *cache;
    }
    // Goes up on each Flush, even of an empty cache, but not when GarbageCollect deletes entries.
    uint64_t s_FlushCount = 0;
    bool s_DefaultFontLookedUp = false;
    PPtr<Font> s_DefaultFont;

    int CurrentFrame()
    {
        const TimeManager* time = GetTimeManagerPtr();
        // Without a time manager the frame is 0, so entries do not age.
        return time != nullptr ? time->GetFrameCount() : 0;
    }

    int AnchorColumn(int anchor) { return anchor >= 0 && anchor < 9 ? anchor % 3 : 0; }

    // Halves go up: 2.5 becomes 3 and -2.5 becomes -2.
    float RoundIf(bool round, float v) { return round ? std::floor(v + 0.5f) : v; }
}

Font* TextMeshGenerator::GetDefaultFont()
{
    // Looked up again only when the font it found is gone (built-in resources released and reloaded).
    if (!s_DefaultFontLookedUp || (s_DefaultFont.GetInstanceID() != 0 && Object::FindLoadedObject(s_DefaultFont.GetInstanceID()) == nullptr))
    {
        // A lookup that finds nothing counts too: the ID is then 0, which the reload test above
        // excludes, so the search is not repeated on every call.
        s_DefaultFontLookedUp = true;
        s_DefaultFont = static_cast<Font*>(GetBuiltinResources().GetResource(ClassID::Font, "Arial.ttf"));
    }
    return s_DefaultFont;
}

TextMeshGenerator::~TextMeshGenerator()
{
    // Only while the mesh is still alive: a world teardown may have deleted every object already.
    if (m_Mesh != nullptr && Object::FindLoadedObject(m_MeshID) == m_Mesh)
        DeleteObject(m_Mesh);
}

// Floats are compared exactly, so a wrap width that differs in its last bit makes another entry.
// With kAnyAnchor the alignment is ignored along with the anchor. The text may be null only when
// length is 0, which Get ensures.
bool TextMeshGenerator::Matches(const uint16_t* text, int length, int fontID, int anchor, int alignment,
    float wrapWidth, float tabSize, float lineSpacing, bool richText, bool pixelCorrection, ColorRGBA32 color,
    int fontSize, int fontStyle) const
{
    // The cheap fields first, the text last.
    if (m_FontID != fontID || (anchor != kAnyAnchor && (m_Anchor != anchor || m_Alignment != alignment)) ||
        m_WrapWidth != wrapWidth || m_TabSize != tabSize || m_LineSpacing != lineSpacing ||
        m_FontSize != fontSize || m_FontStyle != fontStyle || m_RichText != richText ||
        m_PixelCorrection != pixelCorrection || m_Color != color || int(m_Text.size()) != length)
        return false;
    return length == 0 || std::memcmp(m_Text.data(), text, size_t(length) * sizeof(uint16_t)) == 0;
}

TextMeshGenerator* TextMeshGenerator::Get(const uint16_t* text, int length, Font* font, int anchor, int alignment,
    float wrapWidth, float tabSize, float lineSpacing, bool richText, bool pixelCorrection, ColorRGBA32 color,
    int fontSize, int fontStyle)
{
    if (font == nullptr)
        font = GetDefaultFont();
    if (text == nullptr || length < 0)
        length = 0;
    const int fontID = font != nullptr ? font->GetInstanceID() : 0;
    const bool dynamic = font != nullptr && font->IsDynamic();
    // Recorded before the size and style are zeroed below, as the warning needs the values the
    // caller passed.
    const bool overrides = !dynamic && (fontSize != 0 || fontStyle != 0);
    // Zeroing both lets requests that differ only in unsupported overrides share one entry.
    if (!dynamic)
        fontSize = fontStyle = 0;
    // Resolved before the search, so automatic alignment with anchor 5 finds the same entry as an
    // explicit alignment of 2.
    if (alignment == kAutoAlignment)
        alignment = anchor == kAnyAnchor ? 0 : AnchorColumn(anchor);

    // A linear search where the first match wins. For kAnyAnchor the returned entry may therefore
    // carry any anchor and alignment.
    for (TextMeshGenerator* entry : Cache())
        if (entry->Matches(text, length, fontID, anchor, alignment, wrapWidth, tabSize, lineSpacing, richText,
                pixelCorrection, color, fontSize, fontStyle))
        {
            entry->m_LastUsedFrame = CurrentFrame();
            return entry;
        }

    // Reached only on a miss, so a request served from the cache does not repeat the warning.
    if (overrides)
        WarningString("Font size and style overrides are only supported for dynamic fonts.");
    TextMeshGenerator* entry = new TextMeshGenerator();
    entry->m_WrapWidth = wrapWidth;
    // kAnyAnchor is a search value, not a position, so the entry stores the upper left anchor
    // instead.
    entry->m_Anchor = anchor == kAnyAnchor ? 0 : anchor;
    entry->m_Alignment = alignment;
    entry->m_LineSpacing = lineSpacing;
    entry->m_TabSize = tabSize;
    entry->m_RichText = richText;
    entry->m_FontID = fontID;
    entry->m_FontSize = fontSize;
    entry->m_FontStyle = fontStyle;
    entry->m_Color = color;
    entry->m_PixelCorrection = pixelCorrection;
    if (length > 0)
        entry->m_Text.assign(text, text + length);
    // Making an entry does not count as a use. From frame 6 on, a collection that comes before a
    // Render or a matching Get drops it.
    entry->m_LastUsedFrame = 0;
    // Generating comes before the entry joins the list: glyph requests may flush the cache, and
    // Flush would delete a listed entry while it is still being generated.
    entry->Generate();
    Cache().push_back(entry);
    return entry;
}

void TextMeshGenerator::Generate()
{
    Font* font = PPtr<Font>(m_FontID);
    if (m_Mesh != nullptr)
        m_Mesh->Clear(true);
    else
    {
        m_Mesh = CreateMeshObject(kMemFont, kLoadAwakeMode);
        m_Mesh->SetHideFlags(kCreatedHideFlags);
        m_MeshID = m_Mesh->GetInstanceID();
    }
    // Reset before the font test, so an entry without a font has no cursor positions and an empty
    // rectangle.
    m_CursorPositions.clear();
    m_TextRect = Rectf();
    if (font == nullptr)
    {
        // No font to lay out with (no built-in font either): an empty text.
        m_Mesh->SetChannelsDirty(m_Mesh->GetAvailableChannels(), true);
        return;
    }

    TextLayoutSettings settings;
    settings.font = font;
    settings.color = m_Color;
    settings.fontSize = m_FontSize;
    settings.maxWidth = m_WrapWidth;
    // The height has no limit; only the wrap width bounds the layout.
    settings.maxHeight = FLT_MAX;
    settings.richText = m_RichText;
    settings.style = m_FontStyle;
    settings.lineSpacing = m_LineSpacing;
    settings.alignment = m_Alignment;
    settings.tabSize = TruncateFontSize(m_TabSize);
    settings.pixelCorrection = m_PixelCorrection;
    settings.scale = 1.0f;
    dynamic_array<TextVertex> vertices(kMemTempAlloc);
    TextFormatter formatter(m_Text.data(), int(m_Text.size()), settings, vertices);
    // Prepare runs first because the character count decides where the indices go, and that
    // storage must be set before Layout.
    formatter.Prepare();

    const size_t count = size_t(formatter.GetCharacterCount());
    alignas(16) uint8_t stackIndices[kStackIndexUnits * 16];
    dynamic_array<uint16_t> heapIndices(kMemTempAlloc);
    // Each character takes six 16-bit indices, 12 bytes. 165 characters round up to 124 units and
    // stay on the stack, while 166 need 125 and go to the heap. Both buffers last until the
    // function ends, so the indices are still there for SetIndices.
    if ((12 * count + 15) / 16 <= kStackIndexUnits)
        formatter.UseIndexStorage(0, reinterpret_cast<uint16_t*>(stackIndices), sizeof(stackIndices) / sizeof(uint16_t));
    else
    {
        heapIndices.resize_uninitialized(count * 6);
        formatter.UseIndexStorage(0, heapIndices.data(), heapIndices.size());
    }
    // A text cut by its box is generated as far as it fits.
    formatter.Layout();
    m_TextRect = formatter.GetBounds();

    const uint32_t vertexCount = uint32_t(formatter.GetVertexCount());
    m_Mesh->ResizeVertices(vertexCount, kTextChannels, Nerra::kStreamsSingle, Nerra::kChannelsFloat);
    const Nerra::VertexData& data = m_Mesh->GetVertexData();
    if (vertexCount > 0)
    {
        // The raw copy is right only if the mesh interleaves its channels exactly as TextVertex
        // does, so the stride is checked first.
        if (data.GetStream(0).stride == sizeof(TextVertex))
            std::memcpy(data.GetDataPtr(), vertices.data(), size_t(vertexCount) * sizeof(TextVertex));
        else
            ErrorString("The text mesh's vertex layout is not the text vertex.");
    }
    const int materials = formatter.GetMaterialCount();
    m_Mesh->SetSubMeshCount(size_t(materials));
    for (int m = 0; m < materials; ++m)
    {
        const dynamic_array<uint16_t>& indices = formatter.GetIndices(m);
        // A material without indices keeps its empty submesh, so submesh numbers go on matching
        // material numbers.
        if (!indices.empty())
            m_Mesh->SetIndices(indices.data(), indices.size(), unsigned(m), kMeshTopologyTriangles, Mesh::kIndices16Bit);
    }
    // Starts as a point at the rectangle's corner, then grows to the opposite corner and the
    // origin. A rectangle at (10, 5) of size 20 x 10 yields bounds from (0, 0) to (30, 15).
    AABB bounds(Vector3f(m_TextRect.x, m_TextRect.y, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    bounds.Encapsulate(Vector3f(m_TextRect.x + m_TextRect.width, m_TextRect.y + m_TextRect.height, 0.0f));
    bounds.Encapsulate(Vector3f(0.0f, 0.0f, 0.0f));
    m_Mesh->SetBounds(bounds);
    m_Mesh->SetChannelsDirty(m_Mesh->GetAvailableChannels(), true);
    m_CursorPositions.assign(formatter.GetCursorPositions().begin(), formatter.GetCursorPositions().end());
}

// Copies the vertices and the indices of all submeshes into one dynamic chunk. Without a device, a
// chunk or anything to draw it draws nothing, yet still marks the entry used.
void TextMeshGenerator::Render(const Nerra::ChannelBindings& channels)
{
    using namespace Nerra;
    const uint32_t vertexCount = m_Mesh != nullptr ? m_Mesh->GetVertexCount() : 0;
    const size_t indexCount = m_Mesh != nullptr ? m_Mesh->GetTotalIndexCount() : 0;
    DynamicVBO* vbo = IsGfxDevice() ? GetGfxDevice().GetDynamicVBO() : nullptr;
    void* vertexOut = nullptr;
    void* indexOut = nullptr;
    if (vertexCount > 0 && indexCount > 0 && vbo != nullptr &&
        vbo->GetChunk(kTextChannels, int(vertexCount), int(indexCount),
            GfxDevice::GetDynamicBatchChunkKind(kPrimitiveTriangles), &vertexOut, &indexOut))
    {
        std::memcpy(vertexOut, m_Mesh->GetVertexData().GetDataPtr(), size_t(vertexCount) * sizeof(TextVertex));
        std::memcpy(indexOut, m_Mesh->GetIndexData(), indexCount * sizeof(uint16_t));
        // The chunk is released with the counts written before it is drawn.
        vbo->ReleaseChunk(int(vertexCount), int(indexCount));
        vbo->DrawChunk(channels);
    }
    m_LastUsedFrame = CurrentFrame();
}

// x is the rectangle's left edge, middle or right edge and ignores the text's width, while y
// allows for the text's height. For a rectangle at y 10 with height 100 and text 20 high, the
// middle row yields (10 + 110 - 20) / 2 = 50 and the lower row 90. Text taller than the rectangle
// starts above it in both rows.
Vector2f TextMeshGenerator::GetTextOffset(const Rectf& r) const
{
    const float h = m_TextRect.height;
    float x = r.x, y = r.y;
    switch (m_Anchor)
    {
        case 1: x = r.x + r.width * 0.5f; break;
        case 2: x = r.x + r.width; break;
        case 3: y = (r.y + (r.y + r.height) - h) * 0.5f; break;
        case 4:
            x = r.x + r.width * 0.5f;
            y = (r.y + (r.y + r.height) - h) * 0.5f;
            break;
        case 5:
            x = r.x + r.width;
            y = (r.y + (r.y + r.height) - h) * 0.5f;
            break;
        case 6: y = r.y + r.height - h; break;
        case 7:
            x = (r.x + (r.x + r.width)) * 0.5f;
            y = r.y + r.height - h;
            break;
        case 8:
            x = r.x + r.width;
            y = r.y + r.height - h;
            break;
        default: break;
    }
    return Vector2f(RoundIf(m_PixelCorrection, x), RoundIf(m_PixelCorrection, y));
}

Vector2f TextMeshGenerator::GetCursorPosition(const Rectf& rect, int index) const
{
    if (index < 0)
        index = 0;
    else
    {
        index = std::min(index, int(m_Text.size()));
        // Four vertices per character must stay within 16-bit numbering: index 16382 gives 65532
        // and passes, 16383 gives 65536 and is replaced by the limit. The 64-bit product cannot
        // overflow.
        if (4 * int64_t(index) + 4 > 65535)
            index = TextFormatter::kMaxCharacters;
    }
    const Vector2f offset = GetTextOffset(rect);
    if (m_CursorPositions.empty())
        return offset;
    // The index is clamped again, as the layout may have produced fewer positions than the text
    // has units.
    const Vector2f& cursor = m_CursorPositions[std::min(size_t(index), m_CursorPositions.size() - 1)];
    return Vector2f(offset.x + cursor.x, offset.y + cursor.y);
}

// A binary search over the cursor positions, which must run line by line and from left to right
// within a line. It first narrows by height, then by the midpoints between neighbours.
int TextMeshGenerator::GetCursorIndexAtPosition(const Rectf& rect, const Vector2f& point) const
{
    const Vector2f offset = GetTextOffset(rect);
    const float px = point.x - offset.x;
    const float py = point.y - offset.y;
    const Font* font = GetFont();
    const float lineHeight = font != nullptr ? RoundIf(m_PixelCorrection, font->LineSpacingForSize(m_FontSize)) : 0.0f;
    const dynamic_array<Vector2f>& p = m_CursorPositions;
    const int count = int(p.size());
    int lo = 0, hi = count - 1;
    while (lo <= hi)
    {
        const int mid = (lo + hi) >> 1;
        // A position's y is the top of its line, so a line matches when py lies from y up to, but
        // not including, y + lineHeight.
        if (p[size_t(mid)].y <= py - lineHeight)
            lo = mid + 1;
        else if (p[size_t(mid)].y > py)
            hi = mid - 1;
        else
        {
            const Vector2f& next = p[size_t(mid + 1 < count ? mid + 1 : mid)];
            const Vector2f& previous = p[size_t(mid > 0 ? mid - 1 : mid)];
            const float x = p[size_t(mid)].x;
            // With positions at x 0, 8 and 20 on one line, the middle one owns 4 to 14: a point at
            // 13 returns it and one at 15 moves on to the next. A neighbour on another line is
            // replaced by a far value, so a line's ends also catch points well outside the text.
            const float right = (x + (next.y == p[size_t(mid)].y ? next.x : 10000.0f)) / 2.0f;
            const float left = (x + (previous.y == p[size_t(mid)].y ? previous.x : -10000.0f)) / 2.0f;
            if (right < px)
                lo = mid + 1;
            else if (left > px)
                hi = mid - 1;
            else
                return mid;
        }
    }
    // Without an exact hit, hi is the last position before the point. It is -1 for a point before
    // the first position or for an empty list, and both return 0.
    return std::max(hi, 0);
}

Font* TextMeshGenerator::GetFont() const
{
    if (Font* font = PPtr<Font>(m_FontID))
        return font;
    return GetDefaultFont();
}

void TextMeshGenerator::GarbageCollect()
{
    dynamic_array<TextMeshGenerator*>& cache = Cache();
    const int frame = CurrentFrame();
    // Runs backwards, so an erase shifts only entries that were already checked.
    for (size_t i = cache.size(); i-- > 0;)
    {
        // An entry last used in frame 10 survives frame 15 and is deleted in frame 16.
        if (frame - cache[i]->m_LastUsedFrame >= 6)
        {
            delete cache[i];
            cache.erase(cache.begin() + i);
        }
    }
}

void TextMeshGenerator::Flush()
{
    dynamic_array<TextMeshGenerator*>& cache = Cache();
    for (TextMeshGenerator* generator : cache)
        delete generator;
    cache.clear();
    ++s_FlushCount;
}

uint64_t TextMeshGenerator::GetFlushCount() { return s_FlushCount; }

size_t TextMeshGenerator::GetCacheSize() { return Cache().size(); }

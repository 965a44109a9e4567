/*
 * Looks up a font's glyphs and, for dynamic fonts, renders missing ones on request and packs them
 * into a shared single-channel texture. The list m_CharacterRects is the source; a direct table
 * and a sorted list of extra glyphs hold copies of its entries, so they must be rebuilt whenever
 * the list is cleared or edited. RequestGlyphs should run before the glyphs are read: it finds or
 * adds them and stamps the cached ones with the frame. When the texture is full it is emptied,
 * refilled with the text and the glyphs in use this frame, then grown. After such a reset the host
 * is told, since texture rectangles handed out earlier no longer hold.
 */
#include "Runtime/Text/Font.h"

#include <algorithm>

#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Player/Hooks/PlayerFrameCounter.h"
#include "Runtime/Scripting/ScriptingHost.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/FontFaces.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Utilities/Log.h"

NERRA_IMPLEMENT_OBJECT_TRANSFERS(Font, "Font")

namespace
{
    // Marks a table slot that no list entry backs. As the largest size_t it fails the position
    // check in IsGlyphCached, so no list entry is stamped for such a slot.
    constexpr size_t kNoListPosition = size_t(-1);
}

// The table gets its full size here because FindGlyph indexes it with no check for an empty table.
// The packing cursor must point into the corner set from the start, as PlaceGlyph begins its
// search there.
Font::Font(MemoryLabel label) : NamedObject(label)
{
    m_GlyphTable.resize(kGlyphTableSize);
    std::fill(std::begin(m_GlyphTableSources), std::end(m_GlyphTableSources), kNoListPosition);
    m_PackCorners.insert(PackCorner{ 0, 0 });
    m_PackCursor = m_PackCorners.begin();
}

Font::~Font() = default;

void Font::Reset()
{
    NamedObject::Reset();
    m_Kerning = 1.0f;
    m_LineSpacing = 0.1f;
    m_AsciiStartOffset = 0;
    m_ConvertCase = 0;
}

Nerra::Material* Font::GetMaterial() const { return m_DefaultMaterial; }
void Font::SetMaterial(Nerra::Material* material) { m_DefaultMaterial = material; }
Texture* Font::GetTexture() const { return m_Texture; }
void Font::SetTexture(Texture* texture) { m_Texture = texture; }

void Font::AwakeAfterLoad(int awakeMode)
{
    NamedObject::AwakeAfterLoad(awakeMode);
    // A negative scale marks the old form, and the conversion leaves a positive one, so a second
    // awake does not convert again. It must come before RebuildGlyphTables, which copies the
    // entries it changes.
    if (m_PixelScale < 0.0f)
    {
        // An old-form asset: the scale was stored negated, in texels of the glyph texture.
        Texture* texture = m_Texture;
        if (texture == nullptr)
            if (Nerra::Material* material = m_DefaultMaterial)
                texture = material->GetTexture(InternPropertyName("_MainTex"));
        // For example, a stored -8 with a texture 256 texels wide gives 0.03125, so each quad
        // becomes 32 by -32 pixels and advances and line spacing are multiplied by 32. With no
        // texture the scale is 1 and the advances stay as they are.
        const float scale = texture != nullptr ? -m_PixelScale / float(texture->GetDataWidth()) : 1.0f;
        m_PixelScale = scale;
        for (CharacterInfo& glyph : m_CharacterRects)
        {
            glyph.vert = Rectf(0.0f, 0.0f, 1.0f / scale, -1.0f / scale);
            glyph.width /= m_PixelScale;
        }
        m_LineSpacing /= m_PixelScale;
    }
    RebuildGlyphTables();
    if (IsDynamic())
    {
        if (m_FontNames.empty())
        {
            ErrorString("Font does not contain font names!");
            m_FontNames.push_back("Arial");
        }
        LoadFaceFromMemory(*this);
        // Refusals are forgotten here and in SetFontNames, where the faces may change, but not in
        // ResetGlyphTexture. A glyph refused during a request thus stays refused through that
        // request's retries.
        m_RefusedGlyphs.clear();
        ResetGlyphTexture();
    }
}

void Font::SetFontNames(const std::vector<std::string>& names)
{
    if (!IsDynamic())
    {
        ErrorString("Font.names can only be set for dynamic fonts.");
        return;
    }
    // The same names in the same order keep the cached glyphs. Any other list empties the texture,
    // because its glyphs were drawn for the former names.
    if (std::equal(names.begin(), names.end(), m_FontNames.begin(), m_FontNames.end()))
        return;
    m_FontNames.assign(names.begin(), names.end());
    m_RefusedGlyphs.clear();
    ResetGlyphTexture();
}

float Font::LineSpacingForSize(int size) const
{
    // Scales in proportion to the font's own size: a spacing of 18 at size 16 gives 36 for size
    // 32. If either size is 0 there is no ratio to form, and the stored spacing is returned.
    if (size != 0 && m_FontSize != 0)
        return m_LineSpacing * float(size) / float(m_FontSize);
    return m_LineSpacing;
}

float Font::SizeForLineSpacing(float height) const
{
    // The inverse of LineSpacingForSize: with a spacing of 18 at size 16, a height of 36 gives 32.
    return height * float(m_FontSize) / m_LineSpacing;
}

// Glyph tables and lookups.

int Font::MapCharacterCode(int code) const
{
    // Mode 2 lowers letters and mode 1 raises them, so with mode 1 the code 97 becomes 65. The
    // letter test looks at the low byte alone, and both modes then keep just that byte as a signed
    // value. Other modes leave the code whole.
    if (m_ConvertCase == 2)
    {
        if (uint8_t(code - 65) <= 25)
            code |= 0x20;
        code = int8_t(uint8_t(code));
    }
    else if (m_ConvertCase == 1)
    {
        if (uint8_t(code - 97) < 26)
            code &= ~0x20;
        code = int8_t(uint8_t(code));
    }
    // Unsigned subtraction wraps without overflow. With an offset of 32, code 65 maps to 33, while
    // code 10 maps to -22, which is a huge number once unsigned and so lies outside the direct
    // table.
    return int(unsigned(code) - unsigned(m_AsciiStartOffset));
}

// Orders by index, then size, then style. Both m_ExtraGlyphs and m_RefusedGlyphs are kept sorted
// by this order and searched by halving, so every insertion must use it too.
bool Font::KeyLess(const GlyphKey& a, const GlyphKey& b)
{
    if (a.index != b.index)
        return a.index < b.index;
    if (a.size != b.size)
        return a.size < b.size;
    return a.style < b.style;
}

Font::GlyphKey Font::LookupKey(int code, int size, unsigned style) const
{
    // StoreGlyph normalises sizes in the same way, so a glyph is found under the key it was stored
    // with. The bitmap font check below needs the normalised size, as it compares with 0.
    size = NormalizeSize(size);
    if (!IsDynamic() && (size != 0 || style != 0))
    {
        ErrorString("Font size and style overrides are only supported for dynamic fonts.");
        size = 0;
        style = 0;
    }
    return GlyphKey{ uint32_t(MapCharacterCode(code)), size, style };
}

const Font::ExtraGlyph* Font::FindExtraGlyph(const GlyphKey& key) const
{
    auto found = std::lower_bound(m_ExtraGlyphs.begin(), m_ExtraGlyphs.end(), key,
        [](const ExtraGlyph& extra, const GlyphKey& k) {
            return KeyLess(GlyphKey{ extra.glyph.index, extra.glyph.size, unsigned(extra.glyph.style) }, k);
        });
    // The search gives the first entry not below the key, which may be a greater one. Only when
    // the key is not below that entry either are the two equal.
    if (found == m_ExtraGlyphs.end() || KeyLess(key, GlyphKey{ found->glyph.index, found->glyph.size,
                                                       unsigned(found->glyph.style) }))
        return nullptr;
    return &*found;
}

const CharacterInfo* Font::FindGlyph(const GlyphKey& key, size_t& listPosition) const
{
    if (key.index < uint32_t(kGlyphTableSize) && key.size == 0 && key.style == 0)
    {
        // The slot is returned even when nothing was stored in it; its zero rectangles and zero
        // advance then serve as the answer. For other keys a miss gives null and leaves
        // listPosition unset, so callers must test the pointer first.
        listPosition = m_GlyphTableSources[key.index];
        return &m_GlyphTable[key.index];
    }
    const ExtraGlyph* extra = FindExtraGlyph(key);
    if (extra == nullptr)
        return nullptr;
    listPosition = extra->listPosition;
    return &extra->glyph;
}

void Font::GetGlyphRects(int code, int size, unsigned style, Rectf& vert, Rectf& uv, bool& flipped) const
{
    size_t position;
    if (const CharacterInfo* glyph = FindGlyph(LookupKey(code, size, style), position))
    {
        vert = glyph->vert;
        uv = glyph->uv;
        flipped = glyph->flipped;
        return;
    }
    vert = Rectf(0, 0, 0, 0);
    uv = Rectf(0, 0, 0, 0);
    flipped = false;
}

// More than a query: a hit stamps the list entry with the current frame, and
// CollectGlyphsUsedThisFrame relies on that stamp to carry the glyph over when the texture is
// emptied. The stamp goes to the list, not to the copies in the tables.
bool Font::IsGlyphCached(int code, int size, unsigned style)
{
    const GlyphKey key = LookupKey(code, size, style);
    size_t position = kNoListPosition;
    bool found = false;
    // A dynamic font's filled slot is cached whatever its advance (a code no face draws is stored with 0);
    // a bitmap font's slot counts only with a width.
    if (key.index < uint32_t(kGlyphTableSize) && key.size == 0 && key.style == 0 &&
        (m_GlyphTable[key.index].width != 0.0f ||
            (IsDynamic() && m_GlyphTable[key.index].index != CharacterInfo::kEmptyIndex)))
    {
        position = m_GlyphTableSources[key.index];
        found = true;
    }
    else if (const ExtraGlyph* extra = FindExtraGlyph(key))
    {
        position = extra->listPosition;
        found = true;
    }
    if (!found)
        return false;
    if (position < m_CharacterRects.size())
        m_CharacterRects[position].lastUsedFrame = PlayerFrameCounter;
    return true;
}

bool Font::HasCharacter(int code, int size, unsigned style)
{
    // For a dynamic font this asks whether the faces have the character, not whether it is in the
    // texture, so size and style play no part and no glyph is stamped.
    if (IsDynamic())
        return DynamicFontHasCharacter(code);
    return IsGlyphCached(code, size, style);
}

float Font::GetAdvance(int code, int size, unsigned style) const
{
    size_t position;
    if (const CharacterInfo* glyph = FindGlyph(LookupKey(code, size, style), position))
        return glyph->width * m_Kerning;
    return 0.0f;
}

void Font::StoreGlyph(const Rectf& uv, const Rectf& vert, float advance, int code, bool flipped, int size, int style)
{
    CharacterInfo entry;
    // Only the offset is taken off here, without the case mapping that lookups apply.
    entry.index = uint32_t(unsigned(code) - unsigned(m_AsciiStartOffset));
    entry.uv = uv;
    entry.vert = vert;
    entry.width = advance;
    entry.size = NormalizeSize(size);
    entry.style = style;
    entry.lastUsedFrame = PlayerFrameCounter;
    entry.flipped = flipped;
    m_CharacterRects.push_back(entry);
    IndexGlyph(entry, m_CharacterRects.size() - 1);
}

// A later entry for the same direct slot replaces the earlier one, unlike in the extra list.
// listPosition links the copy to its list entry, so it must be the entry's present place in
// m_CharacterRects.
void Font::IndexGlyph(const CharacterInfo& entry, size_t listPosition)
{
    if (entry.index < uint32_t(kGlyphTableSize) && entry.size == 0 && entry.style == 0)
    {
        m_GlyphTable[entry.index] = entry;
        m_GlyphTableSources[entry.index] = listPosition;
        return;
    }
    const GlyphKey key{ entry.index, entry.size, unsigned(entry.style) };
    auto at = std::lower_bound(m_ExtraGlyphs.begin(), m_ExtraGlyphs.end(), key,
        [](const ExtraGlyph& extra, const GlyphKey& k) {
            return KeyLess(GlyphKey{ extra.glyph.index, extra.glyph.size, unsigned(extra.glyph.style) }, k);
        });
    // The first entry of a key stays.
    if (at != m_ExtraGlyphs.end() && !KeyLess(key, GlyphKey{ at->glyph.index, at->glyph.size, unsigned(at->glyph.style) }))
        return;
    m_ExtraGlyphs.insert(at, ExtraGlyph{ entry, listPosition });
}

void Font::RebuildGlyphTables()
{
    m_GlyphTable.assign(kGlyphTableSize, CharacterInfo());
    std::fill(std::begin(m_GlyphTableSources), std::end(m_GlyphTableSources), kNoListPosition);
    m_ExtraGlyphs.clear();
    for (size_t i = 0; i < m_CharacterRects.size(); ++i)
    {
        CharacterInfo& entry = m_CharacterRects[i];
        // An entry without an index takes its position, so the third entry becomes index 2. The
        // value is written back to the list, so the list and the tables agree.
        if (entry.index == CharacterInfo::kEmptyIndex)
            entry.index = uint32_t(i);
        IndexGlyph(entry, i);
    }
}

// The dynamic glyph cache.

namespace
{
    constexpr const char* kTextureTooLargeMessage =
        "Failed to generate dynamic font texture, because all the needed characters do not fit onto a single "
        "texture. Try using less text or a smaller font size.";
    constexpr unsigned kGlyphTextureLimit = 4096;

    // The smallest power of two not below factor x size; 0 for a size of 0 or less. Never overflows.
    uint64_t PowerOfTwoAtLeast(int64_t factor, int size)
    {
        if (size <= 0)
            return 0;
        const uint64_t wanted = uint64_t(factor) * uint64_t(size);
        uint64_t power = 1;
        while (power < wanted)
            power <<= 1;
        return power;
    }

    unsigned ClampedBlockSize(unsigned textureWidth, unsigned current, uint64_t wanted)
    {
        // The block only grows, until the texture width caps it: with a width of 256 and a current
        // size of 128, a wanted 512 gives 256.
        return unsigned(std::min<uint64_t>(textureWidth, std::max<uint64_t>(current, wanted)));
    }

    int UploadColorSpace(const Texture2D& texture)
    {
        return GetActiveColorSpace() == 1 ? texture.GetStoredColorSpace() : 0;
    }
}

Texture2D* Font::GetGlyphTexture() const
{
    Texture* texture = m_Texture;
    return texture != nullptr && texture->IsDerivedFromClassID(ClassID::Texture2D) ? static_cast<Texture2D*>(texture)
                                                                                  : nullptr;
}

void ApplyTextFormatChange(TextFormatStack& stack, const TextFormatChange& change)
{
    // A closing change only drops the top format and ignores the other flags. An opening one
    // pushes a copy of the top with its own changes, so nested formats inherit: italic inside bold
    // gives style 3, and closing it returns to 1. The push happens even with nothing changed, to
    // keep the pairs balanced.
    if (change.flags & TextFormatChange::kClosing)
    {
        stack.Pop();
        return;
    }
    TextFormat format = stack.Top();
    if (change.flags & TextFormatChange::kBold)
        format.style |= 1;
    if (change.flags & TextFormatChange::kItalic)
        format.style |= 2;
    if (change.flags & TextFormatChange::kColor)
        format.color = change.color;
    if (change.flags & TextFormatChange::kSize)
        format.size = change.size;
    if (change.flags & TextFormatChange::kMaterial)
        format.materialIndex = change.materialIndex;
    stack.Push(format);
}

// Empties the glyph list, the tables, the texture and the packer together, as each describes the
// others' contents. False means that there is no usable texture or that the wanted size passed the
// limit; in the second case a texture at the limit may still be ready and empty. RequestGlyphs
// stops growing on false. Bitmap fonts are left untouched and return true.
bool Font::ResetGlyphTexture()
{
    if (!IsDynamic())
        return true;
    m_CharacterRects.clear();
    RebuildGlyphTables();

    const unsigned limit = GlyphTextureLimit();
    // Too large: clamped, and the texture is still made anew at the limit, so that it holds no stale glyphs.
    const bool fits = m_TextureWidth <= limit && m_TextureHeight <= limit;
    if (!fits)
    {
        ErrorString(kTextureTooLargeMessage);
        m_TextureWidth = limit;
        m_TextureHeight = limit;
        if (limit == 0)
            return false;
    }
    Texture2D* texture = GetGlyphTexture();
    if (texture == nullptr)
        return false;
    texture->SetIsUnreloadable(true);
    // A texture of the right size that is already uploaded is reused, so its old pixels would
    // remain without the upload of zeros below.
    if (texture->GetDataWidth() != int(m_TextureWidth) || texture->GetDataHeight() != int(m_TextureHeight) ||
        !texture->IsUploaded())
    {
        if (!texture->InitTexture(int(m_TextureWidth), int(m_TextureHeight), kTexFormatAlpha8, 0, 1, 0))
            return false;
        texture->ApplyWithMipmaps();
    }
    if (Nerra::IsGfxDevice())
    {
        const size_t bytes = size_t(m_TextureWidth) * size_t(m_TextureHeight);
        dynamic_array<uint8_t> zeros(bytes, uint8_t(0), kMemTempAlloc);
        Nerra::GetGfxDevice().UploadTextureSubData2D(texture->GetTextureID(), zeros.data(), int(bytes), 0, 0, 0,
            int(m_TextureWidth), int(m_TextureHeight), kTexFormatAlpha8, UploadColorSpace(*texture));
    }
    ResetPacker();
    m_PackBlockIndex = 0;
    // Blocks hold about eight glyphs a side at the font's own size: size 16 wants 128, and size 20
    // wants 160, which rounds up to 256.
    m_PackBlockSize = ClampedBlockSize(m_TextureWidth, m_PackBlockSize, PowerOfTwoAtLeast(8, m_FontSize));
    return fits;
}

unsigned Font::GlyphTextureLimit()
{
    return std::min(unsigned(std::max(Nerra::GetGraphicsCaps().maxTextureSize, 0)), kGlyphTextureLimit);
}

bool Font::IsGlyphRefused(int code, int size, unsigned style) const
{
    return std::binary_search(
        m_RefusedGlyphs.begin(), m_RefusedGlyphs.end(), GlyphKey{ uint32_t(code), size, style }, &Font::KeyLess);
}

void Font::GrowGlyphTexture(int largestSize)
{
    // Doubles the smaller side, or the height when both are equal: 256 by 256 becomes 256 by 512,
    // then 512 by 512. Only the numbers change here; ResetGlyphTexture must follow to check the
    // limit and make the texture.
    if (m_TextureWidth < m_TextureHeight)
        m_TextureWidth *= 2;
    else
        m_TextureHeight *= 2;
    m_PackBlockSize = ClampedBlockSize(m_TextureWidth, m_PackBlockSize, PowerOfTwoAtLeast(4, largestSize));
}

void Font::ResetPacker()
{
    m_PackCorners.clear();
    m_PackedRects.clear();
    m_PackCursor = m_PackCorners.insert(PackCorner{ 0, 0 }).first;
}

// Coordinates are relative to the current block. Rectangles that merely share an edge do not
// overlap, so glyphs may touch, and the 64-bit sums keep large sizes from overflowing.
bool Font::IsPackRegionFree(int x, int y, int width, int height) const
{
    if (x < 0 || y < 0)
        return false;
    const int64_t right = int64_t(x) + width;
    const int64_t bottom = int64_t(y) + height;
    if (right > int64_t(m_PackBlockSize) || bottom > int64_t(m_PackBlockSize))
        return false;
    for (const RectInt& r : m_PackedRects)
        if (int64_t(r.x) + r.width > x && int64_t(r.y) + r.height > y && r.x < right && r.y < bottom)
            return false;
    return true;
}

// The text's own codes come first, at their original positions, so that format changes still match
// them by index. Glyphs already used this frame follow, with their sizes and styles.
void Font::CollectGlyphsUsedThisFrame(const uint16_t* codes, int length, dynamic_array<uint16_t>& outCodes,
    dynamic_array<int>& sizes, dynamic_array<int>& styles) const
{
    size_t used = 0;
    for (const CharacterInfo& entry : m_CharacterRects)
        if (entry.lastUsedFrame == PlayerFrameCounter)
            ++used;
    const size_t count = size_t(std::max(length, 0));
    outCodes.clear();
    sizes.clear();
    styles.clear();
    outCodes.reserve(count + used);
    sizes.reserve(count + used);
    styles.reserve(count + used);
    for (size_t i = 0; i < count; ++i)
    {
        outCodes.push_back(codes[i]);
        // -1 tells RequestGlyphs to take size and style from the format stack; carried glyphs
        // bring their own values instead.
        sizes.push_back(-1);
        styles.push_back(-1);
    }
    for (const CharacterInfo& entry : m_CharacterRects)
        if (entry.lastUsedFrame == PlayerFrameCounter)
        {
            outCodes.push_back(uint16_t(entry.index));
            sizes.push_back(entry.size);
            styles.push_back(entry.style);
        }
}

// False means only that there was no room, which makes RequestGlyphs reset or grow the texture. A
// glyph that no permitted texture could hold returns true, since growing for it would be useless.
bool Font::AddGlyphToTexture(int code, int size, unsigned style)
{
    if (IsGlyphRefused(code, size, style))
        return true;
    unsigned width = 0, height = 0, pitch = 0;
    Rectf rect(0, 0, 0, 0);
    float advance = 0.0f;
    // The side a glyph may have once its spacing and padding are added.
    const int64_t largestSide =
        std::max<int64_t>(int64_t(GlyphTextureLimit()) - m_CharacterSpacing - 2 * int64_t(m_CharacterPadding), 1);
    bool tooLarge = false;
    const uint8_t* image = RenderGlyph(*this, width, height, pitch, rect, advance, unsigned(code), size,
        int(style | m_DefaultStyle), largestSide, &tooLarge);
    if (!tooLarge && image != nullptr && int64_t(std::max(width, height)) > largestSide)
        tooLarge = true;
    if (tooLarge)
    {
        const GlyphKey key{ uint32_t(code), size, style };
        m_RefusedGlyphs.insert(
            std::lower_bound(m_RefusedGlyphs.begin(), m_RefusedGlyphs.end(), key, &Font::KeyLess), key);
        WarningStringMsg("Character %d at size %d does not fit the largest glyph texture (%u pixels) and is not drawn.",
            code, size, GlyphTextureLimit());
        return true;
    }
    return PlaceGlyph(image, width, height, pitch, rect, advance, code, size, style);
}

bool Font::PlaceGlyph(const uint8_t* image, unsigned width, unsigned height, unsigned pitch, Rectf rect,
    float advance, int code, int size, unsigned style)
{
    // A glyph with a size but no image is stored as empty with no advance, so it counts as cached
    // and is not rendered again.
    if (image == nullptr && uint64_t(width) * height != 0)
    {
        width = 0;
        height = 0;
        advance = 0.0f;
    }
    // The prepared image: rotated when wider than tall (stored flipped), rows made tight when padded.
    dynamic_array<uint8_t> prepared(kMemTempAlloc);
    const uint8_t* pixels = image;
    bool flipped = false;
    if (width > height)
    {
        flipped = true;
        if (image != nullptr)
        {
            prepared.resize_uninitialized(size_t(width) * height);
            // The pixel at column i and row j goes to row width-1-i and column height-1-j. In an
            // image 3 wide and 2 high, the first pixel lands at index 5, the last, and the bottom
            // right one at index 0. The sides are swapped only afterwards, because the loops need
            // the old ones.
            for (unsigned i = 0; i < width; ++i)
                for (unsigned j = 0; j < height; ++j)
                    prepared[size_t(width - 1 - i) * height + (height - 1 - j)] = image[size_t(j) * pitch + i];
            pixels = prepared.data();
        }
        std::swap(width, height);
    }
    else if (image != nullptr && pitch > width)
    {
        prepared.resize_uninitialized(size_t(width) * height);
        for (unsigned j = 0; j < height; ++j)
            std::copy(image + size_t(j) * pitch, image + size_t(j) * pitch + width, prepared.data() + size_t(j) * width);
        pixels = prepared.data();
    }

    const int64_t padding = m_CharacterPadding;
    // The quad's height is negative, so raising y and lowering the height widens it on both sides:
    // (2, 10, 8, -12) with a padding of 1 becomes (1, 11, 10, -14).
    const Rectf padded(rect.x - float(padding), rect.y + float(padding), rect.width + 2.0f * float(padding),
        rect.height - 2.0f * float(padding));
    const int64_t w = int64_t(width) + m_CharacterSpacing + 2 * padding;
    const int64_t h = int64_t(height) + m_CharacterSpacing + 2 * padding;
    // Larger than a block fits in none: no walk over the blocks.
    if (w > int64_t(m_PackBlockSize) || h > int64_t(m_PackBlockSize) || w < 0 || h < 0)
        return false;

    const uint64_t blockCount =
        uint64_t(m_TextureWidth / m_PackBlockSize) * uint64_t(m_TextureHeight / m_PackBlockSize);
    PackCorners::iterator found = m_PackCorners.end();
    // The search runs from the cursor to the end, once more from the first corner, and then moves
    // to the next block. Moving on drops the corners and rectangles of the block left behind, so
    // no more glyphs go there. The loop ends because a glyph no larger than a block fits at the
    // corner of an empty one.
    for (;;)
    {
        for (PackCorners::iterator it = m_PackCursor; it != m_PackCorners.end(); ++it)
            if (IsPackRegionFree(it->x, it->y, int(w), int(h)))
            {
                found = it;
                break;
            }
        if (found != m_PackCorners.end())
            break;
        if (m_PackCursor != m_PackCorners.begin())
        {
            m_PackCursor = m_PackCorners.begin();
            continue;
        }
        if (uint64_t(m_PackBlockIndex) + 1 >= blockCount)
            return false;
        ++m_PackBlockIndex;
        ResetPacker();
    }

    int x = found->x;
    int y = found->y;
    // Slides the glyph left, then up, to close gaps. The slide stops at 1, so only a glyph whose
    // corner was already at 0 touches the block's edge.
    while (x - 1 >= 1 && IsPackRegionFree(x - 1, y, int(w), int(h)))
        --x;
    while (y - 1 >= 1 && IsPackRegionFree(x, y - 1, int(w), int(h)))
        --y;
    m_PackedRects.push_back(RectInt{ x, y, int(w), int(h) });
    // The next corner is taken before the erase, which would invalidate the found iterator. The
    // two new corners lie at the right and lower ends of the slid rectangle.
    m_PackCursor = std::next(found);
    m_PackCorners.erase(found);
    m_PackCorners.insert(PackCorner{ int(x + w), y });
    m_PackCorners.insert(PackCorner{ x, int(y + h) });

    // Blocks are numbered row by row. With blocks of 128 in a texture 512 wide, block 5 has offset
    // 640, which gives 128 across and one block row, or 128, down.
    const unsigned blockOffset = m_PackBlockSize * m_PackBlockIndex;
    const unsigned X = unsigned(x) + blockOffset % m_TextureWidth;
    const unsigned Y = unsigned(y) + m_PackBlockSize * (blockOffset / m_TextureWidth);
    // Without a graphics device the pixels are skipped, but the glyph is still recorded, so its
    // measures are available.
    if (pixels != nullptr && width != 0 && height != 0 && Nerra::IsGfxDevice())
        if (Texture2D* texture = GetGlyphTexture())
            Nerra::GetGfxDevice().UploadTextureSubData2D(texture->GetTextureID(), pixels, int(width * height), 0,
                int(X + padding), int(Y + padding), int(width), int(height), kTexFormatAlpha8,
                UploadColorSpace(*texture));

    const float textureWidth = float(m_TextureWidth);
    const float textureHeight = float(m_TextureHeight);
    // The rectangle starts at the glyph's far row and runs back by a negative height. In a 256 by
    // 256 texture, a 10 by 20 glyph at 0, 0 with a padding of 1 gives (0, 22/256, 12/256,
    // -22/256). The spacing is left out, as it only separates neighbours.
    const Rectf uv(float(X) / textureWidth, float(int64_t(Y) + height + 2 * padding) / textureHeight,
        float(int64_t(width) + 2 * padding) / textureWidth, -float(int64_t(height) + 2 * padding) / textureHeight);
    StoreGlyph(uv, padded, advance, code, flipped, size, int(style));
    return true;
}

bool Font::RequestGlyphs(const uint16_t* codes, int length, int size, unsigned style,
    const TextFormatChange* changes, size_t changeCount)
{
    if (!IsDynamic())
        return true;
    if (GetGlyphTexture() == nullptr && !ResetGlyphTexture())
        return false;

    dynamic_array<uint16_t> collected(kMemTempAlloc);
    dynamic_array<int> sizes(kMemTempAlloc);
    dynamic_array<int> styles(kMemTempAlloc);
    bool remapped = false;
    int largestSize = 0;
    const uint16_t* passCodes = codes;
    int passLength = length;
    // The first failure retries at the same texture size with only the glyphs needed now; each
    // later one doubles a side. This ends at the latest when the size passes the limit and
    // ResetGlyphTexture returns false.
    for (;;)
    {
        TextFormat base;
        base.style = int(style);
        base.size = size;
        TextFormatStack stack(base);
        size_t change = 0;
        bool failed = false;
        for (int c = 0; c < passLength;)
        {
            // Several changes may meet at one place, so all that are due apply before the next
            // character. Each skips its own length: a bold mark of 3 characters at 0 moves c to 3,
            // where the first visible character is read.
            while (change < changeCount && changes[change].start <= c)
            {
                ApplyTextFormatChange(stack, changes[change]);
                c += changes[change].length;
                ++change;
            }
            if (c >= passLength)
                break;
            int glyphSize = stack.Top().size;
            unsigned glyphStyle = unsigned(stack.Top().style);
            if (remapped && sizes[size_t(c)] != -1)
            {
                glyphSize = sizes[size_t(c)];
                glyphStyle = unsigned(styles[size_t(c)]);
            }
            // Refusals are stored under the size used here, so 0 must become the font's size
            // before the check below.
            if (glyphSize == 0)
                glyphSize = m_FontSize;
            const int code = passCodes[c];
            if (IsGlyphRefused(code, glyphSize, glyphStyle))
            {
                ++c;
                continue;
            }
            largestSize = std::max(largestSize, glyphSize);
            // The order matters: codes that no face has are passed over, cached ones are only
            // stamped, and only the rest are rendered. A glyph that occurs twice in the text or
            // among the carried ones is therefore added once.
            if (DynamicFontHasCharacter(code) && !IsGlyphCached(code, glyphSize, glyphStyle) &&
                !AddGlyphToTexture(code, glyphSize, glyphStyle))
            {
                failed = true;
                break;
            }
            ++c;
        }
        if (!failed)
            break;
        if (!remapped)
        {
            // Must come before ResetGlyphTexture, which clears the list these glyphs are read
            // from. The collected arrays do not change afterwards, so passCodes stays valid
            // through later passes.
            CollectGlyphsUsedThisFrame(codes, length, collected, sizes, styles);
            passCodes = collected.data();
            passLength = int(collected.size());
            remapped = true;
        }
        else
            GrowGlyphTexture(largestSize);
        // The texture was emptied: texts made before must be made again, even when this one cannot be.
        if (!ResetGlyphTexture())
        {
            AnnounceGlyphTextureRebuilt();
            return false;
        }
    }
    // Without a retry the texture was not emptied during the passes, so existing texture
    // rectangles still hold and nobody needs telling.
    if (!remapped)
        return true;
    AnnounceGlyphTextureRebuilt();
    return true;
}

void Font::AnnounceGlyphTextureRebuilt()
{
    // The cached text goes first, so that the host's callback can make its texts again without
    // meeting results built on the old glyph positions. Having no host or no callback is allowed.
    FlushGeneratedTextCache();
    const ScriptingHost* host = GetScriptingHost();
    if (host != nullptr && host->fontTextureRebuilt != nullptr)
        host->fontTextureRebuilt(*this);
}

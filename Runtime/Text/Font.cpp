#include "Runtime/Text/Font.h"

#include <algorithm>

#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Player/Hooks/PlayerFrameCounter.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Utilities/Log.h"

NERRA_IMPLEMENT_OBJECT_TRANSFERS(Font, "Font")

namespace
{
    constexpr size_t kNoListPosition = size_t(-1);
}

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
    if (m_PixelScale < 0.0f)
    {
        // An old-form asset: the scale was stored negated, in texels of the glyph texture.
        Texture* texture = m_Texture;
        if (texture == nullptr)
            if (Nerra::Material* material = m_DefaultMaterial)
                texture = material->GetTexture(InternPropertyName("_MainTex"));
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
    if (std::equal(names.begin(), names.end(), m_FontNames.begin(), m_FontNames.end()))
        return;
    m_FontNames.assign(names.begin(), names.end());
    ResetGlyphTexture();
}

float Font::LineSpacingForSize(int size) const
{
    if (size != 0 && m_FontSize != 0)
        return m_LineSpacing * float(size) / float(m_FontSize);
    return m_LineSpacing;
}

float Font::SizeForLineSpacing(float height) const
{
    return height * float(m_FontSize) / m_LineSpacing;
}

// Glyph tables and lookups.

int Font::MapCharacterCode(int code) const
{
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
    return int(unsigned(code) - unsigned(m_AsciiStartOffset));
}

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
    if (found == m_ExtraGlyphs.end() || KeyLess(key, GlyphKey{ found->glyph.index, found->glyph.size,
                                                       unsigned(found->glyph.style) }))
        return nullptr;
    return &*found;
}

const CharacterInfo* Font::FindGlyph(const GlyphKey& key, size_t& listPosition) const
{
    if (key.index < uint32_t(kGlyphTableSize) && key.size == 0 && key.style == 0)
    {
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

bool Font::IsGlyphCached(int code, int size, unsigned style)
{
    const GlyphKey key = LookupKey(code, size, style);
    size_t position = kNoListPosition;
    bool found = false;
    if (key.index < uint32_t(kGlyphTableSize) && key.size == 0 && key.style == 0 && m_GlyphTable[key.index].width != 0.0f)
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
        if (entry.index == CharacterInfo::kEmptyIndex)
            entry.index = uint32_t(i);
        IndexGlyph(entry, i);
    }
}

bool Font::ResetGlyphTexture()
{
    m_CharacterRects.clear();
    RebuildGlyphTables();
    return true;
}

#pragma once
// The font asset. A bitmap font carries a fixed glyph list over its own texture and may convert the case
// of the characters it is asked for; a dynamic font (m_ConvertCase -2) carries a font file and family
// names, and fills its glyph texture on demand through FreeType.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Serialize/Transfer/SerializeTraits.h"
#include "Runtime/Text/CharacterInfo.h"
#include "Runtime/Text/TextFormat.h"

class Texture;
class Texture2D;
namespace Nerra
{
    class Material;
}
struct FT_FaceRec_;

// Horizontal offsets for pairs of consecutive characters, kept in stored order (the text layout searches it
// as a sorted list). Stored as a "map".
struct KerningValues : std::vector<std::pair<std::pair<uint16_t, uint16_t>, float>>
{
};
template<>
struct SerializeTraits<KerningValues>
{
    static const char* GetTypeString() { return "map"; }
    static constexpr bool IsBasicType() { return false; }
    template<class TransferFunction>
    static void Transfer(KerningValues& data, TransferFunction& transfer) { transfer.TransferSTLStyleArray(data); }
};

// A family name and style bits (1 bold, 2 italic); ordered by family byte-wise, then by style.
struct FaceKey
{
    std::string family;
    int style = 0;
    bool operator<(const FaceKey& other) const
    {
        const int order = family.compare(other.family);
        return order != 0 ? order < 0 : style < other.style;
    }
};

// Counts the FreeType libraries made and released in this process: faces belong to the library of their generation.
unsigned GetFreeTypeLibraryGeneration();

// The faces a font has opened, by key; a null face is a file that could not be opened. The cache owns its
// faces and closes them all when destroyed; faces whose library was released already were closed with it.
class FaceCache
{
public:
    typedef std::map<FaceKey, FT_FaceRec_*, std::less<FaceKey>,
        STLAllocator<std::pair<const FaceKey, FT_FaceRec_*>, kMemFontId>> Map;
    FaceCache() = default;
    ~FaceCache();
    FaceCache(const FaceCache&) = delete;
    FaceCache& operator=(const FaceCache&) = delete;

    // For adding faces: an empty cache takes the current library's generation.
    Map& GetFaces()
    {
        if (m_Faces.empty())
            m_Generation = GetFreeTypeLibraryGeneration();
        return m_Faces;
    }
    const Map& GetFaces() const { return m_Faces; }

private:
    Map m_Faces;
    unsigned m_Generation = 0;
};

// A free corner of the dynamic glyph texture's packer; ordered by x + y, then x.
struct PackCorner
{
    int x = 0;
    int y = 0;
    bool operator<(const PackCorner& other) const
    {
        const int64_t a = int64_t(x) + y;
        const int64_t b = int64_t(other.x) + other.y;
        return a != b ? a < b : x < other.x;
    }
};

class Font : public NamedObject
{
public:
    static constexpr int kClassID = ClassID::Font;
    static constexpr int kDynamicFont = -2;
    static constexpr int kGlyphTableSize = 256;

    template<class T>
    using FontVector = std::vector<T, STLAllocator<T, kMemFontId>>;
    typedef FontVector<CharacterInfo> CharacterInfos;
    typedef FontVector<char> FontData;
    typedef FontVector<std::string> FontNames;
    typedef FontVector<PPtr<Font>> FallbackFonts;
    typedef std::set<PackCorner, std::less<PackCorner>, STLAllocator<PackCorner, kMemFontId>> PackCorners;

    explicit Font(MemoryLabel label);
    ~Font() override;
    int GetClassID() const override { return kClassID; }
    void Reset() override;
    void AwakeAfterLoad(int awakeMode) override;

    // The class's callbacks: the process's FreeType library and the operating system's font globals.
    static void InitializeClass();
    static void CleanupClass();

    bool IsDynamic() const { return m_ConvertCase == kDynamicFont; }

    // Family names: logs and changes nothing on a bitmap font; the same names in the same order change nothing;
    // otherwise the glyph texture is reset so that every glyph is rendered again.
    void SetFontNames(const std::vector<std::string>& names);
    float LineSpacingForSize(int size) const;
    float SizeForLineSpacing(float height) const;

    // Glyph lookups. A bitmap font given a size other than 0 or m_FontSize, or a style, logs and answers for
    // its own size without style.
    int MapCharacterCode(int code) const;
    void GetGlyphRects(int code, int size, unsigned style, Rectf& vert, Rectf& uv, bool& flipped) const;
    bool IsGlyphCached(int code, int size, unsigned style);
    bool HasCharacter(int code, int size, unsigned style);
    float GetAdvance(int code, int size, unsigned style) const;
    // Appends a new glyph to the list and indexes it.
    void StoreGlyph(const Rectf& uv, const Rectf& vert, float advance, int code, bool flipped, int size, int style);
    void RebuildGlyphTables();

    // The dynamic glyph cache. Requests the glyphs of a text (size 0: m_FontSize) with its rich-text changes;
    // true when every glyph is in the texture. A full texture is rebuilt with this frame's glyphs, then grown;
    // a rebuild drops the generated-text cache and calls the managed font's rebuild callback once.
    bool RequestGlyphs(const uint16_t* codes, int length, int size, unsigned style,
        const TextFormatChange* changes = nullptr, size_t changeCount = 0);
    // Empties the glyph list, (re)initialises and clears the texture, and restarts the packer in block 0.
    // A bitmap font answers true; false when the texture is missing, cannot be made, or would be larger
    // than the device takes (both sides then clamped to the limit, and the texture made anew at that size).
    bool ResetGlyphTexture();
    // Renders one glyph and places it (PlaceGlyph). A glyph whose padded box cannot fit the largest glyph
    // texture is refused before it is rendered: it is remembered (one warning), left out of the texture and
    // answers true, until the font's names or data change.
    bool AddGlyphToTexture(int code, int size, unsigned style);
    bool IsGlyphRefused(int code, int size, unsigned style) const;
    // The largest side the glyph texture may have: the device's maximum texture size, at most 4096.
    static unsigned GlyphTextureLimit();
    // Places a rendered coverage image (null: an empty glyph): rotated when wider than tall, packed, uploaded
    // and stored under the requested style. False when it fits in no block left.
    bool PlaceGlyph(const uint8_t* image, unsigned width, unsigned height, unsigned pitch, Rectf rect,
        float advance, int code, int size, unsigned style);
    // Doubles the shorter side (the height of a square) for the next reset.
    void GrowGlyphTexture(int largestSize);
    // The request's codes (sizes and styles -1: from the format stack), then every glyph stamped this frame.
    void CollectGlyphsUsedThisFrame(const uint16_t* codes, int length, dynamic_array<uint16_t>& outCodes,
        dynamic_array<int>& sizes, dynamic_array<int>& styles) const;
    void ResetPacker();
    // Drops the generated-text cache and calls the managed font's rebuild callback.
    void AnnounceGlyphTextureRebuilt();
    // The rectangle (block coordinates) lies inside the block and overlaps no placed one; touching is free.
    bool IsPackRegionFree(int x, int y, int width, int height) const;

    // Fields.
    int GetAsciiStartOffset() const { return m_AsciiStartOffset; }
    void SetAsciiStartOffset(int offset) { m_AsciiStartOffset = offset; }
    float GetKerning() const { return m_Kerning; }
    void SetKerning(float kerning) { m_Kerning = kerning; }
    float GetLineSpacing() const { return m_LineSpacing; }
    void SetLineSpacing(float spacing) { m_LineSpacing = spacing; }
    int GetCharacterSpacing() const { return m_CharacterSpacing; }
    void SetCharacterSpacing(int spacing) { m_CharacterSpacing = spacing; }
    int GetCharacterPadding() const { return m_CharacterPadding; }
    void SetCharacterPadding(int padding) { m_CharacterPadding = padding; }
    int GetConvertCase() const { return m_ConvertCase; }
    void SetConvertCase(int convertCase) { m_ConvertCase = convertCase; }
    Nerra::Material* GetMaterial() const;
    void SetMaterial(Nerra::Material* material);
    PPtr<Nerra::Material> GetMaterialReference() const { return m_DefaultMaterial; }
    void SetMaterialReference(PPtr<Nerra::Material> material) { m_DefaultMaterial = material; }
    Texture* GetTexture() const;
    void SetTexture(Texture* texture);
    // m_Texture when it is a Texture2D.
    Texture2D* GetGlyphTexture() const;
    PPtr<Texture> GetTextureReference() const { return m_Texture; }
    void SetTextureReference(PPtr<Texture> texture) { m_Texture = texture; }
    CharacterInfos& GetCharacterRects() { return m_CharacterRects; }
    const CharacterInfos& GetCharacterRects() const { return m_CharacterRects; }
    KerningValues& GetKerningValues() { return m_KerningValues; }
    const KerningValues& GetKerningValues() const { return m_KerningValues; }
    float GetPixelScale() const { return m_PixelScale; }
    void SetPixelScale(float scale) { m_PixelScale = scale; }
    FontData& GetFontData() { return m_FontData; }
    const FontData& GetFontData() const { return m_FontData; }
    int GetFontSize() const { return m_FontSize; }
    void SetFontSize(int size) { m_FontSize = size; }
    float GetAscent() const { return m_Ascent; }
    void SetAscent(float ascent) { m_Ascent = ascent; }
    unsigned GetDefaultStyle() const { return m_DefaultStyle; }
    void SetDefaultStyle(unsigned style) { m_DefaultStyle = style; }
    FontNames& GetFontNames() { return m_FontNames; }
    const FontNames& GetFontNames() const { return m_FontNames; }
    FallbackFonts& GetFallbackFonts() { return m_FallbackFonts; }
    const FallbackFonts& GetFallbackFonts() const { return m_FallbackFonts; }
    int GetFontRenderingMode() const { return m_FontRenderingMode; }
    void SetFontRenderingMode(int mode) { m_FontRenderingMode = mode; }

    // Run-time members.
    const CharacterInfos& GetGlyphTable() const { return m_GlyphTable; }
    size_t GetExtraGlyphCount() const { return m_ExtraGlyphs.size(); }
    const CharacterInfo& GetExtraGlyph(size_t i) const { return m_ExtraGlyphs[i].glyph; }
    FaceCache& GetFaceCache() { return m_FaceCache; }
    unsigned GetTextureWidth() const { return m_TextureWidth; }
    unsigned GetTextureHeight() const { return m_TextureHeight; }
    const PackCorners& GetPackCorners() const { return m_PackCorners; }
    const FontVector<RectInt>& GetPackedRects() const { return m_PackedRects; }
    unsigned GetPackBlockSize() const { return m_PackBlockSize; }
    unsigned GetPackBlockIndex() const { return m_PackBlockIndex; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    NERRA_DECLARE_OBJECT_TRANSFERS

private:
    // A glyph not in the direct table, with the position in m_CharacterRects it was copied from.
    struct ExtraGlyph
    {
        CharacterInfo glyph;
        size_t listPosition;
    };
    struct GlyphKey
    {
        uint32_t index;
        int size;
        unsigned style;
    };
    static bool KeyLess(const GlyphKey& a, const GlyphKey& b);

    // The lookup's common start: size normalised, the override rule, the code mapped.
    GlyphKey LookupKey(int code, int size, unsigned style) const;
    // The direct-table slot or the m_ExtraGlyphs copy for a key (null when the search finds nothing); the
    // list position it was copied from in listPosition (SIZE_MAX for an unfilled table slot).
    const CharacterInfo* FindGlyph(const GlyphKey& key, size_t& listPosition) const;
    const ExtraGlyph* FindExtraGlyph(const GlyphKey& key) const;
    int NormalizeSize(int size) const { return size == m_FontSize ? 0 : size; }
    void IndexGlyph(const CharacterInfo& entry, size_t listPosition);

    // The fields Reset sets hold the same values from construction, so that nothing is read indeterminate.
    int32_t m_AsciiStartOffset = 0;
    float m_Kerning = 1.0f;
    float m_LineSpacing = 0.1f;
    int32_t m_CharacterSpacing = 1;
    int32_t m_CharacterPadding = 0;
    int32_t m_ConvertCase = 0;
    PPtr<Nerra::Material> m_DefaultMaterial;
    CharacterInfos m_CharacterRects;
    PPtr<Texture> m_Texture;
    KerningValues m_KerningValues;
    float m_PixelScale = 0.1f;
    FontData m_FontData;
    int m_FontSize = 0;
    float m_Ascent = 0.0f;
    uint32_t m_DefaultStyle = 0;
    FontNames m_FontNames;
    FallbackFonts m_FallbackFonts;
    int32_t m_FontRenderingMode = 0;

    CharacterInfos m_GlyphTable;
    size_t m_GlyphTableSources[kGlyphTableSize];
    std::vector<ExtraGlyph> m_ExtraGlyphs;

    // Glyphs too large for the largest glyph texture, as (code, size, style), in key order.
    FontVector<GlyphKey> m_RefusedGlyphs;

    // The dynamic glyph texture's packer.
    unsigned m_TextureWidth = 256;
    unsigned m_TextureHeight = 256;
    PackCorners m_PackCorners;
    FontVector<RectInt> m_PackedRects;
    PackCorners::iterator m_PackCursor;
    unsigned m_PackBlockSize = 1;
    unsigned m_PackBlockIndex = 0;

    FaceCache m_FaceCache;
};

// A stored size truncated toward zero; a damaged value (not a number, beyond int) is clamped, never undefined.
inline int TruncateFontSize(float size)
{
    if (!(size == size))
        return 0;
    if (size >= 2147483648.0f)
        return 2147483647;
    if (size < -2147483648.0f)
        return -2147483647 - 1;
    return int(size);
}

// A dynamic font has a glyph for every code above 31, whatever its faces hold.
inline bool DynamicFontHasCharacter(int code) { return unsigned(code) > 31u; }
// Opens the font's embedded font file and registers its face.
void LoadFaceFromMemory(Font& font);

template<class TransferFunction>
void Font::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.SetVersion(4);
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
        transfer.Transfer(m_Texture, "m_Texture", kHideInEditorMask);
        m_FontSize = TruncateFontSize(float(m_FontSize));
        transfer.Transfer(m_FallbackFonts, "m_FallbackFonts", kHideInEditorMask);
    }
    else
    {
        transfer.Transfer(m_AsciiStartOffset, "m_AsciiStartOffset");
        transfer.Transfer(m_Kerning, "m_Kerning");
        transfer.Transfer(m_LineSpacing, "m_LineSpacing");
        transfer.Transfer(m_CharacterSpacing, "m_CharacterSpacing");
        transfer.Transfer(m_CharacterPadding, "m_CharacterPadding");
        transfer.Transfer(m_ConvertCase, "m_ConvertCase");
        transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
        if constexpr (TransferFunction::IsReading())
        {
            if (IsDynamic())
            {
                // A dynamic font's glyphs are a cache: stored ones are read and dropped.
                std::vector<CharacterInfo, STLAllocator<CharacterInfo, kMemTempAllocId>> stored;
                transfer.Transfer(stored, "m_CharacterRects");
            }
            else
                transfer.Transfer(m_CharacterRects, "m_CharacterRects");
        }
        else if constexpr (TransferFunction::IsWriting())
        {
            if (IsDynamic())
            {
                CharacterInfos none;
                transfer.Transfer(none, "m_CharacterRects");
            }
            else
                transfer.Transfer(m_CharacterRects, "m_CharacterRects");
        }
        else
            transfer.Transfer(m_CharacterRects, "m_CharacterRects");
        transfer.Transfer(m_Texture, "m_Texture", kHideInEditorMask);
        transfer.Transfer(m_KerningValues, "m_KerningValues", kHideInEditorMask);
        transfer.Transfer(m_PixelScale, "m_PixelScale", kHideInEditorMask);
        transfer.Align();
        transfer.Transfer(m_FontData, "m_FontData", kHideInEditorMask);
        transfer.Align();
        float fontSize = float(m_FontSize);
        transfer.Transfer(fontSize, "m_FontSize", kHideInEditorMask);
        // Truncated toward zero, also after writing.
        m_FontSize = TruncateFontSize(fontSize);
        transfer.Transfer(m_Ascent, "m_Ascent", kHideInEditorMask);
        transfer.Transfer(m_DefaultStyle, "m_DefaultStyle", kHideInEditorMask);
        transfer.Transfer(m_FontNames, "m_FontNames", kHideInEditorMask);
        transfer.Transfer(m_FallbackFonts, "m_FallbackFonts", kHideInEditorMask);
        transfer.Align();
        transfer.Transfer(m_FontRenderingMode, "m_FontRenderingMode");
    }
}

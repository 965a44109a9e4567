/*
 * Finds a face for a character and rasterises the glyph into 8-bit coverage. RenderGlyph asks
 * FindFaceForCharacter, which tries the font's own names and then the fallback families, each
 * through GetFaceWithCharacter and GetFaceForKey. A key that neither the font's cache nor its
 * fallback fonts' caches hold is looked up in the system face index, which BuildSystemFaceIndex
 * fills from the scanned font folders. LoadFaceFromMemory seeds a cache from embedded data, so
 * such a face comes before a system face of the same key. The globals and the index are made on
 * first use, and the conversion bitmap must be released while the FreeType library still exists.
 */
#include "Runtime/Text/FontFaces.h"

#include <cmath>
#include <new>
#include <set>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include FT_OUTLINE_H

#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Files/File.h"
#include "Runtime/Platform/Platform.h"
#include "Runtime/Serialize/ResourceManager.h"
#include "Runtime/Text/FreeTypeLibrary.h"
#include "Runtime/Text/SystemFontTable.h"
#include "Runtime/Utilities/Log.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
    // Builds the object by placement new in a labelled block, so it has to be released through
    // DeleteWithLabel with the same label and not by a plain delete.
    template<class T>
    T* NewWithLabel(MemoryLabel label)
    {
        return new (AllocateMemory(sizeof(T), label, 16)) T();
    }
    template<class T>
    void DeleteWithLabel(T* object, MemoryLabel label)
    {
        if (object == nullptr)
            return;
        // Placement new leaves the destructor call to this code; it must run before the block goes
        // back.
        object->~T();
        FreeMemory(object, label);
    }

    struct SystemFontGlobals
    {
        std::vector<std::string> fontDirectories;
        SystemFontTable table;
        // Empty means not yet filled; GetFallbackFamilyNames copies the constant list in on its
        // first call.
        std::vector<std::string> fallbackFamilies;
    };
    SystemFontGlobals* s_Globals = nullptr;
    SystemFaceIndex* s_FaceIndex = nullptr;
    // Shared by all glyphs that need conversion. RenderGlyph hands out a pointer into its buffer,
    // so the next conversion overwrites what a caller still holds.
    FT_Bitmap s_ConversionBitmap;
    bool s_ConversionBitmapMade = false;

    const char* const kFallbackFamilies[] = { "Arial", "Arial Unicode MS", "Microsoft Sans Serif", "Microsoft YaHei",
        "Gulim", "MS Gothic", "Hiragino Kaku Gothic ProN", "Heiti TC", "AppleGothic", ".LastResort", "LastResort",
        // The built-in face's family, for systems that have none of the above.
        "DejaVu Sans" };

    // FreeType's style flags (1 italic, 2 bold) as style bits (1 bold, 2 italic).
    int StyleBitsOfFlags(long flags)
    {
        // The two bits change places: FreeType's 1 (italic) becomes 2, its 2 (bold) becomes 1, and
        // both together stay 3. Any other flag is dropped.
        return ((flags & FT_STYLE_FLAG_BOLD) ? 1 : 0) | ((flags & FT_STYLE_FLAG_ITALIC) ? 2 : 0);
    }

    // The style names that let a later face take a key: "Book" is the regular weight's name in some families.
    bool IsCanonicalStyleName(const std::string& name, int style)
    {
        switch (style)
        {
            case 0: return name == "Regular" || name == "Book";
            case 1: return name == "Bold";
            case 2: return name == "Italic";
            case 3: return name == "Bold Italic";
            default: return false;
        }
    }

    SystemFontGlobals& Globals()
    {
        // Made on demand, so a call that comes before Font::InitializeClass works as well.
        if (s_Globals == nullptr)
            CreateSystemFontGlobals();
        return *s_Globals;
    }

    bool FaceHasCharacter(FT_Face face, unsigned character)
    {
        // Glyph index 0 is FreeType's answer for a character the face's character map lacks.
        return face != nullptr && FT_Get_Char_Index(face, character) != 0;
    }

    // Removes the first occurrence of word; true when there was one.
    bool RemoveFirst(std::string& name, const char* word)
    {
        const size_t at = name.find(word);
        if (at == std::string::npos)
            return false;
        name.erase(at, std::char_traits<char>::length(word));
        return true;
    }
}

void CreateSystemFontGlobals()
{
    if (s_Globals == nullptr)
        s_Globals = NewWithLabel<SystemFontGlobals>(kMemFont);
}

void DestroySystemFontGlobals()
{
    // References handed out by GetFallbackFamilyNames and GetSystemFontTable end here; the null
    // pointer lets Globals build a new set later.
    DeleteWithLabel(s_Globals, kMemFont);
    s_Globals = nullptr;
}

const std::vector<std::string>& GetFallbackFamilyNames()
{
    std::vector<std::string>& list = Globals().fallbackFamilies;
    if (list.empty())
        list.assign(std::begin(kFallbackFamilies), std::end(kFallbackFamilies));
    return list;
}

bool IsFontFileName(const std::string& path)
{
    // Only the last component is examined, so a dot in a folder's name cannot pass for an
    // extension.
    std::string extension = GetPathNameExtension(GetLastPathNameComponent(path));
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return extension == "ttf" || extension == "ttc" || extension == "otf" || extension == "dfont";
}

void GetSystemFontPaths(std::vector<std::string>& paths)
{
    paths.clear();
    std::vector<std::string>& folders = Globals().fontDirectories;
    GetSystemFontFolders(folders);
    for (const std::string& folder : folders)
    {
        // The order has an effect: BuildSystemFaceIndex keeps the first face of a key in most
        // cases, so folder order and the set's sorting decide which file that is.
        std::set<std::string> entries;
        if (!GetFolderContentsAtPath(folder, entries))
            continue;
        for (const std::string& entry : entries)
            if (IsFontFileName(entry))
                paths.push_back(entry);
    }
}

SystemFontTable& GetSystemFontTable()
{
    SystemFontTable& table = Globals().table;
    FillSystemFontTable(table, GetSystemVersionFlags(GetDeviceSystemVersion()));
    return table;
}

bool GetFontFileInfo(const std::string& path, std::string& family, std::string& styleName, int& styleFlags,
    int& faceFlags, int faceIndex, int& faceCount)
{
    // A file the table knows is answered from it, without opening the file.
    bool found = false;
    // The table is keyed by the bare file name: a path ending in "/Arial Bold.ttf" is looked up as
    // "Arial Bold".
    const std::string key = DeletePathNameExtension(GetLastPathNameComponent(path));
    // The lookup's result says whether the table settled the question, and found says whether the
    // face exists. A settled "no" is final and is not tried again through FreeType.
    if (LookupSystemFontTable(GetSystemFontTable(), key, family, styleName, styleFlags, faceFlags, faceIndex,
            faceCount, found))
        return found;
    return ReadFontFileInfo(path, family, styleName, styleFlags, faceFlags, faceIndex, faceCount);
}

bool ReadFontFileInfo(const std::string& path, std::string& family, std::string& styleName, int& styleFlags,
    int& faceFlags, int faceIndex, int& faceCount)
{
    FT_Library library = GetFontFreeTypeLibrary();
    if (library == nullptr)
        return false;
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), faceIndex, &face) != 0 || face == nullptr)
        return false;
    // Written before the family name is checked, so a nameless face still tells
    // BuildSystemFaceIndex how many faces the file has. When the open fails the count keeps the
    // caller's value.
    faceCount = int(face->num_faces);
    bool found = false;
    if (face->family_name != nullptr)
    {
        // The names belong to the face, so they are copied into the strings before FT_Done_Face
        // releases them.
        family = face->family_name;
        styleName = face->style_name != nullptr ? face->style_name : "";
        // FreeType keeps the number of a variable font's named instances in the upper half, so
        // only the low 16 bits are style flags.
        styleFlags = int(face->style_flags & 0xFFFF);
        faceFlags = int(face->face_flags);
        found = true;
    }
    FT_Done_Face(face);
    return found;
}

void BuildSystemFaceIndex()
{
    // The old index goes first, which ends any reference GetSystemFaceIndex returned earlier.
    DestroySystemFaceIndex();
    s_FaceIndex = NewWithLabel<SystemFaceIndex>(kMemFont);
    std::vector<std::string> paths;
    GetSystemFontPaths(paths);
    for (const std::string& path : paths)
    {
        // Starts at 1 so that face 0 is tried; that call then sets the real count. For a
        // collection of four faces j runs from 0 to 3, while a file that cannot be opened ends
        // after one attempt.
        int faceCount = 1;
        for (int j = 0; j < faceCount; ++j)
        {
            std::string family, styleName;
            int styleFlags = 0, faceFlags = 0;
            if (!GetFontFileInfo(path, family, styleName, styleFlags, faceFlags, j, faceCount) ||
                (faceFlags & FT_FACE_FLAG_SCALABLE) == 0)
                continue;
            const FaceKey key{ family, StyleBitsOfFlags(styleFlags) };
            auto found = s_FaceIndex->find(key);
            // Several faces can share a key, since weights such as Light carry no style flag. If
            // "Light" comes first it takes style 0, a later "Regular" replaces it, and a "Medium"
            // after that changes nothing. Among canonical names the last one stays.
            if (found == s_FaceIndex->end())
                s_FaceIndex->emplace(key, FaceLocation{ path, j });
            else if ((found->second.path != path || found->second.faceIndex != j) &&
                     IsCanonicalStyleName(styleName, key.style))
                found->second = FaceLocation{ path, j };
        }
    }
}

const SystemFaceIndex& GetSystemFaceIndex()
{
    // The first call scans the font folders and may open many files, so it is slow. An index that
    // turned out empty is still non-null and is not built again.
    if (s_FaceIndex == nullptr)
        BuildSystemFaceIndex();
    return *s_FaceIndex;
}

void DestroySystemFaceIndex()
{
    DeleteWithLabel(s_FaceIndex, kMemFont);
    s_FaceIndex = nullptr;
}

void ReleaseGlyphConversionBitmap()
{
    // FT_Bitmap_Done needs a bitmap that went through FT_Bitmap_Init and a living library.
    // Clearing the flag makes the next conversion initialise it anew.
    if (s_ConversionBitmapMade)
    {
        FT_Bitmap_Done(GetFontFreeTypeLibrary(), &s_ConversionBitmap);
        s_ConversionBitmapMade = false;
    }
}

// Embedded face.

void LoadFaceFromMemory(Font& font)
{
    // FreeType reads this memory in place and does not copy it, so the font's data must stay
    // unchanged for as long as the faces opened on it are in use.
    const Font::FontData& data = font.GetFontData();
    FT_Library library = GetFontFreeTypeLibrary();
    if (data.empty())
        return;
    FT_Face face = nullptr;
    if (library == nullptr ||
        FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(data.data()), FT_Long(data.size()), 0, &face) != 0)
    {
        ErrorString("Failed to load font from memory");
        return;
    }
    const std::string family = face->family_name != nullptr ? face->family_name : "Unreadeable font name.";
    Font::FontNames& names = font.GetFontNames();
    // At the front, the embedded family is the first one FindFaceForCharacter tries. The
    // comparison keeps a repeated load from adding the name again.
    if (names.empty() || names.front() != family)
        names.insert(names.begin(), family);
    const int style = StyleBitsOfFlags(face->style_flags);
    FaceCache::Map& faces = font.GetFaceCache().GetFaces();
    // The cache owns its faces, so a face that is replaced gets closed here. An entry may also be
    // null, left by a failed open in GetFaceForKey.
    auto store = [&faces](const FaceKey& key, FT_Face opened) {
        auto [at, inserted] = faces.emplace(key, opened);
        if (!inserted)
        {
            if (at->second != nullptr && at->second != opened)
                FT_Done_Face(at->second);
            at->second = opened;
        }
    };
    store(FaceKey{ family, style }, face);
    // A styled face also serves as the family's regular one. With bold data, an italic request
    // misses style 2 and then finds style 0 here instead of going on to other fonts. It is opened
    // a second time because FaceCache closes each entry, and a shared handle would be closed
    // twice.
    if (style != 0)
    {
        FT_Face regular = nullptr;
        if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(data.data()), FT_Long(data.size()), 0,
                &regular) == 0)
            store(FaceKey{ family, 0 }, regular);
    }
}

// Face selection.

FT_FaceRec_* GetFaceForKey(FaceCache& cache, const FaceKey& key, const Font::FallbackFonts& fallbacks)
{
    FaceCache::Map& faces = cache.GetFaces();
    auto own = faces.find(key);
    // A null entry is an answer too: it records a failed open, so the file is not tried again and
    // the fallbacks are not asked.
    if (own != faces.end())
        return own->second;
    for (const PPtr<Font>& reference : fallbacks)
    {
        Font* fallback = reference;
        if (fallback == nullptr)
            continue;
        // A face found here stays in the fallback's cache only. Copying it into this font's cache
        // would give it two owners that both close it.
        const FaceCache::Map& theirs = fallback->GetFaceCache().GetFaces();
        auto found = theirs.find(key);
        if (found != theirs.end())
            return found->second;
    }
    const SystemFaceIndex& index = GetSystemFaceIndex();
    auto located = index.find(key);
    if (located == index.end())
        return nullptr;
    // The entry exists before the open is tried, so a failure is remembered as null. A key absent
    // from the index leaves no entry and is looked up again next time.
    FT_Face& entry = faces[key];
    entry = nullptr;
    FT_Library library = GetFontFreeTypeLibrary();
    if (library == nullptr || FT_New_Face(library, located->second.path.c_str(), located->second.faceIndex, &entry) != 0)
        entry = nullptr;
    return entry;
}

FT_FaceRec_* GetFaceWithCharacter(FaceCache& cache, const FaceKey& key, const Font::FallbackFonts& fallbacks,
    unsigned character)
{
    FT_Face face = GetFaceForKey(cache, key, fallbacks);
    if (FaceHasCharacter(face, character))
        return face;
    // A style without a usable face falls back to the regular one, and RenderGlyph then imitates
    // what is missing. Bold italic (3) goes straight to 0, without trying bold or italic alone.
    if (key.style == 0)
        return nullptr;
    face = GetFaceForKey(cache, FaceKey{ key.family, 0 }, fallbacks);
    return FaceHasCharacter(face, character) ? face : nullptr;
}

FT_FaceRec_* FindFaceForCharacter(FaceCache& cache, const Font::FontNames& names, const Font::FallbackFonts& fallbacks,
    int style, unsigned character)
{
    for (const std::string& name : names)
    {
        if (FT_Face face = GetFaceWithCharacter(cache, FaceKey{ name, style }, fallbacks, character))
            return face;
        // A name may carry its style. "Arial Bold Italic" with style 0 is first tried as a family
        // of that name, then as "Arial" with style 3, and last as "Arial" with style 0.
        std::string shortened = name;
        int shortenedStyle = style;
        bool removed = false;
        if (RemoveFirst(shortened, " Bold"))
        {
            shortenedStyle |= 1;
            removed = true;
        }
        if (RemoveFirst(shortened, " Italic"))
        {
            shortenedStyle |= 2;
            removed = true;
        }
        if (removed)
            if (FT_Face face = GetFaceWithCharacter(cache, FaceKey{ shortened, shortenedStyle }, fallbacks, character))
                return face;
    }
    for (const std::string& family : GetFallbackFamilyNames())
        if (FT_Face face = GetFaceWithCharacter(cache, FaceKey{ family, style }, fallbacks, character))
            return face;
    return nullptr;
}

// Bits 16 to 19 of the flags carry the render mode, which RenderGlyph takes out again for
// FT_Render_Glyph. Only mode 2 sets them here, so it gives 1-bit glyphs and the others give grey
// ones.
int RenderingModeToLoadFlags(int mode)
{
    switch (mode)
    {
        case 0: return FT_LOAD_NO_HINTING;
        case 1: return FT_LOAD_DEFAULT;
        case 2: return FT_LOAD_TARGET_MONO;
        case 3: return FT_LOAD_NO_HINTING;
        default:
            ErrorString("Unknown font rendering mode.");
            return FT_LOAD_NO_HINTING;
    }
}

// Rasterisation.

const uint8_t* RenderGlyph(Font& font, unsigned& width, unsigned& height, unsigned& pitch, Rectf& rect,
    float& advance, unsigned character, int size, int style, int64_t largestSide, bool* tooLarge)
{
    if (tooLarge != nullptr)
        *tooLarge = false;
    if (size == 0)
        size = font.GetFontSize();
    FT_Face face = FindFaceForCharacter(font.GetFaceCache(), font.GetFontNames(), font.GetFallbackFonts(), style,
        character);
    if (face == nullptr)
    {
        // The second search keeps the requested names but uses the built-in font's cache and
        // fallbacks, so a system face opened during it belongs to the built-in font.
        Font* builtin = static_cast<Font*>(GetBuiltinResources().GetResource(ClassID::Font, "Arial.ttf"));
        if (builtin == nullptr)
            return nullptr;
        face = FindFaceForCharacter(builtin->GetFaceCache(), font.GetFontNames(), builtin->GetFallbackFonts(), style,
            character);
        if (face == nullptr)
            return nullptr;
    }

    // Only a style the face lacks is imitated. In 16.16 fixed point 0x14000 widens the glyph by
    // 1.25, and 0x4000 slants it by 0.25, moving a point 8 pixels up 2 pixels to the right.
    const int faceStyle = StyleBitsOfFlags(face->style_flags);
    FT_Matrix matrix;
    matrix.xx = (style & 1) && !(faceStyle & 1) ? 0x14000 : 0x10000;
    matrix.xy = (style & 2) && !(faceStyle & 2) ? 0x4000 : 0;
    matrix.yx = 0;
    matrix.yy = 0x10000;
    // The transform stays on the face, and one face serves several styles, so it is set for each
    // glyph even when it is the identity.
    FT_Set_Transform(face, &matrix, nullptr);
    // Sizes are in 1/64 point, and at 72 dpi a point is one pixel: size 20 passes 1280 and gives
    // 20 pixels per em.
    if (FT_Set_Char_Size(face, 0, FT_F26Dot6(int64_t(size) * 64), 72, 72) != 0)
        return nullptr;
    const FT_UInt glyphIndex = FT_Get_Char_Index(face, character);
    if (glyphIndex == 0)
        return nullptr;
    const int loadFlags = RenderingModeToLoadFlags(font.GetFontRenderingMode());
    if (FT_Load_Glyph(face, glyphIndex, loadFlags) != 0)
        return nullptr;
    FT_GlyphSlot slot = face->glyph;
    if (largestSide > 0 && slot->format == FT_GLYPH_FORMAT_OUTLINE)
    {
        // The bitmap's size from the outline's pixel-aligned box, before any pixel is made.
        FT_BBox box;
        FT_Outline_Get_CBox(&slot->outline, &box);
        // Box values are 1/64 pixel; the minimum rounds down and the maximum up. An xMin of -10
        // gives -1 and an xMax of 650 gives 11, so 12 columns.
        const int64_t columns = (int64_t(box.xMax + 63) >> 6) - (int64_t(box.xMin) >> 6);
        const int64_t rows = (int64_t(box.yMax + 63) >> 6) - (int64_t(box.yMin) >> 6);
        if (columns > largestSide || rows > largestSide)
        {
            if (tooLarge != nullptr)
                *tooLarge = true;
            return nullptr;
        }
    }
    if (slot->format != FT_GLYPH_FORMAT_BITMAP &&
        FT_Render_Glyph(slot, FT_Render_Mode((loadFlags >> 16) & 15)) != 0)
        return nullptr;

    const FT_Bitmap* bitmap = &slot->bitmap;
    if (bitmap->pixel_mode != FT_PIXEL_MODE_GRAY)
    {
        if (!s_ConversionBitmapMade)
        {
            FT_Bitmap_Init(&s_ConversionBitmap);
            s_ConversionBitmapMade = true;
        }
        if (FT_Bitmap_Convert(GetFontFreeTypeLibrary(), bitmap, &s_ConversionBitmap, 4) != 0)
            return nullptr;
        // Conversion leaves values from 0 to levels - 1, which are stretched to 0 to 255. A 1-bit
        // glyph has two levels, so its 1 becomes 255.
        const int levels = s_ConversionBitmap.num_grays;
        if (levels != 256 && levels > 1)
        {
            const size_t count = size_t(std::abs(s_ConversionBitmap.pitch)) * s_ConversionBitmap.rows;
            const float scale = 1.0f / float(levels - 1);
            for (size_t i = 0; i < count; ++i)
                s_ConversionBitmap.buffer[i] = uint8_t(float(s_ConversionBitmap.buffer[i]) * scale * 255.0f);
        }
        bitmap = &s_ConversionBitmap;
    }

    // The out-values are written from here on only, after the last step that can fail.
    width = bitmap->width;
    height = bitmap->rows;
    pitch = unsigned(bitmap->pitch);
    // The y axis points up, so the height is negative and the top is measured from the ascent.
    // With ascent 18, a bitmap top of 14 and 12 rows, the box runs from -4 down to -16.
    rect = Rectf(float(slot->bitmap_left), float(slot->bitmap_top) - font.GetAscent(), float(bitmap->width),
        -float(bitmap->rows));
    // The advance comes in 1/64 pixel and is rounded to whole pixels, halves upward: 672 is 10.5
    // and gives 11.
    advance = float(std::floor(double(slot->metrics.horiAdvance) / 64.0 + 0.5));
    return bitmap->width * bitmap->rows != 0 ? bitmap->buffer : nullptr;
}

#pragma once
// Face selection and glyph rasterisation for dynamic fonts, and the catalogue of the system's font files.
// Main thread only.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Text/Font.h"

// Where a face of the system lies: its file and its index inside the file.
struct FaceLocation
{
    std::string path;
    int faceIndex = 0;
};
typedef std::map<FaceKey, FaceLocation, std::less<FaceKey>,
    STLAllocator<std::pair<const FaceKey, FaceLocation>, kMemFontId>> SystemFaceIndex;

// The fallback families, in the order face selection tries them.
const std::vector<std::string>& GetFallbackFamilyNames();
// A font file's name: the extension ttf, ttc, otf or dfont in any letter case.
bool IsFontFileName(const std::string& path);
// The font files of the system's font folders (extensions ttf, ttc, otf, dfont in any case), folder by folder,
// each folder's entries in byte-wise order.
void GetSystemFontPaths(std::vector<std::string>& paths);
// One face of a font file: family, style name, FreeType's style flags (1 italic, 2 bold) and face flags
// (1 scalable), and the file's face count. False when the face cannot be read or has no family name.
bool GetFontFileInfo(const std::string& path, std::string& family, std::string& styleName, int& styleFlags,
    int& faceFlags, int faceIndex, int& faceCount);
// The same through FreeType alone, the table bypassed.
bool ReadFontFileInfo(const std::string& path, std::string& family, std::string& styleName, int& styleFlags,
    int& faceFlags, int faceIndex, int& faceCount);
// Catalogues the system's faces by family and style; the first scalable face of a key wins unless a later one
// carries the key's canonical style name.
void BuildSystemFaceIndex();
// The index, built on first use.
const SystemFaceIndex& GetSystemFaceIndex();

// The face for a key: the font's own cache, then its fallback fonts' caches, then the system's index (opened
// into the font's cache, a failed open kept as a null entry). Null when none.
FT_FaceRec_* GetFaceForKey(FaceCache& cache, const FaceKey& key, const Font::FallbackFonts& fallbacks);
FT_FaceRec_* GetFaceWithCharacter(FaceCache& cache, const FaceKey& key, const Font::FallbackFonts& fallbacks,
    unsigned character);
FT_FaceRec_* FindFaceForCharacter(FaceCache& cache, const Font::FontNames& names, const Font::FallbackFonts& fallbacks,
    int style, unsigned character);
// FreeType's load flags for a rendering mode; an unknown mode logs and answers mode 0's.
int RenderingModeToLoadFlags(int mode);

// Rasterises one glyph into 8-bit coverage: the bytes stay valid until the next glyph is rendered. Null for an
// empty bitmap (the out-values still written) or when no face draws the character (out-values untouched).
// With a largest side above 0, an outline whose bitmap would be wider or taller than that is not rasterised:
// null, with tooLarge set (and the out-values untouched).
const uint8_t* RenderGlyph(Font& font, unsigned& width, unsigned& height, unsigned& pitch, Rectf& rect,
    float& advance, unsigned character, int size, int style, int64_t largestSide = 0, bool* tooLarge = nullptr);

// The operating system's font globals, made and released by Font's class callbacks.
void CreateSystemFontGlobals();
void DestroySystemFontGlobals();
// Class clean-up: the shared conversion bitmap and the system face index.
void ReleaseGlyphConversionBitmap();
void DestroySystemFaceIndex();

/*
 * Holds constant font face rows for five ranges of system versions and serves them as a map from
 * file key to face index to entry. GetSystemVersionFlags turns a version text into bits,
 * FillSystemFontTable picks one row set by the highest bit, and InsertSystemFontRows stores it.
 * LookupSystemFontTable then answers from the map alone. Entries keep the rows' text pointers, so
 * the texts of rows added by other callers must outlive the table.
 */
#include "Runtime/Text/SystemFontTable.h"

#include <iterator>

#include "Runtime/Platform/Platform.h"

namespace
{
    // The rows known for whole files (faces from 0 without a gap); the other files of the system are
    // catalogued through FreeType.
#define NERRA_EVERY_SET_ROWS                                                \
    { "Arial", 0, "Arial", "Regular", 0, 0x859 },                           \
    { "ArialBold", 0, "Arial", "Bold", 2, 0x859 },                          \
    { "ArialItalic", 0, "Arial", "Italic", 1, 0x859 },                      \
    { "ArialBoldItalic", 0, "Arial", "Bold Italic", 3, 0x859 },             \
    { "GeezaProBold", 0, "Geeza Pro", "Bold", 0, 0x819 },                   \
    { "Fallback", 0, ".PhoneFallback", "Regular", 0, 0x819 },               \
    { "LastResort", 0, ".LastResort", "Regular", 0, 0x819 }

    // The macro ends without a comma, so each set writes one after it. The eight faces of
    // _H_Helvetica share a file key and differ by face index.
    const SystemFontRow kRowSet1[] = {
        NERRA_EVERY_SET_ROWS,
        { "AppleGothic", 0, "AppleGothic", "Regular", 0, 0x839 },
        { "HiraginoKakuGothicProNW3", 0, "Hiragino Kaku Gothic ProN", "W3", 0, 0x39 },
        { "_PO_AcademyEngraved", 0, "Academy Engraved LET", "Plain", 0, 0x819 },
        { "_H_Helvetica", 0, "Helvetica", "Regular", 0, 0x819 },
        { "_H_Helvetica", 1, "Helvetica", "Bold", 2, 0x819 },
        { "_H_Helvetica", 2, "Helvetica", "Oblique", 1, 0x819 },
        { "_H_Helvetica", 3, "Helvetica", "Bold Oblique", 3, 0x819 },
        { "_H_Helvetica", 4, "Helvetica", "Light", 0, 0x859 },
        { "_H_Helvetica", 5, "Helvetica", "Light Oblique", 1, 0x859 },
        { "_H_Helvetica", 6, ".Helvetica Light", "Regular", 0, 0x859 },
        { "_H_Helvetica", 7, ".Helvetica Light", "Oblique", 1, 0x859 },
    };
    // The sets stay separate because one key can carry different flags: AppleGothic has 0x839 in
    // the first set and 0x219 from here on.
    const SystemFontRow kRowSet2[] = {
        NERRA_EVERY_SET_ROWS,
        { "AppleGothic", 0, "AppleGothic", "Regular", 0, 0x219 },
        { "HiraginoKakuGothicProNW3", 0, "Hiragino Kaku Gothic ProN", "W3", 0, 0x39 },
        { "AcademyEngraved", 0, "Academy Engraved LET", "Plain", 0, 0x819 },
    };
    const SystemFontRow kRowSet3[] = {
        NERRA_EVERY_SET_ROWS,
        { "AppleGothic", 0, "AppleGothic", "Regular", 0, 0x219 },
        { "HiraginoKakuGothicProNW3", 0, "Hiragino Kaku Gothic ProN", "W3", 0, 0x39 },
        { "AcademyEngraved", 0, "Academy Engraved LET", "Plain", 0, 0x819 },
    };
    const SystemFontRow kRowSet4[] = {
        NERRA_EVERY_SET_ROWS,
        { "AppleGothic", 0, "AppleGothic", "Regular", 0, 0x219 },
        { "AcademyEngraved", 0, "Academy Engraved LET", "Plain", 0, 0x819 },
        { "STHeiti-UltraLight", 0, ".HeitiUI TC", "Ultra Light", 0, 0x839 },
    };
    const SystemFontRow kRowSet5[] = {
        NERRA_EVERY_SET_ROWS,
        { "AppleGothic", 0, "AppleGothic", "Regular", 0, 0x219 },
        { "AcademyEngraved", 0, "Academy Engraved LET", "Plain", 0, 0x819 },
        { "STHeiti-UltraLight", 0, ".HeitiUI TC", "Ultra Light", 0, 0x83b },
        { "Kohinoor", 0, "Kohinoor Devanagari", "Book", 0, 0x259 },
    };
#undef NERRA_EVERY_SET_ROWS
}

int GetSystemVersionFlags(const char* version)
{
    // Bound i sets bit i, so this order must match SystemVersionFlags.
    const char* const bounds[] = { "4.2", "5.0", "6.0", "7.0", "8.0" };
    int flags = 0;
    // The bits add up: "6.1" reaches 4.2, 5.0 and 6.0 and gives 1 + 2 + 4 = 7. A null version
    // gives 0.
    for (int i = 0; i < 5; ++i)
        if (version != nullptr && CompareVersionNumeric(version, bounds[i]) >= 0)
            flags |= 1 << i;
    return flags;
}

void InsertSystemFontRows(SystemFontTable& table, const SystemFontRow* rows, size_t count)
{
    // The index operator creates a file's map on its first face; a row whose key and face are
    // already present replaces the earlier one.
    for (size_t i = 0; i < count; ++i)
        table[rows[i].fileKey][rows[i].faceIndex] =
            SystemFontEntry{ rows[i].family, rows[i].style, rows[i].styleFlags, rows[i].faceFlags };
}

void FillSystemFontTable(SystemFontTable& table, int versionFlags)
{
    if (!table.empty())
        return;
    // A newer system also has the older bits, so the newest is tested first. With flags 15,
    // testing 4.2 first would choose kRowSet1 instead of kRowSet4.
    if (versionFlags & kSystemVersion8_0)
        InsertSystemFontRows(table, kRowSet5, std::size(kRowSet5));
    else if (versionFlags & kSystemVersion7_0)
        InsertSystemFontRows(table, kRowSet4, std::size(kRowSet4));
    else if (versionFlags & kSystemVersion6_0)
        InsertSystemFontRows(table, kRowSet3, std::size(kRowSet3));
    else if (versionFlags & kSystemVersion5_0)
        InsertSystemFontRows(table, kRowSet2, std::size(kRowSet2));
    else if (versionFlags & kSystemVersion4_2)
        InsertSystemFontRows(table, kRowSet1, std::size(kRowSet1));
}

bool LookupSystemFontTable(SystemFontTable& table, const std::string& fileKey, std::string& family,
    std::string& styleName, int& styleFlags, int& faceFlags, int faceIndex, int& faceCount, bool& found)
{
    // The index operator would add an empty entry for an unknown file; find leaves the table as it
    // is.
    auto file = table.find(fileKey);
    if (file == table.end() || file->second.empty())
        return false;
    // The map is ordered by face index, so the last key plus one is the count, 7 + 1 = 8 for
    // _H_Helvetica. This holds only while faces run from 0 without a gap.
    faceCount = file->second.rbegin()->first + 1;
    auto face = file->second.find(faceIndex);
    // For a missing face the call still returns true, and the family, style and flag outputs keep
    // their old values.
    found = face != file->second.end();
    if (found)
    {
        family = face->second.family;
        styleName = face->second.style;
        styleFlags = face->second.styleFlags;
        faceFlags = face->second.faceFlags;
    }
    return true;
}

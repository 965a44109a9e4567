#pragma once
// What FreeType reports about the system's own font files, built into the program per range of system versions,
// so that the font catalogue opens only the files it does not know. Main thread only.

#include <cstdint>
#include <map>
#include <string>

#include "Runtime/Allocator/STLAllocator.h"

// One face of a file as FreeType reports it; the texts are constants (or outlive the table) and are referenced.
struct SystemFontRow
{
    const char* fileKey;   // the file name without folder and extension
    int faceIndex;
    const char* family;
    const char* style;
    int styleFlags;        // FreeType's: 1 italic, 2 bold
    int faceFlags;
};

struct SystemFontEntry
{
    const char* family;
    const char* style;
    int styleFlags;
    int faceFlags;
};

typedef std::map<int, SystemFontEntry, std::less<int>, STLAllocator<std::pair<const int, SystemFontEntry>, kMemFontId>>
    SystemFontFaces;
typedef std::map<std::string, SystemFontFaces, std::less<std::string>,
    STLAllocator<std::pair<const std::string, SystemFontFaces>, kMemFontId>> SystemFontTable;

// The system version flags of the row sets: bit 0 at least 4.2, bit 1 at least 5.0, bit 2 at least 6.0, bit 3 at
// least 7.0, bit 4 at least 8.0 (numeric comparisons of the version text).
enum SystemVersionFlags
{
    kSystemVersion4_2 = 1,
    kSystemVersion5_0 = 2,
    kSystemVersion6_0 = 4,
    kSystemVersion7_0 = 8,
    kSystemVersion8_0 = 16
};
int GetSystemVersionFlags(const char* version);

// Fills the table once with the row set the flags choose (none below 4.2); a table with rows is kept.
void FillSystemFontTable(SystemFontTable& table, int versionFlags);
// Adds rows under their file keys and face indices.
void InsertSystemFontRows(SystemFontTable& table, const SystemFontRow* rows, size_t count);
// False (nothing written) for a file the table does not know; else the face count and, when the file has the face,
// its row with found true.
bool LookupSystemFontTable(SystemFontTable& table, const std::string& fileKey, std::string& family,
    std::string& styleName, int& styleFlags, int& faceFlags, int faceIndex, int& faceCount, bool& found);

// The table of the font globals, filled on first use for the running system's version.
SystemFontTable& GetSystemFontTable();

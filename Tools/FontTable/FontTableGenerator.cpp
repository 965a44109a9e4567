/*
 * Turns a folder of fonts into C++ source for a table, in two independent steps. GenerateFontRows
 * reads one row per face from the files, and WriteFontRowSource formats such rows as an array
 * definition, passing each string through Quoted. Neither step reports an error: a folder that
 * cannot be listed simply gives no rows.
 */
#include "Tools/FontTable/FontTableGenerator.h"

#include <cstdio>
#include <set>

#include "Runtime/Files/File.h"
#include "Runtime/Text/FontFaces.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
    std::string Quoted(const std::string& text)
    {
        std::string out = "\"";
        for (unsigned char c : text)
        {
            if (c == '"' || c == '\\')
                out += '\\';
            if (c < 0x20 || c >= 0x7F)
            {
                char escaped[8];
                // Three octal digits are the longest such escape, so a digit that follows in the
                // text is not absorbed: a newline before "7" becomes \0127.
                std::snprintf(escaped, sizeof(escaped), "\\%03o", c);
                out += escaped;
            }
            else
                out += char(c);
        }
        return out + "\"";
    }
}

std::vector<GeneratedFontRow> GenerateFontRows(const std::string& folder)
{
    std::vector<GeneratedFontRow> rows;
    std::set<std::string> entries;
    if (!GetFolderContentsAtPath(folder, entries))
        return rows;
    for (const std::string& path : entries)
    {
        if (!IsFontFileName(path))
            continue;
        // Starts at one so that face 0 is tried before the file's own count is known.
        int faceCount = 1;
        for (int j = 0; j < faceCount; ++j)
        {
            GeneratedFontRow row;
            row.fileKey = DeletePathNameExtension(GetLastPathNameComponent(path));
            row.faceIndex = j;
            if (ReadFontFileInfo(path, row.family, row.style, row.styleFlags, row.faceFlags, j, faceCount))
                rows.push_back(row);
        }
    }
    return rows;
}

std::string WriteFontRowSource(const std::vector<GeneratedFontRow>& rows, const std::string& name)
{
    std::string source = "// Generated from a font folder through FreeType.\n#include \"Runtime/Text/SystemFontTable.h\"\n\n";
    source += "const SystemFontRow " + name + "[] = {\n";
    // Holds only the two numbers and their punctuation; strings of unbounded length are appended
    // outside it.
    char flags[64];
    for (const GeneratedFontRow& row : rows)
    {
        std::snprintf(flags, sizeof(flags), ", %d, 0x%x },\n", row.styleFlags, unsigned(row.faceFlags));
        source += "    { " + Quoted(row.fileKey) + ", " + std::to_string(row.faceIndex) + ", " + Quoted(row.family) +
                  ", " + Quoted(row.style) + flags;
    }
    return source + "};\n";
}

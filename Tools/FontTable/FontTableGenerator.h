#pragma once
// Generates system font table rows from a folder of font files through the catalogue's FreeType path, and writes
// them as a row-set source. The rows serve tests and benchmarks: the shipped rows are those of the engine.

#include <string>
#include <vector>

struct GeneratedFontRow
{
    std::string fileKey;
    int faceIndex = 0;
    std::string family;
    std::string style;
    int styleFlags = 0;
    int faceFlags = 0;
};

// Every readable face of the folder's font files (the catalogue's extensions, one level deep, byte-wise order);
// needs the font class initialised.
std::vector<GeneratedFontRow> GenerateFontRows(const std::string& folder);
// A C++ source defining `const SystemFontRow <name>[]` with the rows.
std::string WriteFontRowSource(const std::vector<GeneratedFontRow>& rows, const std::string& name);

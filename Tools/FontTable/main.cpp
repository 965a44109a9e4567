// nerra-fonttable <folder> <array name>: prints a system font row-set source for the folder's font files.
#include <cstdio>

#include "Runtime/BaseClasses/ClassList/RegisterAllClasses.h"
#include "Runtime/BaseClasses/ObjectModelRuntime.h"
#include "Runtime/Text/Font.h"
#include "Tools/FontTable/FontTableGenerator.h"

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: nerra-fonttable <font folder> <array name>\n");
        return 2;
    }
    InitializeObjectModelRuntime();
    RegisterAllClasses();
    Font::InitializeClass();
    const std::vector<GeneratedFontRow> rows = GenerateFontRows(argv[1]);
    std::fputs(WriteFontRowSource(rows, argv[2]).c_str(), stdout);
    Font::CleanupClass();
    return rows.empty() ? 1 : 0;
}

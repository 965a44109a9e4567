// Cataloguing the system's fonts: BuildSystemFaceIndex over 12 font files whose rows the system font table holds
// (rows generated from the same files) against the same folder with none of them in the table (each file opened
// through FreeType), in the same run. The counter "opening_over_table" is the opening time over ours.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Benchmarks/Common/BenchTiming.h"
#include "Benchmarks/Common/BenchObjectModel.h"
#include "Runtime/Files/File.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontFaces.h"
#include "Runtime/Text/SystemFontTable.h"
#include "Tools/FontTable/FontTableGenerator.h"

namespace
{
    // Copies the fonts into a private folder, generates table rows from those copies, then times
    // two builds of the index that differ in whether the table holds the rows.
    void BM_BuildSystemFaceIndex(benchmark::State& state)
    {
        EnsureBenchGameObjectModel();
        char pattern[] = "/tmp/nerra-font-bench-XXXXXX";
        // mkdtemp writes the finished name into its argument, so the pattern has to be a writable
        // array and not a literal.
        const std::string root = mkdtemp(pattern);
        const std::string folder = root + "/fonts";
        CreateDirectoryRecursive(folder);
        const char* const files[] = { "DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-BoldOblique.ttf",
            "DejaVuSans-ExtraLight.ttf", "DejaVuSans-Oblique.ttf", "DejaVuSansCondensed.ttf", "DejaVuSansMono.ttf",
            "DejaVuSansMono-Bold.ttf", "DejaVuSerif.ttf", "DejaVuSerif-Bold.ttf", "DejaVuSerif-Italic.ttf",
            "DejaVuSerifCondensed.ttf" };
        for (const char* file : files)
        {
            std::ifstream in(std::string("/usr/share/fonts/truetype/dejavu/") + file, std::ios::binary);
            std::ofstream out(folder + "/" + file, std::ios::binary);
            out << in.rdbuf();
        }
        // Fonts are looked up in the fonts subfolder of an XDG data directory, which is why the
        // copies sit in root/fonts. The variable stays set for the process after the benchmark.
        setenv("XDG_DATA_DIRS", root.c_str(), 1);
        const std::vector<GeneratedFontRow> generated = GenerateFontRows(folder);
        std::vector<SystemFontRow> rows;
        // The rows borrow the strings' characters, so generated has to outlive them and stay
        // unchanged.
        for (const GeneratedFontRow& row : generated)
            rows.push_back({ row.fileKey.c_str(), row.faceIndex, row.family.c_str(), row.style.c_str(), row.styleFlags,
                row.faceFlags });
        SystemFontTable& table = GetSystemFontTable();
        size_t entries = 0;
        // Both sides put the table into the state they need before building, so neither depends on
        // which ran last. That insertion or erasure is part of the measured time.
        NerraBench::CompareInBlocks(state, 1, 1.0, "index", "opening_over_table",
            [&] {
                InsertSystemFontRows(table, rows.data(), rows.size());
                BuildSystemFaceIndex();
                entries += GetSystemFaceIndex().size();
            },
            [&] {
                for (const SystemFontRow& row : rows)
                    table.erase(row.fileKey);
                BuildSystemFaceIndex();
                entries += GetSystemFaceIndex().size();
            });
        benchmark::DoNotOptimize(entries);
        // Counts the names in the list, 12, not the rows generated from them.
        state.counters["files"] = double(std::size(files));
        DeleteFileOrDirectory(root);
    }
}

BENCHMARK(BM_BuildSystemFaceIndex)->Unit(benchmark::kMicrosecond);

// The system font table: the row set by system version, lookups, and rows generated from a font folder matching
// what the catalogue reads through FreeType.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontFaces.h"
#include "Runtime/Text/SystemFontTable.h"
#include "Tests/Common/ObjectModelTestSupport.h"
#include "Tests/Common/TestSupport.h"
#include "Tools/FontTable/FontTableGenerator.h"

namespace
{
    // The defaults are sentinels no row is expected to hold ("-" and -1), so a test can tell an
    // output the lookup wrote from one it left alone.
    struct Looked
    {
        bool known = false;
        bool found = false;
        int faceCount = -1;
        std::string family = "-", style = "-";
        int styleFlags = -1, faceFlags = -1;
    };

    // Every call starts from fresh sentinels, so nothing carries over between lookups. The return
    // value says whether the key has rows, while found says whether the asked face is among them.
    Looked Lookup(SystemFontTable& table, const char* key, int face)
    {
        Looked l;
        l.known = LookupSystemFontTable(table, key, l.family, l.style, l.styleFlags, l.faceFlags, face, l.faceCount,
            l.found);
        return l;
    }
}

TEST(SystemFontTable, TheRowSetFollowsTheSystemVersion)
{
    // The flags are cumulative bits: 4.3 sets the lowest, 6.1 gives 7 (three bits), 7.0 gives 15
    // and 10.2 gives 31. As text "10.2" would sort before "4.3".
    EXPECT_EQ(GetSystemVersionFlags("4.1.9"), 0);
    EXPECT_EQ(GetSystemVersionFlags("4.3"), 1);
    EXPECT_EQ(GetSystemVersionFlags("6.1"), 7);
    EXPECT_EQ(GetSystemVersionFlags("7.0"), 15);
    EXPECT_EQ(GetSystemVersionFlags("10.2"), 31) << "numeric, not textual";
    EXPECT_EQ(GetSystemVersionFlags("6.1.0-13-amd64"), 7);

    SystemFontTable old;
    FillSystemFontTable(old, GetSystemVersionFlags("4.3"));
    // Eight faces are numbered 0 to 7, so face 6 exists and face 8 below lies past the end. The
    // count is reported in both cases.
    Looked helvetica = Lookup(old, "_H_Helvetica", 6);
    EXPECT_TRUE(helvetica.known && helvetica.found);
    EXPECT_EQ(helvetica.faceCount, 8);
    EXPECT_EQ(helvetica.family, ".Helvetica Light");
    EXPECT_EQ(helvetica.style, "Regular");
    EXPECT_EQ(helvetica.styleFlags, 0);
    EXPECT_EQ(helvetica.faceFlags, 0x859);
    Looked beyond = Lookup(old, "_H_Helvetica", 8);
    EXPECT_TRUE(beyond.known);
    EXPECT_FALSE(beyond.found);
    EXPECT_EQ(beyond.faceCount, 8);
    EXPECT_EQ(beyond.family, "-") << "nothing else written";
    EXPECT_EQ(Lookup(old, "AppleGothic", 0).faceFlags, 0x839);
    EXPECT_TRUE(Lookup(old, "_PO_AcademyEngraved", 0).found);
    // The older row set knows this font only with the "_PO_" prefix, and the newer one only
    // without it.
    EXPECT_FALSE(Lookup(old, "AcademyEngraved", 0).known);
    EXPECT_EQ(Lookup(old, "ArialBold", 0).styleFlags, 2);
    // A second fill leaves a table that already has rows as it is, even with other flags:
    // AppleGothic keeps 0x839 instead of taking the 0x219 of 6.1.
    const size_t rows = old.size();
    FillSystemFontTable(old, GetSystemVersionFlags("6.1"));
    EXPECT_EQ(old.size(), rows) << "filled once";
    EXPECT_EQ(Lookup(old, "AppleGothic", 0).faceFlags, 0x839);

    SystemFontTable newer;
    FillSystemFontTable(newer, GetSystemVersionFlags("6.1"));
    EXPECT_EQ(Lookup(newer, "AppleGothic", 0).faceFlags, 0x219);
    EXPECT_FALSE(Lookup(newer, "_PO_AcademyEngraved", 0).known);
    EXPECT_TRUE(Lookup(newer, "AcademyEngraved", 0).found);
    Looked missing = Lookup(newer, "NotAFont", 0);
    EXPECT_FALSE(missing.known);
    // An unknown key leaves even the face count unwritten, unlike a known key with a face out of
    // range.
    EXPECT_EQ(missing.faceCount, -1);

    SystemFontTable none;
    FillSystemFontTable(none, GetSystemVersionFlags("4.1"));
    EXPECT_TRUE(none.empty());
    EXPECT_FALSE(Lookup(none, "Arial", 0).known);
}

TEST(SystemFontTable, GeneratedRowsEqualWhatTheCatalogueReadsAndAreAnsweredWithoutTheFiles)
{
    NerraTest::EnsureObjectModel();
    Font::InitializeClass();
    const std::string folder = "/usr/share/fonts/truetype/dejavu";
    const std::vector<GeneratedFontRow> rows = GenerateFontRows(folder);
    // Without this bound an empty folder would let the loop below pass without comparing anything.
    ASSERT_GE(rows.size(), 6u);
    for (const GeneratedFontRow& row : rows)
    {
        std::string family, style;
        int styleFlags = 0, faceFlags = 0, faceCount = 0;
        // The key is the file name without folder and extension, so the path is put together again
        // here.
        ASSERT_TRUE(ReadFontFileInfo(folder + "/" + row.fileKey + ".ttf", family, style, styleFlags, faceFlags,
            row.faceIndex, faceCount));
        EXPECT_EQ(family, row.family);
        EXPECT_EQ(style, row.style);
        EXPECT_EQ(styleFlags, row.styleFlags);
        EXPECT_EQ(faceFlags, row.faceFlags);
    }
    const std::string source = WriteFontRowSource(rows, "kDejaVuRows");
    EXPECT_NE(source.find("const SystemFontRow kDejaVuRows[] = {"), std::string::npos);
    // The expected text stops after "0x", which leaves the digits of the face flags open.
    EXPECT_NE(source.find("{ \"DejaVuSans-Bold\", 0, \"DejaVu Sans\", \"Bold\", 2, 0x"), std::string::npos) << source;

    // In the table, a known file is answered from its rows, even when the file at the path is something else.
    std::vector<SystemFontRow> tableRows;
    // The row pointers lead into the strings of rows, which is const and lives to the end of the
    // test, so they stay valid for the lookups below.
    for (const GeneratedFontRow& row : rows)
        tableRows.push_back({ row.fileKey.c_str(), row.faceIndex, row.family.c_str(), row.style.c_str(),
            row.styleFlags, row.faceFlags });
    InsertSystemFontRows(GetSystemFontTable(), tableRows.data(), tableRows.size());
    NerraTest::TemporaryFolder other;
    std::string family, style;
    int styleFlags = 0, faceFlags = 0, faceCount = 0;
    // Nothing was written to this folder and the extension differs too, so only the key
    // "DejaVuSans-Bold" can lead to the answer.
    EXPECT_TRUE(GetFontFileInfo(other.Join("DejaVuSans-Bold.otf"), family, style, styleFlags, faceFlags, 0, faceCount));
    EXPECT_EQ(family, "DejaVu Sans");
    EXPECT_EQ(styleFlags, 2);
    EXPECT_EQ(faceCount, 1);
    // The font has one face, so face 1 fails although the key is known.
    EXPECT_FALSE(GetFontFileInfo(other.Join("DejaVuSans-Bold.otf"), family, style, styleFlags, faceFlags, 1, faceCount));
    Font::CleanupClass();
}

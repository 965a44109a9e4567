// Dynamic font faces: the embedded face, the catalogue of the system's fonts under XDG_DATA_DIRS, face selection
// by family, style and character, and glyph rasterisation checked against the test's own FreeType calls.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Files/File.h"
#include "Runtime/Serialize/ResourceManager.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontFaces.h"
#include "Runtime/Text/FreeTypeLibrary.h"
#include "Runtime/Textures/Texture.h"
#include "Tests/Common/ObjectModelTestSupport.h"
#include "Tests/Common/SerializedFileTestSupport.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/Text/BuiltinFontTestSupport.h"
#include "Tests/Runtime/Text/FreeTypeReference.h"
#include "Tools/SampleData/SampleDataWriter.h"

namespace
{
    using NerraTest::LogCapture;
    using NerraTest::ScopedEnvironment;
    using NerraTest::TemporaryFolder;
    using NerraTest::Expected;
    using NerraTest::RenderOurselves;

    // Wakes dynamic fonts from embedded data or from names alone, renders glyphs and compares
    // size, advance and pixels with images the tests make through FreeType themselves. The
    // installed DejaVu files feed both sides, either directly or as copies in a temporary font
    // tree. XDG_DATA_DIRS decides which system fonts are found, and since the index of them is
    // built once and kept, a test sets the variable before its first font or lookup. The fixture
    // owns the fonts and releases them before the font class is cleaned up. A derived fixture adds
    // the built-in font, which serves fonts that have no face of their own.
    const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/";

    // A file that cannot be opened gives an empty vector, not an error.
    std::vector<char> ReadFileBytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // The output stream is flushed and closed on return, so the copy is complete when the caller
    // goes on.
    void CopyFile(const std::string& from, const std::string& to)
    {
        const std::vector<char> bytes = ReadFileBytes(from);
        std::ofstream out(to, std::ios::binary);
        out.write(bytes.data(), std::streamsize(bytes.size()));
    }

    // Packs the rows without their padding, so images of different pitch can be compared. With
    // width 3 and pitch 4, row 1 starts at byte 4 and byte 3 is dropped.
    std::vector<uint8_t> Pixels(const uint8_t* bytes, unsigned width, unsigned rows, unsigned pitch)
    {
        std::vector<uint8_t> pixels;
        for (unsigned y = 0; y < rows; ++y)
            for (unsigned x = 0; x < width; ++x)
                pixels.push_back(bytes[size_t(y) * pitch + x]);
        return pixels;
    }

    class FontFacesTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            NerraTest::EnsureObjectModel();
            Font::InitializeClass();
            // A fatal failure in SetUp keeps the test body from running without a FreeType
            // library.
            ASSERT_NE(GetFontFreeTypeLibrary(), nullptr);
        }
        void TearDown() override
        {
            // The fonts hold opened faces, so they go before the class-wide state is taken down.
            m_Fonts.clear();
            Font::CleanupClass();
        }

        // A dynamic font, awake; embedded data from a file when one is given.
        Font& MakeDynamicFont(const std::string& file, std::vector<std::string> names, int size = 32)
        {
            m_Fonts.push_back(NerraTest::MakeObject<Font>());
            // Refers to the font and not to the vector's slot, so it stays valid when later fonts
            // make the vector grow.
            Font& font = *m_Fonts.back();
            font.Reset();
            font.SetConvertCase(Font::kDynamicFont);
            font.SetFontSize(size);
            if (!file.empty())
            {
                const std::vector<char> bytes = ReadFileBytes(file);
                font.GetFontData().assign(bytes.begin(), bytes.end());
            }
            font.GetFontNames().assign(names.begin(), names.end());
            // Comes last because waking reads the fields set above: it opens the embedded face and
            // may put that face's family in front of the names.
            font.AwakeAfterLoad(3);
            return font;
        }

        // A font tree of nested DejaVu copies under XDG_DATA_DIRS.
        void MakeFontTree(const TemporaryFolder& folder)
        {
            const std::string fonts = folder.Join("share/fonts");
            ASSERT_TRUE(CreateDirectoryRecursive(fonts + "/truetype/sans/bold"));
            ASSERT_TRUE(CreateDirectoryRecursive(fonts + "/other"));
            CopyFile(kDejaVu + "DejaVuSans.ttf", fonts + "/truetype/sans/DejaVuSans.ttf");
            // Adds a path to the catalogue but no key of its own: the index test expects the
            // regular file under DejaVu Sans, style 0.
            CopyFile(kDejaVu + "DejaVuSans-ExtraLight.ttf", fonts + "/truetype/sans/DejaVuSans-ExtraLight.ttf");
            CopyFile(kDejaVu + "DejaVuSans-Oblique.ttf", fonts + "/truetype/sans/DejaVuSans-Oblique.ttf");
            CopyFile(kDejaVu + "DejaVuSans-Bold.ttf", fonts + "/truetype/sans/bold/DejaVuSans-Bold.ttf");
            CopyFile(kDejaVu + "DejaVuSans-BoldOblique.ttf", fonts + "/truetype/sans/bold/DejaVuSans-BoldOblique.ttf");
            // The upper-case extension must still count as a font, while the real font named .txt
            // below must be passed over.
            CopyFile(kDejaVu + "DejaVuSerif.ttf", fonts + "/other/SERIF.TTF");
            CopyFile(kDejaVu + "DejaVuSansMono.ttf", fonts + "/other/Mono.txt");
            // Cut and damaged font files contribute nothing.
            const std::vector<char> bytes = ReadFileBytes(kDejaVu + "DejaVuSans.ttf");
            // The temporary stream closes at the end of the statement, leaving a file with just
            // the first 3000 bytes.
            std::ofstream(fonts + "/other/Cut.ttf", std::ios::binary).write(bytes.data(), 3000);
            std::ofstream(fonts + "/other/Noise.otf", std::ios::binary) << "not a font at all";
        }

        // Keeps each font alive until TearDown, as the tests hold plain references.
        std::vector<NerraTest::ObjectPtr<Font>> m_Fonts;
    };
}

TEST_F(FontFacesTest, TheEmbeddedFaceIsRegisteredUnderItsFamilyAndStyle)
{
    TemporaryFolder empty;
    // An empty data directory leaves no system fonts, so whatever face turns up comes from the
    // embedded data.
    ScopedEnvironment dirs("XDG_DATA_DIRS", empty.Path());
    Font& font = MakeDynamicFont(kDejaVu + "DejaVuSans.ttf", { "Arial" });
    ASSERT_EQ(font.GetFontNames().size(), 2u);
    EXPECT_EQ(font.GetFontNames()[0], "DejaVu Sans") << "the face's family goes in front";
    ASSERT_EQ(font.GetFaceCache().GetFaces().size(), 1u);
    EXPECT_EQ(font.GetFaceCache().GetFaces().begin()->first.family, "DejaVu Sans");
    EXPECT_EQ(font.GetFaceCache().GetFaces().begin()->first.style, 0);

    // A bold-italic font: under style 3 and under style 0; its first name already matches.
    Font& boldItalic = MakeDynamicFont(kDejaVu + "DejaVuSans-BoldOblique.ttf", { "DejaVu Sans" });
    // The family is not added a second time when the list already starts with it.
    EXPECT_EQ(boldItalic.GetFontNames().size(), 1u);
    const FaceCache::Map& faces = boldItalic.GetFaceCache().GetFaces();
    ASSERT_EQ(faces.size(), 2u);
    // The map is ordered, so within one family style 0 comes before style 3.
    EXPECT_EQ(faces.begin()->first.style, 0);
    EXPECT_EQ(std::next(faces.begin())->first.style, 3);
    // The two entries are separate face objects, not one face listed twice.
    EXPECT_NE(faces.begin()->second, std::next(faces.begin())->second);
    // Asked for bold (no other face of the family known), it answers through its style-0 entry with its own
    // bold-italic outlines and no correction.
    unsigned width = 0, rows = 0, pitch = 0;
    Rectf rect;
    float advance = 0;
    // Size 0 stands for the font's own size, here the default 32 of MakeDynamicFont, which is why
    // the reference is drawn at 32.
    const uint8_t* bytes = RenderGlyph(boldItalic, width, rows, pitch, rect, advance, 'A', 0, 1);
    ASSERT_NE(bytes, nullptr);
    EXPECT_TRUE(Pixels(bytes, width, rows, pitch) ==
                RenderOurselves(kDejaVu + "DejaVuSans-BoldOblique.ttf", 'A', 32, FT_LOAD_NO_HINTING).pixels);

    // Damaged and cut data: the message, no face, no crash.
    for (size_t keep : { size_t(0), size_t(12), size_t(5000) })
    {
        // Built by hand because the data has to be cut before the font wakes, and the log has to
        // be capturing by then.
        m_Fonts.push_back(NerraTest::MakeObject<Font>());
        Font& broken = *m_Fonts.back();
        broken.Reset();
        broken.SetConvertCase(Font::kDynamicFont);
        const std::vector<char> bytes = ReadFileBytes(kDejaVu + "DejaVuSans.ttf");
        broken.GetFontData().assign(bytes.begin(), bytes.begin() + std::ptrdiff_t(keep));
        // The 12-byte case also has one byte changed, so it covers altered data, while 5000 bytes
        // covers a plain cut.
        if (keep == 12)
            broken.GetFontData()[4] = 0x7F;
        broken.GetFontNames().push_back("Nothing");
        LogCapture log;
        broken.AwakeAfterLoad(3);
        // Empty data is no error, since a font may carry names alone. The two non-empty cases must
        // both report.
        EXPECT_EQ(log.HasError("Failed to load font from memory"), keep != 0) << keep;
        EXPECT_TRUE(broken.GetFaceCache().GetFaces().empty());
        // Three sevens make 21, so the sum below shows whether a failed render wrote to the sizes.
        unsigned w = 7, h = 7, p = 7;
        Rectf rect(1, 1, 1, 1);
        float advance = 3;
        EXPECT_EQ(RenderGlyph(broken, w, h, p, rect, advance, 'A', 0, 0), nullptr) << "no face, no built-in font";
        EXPECT_EQ(w + h + p, 21u) << "out-values untouched";
    }
}

TEST_F(FontFacesTest, GlyphsMatchFreeTypesOwnRenderingInEveryMode)
{
    TemporaryFolder empty;
    ScopedEnvironment dirs("XDG_DATA_DIRS", empty.Path());
    // Pairs a font rendering mode with the FreeType load flags that should give the same image.
    struct ModeCase
    {
        int mode;
        int loadFlags;
    };
    // Modes 0 and 3 both expect unhinted outlines, mode 1 FreeType's default hinting and mode 2
    // its monochrome target.
    const ModeCase modes[] = { { 0, FT_LOAD_NO_HINTING }, { 1, FT_LOAD_DEFAULT }, { 2, FT_LOAD_TARGET_MONO },
        { 3, FT_LOAD_NO_HINTING } };
    for (const ModeCase& m : modes)
    {
        // A new font for each mode, so no glyph state carries over from the one before.
        Font& font = MakeDynamicFont(kDejaVu + "DejaVuSans.ttf", { "DejaVu Sans" });
        font.SetFontRenderingMode(m.mode);
        // A fixed ascent makes the vertical offset predictable, whatever the face's own metrics
        // are.
        font.SetAscent(30.0f);
        const Expected expected = RenderOurselves(kDejaVu + "DejaVuSans.ttf", 'A', 32, m.loadFlags);
        unsigned width = 0, height = 0, pitch = 0;
        Rectf rect;
        float advance = 0;
        const uint8_t* bytes = RenderGlyph(font, width, height, pitch, rect, advance, 'A', 0, 0);
        ASSERT_NE(bytes, nullptr) << m.mode;
        EXPECT_EQ(width, expected.width) << m.mode;
        EXPECT_EQ(height, expected.rows) << m.mode;
        // Keeps two equally empty images from counting as a match.
        EXPECT_GT(width, 15u);
        EXPECT_EQ(rect.x, float(expected.left));
        // The top edge is measured from the ascent: a bitmap top of 24 with ascent 30 gives -6.
        EXPECT_EQ(rect.y, float(expected.top) - 30.0f);
        EXPECT_EQ(rect.width, float(width));
        // The height is negative because the rectangle starts at the glyph's top and runs down.
        // From y = -6, 24 rows reach -30.
        EXPECT_EQ(rect.height, -float(height));
        EXPECT_EQ(advance, expected.advance);
        const std::vector<uint8_t> pixels = Pixels(bytes, width, height, pitch);
        EXPECT_TRUE(pixels == expected.pixels) << m.mode;
        if (m.mode == 2)
        {
            EXPECT_EQ(pitch % 4, 0u);
            // Monochrome output still uses one byte per pixel, either empty or full, with nothing
            // in between.
            for (uint8_t v : pixels)
                ASSERT_TRUE(v == 0 || v == 255);
        }
        else
        {
            // One value between the two extremes is enough to show anti-aliasing, since most
            // pixels may be fully in or out.
            bool grey = false;
            for (uint8_t v : pixels)
                grey = grey || (v != 0 && v != 255);
            EXPECT_TRUE(grey) << "anti-aliased";
        }
    }

    LogCapture log;
    Font& odd = MakeDynamicFont(kDejaVu + "DejaVuSans.ttf", { "DejaVu Sans" });
    // A mode outside the table above logs an error but still draws, with the unhinted flags of
    // mode 0.
    odd.SetFontRenderingMode(9);
    unsigned width = 0, height = 0, pitch = 0;
    Rectf rect;
    float advance = 0;
    // Passes the size explicitly this time. It equals the font's own, so the reference stays at
    // 32.
    const uint8_t* bytes = RenderGlyph(odd, width, height, pitch, rect, advance, 'A', 32, 0);
    ASSERT_NE(bytes, nullptr);
    EXPECT_TRUE(log.HasError("Unknown font rendering mode."));
    EXPECT_TRUE(Pixels(bytes, width, height, pitch) ==
                RenderOurselves(kDejaVu + "DejaVuSans.ttf", 'A', 32, FT_LOAD_NO_HINTING).pixels);
}

TEST_F(FontFacesTest, SyntheticStylesWidenAndSlantWithTheAdvanceUnchangedAndASpaceHasOnlyItsAdvance)
{
    TemporaryFolder folder;
    MakeFontTree(folder);
    ScopedEnvironment dirs("XDG_DATA_DIRS", folder.Join("share"));
    Font& font = MakeDynamicFont(kDejaVu + "DejaVuSans.ttf", { "DejaVu Sans" });
    font.SetFontSize(32);

    // Returns packed pixels, or an empty vector when there is no bitmap. Sizes and advance come
    // back through the references, and pitch and rectangle are dropped.
    auto render = [&](Font& f, unsigned ch, int style, unsigned& width, unsigned& rows, float& advance) {
        unsigned pitch = 0;
        Rectf rect;
        const uint8_t* bytes = RenderGlyph(f, width, rows, pitch, rect, advance, ch, 0, style);
        return bytes ? Pixels(bytes, width, rows, pitch) : std::vector<uint8_t>();
    };
    unsigned plainWidth = 0, rows = 0;
    float plainAdvance = 0;
    // The letter is a narrow upright stroke, so both widening and slanting show up directly in the
    // bitmap's width.
    render(font, 'l', 0, plainWidth, rows, plainAdvance);
    // The embedded face is regular: bold and italic come from the index's faces (the tree has them) unless the
    // request's family has none; a font whose family the tree lacks gets synthetic ones.
    Font& lonely = MakeDynamicFont(kDejaVu + "DejaVuSans.ttf", { "DejaVu Sans" });
    // A null entry already answers the lookup for that family and style with "no face". The tree's
    // Bold and Oblique files are then not used, and the style has to be made from the regular
    // outlines.
    lonely.GetFaceCache().GetFaces()[FaceKey{ "DejaVu Sans", 1 }] = nullptr;
    lonely.GetFaceCache().GetFaces()[FaceKey{ "DejaVu Sans", 2 }] = nullptr;
    unsigned width = 0;
    float advance = 0;
    render(lonely, 'l', 1, width, rows, advance);
    EXPECT_GT(width, plainWidth) << "synthetic bold widens";
    // Equal advances mean that synthetic styles do not shift the text that follows.
    EXPECT_EQ(advance, plainAdvance);
    render(lonely, 'l', 2, width, rows, advance);
    EXPECT_GT(width, plainWidth + 3) << "synthetic italic slants";
    EXPECT_EQ(advance, plainAdvance);

    // A bold request on the Bold file: no transform, FreeType's own image of that file.
    const std::vector<uint8_t> bold = render(font, 'A', 1, width, rows, advance);
    const Expected expected = RenderOurselves(kDejaVu + "DejaVuSans-Bold.ttf", 'A', 32, FT_LOAD_NO_HINTING);
    EXPECT_EQ(width, expected.width);
    EXPECT_TRUE(bold == expected.pixels);

    // A space: null, its advance and sizes written.
    unsigned spaceWidth = 5, spaceRows = 5, pitch = 5;
    Rectf rect(9, 9, 9, 9);
    float spaceAdvance = 0;
    EXPECT_EQ(RenderGlyph(font, spaceWidth, spaceRows, pitch, rect, spaceAdvance, ' ', 0, 0), nullptr);
    EXPECT_EQ(spaceWidth, 0u);
    EXPECT_EQ(spaceRows, 0u);
    EXPECT_EQ(spaceAdvance, RenderOurselves(kDejaVu + "DejaVuSans.ttf", ' ', 32, FT_LOAD_NO_HINTING).advance);
    EXPECT_GT(spaceAdvance, 5.0f);

}

TEST_F(FontFacesTest, TheSystemFontsAreCataloguedFromTheNestedTreeOnce)
{
    TemporaryFolder folder;
    MakeFontTree(folder);
    // The relative entry must be skipped, and the trailing slash must not double the separator in
    // the paths expected below.
    ScopedEnvironment dirs("XDG_DATA_DIRS", "relative/ignored:" + folder.Join("share") + "/");
    std::vector<std::string> paths;
    GetSystemFontPaths(paths);
    const std::string fonts = folder.Join("share/fonts");
    // The order is by byte value: "-" sorts before "." and the capital D before the small b of
    // "bold". Selection goes by extension alone, so the cut and noise files are listed although
    // neither can be opened as a font.
    EXPECT_EQ(paths, (std::vector<std::string>{ fonts + "/other/Cut.ttf", fonts + "/other/Noise.otf",
                         fonts + "/other/SERIF.TTF", fonts + "/truetype/sans/DejaVuSans-ExtraLight.ttf",
                         fonts + "/truetype/sans/DejaVuSans-Oblique.ttf", fonts + "/truetype/sans/DejaVuSans.ttf",
                         fonts + "/truetype/sans/bold/DejaVuSans-Bold.ttf",
                         fonts + "/truetype/sans/bold/DejaVuSans-BoldOblique.ttf" }));

    const SystemFaceIndex& index = GetSystemFaceIndex();
    struct Entry
    {
        const char* family;
        int style;
        std::string path;
    };
    // Styles here count bold as 1 and italic as 2, so 3 is both.
    const Entry entries[] = { { "DejaVu Sans", 0, fonts + "/truetype/sans/DejaVuSans.ttf" },
        { "DejaVu Sans", 1, fonts + "/truetype/sans/bold/DejaVuSans-Bold.ttf" },
        { "DejaVu Sans", 2, fonts + "/truetype/sans/DejaVuSans-Oblique.ttf" },
        { "DejaVu Sans", 3, fonts + "/truetype/sans/bold/DejaVuSans-BoldOblique.ttf" },
        { "DejaVu Serif", 0, fonts + "/other/SERIF.TTF" } };
    // Together with the lookups below, the equal size proves that there are no further entries,
    // such as one from a damaged file.
    EXPECT_EQ(index.size(), std::size(entries));
    for (const Entry& e : entries)
    {
        auto found = index.find(FaceKey{ e.family, e.style });
        ASSERT_NE(found, index.end()) << e.family << " " << e.style;
        EXPECT_EQ(found->second.path, e.path);
        EXPECT_EQ(found->second.faceIndex, 0);
    }

    std::string family, styleName;
    int styleFlags = 0, faceFlags = 0, faceCount = 0;
    ASSERT_TRUE(GetFontFileInfo(fonts + "/truetype/sans/bold/DejaVuSans-BoldOblique.ttf", family, styleName, styleFlags,
        faceFlags, 0, faceCount));
    EXPECT_EQ(family, "DejaVu Sans");
    EXPECT_EQ(styleName, "Bold Oblique");
    // FreeType's own flags put italic in bit 1 and bold in bit 2, the reverse of the key's style.
    // The difference is invisible here because both are set.
    EXPECT_EQ(styleFlags, 3);
    // The lowest face flag is FreeType's mark for scalable outlines.
    EXPECT_EQ(faceFlags & 1, 1);
    EXPECT_EQ(faceCount, 1);
    EXPECT_FALSE(GetFontFileInfo(fonts + "/other/Mono.txt.missing", family, styleName, styleFlags, faceFlags, 0, faceCount));

    // Built once: a font added later is not seen.
    CopyFile(kDejaVu + "DejaVuSansMono.ttf", fonts + "/other/Mono.ttf");
    // The same address as well as the same size: the index was neither rebuilt nor extended.
    EXPECT_EQ(&GetSystemFaceIndex(), &index);
    EXPECT_EQ(GetSystemFaceIndex().size(), std::size(entries));

    // "Bold" and "Italic" come off a family name once each; fallback families follow with the received style.
    Font& font = MakeDynamicFont("", { "DejaVu Sans Bold Italic" });
    // Style 0 is asked for, but the two words taken off the name add bold and italic, so the
    // lookup becomes DejaVu Sans with style 3.
    FT_FaceRec_* face = FindFaceForCharacter(font.GetFaceCache(), font.GetFontNames(), font.GetFallbackFonts(), 0, 'A');
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->style_flags & 3, 3);
    // One "Bold" comes off and the other stays, giving the family "Nothing Bold" with bold added.
    // The tree has no such family, so the fallback names are tried.
    Font& unknown = MakeDynamicFont("", { "Nothing Bold Bold" });
    face = FindFaceForCharacter(unknown.GetFaceCache(), unknown.GetFontNames(), unknown.GetFallbackFonts(), 2, 'A');
    ASSERT_NE(face, nullptr) << "the fallback families end with the built-in face's family";
    // The fallbacks use the style 2 that was passed in, not the one changed by the name. FreeType
    // reports that italic face as flag 1.
    EXPECT_EQ(face->style_flags & 3, 1) << "the Oblique face for style 2";
    EXPECT_TRUE(unknown.GetFaceCache().GetFaces().count(FaceKey{ "Nothing Bold", 1 }) == 0) << "nothing recorded";

    // A fallback font that no longer resolves is skipped; a live one's opened faces are used.
    Font& withFallbacks = MakeDynamicFont("", { "Missing" });
    Font& embedded = MakeDynamicFont(kDejaVu + "DejaVuSerif.ttf", { "Serif Only" });
    // An ID that belongs to no object, placed first so that the search has to pass over it to
    // reach the live font.
    withFallbacks.GetFallbackFonts().push_back(PPtr<Font>(987654));
    withFallbacks.GetFallbackFonts().push_back(PPtr<Font>(&embedded));
    withFallbacks.GetFontNames().assign({ "DejaVu Serif" });
    // The tree holds a DejaVu Serif file too, so the pointer comparison below shows that a
    // fallback font's opened face is taken ahead of the system index.
    face = GetFaceForKey(withFallbacks.GetFaceCache(), FaceKey{ "DejaVu Serif", 0 }, withFallbacks.GetFallbackFonts());
    EXPECT_EQ(face, embedded.GetFaceCache().GetFaces().at(FaceKey{ "DejaVu Serif", 0 }));
    EXPECT_TRUE(withFallbacks.GetFaceCache().GetFaces().empty()) << "a fallback's face is not copied";
}

TEST_F(FontFacesTest, WithoutAFontTreeTheIndexIsEmptyAndBuiltOnce)
{
    TemporaryFolder folder;
    ScopedEnvironment dirs("XDG_DATA_DIRS", folder.Join("nothing"));
    // A directory that does not exist gives an empty index, and that empty result is kept like a
    // filled one.
    const SystemFaceIndex& index = GetSystemFaceIndex();
    EXPECT_TRUE(index.empty());
    MakeFontTree(folder);
    EXPECT_EQ(&GetSystemFaceIndex(), &index);
    EXPECT_TRUE(GetSystemFaceIndex().empty());
    const std::vector<std::string>& fallbacks = GetFallbackFamilyNames();
    // The count and the places are pinned because the names are a fallback order, with the
    // built-in face's family as the last resort.
    ASSERT_EQ(fallbacks.size(), 12u);
    EXPECT_EQ(fallbacks[0], "Arial");
    EXPECT_EQ(fallbacks[9], ".LastResort");
    EXPECT_EQ(fallbacks[10], "LastResort");
    EXPECT_EQ(fallbacks[11], "DejaVu Sans");
}

namespace
{
    // The built-in resource file with the tool's built-in font, registered as the engine registers it.
    class BuiltinFontTest : public FontFacesTest, public NerraTest::PersistentManagerFixture
    {
    protected:
        void SetUp() override
        {
            // The base set-up comes first, since registering the resources needs the object model
            // and the font class.
            FontFacesTest::SetUp();
            // The helper returns an empty string on success, so a failure prints its reason.
            ASSERT_EQ(NerraTest::RegisterSampleBuiltinResources(*manager, folder), "");
        }
        void TearDown() override
        {
            // The font has to be looked up before the registry is cleared, because afterwards its
            // name no longer leads to it.
            if (Object* font = GetBuiltinResources().GetResource(ClassID::Font, "Arial.ttf"))
                Track(font);
            GetBuiltinResources().Clear();
            // The font class is cleaned up last, after the registry has let go of the built-in
            // font.
            FontFacesTest::TearDown();
        }
    };
}

TEST_F(BuiltinFontTest, FontsWithoutAFaceOfTheirOwnRenderThroughTheBuiltinFont)
{
    TemporaryFolder empty;
    // With no system fonts and no embedded data in the fonts below, the built-in font is the one
    // source of glyphs left.
    ScopedEnvironment dirs("XDG_DATA_DIRS", empty.Path());
    Font* builtin = static_cast<Font*>(GetBuiltinResources().GetResource(ClassID::Font, "Arial.ttf"));
    ASSERT_NE(builtin, nullptr);
    EXPECT_TRUE(builtin->IsDynamic());
    EXPECT_EQ(builtin->GetFontSize(), 16);
    // The whole font file must have survived the trip through the resource file.
    EXPECT_EQ(builtin->GetFontData().size(), ReadFileBytes(kDejaVu + "DejaVuSans.ttf").size());
    ASSERT_EQ(builtin->GetFontNames().size(), 1u) << "the face keeps its own family";
    EXPECT_EQ(builtin->GetFontNames()[0], "DejaVu Sans");
    EXPECT_GT(builtin->GetAscent(), 10.0f);
    EXPECT_GT(builtin->GetLineSpacing(), builtin->GetAscent());
    ASSERT_NE(builtin->GetTexture(), nullptr);
    EXPECT_EQ(builtin->GetTexture()->GetDataWidth(), 256);
    ASSERT_NE(builtin->GetMaterial(), nullptr);
    // The material has to sample the font's own texture, or text would be drawn from the wrong
    // image.
    EXPECT_EQ(builtin->GetMaterial()->GetTexture(InternPropertyName("_MainTex")), builtin->GetTexture());

    const Expected expected = RenderOurselves(kDejaVu + "DejaVuSans.ttf", 'g', 24, FT_LOAD_NO_HINTING);
    // The first name is the built-in face's real family. The second matches no face family here
    // and gets there by falling back.
    for (const char* name : { "DejaVu Sans", "Arial" })
    {
        // Size 24 differs from the built-in font's 16, so a match shows that the borrowed face is
        // drawn at the asking font's size.
        Font& font = MakeDynamicFont("", { name }, 24);
        unsigned width = 0, rows = 0, pitch = 0;
        Rectf rect;
        float advance = 0;
        const uint8_t* bytes = RenderGlyph(font, width, rows, pitch, rect, advance, 'g', 0, 0);
        ASSERT_NE(bytes, nullptr) << name;
        EXPECT_TRUE(Pixels(bytes, width, rows, pitch) == expected.pixels) << name;
        EXPECT_EQ(advance, expected.advance);
        // An empty cache means that the face was borrowed for the call and not recorded in the
        // asking font.
        EXPECT_TRUE(font.GetFaceCache().GetFaces().empty()) << "the faces stay the built-in font's";
    }
}

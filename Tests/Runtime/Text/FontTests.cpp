// The font asset without a device: defaults, the stored form and its type tree, loading through the persistent
// manager, the old-form conversion, family names and line spacing, the glyph tables and lookups, and the
// FreeType library over the engine's memory manager.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Player/Hooks/PlayerFrameCounter.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FreeTypeLibrary.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tests/Common/SerializedFileTestSupport.h"
#include "Tests/Common/TestSupport.h"

namespace
{
    using NerraTest::LogCapture;

    // Both tests that need a real face read it from this path. A machine without the file fails at
    // the size check of the load test or at FT_New_Memory_Face in the library test.
    const char* const kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

    // A path that cannot be opened gives an empty vector and no error, so the caller has to check
    // the size.
    std::vector<char> ReadFileBytes(const std::string& path)
    {
        // Binary mode keeps the bytes as stored, because the result is handed to FreeType and
        // compared byte for byte later.
        std::ifstream in(path, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Builds a glyph whose fields follow from its index, so that a test can tell which entry it
    // got back. Index 7 gives uv.x 0.875, vert.width 5 and flipped false; index 6 gives flipped
    // true. The uv steps are eighths, which floats hold exactly, so the tests can compare them
    // with EXPECT_EQ. lastUsedFrame keeps the type's own initial value.
    CharacterInfo Glyph(uint32_t index, float width, int size = 0, int style = 0)
    {
        CharacterInfo glyph;
        glyph.index = index;
        glyph.width = width;
        glyph.size = size;
        glyph.style = style;
        glyph.uv = Rectf(0.125f * float(index % 8), 0.5f, 0.125f, 0.25f);
        glyph.vert = Rectf(1.0f, -2.0f, 3.0f + float(index % 5), -4.0f);
        glyph.flipped = (index % 3) == 0;
        return glyph;
    }

    // Joins the captured messages for use as the failure text of a count check, so a failing run
    // shows what was logged and not just how many.
    std::string AllText(const LogCapture& log)
    {
        std::string text;
        for (const auto& message : log.Messages())
            text += message.text + "\n";
        return text;
    }

    // The offset of the first occurrence of a 4-byte value in a buffer.
    template<class T>
    size_t FindValue(const dynamic_array<uint8_t>& buffer, T value)
    {
        // The scan compares and steps over exactly 4 bytes, so a wider or narrower type must not
        // compile.
        static_assert(sizeof(T) == 4);
        // Moves by one byte, so the value is found at an unaligned offset too. The sum stands on
        // the left because buffer.size() - 4 would wrap to a huge number for a buffer shorter than
        // 4 bytes.
        for (size_t i = 0; i + 4 <= buffer.size(); ++i)
            if (std::memcmp(&buffer[i], &value, 4) == 0)
                return i;
        // The largest size_t means not found. Callers test for it before they pass the offset to
        // PutValue, which does no check of its own.
        return size_t(-1);
    }
    template<class T>
    void PutValue(dynamic_array<uint8_t>& buffer, size_t at, T value)
    {
        // memcpy is used because the offset need not be aligned for T. At least 4 bytes must
        // follow it, since nothing here checks the end of the buffer.
        std::memcpy(&buffer[at], &value, 4);
    }

    // One line per node: type, name, byte size, version, the hide flag, align; two spaces per level.
    void Describe(const TypeTree& node, int depth, std::string& out)
    {
        // The flags are tested by mask, so other meta flags on a node do not show up in the text.
        // A node at depth 2 begins with four spaces, for example "    int size 4 v1 hide".
        out += std::string(size_t(depth) * 2, ' ') + node.typeName.c_str() + " " + node.fieldName.c_str() + " " +
               std::to_string(node.byteSize) + " v" + std::to_string(node.version) +
               ((node.metaFlags & kHideInEditorMask) ? " hide" : "") +
               ((node.metaFlags & kAlignBytesFlag) ? " align" : "") + "\n";
        // Children follow their parent in stored order, so a reordered field changes the text just
        // as a renamed one does.
        for (const TypeTree& child : node.children)
            Describe(child, depth + 1, out);
    }

    // The expected output of Describe for a font, in the order the fields are stored. A byte size
    // of -1 stands for a variable length. CharacterInfo is 41 = 4 + 16 + 16 + 4 + 1, and the align
    // flag on its last bool pads it to 44 in the stream, the figure the stored-form test counts
    // with. The text starts right after the opening bracket and ends with a newline, as Describe
    // writes it. A change to the font's stored fields needs the matching change here.
    const char* const kGoldenTree = R"(Font Base -1 v4
  string m_Name -1 v1
    Array Array -1 v1 hide align
      int size 4 v1 hide
      char data 1 v1 hide
  int m_AsciiStartOffset 4 v1
  float m_Kerning 4 v1
  float m_LineSpacing 4 v1
  int m_CharacterSpacing 4 v1
  int m_CharacterPadding 4 v1
  int m_ConvertCase 4 v1
  PPtr<Material> m_DefaultMaterial 8 v1
    int m_FileID 4 v1
    int m_PathID 4 v1
  vector m_CharacterRects -1 v1
    Array Array -1 v1
      int size 4 v1
      CharacterInfo data 41 v2
        unsigned int index 4 v1
        Rectf uv 16 v2
          float x 4 v1
          float y 4 v1
          float width 4 v1
          float height 4 v1
        Rectf vert 16 v2
          float x 4 v1
          float y 4 v1
          float width 4 v1
          float height 4 v1
        float width 4 v1
        bool flipped 1 v1 align
  PPtr<Texture> m_Texture 8 v1 hide
    int m_FileID 4 v1 hide
    int m_PathID 4 v1 hide
  map m_KerningValues -1 v1 hide
    Array Array -1 v1 hide
      int size 4 v1 hide
      pair data 8 v1 hide
        pair first 4 v1 hide
          UInt16 first 2 v1 hide
          UInt16 second 2 v1 hide
        float second 4 v1 hide
  float m_PixelScale 4 v1 hide align
  vector m_FontData -1 v1 hide align
    Array Array -1 v1 hide
      int size 4 v1 hide
      char data 1 v1 hide
  float m_FontSize 4 v1 hide
  float m_Ascent 4 v1 hide
  unsigned int m_DefaultStyle 4 v1 hide
  vector m_FontNames -1 v1 hide
    Array Array -1 v1 hide
      int size 4 v1 hide
      string data -1 v1 hide
        Array Array -1 v1 hide align
          int size 4 v1 hide
          char data 1 v1 hide
  vector m_FallbackFonts -1 v1 hide align
    Array Array -1 v1 hide
      int size 4 v1 hide
      PPtr<Font> data 8 v1 hide
        int m_FileID 4 v1 hide
        int m_PathID 4 v1 hide
  int m_FontRenderingMode 4 v1
)";

    // Fixture for tests that need objects but no file and no FreeType library. The object model is
    // set up before a test body makes its first object.
    class FontTest : public ::testing::Test
    {
    protected:
        void SetUp() override { NerraTest::EnsureObjectModel(); }

        // Returns a font after Reset, which sets kerning, line spacing, start offset and convert
        // case. A test that wants the constructor's values alone has to call MakeObject itself, as
        // the first test does.
        NerraTest::ObjectPtr<Font> MakeFont()
        {
            NerraTest::ObjectPtr<Font> font = NerraTest::MakeObject<Font>();
            font->Reset();
            return font;
        }
    };

    // With the FreeType library, as the engine has it after class initialisation.
    class FontFileTest : public FontTest, public NerraTest::PersistentManagerFixture
    {
    protected:
        void SetUp() override
        {
            // This override replaces the base version, so the object model has to be set up by an
            // explicit call, and it goes first so that the class initialisation finds it ready.
            FontTest::SetUp();
            Font::InitializeClass();
        }
        // gtest runs this even when an ASSERT ended the body early, so the library does not
        // outlive the test. The base fixtures are destroyed after it.
        void TearDown() override { Font::CleanupClass(); }
    };
}

TEST_F(FontTest, ANewFontHasItsDefaultsAndResetSetsItsOwn)
{
    // Made without MakeFont, so the checks up to the setters see what the constructor leaves and
    // not what Reset writes.
    NerraTest::ObjectPtr<Font> font = NerraTest::MakeObject<Font>();
    EXPECT_EQ(font->GetCharacterSpacing(), 1);
    EXPECT_EQ(font->GetCharacterPadding(), 0);
    EXPECT_FLOAT_EQ(font->GetPixelScale(), 0.1f);
    EXPECT_EQ(font->GetFontSize(), 0);
    EXPECT_EQ(font->GetAscent(), 0.0f);
    EXPECT_EQ(font->GetDefaultStyle(), 0u);
    EXPECT_EQ(font->GetFontRenderingMode(), 0);
    EXPECT_EQ(font->GetMaterialReference().GetInstanceID(), 0);
    EXPECT_EQ(font->GetTextureReference().GetInstanceID(), 0);
    EXPECT_TRUE(font->GetCharacterRects().empty() && font->GetKerningValues().empty() && font->GetFontData().empty() &&
                font->GetFontNames().empty() && font->GetFallbackFonts().empty());
    EXPECT_TRUE(font->GetFaceCache().GetFaces().empty());
    EXPECT_EQ(font->GetTextureWidth(), 256u);
    EXPECT_EQ(font->GetTextureHeight(), 256u);
    ASSERT_EQ(font->GetPackCorners().size(), 1u);
    EXPECT_EQ(font->GetPackCorners().begin()->x, 0);
    EXPECT_EQ(font->GetPackCorners().begin()->y, 0);
    // One slot for each index from 0 to 255. Glyphs with a higher index, or with a size or style
    // of their own, are counted as extra glyphs instead.
    ASSERT_EQ(font->GetGlyphTable().size(), 256u);
    // 0xFFFFFFFF marks an empty slot. The width of 0 matters as well, because the lookups treat a
    // glyph of width 0 as absent.
    for (const CharacterInfo& slot : font->GetGlyphTable())
        ASSERT_TRUE(slot.index == 0xFFFFFFFFu && slot.width == 0.0f && slot.uv.width == 0.0f && !slot.flipped);

    // Each value differs from the one expected after Reset, so the checks below fail if Reset
    // leaves a field alone.
    font->SetKerning(3.0f);
    font->SetLineSpacing(7.0f);
    font->SetAsciiStartOffset(5);
    // -2 turns the font dynamic, so the later IsDynamic check also shows that Reset makes it a
    // bitmap font again.
    font->SetConvertCase(-2);
    font->SetCharacterSpacing(9);
    font->Reset();
    EXPECT_EQ(font->GetKerning(), 1.0f);
    EXPECT_FLOAT_EQ(font->GetLineSpacing(), 0.1f);
    EXPECT_EQ(font->GetAsciiStartOffset(), 0);
    EXPECT_EQ(font->GetConvertCase(), 0);
    EXPECT_EQ(font->GetCharacterSpacing(), 9) << "not a field Reset sets";
    EXPECT_FALSE(font->IsDynamic());

    // Written as a plain number, so that renumbering the ClassID enum fails here instead of
    // passing along with it.
    EXPECT_EQ(font->GetClassID(), 128);
    const ClassRecord* record = Object::FindClassRecord(ClassID::Font);
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(Object::ClassIDToName(ClassID::Font), "Font");
    EXPECT_EQ(Object::GetSuperClassID(ClassID::Font), ClassID::NamedObject);
}

TEST_F(FontTest, TheTypeTreeMatchesItsGoldenForm)
{
    NerraTest::ObjectPtr<Font> font = MakeFont();
    TypeTree tree;
    // The tree is built from a live font, so it reflects the fields the font really transfers.
    // Comparing the whole text in one go lets gtest print the lines that differ.
    GenerateTypeTree(*font, tree);
    std::string actual;
    Describe(tree, 0, actual);
    EXPECT_EQ(actual, kGoldenTree);
}

TEST_F(FontTest, TheStoredFormHas44BytesARectAnd8AKerningPairAndDynamicFontsStoreNoRects)
{
    NerraTest::ObjectPtr<Font> font = MakeFont();
    dynamic_array<uint8_t> none(kMemTempAlloc), some(kMemTempAlloc);
    // The empty font is the baseline. Subtracting its size cancels the name, the counts and the
    // fixed fields, and leaves 3 * 44 + 2 * 8 = 148 bytes for the entries.
    WriteObjectToBuffer(*font, none);
    for (uint32_t i = 0; i < 3; ++i)
        font->GetCharacterRects().push_back(Glyph(i, 5.0f));
    // A kerning entry takes 8 bytes: two 16-bit codes and a 4-byte float.
    font->GetKerningValues().push_back({ { 65, 86 }, -1.5f });
    font->GetKerningValues().push_back({ { 84, 111 }, -2.0f });
    WriteObjectToBuffer(*font, some);
    EXPECT_EQ(some.size() - none.size(), 3u * 44u + 2u * 8u);

    // 40 cached glyphs of a dynamic font are written as count 0.
    NerraTest::ObjectPtr<Font> dynamicFont = MakeFont();
    // Being dynamic depends on the convert case, so this has to be set before either write.
    dynamicFont->SetConvertCase(Font::kDynamicFont);
    dynamic_array<uint8_t> empty(kMemTempAlloc), cached(kMemTempAlloc);
    WriteObjectToBuffer(*dynamicFont, empty);
    for (int i = 0; i < 40; ++i)
        dynamicFont->StoreGlyph(Rectf(0, 0, 0.1f, -0.1f), Rectf(0, 0, 4, -4), 5.0f, 40 + i, false, 0, 0);
    ASSERT_EQ(dynamicFont->GetCharacterRects().size(), 40u);
    WriteObjectToBuffer(*dynamicFont, cached);
    // Equal size and equal bytes together show that the cached glyphs leave no trace, not even in
    // the count.
    EXPECT_EQ(cached.size(), empty.size());
    EXPECT_EQ(std::memcmp(cached.data(), empty.data(), empty.size()), 0);
    // The writer has to put out a count of 0 without clearing the list, or saving a font would
    // lose the glyphs it is using.
    EXPECT_EQ(dynamicFont->GetCharacterRects().size(), 40u) << "writing keeps the cache";
}

TEST_F(FontTest, AStoredDynamicFontsRectsAreDroppedAndItsSizeIsTruncated)
{
    // A bitmap font's body with 40 rects, then its convert case turned to -2: read as a dynamic font.
    NerraTest::ObjectPtr<Font> source = MakeFont();
    // This value and the size 12345 are markers that occur nowhere earlier in the body, so
    // FindValue locates the two fields without knowing their offsets.
    source->SetConvertCase(0x5A5A5A5A);
    source->SetFontSize(12345);
    for (uint32_t i = 0; i < 40; ++i)
        source->GetCharacterRects().push_back(Glyph(i, 6.0f));
    dynamic_array<uint8_t> body(kMemTempAlloc);
    WriteObjectToBuffer(*source, body);
    const size_t convertAt = FindValue(body, int32_t(0x5A5A5A5A));
    // The size is an int in memory but a float in the stream, so the search is for the float's
    // bytes.
    const size_t sizeAt = FindValue(body, 12345.0f);
    ASSERT_NE(convertAt, size_t(-1));
    ASSERT_NE(sizeAt, size_t(-1));
    // The body now claims to be dynamic yet still carries 40 rects, 40 * 44 = 1760 bytes. The
    // reader has to step over them, or the font size behind them would be read from the wrong
    // place. The convert case is stored before the rects, so the reader already knows it when it
    // reaches them.
    PutValue(body, convertAt, int32_t(Font::kDynamicFont));

    struct SizeCase
    {
        float stored;
        int read;
    };
    // Truncation goes towards zero, so -3.5 becomes -3 and not -4. NaN gives 0, and 3.0e9, which
    // is above the int range, stops at 2147483647. A plain C++ cast has no defined result for
    // those two.
    const SizeCase cases[] = { { 12.9f, 12 }, { -3.5f, -3 }, { 16.0f, 16 }, { NAN, 0 }, { 3.0e9f, 2147483647 } };
    for (const SizeCase& c : cases)
    {
        PutValue(body, sizeAt, c.stored);
        NerraTest::ObjectPtr<Font> font = MakeFont();
        // One glyph is put in beforehand to tell dropping the stored rects apart from clearing the
        // font's own list.
        font->GetCharacterRects().push_back(Glyph(3, 2.0f));
        ReadObjectFromBuffer(*font, body);
        EXPECT_TRUE(font->IsDynamic());
        EXPECT_EQ(font->GetFontSize(), c.read) << c.stored;
        ASSERT_EQ(font->GetCharacterRects().size(), 1u) << "the font's own list is left as it was";
        EXPECT_EQ(font->GetCharacterRects()[0].index, 3u);
    }

    // As a bitmap font the 40 rects are read, their run-time fields 0.
    PutValue(body, convertAt, int32_t(0));
    NerraTest::ObjectPtr<Font> bitmap = MakeFont();
    // The same bytes with only the convert case changed, so the difference in outcome comes from
    // that field alone.
    ReadObjectFromBuffer(*bitmap, body);
    ASSERT_EQ(bitmap->GetCharacterRects().size(), 40u);
    EXPECT_EQ(bitmap->GetCharacterRects()[7].index, 7u);
    EXPECT_EQ(bitmap->GetCharacterRects()[7].vert.width, source->GetCharacterRects()[7].vert.width);
    EXPECT_TRUE(bitmap->GetCharacterRects()[6].flipped);
    // Neither size nor lastUsedFrame is in the type tree, so a stored rect cannot supply them.
    EXPECT_EQ(bitmap->GetCharacterRects()[7].size + bitmap->GetCharacterRects()[7].lastUsedFrame, 0);

    // Writing sets the in-memory size to the float it wrote, truncated.
    NerraTest::ObjectPtr<Font> negative = MakeFont();
    // A negative size shows that the trip from int to float and back keeps the sign: -7 is written
    // as -7.0 and truncated to -7.
    negative->SetFontSize(-7);
    dynamic_array<uint8_t> written(kMemTempAlloc);
    WriteObjectToBuffer(*negative, written);
    EXPECT_EQ(negative->GetFontSize(), -7);
}

TEST_F(FontTest, TheRemapVisitsMaterialTextureAndFallbacksWithTheirFlagsAndWritesBackOnlyWhenAsked)
{
    NerraTest::ObjectPtr<Font> font = MakeFont();
    // The texture reference is left at 0 on purpose: the remap still visits it, which is why four
    // ids are expected below.
    font->SetMaterialReference(PPtr<Nerra::Material>(11));
    font->GetFallbackFonts().push_back(PPtr<Font>(13));
    font->GetFallbackFonts().push_back(PPtr<Font>(14));
    // Logs each id with its flags and answers with the id plus 1000, so a value written back can
    // be told from the original.
    struct Recorder : GenerateIDFunctor
    {
        int32_t MapInstanceID(int32_t id, uint32_t flags) override
        {
            seen.push_back({ id, flags });
            return id + 1000;
        }
        std::vector<std::pair<int32_t, uint32_t>> seen;
    };
    // The pass without write-back has to come first. The second pass expects the ids 11, 0, 13 and
    // 14 again, so a first pass that had changed the font would show up as 1011 and so on.
    for (bool writeBack : { false, true })
    {
        Recorder recorder;
        PPtrRemapTransfer transfer(0, writeBack);
        transfer.SetGenerateIDFunctor(&recorder);
        font->VirtualTransferRemap(transfer);
        ASSERT_EQ(recorder.seen.size(), 4u);
        // Visits come in stored order. The material passes flags 0, the texture and both fallbacks
        // pass 1, the same split as the hide marks on these fields in kGoldenTree.
        EXPECT_EQ(recorder.seen[0], std::make_pair(11, 0u));
        EXPECT_EQ(recorder.seen[1], std::make_pair(0, 1u));
        EXPECT_EQ(recorder.seen[2], std::make_pair(13, 1u));
        EXPECT_EQ(recorder.seen[3], std::make_pair(14, 1u));
    }
    // Checked after both passes, so these values come from the one that wrote back: 11 + 1000 and
    // 14 + 1000.
    EXPECT_EQ(font->GetMaterialReference().GetInstanceID(), 1011);
    EXPECT_EQ(font->GetFallbackFonts()[1].GetInstanceID(), 1014);
}

TEST_F(FontFileTest, BitmapAndDynamicFontsLoadWakeAndWriteBackTheSameBytes)
{
    const std::vector<char> face = ReadFileBytes(kDejaVuSans);
    // Stops here if the font file is missing, since an empty vector would otherwise fail much
    // later and less clearly.
    ASSERT_GT(face.size(), 100000u) << kDejaVuSans;
    const std::string path = folder.Join("fonts.assets");

    // The second argument is the object's id within the file. It has to agree with the pairs given
    // to WriteFile and sets the order of the ids returned by the load.
    Texture2D* texture = MakeStored<Texture2D>(path, 1);
    texture->Reset();
    ASSERT_TRUE(texture->InitTexture(64, 32, kTexFormatAlpha8, 0, 1, 0));
    Nerra::Material* material = MakeStored<Nerra::Material>(path, 2);
    material->Reset();
    Font* bitmap = MakeStored<Font>(path, 3);
    bitmap->Reset();
    bitmap->SetName("Pixel");
    bitmap->SetAsciiStartOffset(32);
    bitmap->SetKerning(1.25f);
    bitmap->SetLineSpacing(18.0f);
    bitmap->SetCharacterPadding(2);
    bitmap->SetMaterial(material);
    bitmap->SetTexture(texture);
    // Indices 33 to 37 with widths 7 to 11. With the start offset of 32 they answer for the codes
    // 65 to 69.
    for (uint32_t i = 0; i < 5; ++i)
        bitmap->GetCharacterRects().push_back(Glyph(33 + i, 7.0f + float(i)));
    // Sits at position 5 without an index, so that awake has an entry to number.
    bitmap->GetCharacterRects().push_back(Glyph(CharacterInfo::kEmptyIndex, 4.0f));
    bitmap->GetKerningValues().push_back({ { 65, 86 }, -1.5f });
    bitmap->GetKerningValues().push_back({ { 86, 65 }, -1.25f });
    bitmap->SetFontSize(16);
    bitmap->SetAscent(13.5f);
    bitmap->SetFontRenderingMode(1);
    Font* dynamicFont = MakeStored<Font>(path, 4);
    dynamicFont->Reset();
    dynamicFont->SetName("Sans");
    dynamicFont->SetConvertCase(Font::kDynamicFont);
    dynamicFont->GetFontData().assign(face.begin(), face.end());
    dynamicFont->GetFontNames().push_back("DejaVu Sans");
    dynamicFont->GetFontNames().push_back("Arial");
    // A reference from one font to another in the same file, which the load has to resolve to the
    // new id of the bitmap font.
    dynamicFont->GetFallbackFonts().push_back(PPtr<Font>(bitmap));
    dynamicFont->SetFontSize(16);
    dynamicFont->SetDefaultStyle(1);
    dynamicFont->SetMaterial(material);
    WriteFile(path, { { 1, texture }, { 2, material }, { 3, bitmap }, { 4, dynamicFont } });
    // Both bodies are written before the originals are given up. They are the reference for the
    // byte comparison at the end.
    dynamic_array<uint8_t> bitmapBody(kMemTempAlloc), dynamicBody(kMemTempAlloc);
    WriteObjectToBuffer(*bitmap, bitmapBody);
    WriteObjectToBuffer(*dynamicFont, dynamicBody);
    // Taken now because the pointers are not used after Forget. The bodies hold references by id,
    // so the comparison needs these old ids again.
    const int textureID = texture->GetInstanceID(), materialID = material->GetInstanceID();
    const int bitmapID = bitmap->GetInstanceID();
    Forget({ dynamicFont, bitmap, material, texture });

    // Starts after the set-up, so the count covers only the load, the awake and the lookups up to
    // the check.
    LogCapture log;
    const std::vector<int> ids = LoadFileAndAwake(path, 4);
    // The ids come in the order of the file ids, so ids[2] is the object stored as 3 and ids[3]
    // the one stored as 4.
    Font* loadedBitmap = dynamic_cast<Font*>(Object::FindLoadedObject(ids[2]));
    Font* loadedDynamic = dynamic_cast<Font*>(Object::FindLoadedObject(ids[3]));
    ASSERT_NE(loadedBitmap, nullptr);
    ASSERT_NE(loadedDynamic, nullptr);
    ASSERT_NE(Object::FindLoadedObject(ids[0]), nullptr);
    ASSERT_NE(Object::FindLoadedObject(ids[1]), nullptr);
    EXPECT_EQ(log.Count(), 0u) << AllText(log);

    // Awake rebuilt the tables: code 65 maps to index 33, the entry stored with an empty index took its position.
    EXPECT_EQ(loadedBitmap->GetTexture(), Object::FindLoadedObject(ids[0]));
    EXPECT_EQ(loadedBitmap->GetMaterial(), Object::FindLoadedObject(ids[1]));
    // The stored width 7 times the kerning 1.25 gives 8.75, so the kerning acts as a factor on the
    // advance.
    EXPECT_FLOAT_EQ(loadedBitmap->GetAdvance(65, 0, 0), 7.0f * 1.25f);
    EXPECT_EQ(loadedBitmap->GetCharacterRects()[5].index, 5u);
    EXPECT_EQ(loadedBitmap->GetKerningValues()[1].first.first, 86);
    EXPECT_TRUE(loadedDynamic->IsDynamic());
    EXPECT_EQ(loadedDynamic->GetFontData().size(), face.size());
    ASSERT_EQ(loadedDynamic->GetFontNames().size(), 2u);
    EXPECT_EQ(loadedDynamic->GetFallbackFonts()[0].GetInstanceID(), ids[2]);
    EXPECT_TRUE(loadedDynamic->HasCharacter(32, 0, 0));
    EXPECT_EQ(loadedDynamic->GetFaceCache().GetFaces().size(), 1u) << "the embedded face is open";

    // The loaded fonts write back the same bytes, their references given the ids they had before the load.
    dynamic_array<uint8_t> bitmapAgain(kMemTempAlloc), dynamicAgain(kMemTempAlloc);
    loadedBitmap->SetTextureReference(PPtr<Texture>(textureID));
    loadedBitmap->SetMaterialReference(PPtr<Nerra::Material>(materialID));
    loadedDynamic->SetMaterialReference(PPtr<Nerra::Material>(materialID));
    // The old id no longer has to name a live object, as only the number goes into the buffer.
    loadedDynamic->GetFallbackFonts()[0] = PPtr<Font>(bitmapID);
    // The one change awake makes: the entry stored without an index took its position.
    loadedBitmap->GetCharacterRects()[5].index = CharacterInfo::kEmptyIndex;
    WriteObjectToBuffer(*loadedBitmap, bitmapAgain);
    WriteObjectToBuffer(*loadedDynamic, dynamicAgain);
    // The sizes are compared first, so that memcmp does not read past the end of a shorter buffer.
    EXPECT_TRUE(bitmapAgain.size() == bitmapBody.size() &&
                std::memcmp(bitmapAgain.data(), bitmapBody.data(), bitmapBody.size()) == 0);
    EXPECT_TRUE(dynamicAgain.size() == dynamicBody.size() &&
                std::memcmp(dynamicAgain.data(), dynamicBody.data(), dynamicBody.size()) == 0);
}

// The old form in this test is a negative pixel scale, here -16. With a texture 256 wide, 256 / 16
// = 16 becomes the glyph size and the factor for widths and line spacing, and the scale becomes 1
// / 16 = 0.0625. A width of 0.5 then turns into 8 and a spacing of 1.5 into 24. The texture height
// of 64 plays no part.
TEST_F(FontTest, AnOldFormFontIsConvertedByItsTextureWidthOrToScaleOne)
{
    NerraTest::ObjectPtr<Texture2D> texture = NerraTest::MakeObject<Texture2D>();
    texture->Reset();
    ASSERT_TRUE(texture->InitTexture(256, 64, kTexFormatAlpha8, 0, 1, 0));
    NerraTest::ObjectPtr<Texture2D> other = NerraTest::MakeObject<Texture2D>();
    other->Reset();
    ASSERT_TRUE(other->InitTexture(128, 64, kTexFormatAlpha8, 0, 1, 0));

    // The places a width can come from: the font's own texture, the main texture of its material,
    // or neither, in which case scale and factors are 1.
    enum Source { kOwnTexture, kMaterialTexture, kNone };
    struct Case
    {
        Source source;
        float scale;
        float vertSize;
        float widthFactor;
    };
    // 128 / 16 = 8 gives scale 0.125 for the material's texture. Its width differs from the other
    // texture's, so the result shows which of the two was used.
    const Case cases[] = { { kOwnTexture, 0.0625f, 16.0f, 16.0f }, { kMaterialTexture, 0.125f, 8.0f, 8.0f },
        { kNone, 1.0f, 1.0f, 1.0f } };
    for (const Case& c : cases)
    {
        NerraTest::ObjectPtr<Font> font = MakeFont();
        NerraTest::ObjectPtr<Nerra::Material> material = NerraTest::MakeObject<Nerra::Material>();
        material->Reset();
        if (c.source == kOwnTexture)
            font->SetTexture(texture.get());
        if (c.source == kMaterialTexture)
        {
            // The texture is put straight into the saved properties, so the lookup of _MainTex has
            // to work without a shader being set on the material.
            material->GetSavedProperties().m_TexEnvs[Prismal::SavedPropertyName(InternPropertyName("_MainTex"))].m_Texture =
                other.get();
            font->SetMaterial(material.get());
        }
        font->SetPixelScale(-16.0f);
        font->SetLineSpacing(1.5f);
        font->GetCharacterRects().push_back(Glyph(65, 0.5f));
        font->GetCharacterRects().push_back(Glyph(66, 0.25f));
        font->AwakeAfterLoad(3);
        EXPECT_FLOAT_EQ(font->GetPixelScale(), c.scale);
        // Glyph gave the rects the origin (1, -2) and other sizes, so these checks prove that the
        // conversion replaces the rect and does not scale it. The height is negative, as in the
        // rects of the new form.
        for (const CharacterInfo& glyph : font->GetCharacterRects())
        {
            EXPECT_EQ(glyph.vert.x, 0.0f);
            EXPECT_EQ(glyph.vert.y, 0.0f);
            EXPECT_FLOAT_EQ(glyph.vert.width, c.vertSize);
            EXPECT_FLOAT_EQ(glyph.vert.height, -c.vertSize);
        }
        EXPECT_FLOAT_EQ(font->GetCharacterRects()[0].width, 0.5f * c.widthFactor);
        EXPECT_FLOAT_EQ(font->GetCharacterRects()[1].width, 0.25f * c.widthFactor);
        EXPECT_FLOAT_EQ(font->GetLineSpacing(), 1.5f * c.widthFactor);
        // Kerning is 1 after Reset, so the advance equals the converted width. Tables built before
        // the conversion would still answer 0.5.
        EXPECT_FLOAT_EQ(font->GetAdvance(65, 0, 0), 0.5f * c.widthFactor) << "the tables were rebuilt";
    }
}

TEST_F(FontTest, FamilyNamesAndLineSpacing)
{
    NerraTest::ObjectPtr<Font> bitmap = MakeFont();
    {
        // A scope of its own, so that the count sees the message of this one call.
        LogCapture log;
        bitmap->SetFontNames({ "Arial" });
        EXPECT_EQ(log.Count(), 1u);
        EXPECT_TRUE(log.HasError("Font.names can only be set for dynamic fonts."));
        EXPECT_TRUE(bitmap->GetFontNames().empty());
    }

    // A dynamic font without names says so and takes "Arial".
    NerraTest::ObjectPtr<Font> font = MakeFont();
    font->SetConvertCase(Font::kDynamicFont);
    {
        LogCapture log;
        font->AwakeAfterLoad(0);
        EXPECT_TRUE(log.HasError("Font does not contain font names!"));
        ASSERT_EQ(font->GetFontNames().size(), 1u);
        EXPECT_EQ(font->GetFontNames()[0], "Arial");
    }

    // The same names in the same order keep the glyphs; another order, or a name differing in one byte, resets.
    struct Case
    {
        std::vector<std::string> names;
        bool resets;
    };
    // The first case replaces "Arial". Each later case is compared with the names the previous one
    // left, so the order of the table matters. The last name set is built with an explicit length
    // of 3 to keep the zero byte: a comparison that stopped at the zero would take it for "B" and
    // keep the glyphs.
    const Case cases[] = { { { "A", "B" }, true }, { { "A", "B" }, false }, { { "B", "A" }, true },
        { { "B", "A", "C" }, true }, { { "B", "A", "C" }, false }, { { "B", "A", "c" }, true },
        { { std::string("B\0x", 3), "A", "c" }, true } };
    for (const Case& c : cases)
    {
        // A glyph is stored before each call, so the list is never empty beforehand and an empty
        // list afterwards can only mean a reset.
        font->StoreGlyph(Rectf(), Rectf(), 1.0f, 70, false, 0, 0);
        const size_t before = font->GetCharacterRects().size();
        font->SetFontNames(c.names);
        EXPECT_EQ(font->GetCharacterRects().empty(), c.resets) << c.names[0];
        if (!c.resets)
        {
            EXPECT_EQ(font->GetCharacterRects().size(), before);
        }
        // With four iterators std::equal compares the lengths too, so a missing or extra name
        // fails.
        EXPECT_TRUE(std::equal(c.names.begin(), c.names.end(), font->GetFontNames().begin(), font->GetFontNames().end()));
    }

    font->SetFontSize(16);
    // Size 0 stands for the font's own size and gives 18 unchanged. Size 32 gives 18 * 32 / 16 =
    // 36, and SizeForLineSpacing turns 36 back into 32.
    font->SetLineSpacing(18.0f);
    EXPECT_EQ(font->LineSpacingForSize(0), 18.0f);
    EXPECT_EQ(font->LineSpacingForSize(32), 36.0f);
    EXPECT_EQ(font->SizeForLineSpacing(36.0f), 32.0f);
    // The multiplication first: 0.1 * 3 / 3 differs from 0.1 * (3 / 3) in single precision only that way.
    font->SetLineSpacing(0.7f);
    font->SetFontSize(3);
    EXPECT_EQ(font->LineSpacingForSize(7), 0.7f * 7.0f / 3.0f);
    // A font size of 0 cannot be a divisor, so the spacing comes back unscaled.
    font->SetFontSize(0);
    EXPECT_EQ(font->LineSpacingForSize(32), 0.7f);
    font->SetLineSpacing(0.0f);
    font->SetFontSize(16);
    EXPECT_TRUE(std::isinf(font->SizeForLineSpacing(10.0f))) << "no guard against a zero spacing";
}

TEST_F(FontTest, TheGlyphLookupsFollowTheirRules)
{
    // The frame counter is a global that the cached lookups copy into lastUsedFrame. The test
    // changes it several times to tell stamps apart and puts it back to 0 at its end.
    PlayerFrameCounter = 41;

    // Case conversion and the start offset.
    struct MapCase
    {
        int convertCase;
        int offset;
        int code;
        int index;
    };
    // Conversion comes first and the offset is subtracted afterwards: under 1, 97 becomes 65 and
    // then 65 - 32 = 33. Modes 1 and 2 look only at the low byte, so 0x161 is treated as 0x61 and
    // gives 0x41. Under 2, code 233 comes out as 233 - 256 = -23, and as -28 with an offset of 5.
    // Modes 0 and 3 leave the code whole.
    const MapCase maps[] = { { 1, 32, 97, 33 }, { 1, 0, 65, 65 }, { 1, 0, 0x161, 0x41 }, { 2, 0, 65, 97 },
        { 2, 0, 233, -23 }, { 2, 5, 233, -28 }, { 2, 0, 0x141, 0x61 }, { 0, 0, 0x141, 0x141 }, { 0, 10, 65, 55 },
        { 3, 0, 233, 233 } };
    for (const MapCase& m : maps)
    {
        NerraTest::ObjectPtr<Font> font = MakeFont();
        font->SetConvertCase(m.convertCase);
        font->SetAsciiStartOffset(m.offset);
        EXPECT_EQ(font->MapCharacterCode(m.code), m.index) << m.convertCase << " " << m.code;
    }

    // 233 under lower case is -23, an index above 255 unsigned: found in the extra glyphs.
    NerraTest::ObjectPtr<Font> lower = MakeFont();
    lower->SetConvertCase(2);
    // As an unsigned index -23 is 4294967273, well outside the 256 slots.
    lower->GetCharacterRects().push_back(Glyph(uint32_t(-23), 9.0f));
    lower->RebuildGlyphTables();
    EXPECT_EQ(lower->GetExtraGlyphCount(), 1u);
    EXPECT_TRUE(lower->IsGlyphCached(233, 0, 0));
    EXPECT_EQ(lower->GetCharacterRects()[0].lastUsedFrame, 41);
    EXPECT_EQ(lower->GetAdvance(0x1E9, 0, 0), 9.0f) << "only the low byte counts";

    // A bitmap font: the override rule, the width-0 slot, kerning, an entry at position 7, duplicate keys.
    NerraTest::ObjectPtr<Font> font = MakeFont();
    font->SetFontSize(16);
    font->SetKerning(1.5f);
    // A reference to the font's own list, so the stamps and the new index made by the font are
    // visible through it.
    auto& list = font->GetCharacterRects();
    list.push_back(Glyph(65, 10.0f));                        // 0
    list.push_back(Glyph(66, 0.0f));                         // 1: width 0
    list.push_back(Glyph(67, 4.0f));                         // 2
    list.push_back(Glyph(67, 5.0f));                         // 3: the later of two, kept by the table
    list.push_back(Glyph(300, 6.0f));                        // 4
    list.push_back(Glyph(300, 7.0f));                        // 5: the later of two, dropped by the list
    list.push_back(Glyph(68, 2.0f));                         // 6
    list.push_back(Glyph(CharacterInfo::kEmptyIndex, 3.0f)); // 7: becomes index 7
    font->RebuildGlyphTables();
    EXPECT_EQ(list[7].index, 7u);
    // The two entries for 300 share a key and count once; the other entries have an index below
    // 256 and go to the table.
    EXPECT_EQ(font->GetExtraGlyphCount(), 1u);

    // One query with what each of the lookups should do for it: whether the glyph counts as
    // present, its advance after the kerning factor, which list entry gets the frame stamp, and
    // whether an error is logged.
    struct LookupCase
    {
        int code;
        int size;
        unsigned style;
        bool cached;
        float advance;
        size_t stampedPosition;  // SIZE_MAX: none
        bool logs;
    };
    const size_t kNone = size_t(-1);
    // Advances are the width times 1.5. Code 67 gives 5 * 1.5 = 7.5 and stamps position 3, as the
    // table keeps the later duplicate; code 300 gives 6 * 1.5 = 9 and stamps position 4, as the
    // extra glyphs keep the earlier one.
    const LookupCase lookups[] = {
        { 65, 0, 0, true, 15.0f, 0, false },
        { 65, 16, 0, true, 15.0f, 0, false },   // the font's own size
        { 65, 20, 0, true, 15.0f, 0, true },    // an override: logs and answers for size 0
        { 65, 0, 1, true, 15.0f, 0, true },
        { 66, 0, 0, false, 0.0f, kNone, false }, // width 0: absent, its rects still given
        { 67, 0, 0, true, 7.5f, 3, false },
        { 300, 0, 0, true, 9.0f, 4, false },
        { 7, 0, 0, true, 4.5f, 7, false },
        { 69, 0, 0, false, 0.0f, kNone, false },
        { 1000, 0, 0, false, 0.0f, kNone, false },
    };
    for (const LookupCase& c : lookups)
    {
        // Clears the stamps of the previous case, so that a 77 found below was set by this query.
        for (CharacterInfo& entry : list)
            entry.lastUsedFrame = 0;
        PlayerFrameCounter = 77;
        LogCapture log;
        EXPECT_EQ(font->IsGlyphCached(c.code, c.size, c.style), c.cached) << c.code;
        // Read straight after IsGlyphCached, before another lookup could stamp. Walking the whole
        // list also proves that no second entry was touched.
        for (size_t i = 0; i < list.size(); ++i)
            EXPECT_EQ(list[i].lastUsedFrame, i == c.stampedPosition ? 77 : 0) << c.code << " at " << i;
        EXPECT_EQ(font->HasCharacter(c.code, c.size, c.style), c.cached) << c.code;
        EXPECT_EQ(font->GetAdvance(c.code, c.size, c.style), c.advance) << c.code;
        // Filled with values no glyph has, so zeros afterwards show that the call wrote its
        // outputs for a missing glyph and did not just leave them.
        Rectf vert(9, 9, 9, 9), uv(9, 9, 9, 9);
        bool flipped = true;
        // A new frame number separates a stamp made by GetGlyphRects from the 77 left by the
        // earlier lookups.
        PlayerFrameCounter = 78;
        font->GetGlyphRects(c.code, c.size, c.style, vert, uv, flipped);
        if (c.code == 66 || c.cached)
        {
            // Code 66 is not cached and has no stamped position, so its entry is named directly.
            // Indexing with kNone would run outside the list.
            const CharacterInfo& source = c.code == 66 ? list[1] : list[c.stampedPosition];
            EXPECT_EQ(vert.width, source.vert.width) << c.code;
            EXPECT_EQ(uv.x, source.uv.x) << c.code;
            EXPECT_EQ(flipped, source.flipped) << c.code;
        }
        else
            EXPECT_TRUE(vert.width == 0 && vert.x == 0 && uv.width == 0 && uv.y == 0 && !flipped) << c.code;
        for (size_t i = 0; i < list.size(); ++i)
            EXPECT_NE(list[i].lastUsedFrame, 78) << "GetGlyphRects stamps nothing";
        // Four lookups, each logging the override on its own.
        EXPECT_EQ(log.Count(), c.logs ? 4u : 0u) << c.code;
        if (c.logs)
        {
            EXPECT_TRUE(log.HasError("Font size and style overrides are only supported for dynamic fonts."));
        }
    }

    // A dynamic font has every code above 31 before any glyph is rendered, and stamps nothing for it.
    NerraTest::ObjectPtr<Font> dynamicFont = MakeFont();
    dynamicFont->SetConvertCase(Font::kDynamicFont);
    dynamicFont->SetFontSize(16);
    LogCapture quiet;
    EXPECT_TRUE(dynamicFont->HasCharacter(32, 0, 0));
    EXPECT_FALSE(dynamicFont->HasCharacter(10, 0, 0));
    EXPECT_FALSE(dynamicFont->HasCharacter(31, 0, 0));
    // A size and style of its own is allowed on a dynamic font and logs nothing, which the count
    // of quiet confirms at the end.
    EXPECT_TRUE(dynamicFont->HasCharacter(0x4E00, 24, 3));
    // HasCharacter and IsGlyphCached answer different questions: the code is available, but no
    // glyph for it has been stored yet.
    EXPECT_FALSE(dynamicFont->IsGlyphCached(65, 0, 0));

    // Stored glyphs: size normalised, stamped, indexed by key; the list keeps every one.
    PlayerFrameCounter = 90;
    // 16 is the font's own size, so the entry is stored under size 0 and goes to the table slot.
    // That is why both size 0 and size 16 find width 11 below.
    dynamicFont->StoreGlyph(Rectf(0, 0.5f, 0.25f, -0.5f), Rectf(1, 2, 3, -4), 11.0f, 65, true, 16, 0);
    dynamicFont->StoreGlyph(Rectf(), Rectf(), 12.0f, 65, false, 24, 0);
    dynamicFont->StoreGlyph(Rectf(), Rectf(), 13.0f, 65, false, 24, 2);
    dynamicFont->StoreGlyph(Rectf(), Rectf(), 14.0f, 65, false, 24, 2);
    const auto& stored = dynamicFont->GetCharacterRects();
    ASSERT_EQ(stored.size(), 4u);
    EXPECT_EQ(stored[0].size, 0);
    EXPECT_EQ(stored[0].lastUsedFrame, 90);
    EXPECT_EQ(dynamicFont->GetGlyphTable()[65].width, 11.0f);
    // The keys are code, size and style together: (65, 24, 0) and (65, 24, 2). The fourth glyph
    // repeats the second of these, so it joins the list but not the index.
    EXPECT_EQ(dynamicFont->GetExtraGlyphCount(), 2u);
    EXPECT_EQ(dynamicFont->GetAdvance(65, 0, 0), 11.0f);
    EXPECT_EQ(dynamicFont->GetAdvance(65, 16, 0), 11.0f);
    EXPECT_EQ(dynamicFont->GetAdvance(65, 24, 0), 12.0f);
    EXPECT_EQ(dynamicFont->GetAdvance(65, 24, 2), 13.0f) << "the earlier of a key stays";
    // No glyph was stored with style 1, and the lookup does not fall back to another style.
    EXPECT_EQ(dynamicFont->GetAdvance(65, 24, 1), 0.0f);
    PlayerFrameCounter = 91;
    // The stamp lands on position 2, the entry the index refers to. The duplicate at position 3
    // keeps its 90 from when it was stored.
    EXPECT_TRUE(dynamicFont->IsGlyphCached(65, 24, 2));
    EXPECT_EQ(stored[2].lastUsedFrame, 91);
    EXPECT_EQ(stored[3].lastUsedFrame, 90);
    EXPECT_EQ(quiet.Count(), 0u);
    // Other tests in the same process share this counter.
    PlayerFrameCounter = 0;
}

TEST_F(FontTest, AResetGlyphTextureEmptiesTheListAndTables)
{
    NerraTest::ObjectPtr<Font> font = MakeFont();
    font->SetConvertCase(Font::kDynamicFont);
    // One glyph for the table slot and one with size 30 for the extra glyphs, so both stores have
    // something to lose.
    font->StoreGlyph(Rectf(), Rectf(), 5.0f, 65, false, 0, 0);
    font->StoreGlyph(Rectf(), Rectf(), 5.0f, 65, false, 30, 0);
    // Without a glyph texture the reset answers false, the glyphs forgotten all the same.
    EXPECT_FALSE(font->ResetGlyphTexture());
    EXPECT_TRUE(font->GetCharacterRects().empty());
    EXPECT_EQ(font->GetExtraGlyphCount(), 0u);
    EXPECT_EQ(font->GetGlyphTable()[65].index, CharacterInfo::kEmptyIndex);
    EXPECT_FALSE(font->IsGlyphCached(65, 0, 0));
}

namespace
{
    // Counts the blocks it holds; refuses the request numbered refuseRequest (counted from 1, 0: none).
    class CountingAllocator : public BaseAllocator
    {
    public:
        explicit CountingAllocator(BaseAllocator* target) : BaseAllocator("COUNTING"), m_Target(target) {}
        void* Allocate(size_t size, int align) override
        {
            // Counts from 1, so the default refuseRequest of 0 matches no request. The test for
            // equality refuses a single request and lets later ones through.
            if (++requests == refuseRequest)
                return nullptr;
            void* block = m_Target->Allocate(size, align);
            // A request the target could not meet holds no block and must not raise the count.
            if (block != nullptr)
                ++live;
            return block;
        }
        void* Reallocate(void* ptr, size_t size, int align) override
        {
            if (++requests == refuseRequest)
                return nullptr;
            void* block = m_Target->Reallocate(ptr, size, align);
            // Only a call with a null pointer makes a new block. Resizing an existing one leaves
            // the count as it was.
            if (block != nullptr && ptr == nullptr)
                ++live;
            return block;
        }
        void Deallocate(void* ptr) override
        {
            // Freeing null is allowed and releases nothing, so it must not lower the count.
            if (ptr == nullptr)
                return;
            --live;
            m_Target->Deallocate(ptr);
        }
        bool Contains(const void* ptr) override { return m_Target->Contains(ptr); }
        size_t GetBlockSize(const void* ptr) const override { return m_Target->GetBlockSize(ptr); }

        long live = 0;
        long requests = 0;
        // Set requests back to 0 before setting this, since it is compared with the running total.
        long refuseRequest = 0;

    private:
        BaseAllocator* m_Target;
    };

    // Sends the font label through another allocator for the length of a scope and restores the
    // old one at its end. The allocator has to outlive the route, and blocks taken during the
    // scope have to be given back within it, or they would go to a different allocator than they
    // came from.
    struct FontLabelRoute
    {
        explicit FontLabelRoute(BaseAllocator* allocator) : saved(GetMemoryManager().GetAllocator(kMemFont))
        {
            GetMemoryManager().SetAllocator(kMemFont, allocator);
        }
        ~FontLabelRoute() { GetMemoryManager().SetAllocator(kMemFont, saved); }
        BaseAllocator* saved;
    };
}

TEST_F(FontTest, TheFreeTypeLibraryLivesInTheFontLabelAndReturnsItAll)
{
    // The target is fetched before the route is set. Fetched afterwards it would be the wrapper
    // itself, and each call would forward to itself without end.
    CountingAllocator counting(GetMemoryManager().GetAllocator(kMemFont));
    {
        FontLabelRoute route(&counting);
        LogCapture log;
        Font::InitializeClass();
        ASSERT_NE(GetFontFreeTypeLibrary(), nullptr);
        EXPECT_GT(counting.live, 1) << "the record and the library's own memory";
        FT_Int major = 0, minor = 0, patch = 0;
        FT_Library_Version(GetFontFreeTypeLibrary(), &major, &minor, &patch);
        EXPECT_EQ(major, 2);

        // FreeType's own allocations go through the record: a face opened in the library is counted.
        const std::vector<char> bytes = ReadFileBytes(kDejaVuSans);
        // The count is taken after the library exists, so the rise and fall below belong to the
        // face alone.
        const long before = counting.live;
        FT_Face face = nullptr;
        // FreeType does not copy this buffer, so bytes has to live until FT_Done_Face.
        ASSERT_EQ(FT_New_Memory_Face(GetFontFreeTypeLibrary(), reinterpret_cast<const FT_Byte*>(bytes.data()),
                      FT_Long(bytes.size()), 0, &face), 0);
        EXPECT_GT(counting.live, before);
        FT_Done_Face(face);
        EXPECT_EQ(counting.live, before);

        Font::CleanupClass();
        EXPECT_EQ(GetFontFreeTypeLibrary(), nullptr);
        EXPECT_EQ(counting.live, 0);
        EXPECT_EQ(log.Count(), 0u) << AllText(log);
        // With the library already gone, a second cleanup and a null library are both accepted;
        // the latter answers 0.
        Font::CleanupClass();
        EXPECT_EQ(DestroyFreeTypeLibrary(nullptr), 0);
    }

    // A refused record: the message, error 7, the class's own message; the engine goes on without fonts.
    {
        counting.requests = 0;
        counting.refuseRequest = 1;
        FontLabelRoute route(&counting);
        LogCapture log;
        // A non-null value that is only compared, never followed, so the null check below proves
        // that a failed creation clears the caller's variable.
        FT_Library library = reinterpret_cast<FT_Library>(&counting);
        EXPECT_EQ(CreateFreeTypeLibrary(library, MakeFontMemoryRecord()), 7);
        EXPECT_EQ(library, nullptr);
        EXPECT_EQ(log.Count(), 1u);
        EXPECT_TRUE(log.HasError("FT_Init_FreeType: cannot allocate memory manager"));
        // The class first makes its system font globals, then the record.
        counting.requests = 0;
        counting.refuseRequest = 2;
        Font::InitializeClass();
        EXPECT_EQ(GetFontFreeTypeLibrary(), nullptr);
        // One message from the direct call above plus two from the class: the refused record and
        // its own.
        EXPECT_EQ(log.Count(), 3u);
        EXPECT_TRUE(log.HasError("Could not initialize FreeType"));
        // Lifted so that the font below has its memory and fails only for want of the library.
        counting.refuseRequest = 0;

        NerraTest::ObjectPtr<Font> font = MakeFont();
        font->SetConvertCase(Font::kDynamicFont);
        const std::vector<char> bytes = ReadFileBytes(kDejaVuSans);
        font->GetFontData().assign(bytes.begin(), bytes.end());
        font->GetFontNames().push_back("DejaVu Sans");
        font->AwakeAfterLoad(3);
        EXPECT_TRUE(log.HasError("Failed to load font from memory"));
        // For a dynamic font the answer rests on the code being above 31, so it holds even without
        // an open face.
        EXPECT_TRUE(font->HasCharacter(65, 0, 0));
        // Released by hand, because the font's own blocks under this label have to be back before
        // the count is checked inside the scope.
        font.reset();
        // Needed although no library was created, as the system font globals were allocated before
        // the record was refused.
        Font::CleanupClass();
        EXPECT_EQ(counting.live, 0);
    }
}

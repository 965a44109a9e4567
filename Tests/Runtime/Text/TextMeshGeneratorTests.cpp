// The text mesh cache on the ES 2 and ES 3 devices with the built-in "Arial.ttf" as the player loads it: the
// drawn text read back against FreeType's own coverage, the matching of entries, the mesh of an entry, the
// offsets and cursor queries, and the flush of a glyph texture rebuild.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "Classes/Nerra/HeadlessGLContext.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/GfxDevice/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Player/Hooks/PlayerFrameCounter.h"
#include "Runtime/Serialize/ResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextFormatter.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Tests/Common/ObjectModelTestSupport.h"
#include "Tests/Common/SerializedFileTestSupport.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/GfxDevice/HeadlessDeviceTestSupport.h"
#include "Tests/Runtime/Text/BuiltinFontTestSupport.h"
#include "Tests/Runtime/Text/FreeTypeReference.h"
#include "Tools/SampleData/SampleDataWriter.h"

namespace
{
    using NerraTest::Expected;
    using NerraTest::LogCapture;
    using NerraTest::RenderOurselves;
    using NerraTest::ScopedEnvironment;
    using NerraTest::TemporaryFolder;

    // The first test rasterises this face itself and expects the built-in font's drawn pixels to
    // match, so it holds only while both draw the same outlines.
    const std::string kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    // The drawn text test maps one unit to one pixel of this size, so the context, the viewport,
    // the projection and the expected frame all have to use the same two constants.
    constexpr int kWidth = 128;
    constexpr int kHeight = 32;

    // Widens each char to one 16-bit unit and decodes nothing, so the texts in these tests have to
    // stay plain ASCII. "ab" gives two units, and a line feed is a unit of its own.
    std::vector<uint16_t> Units(const std::string& text) { return std::vector<uint16_t>(text.begin(), text.end()); }

    // A 128 x 32 headless context with the ES 2 or ES 3 device, and the built-in resources with the sample data's
    // built-in font, registered as the engine registers them.
    class TextMeshGeneratorTest : public ::testing::TestWithParam<bool>, public NerraTest::PersistentManagerFixture
    {
    protected:
        // Builds from the bottom up: object model, GL context, device, the Material and Font
        // classes, then the built-in resources. The default font is asked for last, since it comes
        // out of the resources registered just before.
        void SetUp() override
        {
            NerraTest::EnsureObjectModel();
            Prismal::InitializeGlobals();
            CreateDirectory(home.Join("cache"));
            std::string error;
            ASSERT_TRUE(Nerra::CreateHeadlessGLContext(context, kWidth, kHeight, GetParam(), error)) << error;
            {
                // Swallows what the device logs while it is created, so that it does not mix with
                // the messages a test looks for.
                LogCapture quiet;
                device.reset(GetParam() ? Nerra::CreateGfxDeviceGLES30() : Nerra::CreateGfxDeviceGLES20());
            }
            Nerra::SetGfxDevice(device.get());
            device->BeginFrame();
            Nerra::Material::InitializeClass();
            Font::InitializeClass();
            // Starts at 1 so that a stamp of 0 on an entry can be told from the current frame. The
            // rebuild test moves it on to 2.
            PlayerFrameCounter = 1;
            // The cache is static and outlives a test, so leftovers from an earlier one would
            // spoil the exact sizes checked below.
            TextMeshGenerator::Flush();
            ASSERT_EQ(NerraTest::RegisterSampleBuiltinResources(*manager, folder), "");
            font = TextMeshGenerator::GetDefaultFont();
            ASSERT_NE(font, nullptr);
            ASSERT_EQ(font, GetBuiltinResources().GetResource(ClassID::Font, "Arial.ttf"));
        }
        // Takes things down in the opposite direction: the cached entries go before the fonts they
        // refer to, the device goes after the Font class, and the GL context goes last because the
        // device works in it.
        void TearDown() override
        {
            TextMeshGenerator::Flush();
            NerraTest::DeleteSampleBuiltinResources();
            font = nullptr;
            bitmapFonts.clear();
            Font::CleanupClass();
            PlayerFrameCounter = 0;
            Nerra::SetGfxDevice(nullptr);
            device.reset();
            Nerra::DestroyHeadlessGLContext(context);
            // The capabilities are global. Putting back the default values keeps what the ES 3
            // device reported from leaking into a later ES 2 test.
            Nerra::GetGraphicsCaps() = Nerra::GraphicsCaps();
        }

        // Fills in the arguments the tests do not vary. Alignment 3 means automatic, taken from
        // the anchor; a null font means the built-in default; size 0 and style 0 ask for no
        // override.
        TextMeshGenerator* Get(const std::string& text, ColorRGBA32 color, int anchor = 0, int alignment = 3,
            Font* which = nullptr, int size = 0, int style = 0, float wrap = 0.0f)
        {
            const std::vector<uint16_t> units = Units(text);
            return TextMeshGenerator::Get(units.data(), int(units.size()), which, anchor, alignment, wrap, 16.0f, 1.0f,
                false, true, color, size, style);
        }

        // Makes a font whose characters are listed by hand: 'a' and 'b', each 5 wide and 10 high,
        // with the negative height running down from y = 0. The fixture owns the font through
        // bitmapFonts, and clearing that list is how a test destroys it.
        Font& MakeBitmapFont()
        {
            bitmapFonts.push_back(NerraTest::MakeObject<Font>());
            Font& bitmap = *bitmapFonts.back();
            bitmap.Reset();
            bitmap.SetFontSize(10);
            bitmap.SetLineSpacing(12.0f);
            bitmap.SetAscent(8.0f);
            for (int code : { 'a', 'b' })
            {
                CharacterInfo info;
                info.index = uint32_t(code);
                info.vert = Rectf(0, 0, 5, -10);
                info.width = 5.0f;
                bitmap.GetCharacterRects().push_back(info);
            }
            // The character list was filled directly, so the tables are rebuilt once the last
            // entry is in.
            bitmap.RebuildGlyphTables();
            return bitmap;
        }

        // Halves go up for negative values too: 60.5 gives 61 and -2.5 gives -2, where std::round
        // would give -3. The expected positions depend on this at exact halves.
        float Rounded(float v) const { return std::floor(v + 0.5f); }

        // Has to stay declared before cacheHome, whose initialiser asks it for a path. Members are
        // also destroyed in reverse, so the variable is restored before the folder goes.
        TemporaryFolder home;
        ScopedEnvironment cacheHome{ "XDG_CACHE_HOME", home.Join("cache") };
        Nerra::HeadlessGLContext context;
        std::unique_ptr<Nerra::GfxDevice> device;
        Font* font = nullptr;
        std::vector<NerraTest::ObjectPtr<Font>> bitmapFonts;
    };
}

INSTANTIATE_TEST_SUITE_P(Devices, TextMeshGeneratorTest, ::testing::Bool(), NerraTest::DeviceName);

// Draws one line through the real material and device, then builds the same picture on the CPU
// from FreeType bitmaps and the layout's rounding rules, and compares the two pixel by pixel.
TEST_P(TextMeshGeneratorTest, ADrawnTextIsFreeTypesCoverageTimesItsColour)
{
    const std::string text = "Hello, world";
    const ColorRGBA32 color = ToColorRGBA32(ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f));
    TextMeshGenerator* generator = Get(text, color);
    ASSERT_EQ(generator->GetFont(), font);
    Nerra::Material* material = font->GetMaterial();
    ASSERT_NE(material, nullptr);

    // Pixels with y down, the text's origin at (4, 6): every texel lands on one pixel.
    const float black[4] = { 0, 0, 0, 0 };
    device->Clear(Nerra::kGfxClearAll, black, 1.0f, 0);
    device->SetViewport(0, 0, kWidth, kHeight);
    Matrix4x4f projection = Matrix4x4f::Identity();
    // Maps pixel units to clip space with y pointing down: x = 0 goes to -1 and x = 128 to 1,
    // while y = 0 goes to 1 and y = 32 to -1.
    projection.Get(0, 0) = 2.0f / float(kWidth);
    projection.Get(0, 3) = -1.0f;
    projection.Get(1, 1) = -2.0f / float(kHeight);
    projection.Get(1, 3) = 1.0f;
    device->SetProjectionMatrix(projection);
    device->SetViewMatrix(Matrix4x4f::Identity().GetPtr());
    Matrix4x4f world;
    world.SetTranslate(Vector3f(4.0f, 6.0f, 0.0f));
    device->SetWorldMatrix(world.GetPtr());
    // The pass has to be set before drawing, because it also yields the channel bindings that
    // Render needs to feed the mesh to the shader.
    const Nerra::ChannelBindings* channels = material->SetPass(0);
    ASSERT_NE(channels, nullptr);
    generator->Render(*channels);
    std::vector<uint8_t> frame(size_t(kWidth) * kHeight * 4);
    ASSERT_TRUE(device->CaptureScreenshot(0, 0, kWidth, kHeight, frame.data()));

    // The expected frame: each glyph's coverage blended over the last in drawing order.
    std::vector<float> expected(size_t(kWidth) * kHeight * 3, 0.0f);
    // The layout works with a whole line height, so the ascent is scaled by the rounded spacing
    // over the real one, and offset is the resulting shift. With spacing 18.4 and ascent 15, base
    // is 18, the shift is about -0.33 and rounds to 0.
    const float base = Rounded(font->GetLineSpacing());
    const float offset =
        Rounded(font->GetAscent() * (base * float(font->GetFontSize()) / font->GetLineSpacing() / float(font->GetFontSize()) - 1.0f));
    float pen = 0.0f;
    size_t covered = 0;
    for (char c : text)
    {
        // Hinting is off because hinted outlines would give other coverage and other advances than
        // the drawn text.
        const Expected glyph = RenderOurselves(kDejaVuSans, uint8_t(c), 16, FT_LOAD_NO_HINTING);
        // The pen may hold a fraction, which is cut off here but kept in the running sum.
        const int left = 4 + int(pen) + glyph.left;
        // glyph.top counts upwards from the baseline while the frame counts downwards. With ascent
        // 15, top 12 and offset 0 the rounded difference is -3, so the bitmap starts at row 6 + 3
        // = 9.
        const int top = 6 + int(offset - Rounded(float(glyph.top) - font->GetAscent()));
        for (unsigned j = 0; j < glyph.rows; ++j)
            for (unsigned i = 0; i < glyph.width; ++i)
            {
                const float a = float(glyph.pixels[j * glyph.width + i]) / 255.0f;
                // The index takes for granted that the glyph lies inside the frame. A longer text
                // or another origin needs a larger kWidth or kHeight.
                float* rgb = &expected[(size_t(top + int(j)) * kWidth + size_t(left + int(i))) * 3];
                const float src[3] = { float(color.r), float(color.g), float(color.b) };
                // Ordinary alpha blending over what earlier glyphs left, so the drawing order
                // matters where neighbouring bitmaps overlap.
                for (int k = 0; k < 3; ++k)
                    rgb[k] = src[k] * a + rgb[k] * (1.0f - a);
                covered += glyph.pixels[j * glyph.width + i] != 0 ? 1 : 0;
            }
        pen += glyph.advance;
    }
    // Without this, an empty reference would match an empty frame and the test would pass with
    // nothing drawn.
    ASSERT_GT(covered, 100u);
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            // Read-back rows run bottom-up.
            const uint8_t* got = &frame[(size_t(kHeight - 1 - y) * kWidth + size_t(x)) * 4];
            const float* want = &expected[(size_t(y) * kWidth + size_t(x)) * 3];
            // Two steps out of 255 are allowed for rounding in the blend. Every larger difference
            // is counted, but only the first ten are printed.
            for (int k = 0; k < 3; ++k)
                if (std::fabs(float(got[k]) - want[k]) > 2.0f && ++wrong <= 10)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") channel " << k << ": " << int(got[k])
                                  << " against " << want[k];
        }
    EXPECT_EQ(wrong, 0);
}

// Varies one setting at a time against the same first request to see which ones make a new entry,
// then compares that entry's mesh with a layout run by hand.
TEST_P(TextMeshGeneratorTest, EntriesMatchByTextAndEverySettingAndMakeTheirMesh)
{
    const ColorRGBA32 white(255, 255, 255, 255);
    TextMeshGenerator* first = Get("Hi there", white, 4);
    EXPECT_EQ(Get("Hi there", white, 4), first) << "the same request again";
    EXPECT_EQ(TextMeshGenerator::GetCacheSize(), 1u);
    // Anchors number a 3 x 3 grid row by row, so anchor 4 lies in column 4 % 3 = 1.
    EXPECT_EQ(first->GetAlignment(), 1) << "automatic alignment is the anchor's column";
    EXPECT_NE(Get("Hi there", ColorRGBA32(255, 255, 255, 254), 4), first) << "another colour";
    EXPECT_NE(Get("Hi therf", white, 4), first);
    EXPECT_NE(Get("Hi there", white, 5), first);
    EXPECT_NE(Get("Hi there", white, 4, 3, nullptr, 20), first);
    EXPECT_NE(Get("Hi there", white, 4, 3, nullptr, 0, 0, 30.0f), first);
    // The differing alignment of 2 does not matter here either: the entry found has alignment 1.
    EXPECT_EQ(Get("Hi there", white, TextMeshGenerator::kAnyAnchor, 2), first) << "anchor 9 matches any anchor";
    // The first entry plus one each for colour, text, anchor, size and wrap width. The repeated
    // request and the one with any anchor added nothing.
    EXPECT_EQ(TextMeshGenerator::GetCacheSize(), 6u);
    TextMeshGenerator* any = Get("new text", white, TextMeshGenerator::kAnyAnchor);
    // With no entry to match, the open anchor becomes 0, and the automatic alignment follows from
    // it.
    EXPECT_EQ(any->GetAnchor(), 0);
    EXPECT_EQ(any->GetAlignment(), 0);
    // The frame counter stands at 1, so making an entry does not stamp it as used.
    EXPECT_EQ(any->GetLastUsedFrame(), 0) << "a new entry";

    // The mesh: made from code, the layout's vertices under the text channels, one sub-mesh per material.
    Mesh* mesh = first->GetMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetHideFlags(), 13u);
    // Four vertices for each of the eight characters and four more, 36 in all. The space has
    // vertices too, though it adds no indices.
    EXPECT_EQ(mesh->GetVertexCount(), 8u * 4 + 4);
    EXPECT_EQ(mesh->GetAvailableChannels(), 13u);
    ASSERT_EQ(mesh->GetSubMeshCount(), 1u);
    EXPECT_EQ(mesh->GetTotalIndexCount(), 7u * 6) << "seven glyphs and a space";
    {
        const std::vector<uint16_t> units = Units("Hi there");
        // These settings have to repeat what the request for the first entry came to: the default
        // font, no practical height limit, and alignment 1 from anchor 4.
        TextLayoutSettings settings;
        settings.font = font;
        settings.maxHeight = 1e30f;
        settings.alignment = 1;
        dynamic_array<TextVertex> vertices;
        TextFormatter formatter(units.data(), int(units.size()), settings, vertices);
        formatter.Run(false);
        dynamic_array<Vector3f> positions;
        dynamic_array<ColorRGBA32> colors;
        dynamic_array<Vector2f> uvs;
        mesh->GetVertices(positions);
        mesh->GetColors32(colors);
        mesh->GetUv(0, uvs);
        // Stops here if the counts differ, since the loop indexes both arrays with the same v.
        ASSERT_EQ(positions.size(), size_t(formatter.GetVertexCount()));
        for (size_t v = 0; v < positions.size(); ++v)
        {
            EXPECT_EQ(positions[v], vertices[v].position) << v;
            EXPECT_EQ(colors[v], vertices[v].color) << v;
            EXPECT_EQ(uvs[v], vertices[v].uv) << v;
        }
        const Rectf bounds = formatter.GetBounds();
        EXPECT_EQ(first->GetTextRect().width, bounds.width);
        EXPECT_EQ(first->GetTextRect().height, bounds.height);
        // One position before each unit and one after the last: eight units give nine.
        EXPECT_EQ(first->GetCursorPositions().size(), units.size() + 1);
    }

    // A bitmap font ignores size and style, with a warning for each new entry made with them.
    Font& bitmap = MakeBitmapFont();
    LogCapture log;
    TextMeshGenerator* plain = Get("ab", white, 0, 3, &bitmap);
    EXPECT_EQ(log.Count(LogType_Warning), 0u);
    // Finding an existing entry warns of nothing, which is why the count below is still 1 after
    // both calls with overrides.
    EXPECT_EQ(Get("ab", white, 0, 3, &bitmap, 12, 1), plain) << "size and style count as 0";
    TextMeshGenerator* other = Get("ba", white, 0, 3, &bitmap, 12, 1);
    EXPECT_NE(other, plain);
    EXPECT_EQ(log.Count(LogType_Warning), 1u);
    EXPECT_TRUE(log.Has(LogType_Warning, "Font size and style overrides are only supported for dynamic fonts."));
    EXPECT_EQ(other->GetFont(), &bitmap);
}

TEST_P(TextMeshGeneratorTest, OffsetsFollowTheAnchorAndCursorsAreFoundByPosition)
{
    const ColorRGBA32 white(255, 255, 255, 255);
    // The odd width and height make the centred positions fall on halves, so the rounding is
    // tested as well: 10 + 50.5 = 60.5 becomes 61.
    const Rectf r(10, 20, 101, 51);
    for (int anchor = 0; anchor < 9; ++anchor)
    {
        TextMeshGenerator* g = Get("ab", white, anchor);
        const float h = g->GetTextRect().height;
        const float xs[3] = { 10.0f, Rounded(10.0f + 101.0f * 0.5f), 111.0f };
        // Top, middle and bottom for a text of height h. With h = 18 they are 20, 36.5 rounded to
        // 37, and 53.
        const float ys[3] = { 20.0f, Rounded((20.0f + 71.0f - h) * 0.5f), Rounded(71.0f - h) };
        const Vector2f offset = g->GetTextOffset(r);
        // The column picks x and the row picks y: anchor 5 is column 2, row 1, the right edge at
        // middle height.
        EXPECT_EQ(offset.x, xs[anchor % 3]) << anchor;
        EXPECT_EQ(offset.y, ys[anchor / 3]) << anchor;
    }

    // Two lines: "ab" and "cd" (a line feed between).
    TextMeshGenerator* g = Get("ab\ncd", white);
    // Starts at (0, 0), and with anchor 0 the text offset is zero, so results can be compared
    // directly with the stored positions.
    const Rectf at(0, 0, 200, 100);
    const dynamic_array<Vector2f>& cursors = g->GetCursorPositions();
    // Five units, the line feed among them, give six positions: 0 to 2 on the first line and 3 to
    // 5 on the second.
    ASSERT_EQ(cursors.size(), 6u);
    // An index outside the text is clamped to the first or last position.
    EXPECT_EQ(g->GetCursorPosition(at, -5), cursors[0]);
    EXPECT_EQ(g->GetCursorPosition(at, 99), cursors[5]);
    EXPECT_EQ(g->GetCursorPosition(at, 1), cursors[1]);
    const float line = cursors[3].y;
    ASSERT_GT(line, cursors[0].y);
    struct Case
    {
        Vector2f point;
        int index;
    };
    // A point past the end of the first line gives 2, the place before the line feed, and not 3,
    // which already belongs to the second line.
    const Case cases[] = {
        { Vector2f(-50.0f, cursors[0].y + 1.0f), 0 },             // left of the first line's first character
        { Vector2f(190.0f, cursors[0].y + 1.0f), 2 },             // right of the first line's last character
        { Vector2f(cursors[1].x + 0.5f, cursors[0].y + 1.0f), 1 },
        { Vector2f(-50.0f, line + 1.0f), 3 },
        { Vector2f(190.0f, line + 1.0f), 5 },
        { Vector2f(cursors[4].x - 0.5f, line + 1.0f), 4 },
        { Vector2f(0.0f, -40.0f), 0 },                            // above the text
    };
    for (const Case& c : cases)
        EXPECT_EQ(g->GetCursorIndexAtPosition(at, c.point), c.index) << c.point.x << ", " << c.point.y;
}

TEST_P(TextMeshGeneratorTest, AGlyphTextureRebuildEmptiesTheCache)
{
    TemporaryFolder empty;
    // Lookups through this variable find only an empty folder while the test runs.
    ScopedEnvironment dirs("XDG_DATA_DIRS", empty.Path());
    const ColorRGBA32 white(255, 255, 255, 255);
    Get("cached", white);
    Get("texts", white);
    ASSERT_EQ(TextMeshGenerator::GetCacheSize(), 2u);
    // An earlier frame's glyphs fill each of the texture's four blocks, so that a large glyph needs a rebuild.
    std::vector<uint8_t> filler(120 * 120, 7);
    // Empties the glyph texture first, so that the four blocks placed below find it unoccupied.
    ASSERT_TRUE(font->ResetGlyphTexture());
    ASSERT_EQ(TextMeshGenerator::GetCacheSize(), 2u) << "a reset alone flushes nothing";
    for (int code = 0x4E00; code < 0x4E04; ++code)
        ASSERT_TRUE(font->PlaceGlyph(filler.data(), 120, 120, 120, Rectf(0, 0, 120, -120), 1.0f, code, 0, 0));
    // Moving the counter on is what makes the four blocks an earlier frame's glyphs, which the
    // rebuild may drop.
    PlayerFrameCounter = 2;
    const uint64_t flushes = TextMeshGenerator::GetFlushCount();
    // The large glyph no longer fits, so the rebuild and its flush happen inside this call, before
    // the new entry goes into the cache.
    TextMeshGenerator* big = Get("@", white, 0, 3, nullptr, 90);
    EXPECT_EQ(TextMeshGenerator::GetFlushCount(), flushes + 1);
    ASSERT_EQ(TextMeshGenerator::GetCacheSize(), 1u) << "only the entry made after the rebuild";
    // The new entry outlives the flush that its own creation caused, and the same request finds it
    // again.
    EXPECT_EQ(Get("@", white, 0, 3, nullptr, 90), big);
}

// An entry keeps its font by reference: once the font is gone it answers the built-in default instead.
TEST_P(TextMeshGeneratorTest, AnEntryWhoseFontIsGoneAnswersTheDefaultFont)
{
    Font& bitmap = MakeBitmapFont();
    TextMeshGenerator* entry = Get("ab", ColorRGBA32(255, 255, 255, 255), 0, 3, &bitmap);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetFont(), &bitmap);
    // Destroys the font while the cache still holds the entry, so the entry pointer stays usable
    // and only its font reference dangles by ID.
    bitmapFonts.clear();
    EXPECT_EQ(entry->GetFont(), font);
}

// The dynamic glyph cache on the ES 2 and ES 3 devices: placement and packing of given images, the texture's
// resets, growth and clamp, the rebuild with this frame's glyphs, and glyphs rendered by FreeType, each read
// back from the device (the Alpha8 texture drawn into an RGBA framebuffer).
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GLCopyProgram.h"
#include "Runtime/Player/Hooks/PlayerFrameCounter.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tests/Common/ObjectModelTestSupport.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/Text/FreeTypeReference.h"
#include "Tests/Runtime/Textures/TextureTestSupport.h"

namespace
{
    using NerraTest::LogCapture;
    using NerraTest::ScopedEnvironment;
    using NerraTest::TemporaryFolder;

    const char* const kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    const char* const kTooLarge =
        "Failed to generate dynamic font texture, because all the needed characters do not fit onto a single "
        "texture. Try using less text or a smaller font size.";

    // A W x H image with rows of `pitch` bytes; texel (i, j) is 1 + (i * 7 + j * 13) % 250, padding bytes 0.
    std::vector<uint8_t> TestImage(unsigned width, unsigned height, unsigned pitch)
    {
        std::vector<uint8_t> bytes(size_t(pitch) * height, 0);
        for (unsigned j = 0; j < height; ++j)
            for (unsigned i = 0; i < width; ++i)
                bytes[size_t(j) * pitch + i] = uint8_t(1 + (i * 7 + j * 13) % 250);
        return bytes;
    }

    class GlyphCacheTest : public ::testing::TestWithParam<bool>
    {
    protected:
        void SetUp() override
        {
            device = std::make_unique<NerraTest::TextureDeviceFixture>(GetParam());
            ASSERT_TRUE(device->created);
            Font::InitializeClass();
            PlayerFrameCounter = 1;
        }
        void TearDown() override
        {
            ReleaseReader();
            fonts.clear();
            textures.clear();
            Font::CleanupClass();
            device.reset();
            PlayerFrameCounter = 0;
        }

        // A dynamic font of the size over a new texture, woken (which resets the texture); with DejaVu Sans
        // embedded when asked.
        Font& MakeFont(int size, bool embedded = false)
        {
            textures.push_back(NerraTest::MakeObject<Texture2D>());
            textures.back()->Reset();
            fonts.push_back(NerraTest::MakeObject<Font>());
            Font& font = *fonts.back();
            font.Reset();
            font.SetConvertCase(Font::kDynamicFont);
            font.SetFontSize(size);
            font.SetTexture(textures.back().get());
            font.GetFontNames().push_back("DejaVu Sans");
            if (embedded)
            {
                const std::vector<char> bytes = NerraTest::ReadFontFileBytes(kDejaVuSans);
                font.GetFontData().assign(bytes.begin(), bytes.end());
            }
            font.AwakeAfterLoad(3);
            return font;
        }

        // The glyph texture's alpha channel, W x H, row 0 the first uploaded row: the texture drawn over an
        // RGBA framebuffer of its size and read back.
        std::vector<uint8_t> ReadAlpha(Font& font)
        {
            Texture2D* texture = font.GetGlyphTexture();
            const int width = texture->GetDataWidth();
            const int height = texture->GetDataHeight();
            if (program == 0)
            {
                program = Nerra::CreateTextureCopyProgram();
                quad = Nerra::CreateFullScreenQuadBuffer();
            }
            GLuint target = 0, framebuffer = 0;
            ::glGenTextures(1, &target);
            ::glBindTexture(GL_TEXTURE_2D, target);
            ::glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            ::glGenFramebuffers(1, &framebuffer);
            ::glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            ::glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
            EXPECT_EQ(::glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
            ::glDisable(GL_BLEND);
            ::glDisable(GL_DEPTH_TEST);
            ::glDisable(GL_SCISSOR_TEST);
            ::glDisable(GL_CULL_FACE);
            ::glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            ::glClearColor(0, 0, 0, 0);
            ::glClear(GL_COLOR_BUFFER_BIT);
            ::glViewport(0, 0, width, height);
            const GLuint source = Nerra::TextureIdMap::QueryNativeTexture(texture->GetTextureID());
            ::glBindTexture(GL_TEXTURE_2D, source);
            ::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            ::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            Nerra::DrawTextureCopy(program, ::glGetUniformLocation(program, "u_tex"), quad, source);
            std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
            ::glPixelStorei(GL_PACK_ALIGNMENT, 1);
            ::glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
            ::glBindFramebuffer(GL_FRAMEBUFFER, 0);
            ::glDeleteFramebuffers(1, &framebuffer);
            ::glDeleteTextures(1, &target);
            device->device->InvalidateState();
            std::vector<uint8_t> alpha(size_t(width) * size_t(height));
            for (size_t i = 0; i < alpha.size(); ++i)
                alpha[i] = rgba[i * 4 + 3];
            return alpha;
        }
        void ReleaseReader()
        {
            if (program != 0)
                ::glDeleteProgram(program);
            if (quad != 0)
                ::glDeleteBuffers(1, &quad);
            program = quad = 0;
        }

        size_t SubUploads() const
        {
            size_t n = 0;
            for (const NerraTest::TextureUpload& u : device->Uploads())
                n += u.kind == NerraTest::TextureUpload::kSub2D ? 1 : 0;
            return n;
        }

        std::unique_ptr<NerraTest::TextureDeviceFixture> device;
        std::vector<NerraTest::ObjectPtr<Texture2D>> textures;
        std::vector<NerraTest::ObjectPtr<Font>> fonts;
        GLuint program = 0, quad = 0;
    };

    bool SameRect(const Rectf& a, float x, float y, float w, float h)
    {
        return std::abs(a.x - x) < 1e-6f && std::abs(a.y - y) < 1e-6f && std::abs(a.width - w) < 1e-6f &&
               std::abs(a.height - h) < 1e-6f;
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, GlyphCacheTest, ::testing::Bool(), NerraTest::DeviceName);

// Given images placed one after the other into an empty 256 x 256 texture (spacing 1, padding 0, one block):
// where each lands, its uv, its corners, what is uploaded and the texels read back.
TEST_P(GlyphCacheTest, GivenImagesArePlacedPackedAndUploaded)
{
    Font& font = MakeFont(32);
    ASSERT_EQ(font.GetPackBlockSize(), 256u);
    struct Case
    {
        const char* name;
        unsigned width, height, pitch;
        bool image;
        int code;
        float uv[4];
        bool flipped;
        bool uploads;
        std::vector<std::pair<int, int>> corners;   // after placing, in order
    } cases[] = {
        { "10 x 12 at (0, 0)", 10, 12, 10, true, 'a', { 0, 12 / 256.f, 10 / 256.f, -12 / 256.f }, false, true,
            { { 11, 0 }, { 0, 13 } } },
        { "a space at (11, 0)", 0, 0, 0, false, ' ', { 11 / 256.f, 0, 0, 0 }, false, false,
            { { 11, 1 }, { 12, 0 }, { 0, 13 } } },
        { "20 x 8, rotated, at (0, 13)", 20, 8, 24, true, 'w', { 0, 33 / 256.f, 8 / 256.f, -20 / 256.f }, true, true,
            { { 11, 1 }, { 12, 0 }, { 9, 13 }, { 0, 34 } } },
        { "no image but a size: empty, at (11, 1)", 5, 7, 5, false, 'e', { 11 / 256.f, 1 / 256.f, 0, 0 }, false,
            false, { { 12, 0 }, { 11, 2 }, { 12, 1 }, { 9, 13 }, { 0, 34 } } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> image = TestImage(c.width, c.height, c.pitch);
        const size_t uploadsBefore = SubUploads();
        const Rectf rect(1.0f, -2.0f, float(c.width), -float(c.height));
        ASSERT_TRUE(font.PlaceGlyph(c.image ? image.data() : nullptr, c.width, c.height, c.pitch, rect, 9.0f, c.code,
            0, 0));
        EXPECT_EQ(SubUploads() - uploadsBefore, c.uploads ? 1u : 0u);
        const CharacterInfo& glyph = font.GetCharacterRects().back();
        EXPECT_TRUE(SameRect(glyph.uv, c.uv[0], c.uv[1], c.uv[2], c.uv[3]))
            << glyph.uv.x << " " << glyph.uv.y << " " << glyph.uv.width << " " << glyph.uv.height;
        EXPECT_EQ(glyph.flipped, c.flipped);
        // The placement rectangle keeps the unrotated size.
        EXPECT_TRUE(SameRect(glyph.vert, 1.0f, -2.0f, float(c.width), -float(c.height)));
        // An image-less glyph with a size is empty: advance 0.
        EXPECT_EQ(glyph.width, c.image || c.width * c.height == 0 ? 9.0f : 0.0f);
        std::vector<std::pair<int, int>> corners;
        for (const PackCorner& corner : font.GetPackCorners())
            corners.emplace_back(corner.x, corner.y);
        EXPECT_EQ(corners, c.corners);
        EXPECT_TRUE(font.IsGlyphCached(c.code, 0, 0));
    }

    // The texels: the upright image at (0, 0), the rotated one at (0, 13) with source texel (i, j) at column
    // 7 - j, row 19 - i; nothing anywhere else.
    const std::vector<uint8_t> alpha = ReadAlpha(font);
    std::vector<uint8_t> expected(256 * 256, 0);
    const std::vector<uint8_t> upright = TestImage(10, 12, 10);
    for (int j = 0; j < 12; ++j)
        for (int i = 0; i < 10; ++i)
            expected[size_t(j) * 256 + size_t(i)] = upright[size_t(j) * 10 + size_t(i)];
    const std::vector<uint8_t> wide = TestImage(20, 8, 24);
    for (int j = 0; j < 8; ++j)
        for (int i = 0; i < 20; ++i)
            expected[size_t(13 + 19 - i) * 256 + size_t(7 - j)] = wide[size_t(j) * 24 + size_t(i)];
    EXPECT_EQ(alpha[size_t(13 + 19) * 256 + 7], wide[0]) << "source texel (0, 0) at column 7, row 19";
    size_t differing = 0;
    for (size_t k = 0; k < expected.size(); ++k)
        differing += alpha[k] != expected[k] ? 1 : 0;
    EXPECT_EQ(differing, 0u);
}

// Size 16 gives blocks of 128: four in the texture, filled row by row, an earlier one never searched again;
// an image larger than a block fails at once; the fifth block does not exist.
TEST_P(GlyphCacheTest, BlocksFillRowByRowAndTooLargeImagesFailAtOnce)
{
    Font& font = MakeFont(16);
    ASSERT_EQ(font.GetPackBlockSize(), 128u);
    const std::vector<uint8_t> image = TestImage(120, 120, 120);
    const Rectf rect(0, 0, 120, -120);
    const std::pair<int, int> origins[] = { { 0, 0 }, { 128, 0 }, { 0, 128 }, { 128, 128 } };
    for (unsigned k = 0; k < 4; ++k)
    {
        ASSERT_TRUE(font.PlaceGlyph(image.data(), 120, 120, 120, rect, 1.0f, 300 + int(k), 0, 0)) << k;
        EXPECT_EQ(font.GetPackBlockIndex(), k);
        const Rectf& uv = font.GetCharacterRects().back().uv;
        EXPECT_EQ(uv.x * 256.0f, float(origins[k].first)) << k;
        EXPECT_EQ(uv.y * 256.0f, float(origins[k].second + 120)) << k;
        // A small image placed now goes into the current block only.
        ASSERT_TRUE(font.PlaceGlyph(image.data(), 4, 4, 120, Rectf(0, 0, 4, -4), 1.0f, 400 + int(k), 0, 0));
        EXPECT_GE(font.GetCharacterRects().back().uv.x * 256.0f, float(origins[k].first));
        EXPECT_GE(font.GetCharacterRects().back().uv.y * 256.0f - 4.0f, float(origins[k].second));
    }
    const std::vector<uint8_t> alpha = ReadAlpha(font);
    for (const auto& origin : origins)
        EXPECT_EQ(alpha[size_t(origin.second + 5) * 256 + size_t(origin.first + 3)], image[5 * 120 + 3]);

    // Wider than a block: refused without opening further blocks.
    Font& other = MakeFont(16);
    const std::vector<uint8_t> big = TestImage(130, 130, 130);
    EXPECT_FALSE(other.PlaceGlyph(big.data(), 130, 130, 130, Rectf(0, 0, 130, -130), 1.0f, 'B', 0, 0));
    EXPECT_EQ(other.GetPackBlockIndex(), 0u);
    EXPECT_TRUE(other.GetCharacterRects().empty());
    // Every block full: false.
    EXPECT_FALSE(font.PlaceGlyph(image.data(), 120, 120, 120, rect, 1.0f, 500, 0, 0));
}

// A reset initialises the texture only on a size change or before its first upload, clears it with one
// upload, marks it kept on the device and restarts the packer; the block size follows the font size without
// overflow; growth doubles one side, the limit clamps and logs.
TEST_P(GlyphCacheTest, ResetsGrowthAndTheLimit)
{
    Font& font = MakeFont(16);
    Texture2D* texture = font.GetGlyphTexture();
    EXPECT_TRUE(texture->IsUnreloadable());
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatAlpha8);
    EXPECT_EQ(texture->GetDataWidth(), 256);
    EXPECT_FALSE(texture->HasMipMap());

    device->Clear();
    ASSERT_TRUE(font.ResetGlyphTexture());
    ASSERT_EQ(device->Uploads().size(), 1u) << "the same size: only the zero upload";
    const NerraTest::TextureUpload& zero = device->Uploads()[0];
    EXPECT_EQ(zero.kind, NerraTest::TextureUpload::kSub2D);
    EXPECT_EQ(zero.width, 256);
    EXPECT_EQ(zero.height, 256);
    EXPECT_EQ(zero.format, kTexFormatAlpha8);
    EXPECT_EQ(std::count(zero.data.begin(), zero.data.end(), 0), 256 * 256);

    // Growth: 256 x 512, 512 x 512, 512 x 1024; each reset makes the texture anew.
    Nerra::GetGraphicsCaps().maxTextureSize = 512;
    const std::pair<unsigned, unsigned> sizes[] = { { 256, 512 }, { 512, 512 } };
    for (const auto& size : sizes)
    {
        font.GrowGlyphTexture(16);
        EXPECT_EQ(font.GetTextureWidth(), size.first);
        EXPECT_EQ(font.GetTextureHeight(), size.second);
        device->Clear();
        ASSERT_TRUE(font.ResetGlyphTexture());
        EXPECT_EQ(texture->GetDataWidth(), int(size.first));
        EXPECT_EQ(texture->GetDataHeight(), int(size.second));
        ASSERT_EQ(device->Uploads().size(), 2u);
        EXPECT_EQ(device->Uploads()[0].kind, NerraTest::TextureUpload::k2D);
        EXPECT_EQ(device->Uploads()[1].kind, NerraTest::TextureUpload::kSub2D);
    }
    font.GrowGlyphTexture(16);
    EXPECT_EQ(font.GetTextureHeight(), 1024u);
    {
        LogCapture log;
        EXPECT_FALSE(font.ResetGlyphTexture());
        EXPECT_EQ(log.Count(), 1u);
        EXPECT_TRUE(log.HasError(kTooLarge)) << log.ConsoleText();
    }
    EXPECT_EQ(font.GetTextureWidth(), 512u);
    EXPECT_EQ(font.GetTextureHeight(), 512u);
    EXPECT_TRUE(font.ResetGlyphTexture()) << "the clamped size fits";

    // The block size never shrinks (P8 of 16 and P4 of 16 are at most 128).
    EXPECT_EQ(font.GetPackBlockSize(), 128u);

    // Block sizes for sizes whose products overflow an int; a size below 0 counts as 0.
    EXPECT_EQ(MakeFont(1).GetPackBlockSize(), 8u);
    EXPECT_EQ(MakeFont(INT_MAX).GetPackBlockSize(), 256u);
    EXPECT_EQ(MakeFont(-5).GetPackBlockSize(), 1u);
    Font& grown = MakeFont(0);
    grown.GrowGlyphTexture(-7);
    EXPECT_EQ(grown.GetPackBlockSize(), 1u);
    grown.GrowGlyphTexture(INT_MAX);
    EXPECT_EQ(grown.GetPackBlockSize(), 512u);
}

// An overflow with 30 glyphs used this frame rebuilds once at the same size with the request's code first,
// then those 30 in list order; the generated-text cache is flushed once.
TEST_P(GlyphCacheTest, AnOverflowRebuildsWithThisFramesGlyphsBeforeGrowing)
{
    TemporaryFolder empty;
    ScopedEnvironment dirs("XDG_DATA_DIRS", empty.Path());
    Font& font = MakeFont(32, true);
    // An earlier frame fills 151 x 151 texels.
    const std::vector<uint8_t> filler = TestImage(150, 150, 150);
    ASSERT_TRUE(font.PlaceGlyph(filler.data(), 150, 150, 150, Rectf(0, 0, 150, -150), 1.0f, 0x4E00, 0, 0));
    PlayerFrameCounter = 2;
    const std::u16string used = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcd";
    ASSERT_TRUE(font.RequestGlyphs(reinterpret_cast<const uint16_t*>(used.data()), int(used.size()), 12, 0));
    ASSERT_EQ(font.GetCharacterRects().size(), 31u);
    const uint64_t flushes = TextMeshGenerator::GetFlushCount();

    // "@" at 150 pixels fits beside none of the filler's free strips, but into a cleared texture.
    const uint16_t at = '@';
    ASSERT_TRUE(font.RequestGlyphs(&at, 1, 150, 0));
    EXPECT_EQ(TextMeshGenerator::GetFlushCount(), flushes + 1);
    EXPECT_EQ(font.GetTextureWidth(), 256u);
    EXPECT_EQ(font.GetTextureHeight(), 256u);
    const Font::CharacterInfos& glyphs = font.GetCharacterRects();
    ASSERT_EQ(glyphs.size(), 31u);
    EXPECT_EQ(glyphs[0].index, uint32_t('@'));
    EXPECT_EQ(glyphs[0].size, 150);
    for (size_t i = 0; i < used.size(); ++i)
    {
        EXPECT_EQ(glyphs[i + 1].index, uint32_t(used[i])) << i;
        EXPECT_EQ(glyphs[i + 1].size, 12) << i;
    }
    // A request that finds everything cached renders and flushes nothing.
    ASSERT_TRUE(font.RequestGlyphs(reinterpret_cast<const uint16_t*>(used.data()), int(used.size()), 12, 0));
    EXPECT_EQ(font.GetCharacterRects().size(), 31u);
    EXPECT_EQ(TextMeshGenerator::GetFlushCount(), flushes + 1);
}

// A text that fits nowhere under a 512 limit grows twice, logs once, clamps and answers false, and the texts
// made before it are made again (the texture was emptied); a code below 32 renders nothing; a code no face
// draws is packed once.
TEST_P(GlyphCacheTest, TextThatFitsNowhereGrowsToTheLimitAndUndrawableCodesArePackedOnce)
{
    TemporaryFolder empty;
    ScopedEnvironment dirs("XDG_DATA_DIRS", empty.Path());
    Nerra::GetGraphicsCaps().maxTextureSize = 512;
    Font& font = MakeFont(16, true);
    const std::u16string text = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const uint64_t flushes = TextMeshGenerator::GetFlushCount();
    {
        LogCapture log;
        EXPECT_FALSE(font.RequestGlyphs(reinterpret_cast<const uint16_t*>(text.data()), int(text.size()), 200, 0));
        EXPECT_EQ(log.Count(), 1u) << log.ConsoleText();
        EXPECT_TRUE(log.HasError(kTooLarge));
    }
    EXPECT_EQ(font.GetTextureWidth(), 512u);
    EXPECT_EQ(font.GetTextureHeight(), 512u);
    EXPECT_EQ(TextMeshGenerator::GetFlushCount(), flushes + 1);
    EXPECT_EQ(font.GetGlyphTexture()->GetDataWidth(), 512) << "made anew at the limit";
    const uint16_t steady = 'A';
    EXPECT_TRUE(font.RequestGlyphs(&steady, 1, 16, 0)) << "a normal request after it";
    EXPECT_TRUE(font.IsGlyphCached('A', 16, 0));

    const uint16_t controls[] = { 9, 10, 31 };
    ASSERT_TRUE(font.ResetGlyphTexture());
    device->Clear();
    EXPECT_TRUE(font.RequestGlyphs(controls, 3, 0, 0));
    EXPECT_TRUE(font.GetCharacterRects().empty());
    EXPECT_TRUE(device->Uploads().empty());

    // 0x80 (a control no face draws, in the direct table) and 0x378 (unassigned, outside it).
    for (uint16_t code : { uint16_t(0x80), uint16_t(0x378) })
    {
        SCOPED_TRACE(code);
        const size_t before = font.GetCharacterRects().size();
        for (int round = 0; round < 3; ++round)
            EXPECT_TRUE(font.RequestGlyphs(&code, 1, 0, 0));
        ASSERT_EQ(font.GetCharacterRects().size(), before + 1);
        EXPECT_EQ(font.GetCharacterRects().back().width, 0.0f);
        EXPECT_TRUE(font.IsGlyphCached(code, 0, 0));
    }
}

// A glyph whose box cannot fit the largest glyph texture is refused before it is rendered, with one warning per
// (character, size, style) until the names change: the glyphs already cached keep their texels, nothing is
// flushed, and a normal request of the same character still succeeds. The limit follows the device.
TEST_P(GlyphCacheTest, AGlyphTooLargeForAnyTextureIsRefusedOnceAndLeavesTheCachedGlyphs)
{
    TemporaryFolder empty;
    ScopedEnvironment dirs("XDG_DATA_DIRS", empty.Path());
    Font& font = MakeFont(16, true);
    const std::u16string steady = u"Hello";
    ASSERT_TRUE(font.RequestGlyphs(reinterpret_cast<const uint16_t*>(steady.data()), int(steady.size()), 16, 0));
    const size_t cached = font.GetCharacterRects().size();
    const std::vector<uint8_t> before = ReadAlpha(font);
    ASSERT_GT(std::count_if(before.begin(), before.end(), [](uint8_t a) { return a != 0; }), 50);
    const uint64_t flushes = TextMeshGenerator::GetFlushCount();

    const uint16_t w = 'W';
    {
        LogCapture log;
        for (int round = 0; round < 3; ++round)
            EXPECT_TRUE(font.RequestGlyphs(&w, 1, 12000, 0));
        EXPECT_EQ(log.Count(), 1u) << log.ConsoleText();
        EXPECT_EQ(log.Count(LogType_Warning), 1u) << log.ConsoleText();
        // The same character in another style is another glyph.
        EXPECT_TRUE(font.RequestGlyphs(&w, 1, 12000, 1));
        EXPECT_EQ(log.Count(LogType_Warning), 2u);
    }
    EXPECT_TRUE(font.IsGlyphRefused('W', 12000, 0));
    EXPECT_FALSE(font.IsGlyphCached('W', 12000, 0));
    EXPECT_EQ(font.GetCharacterRects().size(), cached);
    EXPECT_EQ(TextMeshGenerator::GetFlushCount(), flushes);
    EXPECT_EQ(font.GetTextureWidth(), 256u) << "no growth";
    EXPECT_EQ(ReadAlpha(font), before) << "the cached glyphs keep their texels";

    ASSERT_TRUE(font.RequestGlyphs(&w, 1, 16, 0));
    EXPECT_TRUE(font.IsGlyphCached('W', 16, 0));

    // New names: the refusal is forgotten, the glyph measured (and refused) once more.
    {
        LogCapture log;
        font.SetFontNames({ "DejaVu Sans", "Other" });
        EXPECT_FALSE(font.IsGlyphRefused('W', 12000, 0));
        EXPECT_TRUE(font.RequestGlyphs(&w, 1, 12000, 0));
        EXPECT_EQ(log.Count(LogType_Warning), 1u) << log.ConsoleText();
    }

    // A smaller device: its maximum is the limit.
    Nerra::GetGraphicsCaps().maxTextureSize = 512;
    {
        LogCapture log;
        EXPECT_TRUE(font.RequestGlyphs(&w, 1, 1000, 0));
        EXPECT_EQ(log.Count(LogType_Warning), 1u) << log.ConsoleText();
        EXPECT_TRUE(font.IsGlyphRefused('W', 1000, 0));
        EXPECT_TRUE(font.RequestGlyphs(&w, 1, 300, 0));
        EXPECT_TRUE(font.IsGlyphCached('W', 300, 0));
        EXPECT_EQ(log.Count(LogType_Warning), 1u);
    }
}

// Glyphs rendered through FreeType land at their uv as the test's own FreeType calls render them (flipped
// ones transposed); every other texel is 0.
TEST_P(GlyphCacheTest, RequestedGlyphsHoldTheirFreeTypeBitmapsAtTheirUV)
{
    TemporaryFolder empty;
    ScopedEnvironment dirs("XDG_DATA_DIRS", empty.Path());
    Font& font = MakeFont(16, true);
    const std::u16string text = u"Hello —";
    ASSERT_TRUE(font.RequestGlyphs(reinterpret_cast<const uint16_t*>(text.data()), int(text.size()), 24, 0));
    const std::vector<uint8_t> alpha = ReadAlpha(font);
    std::vector<uint8_t> expected(256 * 256, 0);
    bool sawFlipped = false;
    for (char16_t code : std::u16string(u"Helo —"))
    {
        SCOPED_TRACE(int(code));
        Rectf vert, uv;
        bool flipped = false;
        ASSERT_TRUE(font.IsGlyphCached(code, 24, 0));
        font.GetGlyphRects(code, 24, 0, vert, uv, flipped);
        const NerraTest::Expected own = NerraTest::RenderOurselves(kDejaVuSans, code, 24, FT_LOAD_NO_HINTING);
        const int x0 = int(std::lround(uv.x * 256.0f));
        const int y1 = int(std::lround(uv.y * 256.0f));
        const unsigned width = flipped ? own.rows : own.width;
        const unsigned height = flipped ? own.width : own.rows;
        EXPECT_EQ(int(std::lround(uv.width * 256.0f)), int(width));
        EXPECT_EQ(int(std::lround(-uv.height * 256.0f)), int(height));
        sawFlipped = sawFlipped || flipped;
        const int y0 = y1 - int(height);
        for (unsigned j = 0; j < own.rows; ++j)
            for (unsigned i = 0; i < own.width; ++i)
            {
                const int column = flipped ? x0 + int(own.rows - 1 - j) : x0 + int(i);
                const int row = flipped ? y0 + int(own.width - 1 - i) : y0 + int(j);
                expected[size_t(row) * 256 + size_t(column)] = own.pixels[size_t(j) * own.width + i];
            }
        float advance = font.GetAdvance(code, 24, 0);
        EXPECT_GT(advance, code == u' ' ? 0.0f : 1.0f);
    }
    EXPECT_TRUE(sawFlipped) << "the dash is wider than tall";
    size_t differing = 0;
    for (size_t k = 0; k < expected.size(); ++k)
        differing += alpha[k] != expected[k] ? 1 : 0;
    EXPECT_EQ(differing, 0u);
}

// Rich-text changes: a tag's characters are skipped, bold and size apply until their closing tag, and an
// unbalanced closing tag keeps the base entry.
TEST_P(GlyphCacheTest, FormatChangesSetTheStyleAndSizeOfTheGlyphsBetweenTheirTags)
{
    TemporaryFolder empty;
    ScopedEnvironment dirs("XDG_DATA_DIRS", empty.Path());
    Font& font = MakeFont(16, true);
    // a<b>b<size=30>c</size></b></b>d
    const std::u16string text = u"a<b>b<size=30>c</size></b></b>d";
    auto change = [](int start, int length, int flags, int size = 0) {
        TextFormatChange c;
        c.start = start;
        c.length = length;
        c.flags = flags;
        c.size = size;
        return c;
    };
    const TextFormatChange changes[] = {
        change(1, 3, TextFormatChange::kBold),
        change(5, 9, TextFormatChange::kSize, 30),
        change(15, 7, TextFormatChange::kClosing | TextFormatChange::kSize),
        change(22, 4, TextFormatChange::kClosing | TextFormatChange::kBold),
        change(26, 4, TextFormatChange::kClosing | TextFormatChange::kBold),
    };
    ASSERT_TRUE(font.RequestGlyphs(reinterpret_cast<const uint16_t*>(text.data()), int(text.size()), 0, 0, changes,
        std::size(changes)));
    struct Stored
    {
        uint32_t index;
        int size, style;
    };
    const Stored expected[] = { { 'a', 0, 0 }, { 'b', 0, 1 }, { 'c', 30, 1 }, { 'd', 0, 0 } };
    const Font::CharacterInfos& glyphs = font.GetCharacterRects();
    ASSERT_EQ(glyphs.size(), std::size(expected));
    for (size_t i = 0; i < glyphs.size(); ++i)
    {
        EXPECT_EQ(glyphs[i].index, expected[i].index) << i;
        EXPECT_EQ(glyphs[i].size, expected[i].size) << i;
        EXPECT_EQ(glyphs[i].style, expected[i].style) << i;
    }

    TextFormat base;
    base.style = 2;
    TextFormatStack stack(base);
    for (int k = 0; k < 12; ++k)
        ApplyTextFormatChange(stack, change(0, 3, TextFormatChange::kBold | TextFormatChange::kColor));
    EXPECT_EQ(stack.Depth(), 13u);
    EXPECT_EQ(stack.Top().style, 3);
    for (int k = 0; k < 20; ++k)
        ApplyTextFormatChange(stack, change(0, 4, TextFormatChange::kClosing));
    EXPECT_EQ(stack.Depth(), 1u);
    EXPECT_EQ(stack.Top().style, 2);
    EXPECT_EQ(stack.Top().imageWidth, 1.0f);
}

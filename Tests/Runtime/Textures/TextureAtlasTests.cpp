/*
 * Packs sets of source textures into one atlas and checks the atlas size and format, the returned
 * rectangles, the pixels or blocks inside them and the uploads. Sources are filled with one byte
 * value each, so a single byte read from the atlas shows which source landed there. Rectangles
 * come back as fractions of the atlas, so tests multiply them by its size to find pixels. The node
 * test works on the packing tree alone and needs no device, while the others run once for each of
 * the two device parameters.
 */
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureAtlas.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/Textures/TextureTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using NerraTest::LogCapture;

namespace
{
    // Keeps the sources and atlases of a test in made, so they are deleted before the device
    // fixture goes.
    class TextureAtlasTest : public ::testing::TestWithParam<bool>, public NerraTest::TextureDeviceFixture
    {
    protected:
        TextureAtlasTest() : TextureDeviceFixture(GetParam()) {}
        ~TextureAtlasTest() override
        {
            for (Texture2D* t : made)
                DeleteObject(t);
        }
        Texture2D* Make(int w, int h, int format, bool mips, uint8_t fill = 0)
        {
            Texture2D* t = NerraTest::NewObject<Texture2D>();
            t->Reset();
            made.push_back(t);
            EXPECT_TRUE(t->InitTexture(w, h, format, mips ? Texture2D::kMipmapMask : 0, 1, 0));
            // Fills the whole mip chain, not just level 0. For compressed formats the same byte
            // fills the raw blocks.
            memset(t->GetRawImageData(), fill, size_t(t->GetCompleteImageSize()));
            return t;
        }
        // The atlas pixel under the centre of a rectangle, as 4 bytes of ARGB32.
        static const uint8_t* Centre(const Texture2D& atlas, const Rectf& r)
        {
            // For a rectangle at 0.5 with width 0.5 in a 512 wide atlas, x is (0.5 + 0.25) * 512 =
            // 384. The factor 4 below makes this usable only on atlases of four bytes a pixel that
            // still have their CPU copy.
            const int x = int((r.x + r.width / 2) * float(atlas.GetDataWidth()));
            const int y = int((r.y + r.height / 2) * float(atlas.GetDataHeight()));
            return atlas.GetRawImageData() + (size_t(y) * size_t(atlas.GetDataWidth()) + size_t(x)) * 4;
        }
        std::vector<Texture2D*> made;
    };
}

// Insert returns the node that got the region, or null when nothing in the tree is large enough. A
// region once handed out is used and is not given again, so the second request of the same size
// must land elsewhere.
TEST(PackingNode, PaddingSeparatesNeighboursAndUsedLeavesRefuse)
{
    PackingNode root(0, 0, 64, 64);
    PackingNode* a = root.Insert(10, 10, 2, false);
    PackingNode* b = root.Insert(10, 10, 2, false);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->x, 0);
    EXPECT_EQ(a->y, 0);
    EXPECT_EQ(b->x, 12);  // w + padding further on
    EXPECT_EQ(b->y, 0);
    EXPECT_TRUE(a->used);
    // 70 is wider than the whole 64 wide root.
    EXPECT_EQ(root.Insert(70, 1, 0, false), nullptr);

    // Block alignment: the second region starts on a multiple of 4.
    PackingNode blocks(0, 0, 32, 8);
    PackingNode* c = blocks.Insert(6, 8, 0, true);
    // A width of 6 is rounded up to 8 for whole 4-pixel blocks, so the second region starts at 8
    // instead of 6.
    PackingNode* d = blocks.Insert(6, 8, 0, true);
    ASSERT_NE(c, nullptr);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->x, 8);
}

// Four 256 x 256 sources fill 512 x 512 without a gap, so the atlas must not grow further towards
// the allowed 2048.
TEST_P(TextureAtlasTest, FourTexturesFillTheQuartersOfTheAtlas)
{
    Texture2D* textures[4];
    // Fill values 40, 80, 120 and 160 tell the sources apart.
    for (int i = 0; i < 4; ++i)
        textures[i] = Make(256, 256, kTexFormatARGB32, false, uint8_t(40 * (i + 1)));
    Texture2D* atlas = Make(1, 1, kTexFormatARGB32, false);
    Rectf rects[4];
    ASSERT_TRUE(PackTextures(*atlas, 2048, 4, textures, rects, 0, true, false));
    EXPECT_EQ(atlas->GetDataWidth(), 512);
    EXPECT_EQ(atlas->GetDataHeight(), 512);
    EXPECT_EQ(atlas->GetTextureFormat(), kTexFormatARGB32);
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(rects[i].width, 0.5f);
        EXPECT_EQ(rects[i].height, 0.5f);
        // Compares with the earlier rectangles only, so each pair is checked once. Equal sizes
        // with different origins mean different quarters.
        for (int j = 0; j < i; ++j)
            EXPECT_FALSE(rects[i].x == rects[j].x && rects[i].y == rects[j].y);
        EXPECT_EQ(Centre(*atlas, rects[i])[1], 40 * (i + 1));
    }
    // The last two arguments ask for an upload and for a result that stays readable.
    EXPECT_EQ(UploadsOf(atlas->GetTextureID()), 1u);
    EXPECT_TRUE(atlas->IsReadable());
}

// 300 exceeds the maximum of 256, so the source is halved to 150. Resizing needs plain pixels,
// which is why a lone DXT1 source ends in an ARGB32 atlas. The next power of two that holds 150 is
// 256.
TEST_P(TextureAtlasTest, ATextureAboveTheMaximumIsWorkedAtHalfSizeUncompressed)
{
    Texture2D* big = Make(300, 300, kTexFormatDXT1, false);
    Texture2D* atlas = Make(1, 1, kTexFormatARGB32, false);
    Rectf rect;
    ASSERT_TRUE(PackTextures(*atlas, 256, 1, &big, &rect, 0, false, false));
    EXPECT_EQ(atlas->GetTextureFormat(), kTexFormatARGB32);
    EXPECT_EQ(atlas->GetDataWidth(), 256);
    EXPECT_EQ(atlas->GetDataHeight(), 256);
    EXPECT_FLOAT_EQ(rect.width * 256, 150);
    EXPECT_FLOAT_EQ(rect.height * 256, 150);
    EXPECT_EQ(UploadsOf(atlas->GetTextureID()), 0u);  // not uploaded
}

// Blocks are copied without decoding. DXT5 can hold both formats, so each 8-byte DXT1 block
// becomes a 16-byte one with opaque alpha in front, and DXT5 blocks go in as they are.
TEST_P(TextureAtlasTest, DXT1WithDXT5GivesADXT5AtlasWithMipsAndExpandedBlocks)
{
    Texture2D* dxt1 = Make(16, 16, kTexFormatDXT1, true, 0x11);
    Texture2D* dxt5 = Make(16, 16, kTexFormatDXT5, true, 0x22);
    Texture2D* textures[] = {dxt1, dxt5};
    Texture2D* atlas = Make(1, 1, kTexFormatARGB32, false);
    Rectf rects[2];
    ASSERT_TRUE(PackTextures(*atlas, 2048, 2, textures, rects, 0, true, false));
    EXPECT_EQ(atlas->GetTextureFormat(), kTexFormatDXT5);
    EXPECT_TRUE(atlas->HasMipMap());
    // The first block of the DXT1 region: eight opaque alpha bytes, then the colour block.
    const int bx = int(rects[0].x * float(atlas->GetDataWidth())) / 4;
    const int by = int(rects[0].y * float(atlas->GetDataHeight())) / 4;
    // Offsets count blocks: a row has width / 4 of them, at 16 bytes each in DXT5.
    const uint8_t* block = atlas->GetRawImageData() + (size_t(by) * size_t(atlas->GetDataWidth() / 4) + size_t(bx)) * 16;
    EXPECT_EQ(std::vector<uint8_t>(block, block + 16),
              (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11,
                                    0x11, 0x11}));
    const int cx = int(rects[1].x * float(atlas->GetDataWidth())) / 4;
    const int cy = int(rects[1].y * float(atlas->GetDataHeight())) / 4;
    // The first byte of the DXT5 region is the fill value, not the 0xFF put before DXT1 blocks.
    EXPECT_EQ(atlas->GetRawImageData()[(size_t(cy) * size_t(atlas->GetDataWidth() / 4) + size_t(cx)) * 16], 0x22);
}

// An entry that repeats a texture shares the region of the first one, and a null entry gets an
// all-zero rectangle while the rest keep their positions in the array.
TEST_P(TextureAtlasTest, RepeatedAndNullEntriesAndAnUnreadableResult)
{
    Texture2D* a = Make(32, 32, kTexFormatRGB24, false, 9);
    Texture2D* b = Make(16, 16, kTexFormatARGB32, false, 200);
    Texture2D* textures[] = {a, nullptr, b, a};
    Texture2D* atlas = Make(1, 1, kTexFormatARGB32, false);
    Rectf rects[4];
    ASSERT_TRUE(PackTextures(*atlas, 2048, 4, textures, rects, 0, true, true));
    EXPECT_EQ(rects[0].x, rects[3].x);
    EXPECT_EQ(rects[0].y, rects[3].y);
    EXPECT_EQ(rects[0].width, rects[3].width);
    EXPECT_EQ(rects[1].x + rects[1].y + rects[1].width + rects[1].height, 0.0f);
    EXPECT_FALSE(atlas->IsReadable());
    EXPECT_TRUE(atlas->IsUnreloadable());
    EXPECT_EQ(atlas->GetRawImageData(), nullptr);
    // The atlas has given up its pixels, so its size is taken from the recorded upload.
    const NerraTest::TextureUpload* upload = LastUploadOf(atlas->GetTextureID());
    ASSERT_NE(upload, nullptr);
    // Both packed once: 32 x 32 and 16 x 16 need a 64 x 32 atlas at most.
    EXPECT_LE(upload->width * upload->height, 64 * 32);
}

// When the sources do not fit, all are scaled to three quarters and packing starts over. If they
// still do not fit at the smallest size, the call fails and leaves the atlas as it was.
TEST_P(TextureAtlasTest, TexturesShrinkByAQuarterUntilTheyFitOrTheAttemptsRunOut)
{
    Texture2D* textures[5];
    for (Texture2D*& t : textures)
        t = Make(64, 64, kTexFormatARGB32, false, 77);
    Texture2D* atlas = Make(2, 2, kTexFormatRGB24, false);
    Rectf rects[5];
    // At 27 only two fit beside each other in 64, which gives four places for five textures. At 20
    // three fit, as 3 * 20 = 60.
    ASSERT_TRUE(PackTextures(*atlas, 64, 5, textures, rects, 0, false, false));
    // 64 -> 48 -> 36 -> 27 -> 20: three a row fit at last.
    EXPECT_EQ(atlas->GetDataWidth(), 64);
    for (const Rectf& r : rects)
        EXPECT_FLOAT_EQ(r.width * 64, 20);
    EXPECT_EQ(Centre(*atlas, rects[4])[1], 77);

    // Textures stop shrinking at 4: five never fit into the smallest atlas.
    Texture2D* small[5];
    for (Texture2D*& t : small)
        t = Make(8, 8, kTexFormatARGB32, false);
    Texture2D* untouched = Make(2, 2, kTexFormatRGB24, false);
    // An 8 x 8 atlas has room for four textures of 4 x 4, so the fifth has no place.
    EXPECT_FALSE(PackTextures(*untouched, 8, 5, small, rects, 0, true, false));
    EXPECT_EQ(untouched->GetDataWidth(), 2);
    EXPECT_EQ(untouched->GetTextureFormat(), kTexFormatRGB24);
}

TEST_P(TextureAtlasTest, SourcesWithoutPixels)
{
    // Compressed atlas: the texture is reported and its region stays zero.
    Texture2D* kept = Make(8, 8, kTexFormatDXT1, false, 0x33);
    Texture2D* gone = Make(8, 8, kTexFormatDXT1, false, 0x44);
    gone->SetIsReadable(false);
    // Uploading a texture that is not readable frees its CPU copy, which leaves a source with a
    // size and a format but no data.
    gone->UploadTexture(false);
    ASSERT_EQ(gone->GetRawImageData(), nullptr);
    Texture2D* textures[] = {kept, gone};
    Texture2D* atlas = Make(1, 1, kTexFormatARGB32, false);
    Rectf rects[2];
    LogCapture log;
    // One unreadable source does not fail the call; it still takes part in the layout and the
    // format choice.
    ASSERT_TRUE(PackTextures(*atlas, 2048, 2, textures, rects, 0, false, false));
    EXPECT_EQ(atlas->GetTextureFormat(), kTexFormatDXT1);
    EXPECT_TRUE(log.HasError("Could not read texture data for texture"));
    const int bx = int(rects[1].x * float(atlas->GetDataWidth())) / 4;
    const int by = int(rects[1].y * float(atlas->GetDataHeight())) / 4;
    // DXT1 blocks take 8 bytes, hence the factor here.
    EXPECT_EQ(atlas->GetRawImageData()[(size_t(by) * size_t(atlas->GetDataWidth() / 4) + size_t(bx)) * 8], 0);

    // Nothing at all: a 1 x 1 atlas.
    Texture2D* none[] = {nullptr};
    // The same atlas is packed again, so its earlier DXT1 format and size have to be replaced as
    // well.
    ASSERT_TRUE(PackTextures(*atlas, 2048, 1, none, rects, 0, false, false));
    EXPECT_EQ(atlas->GetDataWidth(), 1);
    EXPECT_EQ(atlas->GetTextureFormat(), kTexFormatARGB32);
}

INSTANTIATE_TEST_SUITE_P(Devices, TextureAtlasTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "ES3" : "ES2"; });

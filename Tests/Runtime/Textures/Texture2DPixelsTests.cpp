/*
 * Tests how Texture2D gets pixels in and out: decoding image files, reading and writing single
 * pixels and blocks, resizing, encoding, and copying from the frame buffer. Tests make textures
 * through the fixture, call one operation, and compare the stored bytes with the uploads and
 * readbacks recorded for the device. Refused calls are checked by their message and by the data or
 * readback count staying unchanged. The whole suite runs for ES 2 and ES 3.
 */
#include "Runtime/Textures/Image/ImageFiles.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Common/ImageFileFixtures.h"
#include "Tests/Runtime/Textures/TextureTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using NerraTest::LogCapture;

namespace
{
    class Texture2DPixelsTest : public ::testing::TestWithParam<bool>, public NerraTest::TextureDeviceFixture
    {
    protected:
        Texture2DPixelsTest() : TextureDeviceFixture(GetParam()) {}
        // Derived destructors run before those of the bases, so the textures are deleted while the
        // device fixture still exists.
        ~Texture2DPixelsTest() override
        {
            for (Texture2D* t : made)
                DeleteObject(t);
        }
        Texture2D* Make(int w, int h, int format, bool mips)
        {
            Texture2D* t = NerraTest::NewObject<Texture2D>();
            t->Reset();
            // Recorded before InitTexture, so a texture whose initialisation fails is deleted too.
            // The expectation does not stop the test, and the texture is returned either way.
            made.push_back(t);
            EXPECT_TRUE(t->InitTexture(w, h, format, mips ? Texture2D::kMipmapMask : 0, 1, 0));
            return t;
        }
        // Owns the textures; a test that makes one without Make has to add it here itself.
        std::vector<Texture2D*> made;
    };

    std::vector<uint8_t> GrayPNG(int width, int height, uint8_t value)
    {
        NerraTest::PNGFixture png;
        png.width = width;
        png.height = height;
        png.colourType = PNG_COLOR_TYPE_GRAY;
        // One byte per pixel. The sides are widened before multiplying, so the product is not
        // formed in int.
        png.rows.assign(size_t(width) * size_t(height), value);
        return png.Encode();
    }

    // The placeholder's rows from the bottom, as stored.
    const char* const kPlaceholderBottomUp[8] = {
        "...##...", "...##...", "........", "...##...", "....##..", ".##..##.", ".##..##.", "..####..",
    };
}

TEST_P(Texture2DPixelsTest, LoadImageDecodesJPEGThenPNGAndKeepsWhatAlreadyFits)
{
    Texture2D* t = Make(4, 4, kTexFormatARGB32, false);
    // Kept to show that loading an image of the same size and format reuses the storage instead of
    // allocating anew.
    const uint8_t* before = t->GetRawImageData();
    const std::vector<uint8_t> png = GrayPNG(4, 4, 128);
    EXPECT_TRUE(t->LoadImage(png.data(), png.size(), false, false));
    // Same size and format: decoded in place.
    EXPECT_EQ(t->GetRawImageData(), before);
    // ARGB32 stores alpha first: the opaque 0xFF, then grey 128 as 0x80 in each of the three
    // colour bytes.
    EXPECT_EQ(std::vector<uint8_t>(before, before + 4), (std::vector<uint8_t>{0xFF, 0x80, 0x80, 0x80}));
    EXPECT_EQ(UploadsOf(t->GetTextureID()), 1u);

    // A JPEG re-initialises it as RGB24 and keeps its mip setting.
    Texture2D* mipped = Make(2, 2, kTexFormatARGB32, true);
    const std::vector<uint8_t> jpeg = NerraTest::MakeJPEG(16, 8, 1, std::vector<uint8_t>(16 * 8, 90));
    EXPECT_TRUE(mipped->LoadImage(jpeg.data(), jpeg.size(), true, false));
    EXPECT_EQ(mipped->GetTextureFormat(), kTexFormatRGB24);
    EXPECT_EQ(mipped->GetDataWidth(), 16);
    EXPECT_EQ(mipped->GetDataHeight(), 8);
    EXPECT_TRUE(mipped->HasMipMap());
    // JPEG is lossy, so the grey of 90 may come back slightly changed.
    EXPECT_NEAR(mipped->GetRawImageData()[0], 90, 2);
    const NerraTest::TextureUpload* upload = LastUploadOf(mipped->GetTextureID());
    ASSERT_NE(upload, nullptr);
    EXPECT_EQ(upload->format, kTexFormatRGB24);  // the compress request has no effect
    EXPECT_GT(upload->mipCount, 1);
}

TEST_P(Texture2DPixelsTest, BytesThatAreNoImageGiveTheUploadedPlaceholderAndFalse)
{
    // A JPEG with four components, which is a valid file but not one LoadImage accepts.
    const std::vector<uint8_t> cmyk = NerraTest::MakeJPEG(8, 8, 4, std::vector<uint8_t>(8 * 8 * 4, 10));
    const std::vector<uint8_t> text = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    // A single row keeps the data small while the width alone passes the limit.
    const std::vector<uint8_t> tooLarge = GrayPNG(10001, 1, 3);
    // The first 8 bytes of a PNG are its signature, so this passes for a PNG by its start but has
    // no header after it.
    const std::vector<uint8_t> signatureOnly(tooLarge.begin(), tooLarge.begin() + 8);
    for (const std::vector<uint8_t>* bytes :
         {&cmyk, &text, &tooLarge, &signatureOnly, static_cast<const std::vector<uint8_t>*>(nullptr)})
    {
        // Starts at 32x32, ARGB32 and with mips, so that size, format and mip setting must all
        // change to match the placeholder.
        Texture2D* t = Make(32, 32, kTexFormatARGB32, true);
        LogCapture log;
        EXPECT_FALSE(bytes ? t->LoadImage(bytes->data(), bytes->size(), false, false) : t->LoadImage(nullptr, 0, false, false));
        // A size above the limit is refused from the header, before the texture is asked for it.
        EXPECT_FALSE(log.HasError("out of range"));
        // These two stop the test on failure, since the loops below read 8 x 8 x 3 bytes from the
        // storage.
        ASSERT_EQ(t->GetDataWidth(), 8);
        ASSERT_EQ(t->GetDataHeight(), 8);
        EXPECT_EQ(t->GetTextureFormat(), kTexFormatRGB24);
        EXPECT_FALSE(t->HasMipMap());
        const uint8_t* p = t->GetRawImageData();
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
            {
                // A '#' stands for red (FF 00 00) and a '.' for white. Pixel x 1, y 2 is number 17
                // and starts at byte 51.
                const bool red = kPlaceholderBottomUp[y][x] == '#';
                const uint8_t* px = p + (y * 8 + x) * 3;
                EXPECT_EQ(std::vector<uint8_t>(px, px + 3),
                          (std::vector<uint8_t>{0xFF, uint8_t(red ? 0 : 0xFF), uint8_t(red ? 0 : 0xFF)}))
                    << x << ", " << y;
            }
        EXPECT_EQ(UploadsOf(t->GetTextureID()), 1u);
    }
}

TEST_P(Texture2DPixelsTest, MarkingNonReadableLeavesOnlyTheDeviceTexture)
{
    Texture2D* t = Make(2, 2, kTexFormatARGB32, false);
    // 3x3 does not fit the 2x2 texture, so the recorded upload width of 3 below proves that the
    // new image reached the device before the memory was dropped.
    const std::vector<uint8_t> png = GrayPNG(3, 3, 10);
    EXPECT_TRUE(t->LoadImage(png.data(), png.size(), false, true));
    EXPECT_FALSE(t->IsReadable());
    EXPECT_TRUE(t->IsUnreloadable());
    EXPECT_EQ(t->GetRawImageData(), nullptr);
    EXPECT_TRUE(t->IsUploaded());
    EXPECT_EQ(LastUploadOf(t->GetTextureID())->width, 3);

    // Every accessor now reports the texture as not readable.
    LogCapture log;
    const ColorRGBAf c = t->GetPixel(0, 0, 0);
    // A refused GetPixel answers opaque white, whose four components add up to 4.
    EXPECT_EQ(c.r + c.g + c.b + c.a, 4.0f);
    EXPECT_TRUE(log.HasError("is not readable, the texture memory can not be accessed from scripts."));
    // Reset but never initialised, so it has no pixels at all and gets a different message from a
    // texture that gave up its memory.
    Texture2D* empty = NerraTest::NewObject<Texture2D>();
    made.push_back(empty);
    empty->Reset();
    EXPECT_FALSE(empty->CheckReadable());
    EXPECT_TRUE(log.HasError("has no data"));
}

TEST_P(Texture2DPixelsTest, AccessorsCheckIndexLevelAndRectangleFirst)
{
    Texture2D* t = Make(8, 8, kTexFormatRGBA32, true);
    // Zeroed so that any byte written by a refused call can be found afterwards.
    memset(t->GetRawImageData(), 0, size_t(t->GetCompleteImageSize()));
    ColorRGBAf out[4];
    // An 8x8 texture has levels of 8, 4, 2 and 1, so CountMipmaps is the first invalid level. In
    // the last row level 2 is 2x2, and a block of 2 starting at 3 ends at 5, past the edge.
    const struct
    {
        const char* name;
        // SetPixel returns nothing, so its row answers false itself. The GetPixel row turns the
        // white of a refused read into false.
        std::function<bool()> call;  // answers the call's result where it has one
        const char* message;
    } cases[] = {
        {"SetPixel image index = count", [&] { t->SetPixel(1, 0, 0, ColorRGBAf(1, 0, 0, 1)); return false; },
         "SetPixel called on an undefined image (valid values are 0 - 0"},
        {"GetPixel negative index", [&] { return t->GetPixel(-1, 0, 0).r != 1.0f; },
         "GetPixel called on an undefined image (valid values are 0 - 0"},
        {"GetPixels mip level = count", [&] { return t->GetPixels(0, 0, 1, 1, t->CountMipmaps(), out, 0); },
         "Invalid mip level"},
        {"GetPixels image index", [&] { return t->GetPixels(0, 0, 1, 1, 0, out, 3); },
         "GetPixels called on an undefined image (valid values are 0 - 0"},
        {"GetPixels out of the level", [&] { return t->GetPixels(3, 3, 2, 2, 2, out, 0); },
         "Texture rectangle is out of bounds (3 + 2 > 2)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EXPECT_FALSE(c.call());
        EXPECT_TRUE(log.HasError(c.message));
    }
    // Nothing was written by the refused calls.
    for (int i = 0; i < t->GetCompleteImageSize(); ++i)
        ASSERT_EQ(t->GetRawImageData()[i], 0);

    LogCapture quiet;
    // Width 0 is handled before any other check, so the bad level, image index and null buffer go
    // unreported.
    EXPECT_TRUE(t->GetPixels(100, 100, 0, 5, 99, nullptr, 7));  // an empty block is done at once
    EXPECT_EQ(quiet.Count(), 0u);

    // The level is 8 wide, so x 9 wraps to 9 - 8 = 1.
    t->SetPixel(0, 9, 1, ColorRGBAf(1, 0, 0, 1));  // repeats to x 1
    EXPECT_EQ(t->GetPixel(0, 1, 1).r, 1.0f);
    EXPECT_TRUE(t->GetPixels(1, 1, 1, 1, 0, out, 0));
    EXPECT_EQ(out[0].r, 1.0f);
    // Level 1 is 4x4, so the caller must provide room for 16 pixels.
    std::vector<ColorRGBA32> level1(16);
    EXPECT_TRUE(t->GetPixels32(1, level1.data()));
}

TEST_P(Texture2DPixelsTest, GetPixels32DecodesCompressedLevelsToTheirOwnSize)
{
    Texture2D* t = Make(8, 8, kTexFormatETC2_RGB, true);
    memset(t->GetRawImageData(), 0, size_t(t->GetCompleteImageSize()));
    // Level 2 is 2 x 2: four opaque pixels, nothing past them.
    std::vector<ColorRGBA32> pixels(4 + 4, ColorRGBA32(1, 2, 3, 4));
    // A compressed block covers 4x4 pixels. Writing a whole block would overrun the 4 pixels of
    // this level, which the four marked entries at the end of the buffer would reveal.
    ASSERT_TRUE(t->GetPixels32(2, pixels.data()));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(pixels[size_t(i)].a, 255) << i;
    for (int i = 4; i < 8; ++i)
        EXPECT_EQ(pixels[size_t(i)], ColorRGBA32(1, 2, 3, 4)) << i;
    Texture2D* unreadable = Make(4, 4, kTexFormatETC2_RGB, false);
    unreadable->SetIsReadable(false);
    unreadable->UploadTexture(false);
    EXPECT_FALSE(unreadable->GetPixels32(0, pixels.data()));
}

TEST_P(Texture2DPixelsTest, ResizeAndEncodeTo)
{
    Texture2D* t = Make(4, 4, kTexFormatARGB32, false);
    memset(t->GetRawImageData(), 0x11, 64);
    ASSERT_TRUE(t->Resize(64, 64, kTexFormatRGBA32, false));
    EXPECT_EQ(t->GetDataWidth(), 64);
    // The old 0x11 bytes are gone: Resize fills the new storage with 0xCD, checked at the first
    // and the last of its 16384 bytes.
    EXPECT_EQ(t->GetRawImageData()[0], 0xCD);
    EXPECT_EQ(t->GetRawImageData()[64 * 64 * 4 - 1], 0xCD);

    LogCapture log;
    EXPECT_FALSE(t->Resize(8, 8, kTexFormatDXT5, false));
    EXPECT_TRUE(log.HasError("Can't resize to a compressed texture format"));
    t->SetIsReadable(false);
    EXPECT_FALSE(t->Resize(8, 8, kTexFormatRGB24, false));
    EXPECT_TRUE(log.HasError("Texture is not readable."));
    // Made readable again, as the pixel write and the encoding below need the memory.
    t->SetIsReadable(true);

    // Encoded and loaded back through the script path's decoder.
    t->SetPixel(0, 0, 63, ColorRGBAf(0, 1, 0, 1));
    dynamic_array<uint8_t> png;
    ASSERT_TRUE(t->EncodeTo(png, 0, 0));
    dynamic_array<uint8_t> jpeg;
    ASSERT_TRUE(t->EncodeTo(jpeg, 1, 90));
    // FF D8 is the marker that starts every JPEG file.
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);
    Texture2D* back = Make(1, 1, kTexFormatARGB32, false);
    ASSERT_TRUE(back->LoadImage(png.data(), png.size(), false, false));
    // The surrounding pixels are 0xCD, about 0.80 in each channel, so red 0 and green 1 occur only
    // at the pixel set above. Finding it again at y 63 shows that encoding and decoding keep the
    // row order.
    EXPECT_EQ(back->GetPixel(0, 0, 63).g, 1.0f);
    EXPECT_EQ(back->GetPixel(0, 0, 63).r, 0.0f);

    Texture2D* compressed = Make(4, 4, kTexFormatDXT1, false);
    // Cleared so that the errors of the refused resizes cannot satisfy the next check.
    log.Clear();
    EXPECT_FALSE(compressed->EncodeTo(png, 0, 0));
    EXPECT_TRUE(log.HasError("Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8"));
}

TEST_P(Texture2DPixelsTest, ReadPixelsClipsAddsTheWindowOriginAndReadsTheFrame)
{
    if (!created)
        return;
    Texture2D* t = Make(64, 4, kTexFormatARGB32, true);
    memset(t->GetRawImageData(), 0, size_t(t->GetCompleteImageSize()));
    {
        LogCapture log;
        device->BeginFrame();
        const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
        device->Clear(Nerra::kGfxClearColor, red, 1.0f, 0);
        // The source runs from x -10 to 40. The 10 columns left of the frame are cut off, which
        // leaves a width of 40 starting at 0.
        t->ReadPixels(0, -10, 0, 50, 2, 0, 0, false, false, 0, 0);
        device->EndFrame();
        EXPECT_FALSE(log.HasError("not inside drawing frame"));
    }
    ASSERT_EQ(Readbacks().size(), 1u);
    const auto r = Readbacks()[0];
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.width, 40);
    EXPECT_EQ(r.height, 2);
    // The frame's red reached the texture as A, R, G, B.
    const uint8_t* p = t->GetRawImageData();
    // The storage was zeroed before, so these bytes come from the read. They also show that
    // cutting the source on the left does not move the destination away from x 0.
    EXPECT_EQ(std::vector<uint8_t>(p, p + 4), (std::vector<uint8_t>{0xFF, 0xFF, 0, 0}));

    // Outside a frame the read goes on with a warning; the window origin moves the source; the width is cut
    // at the texture's edge.
    LogCapture log;
    // The window origin (5, 7) is added to the source (2, 1), giving (7, 8). The texture is 64
    // wide and the destination starts at 60, so only 4 of the 100 columns fit.
    t->ReadPixels(0, 2, 1, 100, 1, 60, 3, false, true, 5, 7);
    EXPECT_TRUE(log.HasError(
        "ReadPixels was called to read pixels from system frame buffer, while not inside drawing frame."));
    ASSERT_EQ(Readbacks().size(), 2u);
    EXPECT_EQ(Readbacks()[1].left, 7);
    EXPECT_EQ(Readbacks()[1].bottom, 8);
    EXPECT_EQ(Readbacks()[1].width, 4);
    EXPECT_EQ(Readbacks()[1].destX, 60);
    EXPECT_EQ(Readbacks()[1].destY, 3);

    const struct
    {
        int image, destX, destY, width, height, format;
        const char* message;
    } refused[] = {
        {0, 64, 0, 1, 1, kTexFormatARGB32, "Trying to read pixels out of bounds"},
        {0, 0, -1, 1, 1, kTexFormatARGB32, "Trying to read pixels out of bounds"},
        {0, 0, 0, -1, 1, kTexFormatARGB32, "Negative read pixels rectangle width"},
        {0, 0, 0, 1, -1, kTexFormatARGB32, "Negative read pixels rectangle height"},
        {1, 0, 0, 1, 1, kTexFormatARGB32, "ReadPixels called on undefined image 1 (valid values are 0 - 0"},
        {0, 0, 0, 1, 1, kTexFormatRGBA32, "Unsupported image format - the texture needs to be ARGB32 or RGB24"},
    };
    for (const auto& c : refused)
    {
        SCOPED_TRACE(c.message);
        Texture2D* target = Make(8, 8, c.format, false);
        log.Clear();
        // Each refused call runs inside a frame, so the warning about reading outside one plays no
        // part.
        device->BeginFrame();
        target->ReadPixels(c.image, 0, 0, c.width, c.height, c.destX, c.destY, false, false, 0, 0);
        device->EndFrame();
        EXPECT_TRUE(log.HasError(c.message));
    }
    // Still the two earlier reads, so every refusal happened before the device was asked for
    // pixels.
    EXPECT_EQ(Readbacks().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Devices, Texture2DPixelsTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "ES3" : "ES2"; });

/*
 * Encodes small JPEG and PNG images in memory, hands them to Texture2D::LoadImage and checks the
 * size, format and bytes the texture holds afterwards. Textures store the bottom row first while
 * the files start with the top one, so the pixel offsets below count rows from the end of the
 * picture. Input that does not decode must leave a recognisable fallback picture, which is told by
 * its size and format and then by some of its pixels. Each test makes textures of its own, so none
 * depends on another.
 */
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tests/Common/ImageFileTestSupport.h"
#include "Tests/Common/TestSupport.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <memory>
#include <vector>

namespace
{
    // The side of the placeholder image a texture shows when nothing decodes.
    const int kPlaceholderImageSide = 8;

    std::vector<uint8_t> EncodeJPEG(const std::vector<uint8_t>& samples, int width, int height, int components,
                                    J_COLOR_SPACE space)
    {
        return NerraTest::EncodeJPEG(samples.data(), width, height, components, space, 100);
    }

    std::vector<uint8_t> EncodePNG(const std::vector<uint8_t>& rgba, int width, int height)
    {
        return NerraTest::EncodePNG(rgba.data(), width, height);
    }

    struct TextureDeleter
    {
        void operator()(Texture2D* texture) const { delete texture; }
    };

    std::unique_ptr<Texture2D, TextureDeleter> NewTexture()
    {
        return std::unique_ptr<Texture2D, TextureDeleter>(new Texture2D(kMemBaseObject));
    }

    bool IsPlaceholder(const Texture2D& texture)
    {
        // A real 8 x 8 RGB24 picture would pass this check as well, so the test that uses it also
        // compares pixels of the pattern.
        return texture.GetDataWidth() == kPlaceholderImageSide && texture.GetDataHeight() == kPlaceholderImageSide &&
               texture.GetTextureFormat() == kTexFormatRGB24;
    }
}

TEST(ImageFiles, AGreyJPEGLoadsAsEqualColourChannelsBottomRowFirst)
{
    // Two rows: black on top, white below.
    std::vector<uint8_t> grey(16 * 16, 0);
    // Sample 16 * 8 = 128 starts row 8, so the file's rows 8 to 15 are white.
    std::fill(grey.begin() + 16 * 8, grey.end(), 255);
    const std::vector<uint8_t> jpeg = EncodeJPEG(grey, 16, 16, 1, JCS_GRAYSCALE);
    auto texture = NewTexture();
    ASSERT_TRUE(texture->LoadImage(jpeg.data(), jpeg.size(), false, false));
    ASSERT_EQ(texture->GetTextureFormat(), kTexFormatRGB24);
    ASSERT_EQ(texture->GetDataWidth(), 16);
    const uint8_t* pixels = texture->GetRawImageData();
    const uint8_t* bottom = pixels + 2 * 3;             // texture row 0: the file's last row
    const uint8_t* top = pixels + (15 * 16 + 2) * 3;    // texture row 15: the file's first row
    // JPEG is lossy, hence the tolerance of 2 against the source. The three channels repeat one
    // grey sample and must match exactly.
    EXPECT_NEAR(bottom[0], 255, 2);
    EXPECT_NEAR(top[0], 0, 2);
    EXPECT_EQ(bottom[0], bottom[1]);
    EXPECT_EQ(bottom[1], bottom[2]);
    EXPECT_TRUE(texture->IsReadable());
}

TEST(ImageFiles, ACutJPEGStillLoadsAtItsFullSize)
{
    std::vector<uint8_t> rgb(64 * 64 * 3);
    for (size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = uint8_t(i * 13);
    std::vector<uint8_t> jpeg = EncodeJPEG(rgb, 64, 64, 3, JCS_RGB);
    // The cut keeps the front of the stream, where the size stands, and loses the tail of the
    // compressed samples. The load must still answer true and keep 64 x 64.
    jpeg.resize(jpeg.size() / 2);
    auto texture = NewTexture();
    NerraTest::LogCapture log;
    ASSERT_TRUE(texture->LoadImage(jpeg.data(), jpeg.size(), false, false));
    EXPECT_EQ(texture->GetDataWidth(), 64);
    EXPECT_EQ(texture->GetDataHeight(), 64);
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatRGB24);
}

TEST(ImageFiles, WhatDoesNotDecodeGivesThePlaceholder)
{
    std::vector<uint8_t> cmyk(8 * 8 * 4, 90);
    const std::vector<uint8_t> fourComponents = EncodeJPEG(cmyk, 8, 8, 4, JCS_CMYK);
    std::vector<uint8_t> wide = EncodePNG(std::vector<uint8_t>(4, 200), 1, 1);
    // The header's width becomes 10001, with the header's checksum to match.
    wide[16] = 0;
    // Bytes 16 to 19 of a PNG hold the width, high byte first: 0x00002711 is 10001.
    wide[17] = 0;
    wide[18] = 0x27;
    wide[19] = 0x11;
    // The checksum covers the chunk's type and its data, 4 + 13 = 17 bytes from offset 12, and is
    // stored right behind them at offset 29, high byte first. With a stale one the file could be
    // refused for its checksum and the width would go untested.
    const uLong crc = crc32(0, wide.data() + 12, 17);
    for (int i = 0; i < 4; ++i)
        wide[29 + size_t(i)] = uint8_t(crc >> (24 - 8 * i));
    const std::string text = "GIF89a is not supported either";
    struct Case
    {
        const char* what;
        // Only points into text, fourComponents and wide, which must outlive the loop.
        const uint8_t* data;
        size_t size;
    } cases[] = {
        {"no bytes", nullptr, 0},
        {"text", reinterpret_cast<const uint8_t*>(text.data()), text.size()},
        {"four components", fourComponents.data(), fourComponents.size()},
        {"10001 wide", wide.data(), wide.size()},
        {"png signature only", wide.data(), 8},
    };
    for (const Case& c : cases)
    {
        // A new texture and a new log for each case, so a placeholder or a message left by an
        // earlier case cannot satisfy the checks.
        auto texture = NewTexture();
        NerraTest::LogCapture log;
        // Nothing decoded: the placeholder, and the load answers false.
        EXPECT_FALSE(texture->LoadImage(c.data, c.size, false, false)) << c.what;
        EXPECT_TRUE(IsPlaceholder(*texture)) << c.what;
        // Refused before the texture is asked for the size.
        EXPECT_FALSE(log.HasError("out of range")) << c.what;
        const uint8_t* pixels = texture->GetRawImageData();
        ASSERT_NE(pixels, nullptr) << c.what;
        // Top row "..####..": texture row 7; bottom row "...##...": texture row 0.
        EXPECT_EQ(pixels[(7 * 8 + 2) * 3 + 1], 0x00) << c.what;
        // A mark has 0 in green and blue, the ground 0xFF. In the top row pixel 2 is a mark and
        // pixel 1 is not; in the bottom row pixel 4 is and pixel 5 is not.
        EXPECT_EQ(pixels[(7 * 8 + 1) * 3 + 1], 0xFF) << c.what;
        EXPECT_EQ(pixels[(0 * 8 + 4) * 3 + 2], 0x00) << c.what;
        EXPECT_EQ(pixels[(0 * 8 + 5) * 3 + 2], 0xFF) << c.what;
    }
}

TEST(ImageFiles, ATextureOfTheDecodedSizeIsReusedAndAResizedOneKeepsItsMipChain)
{
    std::vector<uint8_t> rgba(4 * 2 * 4, 0);
    for (size_t i = 0; i < rgba.size(); ++i)
        rgba[i] = uint8_t(i * 9);
    const std::vector<uint8_t> png = EncodePNG(rgba, 4, 2);

    auto same = NewTexture();
    ASSERT_TRUE(same->InitTexture(4, 2, kTexFormatARGB32, 0, 1, 0));
    const uint8_t* before = same->GetRawImageData();
    // Size and format already match what the PNG decodes to, so the pixel block must stay at the
    // same address. The last argument makes the texture unreadable for scripts and marks it
    // unreloadable, as checked below.
    ASSERT_TRUE(same->LoadImage(png.data(), png.size(), false, true));
    EXPECT_EQ(same->GetRawImageData(), before);
    // The first file row is texture row 1; bytes A, R, G, B.
    const uint8_t* pixel = same->GetRawImageData() + 4 * 4;
    // Row 1 starts 4 pixels * 4 bytes = 16 bytes in. The source holds R 0, G 9, B 18, A 27, so the
    // bytes expected here are 27, 0, 9, 18.
    EXPECT_EQ(pixel[0], rgba[3]);
    EXPECT_EQ(pixel[1], rgba[0]);
    EXPECT_EQ(pixel[2], rgba[1]);
    EXPECT_EQ(pixel[3], rgba[2]);
    EXPECT_FALSE(same->IsReadable());
    EXPECT_TRUE(same->IsUnreloadable());

    auto mipped = NewTexture();
    // Differs in size and format, so the load must re-create it as 4 x 2 ARGB32, yet the mip chain
    // asked for here has to survive that.
    ASSERT_TRUE(mipped->InitTexture(16, 16, kTexFormatRGBA32, Texture2D::kMipmapMask, 1, 0));
    ASSERT_TRUE(mipped->LoadImage(png.data(), png.size(), false, false));
    EXPECT_EQ(mipped->GetDataWidth(), 4);
    EXPECT_EQ(mipped->GetTextureFormat(), kTexFormatARGB32);
    EXPECT_TRUE(mipped->HasMipMap());
}

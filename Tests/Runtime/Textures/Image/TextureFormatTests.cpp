/*
 * Checks the size arithmetic, format sets and channel descriptors that image code derives from a
 * texture format code. Most tests run a table of codes through one function and compare with
 * values worked out by hand, including unused codes, which must give 0 or an empty answer. The
 * size tests build on one another: bytes per pixel, then a single image, then mip chains that add
 * up the levels. The descriptor tests end with the lookup that picks a specialised blitter layout.
 */
#include "Runtime/Textures/Image/Blitter.h"
#include "Runtime/Textures/Image/TextureFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>

namespace
{
    // Both ends of a range are included, so {10, 12} covers three codes.
    bool InRanges(int code, std::initializer_list<std::pair<int, int>> ranges)
    {
        for (const auto& r : ranges)
            if (code >= r.first && code <= r.second)
                return true;
        return false;
    }

    // Compares the whole object as raw bytes, so widths, tops and any padding must be zero too,
    // not just the masks.
    bool AllZero(const PixelFormat& f)
    {
        static const unsigned char zero[sizeof(PixelFormat)] = {};
        return std::memcmp(&f, zero, sizeof(PixelFormat)) == 0;
    }
}

TEST(TextureFormat, BytesPerPixelAndRowBytes)
{
    // Zero bytes per pixel stands both for block-compressed formats and for codes that name no
    // format, so callers must check for it before dividing or allocating.
    const struct { int format, bytes; } cases[] = {
        {kTexFormatAlpha8, 1}, {kTexFormatARGB4444, 2}, {kTexFormatRGB24, 3}, {kTexFormatRGBA32, 4},
        {kTexFormatARGBFloat, 16}, {kTexFormatLuminanceAlpha16, 2}, {kTexFormatBGR24, 3}, {kTexFormatBGRA32, 4},
        {kTexFormatDXT1, 0}, {kTexFormatPVRTC_RGB4, 0}, {kTexFormatASTC_RGBA_12x12, 0}, {0, 0}, {15, 0}, {37, 0},
        {60, 0}, {-3, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(GetBytesPerPixel(c.format), c.bytes) << c.format;
    EXPECT_EQ(GetRowBytes(10, kTexFormatBGRA32), 40);
    EXPECT_EQ(GetRowBytes(7, kTexFormatRGB24), 21); // no row alignment
    EXPECT_EQ(GetRowBytes(10, kTexFormatDXT1), 0);
}

TEST(TextureFormat, ImageSizesFollowEachFamilysRule)
{
    // DXT, ATC and ASTC round up to whole blocks: 5 x 5 in DXT5 is 2 x 2 blocks of 16 = 64 bytes.
    // PVRTC counts bits but has a floor of 32 bytes. ETC and EAC also count bits, 6 * 6 * 4 / 8 =
    // 18, with one 4 x 4 block as the minimum. Codes 38 and 40 give 0 although
    // IsValidTextureFormat accepts them.
    const struct { int width, height, format, bytes; } cases[] = {
        {1, 1, kTexFormatDXT1, 8},
        {5, 5, kTexFormatDXT5, 64},
        {5, 5, kTexFormatATC_RGB4, 32},
        {1, 1, kTexFormatATC_RGBA8, 16},
        {1, 1, kTexFormatPVRTC_RGB2, 32},
        {1, 1, kTexFormatPVRTC_RGB4, 32},
        {32, 8, kTexFormatPVRTC_RGBA2, 64},
        {256, 256, kTexFormatPVRTC_RGBA4, 32768},
        {6, 6, kTexFormatETC1_RGB4, 18}, // bits per pixel, not blocks
        {6, 6, kTexFormatDXT1, 32},
        {1, 1, kTexFormatETC2_RGB, 8},
        {6, 6, kTexFormatEAC_R, 18},
        {2, 2, kTexFormatEAC_RG, 16},
        {6, 6, kTexFormatETC2_RGBA8, 36},
        {13, 13, kTexFormatASTC_RGB_12x12, 64},
        {13, 13, kTexFormatASTC_RGBA_12x12, 64},
        {7, 7, kTexFormatASTC_RGBA_5x5, 64},
        {4, 4, kTexFormatASTC_RGB_4x4, 16},
        {64, 64, 37, 0},
        {64, 64, 38, 0},
        {64, 64, 40, 0},
        {3, 2, kTexFormatRGB24, 18},
        {4, 4, kTexFormatARGBFloat, 256},
        {8, 8, 20, 0},
        {8, 8, 60, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CalculateImageSize(c.width, c.height, c.format), c.bytes)
            << c.width << "x" << c.height << " format " << c.format;
}

TEST(TextureFormat, WholeBlockSizesOfETCAndEACLevels)
{
    // The stored size counts bits per pixel, the whole size counts 4 x 4 blocks: 10 x 10 ETC2_RGB
    // stores 50 bytes but covers 3 * 3 blocks of 8 = 72. The two agree when the sides are
    // multiples of 4, and for the other families.
    const struct
    {
        int width, height, format, stored, whole;
    } cases[] = {
        {6, 6, kTexFormatETC1_RGB4, 18, 32},
        {10, 10, kTexFormatETC2_RGB, 50, 72},
        {12, 12, kTexFormatEAC_R, 72, 72},
        {3, 3, kTexFormatETC2_RGBA1, 8, 8},
        {6, 6, kTexFormatEAC_RG, 36, 64},
        {10, 10, kTexFormatETC2_RGBA8, 100, 144},
        {6, 6, kTexFormatDXT1, 32, 32},
        {6, 6, kTexFormatRGB24, 108, 108},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(CalculateImageSize(c.width, c.height, c.format), c.stored) << c.format << " " << c.width;
        EXPECT_EQ(CalculateWholeBlockImageSize(c.width, c.height, c.format), c.whole) << c.format << " " << c.width;
    }
}

TEST(TextureFormat, MipCountsAndChains)
{
    // The largest side decides, depth included: 300 halves eight times before it reaches 1, which
    // gives 9 levels. An empty image has none.
    EXPECT_EQ(CalculateMipCount(256, 64, 1), 9);
    EXPECT_EQ(CalculateMipCount(1, 1, 1), 1);
    EXPECT_EQ(CalculateMipCount(0, 0, 0), 0);
    EXPECT_EQ(CalculateMipCount(1, 1, 300), 9);
    EXPECT_EQ(CalculateMipCount(5, 3, 1), 3);

    EXPECT_EQ(CalculateMipChainSize(4, 4, kTexFormatRGBA32), 64 + 16 + 4);
    EXPECT_EQ(CalculateLevelsSize(0, 4, kTexFormatRGBA32, 5), 0);
    EXPECT_EQ(CalculateLevelsSize(4, 4, kTexFormatRGBA32, 0), 0);
    // Levels stop at one pixel and each takes its family's minimum.
    EXPECT_EQ(CalculateMipChainSize(8, 8, kTexFormatDXT1), 32 + 8 + 8 + 8);
    // The sizes are 8x2, 4x1, 2x1, 1x1 and 1x1 again: asking for more levels than the image has
    // keeps adding the smallest one.
    EXPECT_EQ(CalculateLevelsSize(8, 2, kTexFormatRGB24, 5), 48 + 12 + 6 + 3 + 3);
    // 16 x 16 at 4 bits takes 128 bytes and 8 x 8 takes 32; the three smaller levels stay at the
    // 32-byte floor.
    EXPECT_EQ(CalculateMipChainSize(16, 16, kTexFormatPVRTC_RGB4), 128 + 32 + 32 + 32 + 32);
    // A 6x6 ETC chain steps by the bits-per-pixel sizes: 18, then 3x3 and 1x1 at the 4x4 minimum.
    EXPECT_EQ(CalculateMipChainSize(6, 6, kTexFormatETC2_RGB), 18 + 8 + 8);
    int expected = 0;
    // The height reaches 1 at level 6 and would shift to 0 from level 7 on, so the clamp keeps
    // those levels from counting as empty.
    for (int level = 0; level < 9; ++level)
        expected += std::max(256 >> level, 1) * std::max(64 >> level, 1) * 4;
    EXPECT_EQ(CalculateMipChainSize(256, 64, kTexFormatRGBA32), expected);
}

TEST(TextureFormat, FormatSetsAndBlockEdges)
{
    // Runs past both ends of the code range, so that off-by-one limits are caught. Code 9 is valid
    // but neither compressed nor usable in a view, so those two sets do not add up to the valid
    // one.
    for (int code = -1; code <= 61; ++code)
    {
        SCOPED_TRACE(code);
        EXPECT_EQ(IsValidTextureFormat(code), InRanges(code, {{1, 14}, {30, 36}, {38, 59}}));
        EXPECT_EQ(IsCompressedTextureFormat(code), InRanges(code, {{10, 12}, {30, 36}, {38, 59}}));
        EXPECT_EQ(IsImageViewFormat(code), InRanges(code, {{1, 8}, {13, 14}}));
        EXPECT_EQ(GetTextureSizeAlignment(code), InRanges(code, {{10, 12}, {34, 36}, {41, 47}}) ? 4 : 1);
        // Differs from the size alignment only for codes 30 to 33, which need an edge of 16 or 8
        // to decompress but align to 1. Codes from 48 up report 1 for both.
        const int edge = InRanges(code, {{30, 31}}) ? 16
                         : InRanges(code, {{32, 33}}) ? 8
                         : InRanges(code, {{10, 12}, {34, 36}, {41, 47}}) ? 4
                                                                          : 1;
        EXPECT_EQ(GetDecompressBlockSize(code), edge);
    }
    EXPECT_FALSE(IsValidTextureFormat(15));
    EXPECT_FALSE(IsValidTextureFormat(37));
    EXPECT_TRUE(IsValidTextureFormat(38));
}

TEST(TextureFormat, FamilyNames)
{
    // A compressed format need not have a family name: 38, 48 and 59 count as compressed above but
    // answer "UNKNOWN", the same as plain and invalid codes.
    const struct { int format; const char* name; } cases[] = {
        {30, "PVRTC"}, {33, "PVRTC"}, {10, "DXT"}, {12, "DXT"}, {34, "ETC1"}, {35, "ATC"}, {36, "ATC"},
        {41, "EAC"}, {44, "EAC"}, {45, "ETC2"}, {47, "ETC2"}, {48, "UNKNOWN"}, {59, "UNKNOWN"}, {4, "UNKNOWN"},
        {38, "UNKNOWN"}, {99, "UNKNOWN"}, {-1, "UNKNOWN"}};
    for (const auto& c : cases)
        EXPECT_EQ(std::string(GetCompressionFamilyName(c.format)), c.name) << c.format;
}

TEST(TextureFormat, MaskBitRanges)
{
    // 0x7E0 sets bits 5 to 10: six bits wide, with 10 as the highest. An empty mask has no highest
    // bit and reports 0xFF, since 0 would mean bit 0.
    EXPECT_EQ(MaskBitRange(0x7E0).width, 6);
    EXPECT_EQ(MaskBitRange(0x7E0).top, 10);
    EXPECT_EQ(MaskBitRange(0).width, 0);
    EXPECT_EQ(MaskBitRange(0).top, 0xFF);
    EXPECT_EQ(MaskBitRange(0x80000000u).width, 1);
    EXPECT_EQ(MaskBitRange(0x80000000u).top, 31);
    EXPECT_EQ(MaskBitRange(0xFF0000).width, 8);
    EXPECT_EQ(MaskBitRange(0xFF0000).top, 23);
}

TEST(TextureFormat, DescriptorsOfTheImageViewCodes)
{
    const PixelFormat bgr24 = GetPixelFormat(kTexFormatBGR24);
    // The constructor receives only the integer flag, yet the result equals a descriptor that also
    // carries the colour flag, so the constructor adds that flag itself.
    const PixelFormat masks(24, 0xFF0000, 0xFF00, 0xFF, 0, kPixelFormatInteger);
    EXPECT_TRUE(PixelFormatsEqual(bgr24, masks));
    EXPECT_EQ(std::memcmp(&bgr24, &masks, sizeof(PixelFormat)), 0);
    EXPECT_EQ(bgr24.format, 24u | kPixelFormatInteger | kPixelFormatColor);

    for (int code : {0, 9, 10, 11, 12, 15, 34, 45, 60, -1})
        EXPECT_TRUE(AllZero(GetPixelFormat(code))) << code;

    const PixelFormat alpha8 = GetPixelFormat(kTexFormatAlpha8);
    EXPECT_EQ(alpha8.format, 8u | kPixelFormatInteger | kPixelFormatIntensity);
    EXPECT_EQ(alpha8.aMask, 0xFFu);
    EXPECT_EQ(alpha8.bMask | alpha8.gMask | alpha8.rMask, 0u);
    // Alpha is the last of the four entries. Of the absent channels, the first has a top of 0xFF
    // while the two in between have 0; the raw comparison fixes both.
    const uint8_t widths[4] = {0, 0, 0, 8}, tops[4] = {0xFF, 0, 0, 7};
    EXPECT_EQ(std::memcmp(alpha8.widths, widths, 4), 0);
    EXPECT_EQ(std::memcmp(alpha8.tops, tops, 4), 0);

    const PixelFormat rgb565 = GetPixelFormat(kTexFormatRGB565);
    EXPECT_EQ(rgb565.widths[PixelFormat::kG], 6);
    EXPECT_EQ(rgb565.tops[PixelFormat::kR], 15);

    const PixelFormat argbFloat = GetPixelFormat(kTexFormatARGBFloat);
    EXPECT_EQ(argbFloat.BitsPerPixel(), 128);
    EXPECT_TRUE(argbFloat.Has(kPixelFormatFloat32));
    EXPECT_FALSE(argbFloat.Has(kPixelFormatInteger));
    // Each float channel fills 32 of the 128 bits, so the masks do not describe bit ranges here.
    // They are single bits instead: 1 for alpha, 8 for blue.
    EXPECT_EQ(argbFloat.aMask, 1u);
    EXPECT_EQ(argbFloat.bMask, 8u);

    // Which texture formats take the blitter's specialised layouts.
    const struct { int format, slot; } slots[] = {
        {kTexFormatRGB565, 3}, {kTexFormatBGR24, 4}, {kTexFormatARGB4444, 6}, {kTexFormatBGRA32, 7},
        {kTexFormatAlpha8, 0}, {kTexFormatRGB24, 0}, {kTexFormatRGBA32, 0}, {kTexFormatARGB32, 0},
        {kTexFormatRGBA4444, 0}};
    for (const auto& s : slots)
        EXPECT_EQ(FindStandardSlot(GetPixelFormat(s.format)), s.slot) << s.format;
}

TEST(TextureFormat, EqualityComparesFormatWordsAndMasksOnly)
{
    PixelFormat a = GetPixelFormat(kTexFormatRGBA32);
    PixelFormat b = a;
    // Widths and tops are left out of the comparison, so changing them alone must not make two
    // descriptors differ.
    b.widths[0] = 3;
    b.tops[2] = 1;
    EXPECT_TRUE(PixelFormatsEqual(a, b));
    // Starting again from a before each change leaves a single difference, so each check tests one
    // field.
    b = a;
    b.aMask = 0;
    EXPECT_FALSE(PixelFormatsEqual(a, b));
    b = a;
    b.format |= kPixelFormatIntensity;
    EXPECT_FALSE(PixelFormatsEqual(a, b));
}

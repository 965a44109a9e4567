#include "Runtime/Textures/Image/DecompressTexture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
    // One PVRTC block: modulation word, then colour word, little-endian.
    void PutBlock(std::vector<uint8_t>& data, size_t index, uint32_t modulation, uint32_t colour)
    {
        if (data.size() < (index + 1) * 8)
            data.resize((index + 1) * 8);
        for (int i = 0; i < 4; ++i)
        {
            data[index * 8 + i] = uint8_t(modulation >> (8 * i));
            data[index * 8 + 4 + i] = uint8_t(colour >> (8 * i));
        }
    }

    uint32_t OpaqueA(int r5, int g5, int b4, bool mode = false) { return 0x8000u | r5 << 10 | g5 << 5 | b4 << 1 | mode; }
    uint32_t OpaqueB(int r5, int g5, int b5) { return 0x8000u | r5 << 10 | g5 << 5 | b5; }
    uint32_t TranslucentA(int a3, int r4, int g4, int b3, bool mode) { return a3 << 12 | r4 << 8 | g4 << 4 | b3 << 1 | mode; }
    uint32_t TranslucentB(int a3, int r4, int g4, int b4) { return a3 << 12 | r4 << 8 | g4 << 4 | b4; }
    uint32_t Colour(uint32_t a, uint32_t b) { return a | b << 16; }

    // A blend of B over A by w eighths, of channels with maxValue, as an 8-bit value.
    int Blend(int a, int b, int w, int maxValue)
    {
        return int(std::lround(255.0 * (a * (8 - w) + b * w) / (maxValue * 8.0)));
    }

    struct Pixel
    {
        int r, g, b, a;
    };
    Pixel At(const std::vector<uint8_t>& rgba, int rowLength, int x, int y)
    {
        const uint8_t* p = &rgba[(size_t(y) * rowLength + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    void ExpectPixel(const Pixel& got, const Pixel& want, int x, int y)
    {
        EXPECT_EQ(got.r, want.r) << "red at " << x << "," << y;
        EXPECT_EQ(got.g, want.g) << "green at " << x << "," << y;
        EXPECT_EQ(got.b, want.b) << "blue at " << x << "," << y;
        EXPECT_EQ(got.a, want.a) << "alpha at " << x << "," << y;
    }
}

// Every block the same: the colour is uniform and each pixel shows its own modulation value; the 8 x 8 image
// of 2 x 2 blocks makes every neighbourhood wrap around the edges.
TEST(PVRTCDecompress, FourBitOpaqueModulationPerPixel)
{
    // A: red 31, green 0, blue 4 bits 0b1010 (widened to 0b10101 = 21); B: red 0, green 31, blue 3.
    uint32_t modulation = 0;
    for (int p = 0; p < 16; ++p)
        modulation |= uint32_t((p + p / 4) & 3) << (2 * p);
    std::vector<uint8_t> data;
    for (int i = 0; i < 4; ++i)
        PutBlock(data, i, modulation, Colour(OpaqueA(31, 0, 0b1010), OpaqueB(0, 31, 3)));
    std::vector<uint8_t> out(8 * 8 * 4);
    ASSERT_TRUE(DecompressCompressedTexture(kTexFormatPVRTC_RGB4, 8, 8, data.data(), 8, 8, out.data()));
    const int weights[4] = {0, 3, 5, 8};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
        {
            const int w = weights[((x % 4) + (y % 4)) & 3];
            ExpectPixel(At(out, 8, x, y), {Blend(31, 0, w, 31), Blend(0, 31, w, 31), Blend(21, 3, w, 31), 255}, x, y);
        }
}

TEST(PVRTCDecompress, FourBitTranslucentAndPunchThrough)
{
    // A: alpha 5 (-> 4 bits 0b1011 = 11), red 0b1100 (-> 25), green 0, blue 3 bits 0b110 (-> 0b11011 = 27).
    // B: alpha 3 (-> 0b0110 = 6), red 0, green 0b1111 (-> 31), blue 0b0001 (-> 0b00010 = 2).
    const uint32_t a = TranslucentA(5, 0b1100, 0, 0b110, false), b = TranslucentB(3, 0, 0b1111, 0b0001);
    // Row y holds modulation value y in every pixel.
    const uint32_t modulation = 0x00 | 0x55 << 8 | 0xAA << 16 | 0xFFu << 24;
    struct Case
    {
        bool punchThrough;
        int weights[4];
    } cases[] = {{false, {0, 3, 5, 8}}, {true, {0, 4, 4, 8}}};
    for (const Case& c : cases)
    {
        std::vector<uint8_t> data;
        for (int i = 0; i < 4; ++i)
            PutBlock(data, i, modulation, Colour(a | (c.punchThrough ? 1 : 0), b));
        std::vector<uint8_t> out(8 * 8 * 4);
        ASSERT_TRUE(DecompressCompressedTexture(kTexFormatPVRTC_RGBA4, 8, 8, data.data(), 8, 8, out.data()));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
            {
                SCOPED_TRACE(c.punchThrough ? "punch-through" : "standard");
                const int value = y % 4, w = c.weights[value];
                const int alpha = c.punchThrough && value == 2 ? 0 : Blend(11, 6, w, 15);
                ExpectPixel(At(out, 8, x, y), {Blend(25, 0, w, 31), Blend(0, 31, w, 31), Blend(27, 2, w, 31), alpha}, x, y);
            }
    }
}

// 16 x 8 at 4 bpp: 4 x 2 blocks, each one solid colour. A block's colour shows unmixed at its centre, so the
// storage order shows; corner pixels mix the four blocks around the wrapped edges equally.
TEST(PVRTCDecompress, BlocksInTwiddledOrderAndBilinearWrap)
{
    // Morton index for 4 x 2 blocks: y bit 0 -> bit 0, x bit 0 -> bit 1, x bit 1 -> bit 2.
    const int indexOf[2][4] = {{0, 2, 4, 6}, {1, 3, 5, 7}};
    auto red = [](int bx, int by) { return bx * 8 + by * 3; };
    auto green = [](int bx, int by) { return 31 - bx * 4 - by * 5; };
    std::vector<uint8_t> data;
    for (int by = 0; by < 2; ++by)
        for (int bx = 0; bx < 4; ++bx)
            PutBlock(data, indexOf[by][bx], 0, Colour(OpaqueA(red(bx, by), green(bx, by), 0), OpaqueB(0, 0, 0)));
    std::vector<uint8_t> out(16 * 8 * 4);
    ASSERT_TRUE(DecompressCompressedTexture(kTexFormatPVRTC_RGB4, 16, 8, data.data(), 16, 8, out.data()));
    for (int by = 0; by < 2; ++by)
        for (int bx = 0; bx < 4; ++bx)
        {
            const int x = bx * 4 + 2, y = by * 4 + 2;
            ExpectPixel(At(out, 16, x, y), {Blend(red(bx, by), 0, 0, 31), Blend(green(bx, by), 0, 0, 31), 0, 255}, x, y);
        }
    // Pixel (0, 0) lies halfway between blocks 3 and 0 across and 1 and 0 down.
    const int r = red(3, 1) + red(0, 1) + red(3, 0) + red(0, 0);
    const int g = green(3, 1) + green(0, 1) + green(3, 0) + green(0, 0);
    ExpectPixel(At(out, 16, 0, 0), {int(std::lround(255.0 * r / (31 * 4))), int(std::lround(255.0 * g / (31 * 4))), 0, 255}, 0, 0);
}

TEST(PVRTCDecompress, TwoBitModes)
{
    const uint32_t colour = Colour(OpaqueA(0, 0, 0), OpaqueB(31, 31, 31));
    // One bit a pixel: the pixel (x, y) of a block is bit y * 8 + x.
    {
        const uint32_t modulation = 0x0F0F0F0Fu; // left half of each row set
        std::vector<uint8_t> data;
        for (int i = 0; i < 4; ++i)
            PutBlock(data, i, modulation, colour);
        std::vector<uint8_t> out(16 * 8 * 4);
        ASSERT_TRUE(DecompressCompressedTexture(kTexFormatPVRTC_RGB2, 16, 8, data.data(), 16, 8, out.data()));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x)
            {
                const int v = (x % 8) < 4 ? 255 : 0;
                ExpectPixel(At(out, 16, x, y), {v, v, v, 255}, x, y);
            }
    }
    // Interpolated: the checkerboard pixels hold 2-bit values in raster order; the others take the mean of
    // their neighbours: all four (bit 0 clear), left and right (bit 0 set, bit 20 clear), above and below
    // (bits 0 and 20 set). Bits 0 and 20 themselves take the value of bits 1 and 21.
    const int weights[4] = {0, 3, 5, 8};
    struct Case
    {
        const char* name;
        int neighbours; // 0 all four, 1 horizontal, 2 vertical
    } cases[] = {{"all four", 0}, {"horizontal", 1}, {"vertical", 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Stored slot s (pixels in raster order with x + y even) gets value slot % 4, except that slots 0
        // and 10 read their high bit twice.
        int stored[16];
        uint32_t modulation = 0;
        for (int s = 0; s < 16; ++s)
        {
            stored[s] = s % 4;
            modulation |= uint32_t(stored[s]) << (2 * s);
        }
        if (c.neighbours >= 1)
            modulation |= 1;
        else
            modulation &= ~1u;
        if (c.neighbours == 2)
            modulation |= 1u << 20;
        else if (c.neighbours == 1)
            modulation &= ~(1u << 20);
        const int hi0 = (modulation >> 1) & 1, hi10 = (modulation >> 21) & 1;
        stored[0] = hi0 * 3;
        if (c.neighbours >= 1)
            stored[10] = hi10 * 3;
        std::vector<uint8_t> data;
        for (int i = 0; i < 4; ++i)
            PutBlock(data, i, modulation, colour | 1);
        std::vector<uint8_t> out(16 * 8 * 4);
        ASSERT_TRUE(DecompressCompressedTexture(kTexFormatPVRTC_RGBA2, 16, 8, data.data(), 16, 8, out.data()));
        auto weightAt = [&](int x, int y) {
            x = ((x % 16) + 16) % 16 % 8;
            y = ((y % 8) + 8) % 8 % 4;
            return weights[stored[(y * 8 + x) / 2]];
        };
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x)
            {
                int w;
                if (((x + y) & 1) == 0)
                    w = weightAt(x, y);
                else if (c.neighbours == 0)
                    w = (weightAt(x - 1, y) + weightAt(x + 1, y) + weightAt(x, y - 1) + weightAt(x, y + 1) + 2) / 4;
                else if (c.neighbours == 1)
                    w = (weightAt(x - 1, y) + weightAt(x + 1, y) + 1) / 2;
                else
                    w = (weightAt(x, y - 1) + weightAt(x, y + 1) + 1) / 2;
                const int v = Blend(0, 31, w, 31);
                ExpectPixel(At(out, 16, x, y), {v, v, v, 255}, x, y);
            }
    }
}

TEST(PVRTCDecompress, TinyImageReadsTwoByTwoBlocksAndWritesOnlyItsPixels)
{
    std::vector<uint8_t> data;
    for (int i = 0; i < 4; ++i)
        PutBlock(data, i, 0, Colour(OpaqueA(31, 31, 15), OpaqueB(0, 0, 0)));
    // Row length 3: the third pixel of each row and everything after the image stay as they were.
    std::vector<uint8_t> out(3 * 3 * 4, 0x77);
    ASSERT_TRUE(DecompressCompressedTexture(kTexFormatPVRTC_RGB4, 2, 2, data.data(), 3, 2, out.data()));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
        {
            const bool inside = x < 2 && y < 2;
            const int v = inside ? 255 : 0x77;
            ExpectPixel(At(out, 3, x, y), {v, v, v, v}, x, y);
        }
}

TEST(PVRTCDecompress, BlockCountsThatAreNotPowersOfTwoAreRefused)
{
    // Masked, interleaved block addresses of such counts fall past the source's blocks.
    struct Case
    {
        int format, width, height;
    } cases[] = {{kTexFormatPVRTC_RGBA2, 30, 34}, {kTexFormatPVRTC_RGB4, 24, 8}, {kTexFormatPVRTC_RGB4, 8, 28},
                 {kTexFormatPVRTC_RGB2, 24, 16}};
    for (const Case& c : cases)
    {
        const int blocksX = std::max(2, c.width / (c.format <= kTexFormatPVRTC_RGBA2 ? 8 : 4));
        const int blocksY = std::max(2, c.height / 4);
        const std::vector<uint8_t> data(size_t(blocksX) * blocksY * 8, 0xA5);
        std::vector<uint8_t> out(size_t(c.width) * c.height * 4, 0x5A);
        EXPECT_FALSE(DecompressCompressedTexture(c.format, c.width, c.height, data.data(), c.width, c.height, out.data()))
            << c.width << "x" << c.height;
        EXPECT_EQ(out, std::vector<uint8_t>(out.size(), 0x5A));
    }
}

TEST(DecompressCompressedTexture, FormatsAnsweredAndOthersLeftUntouched)
{
    std::vector<uint8_t> data(8 * 16, 0);
    struct Case
    {
        int format;
        bool decoded;
    } cases[] = {{30, true}, {31, true}, {32, true}, {33, true}, {45, true}, {46, true}, {47, true},
                 {0, false}, {4, false}, {29, false}, {34, false}, {44, false}, {48, false}, {-1, false}};
    for (const Case& c : cases)
    {
        std::vector<uint8_t> out(8 * 8 * 4, 0x5A);
        EXPECT_EQ(DecompressCompressedTexture(c.format, 8, 8, data.data(), 8, 8, out.data()), c.decoded) << c.format;
        if (!c.decoded)
        {
            EXPECT_EQ(out, std::vector<uint8_t>(8 * 8 * 4, 0x5A)) << c.format;
        }
        else
        {
            EXPECT_NE(out, std::vector<uint8_t>(8 * 8 * 4, 0x5A)) << c.format; // decoded, not left alone
        }
        // The second entry ignores its extra argument.
        std::vector<uint8_t> again(8 * 8 * 4, 0x5A);
        EXPECT_EQ(DecompressCompressedTexture(c.format, 8, 8, 1234, data.data(), 8, 8, again.data()), c.decoded)
            << c.format;
        EXPECT_EQ(again, out) << c.format;
    }
}

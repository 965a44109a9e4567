/*
 * Pins down the behaviour of the image routines byte by byte: views over borrowed pixels, owned
 * buffers, single and block pixel access, clipping, padding, mip maps and compressed block copies.
 * A test lays out a small buffer, wraps it in a view or passes the raw pointer with its size and
 * format, runs one routine and compares the bytes. Bytes preset to 0xEE mark memory that must stay
 * untouched, so a write too far shows up as a changed value. Failing calls are checked through
 * their return value, their logged message and the unchanged output.
 */
#include "Runtime/Textures/Image/ImageOperations.h"

#include "Tests/Common/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
    // The view borrows the vector's storage, so the vector must outlive it and must not be resized
    // meanwhile. Rows are packed without padding; for block-compressed formats GetRowBytes gives
    // 0.
    ImageReference View(std::vector<uint8_t>& pixels, int width, int height, int format)
    {
        return ImageReference(width, height, GetRowBytes(width, format), format, pixels.data());
    }

    // Expected channels must lie in 0 to 255, because the casts to uint8_t would wrap anything
    // larger. The message converts to int since a stream prints a uint8_t as a character.
    void ExpectColour(const ColorRGBA32& c, int r, int g, int b, int a, const char* what)
    {
        EXPECT_EQ(c, ColorRGBA32(uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(a)))
            << what << ": got " << int(c.r) << "," << int(c.g) << "," << int(c.b) << "," << int(c.a);
    }
}

TEST(ImageOperations, ViewsKeepPixelsOnlyForPlainFormatsAndPositiveSizes)
{
    std::vector<uint8_t> pixels(64, 0xEE);
    // The row size is 16 in each case, so only the size or the format decides. A zero or negative
    // side drops the pixels, and so do DXT1, LuminanceAlpha16 and the codes 0 and 15.
    const struct { int width, height, format; bool kept; } cases[] = {
        {4, 4, kTexFormatRGBA32, true}, {4, 4, kTexFormatDXT1, false}, {0, 4, kTexFormatRGBA32, false},
        {4, -1, kTexFormatAlpha8, false}, {4, 4, kTexFormatLuminanceAlpha16, false}, {4, 4, kTexFormatBGRA32, true},
        {4, 4, kTexFormatRGBA4444, true}, {4, 4, 0, false}, {4, 4, 15, false}};
    for (const auto& c : cases)
        EXPECT_EQ(ImageReference(c.width, c.height, 16, c.format, pixels.data()).HasPixels(), c.kept) << c.format;

    // Blitting into a view without pixels does nothing.
    std::vector<uint8_t> source(64, 1);
    // The first target is refused for its format, the second for its zero width. Both point at
    // real memory, so a blit that went ahead would overwrite the 0xEE bytes.
    ImageReference(4, 4, 8, kTexFormatDXT1, pixels.data()).BlitImage(View(source, 4, 4, kTexFormatRGBA32), kBlitCopy);
    ImageReference(0, 4, 16, kTexFormatRGBA32, pixels.data()).BlitImage(View(source, 4, 4, kTexFormatRGBA32), kBlitCopy);
    EXPECT_EQ(pixels, std::vector<uint8_t>(64, 0xEE));
}

TEST(ImageOperations, OwnedImagesAndReformatting)
{
    // Three RGB24 pixels take 9 bytes and the row is not rounded up, although the start of the
    // buffer is aligned to 16. The buffer must also own 16 bytes past the last row, which the
    // memset below fills.
    Image image(3, 2, kTexFormatRGB24);
    ASSERT_TRUE(image.HasPixels());
    EXPECT_EQ(image.GetRowBytes(), 9);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(image.GetImageData()) % 16, 0u);
    std::memset(image.GetImageData(), 7, 9 * 2 + 16); // rows and the spare bytes are ours

    EXPECT_FALSE(Image(4, 4, kTexFormatDXT5).HasPixels());
    EXPECT_FALSE(Image(0, 4, kTexFormatRGBA32).HasPixels());

    Image rgba(4, 4, kTexFormatRGBA32);
    uint8_t* const first = rgba.GetImageData();
    // 4 x 4 and 8 x 2 pixels of 4 bytes both need 64 bytes, so even the exact request keeps the
    // buffer. The row size still has to follow the new width: 8 * 4 = 32.
    rgba.ReformatImage(8, 2, kTexFormatRGBA32, true); // the same bytes: kept
    EXPECT_EQ(rgba.GetImageData(), first);
    EXPECT_EQ(rgba.GetRowBytes(), 32);
    // 2 x 2 needs only 16 of the 64 bytes. Passing false accepts a buffer larger than needed, so
    // pointers into it stay valid here, unlike after the growth to 1024 bytes below.
    rgba.ReformatImage(2, 2, kTexFormatRGBA32, false); // smaller, not exact: kept
    EXPECT_EQ(rgba.GetImageData(), first);
    rgba.ReformatImage(16, 16, kTexFormatRGBA32, false); // larger: a new buffer of the new size
    ASSERT_TRUE(rgba.HasPixels());
    // Touches the full 1024 bytes plus the 16 spare ones, so a buffer that had kept its old size
    // would be overrun here.
    std::memset(rgba.GetImageData(), 1, 16 * 16 * 4 + 16);
    // A format that views cannot hold leaves the image without pixels, even though the old buffer
    // would have been large enough.
    rgba.ReformatImage(4, 4, kTexFormatDXT1, false);
    EXPECT_FALSE(rgba.HasPixels());

    // Reformatting with a blit converts and scales into the new layout.
    std::vector<uint8_t> source = {10, 20, 30, 40, 50, 60, 70, 80}; // 2 x 1 RGBA32
    Image converted(1, 1, kTexFormatAlpha8);
    // Going from 2 to 4 columns repeats each source pixel twice without blending. The alpha bytes
    // 40 and 80 are dropped because RGB24 has no room for them.
    converted.ReformatImageWithBlit(View(source, 2, 1, kTexFormatRGBA32), 4, 1, kTexFormatRGB24, kBlitScale);
    ASSERT_TRUE(converted.HasPixels());
    EXPECT_EQ(converted.GetFormat(), kTexFormatRGB24);
    EXPECT_EQ(std::vector<uint8_t>(converted.GetImageData(), converted.GetImageData() + 12),
              (std::vector<uint8_t>{10, 20, 30, 10, 20, 30, 50, 60, 70, 50, 60, 70}));
    // On itself: scaling down keeps the content it samples; an unchanged layout does nothing.
    converted.ReformatImageWithBlit(converted, 2, 1, kTexFormatRGB24, kBlitScale);
    EXPECT_EQ(std::vector<uint8_t>(converted.GetImageData(), converted.GetImageData() + 6),
              (std::vector<uint8_t>{10, 20, 30, 50, 60, 70}));
    // Source and target are the same object with the same layout, so the pointer must survive; a
    // reallocation would pull the source away from under the blit.
    uint8_t* const kept = converted.GetImageData();
    converted.ReformatImageWithBlit(converted, 2, 1, kTexFormatRGB24, kBlitScale);
    EXPECT_EQ(converted.GetImageData(), kept);
}

TEST(ImageOperations, PixelAccessWrapsAndClamps)
{
    // Alpha holds the column number plus one, so the value read back tells which column was
    // chosen.
    std::vector<uint8_t> row = {0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4}; // 4 x 1 RGBA32
    EXPECT_EQ(GetImagePixel(row.data(), 4, 1, kTexFormatRGBA32, kImageWrapRepeat, -1, 0).a, 4);
    EXPECT_EQ(GetImagePixel(row.data(), 4, 1, kTexFormatRGBA32, kImageWrapClamp, -1, 0).a, 1);
    // Repeat takes 9 modulo 4 = 1, so alpha is 2, and row 5 of a one-row image becomes row 0.
    // Clamp stops at column 3, which gives 4.
    EXPECT_EQ(GetImagePixel(row.data(), 4, 1, kTexFormatRGBA32, kImageWrapRepeat, 9, 5).a, 2);
    EXPECT_EQ(GetImagePixel(row.data(), 4, 1, kTexFormatRGBA32, kImageWrapClamp, 9, 5).a, 4);
    // The C++ remainder of -9 by 4 is -1, which is no valid column. Wrapping has to bring it back
    // into range as 3, hence alpha 4.
    EXPECT_EQ(GetImagePixel(row.data(), 4, 1, kTexFormatRGBA32, kImageWrapRepeat, -9, 0).a, 4);

    std::vector<uint8_t> pixel(4, 0);
    const ImageReference view = View(pixel, 1, 1, kTexFormatRGBA32);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Channels are clamped before conversion: 1.5 becomes 255 and -0.2 becomes 0. 0.5 * 255 =
    // 127.5 rounds up to 128. NaN must end as 0, since converting it straight to an integer is
    // undefined.
    SetImagePixel(view, 0, 0, kImageWrapRepeat, ColorRGBAf(1.5f, -0.2f, 0.5f, nan));
    EXPECT_EQ(pixel, (std::vector<uint8_t>{255, 0, 128, 0}));
}

TEST(ImageOperations, PixelFormatsReadAndWritten)
{
    // 16-bit pixels are stored low byte first, so {0x10, 0x84} is 0x8410: red 16, green 32, blue
    // 16. Repeating the top bits below gives 16 * 8 + 4 = 132 and 32 * 4 + 2 = 130. In ARGB4444
    // only red and blue repeat their nibble: 0x4321 reads as red 0x33, green 0x20, blue 0x11,
    // alpha 0x40. RGBA4444 repeats green and alpha instead, so full red reads as 240. Channels
    // that a format lacks read as 255.
    const struct
    {
        int format;
        std::vector<uint8_t> bytes;
        int r, g, b, a;
    } reads[] = {
        {kTexFormatRGB565, {0xFF, 0xFF}, 255, 255, 255, 255},
        {kTexFormatRGB565, {0x00, 0x00}, 0, 0, 0, 255},
        {kTexFormatRGB565, {0x10, 0x84}, 132, 130, 132, 255},
        {kTexFormatARGB4444, {0xFF, 0xFF}, 255, 240, 255, 240},
        {kTexFormatARGB4444, {0x21, 0x43}, 51, 32, 17, 64},
        {kTexFormatRGBA4444, {0xFF, 0xFF}, 240, 255, 240, 255},
        {kTexFormatAlpha8, {0x33}, 255, 255, 255, 0x33},
        {kTexFormatRGB24, {1, 2, 3}, 1, 2, 3, 255},
        {kTexFormatARGB32, {4, 1, 2, 3}, 1, 2, 3, 4},
        {kTexFormatBGRA32, {3, 2, 1, 4}, 1, 2, 3, 4},
    };
    for (const auto& c : reads)
    {
        const ColorRGBA32 got = GetImagePixel(c.bytes.data(), 1, 1, c.format, kImageWrapRepeat, 0, 0);
        ExpectColour(got, c.r, c.g, c.b, c.a, "read");
    }

    // 0.25 * 255 = 63.75 is stored as 64, and 0.5 as 128. For RGB565, red 31 and blue 8 make 31 *
    // 2048 + 8 = 0xF808, with the low byte first in memory.
    const struct
    {
        int format;
        std::vector<uint8_t> expected;
    } writes[] = {
        {kTexFormatAlpha8, {0x80}},
        {kTexFormatRGB24, {255, 0, 64}},
        {kTexFormatRGBA32, {255, 0, 64, 128}},
        {kTexFormatARGB32, {128, 255, 0, 64}},
        {kTexFormatRGB565, {0x08, 0xF8}},
    };
    const ColorRGBAf colour(1.0f, 0.0f, 0.25f, 0.5f);
    for (const auto& c : writes)
    {
        std::vector<uint8_t> pixel(c.expected.size(), 0xEE);
        SetImagePixel(View(pixel, 1, 1, c.format), 0, 0, kImageWrapClamp, colour);
        EXPECT_EQ(pixel, c.expected) << c.format;
    }

    NerraTest::LogCapture log;
    std::vector<uint8_t> bgra(4, 0xEE);
    // BGRA32 can be read, as the table above shows, but not written. The refusal logs an error and
    // leaves the pixel as it was.
    SetImagePixel(View(bgra, 1, 1, kTexFormatBGRA32), 0, 0, kImageWrapClamp, colour);
    EXPECT_TRUE(log.HasError("Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8"));
    EXPECT_EQ(bgra, std::vector<uint8_t>(4, 0xEE));
    std::vector<uint8_t> etc(8, 0);
    // An unsupported read has no way to return failure, so it answers opaque white and logs. Its
    // message lists more formats than the one for writes.
    ExpectColour(GetImagePixel(etc.data(), 4, 4, kTexFormatETC2_RGB, kImageWrapClamp, 0, 0), 255, 255, 255, 255,
                 "unsupported");
    EXPECT_TRUE(log.HasError("Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, Alpha8 or DXT"));
}

TEST(ImageOperations, DXTReadsAnswerTheDecompressorsResult)
{
    // The software decompressor decodes no DXT format: single reads give white, block reads fail.
    NerraTest::LogCapture log;
    // 256 bytes are more than an 8 x 8 image needs in either format; DXT5 takes four blocks of 16
    // bytes.
    std::vector<uint8_t> blocks(16 * 16, 0x5A);
    for (int format : {kTexFormatDXT1, kTexFormatDXT5})
    {
        ExpectColour(GetImagePixel(blocks.data(), 8, 8, format, kImageWrapRepeat, 5, 6), 255, 255, 255, 255, "dxt");
        // The value 9 lies outside the normal colour range, so a failed read that still stored
        // something in the first element would be noticed.
        std::vector<ColorRGBAf> colours(6 * 5, ColorRGBAf(9, 9, 9, 9));
        EXPECT_FALSE(GetImagePixels(blocks.data(), 8, 8, format, 1, 2, 6, 5, colours.data()));
        EXPECT_EQ(colours[0], ColorRGBAf(9, 9, 9, 9));
        // A wide rectangle whose buffer does not fit on the stack.
        std::vector<uint8_t> wide(size_t(256 / 4) * 16, 0);
        std::vector<ColorRGBAf> row(256);
        EXPECT_FALSE(GetImagePixels(wide.data(), 256, 4, format, 0, 0, 256, 1, row.data()));
    }
    // The capture has been open since the start of the test, so this covers both formats and both
    // kinds of read: a failed decompression is reported by the result alone, without a log entry.
    EXPECT_EQ(log.Count(), 0u);
}

TEST(ImageOperations, BlockReadsAndWritesCheckTheirArguments)
{
    std::vector<uint8_t> pixels(8 * 4, 0); // 8 x 4 Alpha8
    std::vector<ColorRGBAf> colours(64);
    // The far edge is tested before the near one: x = -1 with width 11 reports -1 + 11 > 8, while
    // width 2 ends at 1 and so reports -1 < 0. If both axes are wrong, the message names y, as
    // with {7, 0, 2, 9}, where x also ends at 9 > 8.
    const struct
    {
        int x, y, width, height;
        const char* message;
    } reads[] = {
        {0, 0, 0, 1, "Width and height must be positive"},
        {0, 0, 2, -1, "Width and height must be positive"},
        {-1, 0, 11, 1, "Texture rectangle is out of bounds (-1 + 11 > 8)"},
        {-1, 0, 2, 1, "Texture rectangle is out of bounds (-1 < 0)"},
        {0, -2, 2, 1, "Texture rectangle is out of bounds (-2 < 0)"},
        {-1, -2, 2, 1, "Texture rectangle is out of bounds (-2 < 0)"},
        {7, 3, 1, 2, "Texture rectangle is out of bounds (3 + 2 > 4)"},
        {7, 0, 2, 9, "Texture rectangle is out of bounds (0 + 9 > 4)"},
    };
    for (const auto& c : reads)
    {
        // A fresh capture for each case lets the count below prove that one bad call logs exactly
        // one message.
        NerraTest::LogCapture log;
        EXPECT_FALSE(GetImagePixels(pixels.data(), 8, 4, kTexFormatAlpha8, c.x, c.y, c.width, c.height, colours.data()));
        EXPECT_TRUE(log.HasError(c.message)) << c.message;
        EXPECT_EQ(log.Count(), 1u) << c.message;
    }
    {
        NerraTest::LogCapture log;
        // The rectangle is valid, so the format alone causes the refusal. GetImagePixel does read
        // ARGB4444; the block read supports fewer formats.
        EXPECT_FALSE(GetImagePixels(pixels.data(), 8, 4, kTexFormatARGB4444, 0, 0, 1, 1, colours.data()));
        EXPECT_TRUE(log.HasError("Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, Alpha8 or DXT"));
    }

    // The DXT1 case also has an empty rectangle, yet the format message must appear. Seven colours
    // are too few for 4 x 2 = 8, and a start at column 5 with width 4 would end at 9, past the 8
    // columns.
    const struct
    {
        int format, x, y, width, height, count;
        const char* message;
    } writes[] = {
        {kTexFormatDXT1, 0, 0, 0, 0, 0, "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8"},
        {kTexFormatAlpha8, 0, 0, 0, 1, 0, "Width and height must be positive"},
        {kTexFormatAlpha8, 0, 0, 4, 2, 7, "Array size must be at least width*height"},
        {kTexFormatAlpha8, -1, 0, 4, 2, 8, "Texture rectangle is out of bounds"},
        {kTexFormatAlpha8, 5, 0, 4, 2, 8, "Texture rectangle is out of bounds"},
        {kTexFormatBGRA32, 0, 0, 1, 1, 1, "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8"},
    };
    for (const auto& c : writes)
    {
        NerraTest::LogCapture log;
        EXPECT_FALSE(SetImagePixels(pixels.data(), 8, 4, c.format, c.x, c.y, c.width, c.height, c.count, colours.data()));
        EXPECT_TRUE(log.HasError(c.message)) << c.message;
    }
    // The buffer started as zeros, so this shows that no refused write stored part of its data.
    EXPECT_EQ(pixels, std::vector<uint8_t>(pixels.size(), 0));
}

TEST(ImageOperations, BlockReadsAndWritesRoundTrip)
{
    for (int format : {kTexFormatAlpha8, kTexFormatRGB24, kTexFormatRGBA32, kTexFormatARGB32, kTexFormatRGB565})
    {
        std::vector<uint8_t> pixels(size_t(GetRowBytes(5, format)) * 4, 0);
        std::vector<ColorRGBAf> in;
        // Red rises from 0 to 1 while green falls, so swapped channels or pixels in the wrong
        // order would not pass. Alpha stays 1 because RGB565 cannot store it and reads back as
        // opaque.
        for (int i = 0; i < 6; ++i)
            in.push_back(ColorRGBAf(float(i) / 5.0f, 1.0f - float(i) / 5.0f, 0.0f, 1.0f));
        ASSERT_TRUE(SetImagePixels(pixels.data(), 5, 4, format, 2, 1, 3, 2, int(in.size()), in.data()));
        std::vector<ColorRGBAf> out(6);
        ASSERT_TRUE(GetImagePixels(pixels.data(), 5, 4, format, 2, 1, 3, 2, out.data()));
        for (int i = 0; i < 6; ++i)
        {
            // Five bits step by 1/31, so rounding to the nearest value is off by up to about
            // 0.016. Eight bits are off by at most about 0.002.
            const float tolerance = format == kTexFormatRGB565 ? 0.02f : 0.003f;
            if (format != kTexFormatAlpha8)
            {
                EXPECT_NEAR(out[i].r, in[i].r, tolerance) << format << " " << i;
                EXPECT_NEAR(out[i].g, in[i].g, tolerance) << format << " " << i;
            }
            EXPECT_EQ(out[i].a, 1.0f);
        }
        // Only the rectangle was written: row 1 from column 2, rows 1 and 2.
        const ColorRGBA32 outside = GetImagePixel(pixels.data(), 5, 4, format, kImageWrapClamp, 1, 1);
        EXPECT_EQ(outside.g, format == kTexFormatAlpha8 ? 255 : 0) << format;
    }
}

TEST(ImageOperations, ClipFlipPadAndPaste)
{
    std::vector<uint8_t> pixels(100);
    for (int i = 0; i < 100; ++i)
        pixels[i] = uint8_t(i);
    const ImageReference view = View(pixels, 10, 10, kTexFormatAlpha8);
    // Only 2 of the 5 columns and rows remain inside 10 x 10. The clip shares the memory: it keeps
    // the parent's row size of 10 and starts at 8 * 10 + 8 = 88.
    const ImageReference clipped = view.ClipImage(8, 8, 5, 5);
    EXPECT_EQ(clipped.GetWidth(), 2);
    EXPECT_EQ(clipped.GetHeight(), 2);
    EXPECT_EQ(clipped.GetRowBytes(), 10);
    EXPECT_EQ(clipped.GetImageData(), pixels.data() + 88);
    // A negative x moves to 0 without shortening the width, so 5 columns remain, not 2. The height
    // is cut to 10 - 4 = 6.
    const ImageReference negative = view.ClipImage(-3, 4, 5, 20);
    EXPECT_EQ(negative.GetWidth(), 5);
    EXPECT_EQ(negative.GetHeight(), 6);
    EXPECT_EQ(negative.GetImageData(), pixels.data() + 40);
    EXPECT_FALSE(view.ClipImage(10, 0, 3, 3).HasPixels());
    // Clipping a view without pixels must not touch its null pointer, and the result still carries
    // the format.
    const ImageReference none = ImageReference(0, 0, 0, kTexFormatRGB24, nullptr).ClipImage(0, 0, 1, 1);
    EXPECT_FALSE(none.HasPixels());
    EXPECT_EQ(none.GetFormat(), kTexFormatRGB24);

    std::vector<uint8_t> rows = {1, 2, 3, 4, 5, 6}; // 2 x 3
    // Rows are swapped in place from the outside in; with an odd count the middle row stays where
    // it is.
    FlipImageY(View(rows, 2, 3, kTexFormatAlpha8));
    EXPECT_EQ(rows, (std::vector<uint8_t>{5, 6, 3, 4, 1, 2}));

    std::vector<uint8_t> padded = {1, 2, 0, 0, 3, 4, 0, 0, 0, 0, 0, 0}; // 4 x 3, 2 x 2 used
    // The last used column is repeated to the right and the last used row downwards. The new
    // bottom row is 3, 4, 4, 4, so it includes the padded columns too.
    PadImageBorder(View(padded, 4, 3, kTexFormatAlpha8), 2, 2);
    EXPECT_EQ(padded, (std::vector<uint8_t>{1, 2, 2, 2, 3, 4, 4, 4, 3, 4, 4, 4}));

    std::vector<uint8_t> destination(3 * 2, 0), source = {1, 2, 3, 4};
    // At x = -2 the first two source pixels fall off the left edge. The values 3 and 4 land in
    // columns 0 and 1 of row 1, and column 2 keeps its 0.
    BlitImageAt(View(destination, 3, 2, kTexFormatAlpha8), -2, 1, View(source, 4, 1, kTexFormatAlpha8));
    EXPECT_EQ(destination, (std::vector<uint8_t>{0, 0, 0, 3, 4, 0}));
}

TEST(ImageOperations, MipMapsOfImagesAndVolumes)
{
    // 8 x 4 Alpha8 with value 10x + 40y: each halving averages 2 x 2 blocks; levels 4x2, 2x1 and 1x1 follow.
    const int chain = CalculateMipChainSize(8, 4, kTexFormatAlpha8);
    ASSERT_EQ(chain, 32 + 8 + 2 + 1);
    std::vector<uint8_t> data(chain + 4, 0xEE);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            data[y * 8 + x] = uint8_t(10 * x + 40 * y);
    // The levels are written directly behind the base image, so the caller must provide room for
    // the whole chain. The four extra bytes guard its end.
    CreateMipMap(data.data(), 8, 4, 1, kTexFormatAlpha8);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(data[32 + y * 4 + x], 20 * x + 80 * y + 25) << x << "," << y;
    EXPECT_EQ(data[40], (25 + 45 + 105 + 125) / 4);
    EXPECT_EQ(data[41], (65 + 85 + 145 + 165) / 4);
    // The 2 x 1 level has only one row, so its last step averages two pixels instead of four: (75
    // + 115) / 2 = 95.
    EXPECT_EQ(data[42], (75 + 115) / 2);
    for (int i = chain; i < chain + 4; ++i)
        EXPECT_EQ(data[i], 0xEE);

    // A 2 x 2 x 3 RGBA32 volume: the next level's one slice averages halved slices 0 and 1; slice 2 is
    // left out.
    const size_t slice = 2 * 2 * 4;
    std::vector<uint8_t> volume(slice * 3 + 4 + 4, 0xEE);
    std::memset(volume.data(), 100, slice);
    std::memset(volume.data() + slice, 51, slice);
    std::memset(volume.data() + 2 * slice, 7, slice);
    CreateMipMap(volume.data(), 2, 2, 3, kTexFormatRGBA32);
    // Depth 3 halves to 1. (100 + 51) / 2 = 75.5 is cut to 75, and the value 7 of slice 2 has no
    // part in it.
    EXPECT_EQ(std::vector<uint8_t>(volume.begin() + 3 * slice, volume.begin() + 3 * slice + 4),
              std::vector<uint8_t>(4, 75));
    EXPECT_EQ(volume[3 * slice + 4], 0xEE);

    // A flat volume whose depth runs out first: 4 x 4 x 2 -> 2 x 2 x 1 -> 1 x 1 x 1.
    std::vector<uint8_t> flat(16 * 2 + 4 + 1 + 1, 0xEE);
    std::memset(flat.data(), 200, 16);
    std::memset(flat.data() + 16, 100, 16);
    CreateMipMap(flat.data(), 4, 4, 2, kTexFormatAlpha8);
    // Slices of 200 and 100 average to 150. The last step shrinks only width and height, as the
    // depth is already 1; four bytes and then one byte are written before the guard.
    EXPECT_EQ(std::vector<uint8_t>(flat.begin() + 32, flat.begin() + 37), std::vector<uint8_t>(5, 150));
    EXPECT_EQ(flat[37], 0xEE);
}

TEST(ImageOperations, CompressedBlockCopies)
{
    std::vector<uint8_t> source(8, 0x11); // one DXT1 block
    std::vector<uint8_t> destination(4 * 8, 0xEE);
    // The 8 x 8 destination has four blocks of 8 bytes. The source fills the first, and the zero
    // fill must clear the other three.
    CopyCompressedBlocks(kTexFormatDXT1, source.data(), 4, 4, destination.data(), 8, 8, true);
    EXPECT_EQ(std::vector<uint8_t>(destination.begin(), destination.begin() + 8), source);
    EXPECT_EQ(std::vector<uint8_t>(destination.begin() + 8, destination.end()), std::vector<uint8_t>(24, 0));

    // Without zero fill the rest stays; 16-byte blocks for the other codes.
    std::vector<uint8_t> dxt5(2 * 16, 0x22), wide(3 * 16 * 2, 0xEE);
    // Two source blocks go into a row of three, so the third block of the first row and the whole
    // second row keep 0xEE.
    CopyCompressedBlocks(kTexFormatDXT5, dxt5.data(), 8, 4, wide.data(), 12, 8, false);
    EXPECT_EQ(std::vector<uint8_t>(wide.begin(), wide.begin() + 32), dxt5);
    EXPECT_EQ(std::vector<uint8_t>(wide.begin() + 32, wide.end()), std::vector<uint8_t>(64, 0xEE));

    // A 6x6 ETC level of 18 bytes in an exactly sized buffer: nothing past it is read.
    std::vector<uint8_t> etc(18);
    for (int i = 0; i < 18; ++i)
        etc[i] = uint8_t(i + 1);
    std::vector<uint8_t> blocks(4 * 8, 0xEE);
    // Both images are two blocks wide, 16 bytes per block row. The second row has only 18 - 16 = 2
    // source bytes left, and the remaining 14 come from the zero fill.
    CopyCompressedBlocks(kTexFormatETC1_RGB4, etc.data(), 6, 6, blocks.data(), 8, 8, true);
    EXPECT_EQ(std::vector<uint8_t>(blocks.begin(), blocks.begin() + 18), etc);
    EXPECT_EQ(std::vector<uint8_t>(blocks.begin() + 18, blocks.end()), std::vector<uint8_t>(14, 0));

    // A destination narrower than the source gets only what fits.
    std::vector<uint8_t> two(16, 0x33), narrow(8 + 8, 0xEE);
    // The destination is one block; the 8 bytes after it show that neither the copy nor the zero
    // fill runs past its end.
    CopyCompressedBlocks(kTexFormatETC2_RGB, two.data(), 8, 4, narrow.data(), 4, 4, true);
    EXPECT_EQ(std::vector<uint8_t>(narrow.begin(), narrow.begin() + 8), std::vector<uint8_t>(8, 0x33));
    EXPECT_EQ(std::vector<uint8_t>(narrow.begin() + 8, narrow.end()), std::vector<uint8_t>(8, 0xEE));

    std::vector<uint8_t> dxt1 = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}; // 8 x 4: two blocks
    std::vector<uint8_t> expanded(3 * 16, 0xEE);
    // Each 8-byte colour block gets 8 bytes of 0xFF in front as its DXT5 alpha half, which decodes
    // to opaque. The destination row is 12 pixels, or three blocks, wide and the source fills only
    // two, so the last 16 bytes stay as they were.
    ExpandDXT1ToDXT5Blocks(dxt1.data(), 8, 4, expanded.data(), 12);
    std::vector<uint8_t> expected(8, 0xFF);
    expected.insert(expected.end(), dxt1.begin(), dxt1.begin() + 8);
    expected.insert(expected.end(), 8, 0xFF);
    expected.insert(expected.end(), dxt1.begin() + 8, dxt1.end());
    expected.insert(expected.end(), 16, 0xEE);
    EXPECT_EQ(expanded, expected);
}

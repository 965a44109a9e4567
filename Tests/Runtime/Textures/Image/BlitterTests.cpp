/*
 * Checks pixel blits against bytes worked out by hand and, for pairs of standard layouts, against
 * a second routine for the same conversion. A test wraps plain vectors as surfaces, runs a whole
 * blit, a placed blit or a vertical flip, and compares the destination with literals. Many
 * destinations are prefilled with a marker such as 0xEE, which tells an untouched byte from one
 * written as zero. Later tests go below the surface level: SetupConverter picks a routine for a
 * format pair and kind, a BlitSpan carries one row's pointers and 16.16 source positions, and the
 * generic routine is the reference. Surfaces are built from bare pointers, so the vectors must
 * stay alive and unresized until the call returns.
 */
#include "Runtime/Textures/Image/Blitter.h"

#include "Tests/Common/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace
{
    // Slots count from 1, so slot 1 is entry 0 of the standard table and 0 is not a valid
    // argument. The highest slot is kStandardPixelFormatCount.
    const PixelFormat& Slot(int slot)
    {
        return StandardPixelFormats()[slot - 1];
    }

    // Builds a surface over memory the caller keeps. A pitch of 0 stands for tightly packed rows,
    // so 3 pixels of RGB24 give 9 bytes with no padding; a test that wants padded rows passes the
    // pitch in bytes.
    BlitSurface Surface(const PixelFormat& format, int width, int height, void* pixels, int pitch = 0)
    {
        BlitSurface s;
        s.width = width;
        s.height = height;
        s.pitch = pitch != 0 ? pitch : width * format.BytesPerPixel();
        s.format = format;
        s.pixels = pixels;
        return s;
    }
    // Looks the layout up from a texture format number. Standard slots and the empty PixelFormat
    // have to go through the overload above.
    BlitSurface Surface(int textureFormat, int width, int height, void* pixels, int pitch = 0)
    {
        return Surface(GetPixelFormat(textureFormat), width, height, pixels, pitch);
    }

    // Reads a 16-bit pixel low byte first, whatever the host's byte order: bytes {0x00, 0xF8} give
    // 0xF800. The index counts pixels, not bytes.
    uint16_t Word16(const std::vector<uint8_t>& bytes, size_t pixel)
    {
        return uint16_t(bytes[pixel * 2] | bytes[pixel * 2 + 1] << 8);
    }

    // Converts a single pixel between two layouts with a same-size blit.
    std::vector<uint8_t> ConvertOne(const PixelFormat& to, const PixelFormat& from, std::vector<uint8_t> pixel)
    {
        // The 0xCD fill occurs in none of the expected values, so a byte the blit fails to write
        // shows up as a mismatch.
        std::vector<uint8_t> out(to.BytesPerPixel(), 0xCD);
        Blit(Surface(to, 1, 1, out.data()), Surface(from, 1, 1, pixel.data()), kBlitCopy);
        return out;
    }
}

// The rows pin down the conversion rules. Colour bits move to the top of the wider channel and the
// low bits stay zero, so red 31 becomes 0xF8, not 0xFF. A source without alpha gives opaque
// pixels. Alpha depends on the routine chosen: nibble 8 becomes 0x88 in BGRA32, which has a
// specialised routine, but 0x80 in RGBA32, which takes the generic one.
TEST(Blitter, PixelConversions)
{
    const PixelFormat rgba32 = GetPixelFormat(kTexFormatRGBA32), bgra32 = GetPixelFormat(kTexFormatBGRA32);
    const PixelFormat alpha8 = GetPixelFormat(kTexFormatAlpha8), rgb24 = GetPixelFormat(kTexFormatRGB24);
    const PixelFormat argb4444 = GetPixelFormat(kTexFormatARGB4444), rgb565 = GetPixelFormat(kTexFormatRGB565);
    const struct
    {
        const char* what;
        PixelFormat to, from;
        // Bytes stand in memory order, so a 16-bit pixel has its low byte first. In the RGBA4444
        // row {0x4C, 0xA5} is 0xA54C, that is red A, green 5, blue 4, alpha C; as ARGB4444 it is
        // 0xCA54, stored as {0x54, 0xCA}.
        std::vector<uint8_t> source, expected;
    } cases[] = {
        {"RGB565 full red into ARGB8888", bgra32, rgb565, {0x00, 0xF8}, {0x00, 0x00, 0xF8, 0xFF}},
        {"RGB565 full red into ARGB1555", Slot(5), rgb565, {0x00, 0xF8}, {0x00, 0xFC}},
        {"Alpha8 into RGBA32", rgba32, alpha8, {0x5A}, {0, 0, 0, 0x5A}},
        {"RGB24 into Alpha8", alpha8, rgb24, {1, 2, 3}, {0xFF}},
        {"RGBA32 into Alpha8", alpha8, rgba32, {1, 2, 3, 0x77}, {0x77}},
        {"ARGB8888 white into intensity", Slot(1), bgra32, {0xFF, 0xFF, 0xFF, 0xFF}, {254}},
        {"RGBA32 white into intensity", Slot(1), rgba32, {0xFF, 0xFF, 0xFF, 0xFF}, {254}},
        {"ARGB4444 alpha F into BGRA32", bgra32, argb4444, {0x00, 0xF0}, {0, 0, 0, 0xFF}},
        {"ARGB4444 alpha F into RGBA32", rgba32, argb4444, {0x00, 0xF0}, {0, 0, 0, 0xF0}},
        {"ARGB4444 alpha 8 into BGRA32", bgra32, argb4444, {0x00, 0x80}, {0, 0, 0, 0x88}},
        {"ARGB4444 alpha 8 into RGBA32", rgba32, argb4444, {0x00, 0x80}, {0, 0, 0, 0x80}},
        {"ARGB4444 colour into BGRA32 aligns on the top bit", bgra32, argb4444, {0x9F, 0x3C}, {0xF0, 0x90, 0xC0, 0x33}},
        {"ARGB1555 alpha into ARGB4444", argb4444, Slot(5), {0x00, 0x80}, {0x00, 0xF0}},
        {"ARGB1555 alpha into ARGB8888", bgra32, Slot(5), {0x1F, 0x80}, {0xF8, 0x00, 0x00, 0xFF}},
        {"ARGB8888 alpha into ARGB1555 keeps the top bit", Slot(5), bgra32, {0, 0, 0, 0x7F}, {0x00, 0x00}},
        {"RGB24 into BGR24 swaps the bytes", GetPixelFormat(kTexFormatBGR24), rgb24, {1, 2, 3}, {3, 2, 1}},
        {"BGRA32 into RGB565", rgb565, bgra32, {0xFF, 0x00, 0xFF, 0x10}, {0x1F, 0xF8}},
        {"intensity into RGB332", Slot(2), Slot(1), {0xFF}, {0xFF}},
        {"ARGB32 into RGBA32", rgba32, GetPixelFormat(kTexFormatARGB32), {4, 1, 2, 3}, {1, 2, 3, 4}},
        {"RGBA4444 into ARGB4444", argb4444, GetPixelFormat(kTexFormatRGBA4444), {0x4C, 0xA5}, {0x54, 0xCA}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConvertOne(c.to, c.from, c.source), c.expected) << c.what;
}

// The table is indexed by channel value, then by channel. Each product is cut to a whole number on
// its own, so full white sums to 29 + 149 + 76 = 254 and not 255. That is why the
// white-to-intensity conversions above expect 254. The fourth column adds nothing.
TEST(Blitter, GrayWeights)
{
    const GrayWeightTable& w = GrayWeights();
    EXPECT_EQ(w[255][0] + w[255][1] + w[255][2], 254);
    EXPECT_EQ(w[255][0], 29);
    EXPECT_EQ(w[255][1], 149);
    EXPECT_EQ(w[255][2], 76);
    EXPECT_EQ(w[100][3], 0);
    EXPECT_EQ(w[100][1], 58);
}

TEST(Blitter, CopyBetweenSizesTouchesOnlyTheOverlap)
{
    std::vector<uint8_t> source = {1, 2, 3, 4, 5, 6};                       // 3 x 2 Alpha8
    std::vector<uint8_t> destination(8, 0xEE);                               // 2 x 4
    // A plain copy between different sizes takes the smaller width and the smaller height, here 2
    // x 2. Source row {1, 2, 3} loses its 3, row {4, 5, 6} its 6, and the lower two destination
    // rows keep 0xEE.
    Blit(Surface(kTexFormatAlpha8, 2, 4, destination.data()), Surface(kTexFormatAlpha8, 3, 2, source.data()),
         kBlitCopy);
    EXPECT_EQ(destination, (std::vector<uint8_t>{1, 2, 4, 5, 0xEE, 0xEE, 0xEE, 0xEE}));

    // Converting copies take the same region.
    std::vector<uint8_t> wide(4 * 4, 0xEE);
    std::vector<uint8_t> rgb = {10, 20, 30, 40, 50, 60, 70, 80, 90};          // 3 x 1 RGB24
    // The overlap is 2 x 1: the third RGB24 pixel is dropped, the second destination row stays as
    // it was, and the missing alpha is filled with 255.
    Blit(Surface(kTexFormatRGBA32, 2, 2, wide.data()), Surface(kTexFormatRGB24, 3, 1, rgb.data()), kBlitCopy);
    EXPECT_EQ(wide, (std::vector<uint8_t>{10, 20, 30, 255, 40, 50, 60, 255, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE,
                                          0xEE, 0xEE}));
}

TEST(Blitter, ScaledConversionKeepsTheSameAlphaAsTheSameSizeOne)
{
    // 2 x 2 BGRA32 scaled to 1 x 1 ARGB4444 by nearest sample: pixel (1, 1), alpha top bits.
    std::vector<uint8_t> source = {0, 0, 0, 0x1F, 0, 0, 0, 0x2F, 0, 0, 0, 0x3F, 0x90, 0xA0, 0xB0, 0xC7};
    std::vector<uint8_t> out(2, 0);
    // The three other source pixels have alpha nibbles 1, 2 and 3 and no colour, so sampling a
    // wrong one would give 0x1000, 0x2000 or 0x3000. The right one holds blue 0x90, green 0xA0,
    // red 0xB0 and alpha 0xC7, whose top nibbles form 0xCBA9.
    Blit(Surface(kTexFormatARGB4444, 1, 1, out.data()), Surface(kTexFormatBGRA32, 2, 2, source.data()), kBlitScale);
    EXPECT_EQ(Word16(out, 0), 0xCBA9);
}

TEST(Blitter, BilinearOnlyBetweenEqualFormats)
{
    // 2 pixels up to 3: bilinear between equal formats samples at 0, 0.5 and 1.
    for (int format : {kTexFormatRGBA32, kTexFormatBGRA32})
    {
        std::vector<uint8_t> source = {0, 0, 0, 0, 200, 100, 50, 250};
        std::vector<uint8_t> out(12, 0xEE);
        // The middle pixel is the plain mean of both sources, 200, 100, 50, 250 halved to 100, 50,
        // 25, 125. The outer two equal the sources exactly, since enlarging lines up the first and
        // last pixels of both rows.
        Blit(Surface(format, 3, 1, out.data()), Surface(format, 2, 1, source.data()), kBlitScaleBilinear);
        EXPECT_EQ(out, (std::vector<uint8_t>{0, 0, 0, 0, 100, 50, 25, 125, 200, 100, 50, 250})) << format;
    }
    // Between RGBA32 and RGB24 the request becomes a nearest-sample conversion.
    std::vector<uint8_t> source = {0, 0, 0, 0, 200, 100, 50, 250};
    std::vector<uint8_t> out(9, 0xEE);
    // The repeated first pixel comes from truncated 16.16 steps. With a step of (2 << 16) / 3 =
    // 43690 and a start of half that, 21845, the positions are 21845, 65535 and 109225, which lie
    // in source pixels 0, 0 and 1. Exact thirds would have put the middle one on pixel 1.
    Blit(Surface(kTexFormatRGB24, 3, 1, out.data()), Surface(kTexFormatRGBA32, 2, 1, source.data()),
         kBlitScaleBilinear);
    EXPECT_EQ(out, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 200, 100, 50}));
}

TEST(Blitter, BilinearSamplePositions)
{
    // Downscaling 4 to 2 samples at 0.5 and 2.5.
    std::vector<uint8_t> source = {0, 100, 200, 40};
    std::vector<uint8_t> out(2, 0);
    const PixelFormat alpha8 = GetPixelFormat(kTexFormatAlpha8);
    // Shrinking samples around the centre of the covered pixels instead of lining up the ends: 0.5
    // mixes 0 and 100 into 50, and 2.5 mixes 200 and 40 into 120. Lined-up ends would have given 0
    // and 40.
    Blit(Surface(alpha8, 2, 1, out.data()), Surface(alpha8, 4, 1, source.data()), kBlitScaleBilinear);
    EXPECT_EQ(out, (std::vector<uint8_t>{50, 120}));
    // The specialised 8-bit intensity routine samples the same places.
    Blit(Surface(Slot(1), 2, 1, out.data()), Surface(Slot(1), 4, 1, source.data()), kBlitScaleBilinear);
    EXPECT_EQ(out, (std::vector<uint8_t>{50, 120}));

    // Vertically the same rules: 2 rows up to 3, then 4 rows down to 2.
    std::vector<uint8_t> column = {0, 200};
    std::vector<uint8_t> tall(3, 0);
    Blit(Surface(Slot(1), 1, 3, tall.data()), Surface(Slot(1), 1, 2, column.data()), kBlitScaleBilinear);
    EXPECT_EQ(tall, (std::vector<uint8_t>{0, 100, 200}));
    std::vector<uint8_t> short2(2, 0);
    // The same four bytes now serve as a column, so the rows have to give the 50 and 120 that the
    // columns gave.
    Blit(Surface(alpha8, 1, 2, short2.data()), Surface(alpha8, 1, 4, source.data()), kBlitScaleBilinear);
    EXPECT_EQ(short2, (std::vector<uint8_t>{50, 120}));
}

TEST(Blitter, SpecialisedBilinearFractionBits)
{
    // RGB565 with 5-bit fractions: halfway between red 0 and 31 is 15, green 0 and 63 is 31.
    std::vector<uint8_t> source = {0x00, 0x00, 0xE0, 0xFF};
    std::vector<uint8_t> out(6, 0);
    const PixelFormat rgb565 = GetPixelFormat(kTexFormatRGB565);
    // The halfway fraction is 16 of 32. Red gives 31 * 16 / 32 = 15.5, cut to 15, and green 63 *
    // 16 / 32 = 31.5, cut to 31. The second source word is 0xFFE0, so blue stays 0 throughout.
    Blit(Surface(rgb565, 3, 1, out.data()), Surface(rgb565, 2, 1, source.data()), kBlitScaleBilinear);
    EXPECT_EQ(Word16(out, 1), (15 << 11) | (31 << 5));
    EXPECT_EQ(Word16(out, 2), 0xFFE0);

    // ARGB1555 takes its alpha bit from the top-left sample.
    std::vector<uint8_t> alpha = {0x00, 0x00, 0xFF, 0xFF}; // clear, then all set
    // Alpha is picked, not blended: the middle pixel lies between a clear and a set sample and
    // takes the clear bit of the left one, while its colours blend to 15. The last pixel sits on
    // the second sample and so has its alpha set.
    Blit(Surface(Slot(5), 3, 1, out.data()), Surface(Slot(5), 2, 1, alpha.data()), kBlitScaleBilinear);
    EXPECT_EQ(Word16(out, 0), 0x0000);
    EXPECT_EQ(Word16(out, 1), (15 << 10) | (15 << 5) | 15);
    EXPECT_EQ(Word16(out, 2), 0xFFFF);

    // ARGB4444 with 4-bit fractions: a quarter of the way from 0 to F truncates to 3.
    std::vector<uint8_t> nibbles = {0x00, 0x00, 0xFF, 0xFF};
    std::vector<uint8_t> five(10, 0);
    const PixelFormat argb4444 = GetPixelFormat(kTexFormatARGB4444);
    // Two pixels enlarged to five step by a quarter, which is 4 of 16. Each nibble gives 15 * 4 /
    // 16 = 3.75, cut to 3. Pixel 4 falls on the last source pixel and has to come out as a full F,
    // without loss from the fraction.
    Blit(Surface(argb4444, 5, 1, five.data()), Surface(argb4444, 2, 1, nibbles.data()), kBlitScaleBilinear);
    EXPECT_EQ(Word16(five, 1), 0x3333);
    EXPECT_EQ(Word16(five, 4), 0xFFFF);
}

// A bilinear sample needs a right and a lower neighbour, and at the last column or in a single row
// neither exists. The sampler has to stay on the edge pixel there. With every source byte at 0x80
// the blend must be 0x80 again, so weight given to a different byte from outside can show in the
// result.
TEST(Blitter, OneRowBilinearReadsOnlyThatRow)
{
    // Exactly sized buffers: the row below and the right neighbour stay inside the image.
    for (int format : {kTexFormatRGBA32, kTexFormatBGRA32, kTexFormatRGB24, kTexFormatAlpha8, kTexFormatRGB565})
    {
        const int bytes = GetBytesPerPixel(format);
        std::vector<uint8_t> source(size_t(3) * bytes, 0x80);
        std::vector<uint8_t> out(size_t(5) * bytes, 0);
        Blit(Surface(format, 5, 1, out.data()), Surface(format, 3, 1, source.data()), kBlitScaleBilinear);
        std::vector<uint8_t> halved(size_t(2) * bytes, 0);
        // Shrinking takes other sample positions than enlarging, so the right edge is tried in
        // both directions.
        Blit(Surface(format, 2, 1, halved.data()), Surface(format, 3, 1, source.data()), kBlitScaleBilinear);
        EXPECT_EQ(out, std::vector<uint8_t>(out.size(), 0x80)) << format;
        EXPECT_EQ(halved, std::vector<uint8_t>(halved.size(), 0x80)) << format;
    }
}

// Rows trade places from the outside in, so the middle row of an odd height stays where it is.
// Pixels within a row keep their order.
TEST(Blitter, FlipSwapsRowsByTheFormatsUnit)
{
    std::vector<uint8_t> rgb = {1, 2, 3, 4, 5, 6, 7, 8, 9}; // 1 x 3 RGB24
    FlipSurfaceY(Surface(kTexFormatRGB24, 1, 3, rgb.data()));
    EXPECT_EQ(rgb, (std::vector<uint8_t>{7, 8, 9, 4, 5, 6, 1, 2, 3}));

    std::vector<uint8_t> padded = {1, 2, 0xAA, 3, 4, 0xBB}; // 2 x 2 Alpha8 with a pitch of 3
    // Just the 2 pixel bytes of each row move. The padding bytes 0xAA and 0xBB stay in their rows,
    // so memory between rows may belong to something else.
    FlipSurfaceY(Surface(kTexFormatAlpha8, 2, 2, padded.data(), 3));
    EXPECT_EQ(padded, (std::vector<uint8_t>{3, 4, 0xAA, 1, 2, 0xBB}));

    std::vector<float> floats = {1, 2, 3, 4, 5, 6, 7, 8}; // 1 x 2 ARGBFloat
    FlipSurfaceY(Surface(kTexFormatARGBFloat, 1, 2, floats.data()));
    EXPECT_EQ(floats, (std::vector<float>{5, 6, 7, 8, 1, 2, 3, 4}));

    // Without a layout flag nothing moves.
    std::vector<uint8_t> unknown = {1, 2};
    // The pitch is given outright, so it does not depend on the byte count of an empty format.
    FlipSurfaceY(Surface(PixelFormat(), 1, 2, unknown.data(), 1));
    EXPECT_EQ(unknown, (std::vector<uint8_t>{1, 2}));
}

TEST(Blitter, BlitAtClipsToTheDestination)
{
    std::vector<uint8_t> source = {1, 2, 3, 4}; // 4 x 1
    std::vector<uint8_t> destination(3, 0);
    // At x = -2 the first two source pixels fall off the left edge, so copying starts at source
    // pixel 2 and writes 3 and 4 to columns 0 and 1. Column 2 lies past the end of the source and
    // keeps its 0.
    BlitAt(Surface(kTexFormatAlpha8, 3, 1, destination.data()), -2, 0, Surface(kTexFormatAlpha8, 4, 1, source.data()));
    EXPECT_EQ(destination, (std::vector<uint8_t>{3, 4, 0}));

    // Converting, at an offset, clipped on the right and bottom.
    std::vector<uint8_t> rgba(3 * 2 * 4, 0);
    std::vector<uint8_t> rgb = {10, 11, 12, 20, 21, 22, 30, 31, 32, 40, 41, 42}; // 2 x 2 RGB24
    // At offset (2, 1) in a 3 x 2 destination just the source's top-left pixel fits. It lands at
    // pixel 1 * 3 + 2 = 5, byte 20, and the other three are clipped.
    BlitAt(Surface(kTexFormatRGBA32, 3, 2, rgba.data()), 2, 1, Surface(kTexFormatRGB24, 2, 2, rgb.data()));
    std::vector<uint8_t> expected(rgba.size(), 0);
    const uint8_t pasted[4] = {10, 11, 12, 255};
    std::memcpy(&expected[(1 * 3 + 2) * 4], pasted, 4);
    EXPECT_EQ(rgba, expected);

    // Outside: nothing.
    BlitAt(Surface(kTexFormatAlpha8, 3, 1, destination.data()), 3, 0, Surface(kTexFormatAlpha8, 4, 1, source.data()));
    EXPECT_EQ(destination, (std::vector<uint8_t>{3, 4, 0}));
}

TEST(Blitter, IntersectRects)
{
    BlitRect overlap;
    // Members are x, y, width, height. Across, 0..4 meets 2..7 in 2..4; down, 0..4 meets -1..2 in
    // 0..2, which gives {2, 0, 2, 2}. The assertion is fatal because the overlap's fields mean
    // something just after a true result.
    ASSERT_TRUE(IntersectRects({0, 0, 4, 4}, {2, -1, 5, 3}, overlap));
    EXPECT_EQ(overlap.x, 2);
    EXPECT_EQ(overlap.y, 0);
    EXPECT_EQ(overlap.width, 2);
    EXPECT_EQ(overlap.height, 2);
    // Far edges are exclusive, so rectangles that merely touch at x = 4 do not overlap. In the
    // next check a rectangle of zero width overlaps nothing even when it lies inside the other.
    EXPECT_FALSE(IntersectRects({0, 0, 4, 4}, {4, 0, 2, 2}, overlap));
    EXPECT_FALSE(IntersectRects({0, 0, 4, 4}, {1, 1, 0, 2}, overlap));
}

// A float layout can be moved as raw pixels but not converted or resampled. A refused blit logs an
// error and leaves the destination as it was, so the caller learns of it through the log.
TEST(Blitter, FloatLayoutsRefuseConversionButCopy)
{
    NerraTest::LogCapture log;
    std::vector<float> floats = {1, 0.5f, 0.25f, 0, 1, 1, 1, 1};
    std::vector<uint8_t> out(8, 0xEE);
    Blit(Surface(kTexFormatRGBA32, 2, 1, out.data()), Surface(kTexFormatARGBFloat, 2, 1, floats.data()), kBlitCopy);
    EXPECT_TRUE(log.HasError("Float blitting is not supported in the standalone player"));
    EXPECT_EQ(out, std::vector<uint8_t>(8, 0xEE));

    // Clearing the log keeps the previous error from satisfying the next check.
    log.Clear();
    std::vector<float> scaled(4, -1.0f);
    Blit(Surface(kTexFormatARGBFloat, 1, 1, scaled.data()), Surface(kTexFormatARGBFloat, 2, 1, floats.data()),
         kBlitScale);
    EXPECT_TRUE(log.HasError("Float blitting is not supported in the standalone player"));
    EXPECT_EQ(scaled, std::vector<float>(4, -1.0f));

    log.Clear();
    std::vector<float> copy(8, 0.0f);
    // The mode asks for scaling, but with equal sizes and equal formats no resampling is needed.
    // The request has to act as a copy, without an error.
    Blit(Surface(kTexFormatARGBFloat, 2, 1, copy.data()), Surface(kTexFormatARGBFloat, 2, 1, floats.data()),
         kBlitScale);
    EXPECT_EQ(copy, floats);
    EXPECT_EQ(log.Count(), 0u);
}

TEST(Blitter, EmptySurfacesAreLeftAlone)
{
    std::vector<uint8_t> source = {1, 2, 3, 4};
    std::vector<uint8_t> out(4, 0xEE);
    // These three calls cover a destination of zero width, a source without pixels and a source of
    // zero height. Each has to return before it writes a byte, and they share one destination, so
    // a write by any of them shows.
    Blit(Surface(kTexFormatAlpha8, 0, 1, out.data()), Surface(kTexFormatAlpha8, 4, 1, source.data()), kBlitScale);
    Blit(Surface(kTexFormatAlpha8, 4, 1, out.data()), Surface(kTexFormatAlpha8, 4, 1, nullptr), kBlitScale);
    Blit(Surface(kTexFormatAlpha8, 4, 1, out.data()), Surface(kTexFormatAlpha8, 4, 0, source.data()), kBlitCopy);
    EXPECT_EQ(out, std::vector<uint8_t>(4, 0xEE));
}

// A null span is the sign that no routine exists, so code that sets up a converter must test it
// before calling. The kind is stored even then, as the row with the unknown kind 7 shows.
TEST(Blitter, ConverterKinds)
{
    const struct
    {
        PixelFormat to, from;
        int kind;
        bool routine;
    } cases[] = {
        {Slot(7), Slot(3), kConvertFormat, true},
        {Slot(7), Slot(3), kConvertFormatScale, true},
        {Slot(3), Slot(3), kConvertScale, true},
        {Slot(3), Slot(3), kConvertBilinear, true},
        {Slot(2), Slot(2), kConvertBilinear, true}, // generic bilinear
        {GetPixelFormat(kTexFormatRGBA32), GetPixelFormat(kTexFormatARGBFloat), kConvertFormat, false},
        {Slot(7), Slot(3), 7, false},
        {PixelFormat(), Slot(3), kConvertFormat, false},
    };
    for (const auto& c : cases)
    {
        BlitConverter conv;
        SetupConverter(conv, c.to, c.from, c.kind);
        EXPECT_EQ(conv.span != nullptr, c.routine) << c.kind;
        EXPECT_EQ(conv.kind, c.kind);
    }
    // RGB332 bilinear and pairs without slots take the generic routines; slot pairs do not.
    BlitConverter a, b;
    // Comparing the function pointers shows which routine was picked without running it. Equal
    // pointers mean that SetupConverter fell back on the generic routine.
    SetupConverter(a, Slot(2), Slot(2), kConvertBilinear);
    SetupGenericConverter(b, Slot(2), Slot(2), kConvertBilinear);
    EXPECT_EQ(a.span, b.span);
    SetupConverter(a, GetPixelFormat(kTexFormatRGBA32), Slot(3), kConvertFormat);
    SetupGenericConverter(b, GetPixelFormat(kTexFormatRGBA32), Slot(3), kConvertFormat);
    EXPECT_EQ(a.span, b.span);
    SetupConverter(a, Slot(7), Slot(3), kConvertFormat);
    SetupGenericConverter(b, Slot(7), Slot(3), kConvertFormat);
    EXPECT_NE(a.span, b.span);
}

namespace
{
    // The alpha a specialised pair gives instead of the generic top-bit alignment, or -1.
    int64_t ReplicatedAlpha(int from, int to, uint32_t pixel)
    {
        // A single alpha bit spreads over the whole nibble: a set bit gives 0xF000, where plain
        // top-bit alignment would give 0x8000.
        if (from == 5 && to == 6)
            return (pixel & 0x8000) ? 0xF000 : 0;
        if (from == 5 && to == 7)
            return (pixel & 0x8000) ? 0xFF000000u : 0;
        // Multiplying by 0x11 in the top byte repeats the nibble, so 8 becomes 0x88 and F becomes
        // 0xFF. The 64-bit type keeps results such as 0xFF000000 positive and apart from the -1
        // below.
        if (from == 6 && to == 7)
            return int64_t((pixel >> 12) & 0xF) * 0x11000000u;
        return -1;
    }

    // Gathers up to four bytes, low byte first. Reading byte by byte allows rows that start at any
    // address, which the offsets in the test below need.
    uint32_t PixelAt(const uint8_t* row, int index, int bytes)
    {
        uint32_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= uint32_t(row[size_t(index) * bytes + i]) << (8 * i);
        return v;
    }
}

// Every ordered pair of standard layouts: the specialised routines give the generic routines' pixels except
// for the replicated alpha, for odd counts and rows of every alignment.
TEST(Blitter, SpecialisedPairsAgreeWithTheGenericRoutines)
{
    // A fixed seed gives the same source bytes on each run, so a failure can be repeated.
    std::mt19937 random(7);
    const int kSourcePixels = 37;
    for (int from = 1; from <= kStandardPixelFormatCount; ++from)
        for (int to = 1; to <= kStandardPixelFormatCount; ++to)
        {
            if (from == to)
                continue;
            const PixelFormat& src = Slot(from);
            const PixelFormat& dst = Slot(to);
            const int sb = src.BytesPerPixel(), db = dst.BytesPerPixel();
            // The 8 spare bytes leave room for the source offsets of up to 3 bytes, since the last
            // pixels are read beyond the plain row length.
            std::vector<uint8_t> source(kSourcePixels * sb + 8);
            for (uint8_t& b : source)
                b = uint8_t(random());
            for (int kind : {kConvertFormat, kConvertFormatScale})
                for (int sourceOffset = 0; sourceOffset < 4; ++sourceOffset)
                    for (int destinationOffset : {0, 2, 3})
                        for (int count : {kSourcePixels, 1, 2, 22})
                        {
                            SCOPED_TRACE(testing::Message() << "slot " << from << " to " << to << " kind " << kind
                                                            << " offsets " << sourceOffset << "/" << destinationOffset
                                                            << " count " << count);
                            BlitConverter special, generic;
                            SetupConverter(special, dst, src, kind);
                            SetupGenericConverter(generic, dst, src, kind);
                            ASSERT_NE(special.span, nullptr);
                            ASSERT_NE(generic.span, nullptr);
                            // Without this the test could compare a routine with itself and pass
                            // without proving anything.
                            ASSERT_NE(special.span, generic.span);

                            std::vector<uint8_t> a(kSourcePixels * db + 8, 0xEE), b(a.size(), 0xEE);
                            BlitSpan span = {};
                            span.source = source.data() + sourceOffset;
                            span.count = count;
                            span.sourceWidth = kSourcePixels;
                            // The step is a 16.16 source distance. For 37 pixels into 22 it is
                            // 2424832 / 22 = 110219, about 1.68 pixels, and the start is half of
                            // it, 55109. The last position is 55109 + 21 * 110219 = 2369708, in
                            // source pixel 36, so the span ends inside the row.
                            span.step = kind == kConvertFormat ? 0x10000 : uint32_t((kSourcePixels << 16) / count);
                            span.start = kind == kConvertFormat ? 0 : span.step / 2;
                            span.destination = a.data() + destinationOffset;
                            special.span(special, span);
                            // Both routines get the same source, step and start, and write at the
                            // same offset in buffers of their own, so differences come from the
                            // routines alone.
                            span.destination = b.data() + destinationOffset;
                            generic.span(generic, span);

                            for (int k = 0; k < count; ++k)
                            {
                                // Repeats the span's position formula to find the source pixel
                                // behind output k, because the expected alpha is worked out from
                                // that pixel.
                                const int sourceIndex = kind == kConvertFormat ? k : int((span.start + k * span.step) >> 16);
                                const uint32_t sp = PixelAt(source.data() + sourceOffset, sourceIndex, sb);
                                uint32_t got = PixelAt(a.data() + destinationOffset, k, db);
                                uint32_t want = PixelAt(b.data() + destinationOffset, k, db);
                                const int64_t alpha = ReplicatedAlpha(from, to, sp);
                                if (alpha >= 0)
                                {
                                    // Where the specialised alpha differs by design, it is checked
                                    // against its own rule and then masked out of both values, so
                                    // the comparison below still covers the colour bits.
                                    ASSERT_EQ(got & dst.aMask, uint32_t(alpha)) << "pixel " << k;
                                    got &= ~dst.aMask;
                                    want &= ~dst.aMask;
                                }
                                ASSERT_EQ(got, want) << "pixel " << k;
                            }
                            // Nothing written past the count.
                            for (size_t i = size_t(destinationOffset) + size_t(count) * db; i < a.size(); ++i)
                                ASSERT_EQ(a[i], 0xEE);
                        }
        }
}

// Whole blits of odd sizes through the row loops: RGB565 into ARGB4444 and back, same-size and scaled, with
// rows that start at different alignments (an odd pitch).
TEST(Blitter, SixteenBitRowsOfMixedAlignment)
{
    // A pitch of 11 bytes starts the rows at bytes 0, 11 and 22, so the middle row of 16-bit
    // pixels begins at an odd address.
    const int w = 5, h = 3, pitch = w * 2 + 1;
    std::vector<uint8_t> source(size_t(pitch) * h);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = uint8_t(i * 37 + 11);
    for (BlitMode mode : {kBlitCopy, kBlitScale})
    {
        // The copy keeps 5 x 3, while the scaled blit goes to 7 x 4, so both directions are
        // enlarged and the row width stays odd.
        const int dw = mode == kBlitCopy ? w : 7, dh = mode == kBlitCopy ? h : 4;
        // Two extra bytes make room for the shifted destination. The shift is one whole pixel,
        // which changes the alignment to four bytes but keeps the pixels on even offsets.
        std::vector<uint8_t> a(size_t(dw) * 2 * dh + 2), b(a.size());
        // The same blit through a pitch-aligned destination and a shifted one: pixels must agree.
        Blit(Surface(kTexFormatARGB4444, dw, dh, a.data()), Surface(kTexFormatRGB565, w, h, source.data(), pitch), mode);
        Blit(Surface(kTexFormatARGB4444, dw, dh, b.data() + 2), Surface(kTexFormatRGB565, w, h, source.data(), pitch),
             mode);
        // The last two bytes of the first buffer and the first two of the second lie outside the
        // images and are left out.
        EXPECT_TRUE(std::equal(a.begin(), a.end() - 2, b.begin() + 2)) << mode;
        // Opaque and aligned on the top bits.
        const uint16_t first = uint16_t(source[0] | source[1] << 8);
        // The source starts with bytes 11 and 48, so the first pixel is 0x300B: red 6, green 0,
        // blue 11. Dropping the low bits gives 3, 0 and 5, and with full alpha the result is
        // 0xF305. It holds for the scaled blit too, whose first sample falls in source pixel (0,
        // 0).
        EXPECT_EQ(Word16(a, 0), 0xF000 | ((first >> 4) & 0xF00) | ((first >> 3) & 0xF0) | ((first >> 1) & 0xF));
    }
}

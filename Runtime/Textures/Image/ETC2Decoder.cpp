/*
 * Decodes ETC2 images block by block into 4-byte R, G, B, A pixels. The three public image
 * functions share one loop, which fetches a block's bytes, decodes alpha first where the format
 * stores it separately, decodes 4 x 4 colours and copies the part that fits the destination. The
 * colour decoder has no explicit mode number for three of its modes: it recognises them by a base
 * colour plus delta that leaves the 5-bit range. Blocks are handled as 64-bit big-endian numbers
 * with bit 63 first, and no state is kept between them.
 */
#include "Runtime/Textures/Image/ETC2Decoder.h"

#include "Runtime/Textures/Image/TextureFormat.h"

#include <cstring>

namespace
{
    // Each row is a small and a large step; the low bit of a texel's index picks the column and
    // the high bit the sign.
    const int kModifiers[8][2] = {{2, 8}, {5, 17}, {9, 29}, {13, 42}, {18, 60}, {24, 80}, {33, 106}, {47, 183}};
    // Offsets added to and subtracted from a base colour in the T and H modes, picked by a 3-bit
    // index.
    const int kDistances[8] = {3, 6, 11, 16, 23, 32, 41, 64};
    const int kAlphaModifiers[16][8] = {
        {-3, -6, -9, -15, 2, 5, 8, 14}, {-3, -7, -10, -13, 2, 6, 9, 12}, {-2, -5, -8, -13, 1, 4, 7, 12},
        {-2, -4, -6, -13, 1, 3, 5, 12}, {-3, -6, -8, -12, 2, 5, 7, 11}, {-3, -7, -9, -11, 2, 6, 8, 10},
        {-4, -7, -8, -11, 3, 6, 7, 10}, {-3, -5, -8, -11, 2, 4, 7, 10}, {-2, -6, -8, -10, 1, 5, 7, 9},
        {-2, -5, -8, -10, 1, 4, 7, 9},  {-2, -4, -8, -10, 1, 3, 7, 9},  {-2, -5, -7, -10, 1, 4, 6, 9},
        {-3, -4, -7, -10, 2, 3, 6, 9},  {-1, -2, -3, -10, 0, 1, 2, 9},  {-4, -6, -8, -9, 3, 5, 7, 8},
        {-3, -5, -7, -9, 2, 4, 6, 8}};

    uint8_t Clamp255(int v)
    {
        return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
    }

    // The count must stay below 32, since shifting 1u by 32 is undefined.
    uint32_t Bits(uint64_t block, int low, int count)
    {
        return uint32_t(block >> low) & ((1u << count) - 1);
    }

    // These widen a channel to 8 bits by repeating its top bits at the bottom, so the full range
    // is reached: Extend5(31) is 255 and Extend5(16) is 132.
    int Extend4(int c) { return (c << 4) | c; }
    int Extend5(int c) { return (c << 3) | (c >> 2); }
    int Extend6(int c) { return (c << 2) | (c >> 4); }
    int Extend7(int c) { return (c << 1) | (c >> 6); }
    // Moves bit 2 into the sign position and shifts back arithmetically: 3 stays 3, 4 becomes -4
    // and 7 becomes -1.
    int SignExtend3(uint32_t v) { return int(v << 29) >> 29; }

    struct Colour
    {
        int r, g, b;
    };

    // The 2-bit index of texel (x, y): most significant bit in the high half of the index word.
    int TexelIndex(uint32_t indices, int x, int y)
    {
        // Indices run down the columns while the output arrays run along the rows: texel (1, 0)
        // uses bits 4 and 20 here but lands in entry 1.
        const int i = x * 4 + y;
        return int(((indices >> (16 + i)) & 1) << 1 | ((indices >> i) & 1));
    }

    // Callers pass sums that may fall outside 0 to 255; clamping is left to this one place.
    void Put(uint8_t rgb[3], int r, int g, int b)
    {
        rgb[0] = Clamp255(r);
        rgb[1] = Clamp255(g);
        rgb[2] = Clamp255(b);
    }

    // Individual and differential modes: two sub-blocks, each a base colour moved by a modifier.
    void DecodeSubBlocks(uint64_t block, Colour c1, Colour c2, bool punchThrough, bool opaque, uint8_t rgb[16][3],
                         uint8_t alpha[16])
    {
        // Each half has its own modifier row. The flip bit stacks the halves one above the other;
        // without it they lie side by side.
        const int table[2] = {int(Bits(block, 37, 3)), int(Bits(block, 34, 3))};
        const bool flip = Bits(block, 32, 1) != 0;
        const uint32_t indices = uint32_t(block);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
            {
                const int second = flip ? (y >= 2) : (x >= 2);
                const Colour& base = second ? c2 : c1;
                const int index = TexelIndex(indices, x, y);
                const int t = y * 4 + x;
                // In a non-opaque punch-through block index 2 means a transparent black texel
                // instead of the base minus the small step.
                if (punchThrough && !opaque && index == 2)
                {
                    Put(rgb[t], 0, 0, 0);
                    alpha[t] = 0;
                    continue;
                }
                // With row 0, indices 0, 1, 2, 3 move the base by +2, +8, -2, -8. The same amount
                // goes to all three channels, so only the brightness shifts.
                int modifier = kModifiers[table[second]][index & 1];
                if (index & 2)
                    modifier = -modifier;
                // Index 2 has already been dealt with, so this leaves index 0 with the unmodified
                // base colour; 1 and 3 keep their large steps.
                if (punchThrough && !opaque && (index & 1) == 0)
                    modifier = 0;
                Put(rgb[t], base.r + modifier, base.g + modifier, base.b + modifier);
                // Alpha is written only for punch-through. For the other formats the array already
                // holds the caller's values, such as decoded EAC alpha, which must survive.
                if (punchThrough)
                    alpha[t] = 255;
            }
    }

    // T and H modes: four paint colours chosen per texel by its index.
    void DecodePaint(uint64_t block, const Colour paint[4], bool punchThrough, bool opaque, uint8_t rgb[16][3],
                     uint8_t alpha[16])
    {
        const uint32_t indices = uint32_t(block);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
            {
                const int index = TexelIndex(indices, x, y);
                const int t = y * 4 + x;
                const bool transparent = punchThrough && !opaque && index == 2;
                if (transparent)
                    Put(rgb[t], 0, 0, 0);
                else
                    Put(rgb[t], paint[index].r, paint[index].g, paint[index].b);
                if (punchThrough)
                    alpha[t] = transparent ? 0 : 255;
            }
    }

    // Reached when red overflows. The first red is split around bit 58, which together with bits
    // 61 to 63 serves to force that overflow and carries no colour.
    void DecodeT(uint64_t block, bool punchThrough, bool opaque, uint8_t rgb[16][3], uint8_t alpha[16])
    {
        const Colour c1 = {Extend4(int(Bits(block, 59, 2) << 2 | Bits(block, 56, 2))), Extend4(int(Bits(block, 52, 4))),
                           Extend4(int(Bits(block, 48, 4)))};
        const Colour c2 = {Extend4(int(Bits(block, 44, 4))), Extend4(int(Bits(block, 40, 4))),
                           Extend4(int(Bits(block, 36, 4)))};
        // The distance index skips bit 33, which is the differential or opaque flag.
        const int d = kDistances[Bits(block, 34, 2) << 1 | Bits(block, 32, 1)];
        // The first colour is used alone and the second also lightened and darkened by d. Entry 2,
        // the plain second colour, is the one lost to transparency in a non-opaque block.
        const Colour paint[4] = {c1, {c2.r + d, c2.g + d, c2.b + d}, c2, {c2.r - d, c2.g - d, c2.b - d}};
        DecodePaint(block, paint, punchThrough, opaque, rgb, alpha);
    }

    // Reached when green overflows; the bits that force it are skipped, which is why the first
    // green and blue are gathered in pieces.
    void DecodeH(uint64_t block, bool punchThrough, bool opaque, uint8_t rgb[16][3], uint8_t alpha[16])
    {
        const int r1 = int(Bits(block, 59, 4)), g1 = int(Bits(block, 56, 3) << 1 | Bits(block, 52, 1));
        const int b1 = int(Bits(block, 51, 1) << 3 | Bits(block, 47, 3));
        const int r2 = int(Bits(block, 43, 4)), g2 = int(Bits(block, 39, 4)), b2 = int(Bits(block, 35, 4));
        // The lowest bit of the distance index is not stored but follows from the order of the two
        // colours, compared as 12-bit numbers. With colours 0x123 and 0x0FF, bit 34 set and bit 32
        // clear, the index is 4 + 0 + 1 = 5 and the distance 32. Equal colours count as 1.
        const int order = (r1 << 8 | g1 << 4 | b1) >= (r2 << 8 | g2 << 4 | b2) ? 1 : 0;
        const int d = kDistances[Bits(block, 34, 1) << 2 | Bits(block, 32, 1) << 1 | uint32_t(order)];
        const Colour c1 = {Extend4(r1), Extend4(g1), Extend4(b1)}, c2 = {Extend4(r2), Extend4(g2), Extend4(b2)};
        const Colour paint[4] = {{c1.r + d, c1.g + d, c1.b + d}, {c1.r - d, c1.g - d, c1.b - d},
                                 {c2.r + d, c2.g + d, c2.b + d}, {c2.r - d, c2.g - d, c2.b - d}};
        DecodePaint(block, paint, punchThrough, opaque, rgb, alpha);
    }

    // Reached when only blue overflows. The block is a gradient without indices, so it has no way
    // to mark a transparent texel and punch-through alpha is 255 throughout.
    void DecodePlanar(uint64_t block, bool punchThrough, uint8_t rgb[16][3], uint8_t alpha[16])
    {
        const Colour o = {Extend6(int(Bits(block, 57, 6))), Extend7(int(Bits(block, 56, 1) << 6 | Bits(block, 49, 6))),
                          Extend6(int(Bits(block, 48, 1) << 5 | Bits(block, 43, 2) << 3 | Bits(block, 39, 3)))};
        const Colour h = {Extend6(int(Bits(block, 34, 5) << 1 | Bits(block, 32, 1))), Extend7(int(Bits(block, 25, 7))),
                          Extend6(int(Bits(block, 19, 6)))};
        const Colour v = {Extend6(int(Bits(block, 13, 6))), Extend7(int(Bits(block, 6, 7))), Extend6(int(Bits(block, 0, 6)))};
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
            {
                const int t = y * 4 + x;
                // o is the colour at texel (0, 0), h the one at x = 4 and v the one at y = 4, both
                // just outside the block. With o = 0 and h = 130, x = 3 gives (390 + 2) >> 2 = 98.
                // Extrapolating towards (3, 3) can pass 255, so Put's clamp is needed.
                Put(rgb[t], (x * (h.r - o.r) + y * (v.r - o.r) + 4 * o.r + 2) >> 2,
                    (x * (h.g - o.g) + y * (v.g - o.g) + 4 * o.g + 2) >> 2,
                    (x * (h.b - o.b) + y * (v.b - o.b) + 4 * o.b + 2) >> 2);
                if (punchThrough)
                    alpha[t] = 255;
            }
    }

    // Byte 0 becomes bits 56 to 63 whatever the host's byte order; the bit positions used by the
    // decoders rely on this.
    uint64_t ReadBigEndian64(const uint8_t* p)
    {
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i)
            v = v << 8 | p[i];
        return v;
    }

    // EAC 8-bit values of one block, texels in row order.
    void DecodeEACAlpha(uint64_t block, uint8_t alpha[16])
    {
        // With base 128, multiplier 2, row 0 and index 3 the value is 128 - 15 x 2 = 98. A
        // multiplier of 0 gives the base for every texel.
        const int base = int(Bits(block, 56, 8)), multiplier = int(Bits(block, 52, 4));
        const int* modifiers = kAlphaModifiers[Bits(block, 48, 4)];
        for (int x = 0; x < 4; ++x)
            for (int y = 0; y < 4; ++y)
            {
                const int i = x * 4 + y;
                // Sixteen 3-bit indices fill the low 48 bits, column by column from the top: texel
                // (0, 0) is at bit 45 and texel (3, 3) at bit 0.
                const int index = int(Bits(block, 45 - 3 * i, 3));
                alpha[y * 4 + x] = Clamp255(base + modifiers[index] * multiplier);
            }
    }

    enum ImageKind
    {
        kRGB,
        kRGBA1,
        kRGBA8,
    };

    // The source size sets how many blocks are walked, the destination size what is written. The
    // destination must hold destinationWidth x destinationHeight x 4 bytes, with rows packed.
    void DecodeImage(ImageKind kind, uint8_t* destination, const void* source, int width, int height,
                     int destinationWidth, int destinationHeight)
    {
        if (destination == nullptr || source == nullptr || width <= 0 || height <= 0 || destinationWidth <= 0 ||
            destinationHeight <= 0)
            return;
        const int format = kind == kRGB ? kTexFormatETC2_RGB : kind == kRGBA1 ? kTexFormatETC2_RGBA1 : kTexFormatETC2_RGBA8;
        const size_t available = size_t(CalculateImageSize(width, height, format));
        const size_t blockBytes = kind == kRGBA8 ? 16 : 8;
        const uint8_t* bytes = static_cast<const uint8_t*>(source);
        // Partly used blocks count whole: a width of 5 takes 2 blocks.
        const int blocksX = (width + 3) / 4, blocksY = (height + 3) / 4;
        size_t offset = 0;
        for (int by = 0; by < blocksY; ++by)
            for (int bx = 0; bx < blocksX; ++bx, offset += blockBytes)
            {
                // The level's bytes as its size rule counts them; a block past them reads as zero.
                uint8_t raw[16] = {};
                if (offset < available)
                    std::memcpy(raw, bytes + offset, offset + blockBytes <= available ? blockBytes : available - offset);
                uint8_t rgb[16][3];
                uint8_t alpha[16];
                // For plain RGB the block decoder leaves alpha alone, so this fill is what makes
                // those pixels opaque.
                std::memset(alpha, 255, sizeof(alpha));
                const uint8_t* colourBlock = raw;
                if (kind == kRGBA8)
                {
                    // A 16-byte block holds the alpha half first and the colour half after it.
                    DecodeEACAlpha(ReadBigEndian64(raw), alpha);
                    colourBlock = raw + 8;
                }
                const uint64_t block = ReadBigEndian64(colourBlock);
                DecodeETC2Block(uint32_t(block >> 32), uint32_t(block), kind == kRGBA1, rgb, alpha);
                for (int y = 0; y < 4; ++y)
                {
                    const int py = by * 4 + y;
                    // Clipping follows the destination, not the image: a 5-pixel-wide image in an
                    // 8-pixel-wide destination also gets the block's padding columns 5 to 7.
                    // Blocks beyond the edge are still walked, so the source offset stays in step.
                    if (py >= destinationHeight)
                        break;
                    for (int x = 0; x < 4; ++x)
                    {
                        const int px = bx * 4 + x;
                        if (px >= destinationWidth)
                            break;
                        uint8_t* out = destination + (size_t(py) * destinationWidth + px) * 4;
                        const int t = y * 4 + x;
                        out[0] = rgb[t][0];
                        out[1] = rgb[t][1];
                        out[2] = rgb[t][2];
                        out[3] = alpha[t];
                    }
                }
            }
    }
}

// Fills all 16 colours in row order. The alpha array is touched only when punchThrough is set, so
// otherwise the caller must have filled it.
void DecodeETC2Block(uint32_t high, uint32_t low, bool punchThrough, uint8_t rgb[16][3], uint8_t alpha[16])
{
    const uint64_t block = uint64_t(high) << 32 | low;
    // The punch-through format reads the differential bit as "opaque" and has no individual mode.
    const bool differential = Bits(block, 33, 1) != 0;
    const bool opaque = differential;
    if (!differential && !punchThrough)
    {
        // Individual mode: two independent 4-bit colours, with no delta and so no overflow to
        // test.
        const Colour c1 = {Extend4(int(Bits(block, 60, 4))), Extend4(int(Bits(block, 52, 4))),
                           Extend4(int(Bits(block, 44, 4)))};
        const Colour c2 = {Extend4(int(Bits(block, 56, 4))), Extend4(int(Bits(block, 48, 4))),
                           Extend4(int(Bits(block, 40, 4)))};
        DecodeSubBlocks(block, c1, c2, false, true, rgb, alpha);
        return;
    }
    const int r = int(Bits(block, 59, 5)), g = int(Bits(block, 51, 5)), b = int(Bits(block, 43, 5));
    // The second colour is the first plus a delta of -4 to 3, added before widening so that
    // overflow can be seen in 5 bits.
    const int r2 = r + SignExtend3(Bits(block, 56, 3)), g2 = g + SignExtend3(Bits(block, 48, 3));
    const int b2 = b + SignExtend3(Bits(block, 40, 3));
    // The order of the tests matters: red is checked first, then green, then blue, and the first
    // overflow decides the mode. Red 30 with delta 3 gives 33, so the block is T whatever green
    // and blue do.
    if (r2 < 0 || r2 > 31)
        DecodeT(block, punchThrough, opaque, rgb, alpha);
    else if (g2 < 0 || g2 > 31)
        DecodeH(block, punchThrough, opaque, rgb, alpha);
    else if (b2 < 0 || b2 > 31)
        DecodePlanar(block, punchThrough, rgb, alpha);
    else
        DecodeSubBlocks(block, {Extend5(r), Extend5(g), Extend5(b)}, {Extend5(r2), Extend5(g2), Extend5(b2)},
                        punchThrough, opaque, rgb, alpha);
}

// Reads 8-byte blocks and writes 255 as alpha.
void DecodeETC2RGBImage(uint8_t* destination, const void* source, int width, int height, int destinationWidth,
                        int destinationHeight)
{
    DecodeImage(kRGB, destination, source, width, height, destinationWidth, destinationHeight);
}

// Reads 8-byte blocks too; alpha comes out as 0 or 255, with nothing between.
void DecodeETC2RGBA1Image(uint8_t* destination, const void* source, int width, int height, int destinationWidth,
                          int destinationHeight)
{
    DecodeImage(kRGBA1, destination, source, width, height, destinationWidth, destinationHeight);
}

// Reads 16-byte blocks and takes alpha from their first half, with the colour half decoded as for
// plain RGB.
void DecodeETC2RGBA8Image(uint8_t* destination, const void* source, int width, int height, int destinationWidth,
                          int destinationHeight)
{
    DecodeImage(kRGBA8, destination, source, width, height, destinationWidth, destinationHeight);
}

/*
 * Turns block-compressed pixels into rows of 4-byte R, G, B, A. A dispatcher picks the decoder by
 * format number: ETC2 images are handed on, while PVRTC is decoded here in one pass over the
 * destination pixels. For each pixel the two colours of the four nearest blocks are interpolated,
 * a weight from 0 to 8 is read or averaged from neighbours, and the colours are mixed by it. Block
 * lookups wrap round the image edges by masking, so the block counts are checked to be powers of
 * two before anything is written.
 */
#include "Runtime/Textures/Image/DecompressTexture.h"

#include "Runtime/Textures/Image/ETC2Decoder.h"

#include <cstring>

namespace
{
    // Colours with 5-bit red, green and blue and 4-bit alpha.
    struct Colour5
    {
        int r, g, b, a;
    };

    // Widens a channel by repeating its top bits below it.
    int Widen(int value, int fromBits, int toBits)
    {
        // Widen(5, 3, 5) takes the 3 bits 101, then the top 2 bits 10, giving 10110 = 22. Zero
        // stays zero and the largest input becomes the largest output.
        int out = 0;
        for (int filled = 0; filled < toBits;)
        {
            const int take = (toBits - filled) < fromBits ? (toBits - filled) : fromBits;
            out = (out << take) | (value >> (fromBits - take));
            filled += take;
        }
        return out;
    }

    // The top bit chooses the opaque layout; without it colour bits are given up for 3 bits of
    // alpha. Colour A has one blue bit fewer than colour B, because bit 0 of its half is the
    // block's mode flag and must not leak into the blue.
    Colour5 UnpackColour(uint32_t word16, bool colourA)
    {
        Colour5 c;
        if (word16 & 0x8000)
        {
            c.r = (word16 >> 10) & 0x1F;
            c.g = (word16 >> 5) & 0x1F;
            c.b = colourA ? Widen((word16 >> 1) & 0xF, 4, 5) : (word16 & 0x1F);
            c.a = 0xF;
        }
        else
        {
            c.a = Widen((word16 >> 12) & 0x7, 3, 4);
            c.r = Widen((word16 >> 8) & 0xF, 4, 5);
            c.g = Widen((word16 >> 4) & 0xF, 4, 5);
            c.b = colourA ? Widen((word16 >> 1) & 0x7, 3, 5) : Widen(word16 & 0xF, 4, 5);
        }
        return c;
    }

    // Rounds up for other values, but the caller passes powers of two only, so the result is
    // exact: 8 gives 3.
    int Log2(int value)
    {
        int bits = 0;
        while ((1 << bits) < value)
            ++bits;
        return bits;
    }

    struct PVRTCImage
    {
        const uint8_t* source;
        int blocksX, blocksY;
        int blockW; // 8 for 2 bpp, 4 for 4 bpp
        int interleaveBits;

        // Morton order: y bit then x bit from the lowest, the longer axis' high bits above.
        uint32_t BlockIndex(int bx, int by) const
        {
            // Callers pass bx0 + 1, which may equal the block count; the mask brings it back to 0.
            // In a 4 x 4 block image (3, 1) gives bits 1 + 2 + 8 = index 11.
            bx &= blocksX - 1;
            by &= blocksY - 1;
            uint32_t index = 0;
            for (int i = 0; i < interleaveBits; ++i)
            {
                index |= uint32_t((by >> i) & 1) << (2 * i);
                index |= uint32_t((bx >> i) & 1) << (2 * i + 1);
            }
            const int high = blocksX > blocksY ? (bx >> interleaveBits) : (by >> interleaveBits);
            return index | (uint32_t(high) << (2 * interleaveBits));
        }
        uint32_t Word(int bx, int by, int which) const
        {
            // A block is 8 bytes: the modulation word, then the colour word. Assembling bytes
            // keeps the little-endian order on any host and needs no alignment.
            const uint8_t* p = source + size_t(BlockIndex(bx, by)) * 8 + which * 4;
            return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        }
        uint32_t Modulation(int bx, int by) const { return Word(bx, by, 0); }
        uint32_t ColourWord(int bx, int by) const { return Word(bx, by, 1); }
    };

    // Eighths of colour B in the mix; the rest of the 8 is colour A. In the punch table values 1
    // and 2 both mean an even mix, and 2 also makes the pixel transparent.
    const int kWeights[4] = {0, 3, 5, 8};
    const int kPunchWeights[4] = {0, 4, 4, 8};

    // The stored weight of an image pixel whose modulation value is kept in its block (any pixel of a
    // 4 bpp or a 1-bit 2 bpp block; the checkerboard pixels of an interpolated 2 bpp block).
    int StoredWeight(const PVRTCImage& image, int x, int y, bool& punchAlpha)
    {
        const int bx = x / image.blockW, by = y / 4;
        const int lx = x % image.blockW, ly = y % 4;
        const uint32_t modulation = image.Modulation(bx, by);
        const bool modeFlag = image.ColourWord(bx, by) & 1;
        punchAlpha = false;
        if (image.blockW == 4)
        {
            const int value = (modulation >> (2 * (ly * 4 + lx))) & 3;
            if (modeFlag)
            {
                punchAlpha = value == 2;
                return kPunchWeights[value];
            }
            return kWeights[value];
        }
        if (!modeFlag)
            return ((modulation >> (ly * 8 + lx)) & 1) ? 8 : 0;
        // Checkerboard storage: bits 0 and 20 carry the interpolation mode; those two values keep only
        // their high bit.
        uint32_t bits = modulation;
        // Bit 0 is taken by the mode, so it is replaced by a copy of bit 1: the first value
        // becomes 0 or 3, weight 0 or 8. Bit 20 gets the same treatment from bit 21, but only when
        // bit 0 is set, since otherwise it is ordinary data.
        bits = (bits & ~1u) | ((bits >> 1) & 1u);
        if (modulation & 1)
            bits = (bits & ~(1u << 20)) | (((bits >> 21) & 1u) << 20);
        // Only every second pixel of a row is stored, four a row: pixels 1 and 3 of row 1 use
        // slots 4 and 5.
        const int slot = (ly * 8 + lx) / 2;
        return kWeights[(bits >> (2 * slot)) & 3];
    }

    // Pixels with x + y odd have no stored value in an interpolated 2 bpp block. Their direct
    // neighbours have x + y even, so StoredWeight can answer for them, each by the mode of its own
    // block.
    int PixelWeight(const PVRTCImage& image, int x, int y, int imageW, int imageH, bool& punchAlpha)
    {
        punchAlpha = false;
        if (image.blockW == 4)
            return StoredWeight(image, x, y, punchAlpha);
        const int bx = x / image.blockW, by = y / 4;
        const bool modeFlag = image.ColourWord(bx, by) & 1;
        if (!modeFlag || ((x ^ y) & 1) == 0)
            return StoredWeight(image, x, y, punchAlpha);
        const uint32_t modulation = image.Modulation(bx, by);
        auto at = [&](int px, int py) {
            bool unused;
            // Adding the size first keeps the remainder non-negative for -1, so the left neighbour
            // of column 0 is the last column.
            return StoredWeight(image, (px + imageW) % imageW, (py + imageH) % imageH, unused);
        };
        // Bit 0 clear averages all four neighbours; with it set, bit 20 chooses left and right
        // (clear) or above and below (set). The added 2 or 1 rounds to nearest.
        if ((modulation & 1) == 0)
            return (at(x - 1, y) + at(x + 1, y) + at(x, y - 1) + at(x, y + 1) + 2) / 4;
        if ((modulation & (1u << 20)) == 0)
            return (at(x - 1, y) + at(x + 1, y) + 1) / 2;
        return (at(x, y - 1) + at(x, y + 1) + 1) / 2;
    }

    uint8_t ToByte(int value, int maximum)
    {
        // Adding half the maximum rounds to nearest; value equal to maximum gives exactly 255.
        return uint8_t((value * 255 + maximum / 2) / maximum);
    }
}

bool DecompressPVRTC(const uint8_t* source, int width, int height, bool twoBitsPerPixel, int destRowLength,
                     uint8_t* destination)
{
    PVRTCImage image;
    image.source = source;
    image.blockW = twoBitsPerPixel ? 8 : 4;
    image.blocksX = width / image.blockW;
    image.blocksY = height / 4;
    // At least two blocks are read along each axis, so a 4 x 4 image at 4 bpp still consumes 2 x 2
    // blocks, 32 bytes.
    if (image.blocksX < 3)
        image.blocksX = 2;
    if (image.blocksY < 3)
        image.blocksY = 2;
    // Block addresses wrap by masking and interleave the coordinates' bits: with other counts they
    // would fall outside the source.
    if ((image.blocksX & (image.blocksX - 1)) != 0 || (image.blocksY & (image.blocksY - 1)) != 0)
        return false;
    image.interleaveBits = Log2(image.blocksX < image.blocksY ? image.blocksX : image.blocksY);

    const int blockW = image.blockW, blockH = 4;
    const int fullW = image.blocksX * blockW, fullH = image.blocksY * blockH;
    const int area = blockW * blockH;
    for (int y = 0; y < height; ++y)
    {
        // Block colours sit at block centres, hence the shift by half a block. With 4-pixel blocks
        // and a 16-pixel axis, pixel 0 becomes 14: block 3, offset 2, halfway between block 3 and
        // the wrapped block 0. Adding the full size avoids a negative remainder.
        const int ys = (y + fullH - blockH / 2) % fullH;
        const int by0 = ys / blockH, v = ys % blockH;
        for (int x = 0; x < width; ++x)
        {
            const int xs = (x + fullW - blockW / 2) % fullW;
            const int bx0 = xs / blockW, u = xs % blockW;
            // The four weights add up to area (16 or 32). The sums are not divided here; ToByte's
            // maximum includes area, so precision is lost only once.
            const int weightsXY[4] = {(blockW - u) * (blockH - v), u * (blockH - v), (blockW - u) * v, u * v};
            const int corners[4][2] = {{bx0, by0}, {bx0 + 1, by0}, {bx0, by0 + 1}, {bx0 + 1, by0 + 1}};
            int a[4] = {}, b[4] = {};
            for (int i = 0; i < 4; ++i)
            {
                const uint32_t word = image.ColourWord(corners[i][0], corners[i][1]);
                const Colour5 ca = UnpackColour(word & 0xFFFF, true);
                const Colour5 cb = UnpackColour(word >> 16, false);
                const int wgt = weightsXY[i];
                a[0] += ca.r * wgt; a[1] += ca.g * wgt; a[2] += ca.b * wgt; a[3] += ca.a * wgt;
                b[0] += cb.r * wgt; b[1] += cb.g * wgt; b[2] += cb.b * wgt; b[3] += cb.a * wgt;
            }
            bool punchAlpha = false;
            // The remainders keep the weight lookup inside the whole blocks when a size is not a
            // multiple of the block size.
            const int w = PixelWeight(image, x % fullW, y % fullH, fullW, fullH, punchAlpha);
            uint8_t* out = destination + (size_t(y) * destRowLength + x) * 4;
            for (int c = 0; c < 3; ++c)
                out[c] = ToByte(a[c] * (8 - w) + b[c] * w, 31 * area * 8);
            // The colour maximum is 31 x area x 8 and the alpha maximum 15 x area x 8, as alpha
            // has only 4 bits. A punched pixel keeps its mixed colour and loses only its alpha.
            out[3] = punchAlpha ? 0 : ToByte(a[3] * (8 - w) + b[3] * w, 15 * area * 8);
        }
    }
    return true;
}

bool DecompressCompressedTexture(int format, int width, int height, const void* source, int destRowLength,
                                 int extra, uint8_t* destination)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(source);
    const bool etc2 = format == kTexFormatETC2_RGB || format == kTexFormatETC2_RGBA1 || format == kTexFormatETC2_RGBA8;
    // ETC2 levels take the destination's height as the extra argument.
    if (etc2 && (source == nullptr || destination == nullptr || width <= 0 || height <= 0 || destRowLength <= 0 ||
                 extra <= 0))
        return false;
    switch (format)
    {
        // The RGB and RGBA variants share one path: alpha comes from the colour words themselves.
        // The extra argument is not used for PVRTC.
        case kTexFormatPVRTC_RGB2:
        case kTexFormatPVRTC_RGBA2:
            return DecompressPVRTC(bytes, width, height, true, destRowLength, destination);
        case kTexFormatPVRTC_RGB4:
        case kTexFormatPVRTC_RGBA4:
            return DecompressPVRTC(bytes, width, height, false, destRowLength, destination);
        case kTexFormatETC2_RGB:
            DecodeETC2RGBImage(destination, source, width, height, destRowLength, extra);
            return true;
        case kTexFormatETC2_RGBA1:
            DecodeETC2RGBA1Image(destination, source, width, height, destRowLength, extra);
            return true;
        case kTexFormatETC2_RGBA8:
            DecodeETC2RGBA8Image(destination, source, width, height, destRowLength, extra);
            return true;
        default:
            return false;
    }
}

bool DecompressCompressedTexture(int format, int width, int height, int, const void* source, int destRowLength,
                                 int extra, uint8_t* destination)
{
    return DecompressCompressedTexture(format, width, height, source, destRowLength, extra, destination);
}

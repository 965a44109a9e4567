/*
 * Answers layout questions about numeric texture format codes: bytes per pixel, level and mip
 * chain sizes, block properties and channel masks. One constant table, indexed by code, drives
 * most of the answers, and the queries reach it through a lookup that swaps an out-of-range code
 * for an empty entry. Sizes build on each other: the chain size takes a mip count, then adds up
 * single levels, each sized by the rule in its table entry. Nothing here changes state, so the
 * functions can be called in any order.
 */
#include "Runtime/Textures/Image/TextureFormat.h"

namespace
{
    // How CalculateImageSize sizes a level of a code.
    enum SizeRule : uint8_t
    {
        kSizeRows,      // height x row bytes (0 for codes without pixels)
        kSizeBlocks4,   // 4x4 blocks of `param` bytes
        kSizePVRTC,     // `param` bits per pixel, at least (16 / param x 4) wide and 8 high
        kSizeETC,       // `param` bits per pixel, at least 4 x 4
        kSizeASTC,      // 16-byte blocks of `param` x `param` pixels
        kSizeNothing,   // reserved codes
    };

    // The values index kFamilyNames, so a new family needs its name at the same position there.
    enum Family : uint8_t
    {
        kFamilyUnknown,
        kFamilyPVRTC,
        kFamilyDXT,
        kFamilyETC1,
        kFamilyATC,
        kFamilyETC2,
        kFamilyEAC,
    };
    const char* const kFamilyNames[] = {"UNKNOWN", "PVRTC", "DXT", "ETC1", "ATC", "ETC2", "EAC"};

    // Flags combined in FormatInfo::sets. The two builders below never set kCompressed and
    // kImageView together, and both set kValid.
    enum SetBits : uint8_t
    {
        kValid = 1,
        kCompressed = 2,
        kImageView = 4,
    };

    // Entries are filled by position in kNone, Plain and Block, so reordering or inserting a field
    // means changing all three.
    struct FormatInfo
    {
        // 0 for block formats, which have no whole number of bytes per pixel; row bytes computed
        // for them are therefore 0 as well.
        uint8_t bytesPerPixel;
        uint8_t sets;
        uint8_t sizeAlignment;
        uint8_t decompressBlock;
        Family family;
        SizeRule rule;
        // Its unit depends on the rule: bytes per block, bits per pixel or the block's edge in
        // pixels. It is 0 where the rule does not read it.
        uint8_t param;
    };

    // Also the answer for codes outside the table. Its alignment and block size are 1, not 0,
    // while zero bytes per pixel makes its image size 0.
    constexpr FormatInfo kNone = {0, 0, 1, 1, kFamilyUnknown, kSizeRows, 0};
    // With view false a code stays valid and is still sized by rows, but gets no pixel descriptor,
    // as with code 9.
    constexpr FormatInfo Plain(int bytes, bool view = true)
    {
        return {uint8_t(bytes), uint8_t(kValid | (view ? kImageView : 0)), 1, 1, kFamilyUnknown, kSizeRows, 0};
    }
    constexpr FormatInfo Block(Family family, SizeRule rule, int param, int alignment, int decompressBlock)
    {
        return {0, kValid | kCompressed, uint8_t(alignment), uint8_t(decompressBlock), family, rule, uint8_t(param)};
    }

    // One entry per code 0 to 59.
    constexpr FormatInfo kFormats[kTexFormatCodeCount] = {
        kNone,                                     // 0
        Plain(1),                                  // 1 Alpha8
        Plain(2),                                  // 2 ARGB4444
        Plain(3),                                  // 3 RGB24
        Plain(4),                                  // 4 RGBA32
        Plain(4),                                  // 5 ARGB32
        Plain(16),                                 // 6 ARGBFloat
        Plain(2),                                  // 7 RGB565
        Plain(3),                                  // 8 BGR24
        Plain(2, false),                           // 9 LuminanceAlpha16
        Block(kFamilyDXT, kSizeBlocks4, 8, 4, 4),  // 10 DXT1
        Block(kFamilyDXT, kSizeBlocks4, 16, 4, 4), // 11 DXT3
        Block(kFamilyDXT, kSizeBlocks4, 16, 4, 4), // 12 DXT5
        Plain(2),                                  // 13 RGBA4444
        Plain(4),                                  // 14 BGRA32
        kNone, kNone, kNone, kNone, kNone,         // 15-19
        kNone, kNone, kNone, kNone, kNone,         // 20-24
        kNone, kNone, kNone, kNone, kNone,         // 25-29
        Block(kFamilyPVRTC, kSizePVRTC, 2, 1, 16), // 30 PVRTC_RGB2
        Block(kFamilyPVRTC, kSizePVRTC, 2, 1, 16), // 31 PVRTC_RGBA2
        Block(kFamilyPVRTC, kSizePVRTC, 4, 1, 8),  // 32 PVRTC_RGB4
        Block(kFamilyPVRTC, kSizePVRTC, 4, 1, 8),  // 33 PVRTC_RGBA4
        Block(kFamilyETC1, kSizeETC, 4, 4, 4),     // 34 ETC1_RGB4
        Block(kFamilyATC, kSizeBlocks4, 8, 4, 4),  // 35 ATC_RGB4
        Block(kFamilyATC, kSizeBlocks4, 16, 4, 4), // 36 ATC_RGBA8
        kNone,                                     // 37
        Block(kFamilyUnknown, kSizeNothing, 0, 1, 1), // 38
        Block(kFamilyUnknown, kSizeNothing, 0, 1, 1), // 39
        Block(kFamilyUnknown, kSizeNothing, 0, 1, 1), // 40
        Block(kFamilyEAC, kSizeETC, 4, 4, 4),      // 41 EAC_R
        Block(kFamilyEAC, kSizeETC, 4, 4, 4),      // 42 EAC_R_SIGNED
        Block(kFamilyEAC, kSizeETC, 8, 4, 4),      // 43 EAC_RG
        Block(kFamilyEAC, kSizeETC, 8, 4, 4),      // 44 EAC_RG_SIGNED
        Block(kFamilyETC2, kSizeETC, 4, 4, 4),     // 45 ETC2_RGB
        Block(kFamilyETC2, kSizeETC, 4, 4, 4),     // 46 ETC2_RGBA1
        Block(kFamilyETC2, kSizeETC, 8, 4, 4),     // 47 ETC2_RGBA8
        Block(kFamilyUnknown, kSizeASTC, 4, 1, 1), // 48 ASTC_RGB_4x4
        Block(kFamilyUnknown, kSizeASTC, 5, 1, 1), // 49
        Block(kFamilyUnknown, kSizeASTC, 6, 1, 1), // 50
        Block(kFamilyUnknown, kSizeASTC, 8, 1, 1), // 51
        Block(kFamilyUnknown, kSizeASTC, 10, 1, 1), // 52
        Block(kFamilyUnknown, kSizeASTC, 12, 1, 1), // 53
        Block(kFamilyUnknown, kSizeASTC, 4, 1, 1), // 54 ASTC_RGBA_4x4
        Block(kFamilyUnknown, kSizeASTC, 5, 1, 1), // 55
        Block(kFamilyUnknown, kSizeASTC, 6, 1, 1), // 56
        Block(kFamilyUnknown, kSizeASTC, 8, 1, 1), // 57
        Block(kFamilyUnknown, kSizeASTC, 10, 1, 1), // 58
        Block(kFamilyUnknown, kSizeASTC, 12, 1, 1), // 59
    };

    // The range check covers negative codes too, so callers can index with unchecked input. The
    // reference points to constant data and stays valid.
    const FormatInfo& Info(int format)
    {
        return format >= 0 && format < kTexFormatCodeCount ? kFormats[format] : kNone;
    }

    // The integer rows with four masks list red, green, blue, alpha, with 0 for an absent channel.
    // ARGB32 has alpha in 0xFF, the lowest byte, which comes first in memory on a little-endian
    // machine.
    constexpr uint32_t kInt = kPixelFormatInteger;
    // Descriptors of the image-view codes, by code.
    constexpr PixelFormat kDescriptors[kTexFormatBGRA32 + 1] = {
        PixelFormat(),                                                                    // 0
        PixelFormat::Intensity(8, 0, 0xFF, kInt),                                         // 1 Alpha8
        PixelFormat(16, 0xF00, 0xF0, 0xF, 0xF000, kInt),                                  // 2 ARGB4444
        PixelFormat(24, 0xFF, 0xFF00, 0xFF0000, 0, kInt),                                 // 3 RGB24
        PixelFormat(32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000u, kInt),                       // 4 RGBA32
        PixelFormat(32, 0xFF00, 0xFF0000, 0xFF000000u, 0xFF, kInt),                       // 5 ARGB32
        PixelFormat(128, 2, 4, 8, 1, kPixelFormatFloat32),                                // 6 ARGBFloat
        PixelFormat(16, 0xF800, 0x7E0, 0x1F, 0, kInt),                                    // 7 RGB565
        PixelFormat(24, 0xFF0000, 0xFF00, 0xFF, 0, kInt),                                 // 8 BGR24
        PixelFormat(), PixelFormat(), PixelFormat(), PixelFormat(),                       // 9-12
        PixelFormat(16, 0xF000, 0xF00, 0xF0, 0xF, kInt),                                  // 13 RGBA4444
        PixelFormat(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u, kInt),                       // 14 BGRA32
    };

    int Max(int a, int b) { return a > b ? a : b; }

    // Position of the top set bit, the floor of log2: 1 gives 0, 5 gives 2, 256 gives 8. Zero
    // gives -1. The unsigned copy makes the shift bring in zeros, so the loop also ends for a
    // negative value.
    int HighestBit(int value)
    {
        int bit = -1;
        for (unsigned v = unsigned(value); v != 0; v >>= 1)
            ++bit;
        return bit;
    }
}

int GetBytesPerPixel(int format)
{
    return Info(format).bytesPerPixel;
}

int GetRowBytes(int width, int format)
{
    return width * GetBytesPerPixel(format);
}

// Bytes of one level of one slice. The arithmetic is in int, so the products, in bits for the
// PVRTC and ETC rules, have to fit in one.
int CalculateImageSize(int width, int height, int format)
{
    const FormatInfo& info = Info(format);
    // Zero for the rows and reserved rules, so it may be a divisor only in cases whose table
    // entries set it.
    const int n = info.param;
    switch (info.rule)
    {
        // Partial blocks count as whole ones: 5 x 5 in DXT1 takes 2 x 2 blocks of 8 bytes, 32 in
        // all.
        case kSizeBlocks4:
            return ((width + 3) / 4) * ((height + 3) / 4) * n;
        // A 4 x 4 level is raised to the minimum and takes 32 bytes at either depth: 16 x 2 x 8 or
        // 8 x 4 x 8 bits.
        case kSizePVRTC:
            // 2 bits per pixel: at least 16 x 8; 4 bits: at least 8 x 8.
            return (Max(width, 32 / n) * n * Max(height, 8) + 7) / 8;
        case kSizeETC:
            // Bits per pixel, not a block count: stored data steps through its levels by this.
            return (Max(width, 4) * n * Max(height, 4) + 7) / 8;
        case kSizeASTC:
            return ((width + n - 1) / n) * ((height + n - 1) / n) * 16;
        case kSizeNothing:
            return 0;
        case kSizeRows:
            break;
    }
    return height * GetRowBytes(width, format);
}

// Differs from CalculateImageSize only for the ETC rule, where sides are rounded up to whole
// blocks. A 6 x 6 level at 4 bits per pixel is 18 bytes there, but 2 x 2 blocks of 8 bytes, 32,
// here. Use the one that matches how the data is laid out, since offsets computed with the other
// drift apart at such sizes.
int CalculateWholeBlockImageSize(int width, int height, int format)
{
    const FormatInfo& info = Info(format);
    if (info.rule != kSizeETC)
        return CalculateImageSize(width, height, format);
    // 4 bits a pixel: 8-byte blocks; 8 bits a pixel: 16-byte blocks.
    return ((width + 3) / 4) * ((height + 3) / 4) * info.param * 2;
}

// The largest side decides: 256 x 64 x 1 gives 8 + 1 = 9 levels, down to 1 x 1 x 1. Three zero
// sides give 0.
int CalculateMipCount(int width, int height, int depth)
{
    return Max(HighestBit(width), Max(HighestBit(height), HighestBit(depth))) + 1;
}

int CalculateLevelsSize(int width, int height, int format, int levelCount)
{
    // Needed because the loop raises sides to 1, which would give an empty image a size.
    if (width == 0 || height == 0 || levelCount < 1)
        return 0;
    int size = 0;
    // Each side halves, rounding down, and stops at 1. An 8 x 8 DXT1 chain of four levels is 32 +
    // 8 + 8 + 8 = 56 bytes, as the small levels still fill a block. A levelCount beyond the full
    // chain keeps adding 1 x 1 levels.
    for (int level = 0; level < levelCount; ++level)
        size += CalculateImageSize(Max(width >> level, 1), Max(height >> level, 1), format);
    return size;
}

int CalculateMipChainSize(int width, int height, int format)
{
    return CalculateLevelsSize(width, height, format, CalculateMipCount(width, height, 1));
}

// Also true for the reserved codes 38 to 40, whose image size is 0, so a valid code does not
// promise a nonzero size.
bool IsValidTextureFormat(int format)
{
    return (Info(format).sets & kValid) != 0;
}

bool IsCompressedTextureFormat(int format)
{
    return (Info(format).sets & kCompressed) != 0;
}

bool IsImageViewFormat(int format)
{
    return (Info(format).sets & kImageView) != 0;
}

int GetTextureSizeAlignment(int format)
{
    return Info(format).sizeAlignment;
}

// The code ranges are written out here instead of being read from the table, so a new block format
// must be added in both places. ASTC codes fall through to 1.
int GetTextureFormatMinSize(int format)
{
    if (format == 30 || format == 31)
        return 16;
    if (format == 32 || format == 33)
        return 8;
    if ((format >= 10 && format <= 12) || (format >= 34 && format <= 36) || (format >= 41 && format <= 47))
        return 4;
    return 1;
}

int GetDecompressBlockSize(int format)
{
    return Info(format).decompressBlock;
}

// Never null: plain, ASTC and out-of-range codes all give "UNKNOWN".
const char* GetCompressionFamilyName(int format)
{
    return kFamilyNames[Info(format).family];
}

PixelFormat GetPixelFormat(int format)
{
    // This test also guards the index: kDescriptors ends at BGRA32, so giving a higher code the
    // image-view flag requires extending that table first.
    if (!IsImageViewFormat(format))
        return PixelFormat();
    return kDescriptors[format];
}

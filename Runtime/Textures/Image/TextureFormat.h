#pragma once
// Texture format codes, the size rules that lay out images and mip chains, the format sets, and the
// pixel-format descriptor the blitter reads and writes plain pixels with. Every other file takes its
// format facts from here.

#include <cstdint>

// Stored unchanged in texture data, so the numbers are fixed.
enum TextureFormat : int32_t
{
    kTexFormatNone = 0,
    kTexFormatAlpha8 = 1,
    kTexFormatARGB4444 = 2,
    kTexFormatRGB24 = 3,
    kTexFormatRGBA32 = 4,
    kTexFormatARGB32 = 5,
    kTexFormatARGBFloat = 6,
    kTexFormatRGB565 = 7,
    kTexFormatBGR24 = 8,
    kTexFormatLuminanceAlpha16 = 9,
    kTexFormatDXT1 = 10,
    kTexFormatDXT3 = 11,
    kTexFormatDXT5 = 12,
    kTexFormatRGBA4444 = 13,
    kTexFormatBGRA32 = 14,
    kTexFormatPVRTC_RGB2 = 30,
    kTexFormatPVRTC_RGBA2 = 31,
    kTexFormatPVRTC_RGB4 = 32,
    kTexFormatPVRTC_RGBA4 = 33,
    kTexFormatETC1_RGB4 = 34,
    kTexFormatATC_RGB4 = 35,
    kTexFormatATC_RGBA8 = 36,
    kTexFormatReserved38 = 38,
    kTexFormatReserved39 = 39,
    kTexFormatReserved40 = 40,
    kTexFormatEAC_R = 41,
    kTexFormatEAC_R_SIGNED = 42,
    kTexFormatEAC_RG = 43,
    kTexFormatEAC_RG_SIGNED = 44,
    kTexFormatETC2_RGB = 45,
    kTexFormatETC2_RGBA1 = 46,
    kTexFormatETC2_RGBA8 = 47,
    kTexFormatASTC_RGB_4x4 = 48,
    kTexFormatASTC_RGB_5x5 = 49,
    kTexFormatASTC_RGB_6x6 = 50,
    kTexFormatASTC_RGB_8x8 = 51,
    kTexFormatASTC_RGB_10x10 = 52,
    kTexFormatASTC_RGB_12x12 = 53,
    kTexFormatASTC_RGBA_4x4 = 54,
    kTexFormatASTC_RGBA_5x5 = 55,
    kTexFormatASTC_RGBA_6x6 = 56,
    kTexFormatASTC_RGBA_8x8 = 57,
    kTexFormatASTC_RGBA_10x10 = 58,
    kTexFormatASTC_RGBA_12x12 = 59,
    kTexFormatCodeCount = 60, // codes from here up are not formats
};

// Bytes per pixel of a plain code (code 14 always 4); 0 for block codes and non-formats.
int GetBytesPerPixel(int format);
// Width times the bytes per pixel: rows are tightly packed.
int GetRowBytes(int width, int format);
// Bytes of one image (one level, one face) of a positive width and height.
int CalculateImageSize(int width, int height, int format);
// Bytes of one level as whole 4x4 blocks, as GL takes compressed data: larger than the stored size for ETC
// and EAC levels whose sides are not multiples of 4 (a 6x6 ETC1 level is stored in 18 bytes, GL takes 32);
// the stored size for every other code.
int CalculateWholeBlockImageSize(int width, int height, int format);
// Levels of a full chain: one more than the highest set bit of the three sizes; 0 for 0 x 0 x 0.
int CalculateMipCount(int width, int height, int depth);
// Bytes of the first levelCount levels, each level halving down to 1 pixel; 0 for an empty size or
// fewer than one level.
int CalculateLevelsSize(int width, int height, int format, int levelCount);
// Bytes of the full chain of a 2D image.
int CalculateMipChainSize(int width, int height, int format);

bool IsValidTextureFormat(int format);
bool IsCompressedTextureFormat(int format);
// The plain codes that have a pixel-format descriptor: 1-8, 13, 14.
bool IsImageViewFormat(int format);
// Texture sizes are rounded up to a multiple of this.
int GetTextureSizeAlignment(int format);
// The smallest width or height of one mip level of the format.
int GetTextureFormatMinSize(int format);
// Block edge that a software-decoded level is raised and rounded to.
int GetDecompressBlockSize(int format);
// "PVRTC", "DXT", "ETC1", "ATC", "ETC2", "EAC" or "UNKNOWN".
const char* GetCompressionFamilyName(int format);

// Flag bits of a pixel-format word; bits 0-15 hold the bits per pixel.
enum : uint32_t
{
    kPixelFormatIntensity = 1u << 27,
    kPixelFormatColor = 1u << 28,
    kPixelFormatFloat32 = 1u << 29,
    kPixelFormatFloat16 = 1u << 30,
    kPixelFormatInteger = 1u << 31,
};

struct MaskBits
{
    uint8_t width; // 0 for an empty mask
    uint8_t top;   // index of the highest set bit; 0xFF for an empty mask
};

constexpr MaskBits MaskBitRange(uint32_t mask)
{
    if (mask == 0)
        return {0, 0xFF};
    int top = 31, low = 0;
    while (!(mask & (1u << top)))
        --top;
    while (!(mask & (1u << low)))
        ++low;
    return {uint8_t(top - low + 1), uint8_t(top)};
}

// How plain pixels lay out their channels. Masks are bits of the pixel read as a little-endian word (the
// low 24 bits for 3-byte pixels); an intensity layout keeps its intensity mask in the blue slot.
struct PixelFormat
{
    enum Channel { kB = 0, kG = 1, kR = 2, kA = 3 };

    uint32_t format = 0;
    uint32_t rMask = 0, gMask = 0, bMask = 0, aMask = 0;
    uint8_t widths[4] = {}; // B, G, R, A
    uint8_t tops[4] = {};   // B, G, R, A

    constexpr PixelFormat() = default;
    // A colour layout: the format word gets the bits, the flags and kPixelFormatColor.
    constexpr PixelFormat(int bits, uint32_t r, uint32_t g, uint32_t b, uint32_t a, uint32_t flags)
        : format(uint32_t(bits) | flags | kPixelFormatColor), rMask(r), gMask(g), bMask(b), aMask(a)
    {
        const uint32_t masks[4] = {b, g, r, a};
        for (int c = 0; c < 4; ++c)
        {
            const MaskBits range = MaskBitRange(masks[c]);
            widths[c] = range.width;
            tops[c] = range.top;
        }
    }
    // An intensity layout: intensity and alpha masks; red and green stay empty with width and top 0.
    static constexpr PixelFormat Intensity(int bits, uint32_t intensity, uint32_t alpha, uint32_t flags)
    {
        PixelFormat f;
        f.format = uint32_t(bits) | flags | kPixelFormatIntensity;
        f.bMask = intensity;
        f.aMask = alpha;
        const MaskBits i = MaskBitRange(intensity), a = MaskBitRange(alpha);
        f.widths[kB] = i.width;
        f.tops[kB] = i.top;
        f.widths[kA] = a.width;
        f.tops[kA] = a.top;
        return f;
    }

    constexpr int BitsPerPixel() const { return int(format & 0xFFFF); }
    constexpr int BytesPerPixel() const { return BitsPerPixel() / 8; }
    constexpr bool Has(uint32_t flag) const { return (format & flag) != 0; }
};

// Format words and the four masks equal.
constexpr bool PixelFormatsEqual(const PixelFormat& a, const PixelFormat& b)
{
    return a.format == b.format && a.rMask == b.rMask && a.gMask == b.gMask && a.bMask == b.bMask &&
           a.aMask == b.aMask;
}

// The descriptor of an image-view code; all zero for every other code.
PixelFormat GetPixelFormat(int format);

/*
 * Does the pixel work on images in main memory. ImageReference describes pixels owned elsewhere
 * and Image adds ownership; both hand themselves to the blitter as a BlitSurface, which is how
 * formats and sizes get converted. The free functions take either such a view or a bare pointer
 * with size and format, check their arguments, and then work row by row or, for compressed data,
 * block by block. Float colours pass through one pair of helpers, ReadPixel and WritePixel,
 * guarded by CanRead and CanWrite. CreateMipMap builds each level from the one before it inside a
 * single buffer.
 */
#include "Runtime/Textures/Image/ImageOperations.h"

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Textures/Image/DecompressTexture.h"
#include "Runtime/Utilities/Log.h"

#include <algorithm>
#include <cstring>

namespace
{
    const char* const kSetFormatError = "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8";
    const char* const kGetFormatError =
        "Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, Alpha8 or DXT";
    // Decompression buffers up to this size stay on the stack.
    const int kStackDecompressBytes = 1984;

    bool IsDXT(int format)
    {
        return format == kTexFormatDXT1 || format == kTexFormatDXT3 || format == kTexFormatDXT5;
    }

    // A float channel as a value of 0..maximum; NaN counts as 0.
    int ToChannel(float c, int maximum)
    {
        // Written as a negated test because NaN fails every comparison: it leaves here with the
        // negative values instead of reaching the cast to int, which is undefined for it.
        if (!(c >= 0.0f))
            return 0;
        if (c > 1.0f)
            return maximum;
        // Adding a half rounds to the nearest step: 0.5 becomes 128 of 255, or 16 of 31.
        return int(c * float(maximum) + 0.5f);
    }

    // Red takes the top five bits, green the middle six and blue the low five. (1, 0.5, 0) gives
    // 31, 32 and 0, packed as 0xFC00.
    uint16_t ToRGB565(const ColorRGBAf& c)
    {
        return uint16_t(ToChannel(c.r, 31) << 11 | ToChannel(c.g, 63) << 5 | ToChannel(c.b, 31));
    }

    float ToFloat(uint8_t b)
    {
        return float(b) / 255.0f;
    }

    // Puts the value together from bytes, low byte first, so it depends neither on the machine's
    // byte order nor on the pointer's alignment. WritePixel stores RGB565 in the same order.
    uint16_t Load16(const uint8_t* p)
    {
        return uint16_t(p[0] | p[1] << 8);
    }

    // Repeats the top bits of each channel in the freed low bits, so the full range is reached:
    // red 31 becomes 248 | 7 = 255 and red 16 becomes 128 | 4 = 132. Plain shifting would stop at
    // 248.
    ColorRGBA32 FromRGB565(uint16_t v)
    {
        const int r = v >> 11, g = (v >> 5) & 0x3F, b = v & 0x1F;
        return ColorRGBA32(uint8_t(r << 3 | r >> 2), uint8_t(g << 2 | g >> 4), uint8_t(b << 3 | b >> 2), 255);
    }

    // Brings a coordinate into 0..size - 1. The remainder keeps the sign of the value in C++,
    // hence the correction: with size 4, repeating turns -1 into 3. Every other mode clamps, so -1
    // becomes 0 and 9 becomes 3.
    int Wrap(int value, int size, int wrapMode)
    {
        if (size <= 0)
            return 0;
        if (wrapMode == kImageWrapRepeat)
        {
            const int r = value % size;
            return r < 0 ? r + size : r;
        }
        return std::clamp(value, 0, size - 1);
    }

    // Writes one plain pixel of the formats SetImagePixel and SetImagePixels take; false for the others.
    bool WritePixel(uint8_t* p, int format, const ColorRGBAf& c)
    {
        // All four channels are converted up front, though Alpha8 stores only the alpha, and RGB24
        // and RGB565 drop it.
        const uint8_t r = uint8_t(ToChannel(c.r, 255)), g = uint8_t(ToChannel(c.g, 255));
        const uint8_t b = uint8_t(ToChannel(c.b, 255)), a = uint8_t(ToChannel(c.a, 255));
        switch (format)
        {
            case kTexFormatAlpha8:
                p[0] = a;
                return true;
            case kTexFormatRGB24:
                p[0] = r, p[1] = g, p[2] = b;
                return true;
            case kTexFormatRGBA32:
                p[0] = r, p[1] = g, p[2] = b, p[3] = a;
                return true;
            case kTexFormatARGB32:
                p[0] = a, p[1] = r, p[2] = g, p[3] = b;
                return true;
            case kTexFormatRGB565:
            {
                const uint16_t v = ToRGB565(c);
                p[0] = uint8_t(v), p[1] = uint8_t(v >> 8);
                return true;
            }
            default:
                return false;
        }
    }

    // Must list the same formats as the switch in WritePixel. Callers test this once before they
    // start and ignore WritePixel's answer, so a format present only here would be skipped without
    // a message.
    bool CanWrite(int format)
    {
        return format == kTexFormatAlpha8 || format == kTexFormatRGB24 || format == kTexFormatRGBA32 ||
               format == kTexFormatARGB32 || format == kTexFormatRGB565;
    }

    // The plain formats GetImagePixels reads, as floats.
    bool ReadPixel(const uint8_t* p, int format, ColorRGBAf& out)
    {
        switch (format)
        {
            case kTexFormatAlpha8:
                // A format without colour reads as white, so only its alpha varies.
                out = ColorRGBAf(1, 1, 1, ToFloat(p[0]));
                return true;
            case kTexFormatRGB24:
                out = ColorRGBAf(ToFloat(p[0]), ToFloat(p[1]), ToFloat(p[2]), 1);
                return true;
            case kTexFormatRGBA32:
                out = ColorRGBAf(ToFloat(p[0]), ToFloat(p[1]), ToFloat(p[2]), ToFloat(p[3]));
                return true;
            case kTexFormatARGB32:
                out = ColorRGBAf(ToFloat(p[1]), ToFloat(p[2]), ToFloat(p[3]), ToFloat(p[0]));
                return true;
            case kTexFormatBGRA32:
                out = ColorRGBAf(ToFloat(p[2]), ToFloat(p[1]), ToFloat(p[0]), ToFloat(p[3]));
                return true;
            case kTexFormatRGB565:
            {
                // Goes through the 8-bit expansion, so green 32 reads as 130 / 255, about 0.510,
                // and not as 32 / 63, about 0.508. This way the float and the 8-bit readers agree.
                const ColorRGBA32 c = FromRGB565(Load16(p));
                out = ColorRGBAf(ToFloat(c.r), ToFloat(c.g), ToFloat(c.b), 1);
                return true;
            }
            default:
                return false;
        }
    }

    // The counterpart of ReadPixel's switch, to be kept in step with it. BGRA32 is here but not in
    // CanWrite: it can be read but not set.
    bool CanRead(int format)
    {
        return format == kTexFormatAlpha8 || format == kTexFormatRGB24 || format == kTexFormatRGBA32 ||
               format == kTexFormatARGB32 || format == kTexFormatBGRA32 || format == kTexFormatRGB565;
    }

    // A temporary buffer: on the stack up to kStackDecompressBytes, else under "TempAlloc".
    class DecompressBuffer
    {
    public:
        // One column of DXT blocks needs 4 x 4 x 4 = 64 bytes, so GetDXTPixels stays on the stack
        // for up to 31 columns (1984 bytes) and takes the heap from 32 on.
        explicit DecompressBuffer(size_t bytes)
            : m_Heap(bytes > size_t(kStackDecompressBytes) ? static_cast<uint8_t*>(AllocateMemory(bytes, kMemTempAlloc))
                                                           : nullptr)
        {
            // Clears exactly the bytes asked for, so texels that a decoder leaves alone read as 0.
            std::memset(Data(), 0, bytes);
        }
        ~DecompressBuffer()
        {
            if (m_Heap != nullptr)
                FreeMemory(m_Heap, kMemTempAlloc);
        }
        // A copy would free the same heap block a second time.
        DecompressBuffer(const DecompressBuffer&) = delete;
        DecompressBuffer& operator=(const DecompressBuffer&) = delete;
        uint8_t* Data() { return m_Heap != nullptr ? m_Heap : m_Stack; }

    private:
        uint8_t m_Stack[kStackDecompressBytes];
        uint8_t* m_Heap;
    };

    // Reads a rectangle by decoding only the blocks it touches, one block row at a time into a
    // strip 4 pixels high that is reused. The rectangle must already lie inside the image: no
    // bounds are tested here. If a decode fails, colours may be partly filled.
    bool GetDXTPixels(const uint8_t* pixels, int width, int format, int x, int y, int blockWidth,
                      int blockHeight, ColorRGBAf* colours)
    {
        const int blockBytes = format == kTexFormatDXT1 ? 8 : 16;
        const int blocksPerRow = (width + 3) / 4;
        // First and last block touched, both inclusive. For x = 3 and blockWidth = 6 the pixels
        // 3..8 lie in block columns 0..2, which makes 3 columns and a strip 12 pixels wide.
        const int firstColumn = x / 4, lastColumn = (x + blockWidth - 1) / 4;
        const int firstRow = y / 4, lastRow = (y + blockHeight - 1) / 4;
        const int columns = lastColumn - firstColumn + 1, rowPixels = columns * 4;
        DecompressBuffer buffer(size_t(rowPixels) * 4 * 4);
        for (int blockRow = firstRow; blockRow <= lastRow; ++blockRow)
        {
            const uint8_t* blocks = pixels + (size_t(blockRow) * blocksPerRow + firstColumn) * blockBytes;
            if (!DecompressCompressedTexture(format, rowPixels, 4, blocks, rowPixels, 4, buffer.Data()))
                return false;
            // Limits py to the part of the rectangle inside this block row. For y = 3 and
            // blockHeight = 6, the three block rows deliver row 3, rows 4 to 7, and row 8.
            for (int py = std::max(y, blockRow * 4); py < std::min(y + blockHeight, blockRow * 4 + 4); ++py)
                for (int px = x; px < x + blockWidth; ++px)
                {
                    // The strip starts at the left edge of the first block, not at x, so both
                    // offsets are taken from block corners.
                    const uint8_t* p = buffer.Data() + (size_t(py - blockRow * 4) * rowPixels + (px - firstColumn * 4)) * 4;
                    colours[size_t(py - y) * blockWidth + (px - x)] =
                        ColorRGBAf(ToFloat(p[0]), ToFloat(p[1]), ToFloat(p[2]), ToFloat(p[3]));
                }
        }
        return true;
    }
}

// ---- Views and owned images ----

ImageReference::ImageReference(int width, int height, int rowBytes, int format, void* pixels)
    : m_Format(format), m_Width(width), m_Height(height), m_RowBytes(rowBytes)
{
    // The pointer is taken over only for a positive size in a format that views support. Size and
    // format are kept in any case, so a view may describe an image and yet have no pixels.
    if (pixels != nullptr && width > 0 && height > 0 && IsImageViewFormat(format))
        m_Image = static_cast<uint8_t*>(pixels);
}

BlitSurface ImageReference::ToBlitSurface() const
{
    BlitSurface s;
    s.width = m_Width;
    s.height = m_Height;
    s.pitch = m_RowBytes;
    s.format = GetPixelFormat(m_Format);
    s.pixels = m_Image;
    return s;
}

// Const because only the pixels pointed at change, not the view. If either side has no pixels
// nothing happens, and the destination keeps its old contents without any message.
void ImageReference::BlitImage(const ImageReference& source, BlitMode mode) const
{
    if (!HasPixels() || !source.HasPixels())
        return;
    Blit(ToBlitSurface(), source.ToBlitSurface(), mode);
}

// The result shares this view's memory and row spacing, so it owns nothing and must not outlive
// the pixels. An empty overlap gives a view without pixels.
ImageReference ImageReference::ClipImage(int x, int y, int width, int height) const
{
    if (!HasPixels())
        return ImageReference(0, 0, 0, m_Format, nullptr);
    x = std::clamp(x, 0, m_Width);
    y = std::clamp(y, 0, m_Height);
    // Summed in 64 bits so that a huge width cannot overflow. In an image 8 wide, x = 6 with width
    // 10 leaves 2 columns; a negative width ends at 0.
    const int w = std::max(int(std::min<int64_t>(int64_t(x) + width, m_Width) - x), 0);
    const int h = std::max(int(std::min<int64_t>(int64_t(y) + height, m_Height) - y), 0);
    return ImageReference(w, h, m_RowBytes, m_Format,
                          m_Image + size_t(x) * GetBytesPerPixel(m_Format) + size_t(y) * m_RowBytes);
}

Image::Image(int width, int height, int format)
{
    Allocate(width, height, format);
}

Image::~Image()
{
    Release();
}

// Overwrites m_Image without freeing it, so a buffer held before must go through Release first.
// For an unusable size or format the fields are still set but no memory is taken.
void Image::Allocate(int width, int height, int format)
{
    m_Width = width;
    m_Height = height;
    m_Format = format;
    m_RowBytes = ::GetRowBytes(width, format);
    m_Image = nullptr;
    if (width > 0 && height > 0 && IsImageViewFormat(format))
        m_Image = static_cast<uint8_t*>(AllocateMemory(size_t(m_RowBytes) * height + 16, kMemNewDelete, 16));
}

// Leaves size and format standing. Clearing the pointer makes a second call harmless, such as the
// destructor's.
void Image::Release()
{
    if (m_Image != nullptr)
        FreeMemory(m_Image, kMemNewDelete);
    m_Image = nullptr;
}

void Image::ReformatImage(int width, int height, int format, bool exactSize)
{
    // The pixel-size term means that equal sums need not be equal pixel bytes: going from 4-byte
    // to 1-byte pixels, the data may grow by 3 bytes. The 16 spare bytes from Allocate cover that.
    const int64_t oldBytes = int64_t(GetBytesPerPixel(m_Format)) + int64_t(m_RowBytes) * m_Height;
    const int64_t newBytes = int64_t(GetBytesPerPixel(format)) + int64_t(::GetRowBytes(width, format)) * height;
    // An exact request reuses the buffer only when the sums match; otherwise a smaller image may
    // stay in the larger buffer. The old size comes from the current fields, not from the
    // allocation: after shrinking from 64 x 64 to 32 x 32, going back to 64 x 64 allocates again.
    // Reused memory keeps its old bytes, unconverted.
    const bool keep = m_Image != nullptr && width > 0 && height > 0 && IsImageViewFormat(format) &&
                      (newBytes == oldBytes || (!exactSize && newBytes <= oldBytes));
    if (keep)
    {
        m_Width = width;
        m_Height = height;
        m_Format = format;
        m_RowBytes = ::GetRowBytes(width, format);
        return;
    }
    Release();
    Allocate(width, height, format);
}

// Replaces this image by a converted copy of source, which may be this image itself. In that case,
// with the same size and format, there is nothing to do.
void Image::ReformatImageWithBlit(const ImageReference& source, int width, int height, int format, BlitMode mode)
{
    if (&source == this && width == m_Width && height == m_Height && format == m_Format)
        return;
    Image fresh(width, height, format);
    fresh.BlitImage(source, mode);
    // Freed only after the blit, because source may point into this memory. Next the view part of
    // fresh is taken over and fresh is emptied; otherwise its destructor would free the buffer
    // that this image now uses.
    Release();
    *static_cast<ImageReference*>(this) = fresh;
    // The buffer now belongs to this image.
    static_cast<ImageReference&>(fresh) = ImageReference();
}

// ---- Whole-image operations ----

void BlitImageAt(const ImageReference& destination, int x, int y, const ImageReference& source)
{
    if (!destination.HasPixels() || !source.HasPixels())
        return;
    BlitAt(destination.ToBlitSurface(), x, y, source.ToBlitSurface());
}

// Works in place: the rows of the given pixels are swapped, and every view of the same memory sees
// the change.
void FlipImageY(const ImageReference& image)
{
    if (image.HasPixels())
        FlipSurfaceY(image.ToBlitSurface());
}

// Repeats the last used column to the right and then the last used row downwards. In a 4 x 4 image
// with 3 x 2 used, column 3 of rows 0 and 1 copies column 2, and rows 2 and 3 copy row 1.
void PadImageBorder(const ImageReference& image, int usedWidth, int usedHeight)
{
    if (!image.HasPixels())
        return;
    usedWidth = std::min(usedWidth, image.GetWidth());
    usedHeight = std::min(usedHeight, image.GetHeight());
    if (usedWidth <= 0 || usedHeight <= 0)
        return;
    const int bytes = GetBytesPerPixel(image.GetFormat());
    uint8_t* data = image.GetImageData();
    for (int y = 0; y < usedHeight; ++y)
    {
        uint8_t* row = data + size_t(y) * image.GetRowBytes();
        const uint8_t* last = row + size_t(usedWidth - 1) * bytes;
        for (int x = usedWidth; x < image.GetWidth(); ++x)
            std::memcpy(row + size_t(x) * bytes, last, bytes);
    }
    // Copied after the columns were padded, so this row is complete to the full width and fills
    // the corner as well.
    const uint8_t* lastRow = data + size_t(usedHeight - 1) * image.GetRowBytes();
    for (int y = usedHeight; y < image.GetHeight(); ++y)
        std::memcpy(data + size_t(y) * image.GetRowBytes(), lastRow, size_t(image.GetWidth()) * bytes);
}

// ---- Compressed blocks ----

void CopyCompressedBlocks(int format, const uint8_t* source, int sourceWidth, int sourceHeight, uint8_t* destination,
                          int destinationWidth, int destinationHeight, bool zeroFill)
{
    if (source == nullptr || destination == nullptr || sourceWidth <= 0 || sourceHeight <= 0 ||
        destinationWidth <= 0 || destinationHeight <= 0)
        return;
    // Formats not named here count as 16 bytes for a 4 x 4 block, so one with another block shape
    // must not be passed in.
    const bool eightBytes = format == kTexFormatDXT1 || format == kTexFormatETC1_RGB4 ||
                            format == kTexFormatATC_RGB4 || format == kTexFormatEAC_R ||
                            format == kTexFormatEAC_R_SIGNED || format == kTexFormatETC2_RGB ||
                            format == kTexFormatETC2_RGBA1;
    const size_t blockBytes = eightBytes ? 8 : 16;
    // Sizes are rounded up to whole blocks: a width of 6 takes 2 blocks, 16 bytes in an 8-byte
    // format.
    const size_t sourceRow = size_t((sourceWidth + 3) / 4) * blockBytes;
    const size_t destinationRow = size_t((destinationWidth + 3) / 4) * blockBytes;
    const int sourceRows = (sourceHeight + 3) / 4, destinationRows = (destinationHeight + 3) / 4;
    // The level as its size rule counts it: a 6x6 ETC level holds 18 bytes, not four blocks.
    const size_t available = size_t(std::max(CalculateImageSize(sourceWidth, sourceHeight, format), 0));
    const size_t copied = std::min(sourceRow, destinationRow);
    const int rows = std::min(sourceRows, destinationRows);
    for (int row = 0; row < rows; ++row)
    {
        uint8_t* out = destination + size_t(row) * destinationRow;
        const size_t offset = size_t(row) * sourceRow;
        // Caps each row at what the source really holds. In the 6x6 ETC case the first row copies
        // 16 bytes; the second starts at 16 of 18, copies 2 and has its other 14 cleared.
        const size_t present = offset < available ? std::min(copied, available - offset) : 0;
        std::memcpy(out, source + offset, present);
        if (present < copied)
            std::memset(out + present, 0, copied - present);
        // Without zeroFill, destination blocks to the right of the source and below it keep what
        // they held.
        if (zeroFill)
            std::memset(out + copied, 0, destinationRow - copied);
    }
    if (zeroFill && rows < destinationRows)
        std::memset(destination + size_t(rows) * destinationRow, 0, size_t(destinationRows - rows) * destinationRow);
}

// A DXT5 block is 8 bytes of alpha followed by 8 bytes of colour in DXT1's layout, so the colour
// half is copied as it is. The destination must have room for as many block rows as the source;
// blocks beyond the source's width are not touched.
void ExpandDXT1ToDXT5Blocks(const uint8_t* source, int width, int height, uint8_t* destination, int destinationWidth)
{
    if (source == nullptr || destination == nullptr || width <= 0 || height <= 0 || destinationWidth <= 0)
        return;
    const int blocksX = (width + 3) / 4, blocksY = (height + 3) / 4;
    const int destinationBlocks = (destinationWidth + 3) / 4;
    const int written = std::min(blocksX, destinationBlocks);
    for (int by = 0; by < blocksY; ++by)
    {
        // Both pointers are worked out anew for each row, because the inner loop may stop before
        // the end of a source or destination row.
        const uint8_t* in = source + size_t(by) * blocksX * 8;
        uint8_t* out = destination + size_t(by) * destinationBlocks * 16;
        for (int bx = 0; bx < written; ++bx, in += 8, out += 16)
        {
            // Both alpha endpoints become 255 and every index 7. With endpoints that are equal,
            // index 7 stands for 255, so the whole block is opaque.
            std::memset(out, 0xFF, 8);
            std::memcpy(out + 8, in, 8);
        }
    }
}

// ---- Pixel access ----

void SetImagePixel(const ImageReference& image, int x, int y, int wrapMode, const ColorRGBAf& colour)
{
    if (!image.HasPixels())
        return;
    // Tested before the address is computed, since GetBytesPerPixel is meant to be used here only
    // with the plain formats; the image stays unchanged.
    if (!CanWrite(image.GetFormat()))
    {
        ErrorString(kSetFormatError);
        return;
    }
    x = Wrap(x, image.GetWidth(), wrapMode);
    y = Wrap(y, image.GetHeight(), wrapMode);
    WritePixel(image.GetImageData() + size_t(y) * image.GetRowBytes() + size_t(x) * GetBytesPerPixel(image.GetFormat()),
               image.GetFormat(), colour);
}

ColorRGBA32 GetImagePixel(const uint8_t* pixels, int width, int height, int format, int wrapMode, int x, int y)
{
    const ColorRGBA32 white(255, 255, 255, 255);
    if (pixels == nullptr || width <= 0 || height <= 0)
        return white;
    x = Wrap(x, width, wrapMode);
    y = Wrap(y, height, wrapMode);
    if (IsDXT(format))
    {
        const int blocksPerRow = width < 4 ? 1 : width / 4;
        const int blockBytes = format == kTexFormatDXT1 ? 8 : 16;
        const uint8_t* block = pixels + size_t(x / 4 + (y / 4) * blocksPerRow) * blockBytes;
        // Holds one decoded block of 16 RGBA texels; it starts at zero in case the decoder leaves
        // some unwritten.
        uint8_t decoded[4 * 4 * 4] = {};
        if (!DecompressCompressedTexture(format, 4, 4, block, 4, 4, decoded))
            return white;
        // Picks the texel inside its block: for x = 5, y = 2 that is 2 * 4 + 1 = 9, at byte 36.
        const uint8_t* p = decoded + ((y % 4) * 4 + x % 4) * 4;
        return ColorRGBA32(p[0], p[1], p[2], p[3]);
    }
    // No row spacing is passed in, so the rows must follow each other at exactly width pixels.
    const uint8_t* p = pixels + (size_t(y) * width + x) * GetBytesPerPixel(format);
    switch (format)
    {
        case kTexFormatAlpha8:
            return ColorRGBA32(255, 255, 255, p[0]);
        case kTexFormatARGB4444:
        {
            const uint16_t v = Load16(p);
            return ColorRGBA32(uint8_t(((v >> 8) & 0xF) * 17), uint8_t(((v >> 4) & 0xF) * 16), uint8_t((v & 0xF) * 17),
                               uint8_t((v >> 12) * 16));
        }
        case kTexFormatRGB24:
            return ColorRGBA32(p[0], p[1], p[2], 255);
        case kTexFormatRGBA32:
            return ColorRGBA32(p[0], p[1], p[2], p[3]);
        case kTexFormatARGB32:
            return ColorRGBA32(p[1], p[2], p[3], p[0]);
        case kTexFormatBGRA32:
            return ColorRGBA32(p[2], p[1], p[0], p[3]);
        case kTexFormatRGB565:
            return FromRGB565(Load16(p));
        case kTexFormatRGBA4444:
        {
            const uint16_t v = Load16(p);
            return ColorRGBA32(uint8_t((v >> 12) * 16), uint8_t(((v >> 8) & 0xF) * 17), uint8_t(((v >> 4) & 0xF) * 16),
                               uint8_t((v & 0xF) * 17));
        }
        default:
            ErrorString(kGetFormatError);
            return white;
    }
}

bool GetImagePixels(const uint8_t* pixels, int width, int height, int format, int x, int y, int blockWidth,
                    int blockHeight, ColorRGBAf* colours)
{
    if (blockWidth <= 0 || blockHeight <= 0)
    {
        ErrorString("Width and height must be positive");
        return false;
    }
    // With positive block sizes an extent below 0 means x or y is below 0: those texts name it.
    std::string bounds;
    // Each failing test overwrites the text of the one before, so one message is logged, for the
    // last failure. In an image 8 high, x = -1 together with y = 6 and blockHeight = 4 reports
    // only "6 + 4 > 8".
    if (x < 0)
        bounds = FormatString("Texture rectangle is out of bounds (%d < 0)", x);
    if (y < 0)
        bounds = FormatString("Texture rectangle is out of bounds (%d < 0)", y);
    if (int64_t(x) + blockWidth > width)
        bounds = FormatString("Texture rectangle is out of bounds (%d + %d > %d)", x, blockWidth, width);
    if (int64_t(y) + blockHeight > height)
        bounds = FormatString("Texture rectangle is out of bounds (%d + %d > %d)", y, blockHeight, height);
    if (!bounds.empty())
    {
        ErrorString(bounds);
        return false;
    }
    // Missing pointers fail without a message, and only after the rectangle was found valid.
    if (pixels == nullptr || colours == nullptr)
        return false;
    // Must come before the CanRead test, which knows only the plain formats and would refuse DXT.
    if (IsDXT(format))
        return GetDXTPixels(pixels, width, format, x, y, blockWidth, blockHeight, colours);
    if (!CanRead(format))
    {
        ErrorString(kGetFormatError);
        return false;
    }
    const int bytes = GetBytesPerPixel(format);
    const size_t rowBytes = size_t(::GetRowBytes(width, format));
    for (int row = 0; row < blockHeight; ++row)
    {
        const uint8_t* p = pixels + size_t(y + row) * rowBytes + size_t(x) * bytes;
        // Colours are packed at blockWidth a row: with a block 3 wide, row 1 and column 2 go to
        // index 5. ReadPixel's answer can be ignored because CanRead has accepted the format.
        for (int column = 0; column < blockWidth; ++column, p += bytes)
            ReadPixel(p, format, colours[size_t(row) * blockWidth + column]);
    }
    return true;
}

bool SetImagePixels(uint8_t* pixels, int width, int height, int format, int x, int y, int blockWidth,
                    int blockHeight, int colourCount, const ColorRGBAf* colours)
{
    if (IsCompressedTextureFormat(format))
    {
        ErrorString(kSetFormatError);
        return false;
    }
    if (blockWidth <= 0 || blockHeight <= 0)
    {
        ErrorString("Width and height must be positive");
        return false;
    }
    // The product is formed in 64 bits, since 65536 x 65536 would overflow an int and let a short
    // array through. Surplus colours are ignored.
    if (int64_t(colourCount) < int64_t(blockWidth) * blockHeight)
    {
        ErrorString("Array size must be at least width*height");
        return false;
    }
    // Nothing is written until every test has passed, so a refused call leaves the pixels as they
    // were.
    if (x < 0 || y < 0 || int64_t(x) + blockWidth > width || int64_t(y) + blockHeight > height)
    {
        ErrorString("Texture rectangle is out of bounds");
        return false;
    }
    if (!CanWrite(format))
    {
        ErrorString(kSetFormatError);
        return false;
    }
    if (pixels == nullptr || colours == nullptr)
        return false;
    const int bytes = GetBytesPerPixel(format);
    const size_t rowBytes = size_t(::GetRowBytes(width, format));
    for (int row = 0; row < blockHeight; ++row)
    {
        uint8_t* p = pixels + size_t(y + row) * rowBytes + size_t(x) * bytes;
        for (int column = 0; column < blockWidth; ++column, p += bytes)
            WritePixel(p, format, colours[size_t(row) * blockWidth + column]);
    }
    return true;
}

// ---- Mip chains ----

void CreateMipMap(uint8_t* pixels, int width, int height, int depth, int format)
{
    // Level 0 is the input and the others are written behind it, so the buffer must have room for
    // the whole chain. For a 4 x 4 image with 4-byte pixels, the next levels start at byte 64 and
    // byte 80.
    if (pixels == nullptr || width <= 0 || height <= 0 || depth <= 0 || !IsImageViewFormat(format))
        return;
    const int levels = CalculateMipCount(width, height, depth);
    const size_t bytesPerPixel = size_t(GetBytesPerPixel(format));
    uint8_t* temporary = nullptr;
    uint8_t* level = pixels;
    for (int i = 1; i < levels; ++i)
    {
        // Halves each side, rounding down but not below 1, so a long image goes on shrinking in
        // one direction: 5 x 1, 2 x 1, 1 x 1.
        const int w = std::max(width / 2, 1), h = std::max(height / 2, 1), d = std::max(depth / 2, 1);
        const size_t previousSlice = size_t(width) * height * bytesPerPixel, slice = size_t(w) * h * bytesPerPixel;
        uint8_t* next = level + previousSlice * depth;
        if (depth == 1)
            ImageReference(w, h, GetRowBytes(w, format), format, next)
                .BlitImage(ImageReference(width, height, ::GetRowBytes(width, format), format, level), kBlitScaleBilinear);
        else
        {
            // The first pair of slices is the largest any later level needs.
            if (temporary == nullptr)
                temporary = static_cast<uint8_t*>(AllocateMemory(slice, kMemTempAlloc));
            // Holds the second slice of a pair after scaling, until it is averaged into the first,
            // which is scaled straight into its place in the next level.
            const ImageReference halved(w, h, GetRowBytes(w, format), format, temporary);
            // Each output slice k is made from slices 2k and 2k + 1. As depth is at least 2 here,
            // d is depth / 2 rounded down and 2k + 1 stays below depth.
            for (int k = 0; k < d; ++k)
            {
                uint8_t* out = next + slice * k;
                const ImageReference first(width, height, ::GetRowBytes(width, format), format, level + previousSlice * (2 * k));
                const ImageReference second(width, height, ::GetRowBytes(width, format), format,
                                            level + previousSlice * (2 * k + 1));
                ImageReference(w, h, GetRowBytes(w, format), format, out).BlitImage(first, kBlitScaleBilinear);
                halved.BlitImage(second, kBlitScaleBilinear);
                // The sum is formed as an int and cannot overflow a byte; the division rounds
                // down, so 255 and 254 give 254.
                for (size_t b = 0; b < slice; ++b)
                    out[b] = uint8_t((out[b] + temporary[b]) / 2);
            }
        }
        // The level just written becomes the source of the next one, together with its size.
        level = next;
        width = w;
        height = h;
        depth = d;
    }
    if (temporary != nullptr)
        FreeMemory(temporary, kMemTempAlloc);
}

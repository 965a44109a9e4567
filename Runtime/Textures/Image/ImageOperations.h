#pragma once
// Views over pixel memory and the CPU-side image routines on them: blits between any two plain formats,
// sub-views, flips, edge padding, mip chains, compressed block copies and single-pixel and block access.

#include "Runtime/Math/Color.h"
#include "Runtime/Textures/Image/Blitter.h"

#include <cstdint>

// A view over pixels it does not own. It keeps its pointer only for a non-null pointer, positive sizes and
// an image-view format (1-8, 13, 14); otherwise it has no pixels and every operation on it does nothing.
class ImageReference
{
public:
    ImageReference() = default;
    ImageReference(int width, int height, int rowBytes, int format, void* pixels);

    int GetFormat() const { return m_Format; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetRowBytes() const { return m_RowBytes; }
    uint8_t* GetImageData() const { return m_Image; }
    bool HasPixels() const { return m_Image != nullptr; }

    // Converts and, per the mode, scales source into this view (kBlitCopy: the overlapping top-left region).
    void BlitImage(const ImageReference& source, BlitMode mode) const;
    // The view of width x height pixels at (x, y), clipped to this one.
    ImageReference ClipImage(int x, int y, int width, int height) const;
    BlitSurface ToBlitSurface() const;

protected:
    int32_t m_Format = 0;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_RowBytes = 0;
    uint8_t* m_Image = nullptr;
};

// An image that owns its pixels: row bytes x height + 16 bytes, aligned to 16, under "NewDelete".
class Image : public ImageReference
{
public:
    Image() = default;
    Image(int width, int height, int format);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // New size and format. The buffer stays when the new layout needs as many bytes (or, unless exactSize,
    // no more); otherwise a new one replaces it and the contents are not kept.
    void ReformatImage(int width, int height, int format, bool exactSize);
    // A new buffer of the new layout holding source blitted with the mode. On this image itself with an
    // unchanged size and format it does nothing.
    void ReformatImageWithBlit(const ImageReference& source, int width, int height, int format, BlitMode mode);

private:
    void Allocate(int width, int height, int format);
    void Release();
};

// Places source at (x, y) in destination without scaling, clipped.
void BlitImageAt(const ImageReference& destination, int x, int y, const ImageReference& source);
void FlipImageY(const ImageReference& image);
// Extends the filled top-left usedWidth x usedHeight pixels to the view's edges by repeating the last
// used column and the last used row.
void PadImageBorder(const ImageReference& image, int usedWidth, int usedHeight);

// Copies rows of 4x4 blocks into a destination with other block counts; zeroFill clears the rest of each
// destination row and the rows below. Reads no byte past the source level as CalculateImageSize sizes it.
void CopyCompressedBlocks(int format, const uint8_t* source, int sourceWidth, int sourceHeight, uint8_t* destination,
                          int destinationWidth, int destinationHeight, bool zeroFill);
// Each 8-byte DXT1 block becomes a 16-byte DXT5 block: eight 0xFF alpha bytes, then the colour block.
void ExpandDXT1ToDXT5Blocks(const uint8_t* source, int width, int height, uint8_t* destination, int destinationWidth);

// Wrap modes of single-pixel access: 0 repeats, anything else clamps.
enum { kImageWrapRepeat = 0, kImageWrapClamp = 1 };

void SetImagePixel(const ImageReference& image, int x, int y, int wrapMode, const ColorRGBAf& colour);
ColorRGBA32 GetImagePixel(const uint8_t* pixels, int width, int height, int format, int wrapMode, int x, int y);
// The blockWidth x blockHeight rectangle at (x, y), rows from y up; true when filled.
bool GetImagePixels(const uint8_t* pixels, int width, int height, int format, int x, int y, int blockWidth,
                    int blockHeight, ColorRGBAf* colours);
bool SetImagePixels(uint8_t* pixels, int width, int height, int format, int x, int y, int blockWidth,
                    int blockHeight, int colourCount, const ColorRGBAf* colours);
// Fills the levels after the first of a chain laid out level after level (each level depth slices).
void CreateMipMap(uint8_t* pixels, int width, int height, int depth, int format);

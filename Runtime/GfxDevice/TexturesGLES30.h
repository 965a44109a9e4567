#pragma once
// Texture upload of the OpenGL ES 3.0 device: the GL form of each texture format code, the path each code
// takes (unchanged, converted with the blitter, compressed, or decompressed in software), and the 2D,
// sub-image, cube and 3D uploads with their memory registration.

#include "Runtime/GfxDevice/GLESFunctions.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Textures/Image/TextureFormat.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Nerra
{
    enum TextureUploadKindGLES30 : int32_t
    {
        kUploadKindNone = 0,        // no upload path: GL gets zeros and rejects it
        kUploadKindPlain = 1,       // the data as it is
        kUploadKindConverted = 2,   // blitted into convertTo first
        kUploadKindCompressed = 3,  // compressed when the device takes the code, else decompressed
    };

    struct TextureFormatGLES30
    {
        int32_t kind;
        GLenum internalFormat;
        GLenum srgbInternalFormat;  // 0 when there is none
        GLenum format;
        GLenum type;
        int convertTo;              // a texture format code
    };

    // One row per texture format code.
    extern const TextureFormatGLES30 TextureFormatTableGLES30[kTexFormatCodeCount];
    // The row of a code; all zero outside the table.
    const TextureFormatGLES30& GetTextureFormatGLES30(int format);
    // The row's sRGB internal format when srgb is asked and the row has one, else its internal format.
    GLenum ChooseInternalFormatGLES30(const TextureFormatGLES30& row, bool srgb);

    // Scratch memory of one upload call, reused by every level and face of it.
    typedef std::vector<uint8_t> TextureUploadScratchGLES30;

    // The level uploaders: level l is max(width >> l, 1) x max(height >> l, 1), the source advancing by
    // its CalculateImageSize in the source code. Each returns the device bytes it counted.
    size_t UploadPlainLevels(GLenum target, int format, bool srgb, int width, int height, int levels,
                             const uint8_t* data, TextureUploadScratchGLES30& scratch);
    size_t UploadConvertedLevels(GLenum target, int format, int targetFormat, bool srgb, int width, int height,
                                 int levels, const uint8_t* data, TextureUploadScratchGLES30& scratch);
    size_t UploadCompressedLevels(GLenum target, int format, bool srgb, int width, int height, int levels,
                                  const uint8_t* data);
    size_t UploadDecompressedLevels(GLenum target, int format, bool srgb, int width, int height, int levels,
                                    const uint8_t* data, TextureUploadScratchGLES30& scratch);

    void UploadTexture2DGLES30(TextureID texture, int dimension, const uint8_t* data, int width, int height,
                               int format, int mipCount, int skipMipLevels, int colorSpace);
    void UploadTextureSubData2DGLES30(TextureID texture, const uint8_t* data, int mipLevel, int x, int y, int width,
                                      int height, int format);
    void UploadTextureCubeGLES30(TextureID texture, const uint8_t* data, int faceDataSize, int faceSize, int format,
                                 int mipCount, int colorSpace);
    void UploadTexture3DGLES30(TextureID texture, const uint8_t* data, int width, int height, int depth, int format,
                               int mipCount);
}

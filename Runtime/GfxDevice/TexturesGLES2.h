#pragma once
// Texture upload and read-back of the OpenGL ES 2.0 device: the GL form of each texture format, the
// fallbacks the GPU cannot take (software decompression and the pixel blitter), 2D, sub-image and cube
// uploads, and reading a rectangle of the current target into an image.

#include "Runtime/GfxDevice/GLESFunctions.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class ImageReference;

namespace Nerra
{
    struct TextureFormatGL
    {
        GLint linearFormat;
        GLint srgbFormat;
        GLint type;
        int fallback;
    };
    // The row of a texture format code; all zero past the codes.
    const TextureFormatGL& GetTextureFormatGL(int format);

    // The format that goes to GL for a source format, and whether it goes compressed or is decompressed.
    int ChooseUploadFormatGLES2(int format, bool& uploadCompressed, bool& decompress);
    // The GL internal format of a compressed level and its byte size.
    void GetCompressedFormatAndSizeGLES2(int format, bool srgb, int width, int height, GLint& glFormat, int& size);

    void UploadTexture2DGLES2(TextureID texture, int dimension, const uint8_t* data, int width, int height,
                              int format, int mipCount, uint32_t uploadFlags, int skipMipLevels, int colorSpace);
    void UploadTextureSubData2DGLES2(TextureID texture, const uint8_t* data, int mipLevel, int x, int y, int width,
                                     int height, int format, int colorSpace);
    void UploadTextureCubeGLES2(TextureID texture, const uint8_t* data, int faceDataSize, int size, int format,
                                int mipCount, uint32_t uploadFlags, int colorSpace);
    // A compressed level as whole 4x4 blocks (CalculateWholeBlockImageSize bytes), as GL and the decoders read
    // it: the data itself when its stored size holds them, else a copy in scratch with the missing bytes zero.
    const uint8_t* WholeBlockLevel(int format, int width, int height, const uint8_t* data,
                                   std::vector<uint8_t>& scratch);
    // A, R, G, B 32-bit floats (code 6, 16 bytes a pixel) into R, G, B, A half floats (8 bytes a pixel).
    void ConvertARGBFloatToHalfRGBA(const uint8_t* source, size_t pixels, uint8_t* destination);
    // Code 2 keeps alpha in bits 12-15 above R, G, B; GL's 4_4_4_4 type reads R, G, B, A from the top down:
    // each 16-bit pixel rotated by one nibble (same size, so source and destination may be the same).
    void ConvertARGB4444ToRGBA4444(const uint8_t* source, size_t pixels, uint8_t* destination);
    bool ReadbackImageGLES2(ImageReference& image, int left, int bottom, int width, int height, int destX, int destY);
}

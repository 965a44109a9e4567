// Image data as it arrives from files and scripts: bytes a script hands to Texture2D.LoadImage (JPEG or PNG,
// else the placeholder), PVRTC and ETC2 texture data decoded in software, and block reads of texture pixels.
// The first byte chooses the reader (its value modulo 4) and, for LoadImage, the texture's settings.
#include "Runtime/Textures/Image/ImageFiles.h"
#include "Runtime/Textures/Image/DecompressTexture.h"
#include "Runtime/Textures/Image/ImageOperations.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tests/Common/ObjectModelTestSupport.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
    // Reads only the size a file declares: the decoders ask before they allocate anything.
    class DeclaredSize : public ImageFileTarget
    {
    public:
        bool AcceptsSize(int w, int h) const override
        {
            width = w;
            height = h;
            return false;
        }
        bool Prepare(int, int, int, ImageReference&) override { return false; }
        mutable int width = 0, height = 0;
    };

    // As a script loads bytes into a texture it made: the texture takes the image's size and format, or the
    // 8 x 8 placeholder when the bytes are no image it can take (sizes above 10000 among them).
    void LoadImageBytes(const uint8_t* data, size_t size, int flags)
    {
        // Images within the limit that would take hundreds of megabytes are left out.
        DeclaredSize declared;
        if (!DecodeJPEG(data, size, declared))
            DecodePNG(data, size, declared);
        if (uint32_t(declared.width) <= Texture2D::kMaxTextureSize &&
            uint32_t(declared.height) <= Texture2D::kMaxTextureSize &&
            uint64_t(declared.width) * uint64_t(declared.height) > (uint64_t(1) << 22))
            return;

        NerraTest::EnsureObjectModel();
        NerraTest::ObjectPtr<Texture2D> texture(NerraTest::NewObject<Texture2D>());
        texture->Reset();
        if (!texture->InitTexture(2, 2, (flags & 1) ? kTexFormatRGB24 : kTexFormatARGB32,
                                  (flags & 2) ? Texture2D::kMipmapMask : 0, 1, 0))
            __builtin_trap();
        const bool markNonReadable = (flags & 4) != 0;
        const bool decoded = texture->LoadImage(data, size, false, markNonReadable);
        const int width = texture->GetDataWidth(), height = texture->GetDataHeight();
        if (decoded)
        {
            if (width <= 0 || height <= 0 || uint32_t(width) > Texture2D::kMaxTextureSize ||
                uint32_t(height) > Texture2D::kMaxTextureSize)
                __builtin_trap();
            const int format = texture->GetTextureFormat();
            if (format != kTexFormatRGB24 && format != kTexFormatARGB32)
                __builtin_trap();
        }
        else if (width != 8 || height != 8 || texture->GetTextureFormat() != kTexFormatRGB24)
            __builtin_trap();
        if (!markNonReadable && texture->GetRawImageData() == nullptr)
            __builtin_trap();
    }

    // Two bytes of size, one of format; the texture data is exactly as long as the blocks of that size.
    void DecodePVRTC(const uint8_t* data, size_t size)
    {
        if (size < 3)
            return;
        const int format = kTexFormatPVRTC_RGB2 + data[0] % 4;
        const int width = 1 + data[1] % 64, height = 1 + data[2] % 64;
        const bool twoBits = format <= kTexFormatPVRTC_RGBA2;
        const int blocksX = std::max(2, width / (twoBits ? 8 : 4)), blocksY = std::max(2, height / 4);
        std::vector<uint8_t> blocks(size_t(blocksX) * blocksY * 8, 0);
        for (size_t i = 3; i < size && i - 3 < blocks.size(); ++i)
            blocks[i - 3] = data[i];
        const int rowLength = width + data[0] / 4 % 3;
        std::vector<uint8_t> pixels(size_t(rowLength) * height * 4, 0);
        DecompressCompressedTexture(format, width, height, blocks.data(), rowLength, height, pixels.data());
    }

    // Two bytes of size and two of destination size; the level is exactly as long as its size rule says.
    void DecodeETC2(const uint8_t* data, size_t size)
    {
        if (size < 5)
            return;
        const int format = kTexFormatETC2_RGB + data[0] % 3;
        const int width = 1 + data[1] % 40, height = 1 + data[2] % 40;
        const int destinationWidth = 1 + data[3] % 48, destinationHeight = 1 + data[4] % 48;
        std::vector<uint8_t> level(size_t(CalculateImageSize(width, height, format)), 0);
        for (size_t i = 5; i < size && i - 5 < level.size(); ++i)
            level[i - 5] = data[i];
        std::vector<uint8_t> pixels(size_t(destinationWidth) * destinationHeight * 4, 0);
        if (!DecompressCompressedTexture(format, width, height, level.data(), destinationWidth, destinationHeight,
                                         pixels.data()))
            __builtin_trap();
    }

    // Block reads of any format and rectangle over pixels sized as the format's level.
    void ReadPixels(const uint8_t* data, size_t size)
    {
        if (size < 7)
            return;
        const int format = data[0] % 64;
        const int width = 1 + data[1] % 32, height = 1 + data[2] % 32;
        const int x = int(data[3] % 40) - 4, y = int(data[4] % 40) - 4;
        const int blockWidth = int(data[5] % 40) - 2, blockHeight = int(data[6] % 40) - 2;
        std::vector<uint8_t> pixels(size_t(std::max(CalculateImageSize(width, height, format), 1)), 0);
        for (size_t i = 7; i < size && i - 7 < pixels.size(); ++i)
            pixels[i - 7] = data[i];
        std::vector<ColorRGBAf> colours(size_t(std::max(blockWidth, 0)) * size_t(std::max(blockHeight, 0)));
        GetImagePixels(pixels.data(), width, height, format, x, y, blockWidth, blockHeight, colours.data());
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    switch (data[0] % 4)
    {
        case 0:
            LoadImageBytes(data + 1, size - 1, data[0] / 4);
            break;
        case 1:
            DecodePVRTC(data + 1, size - 1);
            break;
        case 2:
            DecodeETC2(data + 1, size - 1);
            break;
        default:
            ReadPixels(data + 1, size - 1);
            break;
    }
    return 0;
}

// Image data as it arrives from files: PNG files, PVRTC and ETC2 texture data decoded in software, block
// reads of texture pixels, and downloaded bytes loaded into a texture (JPEG, then PNG, else the
// placeholder). The first byte chooses the reader.
#include "Runtime/Graphics/ImagePNG.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Image/DecompressTexture.h"
#include "Runtime/Textures/Image/ImageOperations.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
    uint32_t BigEndian(const uint8_t* at)
    {
        return uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | at[3];
    }

    void ReadPNG(const uint8_t* data, size_t size)
    {
        // Images the reader would legitimately allocate gigabytes for are left out.
        if (size >= 24 && std::memcmp(data + 12, "IHDR", 4) == 0 &&
            uint64_t(BigEndian(data + 16)) * BigEndian(data + 20) > (uint64_t(1) << 22))
            return;
        std::vector<uint8_t> rgba;
        int width = -1, height = -1;
        std::string error;
        if (Nerra::ReadPNGMemory(data, size, rgba, width, height, error))
        {
            if (width <= 0 || height <= 0 || rgba.size() != size_t(width) * size_t(height) * 4)
                __builtin_trap();
        }
        else if (error.empty())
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

    // One texture for every input, as a texture reloaded with new downloads is: the result is always a
    // readable image within the size limit, the 8 x 8 placeholder when nothing decoded.
    void LoadIntoTexture(const uint8_t* data, size_t size)
    {
        static Texture2D* texture = new Texture2D(kMemBaseObject);
        if (!texture->LoadImage(size ? data : nullptr, size, false, false))
            __builtin_trap();
        const int width = texture->GetDataWidth(), height = texture->GetDataHeight();
        if (texture->GetRawImageData() == nullptr || width <= 0 || height <= 0 ||
            uint32_t(width) > Texture2D::kMaxTextureSize || uint32_t(height) > Texture2D::kMaxTextureSize)
            __builtin_trap();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    switch (data[0] % 8)
    {
        case 0:
            ReadPNG(data + 1, size - 1);
            break;
        case 1:
            DecodePVRTC(data + 1, size - 1);
            break;
        case 2:
            DecodeETC2(data + 1, size - 1);
            break;
        case 3:
            ReadPixels(data + 1, size - 1);
            break;
        default:
            LoadIntoTexture(data + 1, size - 1);
            break;
    }
    return 0;
}

/*
 * Keeps a volume's texels in one CPU block, all mip levels back to back, and copies that block to
 * the device. The block comes from InitTexture or, for texels read from a file, from
 * AllocateImageBlock followed by AdoptReadImageData; both ways in drop the old block and the old
 * device texture. SetPixels and RebuildMipMap change the CPU block alone, and a later Apply or
 * UploadTexture sends it. VolumeLevelsSize supplies the block size, the level offsets and the
 * check on read data, so the three agree on the layout.
 */
#include "Runtime/Textures/Texture3D.h"

#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Textures/Image/ImageOperations.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Utilities/Log.h"

#include <algorithm>
#include <cstring>
#include <limits>

NERRA_IMPLEMENT_OBJECT_TRANSFERS(Texture3D, "Texture3D")

namespace
{
    constexpr uint32_t kMaxVolumeFormat = kTexFormatLuminanceAlpha16;

    // Bytes of the first levelCount levels, or -1 above what 32-bit sizes hold.
    int64_t VolumeLevelsSize(int width, int height, int depth, int format, int levelCount)
    {
        int64_t size = 0;
        for (int level = 0; level < levelCount; ++level)
        {
            // Each size halves per level and stops at 1, so 8 x 2 x 1 continues as 4 x 1 x 1 and 2
            // x 1 x 1. At 4 bytes per texel these three levels take 64 + 16 + 8 = 88 bytes.
            size += int64_t(GetBytesPerPixel(format)) * std::max(width >> level, 1) * std::max(height >> level, 1) *
                    std::max(depth >> level, 1);
            // Tested after each level, in 64 bits. 1024 x 1024 x 1024 at 2 bytes per texel is
            // 2^31, one above the limit, and gives -1.
            if (size > std::numeric_limits<int32_t>::max())
                return -1;
        }
        return size;
    }
}

Texture3D::Texture3D(MemoryLabel label) : Texture(label) {}

Texture3D::~Texture3D()
{
    FreeData();
    DeleteGfxTexture();
}

uint8_t* Texture3D::AllocateImageBlock(size_t bytes)
{
    // Uses the label that FreeData frees with, so a block handed to AdoptReadImageData has to come
    // from here.
    return static_cast<uint8_t*>(AllocateMemory(bytes, kMemTexture, 32, "", __LINE__));
}

void Texture3D::FreeData()
{
    if (m_Data != nullptr)
        FreeMemory(m_Data, kMemTexture);
    m_Data = nullptr;
}

void Texture3D::DeleteGfxTexture()
{
    // Skipped when nothing was uploaded or the device is gone. The flag is cleared either way, so
    // the next UploadTexture counts as a first upload.
    if (m_TextureUploaded && Nerra::IsGfxDevice())
        Nerra::GetGfxDevice().DeleteTexture(m_TexID);
    m_TextureUploaded = false;
}

bool Texture3D::ReleaseNativeResources()
{
    DeleteGfxTexture();
    return Texture::ReleaseNativeResources();
}

void Texture3D::Reset()
{
    Texture::Reset();
    m_TextureSettings.Reset();
}

int Texture3D::CountMipmaps() const
{
    return m_MipMap ? CalculateMipCount(m_Width, m_Height, m_Depth) : 1;
}

size_t Texture3D::LevelOffset(int level) const
{
    // The bytes of all levels before this one: 0 for level 0, and 16384 for level 1 of a 16 x 16 x
    // 16 texture at 4 bytes per texel.
    return size_t(VolumeLevelsSize(m_Width, m_Height, m_Depth, int(m_Format), level));
}

bool Texture3D::InitTexture(int width, int height, int depth, int format, bool mipMap)
{
    // The checks and the allocation come before the first field changes, so a refused call leaves
    // the old texture as it was.
    if (!IsPowerOfTwoSize(uint32_t(width)) || !IsPowerOfTwoSize(uint32_t(height)) || !IsPowerOfTwoSize(uint32_t(depth)))
    {
        ErrorStringObject("Texture3D has non-power of two size", GetInstanceID());
        return false;
    }
    // The cast turns a negative format into a huge number, so one comparison covers both ends of
    // the range.
    if (uint32_t(format) > kMaxVolumeFormat || !IsValidTextureFormat(format))
    {
        ErrorStringObject("Invalid texture format for Texture3D", GetInstanceID());
        return false;
    }
    if (uint32_t(width) > kMaxSize || uint32_t(height) > kMaxSize || uint32_t(depth) > kMaxSize)
    {
        ErrorStringObject("Texture3D has out of range width / height / depth", GetInstanceID());
        return false;
    }
    const int levels = mipMap ? CalculateMipCount(width, height, depth) : 1;
    const int64_t size = VolumeLevelsSize(width, height, depth, format, levels);
    if (size < 0)
        return false;
    // One texel more than the levels need is allocated; m_DataSize leaves it out.
    const size_t bytes = size_t(size) + size_t(GetBytesPerPixel(format));
    uint8_t* data = AllocateImageBlock(bytes);
    if (data == nullptr)
        return false;
    memset(data, 0xCD, bytes);

    m_Width = width;
    m_Height = height;
    m_Depth = depth;
    m_Format = uint32_t(format);
    m_MipMap = mipMap;
    FreeData();
    DeleteGfxTexture();
    m_Data = data;
    m_DataSize = uint32_t(size);
    m_TexelSizeX = width > 0 ? 1.0f / float(width) : 1.0f;
    m_TexelSizeY = height > 0 ? 1.0f / float(height) : 1.0f;
    return true;
}

// Takes ownership of data, also when the block is refused, in which case it is freed here. The
// size, format and mip fields must already be read, because the texel sizes and the check are
// worked out from them.
void Texture3D::AdoptReadImageData(uint8_t* data, int32_t count)
{
    const uint32_t byteCount = uint32_t(count);
    FreeData();
    DeleteGfxTexture();
    m_Data = data;
    m_DataSize = byteCount;
    m_TexelSizeX = m_Width > 0 ? 1.0f / float(m_Width) : 1.0f;
    m_TexelSizeY = m_Height > 0 ? 1.0f / float(m_Height) : 1.0f;
    if (byteCount == 0)
        return;
    const bool fieldsValid = IsPowerOfTwoSize(uint32_t(m_Width)) && IsPowerOfTwoSize(uint32_t(m_Height)) &&
                             IsPowerOfTwoSize(uint32_t(m_Depth)) && m_Format <= kMaxVolumeFormat &&
                             IsValidTextureFormat(int(m_Format)) && uint32_t(m_Width) <= kMaxSize &&
                             uint32_t(m_Height) <= kMaxSize && uint32_t(m_Depth) <= kMaxSize;
    // A block longer than needed is accepted; a shorter one is refused, and so are fields
    // InitTexture would not take. The size is computed only once the fields have passed.
    const int64_t needed = fieldsValid ? VolumeLevelsSize(m_Width, m_Height, m_Depth, int(m_Format), CountMipmaps()) : -1;
    if (needed >= 0 && needed <= int64_t(byteCount))
        return;
    ErrorStringObject(FormatString("Texture3D '%s' has image data that does not fit its size and format; its texels "
                                   "are not kept", GetName()),
                      GetInstanceID());
    FreeData();
    m_DataSize = 0;
}

void Texture3D::AwakeAfterLoad(int awakeMode)
{
    Texture::AwakeAfterLoad(awakeMode);
    if ((awakeMode == 0 || awakeMode == 4) && m_Data == nullptr)
        return;
    UploadTexture(false);
}

bool Texture3D::ExtractImage(ImageReference& destination, int) const
{
    if (m_Data == nullptr)
        return false;
    // Slices follow each other from the start of the block, so an image of one slice's size laid
    // over m_Data covers the first.
    const ImageReference slice(m_Width, m_Height, GetRowBytes(m_Width, int(m_Format)), int(m_Format), m_Data);
    destination.BlitImage(slice, kBlitScaleBilinear);
    return true;
}

bool Texture3D::UploadTexture(bool dontUseSubImage)
{
    if (!Nerra::GetGraphicsCaps().has3DTexture || m_Data == nullptr || !Nerra::IsGfxDevice())
        return false;
    // Flag 1 goes with a first or a forced upload, 0 with an update of a texture already on the
    // device.
    const uint32_t flags = (dontUseSubImage || !m_TextureUploaded) ? 1u : 0u;
    Nerra::GetGfxDevice().UploadTexture3D(m_TexID, m_Data, int(m_DataSize), m_Width, m_Height, m_Depth, int(m_Format),
                                          CountMipmaps(), flags);
    ApplySettings();
    m_TextureUploaded = true;
    return true;
}

void Texture3D::UnloadFromGfxDevice(bool)
{
    // Only the device texture goes; m_Data stays, so UploadToGfxDevice can send it again.
    DeleteGfxTexture();
}

void Texture3D::UploadToGfxDevice()
{
    UploadTexture(true);
}

void Texture3D::SetPixels(int colourCount, const ColorRGBAf* colours, int mipLevel)
{
    if (colourCount == 0 || colours == nullptr)
        return;
    if (m_Data == nullptr)
    {
        ErrorStringObject("Texture has no data", GetInstanceID());
        return;
    }
    if (mipLevel < 0 || mipLevel >= CountMipmaps())
    {
        ErrorStringObject("Invalid mip level", GetInstanceID());
        return;
    }
    const int width = std::max(m_Width >> mipLevel, 1);
    // Slices count as further rows: level 1 of a 16 x 16 x 16 texture is 8 wide and 8 x 8 = 64
    // rows high.
    const int rows = std::max(m_Height >> mipLevel, 1) * std::max(m_Depth >> mipLevel, 1);
    SetImagePixels(m_Data + LevelOffset(mipLevel), width, rows, int(m_Format), 0, 0, width, rows, colourCount, colours);
}

void Texture3D::RebuildMipMap()
{
    if (!m_MipMap || m_Data == nullptr)
        return;
    if (IsCompressedTextureFormat(int(m_Format)))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    CreateMipMap(m_Data, m_Width, m_Height, m_Depth, int(m_Format));
}

void Texture3D::Apply(bool updateMipmaps)
{
    // The levels are rebuilt first because the upload sends the whole chain.
    if (updateMipmaps)
        RebuildMipMap();
    UploadTexture(false);
}

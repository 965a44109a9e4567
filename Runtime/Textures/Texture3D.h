#pragma once
// A volume texture: width x height x depth texels of one uncompressed format, optionally with a mip chain
// in which all three sizes halve. Uploaded only to devices with 3D textures; it always keeps its copy.

#include "Runtime/Math/Color.h"
#include "Runtime/Textures/Texture.h"

#include <cstdint>

class Texture3D : public Texture
{
public:
    static constexpr int kClassID = ClassID::Texture3D;
    static constexpr uint32_t kMaxSize = 1024;

    explicit Texture3D(MemoryLabel label);
    ~Texture3D() override;

    bool ReleaseNativeResources() override;
    void AwakeAfterLoad(int awakeMode) override;
    void Reset() override;
    int GetRuntimeMemorySize() const override { return int(m_DataSize); }
    int GetClassID() const override { return kClassID; }

    int GetDimension() const override { return Nerra::kTexDim3D; }
    // The first slice of level 0.
    bool ExtractImage(ImageReference& destination, int imageIndex) const override;
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    bool HasMipMap() const override { return m_MipMap; }
    int CountMipmaps() const override;
    void UnloadFromGfxDevice(bool forceUnloadAll) override;
    void UploadToGfxDevice() override;

    bool InitTexture(int width, int height, int depth, int format, bool mipMap);
    bool UploadTexture(bool dontUseSubImage);
    // Writes a whole level, seen as width x (height x depth) texels.
    void SetPixels(int colourCount, const ColorRGBAf* colours, int mipLevel);
    void Apply(bool updateMipmaps);
    void RebuildMipMap();

    int GetDepth() const { return m_Depth; }
    int GetFormat() const { return int(m_Format); }
    uint32_t GetDataSize() const { return m_DataSize; }
    const uint8_t* GetData() const { return m_Data; }
    bool IsUploaded() const { return m_TextureUploaded; }
    // Byte offset of a level.
    size_t LevelOffset(int level) const;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    NERRA_DECLARE_OBJECT_TRANSFERS

    // The read side of the image data (TransferImageData): a block read from a file is kept when it holds
    // the levels the fields describe.
    uint8_t* AllocateImageBlock(size_t bytes);
    void AdoptReadImageData(uint8_t* data, int32_t byteCount);

private:
    void DeleteGfxTexture();
    void FreeData();

    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_Depth = 0;
    uint32_t m_Format = 5;
    uint8_t* m_Data = nullptr;
    uint32_t m_DataSize = 0;
    bool m_MipMap = false;
    bool m_TextureUploaded = false;
};

template<class TransferFunction>
void Texture3D::Transfer(TransferFunction& transfer)
{
    Texture::Transfer(transfer);
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else
    {
        transfer.Transfer(m_Width, "m_Width", 16);
        transfer.Transfer(m_Height, "m_Height", 16);
        transfer.Transfer(m_Depth, "m_Depth", 16);
        transfer.Transfer(m_Format, "m_Format", 16);
        transfer.Transfer(m_MipMap, "m_MipMap", 16);
        transfer.Align();
        transfer.Transfer(m_DataSize, "m_DataSize", 16);
        transfer.Transfer(m_TextureSettings, "m_TextureSettings", 0);
        TransferImageData(transfer, *this, m_Data, m_Data ? int32_t(m_DataSize) : 0);
    }
}

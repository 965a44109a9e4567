/*
 * Holds what is saved about an output apart from what is known only at run time. Transfer handles
 * the saved part: the material reference, the IDs, the format choice and the baked pixels. The
 * upload state, the flags and m_LastUpload describe the device side and start empty in each new
 * object. The size and mipmap queries answer from m_LastUpload, so they follow the last baked or
 * generated upload and not the saved parameters. After a load, UpdateFormat must run before
 * m_TextureFormat matches the saved m_Format.
 */
#pragma once
// The 2D texture that receives one output of a procedural material: a one-pixel placeholder first, then
// its baked pixels, then the images the processing system generates.

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Textures/Procedural/ProceduralTypes.h"
#include "Runtime/Textures/Texture.h"

#include <cstdint>

class ProceduralMaterial;

// One generated output: pixels of procedural memory in the texture's own format.
struct SubstanceImage
{
    // Holds all the levels one after another, largest first, since the upload passes a single
    // pointer and one total size. The texture reads from it and does not free it.
    uint8_t* pixels = nullptr;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t mipCount = 0;   // 0: computed from the size
};

// Describes a pixel layout, both for the baked buffer and for the last upload. A width of 0 stands
// for no image.
struct TextureParameters
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t mipLevels = 0;
    int32_t textureFormat = 60;

    static const char* GetTypeString() { return "TextureParameters"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(width, "width");
        transfer.Transfer(height, "height");
        transfer.Transfer(mipLevels, "mipLevels");
        transfer.Transfer(textureFormat, "textureFormat");
    }
    // All four fields must match for a generated image to reuse the device texture, so a change in
    // mip count alone re-creates it.
    friend bool operator==(const TextureParameters&, const TextureParameters&) = default;
};

class ProceduralTexture : public Texture
{
public:
    static constexpr int kClassID = ClassID::ProceduralTexture;
    static constexpr const char* kClassName = "ProceduralTexture";
    // Bits of m_TextureFlags. kHasDeviceTexture is set by each upload and cleared by Unload;
    // kRebindSlots is set on a copy and cleared by its first rebind.
    enum : uint32_t { kHasDeviceTexture = 0x2, kRebindSlots = 0x4 };
    // What the device texture currently shows. Unload goes back to kNothing, which lets
    // AwakeAfterLoad upload again.
    enum UploadState : int32_t { kNothing = 0, kPlaceholder = 1, kBaked = 3, kGenerated = 4 };

    explicit ProceduralTexture(MemoryLabel label);
    ~ProceduralTexture() override;

    int GetClassID() const override { return kClassID; }
    void AwakeAfterLoad(int awakeMode) override;
    // Works out the device format from the freshly read m_Format before the texture is used.
    void PostLoadPrepare() override { UpdateFormat(); }
    bool UnusedBooleanQuery() const override { return false; }
    int GetDimension() const override { return Nerra::kTexDim2D; }
    bool ExtractImage(ImageReference&, int) const override { return false; }
    // Stays 0 until a baked or generated image is uploaded; a placeholder does not count.
    int GetDataWidth() const override { return m_LastUpload.width; }
    int GetDataHeight() const override { return m_LastUpload.height; }
    bool HasMipMap() const override { return m_LastUpload.mipLevels != 1; }
    int CountMipmaps() const override { return m_LastUpload.mipLevels; }
    void UnloadFromGfxDevice(bool) override { Unload(); }
    void UploadToGfxDevice() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    NERRA_DECLARE_OBJECT_TRANSFERS

    void Unload();
    void UploadPlaceholder();
    void UploadBakedData();
    void UploadGeneratedImage(SubstanceImage& image);
    void UpdateFormat();
    ProceduralMaterial* ResolveMaterial();
    ProceduralTexture* CreateCopy(ProceduralMaterial* material) const;
    void RebindMaterialSlots();

    ProceduralMaterial* GetMaterial() const { return m_Material; }
    void SetMaterial(ProceduralMaterial* material);
    int GetFormat() const { return m_Format; }
    void SetFormat(int format) { m_Format = format; UpdateFormat(); }
    int GetTextureFormat() const { return m_TextureFormat; }
    // Both IDs share one 64-bit value, linked ID in the low half and package ID in the high half.
    // 0x0000000A00000005 gives linked ID 5 and package ID 10.
    uint32_t GetLinkedUID() const { return uint32_t(m_SubstanceTextureUID); }
    uint32_t GetPackageUID() const { return uint32_t(m_SubstanceTextureUID >> 32); }
    // The mask must be 64 bits wide so that the package half survives.
    void SetLinkedUID(uint32_t uid) { m_SubstanceTextureUID = (m_SubstanceTextureUID & ~0xFFFFFFFFull) | uid; }
    void SetPackageUID(uint32_t uid)
    {
        // The cast comes before the shift because shifting a 32-bit value by 32 is undefined.
        m_SubstanceTextureUID = (uint64_t(uid) << 32) | (m_SubstanceTextureUID & 0xFFFFFFFFull);
    }
    uint32_t GetAlphaLinkedUID() const { return uint32_t(m_AlphaSourceUID); }
    uint32_t GetAlphaPackageUID() const { return uint32_t(m_AlphaSourceUID >> 32); }
    void SetAlphaLinkedUID(uint32_t uid) { m_AlphaSourceUID = (m_AlphaSourceUID & ~0xFFFFFFFFull) | uid; }
    void SetAlphaPackageUID(uint32_t uid) { m_AlphaSourceUID = (uint64_t(uid) << 32) | (m_AlphaSourceUID & 0xFFFFFFFFull); }
    uint32_t GetPreShuffleUID() const { return m_PreShuffleUID; }
    void SetPreShuffleUID(uint32_t uid) { m_PreShuffleUID = uid; }
    int GetOutputType() const { return m_Type; }
    void SetOutputType(int type) { m_Type = type; }
    int GetAlphaSource() const { return m_AlphaSource; }
    void SetAlphaSource(int source) { m_AlphaSource = source; }
    bool IsAlphaSourceGrayscale() const { return m_AlphaSourceIsGrayscale; }
    void SetAlphaSourceGrayscale(bool grayscale) { m_AlphaSourceIsGrayscale = grayscale; }
    int GetMipmaps() const { return m_Mipmaps; }
    void SetMipmaps(int mipmaps) { m_Mipmaps = mipmaps; }
    uint32_t GetTextureFlags() const { return m_TextureFlags; }
    int GetUploadState() const { return m_UploadState; }
    const TextureParameters& GetLastUpload() const { return m_LastUpload; }
    // Forgets what is on the device so the next generated image re-creates it.
    void ForgetDeviceAllocation() { m_LastUpload = TextureParameters(); }
    const dynamic_array<uint8_t>& GetBakedData() const { return m_BakedData; }
    const TextureParameters& GetBakedParameters() const { return m_BakedParameters; }
    void SetBakedData(const uint8_t* data, size_t size, const TextureParameters& parameters);
    Nerra::TextureID GetReplacedTextureID() const { return m_ReplacedTexID; }

private:
    void UploadToDevice(const uint8_t* data, int size, int width, int height, int format, int mipCount,
                        uint32_t flags, int skip, int colorSpace);
    void ApplyUploadSettings(bool hasMipMap);

    // The saved link to the material, kept as an instance ID that can be looked up again at any
    // time.
    Procedural::Reference<ProceduralMaterial> m_SubstanceMaterial;
    // A cached, non-owning pointer. It can outlive the material, which is why the destructor looks
    // the ID up again.
    ProceduralMaterial* m_Material = nullptr;
    uint64_t m_SubstanceTextureUID = 0;
    uint32_t m_PreShuffleUID = 0;
    int32_t m_Type = 0;
    int32_t m_AlphaSource = 0;
    uint64_t m_AlphaSourceUID = 0;
    bool m_AlphaSourceIsGrayscale = true;
    int32_t m_Mipmaps = 0;
    uint32_t m_TextureFlags = 0;
    int32_t m_UploadState = kNothing;
    int32_t m_Format = 0;
    int32_t m_TextureFormat = 4;
    // The layout of the last baked or generated upload, compared with each new generated image.
    TextureParameters m_LastUpload;
    // Filled by loading, by SetBakedData or by the readable copy of a generated image, and emptied
    // once UploadBakedData has used it.
    dynamic_array<uint8_t> m_BakedData;
    TextureParameters m_BakedParameters;
    // Set only by CreateCopy: the ID of the original texture whose slots the copy takes over.
    Nerra::TextureID m_ReplacedTexID;
};

// The texture format of a procedural Format value.
int GetProceduralTextureFormat(int format);

// Reads or writes the saved fields, depending on the transfer type. The order of the calls and the
// name strings are part of the saved layout, so a change to either affects existing data.
template<class TransferFunction>
void ProceduralTexture::Transfer(TransferFunction& transfer)
{
    Texture::Transfer(transfer);
    transfer.Transfer(m_SubstanceMaterial, "m_SubstanceMaterial");
    // A remap pass only cares about object references, so it stops after the material. The else is
    // needed: without it the remaining transfers would still be compiled for that transfer type.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else
    {
        transfer.Transfer(m_SubstanceTextureUID, "m_SubstanceTextureUID");
        transfer.Transfer(m_Type, "Type");
        transfer.Transfer(m_AlphaSource, "AlphaSource");
        transfer.Transfer(m_AlphaSourceUID, "m_AlphaSourceUID");
        transfer.Transfer(m_AlphaSourceIsGrayscale, "AlphaSourceIsGrayscale");
        // The bool before this takes one byte, so the stream is aligned again before the next
        // integer.
        transfer.Align();
        transfer.Transfer(m_Mipmaps, "m_Mipmaps");
        transfer.Transfer(m_Format, "Format");
        transfer.Transfer(m_TextureSettings, "m_TextureSettings");
        transfer.Transfer(m_BakedData, "m_BakedData");
        // The byte array can have any length, so alignment is restored here as well.
        transfer.Align();
        transfer.Transfer(m_BakedParameters, "m_BakedParameters");
        // The saved name differs from the member: the usage mode is stored as "m_LightmapFormat".
        transfer.Transfer(m_UsageMode, "m_LightmapFormat");
        transfer.Transfer(m_ColorSpace, "m_ColorSpace");
        if constexpr (TransferFunction::IsReading())
        {
            // A stored 5 becomes 0 and so gives PVRTC RGBA, while 3 is kept and gives RGBA32. Only
            // m_Format changes here; m_TextureFormat follows in UpdateFormat.
            if (m_Format > 3)
                m_Format = 0;
        }
    }
}

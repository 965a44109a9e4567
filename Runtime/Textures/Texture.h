#pragma once
// The base of every texture kind: sampler settings, the device handle, usage mode and colour space, the
// UV scale and texel size shaders read, and the material slots that point at the texture. It also holds
// the process-wide texture settings that quality levels drive: the master texture limit and anisotropy.

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

class ImageReference;

namespace Prismal
{
    class TexEnv;
}

// Sampler settings; stored in files as "GLTextureSettings".
struct GLTextureSettings
{
    int32_t m_FilterMode = 1;   // 0 point, 1 bilinear, 2 trilinear
    int32_t m_Aniso = 1;        // 0: no anisotropy
    float m_MipBias = 0.0f;     // handed to the material slots, not to the device
    int32_t m_WrapMode = 0;     // 0 repeat, 1 clamp

    static const char* GetTypeString() { return "GLTextureSettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_FilterMode, "m_FilterMode");
        transfer.Transfer(m_Aniso, "m_Aniso");
        transfer.Transfer(m_MipBias, "m_MipBias");
        transfer.Transfer(m_WrapMode, "m_WrapMode");
    }

    void Reset() { *this = GLTextureSettings(); }
    // Filter mode into 0..2, wrap mode into 0..1.
    void CheckConsistency();
    // Sends the settings to the device with the effective anisotropy.
    void Apply(Nerra::TextureID texture, int dimension, bool hasMipMap, int colorSpace) const;
    // 1 for no anisotropy or point filtering, else the level clamped to the global limits.
    int EffectiveAnisotropy() const;
};

class Texture : public NamedObject
{
public:
    static constexpr int kClassID = ClassID::Texture;

    explicit Texture(MemoryLabel label);
    ~Texture() override;

    bool ReleaseNativeResources() override;
    void CheckConsistency() override;
    void Reset() override;
    bool UnusedBooleanQuery() const override { return true; }
    int GetClassID() const override { return kClassID; }

    virtual int GetDimension() const = 0;
    // One image of the texture, converted and scaled into the destination view.
    virtual bool ExtractImage(ImageReference& destination, int imageIndex) const = 0;
    virtual Nerra::TextureID GetTextureID() const { return m_TexID; }
    virtual int GetDataWidth() const = 0;
    virtual int GetDataHeight() const = 0;
    virtual bool SupportsNonPowerOfTwoSize() const { return false; }
    virtual int GetGLWidth() const { return GetDataWidth(); }
    virtual int GetGLHeight() const { return GetDataHeight(); }
    virtual bool HasMipMap() const = 0;
    virtual int CountMipmaps() const = 0;
    virtual void ApplySettings();
    virtual void UnloadFromGfxDevice(bool forceUnloadAll) = 0;
    virtual void UploadToGfxDevice() = 0;

    // Each stores the value only when it changed, then applies the settings.
    void SetFilterMode(int mode);
    void SetAnisoLevel(int level);
    void SetMipMapBias(float bias);
    void SetWrapMode(int mode);
    void SetUsageMode(int mode);
    void SetStoredColorSpace(int colorSpace);
    void SetStoredColorSpaceNoApply(int colorSpace) { m_ColorSpace = colorSpace; }

    int GetFilterMode() const { return m_TextureSettings.m_FilterMode; }
    int GetAnisoLevel() const { return m_TextureSettings.m_Aniso; }
    float GetMipMapBias() const { return m_TextureSettings.m_MipBias; }
    int GetWrapMode() const { return m_TextureSettings.m_WrapMode; }
    int GetUsageMode() const { return m_UsageMode; }
    int GetStoredColorSpace() const { return m_ColorSpace; }
    // The stored colour space in linear rendering, 0 in gamma rendering: what the device is given.
    int GetActiveTextureColorSpace() const;
    const GLTextureSettings& GetSettings() const { return m_TextureSettings; }
    GLTextureSettings& GetSettings() { return m_TextureSettings; }

    float GetTexelSizeX() const { return m_TexelSizeX; }
    float GetTexelSizeY() const { return m_TexelSizeY; }
    void SetTexelSize(float x, float y) { m_TexelSizeX = x; m_TexelSizeY = y; }
    float GetUVScaleX() const { return m_UVScaleX; }
    float GetUVScaleY() const { return m_UVScaleY; }
    void SetUVScale(float x, float y) { m_UVScaleX = x; m_UVScaleY = y; }

    // The material slots that point at this texture; each knows its own index here.
    void AddTexEnvUser(Prismal::TexEnv* texEnv);
    void RemoveTexEnvUser(Prismal::TexEnv* texEnv, int index);
    const dynamic_array<Prismal::TexEnv*>& GetTexEnvUsers() const { return m_TexEnvs; }
    void NotifyTexEnvsMipBias();
    void NotifyTexEnvsUVScale();

    // Process-wide settings (main thread).
    static void SetMasterTextureLimit(int limit, bool reloadTextures);
    static int GetMasterTextureLimit();
    // 0 off, 1 per texture, 2 forced into [9, 16].
    static void SetAnisotropicFiltering(int mode);
    static int GetAnisotropicFiltering();
    static void SetGlobalAnisoLimits(int minimum, int maximum);
    static void GetGlobalAnisoLimits(int& minimum, int& maximum);
    // Unloads and/or uploads every live texture except procedural ones, then the procedural materials.
    static void ReloadAllTextures(bool unload, bool load, bool forceUnloadAll);
    // Class initialisation: the device's texture reload after a context loss becomes ReloadAllTextures.
    static void InitializeClass();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { NamedObject::Transfer(transfer); }

    NERRA_DECLARE_OBJECT_TRANSFERS

protected:
    // Texture's own release, callable without the virtual dispatch (the destructor uses it).
    void ReleaseTextureNativeResources();

    GLTextureSettings m_TextureSettings;
    Nerra::TextureID m_TexID;
    int32_t m_UsageMode = 0;
    int32_t m_ColorSpace = 0;
    float m_UVScaleX = 1.0f;
    float m_UVScaleY = 1.0f;
    float m_TexelSizeX = 1.0f;
    float m_TexelSizeY = 1.0f;
    dynamic_array<Prismal::TexEnv*> m_TexEnvs;
};

// The typeless "image data" block of a texture class: its tree node, the bytes written (the writer's byte
// count), or a block read into memory from the owner's AllocateImageBlock and handed to its
// AdoptReadImageData with the count read.
template<class TransferFunction, class Owner>
void TransferImageData(TransferFunction& transfer, Owner& owner, const uint8_t* data, int32_t byteCount)
{
    if constexpr (TransferFunction::IsTypeTreeTransfer())
        transfer.TransferTypelessData("image data", 0);
    else if constexpr (TransferFunction::IsReading())
    {
        transfer.TransferTypelessDataSize(byteCount);
        uint8_t* block = byteCount > 0 ? owner.AllocateImageBlock(size_t(byteCount) + 16) : nullptr;
        transfer.TransferTypelessData(uint32_t(byteCount), block);
        owner.AdoptReadImageData(block, byteCount);
    }
    else
    {
        transfer.TransferTypelessDataSize(byteCount);
        transfer.TransferTypelessData(uint32_t(byteCount), data);
    }
}

// A device texture id from the current device (the override device when one is set); a fresh id from
// the process-wide counter while there is no device.
Nerra::TextureID CreateTextureIDFromDevice();
void FreeTextureIDToDevice(Nerra::TextureID texture);

// Whether the device takes non-power-of-two sizes: full support for a mip chain, restricted or full
// without one.
bool HasNonPowerOfTwoSupport(bool mipMapped);

// Texture sizes with at most one bit set (0 counts, a negative size as unsigned does not).
inline bool IsPowerOfTwoSize(uint32_t size) { return (size & (size - 1)) == 0; }
// Sizes and counts above 0 with one bit set.
inline bool IsPowerOfTwo(int value) { return value > 0 && IsPowerOfTwoSize(uint32_t(value)); }

// Render-texture format predicates.
bool IsDepthRTFormat(int format);
bool IsFilterRestrictedRTFormat(int format);

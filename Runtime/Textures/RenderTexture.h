#pragma once
// Render textures: colour and depth surfaces that cameras and scripts draw into, and the active render
// target of the device (none means the back buffer).

#include "Runtime/Textures/Texture.h"
#include "Runtime/Utilities/LinkedList.h"

#include <cstdint>

class RenderTexture : public Texture
{
public:
    static constexpr int kClassID = ClassID::RenderTexture;

    // SetActive / SetActiveTargets flags.
    enum
    {
        kKeepViewport = 1,
        kForceResolve = 2,
    };

    explicit RenderTexture(MemoryLabel label);
    ~RenderTexture() override;

    void AwakeAfterLoad(int awakeMode) override;
    int GetRuntimeMemorySize() const override;
    int GetClassID() const override { return kClassID; }
    int GetDimension() const override { return m_Dimension; }
    bool ExtractImage(ImageReference&, int) const override { return false; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    bool HasMipMap() const override { return m_MipMap; }
    int CountMipmaps() const override { return 1; }
    void ApplySettings() override;
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}

    // Setters: each refuses (with an error) while the texture is created.
    void SetWidth(int width);
    void SetHeight(int height);
    void SetDepthFormat(int depthFormat);
    // Format 7 stands for the device's default format and is stored as that.
    void SetFormat(int format);
    void SetSRGBReadWrite(bool sRGB);
    // Codes 7 and 9 stand for the device's default and default HDR formats; any other code is itself.
    static int ResolveDefaultFormat(int format);
    // The sRGB flag a texture of that colour format keeps for a request: set only in linear colour space and
    // never for the device's default HDR format.
    static bool EffectiveSRGB(bool sRGB, int colorFormat);
    void SetDimension(int dimension);
    void SetAntiAliasing(int samples);
    void SetMipMap(bool mipMap);
    void SetGenerateMips(bool generate);
    void SetExtraDepthFlag(bool flag) { m_ExtraDepthFlag = flag; }
    void SetFromScript(bool fromScript) { m_FromScript = fromScript; }

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetDepthFormat() const { return m_DepthFormat; }
    int GetColorFormat() const { return m_ColorFormat; }
    int GetAntiAliasing() const { return m_AntiAliasing; }
    int GetVolumeDepth() const { return m_VolumeDepth; }
    bool GetSRGBReadWrite() const { return m_SRGB; }
    bool GetGenerateMips() const { return m_GenerateMips; }
    bool GetExtraDepthFlag() const { return m_ExtraDepthFlag; }
    bool GetFromScript() const { return m_FromScript; }
    bool IsCreated() const { return m_ColorHandle != nullptr || m_DepthHandle != nullptr; }
    Nerra::TextureID GetSecondaryTextureID() const { return m_SecondaryTexID; }
    bool IsSecondaryTextureIDUsed() const { return m_SecondaryTexIDUsed; }
    int GetRegisteredMemorySize() const { return m_RegisteredMemorySize; }
    Nerra::RenderSurfaceBase* GetColorSurfaceHandle() const { return m_ColorHandle; }
    Nerra::RenderSurfaceBase* GetResolvedColorSurfaceHandle() const { return m_ResolvedColorHandle; }
    Nerra::RenderSurfaceBase* GetDepthSurfaceHandle() const { return m_DepthHandle; }

    // Makes the surfaces from the current settings (earlier ones are dropped first).
    bool Create();
    // Drops the surfaces; the active texture is reported and the back buffer becomes the target.
    void Release();
    void DestroySurfaces();
    void DiscardContents();
    void MarkRestoreExpected();
    void ResolveAntiAliasedSurface();
    // Copies a rectangle of the current render target into this texture.
    void GrabPixels(int x, int y, int width, int height);
    bool CorrectVerticalTexelSize(bool shouldBePositive);
    void UpdateTexelSize();

    // The device renders into textures.
    static bool IsEnabled();
    // The render texture drawn into, or null while drawing into the back buffer.
    static RenderTexture* GetActive();
    // False when nothing changed (the texture was the target already).
    static bool SetActive(RenderTexture* texture, int mipLevel = 0, int cubeFace = -1, int flags = 0);
    static bool SetActiveTargets(int count, Nerra::RenderSurfaceBase** colors, Nerra::RenderSurfaceBase* depth,
                                 RenderTexture* texture, int mipLevel, int cubeFace, int flags);
    static void SetSRGBWrite(RenderTexture* texture);
    // Discards the back buffer's colour and depth.
    static void DiscardBackBufferContents();
    // The texture when its surfaces exist (made on demand), else null.
    static RenderTexture* EnsureCreated(RenderTexture* texture);
    // Back to the back buffer, then every render texture drops its surfaces.
    static void ReleaseAllRenderTextures();
    static size_t GetRenderTextureCount();
    // Bytes of colour (with mips) and depth of one sample.
    static int GetRenderTextureMemorySize(int width, int height, int volumeDepth, int colorFormat, int depthFormat,
                                          int dimension, bool mipMap);
    // Class initialisation: the device's reload of render textures becomes ReleaseAllRenderTextures.
    static void InitializeClass();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Texture::Transfer(transfer);
        if constexpr (!TransferFunction::IsRemapPPtrTransfer())
        {
            transfer.Transfer(m_Width, "m_Width");
            transfer.Transfer(m_Height, "m_Height");
            transfer.Transfer(m_AntiAliasing, "m_AntiAliasing");
            transfer.Transfer(m_DepthFormat, "m_DepthFormat");
            transfer.Transfer(m_ColorFormat, "m_ColorFormat");
            transfer.Transfer(m_MipMap, "m_MipMap");
            transfer.Transfer(m_GenerateMips, "m_GenerateMips");
            transfer.Transfer(m_SRGB, "m_SRGB");
            transfer.Align();
            transfer.Transfer(m_TextureSettings, "m_TextureSettings");
        }
    }

    NERRA_DECLARE_OBJECT_TRANSFERS

private:
    // Reports the message and answers true while the surfaces exist.
    bool RefusedWhileCreated(const char* message) const;

    struct ListNode : ListElement
    {
        RenderTexture* owner = nullptr;
    };

    int32_t m_Width = 256;
    int32_t m_Height = 256;
    int32_t m_AntiAliasing = 1;
    int32_t m_VolumeDepth = 1;
    int32_t m_ColorFormat = 0;
    int32_t m_DepthFormat = 2;
    int32_t m_Dimension = Nerra::kTexDim2D;
    bool m_MipMap = false;
    bool m_GenerateMips = true;
    bool m_SRGB = false;
    bool m_ExtraColorFlag = false;
    bool m_FromScript = false;
    bool m_ExtraDepthFlag = false;
    bool m_FlipProjection = true;
    Nerra::TextureID m_SecondaryTexID;
    Nerra::RenderSurfaceBase* m_ColorHandle = nullptr;
    Nerra::RenderSurfaceBase* m_ResolvedColorHandle = nullptr;
    Nerra::RenderSurfaceBase* m_DepthHandle = nullptr;
    int32_t m_RegisteredMemorySize = 0;
    ListNode m_ListNode;
    bool m_SecondaryTexIDUsed = false;
};

// Bytes per pixel of a render-texture format code (0 outside 0..20).
int GetRenderTextureFormatBytes(int format);

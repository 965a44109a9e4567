#pragma once
// The ordinary texture: one or more images of one size and format, optionally with full mip chains, with
// an optional CPU copy. It uploads itself to the device, padding or scaling images for devices that
// cannot take their size or format; loaded textures are queued on the loading thread and uploaded by the
// main thread's preload step.

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Textures/Texture.h"

#include <cstdint>

class Mutex;

class Texture2D : public Texture
{
public:
    static constexpr int kClassID = ClassID::Texture2D;

    // InitTexture options.
    enum
    {
        kMipmapMask = 1 << 0,
        kKeepPreviousMask = 1 << 2,   // keep the device textures
        kDeviceFlagMask = 1 << 3,     // passed to the device as upload flag bit 1
    };
    // Upload flag bits.
    enum
    {
        kUploadCreateAnew = 1 << 0,
        kUploadDeviceFlag = 1 << 1,
    };
    // Widths and heights above this are refused.
    static constexpr uint32_t kMaxTextureSize = 10000;
    // Above this many pending bytes the pending list stays locked through the upload pass.
    static constexpr int kPendingLockThreshold = 524288;

    explicit Texture2D(MemoryLabel label);
    ~Texture2D() override;

    bool ReleaseNativeResources() override;
    void AwakeAfterLoad(int awakeMode) override;
    void PostLoadPrepare() override;
    void Reset() override;
    int GetRuntimeMemorySize() const override { return 140; }
    int GetClassID() const override { return kClassID; }

    int GetDimension() const override { return m_TextureDimension; }
    bool ExtractImage(ImageReference& destination, int imageIndex) const override;
    Nerra::TextureID GetTextureID() const override;
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    bool SupportsNonPowerOfTwoSize() const override;
    int GetGLWidth() const override { return m_GLWidth; }
    int GetGLHeight() const override { return m_GLHeight; }
    bool HasMipMap() const override { return m_MipMap; }
    int CountMipmaps() const override;
    void ApplySettings() override;
    void UnloadFromGfxDevice(bool forceUnloadAll) override;
    void UploadToGfxDevice() override;

    virtual void UploadTexture(bool dontUseSubImage);
    // Answers success; a failure leaves the texture unchanged.
    virtual bool InitTexture(int width, int height, int format, int options, int imageCount,
                             intptr_t nativeTexture);
    virtual void ApplyWithMipmaps();
    virtual void ApplyWithoutMipmaps();
    virtual void RebuildMipMap();

    // Drops the CPU copy first when makeNoLongerReadable is set (after this upload).
    void Apply(bool updateMipmaps, bool makeNoLongerReadable);
    // Deletes the device textures.
    void DestroyTexture();
    // A view of one level of one image; false without a CPU copy or for compressed formats.
    bool GetImageReference(ImageReference* image, int imageIndex, int mipLevel) const;
    // One image into the destination from the best source level, scaled, or copied with its edges
    // repeated.
    bool ExtractImageInternal(ImageReference& destination, bool scale, int imageIndex) const;
    // The best source level's blocks copied into a compressed destination, the rest zeroed.
    bool ExtractCompressedImage(uint8_t* destination, int destinationWidth, int destinationHeight,
                                int imageIndex) const;

    // PNG or JPEG bytes into the texture, which is then uploaded with mipmaps. Bytes that are neither give
    // the 8 x 8 placeholder (still uploaded) and false. No device here compresses at run time: compress
    // has no effect.
    bool LoadImage(const uint8_t* bytes, size_t length, bool compress, bool markNonReadable);

    // Pixel access to the CPU copy; every call reports what stops it. Writes reach the device at the
    // next Apply.
    bool CheckReadable() const;
    void SetPixel(int imageIndex, int x, int y, const ColorRGBAf& colour);
    // (1, 1, 1, 1) on any failure.
    ColorRGBAf GetPixel(int imageIndex, int x, int y) const;
    bool GetPixels(int x, int y, int blockWidth, int blockHeight, int mipLevel, ColorRGBAf* colours,
                   int imageIndex) const;
    // One level as RGBA32 pixels; compressed levels are decoded. False without a CPU copy.
    bool GetPixels32(int mipLevel, ColorRGBA32* destination) const;
    // The rectangle of the current render target into the CPU copy at (destinationX, destinationY),
    // clipped. windowX and windowY are the back buffer's origin in the window, added when no render
    // texture is active.
    void ReadPixels(int imageIndex, int sourceX, int sourceY, int width, int height, int destinationX,
                    int destinationY, bool flip, bool recalculateMipMaps, int windowX, int windowY);
    // Type 0 PNG, 1 JPEG at the quality; appends to the buffer.
    bool EncodeTo(dynamic_array<uint8_t>& buffer, int type, int quality) const;
    // A new size and format; the pixels are not kept.
    bool Resize(int width, int height, int format, bool hasMipMap);

    // Withdrawn for the process once content without read permission was downloaded.
    static bool IsScreenReadAllowed();
    static void SetScreenReadAllowed(bool allowed);

    uint8_t* GetRawImageData() const { return m_TexData; }
    int GetTextureFormat() const { return m_TextureFormat; }
    int GetImageCount() const { return m_ImageCount; }
    int GetCompleteImageSize() const { return m_CompleteImageSize; }
    bool IsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    bool IsUnreloadable() const { return m_IsUnreloadable; }
    void SetIsUnreloadable(bool unreloadable) { m_IsUnreloadable = unreloadable; }
    bool IsUploaded() const { return m_TextureUploaded; }
    bool IsUnscaledUploaded() const { return m_UnscaledTextureUploaded; }
    bool IsPowerOfTwo() const { return m_IsPowerOfTwo; }
    Nerra::TextureID GetScaledTextureID() const { return m_TexID; }

    // Main-thread step of the preload manager: uploads the textures the loading thread queued.
    static void UploadPendingTextures();
    static Mutex& GetPendingUploadMutex();
    static size_t GetPendingUploadCount();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    NERRA_DECLARE_OBJECT_TRANSFERS

    // The read side of the image data (TransferImageData).
    uint8_t* AllocateImageBlock(size_t bytes);
    // Takes a block of image data read from a file: validates it against the fields and keeps it, or
    // reports the texture and frees it.
    void AdoptReadImageData(uint8_t* data, int32_t byteCount);

protected:
    void FreeCPUCopy();
    // Power-of-two flag, GL size and texel size from the current fields.
    void UpdateSizeDerivedState();
    // The level of the CPU copy that best fills a destination of that size.
    int BestSourceLevel(int destinationWidth, int destinationHeight) const;
    int CountDataMipmaps() const;
    // Where a level of an image starts in the CPU copy.
    uint8_t* LevelData(int imageIndex, int level) const;
    void RemoveFromPendingUploads();

    uint8_t* m_TexData = nullptr;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_TextureFormat = 5;
    int32_t m_CompleteImageSize = 0;
    Nerra::TextureID m_UnscaledTexID;
    int32_t m_ImageCount = 0;
    int32_t m_TextureDimension = 2;
    int32_t m_GLWidth = 0;
    int32_t m_GLHeight = 0;
    int32_t m_InitFlags = 0;
    bool m_MipMap = false;
    bool m_IsPowerOfTwo = true;
    bool m_TextureUploaded = false;
    bool m_UnscaledTextureUploaded = false;
    bool m_IsReadable = true;
    bool m_ReadAllowed = true;
    bool m_IsUnreloadable = false;
};

// The GL size of one dimension: aligned to the format's blocks, then raised to a power of two where the
// device needs it.
int TextureGLSize(int size, bool mipMapped, int format);

// Decode into level 0 of image 0, re-initialising the texture (keeping its mip setting) unless it already
// has the file's size and the decoder's format (RGB24 for JPEG, ARGB32 for PNG).
bool LoadJPEGIntoTexture(Texture2D& texture, const uint8_t* bytes, size_t length);
bool LoadPNGIntoTexture(Texture2D& texture, const uint8_t* bytes, size_t length);

// A texture created from code: constructed with the label, given an instance id, reset, then woken with
// the mode.
Texture2D* CreateTexture2DObject(MemoryLabel label, int awakeMode);

template<class TransferFunction>
void Texture2D::Transfer(TransferFunction& transfer)
{
    Texture::Transfer(transfer);
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else
    {
        transfer.Transfer(m_Width, "m_Width", 16);
        transfer.Transfer(m_Height, "m_Height", 16);
        transfer.Transfer(m_CompleteImageSize, "m_CompleteImageSize", 16);
        transfer.Transfer(m_TextureFormat, "m_TextureFormat", 1);
        transfer.Transfer(m_MipMap, "m_MipMap", 16);
        transfer.Transfer(m_IsReadable, "m_IsReadable", 0);
        transfer.Transfer(m_ReadAllowed, "m_ReadAllowed", 16);
        transfer.Align();
        transfer.Transfer(m_ImageCount, "m_ImageCount", 16);
        transfer.Transfer(m_TextureDimension, "m_TextureDimension", 1);
        transfer.Transfer(m_TextureSettings, "m_TextureSettings", 0);
        transfer.Transfer(m_UsageMode, "m_LightmapFormat", 0);
        transfer.Transfer(m_ColorSpace, "m_ColorSpace", 0);
        TransferImageData(transfer, *this, m_TexData, m_TexData ? m_CompleteImageSize * m_ImageCount : 0);
    }
}

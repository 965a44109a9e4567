#pragma once
// The texture whose pixels come from a stream of video frames: a CPU frame buffer in the texture's pixel
// layout, a device texture sized for the frame, the upload of each new frame, and the update, pause and
// stop that the engine applies to every live video texture together.

#include "Runtime/Textures/Texture.h"

#include <cstdint>
#include <vector>

class BaseVideoTexture : public Texture
{
public:
    explicit BaseVideoTexture(MemoryLabel label);
    ~BaseVideoTexture() override;

    int GetRuntimeMemorySize() const override { return m_TextureWidth * m_TextureHeight * 4; }
    int GetDimension() const override { return Nerra::kTexDim2D; }
    // The current frame, blitted (and scaled) into the destination.
    bool ExtractImage(ImageReference& destination, int imageIndex) const override;
    int GetDataWidth() const override { return m_VideoWidth; }
    int GetDataHeight() const override { return m_VideoHeight; }
    bool HasMipMap() const override { return false; }
    int CountMipmaps() const override { return 1; }
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}

    // Fetches and uploads the next frame.
    virtual void Update() = 0;
    virtual bool Play();
    virtual void Pause() { m_IsPlaying = false; }
    virtual void Stop() { m_IsPlaying = false; }
    virtual bool IsPlaying() const { return m_IsPlaying; }
    virtual int GetVideoRotationAngle() const { return 0; }
    virtual bool IsVideoVerticallyMirrored() const { return false; }
    // The layout of the frame buffer and of the device texture.
    virtual int GetBufferTextureFormat() const { return 5; }
    virtual bool CanSetReadable(bool readable) const { return readable; }

    // Sizes the buffer and the device texture for a new frame size.
    void InitVideoMemory(int width, int height);
    // Uploads the frame buffer, padding included.
    void UploadFrame();
    void ReleaseVideoMemory();

    // Stored only when CanSetReadable agrees.
    void SetReadable(bool readable);
    bool IsReadable() const { return m_IsReadable; }
    bool IsUpdatedThisFrame() const { return m_UpdatedThisFrame; }
    void ClearUpdatedThisFrame() { m_UpdatedThisFrame = false; }
    uint32_t* GetImageBuffer() const { return m_ImageBuffer; }
    int GetVideoWidth() const { return m_VideoWidth; }
    int GetVideoHeight() const { return m_VideoHeight; }
    int GetTextureWidth() const { return m_TextureWidth; }
    int GetTextureHeight() const { return m_TextureHeight; }
    int GetPaddedWidth() const { return m_PaddedWidth; }
    int GetPaddedHeight() const { return m_PaddedHeight; }

    // Every live video texture, in creation order (main thread).
    static const std::vector<BaseVideoTexture*>& GetVideoTextures();

protected:
    void SetPlaying(bool playing) { m_IsPlaying = playing; }

private:
    void CreateGfxTexture(bool uploadCurrentFrame);
    void UploadWholeTexture(const uint32_t* pixels);

    uint32_t* m_ImageBuffer = nullptr;
    int32_t m_VideoWidth = 16;
    int32_t m_VideoHeight = 16;
    int32_t m_TextureWidth = 16;
    int32_t m_TextureHeight = 16;
    int32_t m_PaddedWidth = 0;
    int32_t m_PaddedHeight = 0;
    bool m_IsPlaying = false;
    bool m_UpdatedThisFrame = false;
    bool m_IsReadable = true;
};

// The list operations the audio module's video hooks perform: once per frame, before a level load and at
// player shutdown.
void UpdateVideoTextures();
void PauseVideoTextures();
void StopVideoTextures();

#pragma once
// The capture object of a camera texture: opens one camera through the capture kit, chooses its frame
// rate and preset, and takes each frame the kit delivers. Readable: the frame is copied into the
// texture's image buffer on the "cameraQueue" queue. Not readable: the frame is kept for the texture
// cache, on the main queue.
//
// The copy and the main thread's upload never overlap: both run under the frame lock.

#include "Kits/AVFoundation/AVCapture.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Threads/Mutex.h"

#include <cstdint>
#include <memory>

class MyAVController : public Kit::AVCaptureVideoDataOutputSampleBufferDelegate
{
public:
    MyAVController() = default;
    ~MyAVController();
    MyAVController(const MyAVController&) = delete;
    MyAVController& operator=(const MyAVController&) = delete;

    // Opens camera deviceIndex of the kit's video devices; fps is the wished frame rate.
    bool initCapture(int deviceIndex, int width, int height, int fps, bool readable);
    // True while there is neither a texture cache nor an image buffer.
    bool needInitTexture() const;
    // The texture's image buffer (none when not readable) with its row length in pixels and its row
    // count: no copy writes outside them.
    void initTexture(uint32_t* imageBuffer, int pitch, int rows);
    void captureOutputDidOutputSampleBuffer(const Kit::CMSampleBuffer& sample) override;
    // Texture-cache mode: points the texture id at the current frame's GL texture.
    void updateTexture(Nerra::TextureID texture);
    void start();
    void pause();
    // Stops the session and lets go of input, output and session; once it returns no frame is copied.
    void stop();

    const std::shared_ptr<Kit::AVCaptureSession>& captureSession() const { return m_CaptureSession; }
    const Kit::AVCaptureDeviceInputRef& captureInput() const { return m_CaptureInput; }
    const Kit::AVCaptureVideoDataOutputRef& captureOutput() const { return m_CaptureOutput; }

    // The frame state; read and written under the frame lock.
    Mutex& GetFrameLock() { return m_FrameLock; }
    unsigned GetWidth() const { return m_Width; }
    unsigned GetHeight() const { return m_Height; }
    bool IsUpdated() const { return m_IsUpdated; }
    void ClearUpdated() { m_IsUpdated = false; }
    bool IsFrontFacing() const { return m_isFrontFacing; }
    void* GetCVTextureCacheTexture() const { return cvTextureCacheTexture; }

private:
    void CopyFrame(Kit::CVPixelBuffer& image);

    std::shared_ptr<Kit::AVCaptureSession> m_CaptureSession;
    Kit::AVCaptureDeviceInputRef m_CaptureInput;
    Kit::AVCaptureVideoDataOutputRef m_CaptureOutput;
    Mutex m_FrameLock;
    uint32_t* m_ImageBuffer = nullptr;
    int m_ImagePitch = 0;
    int m_ImageRows = 0;
    void* cvTextureCache = nullptr;
    void* cvTextureCacheTexture = nullptr;
    Kit::CVPixelBufferRef cvImageBuffer;
    unsigned m_Width = 0;
    unsigned m_Height = 0;
    bool m_IsUpdated = false;
    bool m_isFrontFacing = false;
};

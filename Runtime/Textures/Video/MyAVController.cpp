/*
 * Runs a camera capture session and passes its frames to a video texture by one of two paths.
 * initCapture builds the session and start sets it going. The first frame only records its size
 * and raises the updated flag, because neither path exists until initTexture has been called.
 * After that, a delivery is either copied into the image buffer or kept as a pixel buffer from
 * which updateTexture makes a GL texture. Deliveries take the frame lock themselves, while
 * initTexture and updateTexture rely on the caller holding it. stop takes the session apart, and a
 * second call finds nothing left to do.
 */
#include "Runtime/Textures/Video/MyAVController.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Platform/VideoTextureCache.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
    // The width alone decides which entry is chosen. preset holds the address of the kit's
    // constant, so the constant is read only when the entry is tried.
    struct CapturePreset
    {
        int width;
        int height;
        const char* const* preset;
    };
    // In the order the choice walks them.
    const CapturePreset kCapturePresets[] = {
        {192, 144, &Kit::AVCaptureSessionPresetLow},
        {480, 360, &Kit::AVCaptureSessionPresetMedium},
        {640, 480, &Kit::AVCaptureSessionPreset640x480},
        {1280, 720, &Kit::AVCaptureSessionPreset1280x720},
        {1920, 1080, &Kit::AVCaptureSessionPreset1920x1080},
    };

    // Describes the source pixels to the texture cache and must agree with the 32BGRA format that
    // initCapture requests from the output.
    constexpr uint32_t kGLBGRA = 0x80E1;

    // The rate a range can reach nearest to the wish.
    double ReachableRate(const Kit::AVFrameRateRange& range, double wish)
    {
        // Clamps the wish to the range: for 2 to 30, a wish of 60 gives 30, 24 gives 24 and 1
        // gives 2.
        if (wish > range.maxFrameRate)
            return range.maxFrameRate;
        if (wish > range.minFrameRate)
            return wish;
        return range.minFrameRate;
    }
}

MyAVController::~MyAVController()
{
    stop();
}

// Fails when the index is out of range or the camera's input cannot be opened. Both exits come
// before the session is made, so on a new object start and pause then do nothing.
bool MyAVController::initCapture(int deviceIndex, int width, int height, int fps, bool readable)
{
    (void)height;
    m_ImageBuffer = nullptr;
    m_ImagePitch = m_ImageRows = 0;
    m_Width = m_Height = 0;
    cvTextureCache = nullptr;
    cvTextureCacheTexture = nullptr;
    cvImageBuffer.reset();

    const std::vector<Kit::AVCaptureDeviceRef> devices = Kit::AVCaptureDevicesWithMediaTypeVideo();
    if (deviceIndex < 0 || size_t(deviceIndex) >= devices.size())
        return false;
    const Kit::AVCaptureDeviceRef& device = devices[size_t(deviceIndex)];
    m_CaptureInput = Kit::AVCaptureDeviceInput::deviceInputWithDevice(device, nullptr);
    if (m_CaptureInput == nullptr)
        return false;
    m_isFrontFacing = device->position == Kit::AVCaptureDevicePositionFront;

    m_CaptureOutput = Kit::AVCaptureVideoDataOutput::Create();
    // Frames that arrive while the delegate is still busy are dropped, so a slow copy does not
    // build up a backlog of old pictures.
    m_CaptureOutput->setAlwaysDiscardsLateVideoFrames(true);

    // If the camera cannot be locked, its frame rate stays as it is and the setup goes on.
    if (device->lockForConfiguration())
    {
        if (device->respondsToSetActiveVideoMinFrameDuration)
        {
            // Takes the range that comes nearest to fps; the strict comparison keeps the first on
            // a tie. With ranges 1 to 30 and 1 to 60 and fps 60, the distances are 30 and 0, so
            // the second wins. The durations set are the range's own limits, not 1/fps: a wish of
            // 24 within 1 to 30 still allows the whole range.
            double smallest = std::numeric_limits<double>::infinity();
            for (const Kit::AVFrameRateRange& range : device->activeFormat.videoSupportedFrameRateRanges)
            {
                const double distance = std::fabs(double(fps) - ReachableRate(range, double(fps)));
                if (distance < smallest)
                {
                    smallest = distance;
                    device->setActiveVideoMinFrameDuration(range.minFrameDuration);
                    if (device->respondsToActiveVideoMaxFrameDuration)
                        device->setActiveVideoMaxFrameDuration(range.maxFrameDuration);
                }
            }
        }
        else
            m_CaptureOutput->setMinFrameDuration(Kit::CMTimeMake(1, fps));
        device->unlockForConfiguration();
    }

    // The output retains the queue.
    m_CaptureOutput->setSampleBufferDelegate(
        this, readable ? Kit::DispatchQueue::CreateSerial("cameraQueue") : Kit::DispatchQueue::Main());
    // Four bytes per pixel, which the row size in CopyFrame depends on.
    m_CaptureOutput->setVideoSettingsPixelFormat(Kit::kCVPixelFormatType_32BGRA);

    m_CaptureSession = std::make_shared<Kit::AVCaptureSession>();
    m_CaptureSession->addInput(m_CaptureInput);
    m_CaptureSession->addOutput(m_CaptureOutput);

    // Nearest width among the presets the session accepts; a refused one is passed over. Width
    // 1000 goes through 192, 480 and 640 to 1280 (280 away), and 1920 is farther. Width 960 is 320
    // away from both 640 and 1280 and stays at 640. If none is accepted, the session keeps its own
    // preset.
    const CapturePreset* chosen = nullptr;
    for (const CapturePreset& entry : kCapturePresets)
    {
        if (chosen == nullptr || std::abs(entry.width - width) < std::abs(chosen->width - width))
        {
            if (m_CaptureSession->canSetSessionPreset(*entry.preset))
                chosen = &entry;
        }
    }
    if (chosen)
        m_CaptureSession->setSessionPreset(*chosen->preset);
    return true;
}

bool MyAVController::needInitTexture() const
{
    return cvTextureCache == nullptr && m_ImageBuffer == nullptr;
}

void MyAVController::initTexture(uint32_t* imageBuffer, int pitch, int rows)
{
    // A null buffer selects the texture cache. Either way needInitTexture turns false once the
    // cache or buffer exists, so this happens once per capture.
    if (imageBuffer == nullptr)
        cvTextureCache = Nerra::CreateVideoTextureCache();
    m_ImageBuffer = imageBuffer;
    m_ImagePitch = imageBuffer ? pitch : 0;
    m_ImageRows = imageBuffer ? rows : 0;
}

void MyAVController::captureOutputDidOutputSampleBuffer(const Kit::CMSampleBuffer& sample)
{
    MutexAutoLock lock(m_FrameLock);
    // Lets go of the previous frame even when the new sample carries no image; in that case the
    // size and the updated flag stay as they were.
    cvImageBuffer.reset();
    Kit::CVPixelBuffer* image = Kit::CMSampleBufferGetImageBuffer(sample);
    if (image == nullptr)
        return;
    // The reference keeps the pixels alive after this callback returns, until the next delivery or
    // stop drops it.
    if (cvTextureCache)
        cvImageBuffer = sample.imageBuffer;
    m_Width = unsigned(image->width());
    m_Height = unsigned(image->height());
    if (m_ImageBuffer)
        CopyFrame(*image);
    m_IsUpdated = true;
}

// Runs under the frame lock taken by the delivery. The base address may be read only between the
// lock and unlock calls, and a null base copies nothing.
void MyAVController::CopyFrame(Kit::CVPixelBuffer& image)
{
    image.lockBaseAddress();
    const uint8_t* base = image.baseAddress();
    if (base)
    {
        // The last source row first; each row cut to the buffer's pitch, no more rows than it holds.
        const int rows = std::min(image.height(), m_ImageRows);
        // Source rows advance by bytesPerRow, which can exceed width times 4, and target rows by
        // the pitch. For a 640x480 image and a buffer at least that large, 2560 bytes are copied
        // per row and target row 0 comes from source row 479.
        const size_t rowBytes = std::min(size_t(image.width()), size_t(m_ImagePitch)) * 4;
        for (int row = 0; row < rows; ++row)
            std::memcpy(m_ImageBuffer + size_t(row) * size_t(m_ImagePitch),
                        base + size_t(image.height() - 1 - row) * image.bytesPerRow(), rowBytes);
    }
    image.unlockBaseAddress();
}

void MyAVController::updateTexture(Nerra::TextureID texture)
{
    if (cvTextureCache == nullptr)
        return;
    // The old texture has to be released before the flush, or the cache could not recycle it.
    if (cvTextureCacheTexture)
    {
        Nerra::ReleaseCVTexture(cvTextureCacheTexture);
        cvTextureCacheTexture = nullptr;
    }
    Nerra::FlushVideoTextureCache(cvTextureCache);
    if (cvImageBuffer == nullptr)
        return;
    cvTextureCacheTexture = Nerra::CreateCVTextureFromImage(cvTextureCache, cvImageBuffer.get(), GL_RGBA,
                                                            int(m_Width), int(m_Height), kGLBGRA, GL_UNSIGNED_BYTE);
    if (cvTextureCacheTexture == nullptr || !Nerra::IsGfxDevice())
        return;
    // The cache may hand out a GL name again; if the id already maps to it, there is nothing to
    // register.
    const uint32_t name = Nerra::GetCVTextureName(cvTextureCacheTexture);
    if (Nerra::TextureIdMap::QueryNativeTexture(texture) == name)
        return;
    Nerra::GfxDevice& device = Nerra::GetGfxDevice();
    device.RegisterNativeTexture(texture, name);
    device.SetTexture(Nerra::kShaderFragment, 0, 0, texture, Nerra::kTexDim2D, std::numeric_limits<float>::infinity());
    device.SetTextureParams(texture, Nerra::kTexDim2D, Nerra::kTexFilterBilinear, 1, 1, false, 0);
}

void MyAVController::start()
{
    if (m_CaptureSession)
        m_CaptureSession->startRunning();
}

void MyAVController::pause()
{
    if (m_CaptureSession)
        m_CaptureSession->stopRunning();
}

void MyAVController::stop()
{
    if (m_CaptureSession)
    {
        // The session stops first, so no new frames are produced while its parts are removed.
        m_CaptureSession->stopRunning();
        m_CaptureSession->removeInput(m_CaptureInput);
        m_CaptureSession->removeOutput(m_CaptureOutput);
    }
    // Waits for a delivery in progress; queued frames find no delegate afterwards.
    if (m_CaptureOutput)
        m_CaptureOutput->setSampleBufferDelegate(nullptr, nullptr);
    m_CaptureInput.reset();
    m_CaptureOutput.reset();
    m_CaptureSession.reset();
    // Taken only after the delegate is gone: a delivery in progress needs this lock to finish, so
    // holding it during that wait would deadlock.
    MutexAutoLock lock(m_FrameLock);
    m_ImageBuffer = nullptr;
    m_ImagePitch = m_ImageRows = 0;
    cvImageBuffer.reset();
    if (cvTextureCacheTexture)
        Nerra::ReleaseCVTexture(cvTextureCacheTexture);
    cvTextureCacheTexture = nullptr;
}

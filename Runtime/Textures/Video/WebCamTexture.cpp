/*
 * Lists the cameras under unique names and shows the chosen one as a video texture. Play creates
 * the capture object on first use and starts it; Pause keeps it for a quick restart, and Stop
 * destroys it together with the video memory. While it exists, Update checks for a new frame,
 * sizes the texture on the first one and uploads under the capture's frame lock. The readable
 * state is handed over when the capture is created and decides whether frames pass through the
 * image buffer or the texture cache.
 */
#include "Runtime/Textures/Video/WebCamTexture.h"

#include "Kits/AVFoundation/AVCapture.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Platform/VideoTextureCache.h"
#include "Runtime/Textures/Video/MyAVController.h"
#include "Runtime/Utilities/Log.h"
#include "Runtime/Utilities/StringUtilities.h"

#include <algorithm>

NERRA_IMPLEMENT_OBJECT_TRANSFERS(WebCamTexture, "WebCamTexture")

void EnumerateWebCamDevices(std::vector<WebCamDeviceEntry>& devices)
{
    devices.clear();
    if (!Kit::GetCaptureDeviceLibrary().captureDeviceClassAvailable)
    {
        ErrorString("Video Capture is not available on this device. Make sure you are running iOS 4.0 or newer");
        return;
    }
    // No camera is skipped, so a position in this list is also the index that initCapture uses in
    // the kit's list.
    for (const Kit::AVCaptureDeviceRef& device : Kit::AVCaptureDevicesWithMediaTypeVideo())
    {
        WebCamDeviceEntry entry;
        entry.name = device->localizedName;
        const auto taken = [&] {
            return std::any_of(devices.begin(), devices.end(),
                               [&](const WebCamDeviceEntry& other) { return other.name == entry.name; });
        };
        // Suffixes pile up until the name is free: three cameras called "Cam" become "Cam", "Cam
        // 1" and "Cam 1 2".
        for (int attempt = 1; taken(); ++attempt)
            entry.name += FormatString(" %d", attempt);
        entry.isFrontFacing = device->position == Kit::AVCaptureDevicePositionFront;
        devices.push_back(std::move(entry));
    }
}

int FindWebCamDeviceIndex(const std::string& name)
{
    std::vector<WebCamDeviceEntry> devices;
    EnumerateWebCamDevices(devices);
    if (!name.empty())
    {
        for (size_t i = 0; i < devices.size(); ++i)
            if (devices[i].name == name)
                return int(i);
        ErrorString("Cannot find webcam device " + name + ".");
        return -1;
    }
    if (devices.empty())
    {
        ErrorString("No available webcams are found. Either there is no webcam connected, or they are all in use by "
                    "other applications (like Skype).");
        return -1;
    }
    return 0;
}

WebCamTexture::WebCamTexture(MemoryLabel label) : BaseWebCamTexture(label) {}

WebCamTexture::~WebCamTexture()
{
    // The capture must end while the base part, which holds the buffer that frames are copied
    // into, still exists.
    if (m_Capture)
    {
        m_Capture->stop();
        m_Capture.reset();
    }
}

void WebCamTexture::InitCapture()
{
    const int index = FindWebCamDeviceIndex(m_DeviceName);
    if (index == -1)
        return;
    m_Capture = std::make_unique<MyAVController>();
    // The wished rate loses its fraction here: 29.97 becomes 29.
    m_IsCaptureInitialized =
        m_Capture->initCapture(index, m_RequestedWidth, m_RequestedHeight, int(m_RequestedFPS), IsReadable());
    // Drops the half-made capture object, so that a later Play tries again from the start.
    if (!m_IsCaptureInitialized)
        Stop();
}

void WebCamTexture::Update()
{
    if (m_Capture == nullptr)
        return;
    MyAVController& capture = *m_Capture;
    // Held to the end of the method, so size, pixels and updated flag belong to the same frame and
    // no copy runs during the upload.
    MutexAutoLock lock(capture.GetFrameLock());
    if (!capture.IsUpdated())
        return;
    // True for the first frame of a capture only. InitVideoMemory has to come first, because the
    // buffer and the padded size passed on are its results. Later frames of another size do not
    // resize the memory; CopyFrame cuts them to fit.
    if (capture.needInitTexture())
    {
        InitVideoMemory(int(capture.GetWidth()), int(capture.GetHeight()));
        capture.initTexture(IsReadable() ? GetImageBuffer() : nullptr, GetPaddedWidth(), GetPaddedHeight());
    }
    capture.updateTexture(m_TexID);
    UploadFrame();
    capture.ClearUpdated();
}

bool WebCamTexture::Play()
{
    // After a Pause the capture still exists and is only started again.
    if (m_IsCaptureInitialized)
        m_Capture->start();
    else
    {
        InitCapture();
        if (m_IsCaptureInitialized)
            m_Capture->start();
    }
    SetPlaying(true);
    return true;
}

void WebCamTexture::Pause()
{
    if (m_IsCaptureInitialized)
        m_Capture->pause();
    SetPlaying(false);
}

void WebCamTexture::Stop()
{
    if (m_Capture)
    {
        // Once stop returns no frame is being copied, so the buffer can go.
        m_Capture->stop();
        m_Capture.reset();
        m_IsCaptureInitialized = false;
        ReleaseVideoMemory();
    }
    SetPlaying(false);
}

int WebCamTexture::GetVideoRotationAngle() const
{
    const Nerra::ScreenManagerIPhone* screen = Nerra::GetScreenManagerPtr();
    const int orientation = screen ? screen->GetScreenOrientation() : 0;
    // The front camera swaps the angles of orientations 3 and 4: in orientation 3 it gives 180 and
    // a back camera 0. Without a screen manager the orientation is 0 and so is the angle.
    const bool front = m_Capture && m_Capture->IsFrontFacing();
    switch (orientation)
    {
        case 1: return 90;
        case 2: return 270;
        case 3: return front ? 180 : 0;
        case 4: return front ? 0 : 180;
        default: return 0;
    }
}

bool WebCamTexture::IsVideoVerticallyMirrored() const
{
    // A readable capture has no cache texture and ends here; its rows were already reversed during
    // the copy.
    if (m_Capture == nullptr || m_Capture->GetCVTextureCacheTexture() == nullptr)
        return false;
    return Nerra::IsCVTextureFlipped(m_Capture->GetCVTextureCacheTexture());
}

bool WebCamTexture::CanSetReadable(bool readable) const
{
    if (IsPlaying())
    {
        ErrorStringObject("Can't change readable state while already playing.", GetInstanceID());
        return false;
    }
    // Only the unreadable mode needs the texture cache, so readable is accepted without asking for
    // it.
    if (readable || Nerra::IsCVTextureCacheSupported())
        return true;
    WarningStringObject("Can't change readable state because CVOpenGLESTextureCache is not supported.", GetInstanceID());
    return false;
}

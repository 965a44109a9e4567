#pragma once
// The live picture of one of the device's cameras as a video texture, and the list of cameras.

#include "Runtime/Textures/Video/BaseVideoTexture.h"

#include <memory>
#include <string>
#include <vector>

class MyAVController;

// What the camera texture is asked for: picture size, frame rate and camera (empty: the first).
class BaseWebCamTexture : public BaseVideoTexture
{
public:
    explicit BaseWebCamTexture(MemoryLabel label) : BaseVideoTexture(label) {}

    void SetRequestedWidth(int width) { m_RequestedWidth = width; }
    void SetRequestedHeight(int height) { m_RequestedHeight = height; }
    void SetRequestedFPS(float fps) { m_RequestedFPS = fps; }
    void SetDevice(const std::string& name) { m_DeviceName = name; }
    int GetRequestedWidth() const { return m_RequestedWidth; }
    int GetRequestedHeight() const { return m_RequestedHeight; }
    float GetRequestedFPS() const { return m_RequestedFPS; }
    const std::string& GetDevice() const { return m_DeviceName; }

protected:
    int32_t m_RequestedWidth = 0;
    int32_t m_RequestedHeight = 0;
    float m_RequestedFPS = 0;
    std::string m_DeviceName;
};

class WebCamTexture : public BaseWebCamTexture
{
public:
    static constexpr int kClassID = ClassID::WebCamTexture;

    explicit WebCamTexture(MemoryLabel label);
    ~WebCamTexture() override;

    int GetClassID() const override { return kClassID; }
    void Update() override;
    // Sets playing even when the capture cannot start.
    bool Play() override;
    void Pause() override;
    // Ends the capture and frees the frame buffer.
    void Stop() override;
    int GetVideoRotationAngle() const override;
    bool IsVideoVerticallyMirrored() const override;
    int GetBufferTextureFormat() const override { return 14; }
    bool CanSetReadable(bool readable) const override;
    virtual bool IsCaptureInitialized() const { return m_IsCaptureInitialized; }

    // Creates the capture object for the chosen camera.
    void InitCapture();
    MyAVController* GetCaptureController() const { return m_Capture.get(); }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { BaseWebCamTexture::Transfer(transfer); }

    NERRA_DECLARE_OBJECT_TRANSFERS

private:
    bool m_IsCaptureInitialized = false;
    std::unique_ptr<MyAVController> m_Capture;
};

struct WebCamDeviceEntry
{
    std::string name;
    bool isFrontFacing = false;
};

// The cameras, each under a name no earlier entry has.
void EnumerateWebCamDevices(std::vector<WebCamDeviceEntry>& devices);
// The index of the camera of that name (empty: the first), or -1 after reporting why.
int FindWebCamDeviceIndex(const std::string& name);

#pragma once
// The engine's one object for the screen: size, orientation and the orientations allowed, resolution
// requests, the sleep timeout; and the texture through which a smaller rendering target reaches the screen.

#include "Runtime/Graphics/TextureID.h"

#include <cstdint>
#include <vector>

namespace Nerra
{
    enum ScreenOrientation
    {
        kOrientationUnknown = 0,
        kPortrait = 1,
        kPortraitUpsideDown = 2,
        kLandscapeLeft = 3,
        kLandscapeRight = 4,
        kAutoRotation = 5,
    };

    enum OrientationMask
    {
        kAutorotateToPortrait = 1,
        kAutorotateToPortraitUpsideDown = 2,
        kAutorotateToLandscapeLeft = 4,
        kAutorotateToLandscapeRight = 8,
    };

    struct Resolution
    {
        int width = 0;
        int height = 0;
        int refreshRate = 0;
    };

    // Stands for an image of another size that is drawn onto the screen; owns no pixels.
    class LowerResBlitTexture
    {
    public:
        int GetDimension() const { return 2; }
        int GetDataWidth() const { return m_Width; }
        int GetDataHeight() const { return m_Height; }
        bool HasMipMap() const { return false; }
        int CountMipmaps() const { return 1; }
        bool ExtractImage() const { return false; }
        void ApplySettings() {}
        void UnloadFromGfxDevice() {}
        void UploadToGfxDevice() {}
        int UploadTexture() { return 0; }

        void SetSize(int width, int height);
        float GetTexelSizeX() const { return m_TexelX; }
        float GetTexelSizeY() const { return m_TexelY; }
        TextureID GetTextureID() const { return m_TextureID; }
        void SetTextureID(TextureID id) { m_TextureID = id; }

    private:
        int m_Width = 0;
        int m_Height = 0;
        float m_TexelX = 0.f;
        float m_TexelY = 0.f;
        TextureID m_TextureID;
    };

    class ScreenManager
    {
    public:
        ScreenManager() = default;
        virtual ~ScreenManager();
        ScreenManager(const ScreenManager&) = delete;
        ScreenManager& operator=(const ScreenManager&) = delete;

        virtual void RequestResolution(int width, int height, bool fullScreen, int refreshRate);
        virtual bool ApplyRequestedResolution();
        virtual bool SetResolutionImmediate(int width, int height, bool fullScreen, int refreshRate);
        virtual std::vector<Resolution> GetResolutions() const;
        virtual Resolution GetCurrentResolution() const;
        virtual bool GetAllowPointerLock() const { return true; }
        virtual void ApplyPointerLock(bool) {}
        virtual bool GetPointerLocked() const { return false; }
        virtual void SetShowPointerImmediate(bool) {}
        virtual bool GetPointerConfined() const { return true; }
        virtual void SetPointerConfined(bool) {}
        virtual int GetSleepTimeout() const { return -1; }
        virtual void SetSleepTimeout(int) {}
        virtual bool GetIsFocused() const { return true; }
        virtual void SetIsFocused(bool) {}
        virtual bool GetWantsPointerLock() const { return m_PointerLockWanted; }
        virtual void SetWantsPointerLock(bool wanted);
        virtual int GetWidth() const { return static_cast<int>(m_Width); }
        virtual int GetHeight() const { return static_cast<int>(m_Height); }
        virtual float GetDPI() const { return 0.f; }
        virtual bool IsFullScreen() const { return m_FullScreen; }
        virtual bool IsStereoscopic() const { return false; }
        virtual int GetDisplayCount() const { return 0; }
        // Whether skyboxes of cameras that draw to the screen use the camera's own projection with a cube
        // inside the far plane (true on every screen here), rather than a projection without a far plane.
        virtual bool UsesNormalSkyboxProjection() const { return true; }
        virtual void SetRequestedOrientation(int orientation) { m_RequestedOrientation = orientation; }
        virtual int GetScreenOrientation() const { return m_ScreenOrientation; }
        virtual void SetScreenOrientation(int orientation) { m_ScreenOrientation = orientation; }
        virtual void SetSize(float width, float height);
        virtual void SetAllowedOrientation(int bit, bool allowed);

        void SetIsFullScreen(bool fullScreen);
        void SetShowPointer(bool show);
        bool GetShowPointer() const { return m_PointerVisible; }
        void EnableOrientationsFromPlayerSettings();
        void SetRequestedOrientationFromSetting(int setting);
        int GetRequestedOrientation() const { return m_RequestedOrientation; }
        int GetAllowedOrientations() const { return m_AllowedOrientations; }
        bool IsOrientationEnabled(int mask) const { return (m_AllowedOrientations & mask) != 0; }
        LowerResBlitTexture& GetLowerResBlitTexture();

        int GetRequestedWidth() const { return m_RequestedWidth; }
        int GetRequestedHeight() const { return m_RequestedHeight; }
        int GetRequestedFullScreen() const { return m_RequestedFullScreen; }

    protected:
        int32_t m_RequestedWidth = -1;
        int32_t m_RequestedHeight = -1;
        int32_t m_RequestedFullScreen = -1;
        int32_t m_RequestedRefreshRate = -1;
        bool m_PointerVisible = true;
        bool m_PointerLockWanted = false;
        bool m_FullScreen = false;
        uint32_t m_Width = 0;
        uint32_t m_Height = 0;
        int32_t m_AllowedOrientations = 0;
        int32_t m_ScreenOrientation = kPortrait;
        int32_t m_RequestedOrientation = kOrientationUnknown;
        LowerResBlitTexture* m_LowerResBlitTexture = nullptr;
    };

    // The screen state the main view and the main rendering surface report.
    struct ScreenPlatformState
    {
        int32_t systemWidth = 0;
        int32_t systemHeight = 0;
        int32_t screenWidth = 0;
        int32_t screenHeight = 0;
        int32_t requestedRenderingWidth = -1;
        int32_t requestedRenderingHeight = -1;
        int32_t currentOrientation = 0;
        int32_t requestedOrientation = 0;
    };

    class ScreenManagerIPhone : public ScreenManager
    {
    public:
        ScreenManagerIPhone();
        void RequestResolution(int width, int height, bool fullScreen, int refreshRate) override;
        bool SetResolutionImmediate(int, int, bool, int) override { return true; }
        Resolution GetCurrentResolution() const override;
        int GetSleepTimeout() const override;
        void SetSleepTimeout(int timeout) override;
        int GetWidth() const override;
        int GetHeight() const override;
        float GetDPI() const override;
        // The shell's displays; the main screen is always one of them.
        int GetDisplayCount() const override;
        void SetRequestedOrientation(int orientation) override;
        int GetScreenOrientation() const override;
        void SetScreenOrientation(int orientation) override;

        // The platform record is module-wide: the main view reports to it before the manager exists.
        static void UpdateSystemResolution(int systemWidth, int systemHeight, int contentOrientation);
        static void SetScreenSizeFromSurface(int width, int height);
        static const ScreenPlatformState& GetPlatformState();
        static void ResetPlatformState();
    };

    // What the screen manager asks of the device and the OS; plain values where the OS would answer.
    struct ScreenDeviceCalls
    {
        void (*attemptRotationToDeviceOrientation)() = nullptr;
        void (*setWindowRect)(float x, float y, float width, float height) = nullptr;  // the camera registry
        // The OS idle timer and the screen density; without them the sleep timeout is -1 and the density 0.
        bool (*isIdleTimerEnabled)() = nullptr;
        void (*setIdleTimerEnabled)(bool enabled) = nullptr;
        float (*deviceDPI)() = nullptr;
    };
    void SetScreenDeviceCalls(const ScreenDeviceCalls& calls);

    void CreateScreenManager();
    void ReleaseScreenManager();
    ScreenManagerIPhone& GetScreenManager();
    ScreenManagerIPhone* GetScreenManagerPtr();
}

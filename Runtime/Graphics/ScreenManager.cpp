/*
 * Collects resolution and orientation requests and combines them with the sizes the platform
 * reports into the screen size that callers read. The base class keeps a pending request in its
 * members until ApplyRequestedResolution consumes it. The iPhone manager also writes the request
 * to g_Platform, turned to suit the orientation, and UpdateSystemResolution later merges it with
 * the system size. g_Platform and g_DeviceCalls outlive the manager, so values reported before
 * CreateScreenManager are still there afterwards.
 */
#include "Runtime/Graphics/ScreenManager.h"

#include "Runtime/Graphics/PlayerScreenSettings.h"
#include "Runtime/Platform/Displays.h"
#include "Runtime/Utilities/Log.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace Nerra
{
    namespace
    {
        ScreenManagerIPhone* g_ScreenManager = nullptr;
        ScreenPlatformState g_Platform;
        ScreenDeviceCalls g_DeviceCalls;

        bool IsPortrait(int orientation) { return orientation == kPortrait || orientation == kPortraitUpsideDown; }
        bool IsLandscape(int orientation) { return orientation == kLandscapeLeft || orientation == kLandscapeRight; }

        // Whether (width, height) has the wrong shape for the orientation.
        bool NeedsSwap(int orientation, int width, int height)
        {
            // Square sizes never need a swap, nor do orientations that are neither portrait nor
            // landscape, such as kOrientationUnknown and kAutoRotation.
            return (IsPortrait(orientation) && height < width) || (IsLandscape(orientation) && width < height);
        }

        // Turns the stored request in place: 640 x 960 becomes 960 x 640 under kLandscapeLeft. A
        // width or height that is not above 0 means no size was asked for, and both are left
        // alone.
        void FitRequestedRenderingSize(int orientation)
        {
            int& w = g_Platform.requestedRenderingWidth;
            int& h = g_Platform.requestedRenderingHeight;
            if (w > 0 && h > 0 && NeedsSwap(orientation, w, h))
                std::swap(w, h);
        }
    }

    void LowerResBlitTexture::SetSize(int width, int height)
    {
        m_Width = width;
        m_Height = height;
        // A size of 0 or below gives a texel size of 0 instead of a division by zero.
        m_TexelX = width > 0 ? 1.0f / static_cast<float>(width) : 0.f;
        m_TexelY = height > 0 ? 1.0f / static_cast<float>(height) : 0.f;
    }

    ScreenManager::~ScreenManager() { delete m_LowerResBlitTexture; }

    void ScreenManager::RequestResolution(int width, int height, bool fullScreen, int refreshRate)
    {
        m_RequestedWidth = width;
        m_RequestedHeight = height;
        m_RequestedFullScreen = fullScreen ? 1 : 0;
        m_RequestedRefreshRate = refreshRate;
    }

    // Returns whether a request was pending, not whether the change succeeded.
    bool ScreenManager::ApplyRequestedResolution()
    {
        bool applied = false;
        if (m_RequestedWidth != -1 && m_RequestedHeight != -1)
        {
            SetResolutionImmediate(m_RequestedWidth, m_RequestedHeight, m_RequestedFullScreen == 1,
                                   m_RequestedRefreshRate);
            // Clearing all four fields lets a request apply once, and keeps the full-screen step
            // below from repeating it.
            m_RequestedWidth = m_RequestedHeight = m_RequestedFullScreen = m_RequestedRefreshRate = -1;
            applied = true;
        }
        // Still set only when width or height was -1, for instance after RequestResolution(-1, -1,
        // true, 0).
        if (m_RequestedFullScreen != -1)
        {
            SetIsFullScreen(m_RequestedFullScreen != 0);
            m_RequestedFullScreen = -1;
            applied = true;
        }
        return applied;
    }

    bool ScreenManager::SetResolutionImmediate(int, int, bool, int) { return false; }

    std::vector<Resolution> ScreenManager::GetResolutions() const { return {}; }

    Resolution ScreenManager::GetCurrentResolution() const
    {
        Resolution r;
        r.width = GetWidth();
        r.height = GetHeight();
        r.refreshRate = 0;
        return r;
    }

    void ScreenManager::SetWantsPointerLock(bool wanted)
    {
        m_PointerLockWanted = wanted;
        ApplyPointerLock(GetAllowPointerLock());
    }

    // Rounds sizes of 0 or more to the nearest whole pixel, so 639.5 becomes 640. The fields are
    // unsigned, so negative sizes must not be passed.
    void ScreenManager::SetSize(float width, float height)
    {
        m_Width = static_cast<uint32_t>(width + 0.5f);
        m_Height = static_cast<uint32_t>(height + 0.5f);
    }

    // bit is an OrientationMask value, not a ScreenOrientation: kLandscapeLeft is 3, which would
    // change both portrait bits. The device is asked to rotate even when the mask stays the same.
    void ScreenManager::SetAllowedOrientation(int bit, bool allowed)
    {
        if (allowed)
            m_AllowedOrientations |= bit;
        else
            m_AllowedOrientations &= ~bit;
        if (g_DeviceCalls.attemptRotationToDeviceOrientation)
            g_DeviceCalls.attemptRotationToDeviceOrientation();
    }

    void ScreenManager::SetIsFullScreen(bool fullScreen)
    {
        if (fullScreen != IsFullScreen())
            SetResolutionImmediate(GetWidth(), GetHeight(), fullScreen, 0);
    }

    void ScreenManager::SetShowPointer(bool show)
    {
        // Hiding is carried out at once, while showing only records the flag.
        m_PointerVisible = show;
        if (!show)
            SetShowPointerImmediate(false);
    }

    void ScreenManager::EnableOrientationsFromPlayerSettings()
    {
        for (int orientation = 0; orientation < 4; ++orientation)
        {
            // Indexed by the settings order, where landscape right is 2 and landscape left is 3.
            // The mask bits run the other way round, so 1 << orientation would exchange the two.
            static const int kBits[] = { kAutorotateToPortrait, kAutorotateToPortraitUpsideDown, kAutorotateToLandscapeRight,
                kAutorotateToLandscapeLeft };
            SetAllowedOrientation(kBits[orientation], PlayerSettingsAllowAutorotation(orientation));
        }
    }

    void ScreenManager::SetRequestedOrientationFromSetting(int setting)
    {
        // Adding 1 to the setting would exchange the landscapes here too: setting 2 is
        // kLandscapeRight, which is 4. Settings outside 0 to 3 leave the requested orientation
        // unchanged.
        static const int kOrientations[] = {kPortrait, kPortraitUpsideDown, kLandscapeRight, kLandscapeLeft};
        if (setting >= 0 && setting < 4)
            SetRequestedOrientation(kOrientations[setting]);
    }

    // Made on first use and owned by the manager, so the reference is good only until the manager
    // is deleted.
    LowerResBlitTexture& ScreenManager::GetLowerResBlitTexture()
    {
        if (m_LowerResBlitTexture == nullptr)
            m_LowerResBlitTexture = new LowerResBlitTexture();
        return *m_LowerResBlitTexture;
    }

    ScreenManagerIPhone::ScreenManagerIPhone() = default;

    // Sets the requested size back to -1, so that the next UpdateSystemResolution uses the system
    // size.
    void ScreenManagerIPhone::ResetPlatformState() { g_Platform = ScreenPlatformState(); }

    // The inherited pending fields keep the size as given; only the copy in g_Platform is turned.
    // GetWidth and GetHeight do not change until UpdateSystemResolution runs.
    void ScreenManagerIPhone::RequestResolution(int width, int height, bool fullScreen, int refreshRate)
    {
        ScreenManager::RequestResolution(width, height, fullScreen, refreshRate);
        // Stored as they are, such values make UpdateSystemResolution fall back to the system size
        // for each dimension that is not above 0.
        if (width <= 0 || height <= 0)
        {
            g_Platform.requestedRenderingWidth = width;
            g_Platform.requestedRenderingHeight = height;
            return;
        }
        // Under kAutoRotation the last reported orientation decides; otherwise the requested one
        // does, even before the device has turned.
        const int orientation =
            m_RequestedOrientation == kAutoRotation ? g_Platform.currentOrientation : m_RequestedOrientation;
        if (NeedsSwap(orientation, width, height))
            std::swap(width, height);
        g_Platform.requestedRenderingWidth = width;
        g_Platform.requestedRenderingHeight = height;
    }

    Resolution ScreenManagerIPhone::GetCurrentResolution() const
    {
        Resolution r;
        r.width = g_Platform.screenWidth;
        r.height = g_Platform.screenHeight;
        r.refreshRate = 60;
        return r;
    }

    int ScreenManagerIPhone::GetSleepTimeout() const
    {
        return g_DeviceCalls.isIdleTimerEnabled && g_DeviceCalls.isIdleTimerEnabled() ? 15 : -1;
    }

    // Only on or off reaches the device: a timeout of 30 turns the idle timer on, and
    // GetSleepTimeout reports a running timer as 15.
    void ScreenManagerIPhone::SetSleepTimeout(int timeout)
    {
        if (g_DeviceCalls.setIdleTimerEnabled)
            g_DeviceCalls.setIdleTimerEnabled(timeout != -1);
    }

    int ScreenManagerIPhone::GetWidth() const { return g_Platform.screenWidth; }
    int ScreenManagerIPhone::GetHeight() const { return g_Platform.screenHeight; }
    // The qualifier picks the free function; a plain GetDisplayCount() would call this method
    // again without end.
    int ScreenManagerIPhone::GetDisplayCount() const { return std::max(1, Nerra::GetDisplayCount()); }
    float ScreenManagerIPhone::GetDPI() const { return g_DeviceCalls.deviceDPI ? g_DeviceCalls.deviceDPI() : 0.f; }

    // A fixed orientation turns the stored size at once, while kAutoRotation leaves it for the
    // next UpdateSystemResolution.
    void ScreenManagerIPhone::SetRequestedOrientation(int orientation)
    {
        ScreenManager::SetRequestedOrientation(orientation);
        g_Platform.requestedOrientation = orientation;
        FitRequestedRenderingSize(orientation);
    }

    int ScreenManagerIPhone::GetScreenOrientation() const { return g_Platform.currentOrientation; }

    void ScreenManagerIPhone::SetScreenOrientation(int)
    {
        PrintConsole("DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n");
    }

    void ScreenManagerIPhone::UpdateSystemResolution(int systemWidth, int systemHeight, int contentOrientation)
    {
        g_Platform.systemWidth = systemWidth;
        g_Platform.systemHeight = systemHeight;
        int orientation = contentOrientation;
        // The shape of the view wins over the orientation passed in: 1136 x 640 with kPortrait is
        // recorded as kLandscapeLeft.
        if (IsPortrait(orientation) && systemHeight < systemWidth)
            orientation = orientation == kPortrait ? kLandscapeLeft : kLandscapeRight;
        else if (IsLandscape(orientation) && systemWidth < systemHeight)
            orientation = orientation == kLandscapeLeft ? kPortraitUpsideDown : kPortrait;
        g_Platform.currentOrientation = orientation;
        // The request has to be turned before it is copied below: with 640 x 960 stored and a
        // landscape view, the screen becomes 960 x 640.
        FitRequestedRenderingSize(orientation);
        g_Platform.screenWidth =
            g_Platform.requestedRenderingWidth > 0 ? g_Platform.requestedRenderingWidth : systemWidth;
        g_Platform.screenHeight =
            g_Platform.requestedRenderingHeight > 0 ? g_Platform.requestedRenderingHeight : systemHeight;
    }

    // Replaces the derived screen size until UpdateSystemResolution next runs; the requested size
    // stays as it was.
    void ScreenManagerIPhone::SetScreenSizeFromSurface(int width, int height)
    {
        g_Platform.screenWidth = width;
        g_Platform.screenHeight = height;
        if (g_DeviceCalls.setWindowRect)
            g_DeviceCalls.setWindowRect(0.f, 0.f, static_cast<float>(width), static_cast<float>(height));
    }

    const ScreenPlatformState& ScreenManagerIPhone::GetPlatformState() { return g_Platform; }

    // The table is replaced as a whole, so a pointer left null drops the earlier call. The methods
    // above test each pointer before using it.
    void SetScreenDeviceCalls(const ScreenDeviceCalls& calls) { g_DeviceCalls = calls; }

    // Deletes an earlier manager, so references obtained before this call must not be used
    // afterwards.
    void CreateScreenManager()
    {
        delete g_ScreenManager;
        g_ScreenManager = new ScreenManagerIPhone();
    }

    void ReleaseScreenManager()
    {
        delete g_ScreenManager;
        g_ScreenManager = nullptr;
    }

    // Needs CreateScreenManager first; callers that may run without a manager use
    // GetScreenManagerPtr and test for null.
    ScreenManagerIPhone& GetScreenManager()
    {
        assert(g_ScreenManager != nullptr);
        return *g_ScreenManager;
    }

    ScreenManagerIPhone* GetScreenManagerPtr() { return g_ScreenManager; }
}

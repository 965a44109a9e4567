/*
 * Passes the shell's calls on to the engine, the graphics device, the screen manager and the touch
 * and motion input, and answers the shell's questions about settings and sizes. Engine calls go
 * through one table whose entries may be null, so each is tested before use and some have a
 * fallback here. Start-up runs without graphics first, then with graphics, then loads the first
 * level; after that each repaint updates input and runs the player loop. The player's pause state,
 * kept outside these functions, stops both of those repaint steps.
 */
#include "Classes/Nerra/ShellGlue.h"

#include "Classes/Nerra/DisplayManager.h"
#include "Classes/Nerra/MotionSensors.h"
#include "Kits/UIKit/UIKit.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Camera/CaptureScreenshot.h"
#include "Runtime/GfxDevice/GfxDeviceGLES30.h"
#include "Runtime/GfxDevice/RenderSurfacesGLES2.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Platform/Platform.h"
#include "Runtime/Platform/PlayerClock.h"
#include "Runtime/Utilities/Log.h"
#include "Runtime/Utilities/PathNameUtility.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace Nerra
{
    namespace
    {
        // Used when the engine table has no playerLoop; while this is null too, DefaultPlayerLoop
        // draws the frame.
        PlayerLoopFunction g_PlayerLoop = nullptr;
        // The player's calls, which the engine keeps.
        const ShellEngineCalls& g_Engine = GetShellEngineCalls();
        float g_ClearColor[4] = {0.f, 0.f, 0.f, 1.f};

        // Does not return: std::exit ends the process, so no later start-up stage runs on a
        // half-made engine.
        void StartFailure(const char* reason)
        {
            PrintConsole("   %s\n", reason);
            std::exit(1);
        }
    }

    ShellFlags& GetShellFlags()
    {
        static ShellFlags flags;
        return flags;
    }

    void SetPlayerLoopFunction(PlayerLoopFunction function) { g_PlayerLoop = function; }

    void DefaultPlayerLoop()
    {
        // Lets a frame be asked for before the graphics device exists; it then draws nothing.
        if (!IsGfxDevice())
            return;
        GfxDevice& device = GetGfxDevice();
        device.BeginFrame();
        device.Clear(kGfxClearAll, g_ClearColor, 1.0f, 0);
        device.EndFrame();
        device.PresentFrame();
    }

    void SetDefaultClearColor(float r, float g, float b, float a)
    {
        g_ClearColor[0] = r;
        g_ClearColor[1] = g;
        g_ClearColor[2] = b;
        g_ClearColor[3] = a;
    }

    void ShellInitApplicationNoGraphics(const char* bundlePath)
    {
        InstallShellGfxDeviceCalls();
        if (g_Engine.initEngineNoGraphics)
        {
            // A bundle path of "/app" gives "/app/Data" and "/app/Data/Managed"; a null path
            // counts as empty.
            const std::string dataFolder = AppendPathName(bundlePath ? bundlePath : "", "Data");
            const std::string managedFolder = AppendPathName(dataFolder, "Managed");
            // The script runtime is optional, but one that is installed must come up before the
            // engine does, and its failure ends the program.
            if (g_Engine.initMonoRuntime && !g_Engine.initMonoRuntime(managedFolder))
                StartFailure("mono intialization failed");
            if (!g_Engine.initEngineNoGraphics(dataFolder, bundlePath ? bundlePath : ""))
                StartFailure("engine intialization failed");
        }
        // Creates a manager only if none exists by now, so one made during the engine's
        // initialization is kept.
        if (GetScreenManagerPtr() == nullptr)
            CreateScreenManager();
        ScreenManagerIPhone& screen = GetScreenManager();
        screen.EnableOrientationsFromPlayerSettings();
        const ::PlayerSettings* settings = ::GetPlayerSettings();
        // 4 stands for auto rotation and is also the choice without player settings; any other
        // value is handed to the manager to be turned into an orientation.
        const int setting = settings ? settings->defaultScreenOrientation : 4;
        if (setting == 4)
            screen.SetRequestedOrientation(kAutoRotation);
        else
            screen.SetRequestedOrientationFromSetting(setting);
    }

    void ShellInitApplicationGraphics()
    {
        // The device comes first because the graphics-ready callback and the engine's graphics
        // stage below run on the understanding that it exists.
        if (!InitializeGfxDevice())
            StartFailure("gfx device intialization failed");
        ShellNotifyGfxInited();
        if (g_Engine.initEngineGraphics && !g_Engine.initEngineGraphics())
            StartFailure("gfx intialization failed");
        // Takes the accelerometer frequency from the player settings when it creates the sensors,
        // so the settings must be in place by now.
        StartMotionSensors();
        ResetTouchSlots();
    }

    void ShellLoadFirstLevel()
    {
        if (g_Engine.loadFirstLevel)
            g_Engine.loadFirstLevel();
        if (IsGfxDevice())
            GetGfxDevice().BeginFrameStats();
    }

    void ShellPlayerLoop()
    {
        // Each frame steps a stepped player clock, also one the engine sits out while paused (a full-screen
        // movie plays by that clock).
        AdvancePlayerClock();
        // The quit check is skipped as well, so a quit requested during a pause is acted on only
        // after the pause state returns to 0.
        if (GetPlayerPause() != 0)
            return;
        ShellPlayerLoopOnce();
        // Asked after the frame, so a quit that the frame itself requests ends the program before
        // another frame runs.
        if (g_Engine.quitRequested && g_Engine.quitRequested())
        {
            // Must precede the exit calls, since nothing here runs after the process has ended.
            ShellCleanup();
            if (g_Engine.exitProcess)
                g_Engine.exitProcess(0);
            else
                std::exit(0);
        }
    }

    // Prefers the engine's loop, then the installed function, then the default frame. It checks
    // neither pause nor quit, so a caller can force a single frame while the player is paused.
    void ShellPlayerLoopOnce()
    {
        if (g_Engine.playerLoop)
            g_Engine.playerLoop();
        else if (g_PlayerLoop)
            g_PlayerLoop();
        else
            DefaultPlayerLoop();
    }

    void ShellUpdateInput()
    {
        // Only the per-frame update stops here: ShellProcessTouchEvents and ShellAddAcceleration
        // do not look at the pause state and still pass on what they receive.
        if (GetPlayerPause() != 0)
            return;
        PollMotionSensors();
        UpdateTouchSlots();
    }

    void ShellProcessTouchEvents(const TouchView* mainView, const OSTouch* const* changed, size_t changedCount,
        const OSTouch* const* all, size_t allCount)
    {
        ProcessTouchEvents(changed, changedCount, all, allCount, mainView);
    }

    void ShellAddAcceleration(float x, float y, float z, double timestamp)
    {
        AppendAccelerationEvent(x, y, z, timestamp);
    }

    void ShellPause(bool paused)
    {
        // Pausing stores 2 and resuming 0; the frame and input functions treat every non-zero
        // state as paused.
        SetPlayerPause(paused ? 2 : 0);
        // Runs on pause and on resume. The pause matters more, since iOS may end a suspended
        // application without telling it again.
        if (g_Engine.syncPreferences)
            g_Engine.syncPreferences();
    }

    void ShellFocus(bool focused)
    {
        if (g_Engine.setFocus)
            g_Engine.setFocus(focused);
    }

    void ShellCleanup()
    {
        // Without an engine cleanup call, all that is left to do for the engine is to reset the
        // pause state to 0.
        if (g_Engine.cleanup)
            g_Engine.cleanup(true, true);
        else
            StorePlayerPause(0);
        // The delegate's resources go after the engine's cleanup but before static destruction;
        // there may be no delegate.
        if (ShellApplicationDelegate* delegate = GetShellApplicationDelegate())
            delegate->releaseShellResources();
        if (g_Engine.staticDestroy)
            g_Engine.staticDestroy();
    }

    void ShellFinishRendering()
    {
        if (IsGfxDevice())
            GetGfxDevice().FinishRendering();
    }

    bool ShellIsGLApiAllowed(int api)
    {
        if (api == 3)
        {
            // Without player settings any version may be tried.
            const ::PlayerSettings* settings = ::GetPlayerSettings();
            // With settings, levels 0 and 1 refuse version 3, while -1 and anything from 2 up
            // allow it. Version 2 is allowed whatever the settings say, and versions other than 2
            // and 3 are refused.
            const int level = settings ? settings->targetGlesGraphics : -1;
            return level > 1 || level == -1;
        }
        return api == 2;
    }

    bool ShellIsGLExtensionSupported(const char* name) { return HasGLExtension(name); }

    void ShellResetGLExtensions() { ResetGLExtensionCache(); }

    void ShellBlitToScreen(uint32_t texture, int textureW, int textureH, int screenW, int screenH)
    {
        if (!IsGfxDevice() || GetScreenManagerPtr() == nullptr)
            return;
        GfxDeviceGLES& device = GetGfxDeviceGLES();
        // The blit covers the whole screen: the registry's window (when there is one) is widened for it.
        CameraRegistry* cameras = GetCameraRegistryPtr();
        // Kept so that the last step can put it back; otherwise the cameras would go on using the
        // full-screen window set for the blit.
        const Rectf window = cameras ? cameras->GetWindowRect() : Rectf();
        if (cameras)
            cameras->SetWindowRect(Rectf(0.0f, 0.0f, float(screenW), float(screenH)));
        LowerResBlitTexture& blit = GetScreenManager().GetLowerResBlitTexture();
        blit.SetSize(textureW, textureH);
        // The texture ID is made once and reused by later blits, while the native texture is
        // registered under it on every call because the caller may pass a different one.
        if (!blit.GetTextureID().IsValid())
            blit.SetTextureID(device.CreateTextureID());
        device.RegisterNativeTexture(blit.GetTextureID(), texture);
        const float black[4] = {0.f, 0.f, 0.f, 1.f};
        device.Clear(kGfxClearColor, black, 1.0f, 0);
        device.BlitTexture(blit.GetTextureID(), screenW, screenH);
        if (cameras)
            cameras->SetWindowRect(window);
    }

    void ShellScreenDidDisconnect(RenderSurfaceHandle color, RenderSurfaceHandle depth)
    {
        // Blocks until the GL commands issued so far are complete, so no drawing into the surfaces
        // is pending when the cameras leave them.
        glFinish();
        std::vector<int> cameras;
        Object::FindAllDerivedObjects(ClassID::Camera, &cameras, false);
        for (int id : cameras)
        {
            // The search yields IDs, not pointers, so each is resolved here and one without a
            // loaded object is skipped.
            Camera* camera = static_cast<Camera*>(Object::FindLoadedObject(id));
            // Only cameras drawing into the lost surfaces are detached; the others keep their
            // targets.
            if (camera != nullptr && camera->DrawsIntoSurfaces(color, depth))
                camera->SetTargetTexture(nullptr);
        }
    }

    void ShellUpdateDisplayList()
    {
        ShellRaiseDisplaysUpdated();
        std::vector<void*> available;
        for (UIScreen* screen : UIScreen::screens())
        {
            // Unavailable screens are left out, and the rest keep the order of
            // UIScreen::screens().
            if (IsDisplayAvailable(screen))
                available.push_back(screen);
        }
        // The array belongs to this function and is gone when it returns, so the receiver must
        // copy any entries it wants to keep.
        if (g_Engine.recreateDisplayList)
            g_Engine.recreateDisplayList(available.data(), int(available.size()));
    }

    namespace
    {
        // An unchecked cast: the handle must come from the GLES2 creation calls. Callers therefore
        // have to pass the same api value when they create, register and destroy a surface.
        RenderSurfaceGLES2* AsGLES2(RenderSurfaceHandle surface) { return static_cast<RenderSurfaceGLES2*>(surface); }
        bool DeviceIsGLES2() { return IsGfxDevice() && GetGfxDevice().GetRenderer() == kGfxRendererOpenGLES20; }
    }

    RenderSurfaceHandle ShellCreateColorSurfaceGLES(int api, RenderSurfaceHandle previous, uint32_t texture,
                                                    uint32_t renderbuffer, int w, int h, bool use32bit, int samples)
    {
        // Only 2 selects the GLES2 path; every other value falls through to GLES 3.0, here and in
        // the functions below that branch on api.
        if (api == 2)
            return CreateExternalColorSurfaceGLES2(AsGLES2(previous), texture, renderbuffer, w, h, use32bit, samples,
                                                   false);
        return CreateBackBufferColorSurfaceGLES30(previous, texture, renderbuffer, w, h, use32bit, samples, false);
    }

    RenderSurfaceHandle ShellCreateDepthSurfaceGLES(int api, RenderSurfaceHandle previous, uint32_t renderbuffer, int w,
                                                    int h, bool use24bit, int samples)
    {
        // The 0 takes the place of the texture that the colour variant passes: depth is backed by
        // a renderbuffer only.
        if (api == 2)
            return CreateExternalDepthSurfaceGLES2(AsGLES2(previous), 0, renderbuffer, w, h, use24bit, samples, false);
        return CreateBackBufferDepthSurfaceGLES30(previous, 0, renderbuffer, w, h, use24bit, samples, false);
    }

    void ShellDestroyColorSurfaceGLES(int api, RenderSurfaceHandle surface)
    {
        if (api == 2)
        {
            DestroyExternalSurfaceGLES2(AsGLES2(surface));
            return;
        }
        // GLES 3.0 has separate destroy calls for colour and depth, whereas the GLES2 path uses
        // one for both, so the two kinds of handle must not be swapped.
        DestroyBackBufferColorSurfaceGLES30(surface);
    }

    void ShellDestroyDepthSurfaceGLES(int api, RenderSurfaceHandle surface)
    {
        if (api == 2)
        {
            DestroyExternalSurfaceGLES2(AsGLES2(surface));
            return;
        }
        DestroyBackBufferDepthSurfaceGLES30(surface);
    }

    void ShellRegisterFramebufferGLES(int api, RenderSurfaceHandle color, RenderSurfaceHandle depth, uint32_t fb)
    {
        if (api == 2)
            RegisterExternalFramebufferGLES2(AsGLES2(color), AsGLES2(depth), fb);
        else
            GetFramebufferForSystemGLES30(color, depth, fb);
    }

    void ShellSetActiveRenderSurfacesGLES(int, RenderSurfaceHandle color, RenderSurfaceHandle depth)
    {
        RenderSurfaceBase* colors[1] = {color};
        // A null colour surface gives a count of 0, which binds depth alone. The api argument is
        // not needed because the current device does the work, and that device must already exist.
        GetGfxDevice().SetRenderTargets(color ? 1 : 0, colors, depth, 0, -1);
    }

    void ShellSetBackBuffer(RenderSurfaceHandle color, RenderSurfaceHandle depth)
    {
        if (!IsGfxDevice())
            return;
        // Chosen by the running device's renderer rather than by an api argument; with any other
        // renderer the call does nothing.
        if (DeviceIsGLES2())
            SetBackBufferSurfacesGLES2(AsGLES2(color), AsGLES2(depth));
        else if (GetGfxDevice().GetRenderer() == kGfxRendererOpenGLES30)
            static_cast<GfxDeviceGLES30&>(GetGfxDevice()).SetBackBufferSurfacesGLES30(color, depth);
    }

    void ShellRequestResolution(unsigned width, unsigned height)
    {
        PrintConsole("Requesting Resolution: %ux%u\n", width, height);
        // Needs the screen manager, which ShellInitApplicationNoGraphics makes sure exists.
        GetScreenManager().RequestResolution(static_cast<int>(width), static_cast<int>(height), true, -1);
    }

    void ShellGetRenderingSize(int& width, int& height)
    {
        const ScreenPlatformState& state = ScreenManagerIPhone::GetPlatformState();
        // Width and height fall back separately: a request of 0 x 480 on a 960 x 640 system
        // surface gives 960 x 480.
        width = state.requestedRenderingWidth > 0 ? state.requestedRenderingWidth : state.systemWidth;
        height = state.requestedRenderingHeight > 0 ? state.requestedRenderingHeight : state.systemHeight;
    }

    void ShellGetSystemSurfaceSize(int& width, int& height)
    {
        const ScreenPlatformState& state = ScreenManagerIPhone::GetPlatformState();
        width = state.systemWidth;
        height = state.systemHeight;
    }

    void ShellSetSystemSurfaceSize(int width, int height, int contentOrientation)
    {
        ScreenManagerIPhone::UpdateSystemResolution(width, height, contentOrientation);
    }

    void ShellSetScreenSizeFromSurface(int width, int height)
    {
        ScreenManagerIPhone::SetScreenSizeFromSurface(width, height);
    }

    bool ShellIsOrientationEnabled(int mask)
    {
        return GetScreenManagerPtr() && GetScreenManager().IsOrientationEnabled(mask);
    }

    int ShellGetRequestedOrientation()
    {
        // 0 is the answer before the screen manager exists; ShellIsOrientationEnabled likewise
        // answers false until then.
        return GetScreenManagerPtr() ? GetScreenManager().GetRequestedOrientation() : 0;
    }

    int ShellAntiAliasingSamples(int defaultSamples)
    {
        const QualitySettings* quality = ::GetQualitySettings();
        const bool hasLevel = quality && quality->GetQualitySettingsCount() > 0;
        // A quality level wins over the caller's default even when it asks for 0 samples. The
        // limits apply to both sources: 8 becomes 4 and -1 becomes 0.
        return std::clamp(hasLevel ? quality->GetCurrent().antiAliasing : defaultSamples, 0, 4);
    }

    // Without player settings, this and the two buffer questions below answer true, and the target
    // resolution is 0.
    bool ShellUseOSAutorotation() { return !::GetPlayerSettings() || ::GetPlayerSettings()->useOSAutorotation; }
    bool ShellUse32BitDisplayBuffer() { return !::GetPlayerSettings() || ::GetPlayerSettings()->use32BitDisplayBuffer; }
    bool ShellUse24BitDepthBuffer() { return !::GetPlayerSettings() || ::GetPlayerSettings()->use24BitDepthBuffer; }
    int ShellTargetResolution() { return ::GetPlayerSettings() ? ::GetPlayerSettings()->targetResolution : 0; }

    void GetTargetResolutionSize(int& width, int& height)
    {
        DisplayManager* displays = DisplayManager::Instance();
        DisplayConnection* main = displays ? displays->mainDisplay() : nullptr;
        // Without a display manager or main display the screen counts as 0 x 0, and the setting is
        // still worked out from that.
        const int screenW = main ? int(main->screenSize.width) : 0;
        const int screenH = main ? int(main->screenSize.height) : 0;
        TargetResolutionForSetting(ShellTargetResolution(), GetDeviceGeneration(), screenW, screenH, width, height);
    }

    int ShellTargetFrameRate()
    {
        // Unset or negative rates become 30 and high ones are capped: -1 gives 30, 45 stays 45 and
        // 120 gives 60.
        const int rate = GetApplicationTargetFrameRate();
        if (rate <= 0)
            return 30;
        return rate > 60 ? 60 : rate;
    }

    void RequestScreenshot(const std::string& path) { QueueScreenshotAtPath(path, 0); }
}

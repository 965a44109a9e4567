#pragma once
// The flat functions through which the shell's views and controllers reach the engine. The callbacks
// through which the engine reaches the application delegate, the engine's calls the player installs and
// the display list are the engine's own (Runtime/Platform). This is their first form: the player grows
// the start-up stages and the frame behind them.

#include "Runtime/GfxDevice/GfxDeviceGLES.h"
#include "Runtime/Input/TouchInput.h"
#include "Runtime/Platform/Displays.h"
#include "Runtime/Platform/Platform.h"
#include "Runtime/Platform/ShellDelegate.h"
#include "Runtime/ShellCalls/ShellEngineCalls.h"

#include <cstdint>
#include <string>

namespace Nerra
{
    // Process-wide state of the shell.
    struct ShellFlags
    {
        bool started = false;        // the game view is on screen
        bool resigned = false;       // not the active application: no display-link frames, no presents
        bool inFirstFrame = false;   // the one frame that showing the game view runs: not presented
        bool gfxInited = false;      // the graphics-ready callback has run
        bool skipPresent = false;    // a frame run while the main surface is rebuilt: not presented
    };
    ShellFlags& GetShellFlags();

    // One engine frame. Until the player loop exists the frame is set here: the default clears the back
    // buffer and presents it.
    typedef void (*PlayerLoopFunction)();
    void SetPlayerLoopFunction(PlayerLoopFunction function);
    void DefaultPlayerLoop();

    // The shell's clear colour of the default frame.
    void SetDefaultClearColor(float r, float g, float b, float a);

    void ShellInitApplicationNoGraphics(const char* bundlePath);
    void ShellInitApplicationGraphics();
    void ShellLoadFirstLevel();
    void ShellPlayerLoop();
    void ShellPlayerLoopOnce();
    // Every repaint before ShellPlayerLoop: nothing while paused, else the motion sensors' poll and the
    // touch slots' update (which also polls the game controllers).
    void ShellUpdateInput();
    // The main view's touch events (began, moved, ended and cancelled alike).
    void ShellProcessTouchEvents(const TouchView* mainView, const OSTouch* const* changed, size_t changedCount,
        const OSTouch* const* all, size_t allCount);
    void ShellAddAcceleration(float x, float y, float z, double timestamp);
    void ShellPause(bool paused);
    // The application gained or lost the input focus: the engine tells the scripts.
    void ShellFocus(bool focused);
    void ShellCleanup();
    void ShellFinishRendering();

    bool ShellIsGLApiAllowed(int api);
    bool ShellIsGLExtensionSupported(const char* name);
    void ShellResetGLExtensions();
    void ShellBlitToScreen(uint32_t texture, int textureW, int textureH, int screenW, int screenH);
    void ShellScreenDidDisconnect(RenderSurfaceHandle color, RenderSurfaceHandle depth);
    // The display manager rebuilt its list: raises the deferred event and gives the scripts the new list.
    void ShellUpdateDisplayList();

    RenderSurfaceHandle ShellCreateColorSurfaceGLES(int api, RenderSurfaceHandle previous, uint32_t texture,
                                                    uint32_t renderbuffer, int w, int h, bool use32bit, int samples);
    RenderSurfaceHandle ShellCreateDepthSurfaceGLES(int api, RenderSurfaceHandle previous, uint32_t renderbuffer,
                                                    int w, int h, bool use24bit, int samples);
    void ShellDestroyColorSurfaceGLES(int api, RenderSurfaceHandle surface);
    void ShellDestroyDepthSurfaceGLES(int api, RenderSurfaceHandle surface);
    void ShellRegisterFramebufferGLES(int api, RenderSurfaceHandle color, RenderSurfaceHandle depth, uint32_t fb);
    void ShellSetActiveRenderSurfacesGLES(int api, RenderSurfaceHandle color, RenderSurfaceHandle depth);
    void ShellSetBackBuffer(RenderSurfaceHandle color, RenderSurfaceHandle depth);

    void ShellRequestResolution(unsigned width, unsigned height);
    void ShellGetRenderingSize(int& width, int& height);
    void ShellGetSystemSurfaceSize(int& width, int& height);
    void ShellSetSystemSurfaceSize(int width, int height, int contentOrientation);
    void ShellSetScreenSizeFromSurface(int width, int height);
    bool ShellIsOrientationEnabled(int mask);
    int ShellGetRequestedOrientation();
    int ShellAntiAliasingSamples(int defaultSamples);
    bool ShellUseOSAutorotation();
    bool ShellUse32BitDisplayBuffer();
    bool ShellUse24BitDepthBuffer();
    int ShellTargetResolution();
    // The rendering size the main display starts with (the player setting on the main screen's size).
    void GetTargetResolutionSize(int& width, int& height);
    int ShellTargetFrameRate();
    // Asks for the next presented frame of the main surface to be written to path as PNG.
    void RequestScreenshot(const std::string& path);
}

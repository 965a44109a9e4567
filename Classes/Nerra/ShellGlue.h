#pragma once
// The flat functions through which the shell's views and controllers reach the engine, and the three
// callbacks through which the engine reaches the application delegate. This is their first form: the
// player grows the start-up stages and the frame behind them.

#include "Runtime/GfxDevice/GfxDeviceGLES.h"
#include "Runtime/Input/TouchInput.h"

#include <cstdint>
#include <string>

namespace Nerra
{
    struct NerraFrameStats
    {
        uint64_t phaseDurations[7] = {};
        uint32_t deviceFrameWords[4] = {};
        uint32_t fixedSteps = 0;
        uint32_t deviceDrawWords[10] = {};
    };

    // Messages for the render delegate (sent only when it answers to them).
    enum RenderDelegateSelector
    {
        kSelMainDisplayInited,
        kSelOnBeforeMainDisplaySurfaceRecreate,
        kSelOnAfterMainDisplaySurfaceRecreate,
        kSelOnOrientationChange,
        kSelOnFrameResolved,
        kSelOnDidBecomeActive,
        kSelOnWillResignActive,
        kSelOnDidReceiveMemoryWarning,
        kSelOnWillTerminate,
        kRenderDelegateSelectorCount
    };

    // What the engine calls on the application delegate.
    class ShellApplicationDelegate
    {
    public:
        virtual ~ShellApplicationDelegate() = default;
        virtual void callbackGfxInited() = 0;
        virtual void callbackPresent(const NerraFrameStats* stats) = 0;
        virtual void callbackFramerateChange(int targetFrameRate) = 0;
        // Creates the main context for device creation: answers its API (0 when none) and size.
        virtual int createMainContext(int& width, int& height) = 0;
        // Sends a render-delegate message when there is a delegate that answers to it.
        virtual void renderDelegateNotify(RenderDelegateSelector selector, const void* arg) = 0;
        // Frees the shell's device, surfaces, contexts and sensors after the engine's clean-up, while the
        // engine's allocators still exist; called again (doing nothing more) when the shell goes.
        virtual void releaseShellResources() {}
    };
    void RenderDelegateNotify(RenderDelegateSelector selector);
    void RenderDelegateNotifyWithArg(RenderDelegateSelector selector, const void* arg);
    void SetShellApplicationDelegate(ShellApplicationDelegate* delegate);
    // The engine's side of the three callbacks, and the main context made for device creation.
    void ShellNotifyGfxInited();
    void ShellNotifyPresent(const NerraFrameStats* stats);
    void ShellNotifyFramerateChange(int targetFrameRate);
    int ShellCreateMainContext(int& width, int& height);   // answers the context's API, 0 when none
    ShellApplicationDelegate* GetShellApplicationDelegate();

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

    // The engine's side of the start-up stages, the frame, pause and clean-up; the player installs it.
    // Without it the shell runs alone: no engine starts and the frame is the loop function above.
    struct ShellEngineCalls
    {
        bool (*initMonoRuntime)(const std::string& managedFolder) = nullptr;
        bool (*initEngineNoGraphics)(const std::string& dataFolder, const std::string& bundlePath) = nullptr;
        bool (*initEngineGraphics)() = nullptr;
        void (*loadFirstLevel)() = nullptr;
        int (*playerLoop)() = nullptr;
        void (*setPause)(int state) = nullptr;
        bool (*cleanup)(bool cleanupRuntime, bool forced) = nullptr;
        void (*staticDestroy)() = nullptr;
        bool (*quitRequested)() = nullptr;
        void (*syncPreferences)() = nullptr;
        // Ends the process after a script asked to quit; exit by default.
        void (*exitProcess)(int status) = nullptr;
        // Hands the scripts the available screens, in the order of the screen list.
        void (*recreateDisplayList)(void* const* screens, int count) = nullptr;
    };
    void SetShellEngineCalls(const ShellEngineCalls& calls);
    const ShellEngineCalls& GetShellEngineCalls();

    // The player's pause state (0 running, 1 paused without notification, 2 paused by the shell) and the
    // script-set values the shell reads. SetPlayerPause goes through the engine when it is installed;
    // StorePlayerPause only stores the state.
    int GetPlayerPause();
    void SetPlayerPause(int pause);
    void StorePlayerPause(int pause);
    int GetApplicationTargetFrameRate();
    void SetApplicationTargetFrameRate(int rate);   // tells the delegate, as a script setting it does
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
    void ShellCleanup();
    void ShellFinishRendering();

    GfxDevice* ShellCreateGfxDevice();
    bool ShellIsGLApiAllowed(int api);
    bool ShellIsGLExtensionSupported(const char* name);
    void ShellResetGLExtensions();
    void ShellPresentFrame();
    // The player's phase timings of the frame about to be presented; ShellPresentFrame passes them on.
    void ShellSetFrameTimings(const uint64_t phaseDurations[7], uint32_t fixedSteps);
    void ShellBlitToScreen(uint32_t texture, int textureW, int textureH, int screenW, int screenH);
    void ShellScreenDidDisconnect(RenderSurfaceHandle color, RenderSurfaceHandle depth);
    // The display manager rebuilt its list: raises the deferred event and gives the scripts the new list.
    void ShellUpdateDisplayList();
    bool ShellTakeDisplaysUpdated();   // the deferred display-list event: answers and clears it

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
    // Hands a web or mail address ("http", "https", "mailto", in any case) to the system's opener;
    // other schemes (files, desktop handlers) are logged and not opened. True when it was handed on.
    bool OpenURLWithSystem(const std::string& url);
}

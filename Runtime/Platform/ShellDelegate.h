#pragma once
// What the engine calls on the application delegate the shell installs: the graphics-ready, present and
// frame-rate callbacks, the main context for device creation and the render-delegate messages; and the
// statistics of the frame handed to the present callback.

#include <cstdint>

namespace Nerra
{
    class GfxDevice;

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
    // Also makes the device's creation and presents go through the delegate (see ShellCreateGfxDevice).
    void SetShellApplicationDelegate(ShellApplicationDelegate* delegate);
    // The engine's side of the three callbacks, and the main context made for device creation.
    void ShellNotifyGfxInited();
    void ShellNotifyPresent(const NerraFrameStats* stats);
    void ShellNotifyFramerateChange(int targetFrameRate);
    int ShellCreateMainContext(int& width, int& height);   // answers the context's API, 0 when none
    ShellApplicationDelegate* GetShellApplicationDelegate();

    // The device's calls into the shell: the device made on the delegate's main context (none when it
    // makes no context), and the present that hands the delegate the frame's statistics.
    void InstallShellGfxDeviceCalls();
    GfxDevice* ShellCreateGfxDevice();
    void ShellPresentFrame();
    // The player's phase timings of the frame about to be presented; ShellPresentFrame passes them on.
    void ShellSetFrameTimings(const uint64_t phaseDurations[7], uint32_t fixedSteps);

    // The script-set frame rate the shell reads (-1 until set); setting it tells the delegate.
    int GetApplicationTargetFrameRate();
    void SetApplicationTargetFrameRate(int rate);
}

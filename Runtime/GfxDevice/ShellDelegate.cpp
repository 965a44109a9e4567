// The engine's side of the application delegate: the installed delegate and its callbacks, the device
// made on its main context, the present that hands it the frame's statistics, and the frame rate.

#include "Runtime/Platform/ShellDelegate.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceGLES.h"
#include "Runtime/Graphics/CameraQueries.h"
#include "Runtime/Graphics/GraphicsCaps.h"

#include <algorithm>
#include <iterator>

namespace Nerra
{
    namespace
    {
        // Held as a plain pointer and not deleted here, so the delegate must stay alive while it
        // is installed. While it is null the notifications do nothing.
        ShellApplicationDelegate* g_AppDelegate = nullptr;
        // Filled by ShellSetFrameTimings and emptied by ShellPresentFrame, so it holds the timings
        // of at most one frame.
        NerraFrameStats g_FrameTimings;
        int g_TargetFrameRate = -1;

        // The device words of the frame record: draw calls, both primitive tallies and vertices; then
        // batches, batched draws, primitives and vertices, the draw and batching times (low word first),
        // the shadow-caster count and the clear time (saturated to 32 bits).
        void CopyDeviceFrameStats(const GfxDeviceStats& device, NerraFrameStats& stats)
        {
            const GfxDeviceStats::DrawStats& draw = device.GetDrawStats();
            const uint32_t frame[4] = {uint32_t(draw.calls), uint32_t(draw.tris), uint32_t(draw.trisSent),
                                       uint32_t(draw.verts)};
            std::copy(std::begin(frame), std::end(frame), stats.deviceFrameWords);
            // The 64-bit times are split so that no bits are lost: a draw time of 0x100000005
            // becomes the words 5 and 1. The clear time has a single word, so it is clamped; plain
            // truncation would turn that same value into 5.
            const uint32_t words[10] = {uint32_t(draw.batches), uint32_t(draw.batchedCalls),
                uint32_t(draw.batchedTris), uint32_t(draw.batchedVerts), uint32_t(draw.drawTime),
                uint32_t(draw.drawTime >> 32), uint32_t(draw.batchTime), uint32_t(draw.batchTime >> 32),
                uint32_t(draw.shadowCasters), uint32_t(std::min<uint64_t>(draw.clearTime, 0xFFFFFFFFu))};
            std::copy(std::begin(words), std::end(words), stats.deviceDrawWords);
        }
    }

    void InstallShellGfxDeviceCalls()
    {
        GfxDeviceShellCalls calls;
        calls.createDevice = &ShellCreateGfxDevice;
        calls.presentFrame = &ShellPresentFrame;
        SetGfxDeviceShellCalls(calls);
    }

    // Installing a delegate also hooks up device creation and present, so it has to come before
    // the device is made. A null delegate leaves those hooks in place.
    void SetShellApplicationDelegate(ShellApplicationDelegate* delegate)
    {
        g_AppDelegate = delegate;
        InstallShellGfxDeviceCalls();
    }

    ShellApplicationDelegate* GetShellApplicationDelegate() { return g_AppDelegate; }

    void ShellNotifyGfxInited()
    {
        if (g_AppDelegate)
            g_AppDelegate->callbackGfxInited();
    }

    void ShellNotifyPresent(const NerraFrameStats* stats)
    {
        if (g_AppDelegate)
            g_AppDelegate->callbackPresent(stats);
    }

    void ShellNotifyFramerateChange(int targetFrameRate)
    {
        if (g_AppDelegate)
            g_AppDelegate->callbackFramerateChange(targetFrameRate);
    }

    int ShellCreateMainContext(int& width, int& height)
    {
        // Without a delegate the result is 0 and width and height keep the caller's values.
        return g_AppDelegate ? g_AppDelegate->createMainContext(width, height) : 0;
    }

    void RenderDelegateNotify(RenderDelegateSelector selector) { RenderDelegateNotifyWithArg(selector, nullptr); }

    void RenderDelegateNotifyWithArg(RenderDelegateSelector selector, const void* arg)
    {
        if (g_AppDelegate)
            g_AppDelegate->renderDelegateNotify(selector, arg);
    }

    int GetApplicationTargetFrameRate() { return g_TargetFrameRate; }

    void SetApplicationTargetFrameRate(int rate)
    {
        // Stored before the callback, so a delegate that asks for the rate during the callback
        // gets the new one.
        g_TargetFrameRate = rate;
        ShellNotifyFramerateChange(rate);
    }

    GfxDevice* ShellCreateGfxDevice()
    {
        int width = 0, height = 0;
        // The context comes first, because making a GL device and querying its extensions need
        // one. The extension cache is then reset so that answers from an earlier context aren't
        // reused. Without a delegate, api is 0, the window rectangle is empty and the result is
        // null.
        const int api = ShellCreateMainContext(width, height);
        SetCameraWindowRect(Rectf(0.0f, 0.0f, float(width), float(height)));
        ResetGLExtensionCache();
        if (api == 3)
            return CreateGfxDeviceGLES30();
        if (api == 2)
            return CreateGfxDeviceGLES20();
        return nullptr;
    }

    void ShellSetFrameTimings(const uint64_t phaseDurations[7], uint32_t fixedSteps)
    {
        std::copy(phaseDurations, phaseDurations + 7, g_FrameTimings.phaseDurations);
        g_FrameTimings.fixedSteps = fixedSteps;
    }

    void ShellPresentFrame()
    {
        // The record is taken and cleared at once, so a present without new timings reports
        // default values instead of the last frame's. The delegate receives a pointer to this
        // local copy, valid only during the callback.
        NerraFrameStats stats = g_FrameTimings;
        g_FrameTimings = NerraFrameStats();
        if (IsGfxDevice())
            CopyDeviceFrameStats(GetGfxDevice().GetFrameStats(), stats);
        ShellNotifyPresent(&stats);
    }
}

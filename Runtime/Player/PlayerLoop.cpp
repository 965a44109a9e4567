/*
 * Runs one frame of the player: game state is updated in a fixed order, the cameras and the GUI
 * are drawn, and the result is presented. PlayerLoop drives the frame and reaches the optional
 * modules and the behaviour managers through two tables of function pointers, where an empty entry
 * is skipped. Phase durations add up in one shared timings struct until Present hands them to the
 * shell and clears them. A file-level flag links drawing to presenting, since some devices show a
 * frame only at the start of the next loop. PlayerReplayFrameDraws repeats just the drawing, and
 * the pause functions change state outside the frame.
 */
#include "Runtime/Player/PlayerLoop.h"

#include <cmath>
#include <ctime>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Filters/SkinnedMeshRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/InputEventQueue.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/SendMessageQueue.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/ParticleSystem/LegacyParticleEmitters.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/Platform/ShellDelegate.h"
#include "Runtime/ShellCalls/ShellEngineCalls.h"
#include "Runtime/Platform/ShellServices.h"
#include "Runtime/Player/Player.h"
#include "Runtime/Renderers/CullingScene.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Prismal/GrabPasses.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempRenderTexturePool.h"
#include "Runtime/Textures/Procedural/SubstanceSystem.h"
#include "Runtime/Utilities/Log.h"
#include "Runtime/Player/Hooks/PlayerFrameCounter.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/WebArchive/WebArchiveLoader.h"

using namespace Nerra;

namespace
{
    // True while PlayerLoop runs; each return after it is set must clear it, or later frames would
    // be refused as recursive.
    bool s_InLoop = false;
    // True from the end of PlayerRender until Present, a lost device or a resolution change clears
    // it.
    bool s_FrameBegun = false;
    bool s_PresentedOnce = false;

    // The monotonic clock keeps differences from going negative when the wall clock is changed.
    // Seconds are widened before the multiplication: 2 s and 5 ns give 2000000005.
    uint64_t Ticks()
    {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        return uint64_t(now.tv_sec) * 1000000000ull + uint64_t(now.tv_nsec);
    }

    // Adds the time spent in the scope to one slot of the frame timings.
    class PhaseTimer
    {
    public:
        explicit PhaseTimer(uint64_t& slot) : m_Slot(slot), m_Start(Ticks()) {}
        // Adding rather than assigning lets several scopes share a slot, as the update and late
        // update do. Nested scopes count twice: the delayed calls made after rendering land in
        // both delayedCalls and rendering.
        ~PhaseTimer() { m_Slot += Ticks() - m_Start; }
        PhaseTimer(const PhaseTimer&) = delete;
        PhaseTimer& operator=(const PhaseTimer&) = delete;

    private:
        uint64_t& m_Slot;
        uint64_t m_Start;
    };

    void Hook(PlayerLoopHooks::Hook hook)
    {
        if (hook)
            hook();
    }

    // Goes through the replaceable table entry, unlike PlayerLoopPhase::DelayedCalls, which is the
    // default target of that entry.
    void DelayedCalls(int mask)
    {
        PhaseTimer timer(GetPlayerFrameTimings().delayedCalls);
        if (GetPlayerLoopPhases().delayedCalls)
            GetPlayerLoopPhases().delayedCalls(mask);
    }

    void Phase(void (*phase)())
    {
        if (phase)
            phase();
    }

    // Null when the context has no input manager, so callers test the result.
    InputManager* GetInput()
    {
        return static_cast<InputManager*>(GetManagerFromContext(ManagerContext::kInputManager));
    }

    // Having no device counts as valid. A false result therefore proves that a device exists, and
    // PlayerLoop relies on this when it calls GetGfxDevice without another check.
    bool DeviceValid()
    {
        return !IsGfxDevice() || GetGfxDevice().IsValidState();
    }

    void Present()
    {
        const PlayerFrameTimings& timings = GetPlayerFrameTimings();
        // The shell receives these by position, so the order must stay as it is.
        const uint64_t durations[7] = { timings.fixedBehaviourUpdate, timings.physicsSteps, timings.behaviourUpdate,
            timings.delayedCalls, timings.skinning, timings.animation, timings.rendering };
        ShellSetFrameTimings(durations, timings.fixedSteps);
        if (IsGfxDevice())
            GetGfxDevice().PresentFrame();
        s_FrameBegun = false;
        // The struct is cleared in place, so the reference held by PlayerLoop and the slots of
        // running timers stay valid.
        GetPlayerFrameTimings() = PlayerFrameTimings();
    }
}

void PlayerLoopPhase::UpdatePreloading()
{
    GetPreloadManager().UpdatePreloading();
}

void PlayerLoopPhase::DelayedCalls(int mask)
{
    if (DelayedCallManager* manager = GetDelayedCallManagerPtr())
        manager->Update(mask);
}

void PlayerLoopPhase::FixedBehaviourUpdate() { GetFixedBehaviourManager().Update(); }
void PlayerLoopPhase::BehaviourUpdate() { GetBehaviourManager().Update(); }
void PlayerLoopPhase::LateBehaviourUpdate() { GetLateBehaviourManager().Update(); }
void PlayerLoopPhase::UpdateManagerUpdate() { GetUpdateManager().Update(); }

PlayerFrameTimings& GetPlayerFrameTimings()
{
    static PlayerFrameTimings timings;
    return timings;
}

// One table for the whole process, handed out for writing. PlayerLoop keeps a reference, not a
// copy, so an entry replaced during a frame is used from its next call on.
PlayerLoopPhases& GetPlayerLoopPhases()
{
    static PlayerLoopPhases phases;
    return phases;
}

// With presentNow false the device frame is left open, and the caller must call EndFrame after any
// further work on the image. With true it is ended and presented here.
void PlayerRender(bool presentNow)
{
    if (IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        if (!device.IsInsideFrame())
            device.BeginFrame();
        device.BeginDrawList();
        // The state is tested again after each successful recovery. A failed one returns before
        // s_FrameBegun is set, so this call does not mark a frame as ready to present.
        while (!device.IsValidState())
        {
            if (!device.HandleInvalidState())
            {
                LogString("Skipped rendering frame because GfxDevice is in invalid state (device lost)");
                return;
            }
        }
    }
    if (CameraRegistry* cameras = GetCameraRegistryPtr())
    {
        cameras->RenderOffscreenCameras();
        cameras->RenderCameras();
    }
    Hook(GetPlayerLoopHooks().canvasOverlay);
    if (GUIManager* gui = GetGUIManagerPtr())
        gui->Repaint();
    s_FrameBegun = true;
    if (presentNow)
    {
        if (IsGfxDevice())
            GetGfxDevice().EndFrame();
        Present();
    }
}

// True means that the passes ran, not that every image was delivered: a failed capture skips its
// readBack call and the loop goes on. The pixel buffer is reused by each pass, so readBack must
// copy what it wants to keep.
bool PlayerReplayFrameDraws(std::vector<GfxDrawRecord>& draws,
    const std::function<void(int skipped, const uint8_t* rgba, int width, int height)>& readBack)
{
    draws.clear();
    if (!IsGfxDevice() || !GetGfxDevice().IsValidState() || GetCameraRegistryPtr() == nullptr)
        return false;
    GfxDevice& device = GetGfxDevice();
    const Rectf window = GetCameraRegistry().GetWindowRect();
    const int width = int(window.width), height = int(window.height);
    if (width <= 0 || height <= 0)
        return false;
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    // PlayerRender sets this flag in every pass; the saved value is put back at the end so that
    // the replay does not change whether the next loop has a frame to present.
    const bool frameBegun = s_FrameBegun;
    device.SaveStats();
    int count = 0;
    // The count is 0 until the first pass has recorded the draw list. With 3 draws the passes run
    // for -1, 0, 1 and 2, four in all; with no draws only the whole frame is drawn.
    for (int skipped = -1; skipped < count; ++skipped)
    {
        device.SetSkippedDraw(skipped);
        device.SetDrawListRecording(skipped < 0);
        PlayerRender(false);
        Prismal::ReleaseGrabTextures();
        // No render texture may stay active here, because the capture has to read the screen. It
        // also has to come before EndFrame.
        RenderTexture::SetActive(nullptr);
        const bool read = device.CaptureScreenshot(int(window.x), int(window.y), width, height, pixels.data());
        device.EndFrame();
        if (skipped < 0)
        {
            draws = device.GetDrawList();
            count = int(draws.size());
        }
        if (read)
            readBack(skipped, pixels.data(), width, height);
    }
    device.SetSkippedDraw(-1);
    device.SetDrawListRecording(false);
    device.RestoreStats();
    s_FrameBegun = frameBegun;
    return true;
}

// The order of the steps is the contract with scripts and modules: time, loading and input, then
// fixed steps, update, animation, late update, and rendering last. Moving a step changes which
// frame's values the others see.
int PlayerLoop()
{
    if (s_InLoop)
    {
        ErrorString("PlayerLoop called recursively!");
        return 1;
    }
    s_InLoop = true;

    if (!DeviceValid())
    {
        // The frame drawn before the loss must not be presented. If recovery fails, the loop
        // returns before time, input or scripts advance, and the frame counter stays as it was.
        s_FrameBegun = false;
        if (!GetGfxDevice().HandleInvalidState())
        {
            LogString("Skipped frame because GfxDevice is in invalid state (device lost)");
            s_InLoop = false;
            return 0;
        }
    }
    if (SubstanceSystem* substance = GetSubstanceSystem())
        substance->Integrate(false);

    // A device that does not present at the end of its frame presents the previous one here.
    const bool presentsAtFrameEnd = !IsGfxDevice() || GetGfxDevice().PresentsAtFrameEnd();
    // On such a device, frame N is shown at the start of loop N+1. The first loop has nothing
    // drawn yet and presents nothing.
    if (!presentsAtFrameEnd && s_FrameBegun)
    {
        Present();
        GetGfxDevice().ResetFrameStats();
    }

    const PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    const PlayerLoopPhases& phases = GetPlayerLoopPhases();
    PlayerFrameTimings& timings = GetPlayerFrameTimings();
    InputManager* input = GetInput();
    ScreenManager* screen = GetScreenManagerPtr();
    const bool playing = IsWorldPlaying();

    if (input && screen)
    {
        const Vector2f& mouse = input->GetMousePosition();
        const bool onScreen = mouse.x >= 0 && mouse.x <= screen->GetWidth() && mouse.y >= 0 &&
            mouse.y <= screen->GetHeight();
        screen->SetWantsPointerLock(onScreen);
    }

    TimeManager* time = GetTimeManagerPtr();
    if (time)
        time->Update();

    UpdateWebArchiveLoaders();
    Phase(phases.updatePreloading);
    // Renderers not seen last frame hear "OnBecameInvisible".
    CullingSceneFrameStart();

    TextMeshGenerator::GarbageCollect();
    Hook(hooks.canvasUpdate);

    if (playing && input)
        input->ProcessInput();

    DelayedCalls(4);

    // Takes the place of normal stepping for a stopped game: a scale of 0 or 0.0000005 qualifies,
    // 0.01 does not.
    if (time && std::fabs(time->GetTimeScale()) < 1e-6f)
        Hook(hooks.physicsZeroStep);

    ShellDeliverDeferredScriptEvents();

    uint32_t steps = 0;
    while (time && time->StepFixedTime())
    {
        // Outside play the due steps are still consumed, but nothing is simulated and the step
        // count stays 0.
        if (!playing)
            continue;
        // Runs once per frame, before the first step only: a frame with 3 fixed steps simulates
        // three times after one pre-step, and a frame without steps skips it.
        if (steps == 0)
            Hook(hooks.physicsPreStep);
        ++steps;
        if (IAudio* audio = GetIAudio())
            audio->FixedUpdate();
        {
            PhaseTimer timer(timings.fixedBehaviourUpdate);
            Phase(phases.fixedBehaviourUpdate);
        }
        {
            PhaseTimer timer(timings.animation);
            Hook(hooks.physicsAnimatorsEarly);
            Hook(hooks.legacyAnimationUpdate);
        }
        {
            PhaseTimer timer(timings.physicsSteps);
            Hook(hooks.physicsSimulate);
            Hook(hooks.physics2DStep);
        }
        Hook(hooks.physicsAnimatorsLate);
        DelayedCalls(1);
    }
    timings.fixedSteps = steps;

    if (playing)
    {
        Hook(hooks.physicsInterpolate);
        Hook(hooks.physics2DInterpolate);
    }

    // Sampled before the GUI handles its events, so the end of the frame can tell whether a text
    // field gained focus during this one.
    const bool hadTextFocus = input && input->GetTextFieldInput();
    GUIManager* gui = GetGUIManagerPtr();
    if (gui != nullptr)
        gui->SendQueuedEvents();
    // Must follow the queued GUI events, since the first argument tells the hook whether the GUI
    // already used the mouse.
    if (playing && hooks.sendMouseEvents != nullptr)
        if (const auto* build = dynamic_cast<const BuildSettings*>(GetManagerFromContext(ManagerContext::kBuildSettings));
            build != nullptr && build->usesOnMouseEvents)
            hooks.sendMouseEvents(gui != nullptr && gui->GetMouseUsed() ? 1 : 0, 1);

    Hook(hooks.crowdUpdate);

    {
        PhaseTimer timer(timings.behaviourUpdate);
        Phase(phases.behaviourUpdate);
    }
    DelayedCalls(2);

    if (playing)
    {
        PhaseTimer timer(timings.animation);
        Hook(hooks.animatorsEarly);
        Hook(hooks.legacyAnimationUpdate);
        Hook(hooks.animatorsLate);
    }
    if (playing)
        UpdateNetworkManagers();

    // Particle systems start their frame's jobs; those still running overlap LateUpdate and the audio.
    ParticleSystem::BeginUpdateAll();

    {
        PhaseTimer timer(timings.behaviourUpdate);
        Phase(phases.lateBehaviourUpdate);
    }
    DelayedCalls(2);

    if (IAudio* audio = GetIAudio())
        audio->Update();

    UpdateLegacyParticleEmitters();

    if (playing && DeviceValid())
        Hook(hooks.clothUpdate);

    // Pairs with BeginUpdateAll above and has to finish before the renderers are prepared and
    // drawn.
    ParticleSystem::EndUpdateAll();

    // Renderers enabled, moved or made this frame join the culling scene before anything renders.
    PrepareRenderersForRender();
    // The visible skinned renderers deform their meshes for the frame.
    if (IsGfxDevice() && DeviceValid())
    {
        PhaseTimer timer(timings.skinning);
        SkinnedMeshRenderer::UpdateAllSkinnedMeshes(true, nullptr);
    }

    // Messages queued by the scripts earlier in this frame arrive here, after late update and
    // still before rendering.
    DequeueAndDeliverSendMessages(GetSendMessageQueue());
    Phase(phases.updateManagerUpdate);

    if (IAudio* audio = GetIAudio(); audio && DeviceValid())
        audio->UpdateVideoTextures();

    Hook(hooks.canvasBeforeRender);

    {
        PhaseTimer timer(timings.rendering);
        // Presenting is left to the code below, so that the grab textures and the delayed calls
        // are dealt with while the device frame is still open.
        PlayerRender(false);
        // The cameras have rendered: grab textures go back to the pool.
        Prismal::ReleaseGrabTextures();
        DelayedCalls(32);
        if (IsGfxDevice())
            GetGfxDevice().EndFrame();
        // Shaders whose programs failed while drawing fall back to the error shader.
        Shader::ProcessPendingUnloads();
        // Read before Present, which clears the flag.
        const bool rendered = s_FrameBegun;
        // The first frame is presented at once even when it is not a timing frame; after that, a
        // device that presents at frame end does so here only on timing frames.
        if (presentsAtFrameEnd && ((IsGfxDevice() && GetGfxDevice().GetFrameStats().IsTimingFrame()) || !s_PresentedOnce))
        {
            Present();
            s_PresentedOnce = true;
        }
        if (rendered && presentsAtFrameEnd && IsGfxDevice())
            GetGfxDevice().ResetFrameStats();
    }

    // The meshes queued for every camera were drawn.
    CullingSceneFrameEnd();
    UpdateTempRenderTextures(15);

    // After a resolution change the frame already drawn is dropped, and the next one counts as a
    // first frame again.
    if (screen && screen->ApplyRequestedResolution())
    {
        s_FrameBegun = false;
        s_PresentedOnce = false;
    }

    if (input)
        input->InputEndFrame();
    GetInputEventQueue().Clear();
    ++PlayerFrameCounter;

    // Input is reset only in the frame where text focus appears, not while it lasts.
    if (input && !hadTextFocus && input->GetTextFieldInput())
        input->ResetInput();

    GetMemoryManager().EndOfFrame(false);
    if (const auto deliver = GetShellServiceCalls().deliverGameCenterCallback)
        deliver();

    s_InLoop = false;
    return 1;
}

// A paused state of 2 is not lowered to 1, so going from 2 to 1 does nothing, while 1 to 2 and any
// return to 0 go through.
void SetPlayerPauseState(int state)
{
    const int current = GetPlayerPause();
    if (state == current || (current == 2 && state == 1))
        return;
    // Without build settings nothing changes, not even the stored state, so the same request can
    // be made again later.
    if (GetManagerFromContext(ManagerContext::kBuildSettings) == nullptr)
        return;
    if (IAudio* audio = GetIAudio())
        audio->SetPause(state != 0);
    if (TimeManager* time = GetTimeManagerPtr())
        time->SetPause();
    if (state == 2)
    {
        if (ScreenManager* screen = GetScreenManagerPtr())
        {
            screen->SetWantsPointerLock(false);
            screen->SetShowPointer(false);
        }
        StorePlayerPause(2);
    }
    else if (state == 1)
    {
        StorePlayerPause(1);
        return;
    }
    else
        StorePlayerPause(0);
    // Reached for states 2 and 0 only, after the new state is stored. Going from 0 to 1 sends
    // nothing, but going from 1 to 0 sends false.
    SendMessageToAllActiveGameObjects(Messages::kOnApplicationPause, MessageIdentifier::kBoolParameter,
        state == 2 ? 1 : 0);
}

// Only sends the message; the pause state is left alone and needs its own call to
// SetPlayerPauseState.
void SendApplicationFocus(bool focused)
{
    SendMessageToAllActiveGameObjects(Messages::kOnApplicationFocus, MessageIdentifier::kBoolParameter,
        focused ? 1 : 0);
}

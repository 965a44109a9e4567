#pragma once
// One frame of the player, the hooks through which optional modules join it, the pause state and the
// per-frame phase timings.

#include <cstdint>
#include <functional>
#include <vector>

#include "Runtime/Player/Hooks/PlayerLoopHooks.h"

// Accumulated durations of the frame's phases in clock ticks (nanoseconds), and the fixed steps taken.
struct PlayerFrameTimings
{
    uint64_t fixedBehaviourUpdate = 0;
    uint64_t physicsSteps = 0;
    uint64_t behaviourUpdate = 0;
    uint64_t delayedCalls = 0;
    uint64_t skinning = 0;
    uint64_t animation = 0;
    uint64_t rendering = 0;
    uint32_t fixedSteps = 0;
};
PlayerFrameTimings& GetPlayerFrameTimings();

// The phases the loop runs in other components: the preload manager's step, the delayed calls and the
// four behaviour update managers. The defaults are those components; an empty entry is skipped.
namespace PlayerLoopPhase
{
    void UpdatePreloading();
    void DelayedCalls(int mask);
    void FixedBehaviourUpdate();
    void BehaviourUpdate();
    void LateBehaviourUpdate();
    void UpdateManagerUpdate();
}
struct PlayerLoopPhases
{
    void (*updatePreloading)() = &PlayerLoopPhase::UpdatePreloading;
    void (*delayedCalls)(int mask) = &PlayerLoopPhase::DelayedCalls;
    void (*fixedBehaviourUpdate)() = &PlayerLoopPhase::FixedBehaviourUpdate;
    void (*behaviourUpdate)() = &PlayerLoopPhase::BehaviourUpdate;
    void (*lateBehaviourUpdate)() = &PlayerLoopPhase::LateBehaviourUpdate;
    void (*updateManagerUpdate)() = &PlayerLoopPhase::UpdateManagerUpdate;
};
PlayerLoopPhases& GetPlayerLoopPhases();

// 1 when the frame ran or was refused as recursive, 0 when it was skipped for an invalid device.
int PlayerLoop();
void PlayerRender(bool presentNow);

namespace Nerra
{
    struct GfxDrawRecord;
}
// Draws the last frame again, as its render step drew it (nothing updates in between), first whole and then
// once without each of its draws in turn, and hands each image read back from the screen (RGBA, bottom row
// first; skipped is -1 for the whole frame, else the draw left out) to readBack. Fills the draw list of the
// whole frame; false without a valid device. The frame shown stays: the next frame draws over it.
bool PlayerReplayFrameDraws(std::vector<Nerra::GfxDrawRecord>& draws,
    const std::function<void(int skipped, const uint8_t* rgba, int width, int height)>& readBack);

// The pause state change with its notifications: 0 running, 1 paused silently, 2 paused (focus lost).
void SetPlayerPauseState(int state);
// Tells every active behaviour whether the application has the input focus.
void SendApplicationFocus(bool focused);

#pragma once
// Avatars and animator controllers made in code, each in the asset's own allocator with its size.

#include <cstdint>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Avatar.h"

namespace SampleAnimators
{
    // The generic avatar: five nodes ("", "Body", "Body/Arm", "Body/Arm/Hand", "Body/Head"), axes on
    // the arm, root motion on "Body" through the two-node chain from the root, every path in the
    // avatar's table.
    inline constexpr int kGenericNodeCount = 5;
    inline constexpr int32_t kGenericRootMotionBone = 1;
    const char* GenericNodePath(int node);

    // The controller's leaves: 1 (idle) + 2 (the 1D tree) + 3 (the 2D tree) in layer 0, 1 in layer 1.
    inline constexpr uint32_t kControllerClipCount = 7;
    // Its parameters: "Speed" and "Direction" floats, a "Jump" trigger, a "Stance" int.
    inline constexpr uint32_t kControllerValueCount = 5;

    // Each replaces what the asset held; false, with the asset without constant, when its allocator
    // has no memory.
    bool FillGenericAvatar(Avatar& avatar);
    // The humanoid of SampleHumanoid as the avatar skeleton and the human, with both index arrays.
    bool FillHumanoidAvatar(Avatar& avatar);
    // Two layers: layer 0 plays machine 0 (Idle with one clip, Move with a 1D tree of two, Strafe
    // with a freeform 2D tree of three; Idle -> Move on Speed, Move -> Idle on exit time, an any-state
    // transition to Idle on Jump), layer 1 additive at weight 0.5 plays machine 1 (one state, one
    // clip) under a skeleton mask. The clip list gets kControllerClipCount empty references.
    bool FillSampleController(AnimatorController& controller);

    // The walking character's controller over the generic avatar: layer 0 ("Base") plays Idle (clip 0)
    // and Walk (clip 1), Idle -> Walk while the "Walking" bool is set and back when it is cleared, under
    // a skeleton mask of every node (so the root-motion bone's motion moves the object); layer 1
    // ("Synced") follows layer 0's machine through its second motion set at weight 0. Parameters:
    // "Walking" bool, "Lean" float. The clip list gets kWalkClipCount empty references.
    inline constexpr uint32_t kWalkClipCount = 2;
    bool FillWalkController(AnimatorController& controller);
    // Its clips, one sample a second: "Idle" moves "Body/Arm" along x from 0 to 2; "Walk" moves "Body"
    // along z from its pose (0.1) to 1.1 and carries that as the clip's motion (one unit forward).
    // Bindings of this custom type on the Animator class name the clip's muscle and motion curves.
    inline constexpr uint8_t kMuscleCurveCustomType = 8;
    bool FillWalkClips(AnimationClip& idle, AnimationClip& walk);
}

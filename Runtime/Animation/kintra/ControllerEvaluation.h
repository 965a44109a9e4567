#pragma once
// One evaluation of a bound controller: the state machines stepped, then every layer's states sampled
// clip by clip into the clip slots, the slots blended into the layer's result and the layers laid over
// each other into the avatar output, with the humanoid feet pivot and the predicted avatar transform.
// Nothing here allocates; every record comes from the binding (AvatarRuntime.h).

#include <cstdint>

#include "Runtime/Animation/kintra/AvatarRuntime.h"
#include "Runtime/Animation/kintra/ControllerAvatarBinding.h"
#include "Runtime/Animation/kintra/Human.h"
#include "Runtime/Animation/kintra/MotionOutput.h"
#include "Runtime/Animation/kintra/ValueArray.h"
#include "Runtime/Animation/kintra/VectorMath.h"

namespace kintra
{
namespace animation
{
    struct AnimationSetClip;
    struct AnimationSetMemory;
    struct ClipMuscleConstant;
}

    // Controller evaluation.

    // Steps every state machine of the controller with this frame's time, parameters and goto-state
    // requests; triggers consumed by a finished transition read false afterwards. Nothing without a
    // controller constant.
    void EvaluateStateMachines(const AvatarConstant* avatar, const AvatarInput* input, AvatarOutput* output,
        AvatarMemory* memory, AvatarWorkspace* workspace, const animation::ControllerConstant* controller,
        const animation::AnimationSet* animationSet);
    // The layers into the output's values, motion and human poses; values no layer writes take their
    // defaults and curve-driven parameters take their curves' values. A humanoid then moves the feet
    // pivot and predicts the workspace's avatar transform.
    void EvaluateController(const ControllerAvatarBinding* binding, const AvatarInput* input, AvatarOutput* output,
        AvatarMemory* memory, AvatarWorkspace* workspace, animation::AnimationSetMemory* clipMemories);
    // The motion delta moved by the drift of the feet pivot (not on the first evaluation, never
    // vertically), the pivot weighted towards the slower foot, and the predicted avatar transform.
    void UpdateFeetPivot(const human::Human* human, const AvatarInput* input, AvatarOutput* output,
        AvatarMemory* memory, AvatarWorkspace* workspace);
    void AccumulateLayerMotion(const animation::MotionOutput* layerMotion, uint32_t layerIndex, float weight,
        bool additive, animation::MotionOutput* output, bool rootMotion, bool human,
        const human::HumanPoseMask* bodyMask);
    void AccumulateLayerHumanPose(const human::Human* human, const human::HumanPose* layerPose,
        const human::HumanPoseMask* bodyMask, uint32_t layerIndex, float weight, bool additive,
        human::HumanPose* pose, human::HumanPose* rootLayerPose);
    // The memory's avatar transform advanced by this frame's motion delta (its translation in human
    // scale for a humanoid); nothing without motion.
    void IntegrateAvatarX(const AvatarConstant* avatar, const AvatarInput* input, AvatarOutput* output,
        AvatarMemory* memory, AvatarWorkspace* workspace);
    // x composed with a motion delta d: t + rotate(q, s * d.t), normalize(q * d.q), s * d.s.
    inline xform ComposeAvatarX(const xform& x, const xform& d)
    {
        return xform{x.t + quatRotate(x.q, x.s * d.t), normalize(quatMul(x.q, d.q)), x.s * d.s};
    }

    // Layer evaluation.

    // Fills the layer's clip slots from its current and next state (or the interrupted transition's
    // result) and blends them into the workspace's layer values, motion and pose. output is given for
    // layer 0 only; direct tells that the values were left in the output's values. Returns the slot
    // count.
    uint32_t EvaluateLayer(const ControllerAvatarBinding* binding, const AvatarInput* input, uint32_t layerIndex,
        ValueArray* layerValues, AvatarMemory* memory, AvatarWorkspace* workspace, AvatarOutput* output,
        animation::AnimationSetMemory* clipMemories, bool& direct);
    // One slot at full weight is a copy; with an output it already holds slot 0's values and the
    // result is direct. The blending state, when given, keeps this frame's result and mask.
    bool BlendLayerValues(const ValueArray* defaults, const ValueArrayMask* layerMask, ValueArray** slotValues,
        const float* slotWeights, uint32_t slotCount, ValueArray* layerValues, ValueArray* blendingValues,
        ValueArrayMask* blendingMask, AvatarOutput* output, bool additive);
    void BlendLayerMotion(const animation::MotionOutput* const* slotMotions, const float* slotWeights,
        uint32_t slotCount, animation::MotionOutput* layerMotion, animation::MotionOutput* blendingMotion,
        bool rootMotion, bool human, const human::HumanPoseMask* bodyMask);
    void BlendLayerPose(const human::HumanPose* const* slotPoses, const float* slotWeights, uint32_t slotCount,
        human::HumanPose* layerPose, human::HumanPose* blendingPose);
    // Lanes 0 and 2 of the foot speeds raised to each slot's left and right foot speed over dt.
    void UpdateFootSpeeds(const animation::MotionOutput* const* slotMotions, const human::HumanPose* const* slotPoses,
        uint32_t slotCount, float deltaTime, float4& footSpeeds);

    // State clip evaluation.

    // Each leaf of the layer's current or next state for the layer's motion set into clip slot n
    // onwards (the output's values for the first clip of layer 0), with weight leaf weight times
    // stateWeight; every evaluated clip is listed in the workspace's clip infos. n counts the slots.
    void EvaluateState(const ControllerAvatarBinding* binding, const AvatarInput* input, uint32_t layerIndex,
        bool additive, bool current, uint32_t& n, AvatarWorkspace* workspace, AvatarOutput* output,
        animation::AnimationSetMemory* clipMemories, float* slotWeights, float stateWeight);
    // A clip's curve values spread into a value set: every value the clip drives from its curves
    // (mask 1), the others from the defaults (mask 0); bools untouched. An integer curve's value picks
    // an entry of the clip's reference table, 0 when it lies outside it.
    void ValuesFromClip(const ValueArray* defaults, const animation::AnimationSetClip& clip, const float* curveValues,
        int32_t integerStride, ValueArray* values, ValueArrayMask* clipMask);
    // The start and stop of every masked value but the integers, from the clip's curve deltas.
    void ClipStartStopValues(const animation::ClipMuscleConstant* clip, const animation::AnimationSetClip& entry,
        const ValueArrayMask* clipMask, ValueArray* startValues, ValueArray* stopValues);
    // Takes the motion transforms out of the curves of the root-motion bone's chain, in the start,
    // stop and current values, so that the bone keeps its place in space.
    void RemoveRootMotionFromValues(const ControllerAvatarBinding* binding, const animation::MotionOutput* motion,
        ValueArray* values, AvatarWorkspace* workspace);
}

/*
 * Evaluates one controller layer by filling a shared array of weighted slots and blending them
 * into the layer's values, motion and human pose. The slots come from the current state, or from
 * the stored blend when a transition was interrupted, followed by the next state. While a
 * transition runs, the blended result is also stored per layer, ready to stand in for the current
 * state later. When an output is given, slot 0's values live in that output rather than in the
 * slot, and the direct flag tells the caller when the final values are there too.
 */
#include <cmath>

#include "Runtime/Animation/kintra/AnimationSet.h"
#include "Runtime/Animation/kintra/AvatarConstant.h"
#include "Runtime/Animation/kintra/ControllerConstant.h"
#include "Runtime/Animation/kintra/ControllerEvaluation.h"
#include "Runtime/Animation/kintra/HumanPoseBlend.h"
#include "Runtime/Animation/kintra/StateMachine.h"
#include "Runtime/Animation/kintra/ValueArrayBlend.h"

namespace kintra
{
namespace
{
    // A lone slot whose weight is not 1, such as 0.6, still goes through the blend; only a full
    // one can be copied or left in place.
    bool SingleFullSlot(const float* weights, uint32_t count)
    {
        return count == 1 && std::fabs(weights[0] - 1.0f) < 1e-6f;
    }

    float Length3(const float4& v)
    {
        return std::sqrt(dot3(v, v));
    }

    // The goal is carried along by the frame's motion and then measured from the previous foot
    // transform, so a distance of 0.05 in 0.02 seconds gives 2.5. deltaTime must not be zero.
    float FootSpeed(const xform& dx, const xform& goal, const xform& previousFoot, float deltaTime)
    {
        const xform foot = ComposeAvatarX(dx, goal);
        return Length3(xformInvMul(previousFoot, foot).t) / deltaTime;
    }
}

    // Returns true when the result was left in the output's dynamic values; layerValues is then
    // not written, and the caller has to read the output instead. With no slots the defaults are
    // copied under the layer mask.
    bool BlendLayerValues(const ValueArray* defaults, const ValueArrayMask* layerMask, ValueArray** slotValues,
        const float* slotWeights, uint32_t slotCount, ValueArray* layerValues, ValueArray* blendingValues,
        ValueArrayMask* blendingMask, AvatarOutput* output, bool additive)
    {
        bool direct = false;
        if (SingleFullSlot(slotWeights, slotCount))
        {
            if (output != nullptr)
                direct = true;
            else
                ValueArrayCopyMasked(slotValues[0], layerValues, layerMask);
        }
        else if (slotCount >= 1)
        {
            // Slot 0's values stand in the output when one is given.
            ValueArray* first = slotValues[0];
            // Only the pointer is swapped for the blend, and it is put back afterwards; otherwise
            // the workspace slot would go on pointing at the output's array in later evaluations.
            if (output != nullptr)
                slotValues[0] = output->m_DynamicValues;
            ValueArrayBlend(additive ? nullptr : defaults, layerValues, slotValues, slotWeights, slotCount, layerMask);
            slotValues[0] = first;
        }
        else
            ValueArrayCopyMasked(defaults, layerValues, layerMask);

        if (blendingValues != nullptr && blendingMask != nullptr)
        {
            // A direct result is only in the output.
            ValueArrayCopyMasked(direct ? output->m_DynamicValues : layerValues, blendingValues, layerMask);
            // The mask is stored beside the values so that an interrupted transition can restore
            // which of them the layer had written.
            ValueArrayMaskCopy(blendingMask, layerMask);
        }
        return direct;
    }

    // With no slots layerMotion is not written here, unlike the values, which fall back to the
    // defaults.
    void BlendLayerMotion(const animation::MotionOutput* const* slotMotions, const float* slotWeights,
        uint32_t slotCount, animation::MotionOutput* layerMotion, animation::MotionOutput* blendingMotion,
        bool rootMotion, bool human, const human::HumanPoseMask* bodyMask)
    {
        if (SingleFullSlot(slotWeights, slotCount))
            animation::MotionOutputCopy(layerMotion, slotMotions[0], rootMotion, human, bodyMask);
        else if (slotCount >= 1)
            animation::MotionOutputBlend(layerMotion, slotMotions, slotWeights, slotCount, rootMotion, human, bodyMask);
        // The copy is taken from the finished layer motion, so it has to come after the blend.
        if (blendingMotion != nullptr)
            animation::MotionOutputCopy(blendingMotion, layerMotion, rootMotion, human, bodyMask);
    }

    void BlendLayerPose(const human::HumanPose* const* slotPoses, const float* slotWeights, uint32_t slotCount,
        human::HumanPose* layerPose, human::HumanPose* blendingPose)
    {
        if (SingleFullSlot(slotWeights, slotCount))
            human::HumanPoseCopy(layerPose, slotPoses[0], false);
        else if (slotCount >= 1)
            human::HumanPoseBlend(layerPose, slotPoses, slotWeights, slotCount);
        if (blendingPose != nullptr)
            human::HumanPoseCopy(blendingPose, layerPose, false);
    }

    // Takes the maximum of the slots and of what footSpeeds already holds, so results build up
    // across calls. Slot weights play no part: a barely weighted clip counts as much as a full
    // one. The left foot uses x and the right foot z; the other lanes stay untouched.
    void UpdateFootSpeeds(const animation::MotionOutput* const* slotMotions, const human::HumanPose* const* slotPoses,
        uint32_t slotCount, float deltaTime, float4& footSpeeds)
    {
        for (uint32_t k = 0; k < slotCount; ++k)
        {
            const animation::MotionOutput* motion = slotMotions[k];
            const human::HumanPose* pose = slotPoses[k];
            footSpeeds.x = std::max(footSpeeds.x, FootSpeed(motion->m_DX, pose->m_GoalArray[human::kLeftFootGoal].m_X,
                                                      motion->m_PrevLeftFootX, deltaTime));
            footSpeeds.z = std::max(footSpeeds.z, FootSpeed(motion->m_DX, pose->m_GoalArray[human::kRightFootGoal].m_X,
                                                      motion->m_PrevRightFootX, deltaTime));
        }
    }

    // Returns the number of slots used and sets direct as BlendLayerValues does. A layer without a
    // state machine returns 0 with a cleared layer mask and direct false.
    uint32_t EvaluateLayer(const ControllerAvatarBinding* binding, const AvatarInput* input, uint32_t layerIndex,
        ValueArray* layerValues, AvatarMemory* memory, AvatarWorkspace* workspace, AvatarOutput* output,
        animation::AnimationSetMemory* clipMemories, bool& direct)
    {
        direct = false;
        ControllerWorkspace* cw = workspace->m_ControllerWorkspace;
        // Cleared before the early return and before any state is evaluated, since masks are
        // merged into it and an earlier layer's bits would otherwise remain.
        ValueArrayMaskFill(cw->m_LayerMask, 0);
        uint32_t n = 0;
        const animation::ControllerConstant* controller = binding->m_ControllerConstant;
        const animation::LayerConstant* layer = controller->m_LayerArray[layerIndex].Get();
        if (layer->m_StateMachineIndex == animation::kNoStateMachine)
            return 0;
        const AvatarConstant* avatar = binding->m_AvatarConstant;
        const bool human = AvatarConstantIsHuman(avatar);
        const bool rootMotion = avatar->m_RootMotionBoneIndex != -1;
        // A human needs the motion even without a root motion bone, because the foot speeds read
        // it.
        const bool withMotion = human || rootMotion;
        const bool additive = layer->m_LayerBlendingMode == animation::kLayerBlendingAdditive;
        const uint32_t machineIndex = layer->m_StateMachineIndex;
        const uint32_t motionSet = layer->m_StateMachineMotionSetIndex;
        ControllerMemory* cm = memory->m_ControllerMemory.Get();
        const statemachine::StateMachineMemory* machineMemory = cm->m_StateMachineMemory[machineIndex].Get();
        const statemachine::StateMachineOutput* machineOutput = cw->m_StateMachineOutput[machineIndex];
        // Indexed by layer, while the machine's memory and output are indexed by machine, so
        // layers naming the same machine keep separate stored blends.
        BlendingState& blending = cm->m_InteruptedTransitionsBlendingStateArray[layerIndex];
        BlendingOutputs* slots = cw->m_BlendingOutputs;
        float* weights = slots->m_Weights;
        const float blendFactor = machineOutput->m_BlendFactor;
        const bool currentHasClips = machineOutput->m_CurrentState.m_MotionSetClipListArray[motionSet].m_Count > 0;
        const bool nextHasClips = machineOutput->m_NextState.m_MotionSetClipListArray[motionSet].m_Count > 0;
        const bool interrupted = machineMemory->m_InInterruptedTransition;

        // The stored blend needs slot 0, hence the check on the slot count.
        if (interrupted && slots->m_Count > 0)
        {
            // Last frame's blended result of the layer stands in for the current state. Its values go
            // where the first clip would have gone, and its mask counts for the layer.
            weights[0] = 1.0f - blendFactor;
            // Has to match BlendLayerValues, which reads slot 0 from the output whenever one is
            // given.
            ValueArray* destination = output != nullptr ? output->m_DynamicValues : slots->m_Values[0];
            ValueArrayCopy(blending.m_DynamicValuesBlending.Get(), destination);
            ValueArrayMaskCopy(cw->m_ClipMask, blending.m_DynamicValuesBlendingMask.Get());
            ValueArrayMaskOr(cw->m_LayerMask, cw->m_ClipMask);
            if (withMotion)
                animation::MotionOutputCopy(slots->m_Motions[0], blending.m_MotionBlending.Get(), rootMotion, human,
                    &layer->m_BodyMask);
            if (human)
                human::HumanPoseCopy(slots->m_Poses[0], blending.m_HumanPoseBlending.Get(), false);
            n = 1;
        }
        else
        {
            // The weight is split only if the next state has clips. With a blend factor of 0.25
            // and clips on both sides, the current state gets 0.75 and the next 0.25; a side
            // without clips leaves the other at 1.
            const float w = nextHasClips ? 1.0f - blendFactor : 1.0f;
            EvaluateState(binding, input, layerIndex, additive, true, n, workspace, output, clipMemories, weights, w);
        }

        // An interrupted transition counts as having a current side even when that state has no
        // clips, because the stored blend takes its place.
        const float nextWeight = currentHasClips || interrupted ? blendFactor : 1.0f;
        // n carries on from the slots already filled, so the next state's clips are placed after
        // them.
        EvaluateState(binding, input, layerIndex, additive, false, n, workspace, output, clipMemories, weights,
            nextWeight);

        // The stored blend is overwritten only now, after slot 0 has been filled from it, so a
        // transition that was interrupted stores its own new mixture.
        const bool inTransition = machineMemory->m_InTransition;
        direct = BlendLayerValues(binding->m_DynamicValuesDefault, cw->m_LayerMask, slots->m_Values, weights, n,
            layerValues, inTransition ? blending.m_DynamicValuesBlending.Get() : nullptr,
            inTransition ? blending.m_DynamicValuesBlendingMask.Get() : nullptr, output, additive);
        if (withMotion)
            BlendLayerMotion(slots->m_Motions, weights, n, cw->m_LayerMotion.Get(),
                inTransition ? blending.m_MotionBlending.Get() : nullptr, rootMotion, human, &layer->m_BodyMask);
        if (human)
        {
            BlendLayerPose(slots->m_Poses, weights, n, cw->m_LayerPose.Get(),
                inTransition ? blending.m_HumanPoseBlending.Get() : nullptr);
            // Foot speeds divide by the time step, so a zero step leaves them as they were.
            if (input->m_DeltaTime != 0.0f)
                UpdateFootSpeeds(slots->m_Motions, slots->m_Poses, n, input->m_DeltaTime, workspace->m_FootSpeeds);
        }
        return n;
    }
}

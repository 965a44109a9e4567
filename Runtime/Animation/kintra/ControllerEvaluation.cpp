/*
 * Steps a controller's state machines, then lays its layers over each other into one value set,
 * one motion and one human pose. Both stages meet in the controller memory: EvaluateStateMachines
 * passes the state machine memories to the step, and EvaluateController reads the layer weights
 * from them. Layer 0 seeds the results and higher layers blend over them in index order, so the
 * order of the layers matters. For a humanoid the feet pivot comes last, because it corrects the
 * accumulated motion delta and reads the accumulated pose. The avatar transform is only predicted
 * there; IntegrateAvatarX is the step that writes it to memory.
 */
#include "Runtime/Animation/kintra/ControllerEvaluation.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Animation/kintra/AnimationSet.h"
#include "Runtime/Animation/kintra/AvatarConstant.h"
#include "Runtime/Animation/kintra/ControllerConstant.h"
#include "Runtime/Animation/kintra/HumanPoseBlend.h"
#include "Runtime/Animation/kintra/StateMachine.h"
#include "Runtime/Animation/kintra/ValueArrayBlend.h"

namespace kintra
{
namespace
{
    // A humanoid has motion even without a root motion bone; any other avatar needs a bone index
    // other than -1. The same test guards the reset of m_Motion and its integration, so the two
    // stay in step.
    bool WithMotion(const AvatarConstant* avatar)
    {
        return AvatarConstantIsHuman(avatar) || avatar->m_RootMotionBoneIndex != -1;
    }

    float4 Lerp(const float4& a, const float4& b, float t)
    {
        // t is not clamped: 0 gives a, 1 gives b. UpdateFeetPivot clamps the weight it stores
        // before passing it here.
        return a + t * (b - a);
    }
}

    // Each machine is stepped once even when several layers share it. The layers are scanned first
    // to gather the timing weight of each motion set and the one goto-state request the machine
    // receives.
    void EvaluateStateMachines(const AvatarConstant* avatar, const AvatarInput* input, AvatarOutput* output,
        AvatarMemory* memory, AvatarWorkspace* workspace, const animation::ControllerConstant* controller,
        const animation::AnimationSet* animationSet)
    {
        (void)avatar;
        (void)output;
        (void)animationSet;
        if (controller == nullptr)
            return;
        ControllerMemory* cm = memory->m_ControllerMemory.Get();
        ControllerWorkspace* cw = workspace->m_ControllerWorkspace;
        // Cleared once before the loop, which only ever raises it, so one machine with IK on is
        // enough.
        workspace->m_IKOnFeet = false;
        if (cm == nullptr || cw == nullptr)
            return;
        ValueArray* parameters = cm->m_Values.Get();
        // Without parameters the count is 0, so neither the clearing below nor the trigger loop at
        // the end touches an element.
        const uint32_t boolCount = parameters != nullptr ? parameters->m_BoolCount : 0;
        // Flags left from an earlier evaluation would reset triggers that have been raised since.
        if (cw->m_TriggerConsumed != nullptr)
            std::memset(cw->m_TriggerConsumed, 0, boolCount);
        // The state machines raise consumed triggers through a pointer to the flag array.
        bool* consumed = reinterpret_cast<bool*>(cw->m_TriggerConsumed);

        // The smaller count keeps s inside both the constant's machine array and the memory's.
        const uint32_t machineCount = std::min(controller->m_StateMachineCount, cm->m_StateMachineCount);
        for (uint32_t s = 0; s < machineCount; ++s)
        {
            const statemachine::StateMachineConstant* machine = controller->m_StateMachineArray[s].Get();
            // The weight array is shared by all machines, so the sets of the previous machine must
            // be cleared first.
            for (uint32_t m = 0; m < machine->m_MotionSetCount; ++m)
                cw->m_MotionSetWeights[m] = 0.0f;
            GotoStateRequest* request = nullptr;
            for (uint32_t l = 0; l < controller->m_LayerCount; ++l)
            {
                const animation::LayerConstant* layer = controller->m_LayerArray[l].Get();
                if (layer->m_StateMachineIndex != s)
                    continue;
                // Set 0 is the layer that leads the machine: it has full timing weight and
                // supplies the goto-state request, looked up by layer index and not by machine
                // index. Another set counts towards timing only if its layer asks for it. With a
                // synced layer of weight 0.4 in set 1 the weights are 1 and 0.4, or 1 and 0 when
                // the layer does not affect timing.
                const uint32_t set = layer->m_StateMachineMotionSetIndex;
                if (set == 0)
                {
                    cw->m_MotionSetWeights[0] = 1.0f;
                    request = input->m_GotoStateRequests != nullptr ? &input->m_GotoStateRequests[l] : nullptr;
                }
                else if (set < machine->m_MotionSetCount)
                    cw->m_MotionSetWeights[set] = layer->m_SyncedLayerAffectsTiming ? cm->m_LayerWeights[l] : 0.0f;
            }

            statemachine::StateMachineWorkspace* machineWorkspace = cw->m_StateMachineWorkspace[s];
            machineWorkspace->m_Values = controller->m_Values.Get();
            // The workspace takes the address of the local pointer, one level above the flags, or
            // null when there is no flag array.
            machineWorkspace->m_TriggerResetArray = consumed != nullptr ? &consumed : nullptr;

            statemachine::StateMachineInput machineInput;
            machineInput.m_DeltaTime = input->m_DeltaTime;
            machineInput.m_Values = parameters;
            machineInput.m_MotionSetTimingWeightArray = cw->m_MotionSetWeights;
            // Still null when no requests were given or no layer plays set 0 of this machine.
            machineInput.m_GotoStateInfo = request;
            statemachine::StateMachineOutput* machineOutput = cw->m_StateMachineOutput[s];
            statemachine::EvaluateStateMachine(machine, &machineInput, machineOutput, cm->m_StateMachineMemory[s].Get(),
                machineWorkspace, cw->m_ControllerClips);
            // The pointer lives on this stack only.
            machineWorkspace->m_TriggerResetArray = nullptr;

            // The next state counts too, so the flag is already up while a transition leads into a
            // state with IK on.
            if (machineOutput->m_CurrentState.m_IKOnFeet || machineOutput->m_NextState.m_IKOnFeet)
                workspace->m_IKOnFeet = true;
        }

        // The parameters are reset only after every machine has stepped, so this reset cannot hide
        // a trigger from a later machine that shares it.
        for (uint32_t b = 0; b < boolCount && cw->m_TriggerConsumed != nullptr; ++b)
            if (cw->m_TriggerConsumed[b] != 0)
                parameters->m_BoolValues[b] = 0;
    }

    // Layer 0 overwrites the output whatever its weight or blending mode, and each later layer
    // blends into what has been accumulated so far. Calls must therefore come in layer order.
    void AccumulateLayerMotion(const animation::MotionOutput* layerMotion, uint32_t layerIndex, float weight,
        bool additive, animation::MotionOutput* output, bool rootMotion, bool human,
        const human::HumanPoseMask* bodyMask)
    {
        if (layerIndex == 0)
        {
            output->m_DX = layerMotion->m_DX;
            output->m_MotionX = layerMotion->m_MotionX;
            output->m_MotionStartX = layerMotion->m_MotionStartX;
            output->m_MotionStopX = layerMotion->m_MotionStopX;
            output->m_PrevRootX = layerMotion->m_PrevRootX;
            output->m_PrevLeftFootX = layerMotion->m_PrevLeftFootX;
            output->m_PrevRightFootX = layerMotion->m_PrevRightFootX;
            output->m_GravityWeight = layerMotion->m_GravityWeight;
            return;
        }
        // Written as a negated comparison so that a NaN weight is rejected along with zero and
        // negative ones; weight <= 0 would let it through.
        if (!(weight > 0.0f))
            return;
        if (additive)
            animation::MotionOutputAdditiveBlend(output, layerMotion, weight, rootMotion, human, bodyMask);
        else
            animation::MotionOutputOverrideBlend(output, layerMotion, weight, rootMotion, human, bodyMask);
    }

    // Two results are kept: pose takes every layer, while rootLayerPose takes only layer 0 and the
    // layers whose mask includes the root bit.
    void AccumulateLayerHumanPose(const human::Human* human, const human::HumanPose* layerPose,
        const human::HumanPoseMask* bodyMask, uint32_t layerIndex, float weight, bool additive,
        human::HumanPose* pose, human::HumanPose* rootLayerPose)
    {
        if (layerIndex == 0)
        {
            // The masked copy sets parts outside the mask to zero or identity, so nothing of an
            // earlier frame survives in either pose.
            human::HumanPoseMaskedCopy(rootLayerPose, layerPose, bodyMask);
            human::HumanPoseMaskedCopy(pose, layerPose, bodyMask);
            return;
        }
        if (!(weight > 0.0f))
            return;
        // A local copy, because the hand bits are changed below and the layer's constant mask must
        // stay as it is.
        human::HumanPoseMask mask = *bodyMask;
        // Word 1 holds the mask bits from 32 upwards, hence the subtraction before the shift.
        constexpr uint32_t leftHand = 1u << (human::kMaskLeftHandBit - 32);
        constexpr uint32_t rightHand = 1u << (human::kMaskRightHandBit - 32);
        // A hand the avatar lacks is taken out of the mask, so the layer's finger values are not
        // blended into it.
        if (!human->m_HasLeftHand)
            mask.word1 &= ~leftHand;
        if (!human->m_HasRightHand)
            mask.word1 &= ~rightHand;
        if (additive)
        {
            human::HumanPoseAdditiveLayer(pose, layerPose, weight, &mask);
            if (human::HumanPoseMaskBit(&mask, human::kMaskRootBit))
                human::HumanPoseAdditiveLayer(rootLayerPose, layerPose, weight, &mask);
        }
        else
        {
            human::HumanPoseOverrideLayer(pose, layerPose, weight, &mask);
            if (human::HumanPoseMaskBit(&mask, human::kMaskRootBit))
                human::HumanPoseOverrideLayer(rootLayerPose, layerPose, weight, &mask);
        }
    }

    // The output is brought to a neutral state first, then the layers are accumulated, then the
    // gaps are filled with defaults. Without a controller or state machine memory the layers are
    // skipped, but a humanoid still gets its feet pivot updated.
    void EvaluateController(const ControllerAvatarBinding* binding, const AvatarInput* input, AvatarOutput* output,
        AvatarMemory* memory, AvatarWorkspace* workspace, animation::AnimationSetMemory* clipMemories)
    {
        const AvatarConstant* avatar = binding->m_AvatarConstant;
        const animation::ControllerConstant* controller = binding->m_ControllerConstant;
        const animation::AnimationSet* set = binding->m_AnimationSet;
        const bool human = AvatarConstantIsHuman(avatar);
        const bool withMotion = WithMotion(avatar);
        const bool rootMotion = avatar->m_RootMotionBoneIndex != -1;
        ControllerWorkspace* cw = workspace->m_ControllerWorkspace;
        ControllerMemory* cm = memory->m_ControllerMemory.Get();

        // Every value starts as unwritten. What is still marked after the last layer takes its
        // default.
        ValueArrayMaskFill(cw->m_UnwrittenMask, 1);
        cw->m_ClipInfoCount = 0;
        // Reset up front because the loop may not reach any layer, and the motion of the previous
        // frame would then be applied again.
        if (withMotion)
            *output->m_Motion = animation::MotionOutput();
        // The layers raise these speeds to the largest they find, so each evaluation has to start
        // from zero.
        if (human)
            workspace->m_FootSpeeds = float4(0.0f);

        const bool evaluate = controller != nullptr && cm != nullptr && cm->m_StateMachineCount != 0 &&
            cm->m_StateMachineMemory.Get() != nullptr;
        if (evaluate)
        {
            ValueArray* values = output->m_DynamicValues;
            for (uint32_t i = 0; i < controller->m_LayerCount; ++i)
            {
                const animation::LayerConstant* layer = controller->m_LayerArray[i].Get();
                // A layer without a state machine has no states to sample, and its index must not
                // reach the memory array below.
                if (layer->m_StateMachineIndex == animation::kNoStateMachine)
                    continue;
                // Layer 0 always has full weight, whatever its entry in m_LayerWeights holds. For
                // the others the set weight of the machine multiplies in: a layer weight of 0.5
                // and a set weight of 0.8 give 0.4.
                float weight = 1.0f;
                if (i != 0)
                {
                    const statemachine::StateMachineMemory* machine =
                        cm->m_StateMachineMemory[layer->m_StateMachineIndex].Get();
                    weight = cm->m_LayerWeights[i] *
                        machine->m_MotionSetAutoWeightArray[layer->m_StateMachineMotionSetIndex];
                }
                const bool additive = layer->m_LayerBlendingMode == animation::kLayerBlendingAdditive;
                bool direct = false;
                // Layer 0 receives the output itself, so its clip may be evaluated straight into
                // the final values; direct reports when that happened and no blend is needed.
                const uint32_t n = EvaluateLayer(binding, input, i, cw->m_LayerValues.Get(), memory, workspace,
                    i == 0 ? output : nullptr, clipMemories, direct);
                // Narrows the layer's mask before either branch below uses it, so values the
                // animation set bars from this layer count as not written by it.
                if (set->m_DynamicValuesMaskArray != nullptr && set->m_DynamicValuesMaskArray[i] != nullptr)
                    ValueArrayMaskAnd(cw->m_LayerMask, set->m_DynamicValuesMaskArray[i]);
                if (!direct)
                    ValueArrayLayerBlend(binding->m_DynamicValuesDefault, cw->m_LayerValues.Get(), cw->m_LayerMask,
                        weight, additive ? 1 : 0, values, cw->m_UnwrittenMask);
                else
                {
                    // The unwritten mask is replaced, not combined, by the inverse of the layer's
                    // mask. This holds because only layer 0 can be direct and no layer has written
                    // before it.
                    ValueArrayMaskCopy(cw->m_UnwrittenMask, cw->m_LayerMask);
                    ValueArrayMaskInvert(cw->m_UnwrittenMask);
                }
                if (withMotion)
                {
                    // With no clip slots on layer 0 there is no layer motion to copy, so the base
                    // becomes the neutral motion.
                    if (n == 0 && i == 0)
                        *output->m_Motion = animation::MotionOutput();
                    else
                    {
                        // Root motion of a layer needs a root motion bone and a non-zero entry in
                        // the binding's layer mask. The count is tested before the entry is read.
                        const bool layerRoot = rootMotion && binding->m_RootMotionLayerMask != nullptr &&
                            i < binding->m_LayerCount && binding->m_RootMotionLayerMask[i] != 0;
                        AccumulateLayerMotion(cw->m_LayerMotion.Get(), i, weight, additive, output->m_Motion,
                            layerRoot, human, &layer->m_BodyMask);
                    }
                }
                if (human)
                {
                    if (n == 0 && i == 0)
                    {
                        human::HumanPoseReset(output->m_Pose);
                        human::HumanPoseReset(output->m_RootLayerPose);
                    }
                    else
                        AccumulateLayerHumanPose(avatar->m_Human.Get(), cw->m_LayerPose.Get(), &layer->m_BodyMask, i,
                            weight, additive, output->m_Pose, output->m_RootLayerPose);
                }
            }
            // The defaults go in before the parameters are read back, so a parameter whose curve
            // no layer wrote receives the default and not a stale value.
            ValueArrayCopyMasked(binding->m_DynamicValuesDefault, values, cw->m_UnwrittenMask);
            if (cm->m_Values.Get() != nullptr && controller->m_Values.Get() != nullptr &&
                set->m_AdditionalIndexArray != nullptr)
                ValueArrayCopyToMapped(binding->m_DynamicValuesConstant, values, controller->m_Values.Get(),
                    cm->m_Values.Get(), set->m_AdditionalIndexArray);
        }

        // Has to follow the layer loop: it reads the accumulated pose, the previous foot positions
        // in the motion and the foot speeds.
        if (human)
            UpdateFeetPivot(avatar->m_Human.Get(), input, output, memory, workspace);
    }

    void UpdateFeetPivot(const human::Human* human, const AvatarInput* input, AvatarOutput* output,
        AvatarMemory* memory, AvatarWorkspace* workspace)
    {
        animation::MotionOutput* motion = output->m_Motion;
        if (!memory->m_FirstEval)
        {
            // The point between the feet, at last evaluation's weight, is compared with the pivot
            // stored then. The difference is how far the planted point has slid; m_PivotCorrection
            // scales how much of it is taken back. This must run before the weight and pivot are
            // overwritten below.
            const float4 p = Lerp(motion->m_PrevLeftFootX.t, motion->m_PrevRightFootX.t, memory->m_PivotWeight);
            float4 d = memory->m_Pivot - p;
            d.y = 0.0f;
            d = d * input->m_PivotCorrection;
            // The same rule as the translation in ComposeAvatarX: the correction is scaled and
            // rotated by the delta before it is added.
            motion->m_DX.t = motion->m_DX.t + quatRotate(motion->m_DX.q, motion->m_DX.s * d);
        }
        const float left = workspace->m_FootSpeeds.x;
        const float right = workspace->m_FootSpeeds.z;
        // 0 is the left foot and 1 the right. Speeds 0 and 1 give 0.25 / 1.5, about 0.17, close to
        // the still left foot; equal speeds give 0.5. The constants keep the divisor above zero
        // when both feet stand still.
        memory->m_PivotWeight = std::clamp((left + 0.25f) / (left + right + 0.5f), 0.0f, 1.0f);
        memory->m_Pivot = Lerp(output->m_Pose->m_GoalArray[human::kLeftFootGoal].m_X.t,
            output->m_Pose->m_GoalArray[human::kRightFootGoal].m_X.t, memory->m_PivotWeight);
        // Scaled in a copy, because IntegrateAvatarX applies the human scale to m_DX itself and
        // would otherwise apply it twice.
        xform delta = motion->m_DX;
        delta.t = delta.t * human->m_Scale;
        workspace->m_AvatarX = ComposeAvatarX(memory->m_AvatarX, delta);
    }

    // Repeats the composition of the prediction in UpdateFeetPivot, but stores it in memory, so
    // every call advances the avatar by one more delta. It belongs after EvaluateController, which
    // fills m_DX.
    void IntegrateAvatarX(const AvatarConstant* avatar, const AvatarInput* input, AvatarOutput* output,
        AvatarMemory* memory, AvatarWorkspace* workspace)
    {
        (void)input;
        (void)workspace;
        if (!WithMotion(avatar) || output->m_Motion == nullptr)
            return;
        xform delta = output->m_Motion->m_DX;
        if (AvatarConstantIsHuman(avatar))
            delta.t = delta.t * avatar->m_Human->m_Scale;
        memory->m_AvatarX = ComposeAvatarX(memory->m_AvatarX, delta);
    }
}

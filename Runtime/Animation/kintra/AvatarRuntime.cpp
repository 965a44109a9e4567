/*
 * Allocates and frees the mutable records that an evaluation works in, sized from the avatar, the
 * controller and the animation set. The larger Create functions share one scheme: allocate the
 * record, store its counts, try each part, then check the parts together and, if one is missing,
 * pass the record to its own Destroy function and return null. This depends on fresh records and
 * arrays reading as null until they are filled, because Destroy walks whatever is there. A record
 * has to be destroyed with the allocator that made it, and its parts go before the record that
 * points to them.
 */
#include "Runtime/Animation/kintra/AvatarRuntime.h"

#include <algorithm>

#include "Runtime/Animation/kintra/AnimationSet.h"
#include "Runtime/Animation/kintra/AvatarConstant.h"
#include "Runtime/Animation/kintra/ControllerConstant.h"
#include "Runtime/Animation/kintra/Human.h"
#include "Runtime/Animation/kintra/Skeleton.h"
#include "Runtime/Animation/kintra/StateMachine.h"
#include "Runtime/Animation/kintra/ValueArray.h"

namespace kintra
{
    namespace
    {
        // Tests the bone index alone; callers that need the root-motion skeleton check that
        // pointer themselves.
        bool HasRootMotion(const AvatarConstant* avatar)
        {
            return avatar != nullptr && avatar->m_RootMotionBoneIndex != -1;
        }

        // Weaker than AvatarConstantIsHuman: a human record whose skeleton has no nodes passes
        // here but not there. CreateAvatarOutput uses this one, so such an avatar gets human poses
        // in its output but none in its workspace.
        bool HasHumanRecord(const AvatarConstant* avatar)
        {
            return avatar != nullptr && avatar->m_Human.Get() != nullptr;
        }

        animation::MotionOutput* CreateMotion(memory::Allocator& allocator)
        {
            return AllocateRecord<animation::MotionOutput>(allocator, 16);
        }

        human::HumanPose* CreatePose(memory::Allocator& allocator)
        {
            return AllocateRecord<human::HumanPose>(allocator, 16);
        }

        // Releases a single block and nothing it points to, so a record with parts needs those
        // freed first.
        void Free(memory::Allocator& allocator, void* block)
        {
            if (block != nullptr)
                allocator.Deallocate(block);
        }

        // Counts bool parameters as well as triggers, so types float, bool, trigger and int give
        // 2; null gives 0. CreateControllerWorkspace sizes m_TriggerConsumed with it.
        uint32_t CountTriggers(const ValueArrayConstant* parameters)
        {
            uint32_t count = 0;
            for (uint32_t i = 0; parameters != nullptr && i < parameters->m_Count; ++i)
            {
                const uint32_t type = parameters->m_ValueArray[i].m_Type;
                count += type == kBoolType || type == kTriggerType ? 1 : 0;
            }
            return count;
        }
    }

    // Input and memory

    AvatarInput* CreateAvatarInput(memory::Allocator& allocator)
    {
        return AllocateRecord<AvatarInput>(allocator, 4);
    }

    void DestroyAvatarInput(AvatarInput* input, memory::Allocator& allocator)
    {
        if (input == nullptr)
            return;
        // The requests are not allocated by CreateAvatarInput, but the input owns them once set,
        // so they must come from this same allocator.
        Free(allocator, input->m_GotoStateRequests);
        allocator.Deallocate(input);
    }

    // The avatar is not read, since the record has the same size for each avatar; null is fine.
    AvatarMemory* CreateAvatarMemory(const AvatarConstant*, memory::Allocator& allocator)
    {
        return AllocateRecord<AvatarMemory>(allocator, 16);
    }

    void DestroyAvatarMemory(AvatarMemory* avatarMemory, memory::Allocator& allocator)
    {
        Free(allocator, avatarMemory);
    }

    // Workspace and output

    AvatarWorkspace* CreateAvatarWorkspace(const AvatarConstant* avatar, memory::Allocator& allocator)
    {
        AvatarWorkspace* workspace = AllocateRecord<AvatarWorkspace>(allocator, 16);
        // Without an avatar the bare record is a valid result, not a failure; its poses stay null.
        if (workspace == nullptr || avatar == nullptr)
            return workspace;
        bool complete = true;
        if (AvatarConstantIsHuman(avatar))
        {
            // A human with no avatar skeleton to write to keeps null poses, which the pose stages
            // test for before they run.
            if (avatar->m_AvatarSkeleton.Get() == nullptr)
                return workspace;
            const Skeleton* humanSkeleton = avatar->m_Human->m_Skeleton.Get();
            // Three poses of the same skeleton, since the later stages need the solved pose, a
            // second pose and a scratch pose at the same time.
            workspace->m_HumanSkeletonPoseA = CreateSkeletonPose(humanSkeleton, allocator);
            workspace->m_HumanSkeletonPoseB = CreateSkeletonPose(humanSkeleton, allocator);
            workspace->m_HumanSkeletonPoseC = CreateSkeletonPose(humanSkeleton, allocator);
            workspace->m_HumanPoseScratch = CreatePose(allocator);
            complete = workspace->m_HumanSkeletonPoseA != nullptr && workspace->m_HumanSkeletonPoseB != nullptr &&
                       workspace->m_HumanSkeletonPoseC != nullptr && workspace->m_HumanPoseScratch != nullptr;
        }
        else if (HasRootMotion(avatar) && avatar->m_RootMotionSkeleton.Get() != nullptr)
        {
            workspace->m_RootMotionSkeletonPoseA = CreateSkeletonPose(avatar->m_RootMotionSkeleton.Get(), allocator);
            workspace->m_RootMotionSkeletonPoseB = CreateSkeletonPose(avatar->m_RootMotionSkeleton.Get(), allocator);
            complete = workspace->m_RootMotionSkeletonPoseA != nullptr && workspace->m_RootMotionSkeletonPoseB != nullptr;
        }
        // A part the allocator could not give leaves no half-made workspace.
        if (!complete)
        {
            DestroyAvatarWorkspace(workspace, allocator);
            return nullptr;
        }
        return workspace;
    }

    // Serves finished and half-made workspaces alike. A human workspace has null root-motion poses
    // and a generic one null human poses, so DestroySkeletonPose is regularly handed null here.
    void DestroyAvatarWorkspace(AvatarWorkspace* workspace, memory::Allocator& allocator)
    {
        if (workspace == nullptr)
            return;
        DestroySkeletonPose(workspace->m_HumanSkeletonPoseA, allocator);
        DestroySkeletonPose(workspace->m_HumanSkeletonPoseB, allocator);
        DestroySkeletonPose(workspace->m_HumanSkeletonPoseC, allocator);
        DestroySkeletonPose(workspace->m_RootMotionSkeletonPoseA, allocator);
        DestroySkeletonPose(workspace->m_RootMotionSkeletonPoseB, allocator);
        Free(allocator, workspace->m_HumanPoseScratch);
        allocator.Deallocate(workspace);
    }

    // Creates only the parts this avatar can fill, so readers must expect null members.
    // m_DynamicValues is not created here, yet DestroyAvatarOutput frees it once it has been set.
    AvatarOutput* CreateAvatarOutput(const AvatarConstant* avatar, bool hasTransformHierarchy,
        memory::Allocator& allocator)
    {
        AvatarOutput* output = AllocateRecord<AvatarOutput>(allocator, 4);
        if (output == nullptr || avatar == nullptr)
            return output;
        const bool human = HasHumanRecord(avatar);
        const Skeleton* skeleton = avatar->m_AvatarSkeleton.Get();
        bool complete = true;
        // With a transform hierarchy a generic avatar gets no skeleton pose, while a human one
        // still does, because HumanSkeletonToAvatarPose needs it as its target. Without a
        // hierarchy both get one, provided the skeleton has a node.
        if (skeleton != nullptr && skeleton->m_Count > 0 && (!hasTransformHierarchy || human))
        {
            output->m_SkeletonPose = CreateSkeletonPose(skeleton, allocator);
            complete = output->m_SkeletonPose != nullptr;
        }
        // Motion goes to generic avatars with a root-motion bone and to each human record, the
        // same split as in the controller's memory and workspace except for the looser human test.
        if (HasRootMotion(avatar) || human)
        {
            output->m_Motion = CreateMotion(allocator);
            // Combined with the earlier result, so a later success cannot hide a failed skeleton
            // pose.
            complete = complete && output->m_Motion != nullptr;
        }
        if (human)
        {
            output->m_RootLayerPose = CreatePose(allocator);
            output->m_Pose = CreatePose(allocator);
            complete = complete && output->m_RootLayerPose != nullptr && output->m_Pose != nullptr;
        }
        if (!complete)
        {
            DestroyAvatarOutput(output, allocator);
            return nullptr;
        }
        return output;
    }

    void DestroyAvatarOutput(AvatarOutput* output, memory::Allocator& allocator)
    {
        if (output == nullptr)
            return;
        // Null until dynamic values have been attached, so DestroyValueArray must accept null.
        DestroyValueArray(output->m_DynamicValues, allocator);
        DestroySkeletonPose(output->m_SkeletonPose, allocator);
        Free(allocator, output->m_Motion);
        Free(allocator, output->m_RootLayerPose);
        Free(allocator, output->m_Pose);
        allocator.Deallocate(output);
    }

    // Controller memory

    ControllerMemory* CreateControllerMemory(const animation::ControllerConstant* controller,
        const AvatarConstant* avatar, const animation::AnimationSet*, const ValueArrayConstant* values,
        memory::Allocator& allocator)
    {
        // The controller must not be null, as its counts and arrays are read directly; the avatar
        // and values may be. The animation set is not used.
        ControllerMemory* controllerMemory = AllocateRecord<ControllerMemory>(allocator, 4);
        if (controllerMemory == nullptr)
            return nullptr;
        // The counts go in before the arrays, because DestroyControllerMemory walks by them if a
        // later allocation fails.
        controllerMemory->m_StateMachineCount = controller->m_StateMachineCount;
        controllerMemory->m_LayerCount = controller->m_LayerCount;
        controllerMemory->m_StateMachineMemory = AllocateArray<OffsetPtr<statemachine::StateMachineMemory>>(
            allocator, controller->m_StateMachineCount, 4);
        controllerMemory->m_InteruptedTransitionsBlendingStateArray =
            AllocateArray<BlendingState>(allocator, controller->m_LayerCount, 4);
        controllerMemory->m_LayerWeights = AllocateArray<float>(allocator, controller->m_LayerCount, 4);

        // These are the controller's own parameters, started from its defaults. They are separate
        // from the values argument, which describes the animated values and sizes the blending
        // buffers below.
        ValueArray* parameters = CreateValueArray(controller->m_Values.Get(), allocator);
        if (parameters != nullptr && controller->m_DefaultValues.Get() != nullptr)
            ValueArrayCopy(controller->m_DefaultValues.Get(), parameters);
        controllerMemory->m_Values = parameters;

        const bool human = AvatarConstantIsHuman(avatar);
        const bool rootMotion = HasRootMotion(avatar);
        BlendingState* states = controllerMemory->m_InteruptedTransitionsBlendingStateArray.Get();
        float* weights = controllerMemory->m_LayerWeights.Get();
        // If either array is missing the loop is skipped, and the check further down turns that
        // into a failure.
        for (uint32_t l = 0; l < controller->m_LayerCount && states != nullptr && weights != nullptr; ++l)
        {
            weights[l] = controller->m_LayerArray[l]->m_DefaultWeight;
            states[l].m_DynamicValuesBlending = CreateValueArray(values, allocator);
            states[l].m_DynamicValuesBlendingMask = CreateValueArrayMask(values, allocator);
            // A generic avatar with root motion gets a motion but no human pose per layer, a human
            // gets both, and any other avatar neither.
            if (human || rootMotion)
                states[l].m_MotionBlending = CreateMotion(allocator);
            if (human)
                states[l].m_HumanPoseBlending = CreatePose(allocator);
        }
        OffsetPtr<statemachine::StateMachineMemory>* machines = controllerMemory->m_StateMachineMemory.Get();
        for (uint32_t m = 0; m < controller->m_StateMachineCount && machines != nullptr; ++m)
            machines[m] = statemachine::CreateStateMachineMemory(controller->m_StateMachineArray[m].Get(), allocator);

        // Every part or none: a record with a missing part would be read as if it were whole.
        bool complete = (controller->m_StateMachineCount == 0 || machines != nullptr) &&
                        (controller->m_LayerCount == 0 || (states != nullptr && weights != nullptr)) &&
                        (controller->m_Values.Get() == nullptr || parameters != nullptr);
        // Testing complete first matters: it is already false when the array is missing, so the
        // array is not indexed then.
        for (uint32_t m = 0; complete && m < controller->m_StateMachineCount; ++m)
            complete = machines[m].Get() != nullptr;
        // A part counts as missing only if this avatar or these values call for it; with null
        // values, for example, a layer without blending arrays still passes.
        for (uint32_t l = 0; complete && l < controller->m_LayerCount; ++l)
            complete = (values == nullptr ||
                           (states[l].m_DynamicValuesBlending.Get() != nullptr &&
                               states[l].m_DynamicValuesBlendingMask.Get() != nullptr)) &&
                       (!(human || rootMotion) || states[l].m_MotionBlending.Get() != nullptr) &&
                       (!human || states[l].m_HumanPoseBlending.Get() != nullptr);
        if (!complete)
        {
            DestroyControllerMemory(controllerMemory, allocator);
            return nullptr;
        }
        return controllerMemory;
    }

    // Also the clean-up path of CreateControllerMemory, so each array may be null and entries may
    // be unfilled. The parts of every layer and machine are freed before the arrays that hold
    // their pointers, since those pointers cannot be reached afterwards.
    void DestroyControllerMemory(ControllerMemory* controllerMemory, memory::Allocator& allocator)
    {
        if (controllerMemory == nullptr)
            return;
        if (BlendingState* states = controllerMemory->m_InteruptedTransitionsBlendingStateArray.Get())
        {
            for (uint32_t l = 0; l < controllerMemory->m_LayerCount; ++l)
            {
                DestroyValueArray(states[l].m_DynamicValuesBlending.Get(), allocator);
                DestroyValueArrayMask(states[l].m_DynamicValuesBlendingMask.Get(), allocator);
                Free(allocator, states[l].m_MotionBlending.Get());
                Free(allocator, states[l].m_HumanPoseBlending.Get());
            }
        }
        if (OffsetPtr<statemachine::StateMachineMemory>* machines = controllerMemory->m_StateMachineMemory.Get())
            for (uint32_t m = 0; m < controllerMemory->m_StateMachineCount; ++m)
                statemachine::DestroyStateMachineMemory(machines[m].Get(), allocator);
        DestroyValueArray(controllerMemory->m_Values.Get(), allocator);
        Free(allocator, controllerMemory->m_StateMachineMemory.Get());
        Free(allocator, controllerMemory->m_InteruptedTransitionsBlendingStateArray.Get());
        Free(allocator, controllerMemory->m_LayerWeights.Get());
        allocator.Deallocate(controllerMemory);
    }

    // Controller workspace

    BlendingOutputs* CreateBlendingOutputs(uint32_t slotCount, bool withMotion, bool human,
        const ValueArrayConstant* values, memory::Allocator& allocator)
    {
        // One set of buffers per blend slot, held as parallel arrays: index i names the values,
        // motion, pose and weight of the same slot.
        BlendingOutputs* outputs = AllocateRecord<BlendingOutputs>(allocator, 4);
        if (outputs == nullptr)
            return nullptr;
        // Stored before any slot is filled so that DestroyBlendingOutputs can walk a partly built
        // set.
        outputs->m_Count = slotCount;
        outputs->m_Values = AllocateArray<ValueArray*>(allocator, slotCount, 4);
        // A null array here can mean not wanted or not allocated; the check below tells them apart
        // by the same two flags.
        outputs->m_Motions = withMotion ? AllocateArray<animation::MotionOutput*>(allocator, slotCount, 4) : nullptr;
        outputs->m_Poses = human ? AllocateArray<human::HumanPose*>(allocator, slotCount, 4) : nullptr;
        outputs->m_Weights = AllocateArray<float>(allocator, slotCount, 4);
        for (uint32_t i = 0; i < slotCount; ++i)
        {
            if (outputs->m_Values != nullptr)
                outputs->m_Values[i] = CreateValueArray(values, allocator);
            if (outputs->m_Motions != nullptr)
                outputs->m_Motions[i] = CreateMotion(allocator);
            if (outputs->m_Poses != nullptr)
                outputs->m_Poses[i] = CreatePose(allocator);
        }
        // With zero slots the arrays may be null, since there is nothing to index; otherwise the
        // wanted arrays must exist before the loop looks at their entries.
        bool complete = slotCount == 0 || (outputs->m_Values != nullptr && outputs->m_Weights != nullptr &&
                                              (!withMotion || outputs->m_Motions != nullptr) &&
                                              (!human || outputs->m_Poses != nullptr));
        for (uint32_t i = 0; complete && i < slotCount; ++i)
            complete = (values == nullptr || outputs->m_Values[i] != nullptr) &&
                       (!withMotion || outputs->m_Motions[i] != nullptr) && (!human || outputs->m_Poses[i] != nullptr);
        if (!complete)
        {
            DestroyBlendingOutputs(outputs, allocator);
            return nullptr;
        }
        return outputs;
    }

    // Each array is tested before it is indexed, because motions and poses are absent by design
    // for some avatars and any array can be absent after a failed creation.
    void DestroyBlendingOutputs(BlendingOutputs* outputs, memory::Allocator& allocator)
    {
        if (outputs == nullptr)
            return;
        for (uint32_t i = 0; i < outputs->m_Count; ++i)
        {
            if (outputs->m_Values != nullptr)
                DestroyValueArray(outputs->m_Values[i], allocator);
            if (outputs->m_Motions != nullptr)
                Free(allocator, outputs->m_Motions[i]);
            if (outputs->m_Poses != nullptr)
                Free(allocator, outputs->m_Poses[i]);
        }
        Free(allocator, outputs->m_Values);
        Free(allocator, outputs->m_Motions);
        Free(allocator, outputs->m_Poses);
        Free(allocator, outputs->m_Weights);
        allocator.Deallocate(outputs);
    }

    // Controller and animation set are read directly and must not be null; every state machine
    // entry must be set too, as its motion set count is read. The avatar may be null and then
    // counts as generic without root motion.
    ControllerWorkspace* CreateControllerWorkspace(const animation::ControllerConstant* controller,
        const AvatarConstant* avatar, const animation::AnimationSet* animationSet, const ValueArrayConstant* values,
        memory::Allocator& allocator)
    {
        ControllerWorkspace* workspace = AllocateRecord<ControllerWorkspace>(allocator, 4);
        if (workspace == nullptr)
            return nullptr;
        // The animation set's largest blend state sizes the slot buffers, so one set of them fits
        // whichever state is being evaluated.
        const uint32_t slots = animationSet->m_MaxBlendState;
        const uint32_t machineCount = controller->m_StateMachineCount;
        // Recorded first, as DestroyControllerWorkspace loops over the machines by this count.
        workspace->m_StateMachineCount = machineCount;
        workspace->m_StateMachineWorkspace =
            AllocateArray<statemachine::StateMachineWorkspace*>(allocator, machineCount, 4);
        workspace->m_StateMachineOutput = AllocateArray<statemachine::StateMachineOutput*>(allocator, machineCount, 4);
        uint32_t motionSets = 0;
        for (uint32_t m = 0; m < machineCount; ++m)
        {
            const statemachine::StateMachineConstant* machine = controller->m_StateMachineArray[m].Get();
            // The weight buffer is shared by the machines, so it takes the largest need, not the
            // sum: machines with 1, 3 and 2 motion sets give 3 floats.
            motionSets = std::max(motionSets, machine->m_MotionSetCount);
            if (workspace->m_StateMachineOutput != nullptr)
                workspace->m_StateMachineOutput[m] = statemachine::CreateStateMachineOutput(machine, slots, allocator);
            if (workspace->m_StateMachineWorkspace != nullptr)
                workspace->m_StateMachineWorkspace[m] =
                    statemachine::CreateStateMachineWorkspace(machine, slots, allocator);
        }
        workspace->m_MotionSetWeights = AllocateArray<float>(allocator, motionSets, 4);

        const bool human = AvatarConstantIsHuman(avatar);
        const bool withMotion = human || HasRootMotion(avatar);
        workspace->m_BlendingOutputs = CreateBlendingOutputs(slots, withMotion, human, values, allocator);
        workspace->m_LayerValues = CreateValueArray(values, allocator);
        if (withMotion)
            workspace->m_LayerMotion = CreateMotion(allocator);
        if (human)
            workspace->m_LayerPose = CreatePose(allocator);
        workspace->m_StartValues = CreateValueArray(values, allocator);
        workspace->m_StopValues = CreateValueArray(values, allocator);
        // A full run of slots for each layer: 2 layers with 5 slots make 10 entries.
        workspace->m_ClipInfos = AllocateArray<ClipInfo>(allocator, controller->m_LayerCount * slots, 4);
        workspace->m_ClipMask = CreateValueArrayMask(values, allocator);
        workspace->m_LayerMask = CreateValueArrayMask(values, allocator);
        workspace->m_UnwrittenMask = CreateValueArrayMask(values, allocator);
        // One byte per bool or trigger parameter, not per parameter, so a parameter's index in the
        // value array is not an index into this one.
        workspace->m_TriggerConsumed = AllocateArray<uint8_t>(allocator, CountTriggers(controller->m_Values.Get()), 4);
        workspace->m_ControllerClips = AllocateArray<animation::ControllerClip>(allocator, animationSet->m_ClipCount, 4);
        // Only the array belongs to the workspace; the destroyer frees it without freeing the
        // clips its entries refer to.
        for (uint32_t c = 0; c < animationSet->m_ClipCount && workspace->m_ControllerClips != nullptr; ++c)
            workspace->m_ControllerClips[c].m_Clip = animationSet->m_ClipConstant[c].m_Clip;

        // Counted again so that the check can accept a null array when there are no such
        // parameters.
        const uint32_t triggers = CountTriggers(controller->m_Values.Get());
        // Each test pairs a part with the condition that calls for it, so an empty array or a part
        // this avatar does not use is not taken for a failed allocation.
        bool complete = (machineCount == 0 ||
                            (workspace->m_StateMachineWorkspace != nullptr && workspace->m_StateMachineOutput != nullptr)) &&
                        (motionSets == 0 || workspace->m_MotionSetWeights != nullptr) &&
                        workspace->m_BlendingOutputs != nullptr && workspace->m_LayerValues.Get() != nullptr &&
                        (!withMotion || workspace->m_LayerMotion.Get() != nullptr) && (!human || workspace->m_LayerPose.Get() != nullptr) &&
                        workspace->m_StartValues != nullptr && workspace->m_StopValues != nullptr &&
                        (controller->m_LayerCount * slots == 0 || workspace->m_ClipInfos != nullptr) &&
                        workspace->m_ClipMask != nullptr && workspace->m_LayerMask != nullptr &&
                        workspace->m_UnwrittenMask != nullptr && (triggers == 0 || workspace->m_TriggerConsumed != nullptr) &&
                        (animationSet->m_ClipCount == 0 || workspace->m_ControllerClips != nullptr);
        // The two machine arrays are known to exist once complete is true, so their entries can be
        // checked here.
        for (uint32_t m = 0; complete && m < machineCount; ++m)
            complete = workspace->m_StateMachineOutput[m] != nullptr && workspace->m_StateMachineWorkspace[m] != nullptr;
        if (!complete)
        {
            DestroyControllerWorkspace(workspace, allocator);
            return nullptr;
        }
        return workspace;
    }

    // The machines' outputs and workspaces go first, while the arrays that list them are still
    // there. Either array may be missing after a failed creation, and entries may be null, so the
    // machine destroyers have to accept null.
    void DestroyControllerWorkspace(ControllerWorkspace* workspace, memory::Allocator& allocator)
    {
        if (workspace == nullptr)
            return;
        for (uint32_t m = 0; m < workspace->m_StateMachineCount; ++m)
        {
            if (workspace->m_StateMachineOutput != nullptr)
                statemachine::DestroyStateMachineOutput(workspace->m_StateMachineOutput[m], allocator);
            if (workspace->m_StateMachineWorkspace != nullptr)
                statemachine::DestroyStateMachineWorkspace(workspace->m_StateMachineWorkspace[m], allocator);
        }
        Free(allocator, workspace->m_StateMachineOutput);
        Free(allocator, workspace->m_StateMachineWorkspace);
        Free(allocator, workspace->m_MotionSetWeights);
        // Frees the slot buffers together with their arrays; the layer, start and stop values
        // below are separate blocks and not part of it.
        DestroyBlendingOutputs(workspace->m_BlendingOutputs, allocator);
        DestroyValueArray(workspace->m_LayerValues.Get(), allocator);
        Free(allocator, workspace->m_LayerMotion.Get());
        Free(allocator, workspace->m_LayerPose.Get());
        DestroyValueArray(workspace->m_StartValues, allocator);
        DestroyValueArray(workspace->m_StopValues, allocator);
        Free(allocator, workspace->m_ClipInfos);
        DestroyValueArrayMask(workspace->m_ClipMask, allocator);
        DestroyValueArrayMask(workspace->m_LayerMask, allocator);
        DestroyValueArrayMask(workspace->m_UnwrittenMask, allocator);
        Free(allocator, workspace->m_TriggerConsumed);
        Free(allocator, workspace->m_ControllerClips);
        allocator.Deallocate(workspace);
    }
}

/*
 * Evaluates the clips that one state of a layer plays, writing one blending slot per clip: values,
 * weight and, where the avatar needs them, root motion and human pose. EvaluateState drives the
 * rest. For each leaf it samples the curves into a shared buffer, spreads them over the value set
 * through the clip's index tables, takes root motion out, and then applies the additive and loop
 * corrections. The clip mask records which values the clip animates, and the later steps depend on
 * it. Start and stop values, the clip mask and the scratch poses are shared by all leaves, so each
 * leaf must be finished before the next begins.
 */
#include <cmath>
#include <cstring>

#include "Runtime/Animation/kintra/AnimationSet.h"
#include "Runtime/Animation/kintra/AvatarConstant.h"
#include "Runtime/Animation/kintra/Clip.h"
#include "Runtime/Animation/kintra/ClipHumanMotion.h"
#include "Runtime/Animation/kintra/ClipMuscleConstant.h"
#include "Runtime/Animation/kintra/ClipRootMotion.h"
#include "Runtime/Animation/kintra/ClipTime.h"
#include "Runtime/Animation/kintra/ControllerConstant.h"
#include "Runtime/Animation/kintra/ControllerEvaluation.h"
#include "Runtime/Animation/kintra/HumanPoseBlend.h"
#include "Runtime/Animation/kintra/MuscleClipSampling.h"
#include "Runtime/Animation/kintra/StateMachine.h"
#include "Runtime/Animation/kintra/ValueArrayBlend.h"

namespace kintra
{
namespace
{
    int32_t IndexAt(const int16_t* indices, uint32_t i)
    {
        // A clip without a table for some kind of value animates none of that kind, so each lookup
        // reports -1.
        return indices != nullptr ? int32_t(indices[i]) : -1;
    }

    // The reference entry an integer curve's value selects; 0 (no object) for a value that is not a
    // whole index inside the table, negative or NaN.
    int32_t ReferenceFromCurve(const animation::AnimationSetClip& clip, int32_t stride, float value)
    {
        // The comparisons are written negated so that NaN fails them too. What gets past this
        // point can be cast to uint32_t, which is undefined for NaN and for values out of range.
        // The stride test makes sure that an entry can hold the int32_t read from it.
        if (clip.m_ReferenceTable == nullptr || stride < int32_t(sizeof(int32_t)) || !(value >= 0.0f) ||
            !(value < float(clip.m_ReferenceTableCount)))
            return 0;
        // The cast drops any fraction: 2.7 selects entry 2, which with a stride of 8 starts at
        // byte 16.
        const uint32_t index = uint32_t(value);
        int32_t entry;
        // The copy makes no demand on the alignment of the table or its stride.
        std::memcpy(&entry, static_cast<const char*>(clip.m_ReferenceTable) + size_t(stride) * index, sizeof(entry));
        return entry;
    }

    // A vector's lanes are consecutive entries of the delta table: k = 6 with 3 lanes puts entries
    // 6, 7 and 8 into x, y and z and leaves w at 0. The caller checks that k + lanes stays inside
    // the table.
    float4 DeltaStarts(const animation::ValueDelta* deltas, int32_t k, int lanes)
    {
        float4 v(0.0f);
        float* lane = &v.x;
        for (int i = 0; i < lanes; ++i)
            lane[i] = deltas[k + i].m_Start;
        return v;
    }

    float4 DeltaStops(const animation::ValueDelta* deltas, int32_t k, int lanes)
    {
        float4 v(0.0f);
        float* lane = &v.x;
        for (int i = 0; i < lanes; ++i)
            lane[i] = deltas[k + i].m_Stop;
        return v;
    }

    // Node n's transform of the chain from the value set, or from the avatar's stored pose where the
    // node is not animated.
    xform ChainNodeFromValues(const ControllerAvatarBinding* binding, const ValueArray* values, int32_t avatarNode)
    {
        const xform& stored = binding->m_AvatarConstant->m_AvatarSkeletonPose->m_X[avatarNode];
        xform x = stored;
        // Nodes beyond the binding's index table count as not animated and keep the whole stored
        // transform.
        if (binding->m_SkeletonNodeIndexArray == nullptr || uint32_t(avatarNode) >= binding->m_SkeletonNodeCount)
            return x;
        const SkeletonNodeValueIndices& index = binding->m_SkeletonNodeIndexArray[avatarNode];
        // Position, rotation and scale are chosen separately, so a node with only a rotation value
        // still gets its stored position and scale.
        if (index.m_PositionIndex != -1)
            x.t = values->m_PositionValues[index.m_PositionIndex];
        if (index.m_RotationIndex != -1)
            x.q = values->m_QuaternionValues[index.m_RotationIndex];
        if (index.m_ScaleIndex != -1)
            x.s = values->m_ScaleValues[index.m_ScaleIndex];
        return x;
    }

    // The counterpart of ChainNodeFromValues. A part without a slot is dropped, so changes to it
    // do not reach the value set.
    void ChainNodeToValues(const ControllerAvatarBinding* binding, const xform& x, ValueArray* values,
        int32_t avatarNode)
    {
        if (binding->m_SkeletonNodeIndexArray == nullptr || uint32_t(avatarNode) >= binding->m_SkeletonNodeCount)
            return;
        const SkeletonNodeValueIndices& index = binding->m_SkeletonNodeIndexArray[avatarNode];
        if (index.m_PositionIndex != -1)
            values->m_PositionValues[index.m_PositionIndex] = x.t;
        if (index.m_RotationIndex != -1)
            values->m_QuaternionValues[index.m_RotationIndex] = x.q;
        if (index.m_ScaleIndex != -1)
            values->m_ScaleValues[index.m_ScaleIndex] = x.s;
    }

    // Takes motion out of the chain by changing the local xform of its last node, so that motion
    // followed by the new chain puts that node where the old chain did. With a two-node chain, a
    // motion of 2 along x and a local position of 5 for node 1, the global position is 5 and the
    // new local position is 5 - 2 = 3. Poses A and B are scratch space for the local and global
    // xforms.
    void RemoveRootMotionFromValueSet(const ControllerAvatarBinding* binding, const xform& motion, ValueArray* values,
        AvatarWorkspace* workspace)
    {
        const AvatarConstant* avatar = binding->m_AvatarConstant;
        const Skeleton* chain = avatar->m_RootMotionSkeleton.Get();
        const int32_t* toAvatar = avatar->m_RootMotionSkeletonIndexArray.Get();
        SkeletonPose* a = workspace->m_RootMotionSkeletonPoseA;
        SkeletonPose* b = workspace->m_RootMotionSkeletonPoseB;
        const int32_t last = int32_t(chain->m_Count) - 1;
        xform* local = a->m_X.Get();
        xform* global = b->m_X.Get();

        // Only the last node and its ancestors are loaded. Node 0 is left out because it stands
        // for the motion, and nodes without an avatar node keep what pose A holds.
        for (int32_t node = last; node > 0; node = chain->m_Node[node].m_ParentId)
            if (toAvatar[node] >= 0)
                local[node] = ChainNodeFromValues(binding, values, toAvatar[node]);
        // Must run before motion is put into node 0: global[last] has to record the position the
        // node had with its motion still included.
        skeleton::SkeletonPoseComputeGlobal(chain, a, b);
        local[0] = motion;
        if (avatar->m_RootMotionBoneIndex >= 1)
        {
            // Rebuilds the globals with motion at the root but stops short of the last node, whose
            // old global xform is the target. Without this step the line after it just recovers
            // the old local xform, up to rounding.
            for (int32_t node = 0; node < last; ++node)
            {
                const int32_t parent = chain->m_Node[node].m_ParentId;
                global[node] = parent < 0 ? local[node] : xformMul(global[parent], local[node]);
            }
        }
        // A chain of one node has no parent to divide by and no value to change.
        if (last > 0)
            local[last] = xformInvMul(global[chain->m_Node[last].m_ParentId], global[last]);
        // Pose A is used again for the next value set, and its global pass reads node 0, so the
        // motion must not stay there.
        local[0] = xformIdentity();
        for (int32_t node = last; node > 0; node = chain->m_Node[node].m_ParentId)
            if (toAvatar[node] >= 0)
                ChainNodeToValues(binding, local[node], values, toAvatar[node]);
    }
}

    // Writes every position, rotation, scale, float and integer of the set and its mask entry, so
    // nothing from an earlier leaf survives. An index is the first of consecutive curve values: a
    // position index of 4 reads b[4], b[5] and b[6]. Values without a curve take the default and
    // mask 0.
    void ValuesFromClip(const ValueArray* defaults, const animation::AnimationSetClip& clip, const float* curveValues,
        int32_t integerStride, ValueArray* values, ValueArrayMask* clipMask)
    {
        const float* b = curveValues;
        for (uint32_t i = 0; i < values->m_PositionCount; ++i)
        {
            const int32_t k = IndexAt(clip.m_PositionIndex, i);
            values->m_PositionValues[i] = k == -1 ? defaults->m_PositionValues[i] : float4(b[k], b[k + 1], b[k + 2], 0.0f);
            clipMask->m_PositionValues[i] = k == -1 ? 0 : 1;
        }
        for (uint32_t i = 0; i < values->m_QuaternionCount; ++i)
        {
            const int32_t k = IndexAt(clip.m_RotationIndex, i);
            values->m_QuaternionValues[i] =
                k == -1 ? defaults->m_QuaternionValues[i] : float4(b[k], b[k + 1], b[k + 2], b[k + 3]);
            clipMask->m_QuaternionValues[i] = k == -1 ? 0 : 1;
        }
        for (uint32_t i = 0; i < values->m_ScaleCount; ++i)
        {
            const int32_t k = IndexAt(clip.m_ScaleIndex, i);
            values->m_ScaleValues[i] = k == -1 ? defaults->m_ScaleValues[i] : float4(b[k], b[k + 1], b[k + 2], 1.0f);
            clipMask->m_ScaleValues[i] = k == -1 ? 0 : 1;
        }
        for (uint32_t i = 0; i < values->m_FloatCount; ++i)
        {
            const int32_t k = IndexAt(clip.m_FloatIndex, i);
            values->m_FloatValues[i] = k == -1 ? defaults->m_FloatValues[i] : b[k];
            clipMask->m_FloatValues[i] = k == -1 ? 0 : 1;
        }
        for (uint32_t i = 0; i < values->m_IntCount; ++i)
        {
            const int32_t k = IndexAt(clip.m_ReferenceIndex, i);
            // An integer curve does not hold the value itself but a position in the clip's
            // reference table.
            values->m_IntValues[i] = k == -1 ? defaults->m_IntValues[i] : ReferenceFromCurve(clip, integerStride, b[k]);
            clipMask->m_IntValues[i] = k == -1 ? 0 : 1;
        }
    }

    // Fills the start and stop sets from the clip's stored deltas, through the same index tables
    // that address its curves. Entries outside the clip mask are not cleared and may belong to an
    // earlier clip, so readers of the two sets must go by the mask as well.
    void ClipStartStopValues(const animation::ClipMuscleConstant* clip, const animation::AnimationSetClip& entry,
        const ValueArrayMask* clipMask, ValueArray* startValues, ValueArray* stopValues)
    {
        const animation::ValueDelta* deltas = clip->m_ValueArrayDelta.Get();
        const int32_t deltaCount = int32_t(clip->m_ValueArrayDeltaCount);
        // A value whose deltas would run past the clip's table keeps what the sets hold.
        auto take = [&](const int16_t* indices, uint32_t count, const uint8_t* mask, float4* start, float4* stop,
                        int lanes) {
            for (uint32_t i = 0; i < count; ++i)
            {
                const int32_t k = IndexAt(indices, i);
                // With 10 deltas a rotation at k = 6 still fits (6 + 4 = 10), while one at k = 7
                // is skipped.
                if (mask[i] == 0 || k < 0 || k + lanes > deltaCount)
                    continue;
                start[i] = DeltaStarts(deltas, k, lanes);
                stop[i] = DeltaStops(deltas, k, lanes);
            }
        };
        take(entry.m_PositionIndex, startValues->m_PositionCount, clipMask->m_PositionValues.Get(),
            startValues->m_PositionValues.Get(), stopValues->m_PositionValues.Get(), 3);
        take(entry.m_RotationIndex, startValues->m_QuaternionCount, clipMask->m_QuaternionValues.Get(),
            startValues->m_QuaternionValues.Get(), stopValues->m_QuaternionValues.Get(), 4);
        take(entry.m_ScaleIndex, startValues->m_ScaleCount, clipMask->m_ScaleValues.Get(),
            startValues->m_ScaleValues.Get(), stopValues->m_ScaleValues.Get(), 3);
        for (uint32_t i = 0; i < startValues->m_FloatCount; ++i)
        {
            const int32_t k = IndexAt(entry.m_FloatIndex, i);
            // A float takes a single delta, so its index alone is compared with the table size.
            if (clipMask->m_FloatValues[i] == 0 || k < 0 || k >= deltaCount)
                continue;
            startValues->m_FloatValues[i] = deltas[k].m_Start;
            stopValues->m_FloatValues[i] = deltas[k].m_Stop;
        }
    }

    // Each value set loses the motion that belongs to its own moment: the start, the stop and the
    // current time. The start and stop sets must be treated like the current one because the loop
    // correction in EvaluateState compares all three.
    void RemoveRootMotionFromValues(const ControllerAvatarBinding* binding, const animation::MotionOutput* motion,
        ValueArray* values, AvatarWorkspace* workspace)
    {
        const AvatarConstant* avatar = binding->m_AvatarConstant;
        // An avatar without a chain, or a workspace without its two scratch poses, leaves all the
        // values as sampled.
        if (avatar->m_RootMotionSkeleton.Get() == nullptr || avatar->m_RootMotionSkeleton->m_Count == 0 ||
            workspace->m_RootMotionSkeletonPoseA == nullptr || workspace->m_RootMotionSkeletonPoseB == nullptr)
            return;
        ControllerWorkspace* controller = workspace->m_ControllerWorkspace;
        RemoveRootMotionFromValueSet(binding, motion->m_MotionStartX, controller->m_StartValues, workspace);
        RemoveRootMotionFromValueSet(binding, motion->m_MotionStopX, controller->m_StopValues, workspace);
        RemoveRootMotionFromValueSet(binding, motion->m_MotionX, values, workspace);
    }

    // n is the running slot index, owned by the caller. It is read and advanced here, so a
    // following call with the same n appends its clips after those already placed. Motions, poses,
    // values and slotWeights all use this index.
    void EvaluateState(const ControllerAvatarBinding* binding, const AvatarInput* input, uint32_t layerIndex,
        bool additive, bool current, uint32_t& n, AvatarWorkspace* workspace, AvatarOutput* output,
        animation::AnimationSetMemory* clipMemories, float* slotWeights, float stateWeight)
    {
        (void)input;
        const animation::ControllerConstant* controller = binding->m_ControllerConstant;
        const animation::LayerConstant* layer = controller->m_LayerArray[layerIndex].Get();
        // A layer without a state machine adds no slots and leaves n alone.
        if (layer->m_StateMachineIndex == animation::kNoStateMachine)
            return;
        const animation::AnimationSet* set = binding->m_AnimationSet;
        const AvatarConstant* avatar = binding->m_AvatarConstant;
        const bool human = AvatarConstantIsHuman(avatar);
        const bool rootMotion = avatar->m_RootMotionBoneIndex != -1;
        const bool withMotion = human || rootMotion;
        ControllerWorkspace* cw = workspace->m_ControllerWorkspace;
        BlendingOutputs* slots = cw->m_BlendingOutputs;
        const statemachine::StateMachineOutput* machineOutput = cw->m_StateMachineOutput[layer->m_StateMachineIndex];
        const statemachine::StateOutput& state = current ? machineOutput->m_CurrentState : machineOutput->m_NextState;
        const statemachine::MotionSetClipList& leaves =
            state.m_MotionSetClipListArray[layer->m_StateMachineMotionSetIndex];
        // Room for the clip records of all layers together: 2 layers with at most 8 blended clips
        // each give 16.
        const uint32_t clipInfoCapacity = controller->m_LayerCount * set->m_MaxBlendState;
        // All leaves share this output buffer, so its contents last only until the next
        // EvaluateClip call.
        float* buffer = clipMemories->m_ClipOutput != nullptr ? clipMemories->m_ClipOutput->m_Values : nullptr;

        // Once the slots are used up, the remaining leaves are dropped without a slot or a clip
        // record.
        for (uint32_t j = 0; j < leaves.m_Count && n < slots->m_Count; ++j)
        {
            const int32_t c = leaves.m_ClipIndexArray[j];
            // A leaf without a usable clip is passed over before n moves, so the filled slots stay
            // contiguous.
            if (c < 0 || uint32_t(c) >= set->m_ClipCount)
                continue;
            const animation::AnimationSetClip& entry = set->m_ClipConstant[c];
            const animation::ClipMuscleConstant* clip = entry.m_Clip;
            if (clip == nullptr)
                continue;
            // A clip without curves has nothing to sample: its values are the defaults.
            animation::ClipMemory* cache = clip->m_Clip.Get() != nullptr ? clipMemories->m_ClipMemory[c] : nullptr;
            // Without a cache or an output buffer the leaf still takes a slot and keeps its
            // weight, but with default values and a reset motion.
            const bool sampled = cache != nullptr && buffer != nullptr;
            const bool reverse = leaves.m_ReverseArray[j];
            const bool mirror = leaves.m_MirrorArray[j];
            const float leafOffset = leaves.m_CycleOffsetArray[j];

            animation::ClipSampleInput sampleInput;
            sampleInput.m_NormalizedTime = state.m_StateTime;
            sampleInput.m_PreviousNormalizedTime = state.m_PreviousStateTime;
            sampleInput.m_Reverse = reverse;
            sampleInput.m_Mirror = mirror;
            sampleInput.m_CycleOffset = leafOffset;
            animation::MotionOutput* motion = withMotion ? slots->m_Motions[n] : nullptr;
            human::HumanPose* pose = human ? slots->m_Poses[n] : nullptr;
            if (withMotion)
            {
                // For a human avatar the motion is filled in two steps: this one, before the main
                // sampling, and EvaluateClipHumanMotion, which needs the buffer that EvaluateClip
                // fills later. Both use the same cache, so keep their order.
                if (!sampled)
                    *motion = animation::MotionOutput();
                else if (human)
                    animation::SampleClipPreviousRootAndFeet(clip, &sampleInput, motion, cache);
                else
                    animation::EvaluateClipRootMotion(clip, &sampleInput, motion, cache);
            }

            // When an output is given, slot 0 is evaluated straight into its dynamic values, and
            // slots->m_Values[0] is not written. Whoever reads slot 0 afterwards has to look in
            // the output.
            ValueArray* values = output != nullptr && n == 0 ? output->m_DynamicValues : slots->m_Values[n];
            // The clip's own offset and the leaf's add up, and the sum serves both the current and
            // the previous time below.
            const float cycleOffset = clip->m_CycleOffset + leafOffset;
            float x = 0.0f;
            float cycles = 0.0f;
            // Besides the returned time this fills in x, which the loop correction needs further
            // down.
            const float time = animation::ComputeClipTime(state.m_StateTime, clip->m_StartTime, clip->m_StopTime,
                cycleOffset, clip->m_LoopTime, reverse, x, cycles);
            if (sampled)
            {
                animation::ClipInput clipInput;
                clipInput.m_Time = time;
                // The buffer must be filled before ValuesFromClip and EvaluateClipHumanMotion read
                // it.
                animation::EvaluateClip(clip->m_Clip.Get(), &clipInput, cache, clipMemories->m_ClipOutput);
                ValuesFromClip(binding->m_DynamicValuesDefault, entry, buffer, set->m_IntegerRemapStride, values,
                    cw->m_ClipMask);
            }
            else
            {
                ValueArrayCopy(binding->m_DynamicValuesDefault, values);
                // The empty mask tells the later steps that none of these values comes from the
                // clip, so the additive and loop steps have nothing marked to work on.
                ValueArrayMaskFill(cw->m_ClipMask, 0);
            }
            // The clip mask is rewritten for each leaf, while the layer mask gathers what any of
            // them animates.
            ValueArrayMaskOr(cw->m_LayerMask, cw->m_ClipMask);

            const bool loopBlend = clip->m_LoopTime && clip->m_LoopBlend;
            // Only the additive and loop steps need these sets. They are loaded before the root
            // motion step, which changes them in place.
            if (additive || loopBlend)
                ClipStartStopValues(clip, entry, cw->m_ClipMask, cw->m_StartValues, cw->m_StopValues);

            if (withMotion)
            {
                if (human)
                {
                    if (sampled)
                        animation::EvaluateClipHumanMotion(clip, &sampleInput, buffer, motion, pose, cache);
                    else
                        human::HumanPoseReset(pose);
                    // Without curves the pose already is its own start: nothing to take away.
                    if (additive && sampled)
                    {
                        // The start pose is a workspace scratch, rebuilt for each additive leaf,
                        // and is not valid beyond it.
                        human::HumanPose* start = workspace->m_HumanPoseScratch;
                        animation::ClipStartValuesToHumanPose(clip, clip->m_ValueArrayDelta.Get(), start);
                        if (clip->m_Mirror)
                            human::HumanPoseMirror(start);
                        // Folds the root motion back into the pose's root before the difference is
                        // taken, because the motion itself is reset below and would otherwise be
                        // lost. Only t and q are taken over; the root's scale stays.
                        const xform root = xformMul(motion->m_MotionX, pose->m_RootX);
                        pose->m_RootX.t = root.t;
                        pose->m_RootX.q = root.q;
                        // The result replaces the pose, which from here on holds the offset from
                        // the clip's start.
                        human::HumanPoseDifference(pose, pose, start);
                        for (human::HumanGoal& goal : pose->m_GoalArray)
                            goal.m_X = xformIdentity();
                        *motion = animation::MotionOutput();
                    }
                }
                else if (additive)
                    *motion = animation::MotionOutput();
                else
                    RemoveRootMotionFromValues(binding, motion, values, workspace);

                // Must follow the code above, since resetting the motion would discard this
                // weight, and come before the subtraction below, so that an additive clip supplies
                // the curve's own value and not its offset from the start. A clip that does not
                // animate the gravity value falls back to 1 or 0 by its m_LoopBlendPositionY flag.
                const int32_t gravity = set->m_GravityWeightIndex;
                if (gravity >= 0 && uint32_t(gravity) < values->m_FloatCount && cw->m_ClipMask->m_FloatValues[gravity])
                    motion->m_GravityWeight = values->m_FloatValues[gravity];
                else
                    motion->m_GravityWeight = clip->m_LoopBlendPositionY ? 1.0f : 0.0f;
            }

            // Turns the animated values into offsets from the clip's start, as the additive case
            // requires.
            if (additive)
                ValueArraySubtract(cw->m_StartValues, values, cw->m_ClipMask);
            // Uses the start and stop sets after root motion has been taken out of them, so the
            // distance travelled in one cycle is not treated as a loop mismatch.
            if (loopBlend)
                ValueArrayLoopAdjust(cw->m_StartValues, cw->m_StopValues, values, x, cw->m_ClipMask);

            // A leaf weight of 0.5 in a state weighted 0.4 gives the slot 0.2.
            const float weight = leaves.m_WeightArray[j] * stateWeight;
            slotWeights[n] = weight;

            // The record count runs on across calls and is not reset here. When the records are
            // full the clip still keeps its slot and weight; only its record is left out.
            if (cw->m_ClipInfos != nullptr && cw->m_ClipInfoCount < clipInfoCapacity)
            {
                float previousX = 0.0f;
                float previousCycles = 0.0f;
                ClipInfo& info = cw->m_ClipInfos[cw->m_ClipInfoCount++];
                info.m_ClipID = entry.m_ClipIndex;
                info.m_LayerIndex = int32_t(layerIndex);
                info.m_Weight = weight;
                // Computed with the same range, offset and direction as m_Time so that the two can
                // be compared; the extra results are not used.
                info.m_PreviousTime = animation::ComputeClipTime(state.m_PreviousStateTime, clip->m_StartTime,
                    clip->m_StopTime, cycleOffset, clip->m_LoopTime, reverse, previousX, previousCycles);
                info.m_Time = time;
                info.m_Reverse = reverse;
            }
            // Reached only by leaves that were evaluated, so n counts exactly the filled slots.
            ++n;
        }
    }
}

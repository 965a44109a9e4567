/*
 * Builds and frees a controller's clip table and the memory used to evaluate its clips.
 * CreateAnimationSet sizes the arrays but leaves the clip entries empty; CreateAnimationSetMemory
 * reads those entries, so they must be filled in between. When an allocation fails, each creator
 * passes its partly built record to the matching destroy function and returns null. Creation and
 * destruction must use the same allocator.
 */
#include "Runtime/Animation/kintra/AnimationSet.h"

#include <algorithm>

#include "Runtime/Animation/kintra/BlendTree.h"
#include "Runtime/Animation/kintra/Clip.h"
#include "Runtime/Animation/kintra/ClipMuscle.h"
#include "Runtime/Animation/kintra/ControllerConstant.h"
#include "Runtime/Animation/kintra/MuscleClipSampling.h"
#include "Runtime/Animation/kintra/ValueArray.h"

namespace kintra
{
namespace animation
{
    namespace
    {
        constexpr size_t kSetAlignment = 4;

        // Visits the blend trees of each state in each layer's state machine and keeps the highest
        // count. Layers may share a machine, which then is simply visited again. The result is 0
        // when there are no blend trees.
        uint32_t LargestBlendCount(const ControllerConstant& controller)
        {
            uint32_t largest = 0;
            for (uint32_t l = 0; l < controller.m_LayerCount; ++l)
            {
                const LayerConstant* layer = controller.m_LayerArray[l].Get();
                // Such a layer has no machine to look up, and its index must not reach the array
                // access below.
                if (layer == nullptr || layer->m_StateMachineIndex == kNoStateMachine)
                    continue;
                const statemachine::StateMachineConstant* machine =
                    controller.m_StateMachineArray[layer->m_StateMachineIndex].Get();
                for (uint32_t s = 0; s < machine->m_StateConstantCount; ++s)
                {
                    const statemachine::StateConstant* state = machine->m_StateConstantArray[s].Get();
                    for (uint32_t t = 0; t < state->m_BlendTreeCount; ++t)
                        largest = std::max(largest, GetMaxBlendCount(state->m_BlendTreeConstantArray[t].Get()));
                }
            }
            return largest;
        }
    }

    AnimationSet* CreateAnimationSet(const ControllerConstant* controller, uint32_t clipCount,
        memory::Allocator& allocator)
    {
        AnimationSet* set = AllocateRecord<AnimationSet>(allocator, kSetAlignment);
        if (set == nullptr)
            return nullptr;
        set->m_LayerCount = controller->m_LayerCount;
        set->m_ClipCount = clipCount;
        set->m_ClipConstant = AllocateArray<AnimationSetClip>(allocator, clipCount, kSetAlignment);
        const ValueArrayConstant* parameters = controller->m_Values.Get();
        set->m_AdditionalCount = parameters != nullptr ? parameters->m_Count : 0;
        set->m_AdditionalIndexArray = AllocateArray<int32_t>(allocator, set->m_AdditionalCount, kSetAlignment);
        // 0 can be a real index, so entries without one need -1.
        if (set->m_AdditionalIndexArray != nullptr)
            std::fill_n(set->m_AdditionalIndexArray, set->m_AdditionalCount, -1);
        set->m_DynamicValuesMaskArray = AllocateArray<ValueArrayMask*>(allocator, set->m_LayerCount, kSetAlignment);
        // A null array is a failure only when its count is nonzero, so a controller without
        // parameters, or a set without clips, is still created.
        const bool failed = (clipCount != 0 && set->m_ClipConstant == nullptr) ||
            (set->m_AdditionalCount != 0 && set->m_AdditionalIndexArray == nullptr) ||
            (set->m_LayerCount != 0 && set->m_DynamicValuesMaskArray == nullptr);
        if (failed)
        {
            DestroyAnimationSet(set, allocator);
            return nullptr;
        }
        const uint32_t largest = LargestBlendCount(*controller);
        // A largest tree of 3 clips gives 6 slots; a count of 0 gives 2, the same as a count of 1.
        set->m_MaxBlendState = largest == 0 ? 2 : 2 * largest;
        return set;
    }

    void DestroyAnimationSet(AnimationSet* set, memory::Allocator& allocator)
    {
        if (set == nullptr)
            return;
        // Masks and index arrays are reachable only through the arrays that hold them, so they are
        // released first. The null checks matter for a set whose creation stopped halfway: its
        // counts are already set while an array may be missing.
        if (set->m_DynamicValuesMaskArray != nullptr)
            for (uint32_t l = 0; l < set->m_LayerCount; ++l)
                DestroyValueArrayMask(set->m_DynamicValuesMaskArray[l], allocator);
        if (set->m_ClipConstant != nullptr)
            for (uint32_t c = 0; c < set->m_ClipCount; ++c)
                for (int kind = 0; kind < kSetIndexKindCount; ++kind)
                    allocator.Deallocate(set->m_ClipConstant[c].IndexArray(kind));
        allocator.Deallocate(set->m_ClipConstant);
        allocator.Deallocate(set->m_AdditionalIndexArray);
        allocator.Deallocate(set->m_DynamicValuesMaskArray);
        DestroyValueArrayConstant(set->m_DynamicFullValuesConstant, allocator);
        allocator.Deallocate(set);
    }

    AnimationSetMemory* CreateAnimationSetMemory(const AnimationSet* set, bool skipConstantCurves,
        memory::Allocator& allocator)
    {
        AnimationSetMemory* memory = AllocateRecord<AnimationSetMemory>(allocator, kSetAlignment);
        if (memory == nullptr)
            return nullptr;
        // The count is stored before the cache array exists; the destroy function checks the array
        // for null before it uses the count.
        memory->m_ClipCount = set->m_ClipCount;
        memory->m_ClipMemory = AllocateArray<ClipMemory*>(allocator, set->m_ClipCount, kSetAlignment);
        if (set->m_ClipCount != 0 && memory->m_ClipMemory == nullptr)
        {
            DestroyAnimationSetMemory(memory, allocator);
            return nullptr;
        }
        uint32_t largest = 0;
        for (uint32_t c = 0; c < set->m_ClipCount; ++c)
        {
            const AnimationSetClip& entry = set->m_ClipConstant[c];
            // A runtime clip without curve record has nothing to cache.
            if (entry.m_Clip == nullptr || entry.m_Clip->m_Clip.Get() == nullptr)
                continue;
            // For a clip with 40 curves of which 25 are used, the cache is sized for 25 when
            // constant curves are skipped and for 40 otherwise. m_TotalUsedCurves must therefore
            // be set before this call.
            const uint32_t count = skipConstantCurves ? entry.m_TotalUsedCurves : GetClipCurveCount(entry.m_Clip);
            memory->m_ClipMemory[c] = CreateClipMemory(entry.m_Clip->m_Clip.Get(), count, allocator);
            if (memory->m_ClipMemory[c] == nullptr)
            {
                // Caches made so far are freed with the record; the entries not reached yet are
                // null, as are those of skipped clips.
                DestroyAnimationSetMemory(memory, allocator);
                return nullptr;
            }
            largest = std::max(largest, count);
        }
        // All clips share this one buffer, so it holds the curve values of one clip at a time.
        // Counts of 25 and 40 give a size of 40. With no usable clip it is still requested for 0
        // curves, and a null result fails the whole creation.
        memory->m_ClipOutput = CreateClipOutput(largest, allocator);
        if (memory->m_ClipOutput == nullptr)
        {
            DestroyAnimationSetMemory(memory, allocator);
            return nullptr;
        }
        return memory;
    }

    void DestroyAnimationSetMemory(AnimationSetMemory* memory, memory::Allocator& allocator)
    {
        if (memory == nullptr)
            return;
        if (memory->m_ClipMemory != nullptr)
            for (uint32_t c = 0; c < memory->m_ClipCount; ++c)
                DestroyClipMemory(memory->m_ClipMemory[c], allocator);
        allocator.Deallocate(memory->m_ClipMemory);
        DestroyClipOutput(memory->m_ClipOutput, allocator);
        allocator.Deallocate(memory);
    }
}
}

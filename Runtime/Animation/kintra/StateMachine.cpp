/*
 * Runs an animation state machine and builds and frees the records it needs. The constants
 * (states, transitions, blend trees) are read-only during evaluation, while StateMachineMemory
 * carries state indices, times and transition progress from one call to the next.
 * EvaluateStateMachine evaluates the current state, then takes a requested jump or searches for a
 * transition whose conditions pass, then evaluates the next state and the blend factor, and
 * finally makes the next state current once the transition is done. Both states share one
 * BlendTreeSet as scratch, so the clip results of the first are copied to its output before the
 * second overwrites them. State times are normalized: 1.0 is one full pass through the state.
 */
#include "Runtime/Animation/kintra/StateMachine.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Serialize/SerializationRenames.h"

namespace kintra
{
namespace statemachine
{
using namespace animation;

namespace
{
    // The index is not checked here, so it must be below m_StateConstantCount;
    // EvaluateStateMachine returns early for a machine without states for this reason.
    const StateConstant* State(const StateMachineConstant* machine, uint32_t index)
    {
        return machine->m_StateConstantArray[index].Get();
    }

    // Builds an array of links to objects the caller keeps owning; the destroy functions release
    // the array but not what it points at. Null means the allocation failed.
    template<typename T>
    OffsetPtr<T>* LinkArray(T* const* objects, uint32_t count, memory::Allocator& allocator)
    {
        OffsetPtr<T>* links = AllocateArray<OffsetPtr<T>>(allocator, count, 4);
        if (links == nullptr)
            return nullptr;
        for (uint32_t i = 0; i < count; ++i)
            links[i] = objects[i];
        return links;
    }

    // The value of a bool, int or float parameter slot; false when the slot lies past its array.
    bool ReadBool(const ValueArray* values, uint32_t slot, bool& value)
    {
        if (values == nullptr || slot >= values->m_BoolCount)
            return false;
        value = values->m_BoolValues[slot] != 0;
        return true;
    }

    // The int is returned as a float so that int and float parameters share the same threshold
    // comparisons.
    bool ReadInt(const ValueArray* values, uint32_t slot, float& value)
    {
        if (values == nullptr || slot >= values->m_IntCount)
            return false;
        value = float(values->m_IntValues[slot]);
        return true;
    }

    bool ReadFloat(const ValueArray* values, uint32_t slot, float& value)
    {
        if (values == nullptr || slot >= values->m_FloatCount)
            return false;
        value = values->m_FloatValues[slot];
        return true;
    }

    // A parameter that is missing from the table, or whose slot cannot be read, fails the
    // condition in every mode. IfNot therefore does not treat a missing bool as false and pass.
    bool TestParameter(const ConditionConstant* condition, const ConditionContext& context,
        const ValueArrayConstant* values)
    {
        const int32_t entry = FindValueIndex(values, condition->m_EventID);
        if (entry < 0)
            return false;
        const ValueConstant& parameter = values->m_ValueArray[entry];
        const float threshold = condition->m_EventThreshold;
        switch (condition->m_ConditionMode)
        {
            // Triggers are tested here too: their m_Index is used as a bool slot, and
            // ResetConsumedTriggers uses the same index for the reset flags.
            case kConditionModeIf:
            case kConditionModeIfNot:
            {
                bool value = false;
                if (!ReadBool(context.m_Values, parameter.m_Index, value))
                    return false;
                return condition->m_ConditionMode == kConditionModeIf ? value : !value;
            }
            case kConditionModeGreater:
            case kConditionModeLess:
            {
                float value = 0.0f;
                bool read = false;
                // m_Index counts within the array of the parameter's own type, so the type has to
                // choose the array. A type other than int or float leaves read false and the
                // condition fails.
                if (parameter.m_Type == kIntType)
                    read = ReadInt(context.m_Values, parameter.m_Index, value);
                else if (parameter.m_Type == kFloatType)
                    read = ReadFloat(context.m_Values, parameter.m_Index, value);
                if (!read)
                    return false;
                return condition->m_ConditionMode == kConditionModeGreater ? value > threshold : value < threshold;
            }
            case kConditionModeEquals:
            case kConditionModeNotEqual:
            {
                // The int values are read whatever the parameter's type; a slot past them fails.
                float value = 0.0f;
                if (!ReadInt(context.m_Values, parameter.m_Index, value))
                    return false;
                return condition->m_ConditionMode == kConditionModeEquals ? value == threshold : value != threshold;
            }
            default:
                return false;
        }
    }

    // Tells whether the state time crossed the exit time during this step, that is, whether the
    // exit time lies in the interval from previous (excluded) to time (included). The open lower
    // end keeps a step that starts exactly on the exit time from firing again. The remainder is
    // how far the time went past it, as a fraction of the state's duration.
    bool TestExitTime(const ConditionConstant* condition, const ConditionContext& context, float& remainder)
    {
        const float exitTime = condition->m_ExitTime;
        const float time = context.m_StateTime;
        const float previous = context.m_PreviousStateTime;
        // An exit time above 1 is compared with the unwrapped time, so it is met once, in a given
        // loop: 2.5 fires halfway through the third pass. An exit time up to 1 is compared with
        // the fraction and can fire in each loop.
        if (exitTime > 1.0f)
        {
            remainder = time - exitTime;
            return previous < exitTime && exitTime <= time;
        }
        const float fractionPrevious = std::fmod(previous, 1.0f);
        const float fraction = std::fmod(time, 1.0f);
        float fractionLooped = fraction;
        float fractionPreviousLooped = fractionPrevious;
        // The step wrapped past the end of a loop, so two shifted intervals are made. From 0.9 to
        // 1.1 the fractions are 0.9 and 0.1, which gives -0.1 to 0.1 for exit times just after the
        // wrap and 0.9 to 1.1 for those just before it. Without a wrap both tests below see the
        // same interval.
        if (fractionPrevious > fraction)
        {
            fractionLooped = fraction + 1.0f;
            fractionPreviousLooped = fractionPrevious - 1.0f;
        }
        // With the step from 0.9 to 1.1, an exit time of 0.05 passes here with a remainder of
        // 0.05.
        if (fractionPreviousLooped < exitTime && exitTime <= fraction)
        {
            remainder = fraction - exitTime;
            return true;
        }
        // With the same step, an exit time of 0.95 passes here with a remainder of 0.15. An exit
        // time of exactly 1.0 also passes here, since the wrapped fraction alone stays below 1.
        if (fractionPrevious < exitTime && exitTime <= fractionLooped)
        {
            remainder = fractionLooped - exitTime;
            return true;
        }
        // The remainder is written on failure as well, so it means something only together with a
        // true result.
        remainder = fraction - exitTime;
        return false;
    }

    // Only the counts are reset; the arrays behind them stay allocated and are refilled from index
    // 0.
    void ClearClipLists(StateOutput& output, uint32_t count)
    {
        for (uint32_t m = 0; m < count; ++m)
            output.m_MotionSetClipListArray[m].m_Count = 0;
    }

    bool HasClips(const StateOutput& output, uint32_t motionSet)
    {
        return output.m_MotionSetClipListArray[motionSet].m_Count > 0;
    }

    // Raises the reset flag of every trigger an If condition of the finished transition consumed.
    void ResetConsumedTriggers(const TransitionConstant* transition, StateMachineWorkspace* workspace)
    {
        if (transition == nullptr || workspace->m_TriggerResetArray == nullptr ||
            *workspace->m_TriggerResetArray == nullptr)
            return;
        // The flags are indexed by the parameter's slot, so the array must cover the slots of all
        // triggers. They are only raised here; lowering them is left to the owner of the array.
        bool* flags = *workspace->m_TriggerResetArray;
        for (uint32_t c = 0; c < transition->m_ConditionConstantCount; ++c)
        {
            const ConditionConstant* condition = transition->m_ConditionConstantArray[c].Get();
            // IfNot conditions are skipped because a trigger that was required to be unset has not
            // been used up.
            if (condition->m_ConditionMode != kConditionModeIf)
                continue;
            const int32_t entry = FindValueIndex(workspace->m_Values, condition->m_EventID);
            if (entry < 0)
                continue;
            const ValueConstant& parameter = workspace->m_Values->m_ValueArray[entry];
            if (parameter.m_Type == kTriggerType)
                flags[parameter.m_Index] = true;
        }
    }

    // Tries the candidates [0, end) of one pass in order; true when one started.
    bool SearchPass(const StateMachineInput* input, StateMachineMemory* memory,
        const ConditionContext& context, const ValueArrayConstant* values, const OffsetPtr<TransitionConstant>* transitions,
        uint32_t end, uint32_t idBase, bool wasInTransition, float& overshoot)
    {
        // Array order is priority: the first transition that passes wins and later ones are not
        // evaluated. The end limit is how the caller bars transitions of equal or lower priority
        // from interrupting a running one.
        for (uint32_t i = 0; i < end; ++i)
        {
            const TransitionConstant* transition = transitions[i].Get();
            const ConditionResult result = EvaluateConditions(transition, context, values);
            if (!result.m_Passed)
                continue;
            // The destination is compared with the current state even while a transition runs,
            // because the current state stays the source until that transition completes.
            if (!transition->m_CanTransitionToSelf && transition->m_DestinationState == memory->m_CurrentStateIndex)
                continue;
            memory->m_InTransition = true;
            memory->m_NextStateIndex = transition->m_DestinationState;
            // The base keeps the two arrays apart in one id: 0 is passed for the state's own
            // transitions and kAnyStateTransitionIdBase for the any-state ones.
            // GetTransitionConstant undoes this.
            memory->m_TransitionId = i + idBase;
            memory->m_TransitionDuration = transition->m_TransitionDuration;
            memory->m_TransitionOffset = transition->m_TransitionOffset;
            memory->m_TransitionTime = 0.0f;
            memory->m_InInterruptedTransition = wasInTransition;
            // Written only when a transition starts, so candidates that fail leave the caller's
            // value at 0.
            overshoot = result.m_ExitTimeRemainder;
            // Raising the flag with a state id of 0 tells EvaluateState, when it runs for the next
            // state, to take its start time from the info record instead of the stored previous
            // time.
            memory->m_ActiveGotoState = true;
            GotoStateInfo* info = input->m_GotoStateInfo;
            if (info != nullptr)
            {
                info->m_StateID = 0;
                info->m_NormalizedTime = transition->m_TransitionOffset;
                // The overshoot is a fraction of the current state's duration and is turned into
                // time here, because the next state may have another duration. An overshoot of 0.1
                // in a state lasting 2 gives 0.2, which is 0.05 of a next state lasting 4.
                info->m_TimeOffset = overshoot * memory->m_CurrentStateDuration;
            }
            return true;
        }
        return false;
    }
}

// An id may match either the path id or the name id. If several states match, the one with the
// lowest index is returned; -1 means there is none.
int32_t GetStateIndex(const StateMachineConstant* machine, uint32_t id)
{
    for (uint32_t i = 0; i < machine->m_StateConstantCount; ++i)
    {
        const StateConstant* state = State(machine, i);
        if (state->m_PathID == id || state->m_NameID == id)
            return int32_t(i);
    }
    return -1;
}

// Turns the id stored in the memory back into a transition. A jump has no transition constant and
// gives null. The id is not checked against the array sizes, and ids below the any-state base are
// relative to the given state, so it must be the state the transition started from.
const TransitionConstant* GetTransitionConstant(const StateMachineConstant* machine, const StateConstant* state,
    uint32_t transitionId)
{
    // Unsigned, so that no id reaches before the arrays.
    if (transitionId >= kGotoStateTransitionId)
        return nullptr;
    if (transitionId < kAnyStateTransitionIdBase)
        return state->m_TransitionConstantArray[transitionId].Get();
    return machine->m_AnyStateTransitionConstantArray[transitionId - kAnyStateTransitionIdBase].Get();
}

// Null means the state has no blend tree for this motion set. The index array has one entry per
// motion set, while the tree array holds just the trees that exist.
const BlendTreeConstant* GetBlendTreeConstant(const StateConstant* state, uint32_t motionSetIndex)
{
    const int32_t index = state->m_BlendTreeConstantIndexArray[motionSetIndex];
    return index == -1 ? nullptr : state->m_BlendTreeConstantArray[index].Get();
}

// Blend trees and transitions are linked, not copied, so they must outlive the state. A null entry
// in blendTrees is allowed and stands for a motion set without a tree. If any allocation fails,
// what was built is released and null is returned.
StateConstant* CreateStateConstant(TransitionConstant* const* transitions, uint32_t transitionCount, float speed,
    bool ikOnFeet, bool mirror, float cycleOffset, BlendTreeConstant* const* blendTrees, uint32_t motionSetCount,
    uint32_t nameID, uint32_t pathID, uint32_t tagID, bool loop, memory::Allocator& allocator)
{
    StateConstant* state = AllocateRecord<StateConstant>(allocator, 4);
    if (state == nullptr)
        return nullptr;
    state->m_Speed = speed;
    state->m_IKOnFeet = ikOnFeet;
    state->m_Mirror = mirror;
    state->m_CycleOffset = cycleOffset;
    state->m_NameID = nameID;
    state->m_PathID = pathID;
    state->m_TagID = tagID;
    state->m_Loop = loop;

    bool complete = true;
    state->m_TransitionConstantCount = transitionCount;
    if (transitionCount > 0)
    {
        state->m_TransitionConstantArray = LinkArray(transitions, transitionCount, allocator);
        complete = !state->m_TransitionConstantArray.IsNull();
    }

    // The trees are packed without gaps: for the input tree, null, tree the count is 2 and the
    // indices become 0, -1, 1.
    uint32_t treeCount = 0;
    for (uint32_t m = 0; m < motionSetCount; ++m)
        treeCount += blendTrees[m] != nullptr ? 1 : 0;
    // Set before the arrays are allocated, because DestroyStateConstant walks the leaf records by
    // this count when creation is abandoned halfway.
    state->m_MotionSetCount = motionSetCount;
    state->m_BlendTreeCount = treeCount;
    if (complete && motionSetCount > 0)
    {
        int32_t* indices = AllocateArray<int32_t>(allocator, motionSetCount, 4);
        LeafInfoConstant* leaves = AllocateArray<LeafInfoConstant>(allocator, motionSetCount, 4);
        OffsetPtr<BlendTreeConstant>* trees = AllocateArray<OffsetPtr<BlendTreeConstant>>(allocator, treeCount, 4);
        state->m_BlendTreeConstantIndexArray = indices;
        state->m_LeafInfoArray = leaves;
        state->m_BlendTreeConstantArray = trees;
        // With no trees at all the tree array may be null without this being a failure; the
        // indices are then all -1.
        complete = indices != nullptr && leaves != nullptr && (treeCount == 0 || trees != nullptr);
        int32_t running = 0;
        for (uint32_t m = 0; complete && m < motionSetCount; ++m)
        {
            BlendTreeConstant* tree = blendTrees[m];
            if (tree == nullptr)
            {
                indices[m] = -1;
                continue;
            }
            indices[m] = running;
            trees[running] = tree;
            ++running;
            const uint32_t leafCount = GetLeafCount(tree);
            if (leafCount == 0)
                continue;
            // The state keeps its own copy of the leaf clip ids. EvaluateStateBlendTrees searches
            // it to turn a clip id into a position in the clip table.
            uint32_t* ids = AllocateArray<uint32_t>(allocator, leafCount, 4);
            if (ids == nullptr)
            {
                complete = false;
                break;
            }
            GetLeafClipIDs(tree, ids);
            leaves[m].m_Count = leafCount;
            leaves[m].m_IDArray = ids;
        }
    }
    if (!complete)
    {
        // Motion sets that were not reached must still have a null id array at this point, since
        // the destroy function passes each one to the allocator.
        DestroyStateConstant(state, allocator);
        return nullptr;
    }
    return state;
}

// Releases the arrays the state owns, innermost first, since the id arrays are reached through the
// leaf records. The linked blend trees and transitions are left to their owner.
void DestroyStateConstant(StateConstant* state, memory::Allocator& allocator)
{
    if (state == nullptr)
        return;
    if (LeafInfoConstant* leaves = state->m_LeafInfoArray.Get())
    {
        for (uint32_t m = 0; m < state->m_MotionSetCount; ++m)
            allocator.Deallocate(leaves[m].m_IDArray.Get());
        allocator.Deallocate(leaves);
    }
    allocator.Deallocate(state->m_BlendTreeConstantArray.Get());
    allocator.Deallocate(state->m_BlendTreeConstantIndexArray.Get());
    allocator.Deallocate(state->m_TransitionConstantArray.Get());
    allocator.Deallocate(state);
}

// States and any-state transitions are linked and remain the caller's. The default state index is
// stored unchecked and later becomes the first current state.
StateMachineConstant* CreateStateMachineConstant(StateConstant* const* states, uint32_t stateCount,
    uint32_t defaultState, TransitionConstant* const* anyStateTransitions, uint32_t anyStateTransitionCount,
    uint32_t motionSetCount, memory::Allocator& allocator)
{
    StateMachineConstant* machine = AllocateRecord<StateMachineConstant>(allocator, 4);
    if (machine == nullptr)
        return nullptr;
    machine->m_DefaultState = defaultState;
    machine->m_MotionSetCount = motionSetCount;
    machine->m_StateConstantCount = stateCount;
    machine->m_AnyStateTransitionConstantCount = anyStateTransitionCount;
    bool complete = true;
    if (stateCount > 0)
    {
        machine->m_StateConstantArray = LinkArray(states, stateCount, allocator);
        complete = !machine->m_StateConstantArray.IsNull();
    }
    if (complete && anyStateTransitionCount > 0)
    {
        machine->m_AnyStateTransitionConstantArray = LinkArray(anyStateTransitions, anyStateTransitionCount, allocator);
        complete = !machine->m_AnyStateTransitionConstantArray.IsNull();
    }
    if (!complete)
    {
        DestroyStateMachineConstant(machine, allocator);
        return nullptr;
    }
    return machine;
}

// Frees the link arrays and the record; the states and transitions need their own destroy calls.
void DestroyStateMachineConstant(StateMachineConstant* machine, memory::Allocator& allocator)
{
    if (machine == nullptr)
        return;
    allocator.Deallocate(machine->m_AnyStateTransitionConstantArray.Get());
    allocator.Deallocate(machine->m_StateConstantArray.Get());
    allocator.Deallocate(machine);
}

// Makes one input, output and memory per motion set, for use as scratch by every state in turn.
// With no motion sets the result is a valid, empty set; null is returned only when an allocation
// fails.
BlendTreeSet* CreateBlendTreeSet(uint32_t motionSetCount, uint32_t nodeCount, uint32_t maxBlendedClips,
    memory::Allocator& allocator)
{
    BlendTreeSet* set = AllocateRecord<BlendTreeSet>(allocator, 4);
    if (set == nullptr || motionSetCount == 0)
        return set;
    set->m_InputArray = AllocateArray<BlendTreeInput*>(allocator, motionSetCount, 4);
    set->m_OutputArray = AllocateArray<BlendTreeOutput*>(allocator, motionSetCount, 4);
    set->m_MemoryArray = AllocateArray<BlendTreeMemory*>(allocator, motionSetCount, 4);
    bool complete = set->m_InputArray != nullptr && set->m_OutputArray != nullptr && set->m_MemoryArray != nullptr;
    if (complete)
    {
        // The count is raised only when all three pointer arrays exist, so DestroyBlendTreeSet
        // does not index a missing array. Entries after a failed one are expected to be null.
        set->m_Count = motionSetCount;
        for (uint32_t m = 0; m < motionSetCount && complete; ++m)
        {
            set->m_InputArray[m] = CreateBlendTreeInput(allocator);
            set->m_OutputArray[m] = CreateBlendTreeOutput(maxBlendedClips, allocator);
            set->m_MemoryArray[m] = CreateBlendTreeMemory(nodeCount, allocator);
            complete = set->m_InputArray[m] != nullptr && set->m_OutputArray[m] != nullptr &&
                set->m_MemoryArray[m] != nullptr;
        }
    }
    if (!complete)
    {
        DestroyBlendTreeSet(set, allocator);
        return nullptr;
    }
    return set;
}

void DestroyBlendTreeSet(BlendTreeSet* set, memory::Allocator& allocator)
{
    if (set == nullptr)
        return;
    for (uint32_t m = 0; m < set->m_Count; ++m)
    {
        DestroyBlendTreeInput(set->m_InputArray[m], allocator);
        DestroyBlendTreeOutput(set->m_OutputArray[m], allocator);
        DestroyBlendTreeMemory(set->m_MemoryArray[m], allocator);
    }
    allocator.Deallocate(set->m_MemoryArray);
    allocator.Deallocate(set->m_OutputArray);
    allocator.Deallocate(set->m_InputArray);
    allocator.Deallocate(set);
}

// The memory starts in the default state and belongs to one running instance, while the machine
// constant can serve several.
StateMachineMemory* CreateStateMachineMemory(const StateMachineConstant* machine, memory::Allocator& allocator)
{
    StateMachineMemory* memory = AllocateRecord<StateMachineMemory>(allocator, 4);
    if (memory == nullptr)
        return nullptr;
    memory->m_CurrentStateIndex = machine->m_DefaultState;
    memory->m_MotionSetCount = machine->m_MotionSetCount;
    if (machine->m_MotionSetCount > 0)
    {
        // Not cleared: the first evaluation fills it.
        float* weights = static_cast<float*>(allocator.Allocate(sizeof(float) * machine->m_MotionSetCount, 4));
        if (weights == nullptr)
        {
            allocator.Deallocate(memory);
            return nullptr;
        }
        memory->m_MotionSetAutoWeightArray = weights;
    }
    return memory;
}

void DestroyStateMachineMemory(StateMachineMemory* memory, memory::Allocator& allocator)
{
    if (memory == nullptr)
        return;
    allocator.Deallocate(memory->m_MotionSetAutoWeightArray.Get());
    allocator.Deallocate(memory);
}

// The values table and the trigger reset array are not filled in here and not released by
// DestroyStateMachineWorkspace, but evaluation reads both from the workspace.
StateMachineWorkspace* CreateStateMachineWorkspace(const StateMachineConstant* machine, uint32_t maxBlendedClips,
    memory::Allocator& allocator)
{
    // The scratch memory is sized for the largest tree of any state, so that one set fits
    // whichever state is evaluated. Trees of 3, 8 and 5 nodes give 8.
    uint32_t nodeCount = 0;
    for (uint32_t s = 0; s < machine->m_StateConstantCount; ++s)
    {
        const StateConstant* state = State(machine, s);
        for (uint32_t t = 0; t < state->m_BlendTreeCount; ++t)
            nodeCount = std::max(nodeCount, state->m_BlendTreeConstantArray[t]->m_NodeCount);
    }
    StateMachineWorkspace* workspace = AllocateRecord<StateMachineWorkspace>(allocator, 4);
    if (workspace == nullptr)
        return nullptr;
    workspace->m_BlendTreeSet = CreateBlendTreeSet(machine->m_MotionSetCount, nodeCount, maxBlendedClips, allocator);
    if (workspace->m_BlendTreeSet == nullptr)
    {
        allocator.Deallocate(workspace);
        return nullptr;
    }
    return workspace;
}

void DestroyStateMachineWorkspace(StateMachineWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    DestroyBlendTreeSet(workspace->m_BlendTreeSet, allocator);
    allocator.Deallocate(workspace);
}

namespace
{
    // Handles partly built lists: a missing list array ends the call early, and arrays that were
    // not created are passed on as null.
    void DestroyClipLists(StateOutput& output, uint32_t count, memory::Allocator& allocator)
    {
        if (output.m_MotionSetClipListArray == nullptr)
            return;
        for (uint32_t m = 0; m < count; ++m)
        {
            MotionSetClipList& list = output.m_MotionSetClipListArray[m];
            allocator.Deallocate(list.m_CycleOffsetArray);
            allocator.Deallocate(list.m_MirrorArray);
            allocator.Deallocate(list.m_ReverseArray);
            allocator.Deallocate(list.m_WeightArray);
            allocator.Deallocate(list.m_ClipIndexArray);
        }
        allocator.Deallocate(output.m_MotionSetClipListArray);
        output.m_MotionSetClipListArray = nullptr;
    }

    // On failure it leaves what was already allocated in place; CreateStateMachineOutput then
    // cleans up through its destroy function. With a capacity of 0 the list records exist but hold
    // no arrays.
    bool CreateClipLists(StateOutput& output, uint32_t count, uint32_t capacity, memory::Allocator& allocator)
    {
        if (count == 0)
            return true;
        output.m_MotionSetClipListArray = AllocateArray<MotionSetClipList>(allocator, count, 4);
        if (output.m_MotionSetClipListArray == nullptr)
            return false;
        if (capacity == 0)
            return true;
        for (uint32_t m = 0; m < count; ++m)
        {
            MotionSetClipList& list = output.m_MotionSetClipListArray[m];
            list.m_ClipIndexArray = AllocateArray<int32_t>(allocator, capacity, 4);
            list.m_WeightArray = AllocateArray<float>(allocator, capacity, 4);
            list.m_ReverseArray = AllocateArray<bool>(allocator, capacity, 1);
            list.m_MirrorArray = AllocateArray<bool>(allocator, capacity, 1);
            list.m_CycleOffsetArray = AllocateArray<float>(allocator, capacity, 4);
            if (list.m_ClipIndexArray == nullptr || list.m_WeightArray == nullptr || list.m_ReverseArray == nullptr ||
                list.m_MirrorArray == nullptr || list.m_CycleOffsetArray == nullptr)
                return false;
        }
        return true;
    }
}

// The capacity applies to each motion set of each state. EvaluateStateBlendTrees appends without
// comparing against it, so it must be at least the number of clips a tree can output.
StateMachineOutput* CreateStateMachineOutput(const StateMachineConstant* machine, uint32_t clipCapacity,
    memory::Allocator& allocator)
{
    StateMachineOutput* output = AllocateRecord<StateMachineOutput>(allocator, 4);
    if (output == nullptr)
        return nullptr;
    // Must be set before the lists are created, since the destroy function uses it to walk them
    // after a failure.
    output->m_MotionSetCount = machine->m_MotionSetCount;
    if (!CreateClipLists(output->m_CurrentState, machine->m_MotionSetCount, clipCapacity, allocator) ||
        !CreateClipLists(output->m_NextState, machine->m_MotionSetCount, clipCapacity, allocator))
    {
        DestroyStateMachineOutput(output, allocator);
        return nullptr;
    }
    return output;
}

void DestroyStateMachineOutput(StateMachineOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    DestroyClipLists(output->m_CurrentState, output->m_MotionSetCount, allocator);
    DestroyClipLists(output->m_NextState, output->m_MotionSetCount, allocator);
    allocator.Deallocate(output);
}

// Registers a conversion from m_ID to m_PathID. The names are plain strings, so a renamed field
// has to be changed here by hand.
void RegisterStateConstantConversions()
{
    RegisterAllowNameConversion("StateConstant", "m_ID", "m_PathID");
}

// All conditions must pass, and testing stops at the first that fails. A transition without
// conditions does not pass. With several exit time conditions the remainder is that of the last
// one tested.
ConditionResult EvaluateConditions(const TransitionConstant* transition, const ConditionContext& context,
    const ValueArrayConstant* values)
{
    ConditionResult result;
    result.m_Passed = transition->m_ConditionConstantCount > 0;
    for (uint32_t c = 0; c < transition->m_ConditionConstantCount; ++c)
    {
        const ConditionConstant* condition = transition->m_ConditionConstantArray[c].Get();
        // Cleared for each condition so that an unknown mode fails instead of inheriting the
        // previous condition's pass.
        result.m_Passed = false;
        switch (condition->m_ConditionMode)
        {
            case kConditionModeExitTime:
                result.m_Passed = TestExitTime(condition, context, result.m_ExitTimeRemainder);
                break;
            case kConditionModeIf:
            case kConditionModeIfNot:
            case kConditionModeGreater:
            case kConditionModeLess:
            case kConditionModeEquals:
            case kConditionModeNotEqual:
                result.m_Passed = TestParameter(condition, context, values);
                break;
            default:
                break;
        }
        if (!result.m_Passed)
            break;
    }
    return result;
}

// Evaluates the state's tree for each motion set, appends the resulting clips to the output lists
// and returns the blended length before the state's speed is applied. The lists must have been
// cleared, because entries are added at m_Count.
float EvaluateStateBlendTrees(const StateConstant* state, StateOutput* output, BlendTreeSet* blendTreeSet,
    const ValueArrayConstant* values, const StateMachineInput* input, float weightFactor,
    const ControllerClip* clipTable)
{
    const float* timingWeights = input->m_MotionSetTimingWeightArray;
    const bool stateReversed = state->m_Speed < 0.0f;
    float sum = 0.0f;
    for (uint32_t m = 0; m < state->m_MotionSetCount; ++m)
    {
        const BlendTreeConstant* tree = GetBlendTreeConstant(state, m);
        if (tree == nullptr)
            continue;
        BlendTreeInput* treeInput = blendTreeSet->m_InputArray[m];
        BlendTreeOutput* treeOutput = blendTreeSet->m_OutputArray[m];
        treeInput->m_ValuesConstant = values;
        treeInput->m_Values = input->m_Values;
        const LeafInfoConstant& leaves = state->m_LeafInfoArray[m];
        EvaluateBlendTree(tree, treeInput, treeOutput, blendTreeSet->m_MemoryArray[m], clipTable, leaves.m_IndexOffset);

        MotionSetClipList& list = output->m_MotionSetClipListArray[m];
        uint32_t search = 0;
        for (uint32_t e = 0; e < treeOutput->m_MaxBlendedClip; ++e)
        {
            const BlendTreeOutputEntry& entry = treeOutput->m_OutputBlendArray[e];
            // A clip id of -1 marks the end of the used entries.
            if (entry.m_ClipID == -1)
                break;
            const uint32_t p = list.m_Count;
            // The row is filled before the clip is looked up, which is harmless because a row
            // counts only once m_Count is raised below.
            list.m_WeightArray[p] = entry.m_BlendValue * weightFactor;
            // Two reversals cancel out: a reversed clip in a state with negative speed plays
            // forward. Mirroring combines in the same way.
            list.m_ReverseArray[p] = entry.m_Reverse != stateReversed;
            list.m_MirrorArray[p] = state->m_Mirror != entry.m_Mirror;
            list.m_CycleOffsetArray[p] = entry.m_CycleOffset + state->m_CycleOffset;
            // Entries arrive in leaf order: one forward scan over the leaf ids.
            while (search < leaves.m_Count && leaves.m_IDArray[search] != uint32_t(entry.m_ClipID))
                ++search;
            // A clip id that is not found ends this motion set's list, as the forward scan has no
            // leaves left for later entries either.
            if (search == leaves.m_Count)
                break;
            // The leaf's position is added to the motion set's offset: offset 10 and the third
            // leaf give 12.
            list.m_ClipIndexArray[p] = int32_t(leaves.m_IndexOffset + search);
            ++list.m_Count;
            // Moving past the matched leaf lets a clip that is used twice map to two leaves. With
            // leaf ids 7, 9, 7 the entries 7 and 7 become positions 0 and 2.
            ++search;
        }

        // Later motion sets take their share of the length first, and earlier ones get what is
        // left. With timing weights 1 and 0.25 and durations 2 and 4, the first set contributes
        // 0.75 * 1 * 2 = 1.5 and the second 0.25 * 4 = 1, so the length is 2.5. Motion sets
        // without a tree take no share.
        float factor = 1.0f;
        for (uint32_t g = state->m_MotionSetCount - 1; g > m; --g)
        {
            if (GetBlendTreeConstant(state, g) != nullptr)
                factor -= factor * timingWeights[g];
        }
        sum += factor * timingWeights[m] * treeOutput->m_Duration;
    }
    return sum;
}

// Evaluates one state, advances its time and stores the new time and duration in the current or
// next fields of the memory, as isCurrent says. The returned duration uses the absolute speed, as
// the sign has already gone into the reverse flags: length 2 at speed -0.5 lasts 4.
void EvaluateState(const ValueArrayConstant* values, const StateConstant* state, const StateMachineInput* input,
    StateMachineMemory* memory, float& duration, StateOutput* output, BlendTreeSet* blendTreeSet, bool isCurrent,
    const ControllerClip* clipTable)
{
    ClearClipLists(*output, state->m_MotionSetCount);
    output->m_IKOnFeet = state->m_IKOnFeet;

    const float length = EvaluateStateBlendTrees(state, output, blendTreeSet, values, input, 1.0f, clipTable);
    // No length gives no duration whatever the speed (0 / 0 included).
    duration = length == 0.0f ? 0.0f : length / std::fabs(state->m_Speed);
    // A state without a duration advances as if it lasted 1, which avoids a division by zero and
    // still lets exit times be reached.
    const float d = duration != 0.0f ? duration : 1.0f;
    const float advance = input->m_DeltaTime / d;

    GotoStateInfo* info = input->m_GotoStateInfo;
    // A state id of 0 means no jump, just a new time for the state being evaluated. A request
    // pending before the frame is taken by the current state, which is evaluated first; one raised
    // by SearchPass is taken by the next state. Clearing the flag applies it once.
    if (memory->m_ActiveGotoState && info != nullptr && info->m_StateID == 0)
    {
        output->m_StateTime = info->m_NormalizedTime + info->m_TimeOffset / d;
        // Puts the previous time one step back, so that exit time tests see an interval of normal
        // length instead of the distance of the time change.
        output->m_PreviousStateTime = output->m_StateTime - advance;
        memory->m_ActiveGotoState = false;
        info->m_TimeOffset = 0.0f;
    }
    else
    {
        const float previous = isCurrent ? memory->m_CurrentStatePreviousTime : memory->m_NextStatePreviousTime;
        output->m_StateTime = previous + advance;
        output->m_PreviousStateTime = previous;
    }

    if (isCurrent)
    {
        memory->m_CurrentStatePreviousTime = output->m_StateTime;
        memory->m_CurrentStateDuration = duration;
    }
    else
    {
        memory->m_NextStatePreviousTime = output->m_StateTime;
        memory->m_NextStateDuration = duration;
    }
}

// Advances the machine by one step. The current state has to be evaluated first, because the
// transition search needs its times and duration. Output for the next state is produced only while
// a transition runs.
void EvaluateStateMachine(const StateMachineConstant* machine, const StateMachineInput* input,
    StateMachineOutput* output, StateMachineMemory* memory, StateMachineWorkspace* workspace,
    const ControllerClip* clipTable)
{
    const uint32_t motionSets = machine->m_MotionSetCount;
    float* autoWeights = memory->m_MotionSetAutoWeightArray.Get();
    output->m_BlendFactor = 0.0f;
    ClearClipLists(output->m_CurrentState, motionSets);
    ClearClipLists(output->m_NextState, motionSets);

    if (machine->m_StateConstantCount == 0)
    {
        // The weights are not cleared when allocated, so they have to be written on this path too.
        for (uint32_t m = 0; m < motionSets; ++m)
            autoWeights[m] = 0.0f;
        return;
    }

    const ValueArrayConstant* values = workspace->m_Values;
    BlendTreeSet* blendTreeSet = workspace->m_BlendTreeSet;
    const StateConstant* current = State(machine, memory->m_CurrentStateIndex);
    float currentDuration = 0.0f;
    EvaluateState(values, current, input, memory, currentDuration, &output->m_CurrentState, blendTreeSet, true,
        clipTable);

    // Read before a jump or search can change the memory: both fields describe the transition that
    // was running when the call began, and the new transition records it as interrupted.
    const bool wasInTransition = memory->m_InTransition;
    const TransitionConstant* running =
        wasInTransition ? GetTransitionConstant(machine, current, memory->m_TransitionId) : nullptr;

    // A motion set counts fully if the current state has clips for it. These values stand when no
    // transition is running; otherwise they are adjusted after the next state is evaluated.
    for (uint32_t m = 0; m < motionSets; ++m)
        autoWeights[m] = HasClips(output->m_CurrentState, m) ? 1.0f : 0.0f;

    float overshoot = 0.0f;
    bool jumped = false;
    GotoStateInfo* info = input->m_GotoStateInfo;
    // The flag can still be set here for a request with a nonzero id, because EvaluateState takes
    // only those with id 0. A jump takes precedence over all transitions, atomic ones included.
    if (memory->m_ActiveGotoState && info != nullptr)
    {
        const int32_t target = GetStateIndex(machine, info->m_StateID);
        if (target >= 0)
        {
            memory->m_ActiveGotoState = false;
            memory->m_InTransition = true;
            memory->m_NextStateIndex = uint32_t(target);
            memory->m_TransitionId = kGotoStateTransitionId;
            memory->m_TransitionDuration = info->m_TransitionDuration;
            memory->m_TransitionOffset = info->m_NormalizedTime;
            memory->m_TransitionTime = info->m_TransitionTime;
            // EvaluateState will add this frame's step to this time, since the flag is already
            // cleared and it reads the stored previous time.
            memory->m_NextStatePreviousTime = info->m_TransitionTime + info->m_NormalizedTime;
            memory->m_InInterruptedTransition = wasInTransition;
            jumped = true;
        }
    }

    // A running jump cannot be interrupted by a transition; its id blocks the search until
    // completion resets the id.
    if (!jumped && memory->m_TransitionId != kGotoStateTransitionId)
    {
        uint32_t anyStateEnd = machine->m_AnyStateTransitionConstantCount;
        uint32_t stateEnd = current->m_TransitionConstantCount;
        if (memory->m_InTransition)
        {
            const uint32_t id = memory->m_TransitionId;
            // While a transition runs, only those of higher priority may replace it, and none if
            // it is atomic. If the state's transition 2 runs, all any-state transitions and the
            // state's own 0 and 1 are candidates. If any-state transition 1 runs, just any-state
            // transition 0 is.
            if (running != nullptr && running->m_Atomic)
            {
                anyStateEnd = 0;
                stateEnd = 0;
            }
            else if (id < kAnyStateTransitionIdBase)
                stateEnd = std::min(stateEnd, id);
            else
            {
                anyStateEnd = std::min(anyStateEnd, id - kAnyStateTransitionIdBase);
                stateEnd = 0;
            }
        }
        // Exit times are measured on the current state, also when the search would interrupt a
        // transition that is already blending to another state.
        ConditionContext context;
        context.m_Values = input->m_Values;
        context.m_StateTime = output->m_CurrentState.m_StateTime;
        context.m_PreviousStateTime = output->m_CurrentState.m_PreviousStateTime;
        // Any-state transitions come first, and the state's own are searched only if none of them
        // started.
        if (!SearchPass(input, memory, context, values, machine->m_AnyStateTransitionConstantArray.Get(),
                anyStateEnd, kAnyStateTransitionIdBase, wasInTransition, overshoot))
            SearchPass(input, memory, context, values, current->m_TransitionConstantArray.Get(), stateEnd, 0,
                wasInTransition, overshoot);
    }

    if (!memory->m_InTransition)
        return;

    // A transition of zero duration finishes within this call.
    float step = 1.0f;
    if (memory->m_TransitionDuration != 0.0f)
    {
        const float d = currentDuration != 0.0f ? currentDuration : 1.0f;
        // The transition duration is a fraction of the current state's duration. A transition
        // starting now has the part of the step before the exit time taken off. With a delta time
        // of 0.1, state duration 2, overshoot 0.02 and transition duration 0.25, the step is (0.05
        // - 0.02) / 0.25 = 0.12.
        step = (input->m_DeltaTime / d - overshoot) / memory->m_TransitionDuration;
    }
    memory->m_TransitionTime += step;
    // Only the output is clamped; the unclamped time in the memory decides below whether the
    // transition is done.
    output->m_BlendFactor = std::min(1.0f, std::max(0.0f, memory->m_TransitionTime));

    const StateConstant* next = State(machine, memory->m_NextStateIndex);
    float nextDuration = 0.0f;
    EvaluateState(values, next, input, memory, nextDuration, &output->m_NextState, blendTreeSet, false, clipTable);

    // A motion set with clips on one side only fades with the transition. With clips on both sides
    // it keeps weight 1, and with none it keeps 0. At a blend factor of 0.3, a set used only by
    // the next state gets 0.3 and one used only by the current state gets 0.7.
    for (uint32_t m = 0; m < motionSets; ++m)
    {
        const bool currentHas = HasClips(output->m_CurrentState, m);
        const bool nextHas = HasClips(output->m_NextState, m);
        if (!currentHas && nextHas)
            autoWeights[m] = output->m_BlendFactor;
        else if (currentHas && !nextHas)
            autoWeights[m] = 1.0f - output->m_BlendFactor;
    }

    if (memory->m_TransitionTime >= 1.0f)
    {
        // Must come before the resets, because it needs the transition id and the state the
        // transition started from. Triggers are flagged only on completion, so a transition that
        // was interrupted does not flag its own.
        ResetConsumedTriggers(GetTransitionConstant(machine, current, memory->m_TransitionId), workspace);
        memory->m_InTransition = false;
        memory->m_TransitionTime = 0.0f;
        memory->m_TransitionId = 0;
        memory->m_TransitionDuration = 0.0f;
        memory->m_TransitionOffset = 0.0f;
        memory->m_InInterruptedTransition = false;
        // The next state's time and duration move along with its index, so the following call
        // continues where this one stopped. The output still shows the finished pair with a blend
        // factor of 1; the new state appears as the current one from the next call on.
        memory->m_CurrentStateIndex = memory->m_NextStateIndex;
        memory->m_CurrentStatePreviousTime = memory->m_NextStatePreviousTime;
        memory->m_CurrentStateDuration = memory->m_NextStateDuration;
        output->m_BlendFactor = 1.0f;
    }
}
}
}

/*
 * Builds, frees and checks the controller record. CreateControllerConstant links the caller's
 * layers and state machines through newly allocated pointer arrays, then writes leaf offsets into
 * the machines' states; DestroyControllerConstant releases just those allocations.
 * IsControllerConstantIntact descends from machines to states to transitions and blend trees, then
 * looks at layers and parameters, and stops at the first failure. Its helpers test links before
 * following them and ranges before indexing with them, so the order of their tests matters.
 */
#include "Runtime/Animation/kintra/ControllerConstant.h"

namespace kintra
{
namespace animation
{
namespace
{
    using statemachine::LeafInfoConstant;
    using statemachine::StateConstant;
    using statemachine::StateMachineConstant;
    using statemachine::TransitionConstant;

    // Null means either an empty array or no memory. Just the second sets failed, and nothing here
    // clears it, so a caller can link several arrays and test the flag once.
    template<class T>
    OffsetPtr<T>* LinkArray(T* const* records, uint32_t count, memory::Allocator& allocator, bool& failed)
    {
        if (count == 0)
            return nullptr;
        OffsetPtr<T>* links = AllocateArray<OffsetPtr<T>>(allocator, count, 4);
        if (links == nullptr)
        {
            failed = true;
            return nullptr;
        }
        for (uint32_t i = 0; i < count; ++i)
            links[i] = records[i];
        return links;
    }

    // Pointer arrays whose every entry is set.
    template<class T>
    bool LinksSet(const OffsetPtr<OffsetPtr<T>>& links, uint32_t count)
    {
        // An empty array may have a null link, which is what LinkArray returns for a count of 0.
        if (count == 0)
            return true;
        if (links.IsNull())
            return false;
        for (uint32_t i = 0; i < count; ++i)
        {
            if (links[i].IsNull())
                return false;
        }
        return true;
    }

    // stateCount is that of the machine owning the transition, for a state's own transitions and
    // for any-state ones. Of the conditions, the links are tested but not the contents.
    bool TransitionIntact(const TransitionConstant& transition, uint32_t stateCount)
    {
        return transition.m_DestinationState < stateCount &&
            LinksSet(transition.m_ConditionConstantArray, transition.m_ConditionConstantCount);
    }

    bool BlendDataSized(const BlendTreeNodeConstant& node)
    {
        const uint32_t n = node.m_ChildCount;
        if (node.m_BlendType == kSimple1D)
        {
            const Blend1dDataConstant* data = node.m_Blend1dData.Get();
            // A childless 1D node passes with or without data.
            if (n == 0)
                return true;
            return data != nullptr && data->m_ChildCount == n && !data->m_ChildThresholdArray.IsNull();
        }
        if (node.m_BlendType > kFreeformCartesian2D)
            return n == 0;
        const Blend2dDataConstant* data = node.m_Blend2dData.Get();
        if (data == nullptr)
            return n == 0;
        // Widened before multiplying: 65536 children make 4294967296 pairs, which would wrap to 0
        // in 32 bits and match an empty pair array.
        const uint64_t pairs = uint64_t(n) * n;
        if (data->m_ChildCount != n || data->m_ChildMagnitudeCount != n || data->m_ChildPairVectorCount != pairs ||
            data->m_ChildPairAvgMagInvCount != pairs || data->m_ChildNeighborListCount != n)
            return false;
        if (n != 0 && (data->m_ChildPositionArray.IsNull() || data->m_ChildMagnitudeArray.IsNull() ||
            data->m_ChildPairVectorArray.IsNull() || data->m_ChildPairAvgMagInvArray.IsNull() ||
            data->m_ChildNeighborListArray.IsNull()))
            return false;
        // With no children the count test above has already forced this list count to 0, so the
        // untested array link is not followed.
        for (uint32_t i = 0; i < data->m_ChildNeighborListCount; ++i)
        {
            const MotionNeighborList& list = data->m_ChildNeighborListArray[i];
            if (list.m_Count != 0 && list.m_NeighborArray.IsNull())
                return false;
            for (uint32_t k = 0; k < list.m_Count; ++k)
            {
                if (list.m_NeighborArray[k] >= n)
                    return false;
            }
        }
        return true;
    }

    bool BlendTreeIntact(const BlendTreeConstant& tree)
    {
        if (!LinksSet(tree.m_NodeArray, tree.m_NodeCount))
            return false;
        for (uint32_t n = 0; n < tree.m_NodeCount; ++n)
        {
            const BlendTreeNodeConstant& node = *tree.m_NodeArray[n];
            if (node.m_ChildCount != 0 && node.m_ChildIndices.IsNull())
                return false;
            // Distinct children after the node: no more of them than nodes follow it.
            if (node.m_ChildCount > tree.m_NodeCount - n - 1)
                return false;
            for (uint32_t c = 0; c < node.m_ChildCount; ++c)
            {
                const uint32_t child = node.m_ChildIndices[c];
                // Indices strictly grow from parent to child, so a descent through the children
                // cannot loop and ends at the last node at the latest. In a tree of 5 nodes, node
                // 2 can have only 3 and 4 as children.
                if (child <= n || child >= tree.m_NodeCount)
                    return false;
            }
            if (!BlendDataSized(node))
                return false;
        }
        return true;
    }

    bool StateIntact(const StateConstant& state, uint32_t stateCount, uint32_t motionSetCount, uint32_t clipCount)
    {
        if (!LinksSet(state.m_TransitionConstantArray, state.m_TransitionConstantCount) ||
            !LinksSet(state.m_BlendTreeConstantArray, state.m_BlendTreeCount))
            return false;
        for (uint32_t t = 0; t < state.m_TransitionConstantCount; ++t)
        {
            if (!TransitionIntact(*state.m_TransitionConstantArray[t], stateCount))
                return false;
        }
        // Layers check their motion set index against the machine's count alone, so each state
        // must have exactly that many entries for the index to fit its arrays too.
        if (state.m_MotionSetCount != motionSetCount)
            return false;
        if (motionSetCount != 0 && (state.m_BlendTreeConstantIndexArray.IsNull() || state.m_LeafInfoArray.IsNull()))
            return false;
        // The trees are checked before the motion sets because GetLeafCount below is given one of
        // them.
        for (uint32_t b = 0; b < state.m_BlendTreeCount; ++b)
        {
            if (!BlendTreeIntact(*state.m_BlendTreeConstantArray[b]))
                return false;
        }
        for (uint32_t m = 0; m < motionSetCount; ++m)
        {
            const int32_t index = state.m_BlendTreeConstantIndexArray[m];
            const LeafInfoConstant& leaves = state.m_LeafInfoArray[m];
            if (leaves.m_Count != 0 && leaves.m_IDArray.IsNull())
                return false;
            // The 64-bit sum keeps a large offset from wrapping: 0xFFFFFFFF + 1 would be 0 in 32
            // bits and pass. The range is tested even for a motion set without a tree.
            if (uint64_t(leaves.m_IndexOffset) + leaves.m_Count > clipCount)
                return false;
            if (index == -1)
                continue;
            // The sign is tested before the cast, leaving -1 as the one accepted negative index.
            if (index < 0 || uint32_t(index) >= state.m_BlendTreeCount)
                return false;
            // The tree's leaves read the clip table from the leaf offset on.
            if (GetLeafCount(state.m_BlendTreeConstantArray[uint32_t(index)].Get()) > leaves.m_Count)
                return false;
        }
        return true;
    }

    bool StateMachineIntact(const StateMachineConstant& machine, uint32_t clipCount)
    {
        const uint32_t states = machine.m_StateConstantCount;
        if (!LinksSet(machine.m_StateConstantArray, states) ||
            !LinksSet(machine.m_AnyStateTransitionConstantArray, machine.m_AnyStateTransitionConstantCount))
            return false;
        // This also rejects a machine without states, since 0 >= 0 holds for a default state of 0.
        if (machine.m_DefaultState >= states)
            return false;
        for (uint32_t t = 0; t < machine.m_AnyStateTransitionConstantCount; ++t)
        {
            if (!TransitionIntact(*machine.m_AnyStateTransitionConstantArray[t], states))
                return false;
        }
        for (uint32_t s = 0; s < states; ++s)
        {
            if (!StateIntact(*machine.m_StateConstantArray[s], states, machine.m_MotionSetCount, clipCount))
                return false;
        }
        return true;
    }

    // The slot count of each storage class: bools (and triggers), ints, floats, positions,
    // quaternions, scales; -1 for a type without storage.
    int StorageClass(uint32_t type)
    {
        switch (type)
        {
            case kBoolType:
            case kTriggerType: return 0;
            case kIntType: return 1;
            case kFloatType: return 2;
            case kPositionType: return 3;
            case kQuaternionType: return 4;
            case kScaleType: return 5;
            default: return -1;
        }
    }

    bool ValuesIntact(const ValueArrayConstant* values)
    {
        if (values == nullptr)
            return true;
        if (values->m_Count != 0 && values->m_ValueArray.IsNull())
            return false;
        // The slot limits are known only after the whole array is counted, hence two passes. For a
        // float, a bool and a float, the float class has 2 slots and the bool class 1, so a
        // float's m_Index may be 0 or 1 and the bool's only 0. Types without storage are skipped
        // in both passes.
        uint32_t slots[6] = {};
        for (uint32_t i = 0; i < values->m_Count; ++i)
        {
            const int storage = StorageClass(values->m_ValueArray[i].m_Type);
            if (storage >= 0)
                ++slots[storage];
        }
        for (uint32_t i = 0; i < values->m_Count; ++i)
        {
            const ValueConstant& value = values->m_ValueArray[i];
            const int storage = StorageClass(value.m_Type);
            if (storage >= 0 && value.m_Index >= slots[storage])
                return false;
        }
        return true;
    }

    // A controller without default values passes; otherwise each storage class with a nonzero
    // count needs its array.
    bool DefaultValuesIntact(const ValueArray* values)
    {
        if (values == nullptr)
            return true;
        return (values->m_BoolCount == 0 || !values->m_BoolValues.IsNull()) &&
            (values->m_IntCount == 0 || !values->m_IntValues.IsNull()) &&
            (values->m_FloatCount == 0 || !values->m_FloatValues.IsNull()) &&
            (values->m_PositionCount == 0 || !values->m_PositionValues.IsNull()) &&
            (values->m_QuaternionCount == 0 || !values->m_QuaternionValues.IsNull()) &&
            (values->m_ScaleCount == 0 || !values->m_ScaleValues.IsNull());
    }
}

using statemachine::LeafInfoConstant;
using statemachine::StateConstant;
using statemachine::StateMachineConstant;

ControllerConstant* CreateControllerConstant(uint32_t layerCount, LayerConstant* const* layers,
    uint32_t stateMachineCount, StateMachineConstant* const* stateMachines, ValueArrayConstant* values,
    ValueArray* defaultValues, memory::Allocator& allocator)
{
    ControllerConstant* constant = AllocateRecord<ControllerConstant>(allocator, 4);
    if (constant == nullptr)
        return nullptr;
    bool failed = false;
    constant->m_LayerArray = LinkArray(layers, layerCount, allocator, failed);
    constant->m_StateMachineArray = LinkArray(stateMachines, stateMachineCount, allocator, failed);
    // One array may have been linked before the other failed, so the record is released together
    // with whatever it already holds. The caller's layers and machines are untouched at this
    // point.
    if (failed)
    {
        DestroyControllerConstant(constant, allocator);
        return nullptr;
    }
    constant->m_LayerCount = layerCount;
    constant->m_StateMachineCount = stateMachineCount;
    constant->m_Values = values;
    constant->m_DefaultValues = defaultValues;

    for (uint32_t l = 0; l < layerCount; ++l)
    {
        const LayerConstant& layer = *layers[l];
        if (layer.m_StateMachineIndex == kNoStateMachine || layer.m_StateMachineIndex >= stateMachineCount)
            continue;
        const StateMachineConstant& machine = *stateMachines[layer.m_StateMachineIndex];
        const uint32_t motionSet = layer.m_StateMachineMotionSetIndex;
        uint32_t running = 0;
        // Offsets are a running sum over the states in array order: leaf counts of 2, 0 and 3 give
        // offsets 0, 2 and 2. They are written into the caller's own state records, whose links
        // are followed unchecked, so the machines must be complete before this call.
        for (uint32_t s = 0; s < machine.m_StateConstantCount; ++s)
        {
            StateConstant& state = *machine.m_StateConstantArray[s];
            // A state without this motion set has no leaf info to number and does not advance the
            // sum.
            if (motionSet >= state.m_MotionSetCount)
                continue;
            LeafInfoConstant& leaves = state.m_LeafInfoArray[motionSet];
            leaves.m_IndexOffset = running;
            running += leaves.m_Count;
        }
    }
    return constant;
}

void DestroyControllerConstant(ControllerConstant* constant, memory::Allocator& allocator)
{
    if (constant == nullptr)
        return;
    // The arrays go first, because their links are read from the record.
    allocator.Deallocate(constant->m_LayerArray.Get());
    allocator.Deallocate(constant->m_StateMachineArray.Get());
    allocator.Deallocate(constant);
}

LayerConstant* CreateLayerConstant(uint32_t stateMachineIndex, uint32_t motionSetIndex, memory::Allocator& allocator)
{
    LayerConstant* layer = AllocateRecord<LayerConstant>(allocator, 4);
    if (layer == nullptr)
        return nullptr;
    layer->m_StateMachineIndex = stateMachineIndex;
    layer->m_StateMachineMotionSetIndex = motionSetIndex;
    return layer;
}

void DestroyLayerConstant(LayerConstant* layer, memory::Allocator& allocator)
{
    // The mask record goes back to the same allocator as the layer, so it must have come from
    // there. Its link has to be read before the layer is freed.
    if (layer != nullptr)
        allocator.Deallocate(layer->m_SkeletonMask.Get());
    allocator.Deallocate(layer);
}

bool IsControllerConstantIntact(const ControllerConstant& constant, uint32_t clipCount)
{
    if (!LinksSet(constant.m_LayerArray, constant.m_LayerCount) ||
        !LinksSet(constant.m_StateMachineArray, constant.m_StateMachineCount))
        return false;
    // Machines are checked before layers, so each layer can be compared with a machine already
    // known to be intact.
    for (uint32_t m = 0; m < constant.m_StateMachineCount; ++m)
    {
        if (!StateMachineIntact(*constant.m_StateMachineArray[m], clipCount))
            return false;
    }
    for (uint32_t l = 0; l < constant.m_LayerCount; ++l)
    {
        const LayerConstant& layer = *constant.m_LayerArray[l];
        const SkeletonMask* mask = layer.m_SkeletonMask.Get();
        if (mask != nullptr && mask->m_Count != 0 && mask->m_Data.IsNull())
            return false;
        // A layer without a machine is valid, and its motion set index is then not looked at.
        if (layer.m_StateMachineIndex == kNoStateMachine)
            continue;
        // The machine index is tested first because the second half uses it to reach the machine's
        // motion set count.
        if (layer.m_StateMachineIndex >= constant.m_StateMachineCount ||
            layer.m_StateMachineMotionSetIndex >= constant.m_StateMachineArray[layer.m_StateMachineIndex]->m_MotionSetCount)
            return false;
    }
    return ValuesIntact(constant.m_Values.Get()) && DefaultValuesIntact(constant.m_DefaultValues.Get());
}
}
}

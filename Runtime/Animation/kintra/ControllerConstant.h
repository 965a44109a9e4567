#pragma once
// The runtime record of an animator controller: its layers, each playing one state machine (or one
// motion set of a machine shared with a synchronised layer) under a body and skeleton mask, the state
// machines, and the parameters with their default values.

#include <cstdint>

#include "Runtime/Animation/kintra/Human.h"
#include "Runtime/Animation/kintra/Memory.h"
#include "Runtime/Animation/kintra/OffsetPtr.h"
#include "Runtime/Animation/kintra/StateMachine.h"
#include "Runtime/Animation/kintra/ValueArray.h"

namespace kintra
{
namespace animation
{
    struct SkeletonMaskElement
    {
        uint32_t m_PathHash = 0;
        float m_Weight = 0.0f;
    };

    struct SkeletonMask
    {
        uint32_t m_Count = 0;
        OffsetPtr<SkeletonMaskElement> m_Data;
    };

    enum LayerBlendingMode : int32_t
    {
        kLayerBlendingOverride = 0,
        kLayerBlendingAdditive = 1,
    };

    // The defaults are those of CreateLayerConstant(0, 0).
    struct LayerConstant
    {
        // 0xFFFFFFFF: the layer plays no state machine.
        uint32_t m_StateMachineIndex = 0;
        uint32_t m_StateMachineMotionSetIndex = 0;
        human::HumanPoseMask m_BodyMask;
        OffsetPtr<SkeletonMask> m_SkeletonMask;
        uint32_t m_Binding = 0;
        int32_t m_LayerBlendingMode = kLayerBlendingOverride;
        float m_DefaultWeight = 1.0f;
        bool m_IKPass = true;
        bool m_SyncedLayerAffectsTiming = false;
    };

    struct ControllerConstant
    {
        uint32_t m_LayerCount = 0;
        OffsetPtr<OffsetPtr<LayerConstant>> m_LayerArray;
        uint32_t m_StateMachineCount = 0;
        OffsetPtr<OffsetPtr<statemachine::StateMachineConstant>> m_StateMachineArray;
        OffsetPtr<ValueArrayConstant> m_Values;
        OffsetPtr<ValueArray> m_DefaultValues;
    };

    inline constexpr uint32_t kNoStateMachine = 0xFFFFFFFFu;

    // Links the given records (they stay the caller's) through arrays of offset pointers from the
    // allocator, then numbers the leaves: per layer on a state machine, each state's leaf info of the
    // layer's motion set starts where the preceding states' leaves end. Null when the allocator has no
    // memory.
    ControllerConstant* CreateControllerConstant(uint32_t layerCount, LayerConstant* const* layers,
        uint32_t stateMachineCount, statemachine::StateMachineConstant* const* stateMachines,
        ValueArrayConstant* values, ValueArray* defaultValues, memory::Allocator& allocator);
    // Frees the two pointer arrays and the record, not the linked records; null is ignored.
    void DestroyControllerConstant(ControllerConstant* constant, memory::Allocator& allocator);
    // Empty masks, override blending, IK pass on, not affecting a synchronised layer's timing, weight
    // 1 and binding 0. Null when the allocator has no memory.
    LayerConstant* CreateLayerConstant(uint32_t stateMachineIndex, uint32_t motionSetIndex,
        memory::Allocator& allocator);
    void DestroyLayerConstant(LayerConstant* layer, memory::Allocator& allocator);

    // What the evaluation follows without checking: layer, motion-set, default and destination
    // indices inside their arrays, every state with the machine's motion-set count and blend tree
    // indices -1 or inside its trees, tree children after their parent and inside the tree, the
    // blend data sized for the children, leaf ranges inside clipCount, parameter slots inside their
    // storage class.
    bool IsControllerConstantIntact(const ControllerConstant& constant, uint32_t clipCount);
}
    using animation::ControllerConstant;
    using animation::CreateControllerConstant;
    using animation::CreateLayerConstant;
    using animation::LayerConstant;
}

#pragma once
// State machines of controller layers: the read-only description (states, transitions, conditions),
// the memory kept between frames, the per-evaluation input, scratch and output, and the evaluation
// step that advances states and transitions and lists the weighted clips of both states.

#include <cstdint>

#include "Runtime/Animation/kintra/BlendTree.h"
#include "Runtime/Animation/kintra/Memory.h"
#include "Runtime/Animation/kintra/OffsetPtr.h"
#include "Runtime/Animation/kintra/ValueArray.h"

namespace kintra
{
namespace statemachine
{
    using animation::BlendTreeConstant;
    using animation::BlendTreeInput;
    using animation::BlendTreeMemory;
    using animation::BlendTreeOutput;
    using animation::ControllerClip;

    enum ConditionMode : uint32_t
    {
        kConditionModeIf = 1,
        kConditionModeIfNot = 2,
        kConditionModeGreater = 3,
        kConditionModeLess = 4,
        kConditionModeExitTime = 5,
        kConditionModeEquals = 6,
        kConditionModeNotEqual = 7,
    };

    // Transition ids: below 20000 the current state's transitions, 20000 .. 29999 the any-state
    // transitions, 30000 a jump requested through GotoStateInfo.
    inline constexpr uint32_t kAnyStateTransitionIdBase = 20000;
    inline constexpr uint32_t kGotoStateTransitionId = 30000;

    struct ConditionConstant
    {
        uint32_t m_ConditionMode = 0;
        uint32_t m_EventID = 0;
        float m_EventThreshold = 0.0f;
        float m_ExitTime = 0.0f;
    };

    struct TransitionConstant
    {
        uint32_t m_ConditionConstantCount = 0;
        OffsetPtr<OffsetPtr<ConditionConstant>> m_ConditionConstantArray;
        uint32_t m_DestinationState = 0;
        uint32_t m_ID = 0;
        uint32_t m_UserID = 0;
        // In units of the source state's normalized time.
        float m_TransitionDuration = 0.0f;
        // Normalized start time in the destination.
        float m_TransitionOffset = 0.0f;
        bool m_Atomic = false;
        bool m_CanTransitionToSelf = false;
    };

    // The clip ids of one blend tree's leaves in node order; leaf k has the controller-wide index
    // m_IndexOffset + k.
    struct LeafInfoConstant
    {
        uint32_t m_Count = 0;
        OffsetPtr<uint32_t> m_IDArray;
        uint32_t m_IndexOffset = 0;
    };

    struct StateConstant
    {
        // In priority order.
        uint32_t m_TransitionConstantCount = 0;
        OffsetPtr<OffsetPtr<TransitionConstant>> m_TransitionConstantArray;
        // Per motion set: the index of the state's tree in m_BlendTreeConstantArray or -1, and the
        // leaves of that tree. Both arrays share the count.
        uint32_t m_MotionSetCount = 0;
        OffsetPtr<int32_t> m_BlendTreeConstantIndexArray;
        OffsetPtr<LeafInfoConstant> m_LeafInfoArray;
        uint32_t m_BlendTreeCount = 0;
        OffsetPtr<OffsetPtr<BlendTreeConstant>> m_BlendTreeConstantArray;
        uint32_t m_NameID = 0;
        uint32_t m_PathID = 0;
        uint32_t m_TagID = 0;
        float m_Speed = 1.0f;
        float m_CycleOffset = 0.0f;
        bool m_IKOnFeet = true;
        bool m_Loop = false;
        bool m_Mirror = false;
    };

    struct StateMachineConstant
    {
        uint32_t m_StateConstantCount = 0;
        OffsetPtr<OffsetPtr<StateConstant>> m_StateConstantArray;
        uint32_t m_AnyStateTransitionConstantCount = 0;
        OffsetPtr<OffsetPtr<TransitionConstant>> m_AnyStateTransitionConstantArray;
        uint32_t m_DefaultState = 0;
        // The base layer and the layers synchronised to it.
        uint32_t m_MotionSetCount = 0;
    };

    struct StateMachineMemory
    {
        uint32_t m_MotionSetCount = 0;
        OffsetPtr<float> m_MotionSetAutoWeightArray;
        uint32_t m_CurrentStateIndex = 0;
        uint32_t m_NextStateIndex = 0;
        uint32_t m_TransitionId = 0;
        float m_CurrentStatePreviousTime = 0.0f;
        float m_NextStatePreviousTime = 0.0f;
        float m_CurrentStateDuration = 0.0f;
        float m_NextStateDuration = 0.0f;
        float m_ExitStateDuration = 0.0f;
        float m_TransitionTime = 0.0f;
        float m_TransitionDuration = 0.0f;
        float m_TransitionOffset = 0.0f;
        bool m_InInterruptedTransition = false;
        bool m_InTransition = false;
        // A start of the next state is pending: a jump request or a transition just started.
        bool m_ActiveGotoState = false;
    };

    // One per layer. m_StateID 0 carries the pending start of an ordinary transition's destination.
    struct GotoStateInfo
    {
        uint32_t m_StateID = 0;
        float m_NormalizedTime = 0.0f;
        float m_TransitionDuration = 0.0f;
        float m_TransitionTime = 0.0f;
        // Seconds the destination has already played.
        float m_TimeOffset = 0.0f;
    };

    struct StateMachineInput
    {
        float m_DeltaTime = 0.0f;
        const ValueArray* m_Values = nullptr;
        // One per motion set: how much its timing counts in a state's length.
        const float* m_MotionSetTimingWeightArray = nullptr;
        GotoStateInfo* m_GotoStateInfo = nullptr;
    };

    // Five parallel arrays of the output's clip capacity; m_Count entries in use.
    struct MotionSetClipList
    {
        uint32_t m_Count = 0;
        int32_t* m_ClipIndexArray = nullptr;
        float* m_WeightArray = nullptr;
        bool* m_ReverseArray = nullptr;
        bool* m_MirrorArray = nullptr;
        float* m_CycleOffsetArray = nullptr;
    };

    struct StateOutput
    {
        // One per motion set of the machine.
        MotionSetClipList* m_MotionSetClipListArray = nullptr;
        float m_StateTime = 0.0f;
        float m_PreviousStateTime = 0.0f;
        bool m_IKOnFeet = false;
    };

    struct StateMachineOutput
    {
        // Weight of the next state.
        float m_BlendFactor = 0.0f;
        StateOutput m_CurrentState;
        StateOutput m_NextState;
        // The length of both states' list arrays.
        uint32_t m_MotionSetCount = 0;
    };

    // One blend tree input, output and memory per motion set.
    struct BlendTreeSet
    {
        BlendTreeInput** m_InputArray = nullptr;
        BlendTreeOutput** m_OutputArray = nullptr;
        BlendTreeMemory** m_MemoryArray = nullptr;
        uint32_t m_Count = 0;
    };

    struct StateMachineWorkspace
    {
        BlendTreeSet* m_BlendTreeSet = nullptr;
        // The controller's parameter descriptions, set by the caller.
        const ValueArrayConstant* m_Values = nullptr;
        // Set by the caller: its pointer to one flag per bool value; a finished transition raises the
        // flag of each trigger it consumed.
        bool** m_TriggerResetArray = nullptr;
    };

    // What a transition's conditions read: the parameters and the current state's times of this
    // evaluation.
    struct ConditionContext
    {
        const ValueArray* m_Values = nullptr;
        float m_StateTime = 0.0f;
        float m_PreviousStateTime = 0.0f;
    };

    struct ConditionResult
    {
        bool m_Passed = false;
        // Normalized time past the exit time of the last exit-time condition tested.
        float m_ExitTimeRemainder = 0.0f;
    };

    // Lookups.
    // The first state whose path id or name id is the id; -1 when none.
    int32_t GetStateIndex(const StateMachineConstant* machine, uint32_t id);
    // Null for a jump (30000 and above, unsigned); the index is not checked against the arrays.
    const TransitionConstant* GetTransitionConstant(const StateMachineConstant* machine, const StateConstant* state,
        uint32_t transitionId);
    // Null when the state has no tree for the motion set.
    const BlendTreeConstant* GetBlendTreeConstant(const StateConstant* state, uint32_t motionSetIndex);

    // Builders. The objects passed in are linked, not copied; the destroy operations free what the
    // create operations allocated and ignore null. The create operations answer null when the
    // allocator has no memory.
    StateConstant* CreateStateConstant(TransitionConstant* const* transitions, uint32_t transitionCount, float speed,
        bool ikOnFeet, bool mirror, float cycleOffset, BlendTreeConstant* const* blendTrees, uint32_t motionSetCount,
        uint32_t nameID, uint32_t pathID, uint32_t tagID, bool loop, memory::Allocator& allocator);
    void DestroyStateConstant(StateConstant* state, memory::Allocator& allocator);
    StateMachineConstant* CreateStateMachineConstant(StateConstant* const* states, uint32_t stateCount,
        uint32_t defaultState, TransitionConstant* const* anyStateTransitions, uint32_t anyStateTransitionCount,
        uint32_t motionSetCount, memory::Allocator& allocator);
    void DestroyStateMachineConstant(StateMachineConstant* machine, memory::Allocator& allocator);

    // Runtime objects. The workspace's blended-clip capacity and the output's clip capacity must be
    // the same: the largest GetMaxBlendCount of the controller's trees.
    BlendTreeSet* CreateBlendTreeSet(uint32_t motionSetCount, uint32_t nodeCount, uint32_t maxBlendedClips,
        memory::Allocator& allocator);
    void DestroyBlendTreeSet(BlendTreeSet* set, memory::Allocator& allocator);
    StateMachineMemory* CreateStateMachineMemory(const StateMachineConstant* machine, memory::Allocator& allocator);
    void DestroyStateMachineMemory(StateMachineMemory* memory, memory::Allocator& allocator);
    StateMachineWorkspace* CreateStateMachineWorkspace(const StateMachineConstant* machine, uint32_t maxBlendedClips,
        memory::Allocator& allocator);
    void DestroyStateMachineWorkspace(StateMachineWorkspace* workspace, memory::Allocator& allocator);
    StateMachineOutput* CreateStateMachineOutput(const StateMachineConstant* machine, uint32_t clipCapacity,
        memory::Allocator& allocator);
    void DestroyStateMachineOutput(StateMachineOutput* output, memory::Allocator& allocator);

    // Accepts the older field name "m_ID" of serialized states as "m_PathID".
    void RegisterStateConstantConversions();

    // Evaluation; nothing allocates.
    void EvaluateStateMachine(const StateMachineConstant* machine, const StateMachineInput* input,
        StateMachineOutput* output, StateMachineMemory* memory, StateMachineWorkspace* workspace,
        const ControllerClip* clipTable);
    void EvaluateState(const ValueArrayConstant* values, const StateConstant* state, const StateMachineInput* input,
        StateMachineMemory* memory, float& duration, StateOutput* output, BlendTreeSet* blendTreeSet, bool isCurrent,
        const ControllerClip* clipTable);
    // Fills the state's clip lists; returns its timing-weighted length in seconds before the speed.
    float EvaluateStateBlendTrees(const StateConstant* state, StateOutput* output, BlendTreeSet* blendTreeSet,
        const ValueArrayConstant* values, const StateMachineInput* input, float weightFactor,
        const ControllerClip* clipTable);
    ConditionResult EvaluateConditions(const TransitionConstant* transition, const ConditionContext& context,
        const ValueArrayConstant* values);
}
}

#pragma once
// The mutable records an Animator holds for a bound avatar and controller: what it hands in each frame,
// what survives from frame to frame, the scratch of one evaluation and its results. Each is sized from
// the constants and made from the binding's allocator; every Destroy accepts null.

#include <cstdint>

#include "Runtime/Animation/kintra/Memory.h"
#include "Runtime/Animation/kintra/MotionOutput.h"
#include "Runtime/Animation/kintra/OffsetPtr.h"
#include "Runtime/Animation/kintra/StateMachine.h"
#include "Runtime/Animation/kintra/VectorMath.h"

namespace kintra
{
struct AvatarConstant;
struct ValueArray;
struct ValueArrayConstant;
struct ValueArrayMask;
namespace skeleton
{
    struct SkeletonPose;
}
namespace human
{
    struct HumanPose;
}
namespace statemachine
{
    struct StateMachineMemory;
    struct StateMachineWorkspace;
    struct StateMachineOutput;
}
namespace animation
{
    struct AnimationSet;
    struct ControllerConstant;
}

    // One goto-state request of a layer: the five words the layer's state machine reads and writes.
    using GotoStateRequest = statemachine::GotoStateInfo;

    struct AvatarInput
    {
        GotoStateRequest* m_GotoStateRequests = nullptr;
        float m_DeltaTime = 0.0f;
        float m_PivotCorrection = 1.0f;
    };

    // The layer's blended result while a transition runs.
    struct BlendingState
    {
        OffsetPtr<ValueArray> m_DynamicValuesBlending;
        OffsetPtr<ValueArrayMask> m_DynamicValuesBlendingMask;
        OffsetPtr<animation::MotionOutput> m_MotionBlending;
        OffsetPtr<human::HumanPose> m_HumanPoseBlending;
        float m_BlendFactor = 0.0f;
    };

    struct ControllerMemory
    {
        uint32_t m_StateMachineCount = 0;
        OffsetPtr<OffsetPtr<statemachine::StateMachineMemory>> m_StateMachineMemory;
        uint32_t m_LayerCount = 0;
        OffsetPtr<BlendingState> m_InteruptedTransitionsBlendingStateArray;
        OffsetPtr<float> m_LayerWeights;
        OffsetPtr<ValueArray> m_Values;
    };

    struct alignas(16) AvatarMemory
    {
        OffsetPtr<ControllerMemory> m_ControllerMemory;
        xform m_AvatarX = xformIdentity();
        float4 m_Pivot = float4(0.0f);
        float m_PivotWeight = 0.5f;
        bool m_FirstEval = true;
        bool m_SkeletonPoseOutputReady = false;
    };

    // The clip slots of one layer evaluation.
    struct BlendingOutputs
    {
        ValueArray** m_Values = nullptr;
        animation::MotionOutput** m_Motions = nullptr;
        human::HumanPose** m_Poses = nullptr;
        float* m_Weights = nullptr;
        uint32_t m_Count = 0;
    };

    // A clip evaluated this frame, for its events.
    struct ClipInfo
    {
        int32_t m_ClipID = -1;
        int32_t m_LayerIndex = -1;
        float m_Weight = 0.0f;
        float m_PreviousTime = 0.0f;
        float m_Time = 0.0f;
        bool m_Reverse = false;
    };

    struct ControllerWorkspace
    {
        statemachine::StateMachineWorkspace** m_StateMachineWorkspace = nullptr;
        statemachine::StateMachineOutput** m_StateMachineOutput = nullptr;
        uint32_t m_StateMachineCount = 0;
        float* m_MotionSetWeights = nullptr;
        BlendingOutputs* m_BlendingOutputs = nullptr;
        OffsetPtr<ValueArray> m_LayerValues;
        OffsetPtr<animation::MotionOutput> m_LayerMotion;
        OffsetPtr<human::HumanPose> m_LayerPose;
        uint32_t m_ClipInfoCount = 0;
        ClipInfo* m_ClipInfos = nullptr;
        ValueArray* m_StartValues = nullptr;
        ValueArray* m_StopValues = nullptr;
        ValueArrayMask* m_ClipMask = nullptr;
        ValueArrayMask* m_LayerMask = nullptr;
        ValueArrayMask* m_UnwrittenMask = nullptr;
        // One byte per bool or trigger parameter; null when there is none.
        uint8_t* m_TriggerConsumed = nullptr;
        // The animation set's clips as the state machines read them, one per clip entry.
        animation::ControllerClip* m_ControllerClips = nullptr;
        bool m_IKPending = false;
        bool m_PosePending = false;
    };

    struct alignas(16) AvatarWorkspace
    {
        skeleton::SkeletonPose* m_HumanSkeletonPoseA = nullptr;
        skeleton::SkeletonPose* m_HumanSkeletonPoseB = nullptr;
        skeleton::SkeletonPose* m_HumanSkeletonPoseC = nullptr;
        skeleton::SkeletonPose* m_RootMotionSkeletonPoseA = nullptr;
        skeleton::SkeletonPose* m_RootMotionSkeletonPoseB = nullptr;
        human::HumanPose* m_HumanPoseScratch = nullptr;
        ControllerWorkspace* m_ControllerWorkspace = nullptr;
        uint32_t m_Reserved = 0;
        xform m_AvatarX = xformIdentity();
        float4 m_FootSpeeds = float4(0.0f);
        bool m_IKOnFeet = false;
    };

    struct AvatarOutput
    {
        ValueArray* m_DynamicValues = nullptr;
        skeleton::SkeletonPose* m_SkeletonPose = nullptr;
        animation::MotionOutput* m_Motion = nullptr;
        human::HumanPose* m_RootLayerPose = nullptr;
        human::HumanPose* m_Pose = nullptr;
    };

    AvatarInput* CreateAvatarInput(memory::Allocator& allocator);
    // Frees the goto-state requests and the record.
    void DestroyAvatarInput(AvatarInput* input, memory::Allocator& allocator);
    AvatarMemory* CreateAvatarMemory(const AvatarConstant* avatar, memory::Allocator& allocator);
    // Frees only the record.
    void DestroyAvatarMemory(AvatarMemory* avatarMemory, memory::Allocator& allocator);
    // A humanoid gets three poses of its human skeleton and a human pose (none while the avatar skeleton
    // is null); a generic avatar with root motion two poses of the root-motion skeleton.
    AvatarWorkspace* CreateAvatarWorkspace(const AvatarConstant* avatar, memory::Allocator& allocator);
    // Frees the poses and the record, not the controller workspace.
    void DestroyAvatarWorkspace(AvatarWorkspace* workspace, memory::Allocator& allocator);
    // The skeleton pose when the skeleton has nodes and there is no transform hierarchy or a human; the
    // motion with root motion or a human; the two human poses with a human.
    AvatarOutput* CreateAvatarOutput(const AvatarConstant* avatar, bool hasTransformHierarchy,
        memory::Allocator& allocator);
    // Frees the value array, the skeleton pose, the motion, both human poses and the record.
    void DestroyAvatarOutput(AvatarOutput* output, memory::Allocator& allocator);

    ControllerMemory* CreateControllerMemory(const animation::ControllerConstant* controller,
        const AvatarConstant* avatar, const animation::AnimationSet* animationSet, const ValueArrayConstant* values,
        memory::Allocator& allocator);
    void DestroyControllerMemory(ControllerMemory* controllerMemory, memory::Allocator& allocator);
    ControllerWorkspace* CreateControllerWorkspace(const animation::ControllerConstant* controller,
        const AvatarConstant* avatar, const animation::AnimationSet* animationSet, const ValueArrayConstant* values,
        memory::Allocator& allocator);
    void DestroyControllerWorkspace(ControllerWorkspace* workspace, memory::Allocator& allocator);
    // n slots, each with a value array of the constant, with motion a motion output, for a human a pose.
    BlendingOutputs* CreateBlendingOutputs(uint32_t slotCount, bool withMotion, bool human,
        const ValueArrayConstant* values, memory::Allocator& allocator);
    void DestroyBlendingOutputs(BlendingOutputs* outputs, memory::Allocator& allocator);
}

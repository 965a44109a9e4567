#pragma once
// The component that plays an animator controller over an avatar: the runtime records it binds for its
// hierarchy, its membership in the animator manager, culling by renderer visibility and the frame's
// evaluation and write-back.

#include <cstdint>
#include <vector>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Animation/kintra/Memory.h"
#include "Runtime/Animation/kintra/VectorMath.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/UserList.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

class AnimationClip;
class Avatar;
class Renderer;
class RuntimeAnimatorController;
class Transform;
struct AvatarTransformBinding;
struct AnimatorPropertyBinding;
struct ControllerBindingSet;
struct MessageData;

namespace kintra
{
struct AvatarConstant;
struct AvatarInput;
struct AvatarOutput;
struct AvatarMemory;
struct AvatarWorkspace;
struct ControllerAvatarBinding;
namespace animation
{
    struct ControllerConstant;
    struct AnimationSetMemory;
}
}

// The records an Animator binds for its avatar and controller.
struct AnimatorRuntime
{
    kintra::AvatarConstant* m_AvatarConstant = nullptr;
    kintra::AvatarInput* m_AvatarInput = nullptr;
    kintra::AvatarOutput* m_AvatarOutput = nullptr;
    kintra::AvatarMemory* m_AvatarMemory = nullptr;
    kintra::AvatarWorkspace* m_AvatarWorkspace = nullptr;
    const kintra::animation::ControllerConstant* m_ControllerConstant = nullptr;
    kintra::animation::AnimationSetMemory* m_AnimationSetMemory = nullptr;
    AnimatorPropertyBinding* m_PropertyBinding = nullptr;
    AvatarTransformBinding* m_AvatarBinding = nullptr;
    ControllerBindingSet* m_ControllerBindingSet = nullptr;
    bool m_OwnsAvatarConstant = false;
};

// The root motion handed with "OnAnimatorMoveBuiltin" to a component that moves the object itself; it
// sets consumed when it did.
struct AnimatorRootMotion
{
    Vector3f deltaPosition;
    Quaternionf rotation;
    float gravityWeight;
    bool consumed;
};

// The state a layer shows, as scripts read it.
struct AnimatorStateInfo
{
    int32_t nameHash;
    int32_t pathHash;
    float normalizedTime;
    float length;
    int32_t tagHash;
    int32_t loop;
};

class Animator : public Behaviour
{
public:
    static constexpr int kClassID = ClassID::Animator;
    // Kept out of the fields animation curves bind to.
    static constexpr int kNotAnimatableFlag = 0x800000;

    explicit Animator(MemoryLabel label);
    ~Animator() override;

    int GetClassID() const override { return kClassID; }
    void AwakeAfterLoad(int awakeMode) override;
    void CheckConsistency() override {}
    void Reset() override;
    void Deactivate(Nerra::DeactivateReason reason) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    virtual void TransformChanged(int changeMask);

    static void InitializeClass();
    static void CleanupClass();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Behaviour::Transfer(transfer);
        transfer.Transfer(m_Avatar, "m_Avatar");
        transfer.Transfer(m_Controller, "m_Controller");
        if constexpr (!TransferFunction::IsRemapPPtrTransfer())
        {
            transfer.Transfer(m_CullingMode, "m_CullingMode");
            transfer.Transfer(m_UpdateMode, "m_UpdateMode");
            transfer.Transfer(m_ApplyRootMotion, "m_ApplyRootMotion", kNotAnimatableFlag);
            transfer.Align();
            transfer.Transfer(m_HasTransformHierarchy, "m_HasTransformHierarchy", kNotAnimatableFlag);
            transfer.Transfer(m_AllowConstantClipSamplingOptimization, "m_AllowConstantClipSamplingOptimization");
        }
    }

    NERRA_DECLARE_OBJECT_TRANSFERS

    // Binding.
    void Rebind();
    void ClearBindings();
    bool IsInitialized();
    Avatar* GetAvatar() const;
    kintra::AvatarConstant* GetAvatarConstant();
    Transform& GetAvatarRoot();
    const AnimatorRuntime& GetRuntime() const { return m_Runtime; }
    // The evaluated global pose once a write produced it (flattened hierarchy), else null.
    SkeletonPose* GetSkeletonPose() const;

    // Fields.
    void SetAvatar(Avatar* avatar);
    void SetController(RuntimeAnimatorController* controller);
    PPtr<RuntimeAnimatorController> GetControllerReference() const { return m_Controller; }
    int GetCullingMode() const { return m_CullingMode; }
    void SetCullingMode(int mode) { m_CullingMode = mode; }
    // 0 normal, 1 physics rate, 2 unscaled time; other values read as 0.
    int GetUpdateMode() const { return m_UpdateMode == 1 || m_UpdateMode == 2 ? m_UpdateMode : 0; }
    void SetUpdateMode(int mode) { m_UpdateMode = mode; }
    bool GetApplyRootMotion() const { return m_ApplyRootMotion; }
    void SetApplyRootMotion(bool apply) { m_ApplyRootMotion = apply; }
    bool GetHasTransformHierarchy() const { return m_HasTransformHierarchy; }
    void SetHasTransformHierarchy(bool has) { m_HasTransformHierarchy = has; }

    // Culling.
    void InitializeCulling();
    void ClearCullingRenderers();
    void SetVisible(bool visible);
    bool IsVisible() const { return m_Visible; }
    const dynamic_array<Renderer*>& GetCullingRenderers() const { return m_CullingRenderers; }

    // Manager bookkeeping.
    int m_ManagerIndex = -1;
    int m_PhysicsManagerIndex = -1;

    bool IsHumanAvatar() const;
    // The translation and normalised rotation of the avatar transform; (0,0,0) and identity unbound.
    kintra::float4 GetRootPosition() const;
    kintra::float4 GetRootRotation() const;

    // Root motion of the last evaluation, world space.
    kintra::float4 GetDeltaPosition() const { return m_DeltaPosition; }
    kintra::float4 GetDeltaRotation() const { return m_DeltaRotation; }

    // Script operations. Parameter setters answer a status: 0 set, 1 wrong type, 2 no such parameter,
    // 3 not bound, 4 driven by a curve.
    enum ParameterStatus
    {
        kParameterSet = 0,
        kParameterWrongType = 1,
        kParameterMissing = 2,
        kParameterNotBound = 3,
        kParameterDrivenByCurve = 4,
    };
    // Layer -1 takes the first layer that has the state; a negative infinite time starts the state
    // from its beginning unless it is the current one. Takes effect at the next evaluation.
    void GotoState(int layerIndex, uint32_t stateHash, float normalizedTime, float transitionDuration,
        float transitionTime);
    bool GetAnimatorStateInfo(int layerIndex, bool current, AnimatorStateInfo& info) const;
    int SetBool(uint32_t id, bool value);
    static void ReportParameterError(int status, const char* name);
    // Evaluates and writes this Animator at once.
    void Update(float deltaTime);

    // The frame of a list of Animators: evaluation (state machines, controller, events, root motion)
    // and/or the write of the evaluated values into the hierarchy.
    static void BatchUpdate(Animator* const* animators, int count, float deltaTime, bool evaluate, bool write,
        float unscaledDeltaTime);

    // Poses the hierarchy with an animator clip at the time, through a one-clip controller in the
    // sampling set; the bound set and what it plays are untouched. False for other clips, and for a
    // clip without runtime data (a humanoid then takes its default pose).
    bool SampleClip(AnimationClip& clip, float time);
    void ClearSamplingBindings();
    const AnimatorRuntime& GetSamplingRuntime() const { return m_SamplingRuntime; }

private:
    bool ValidateLayerIndex(int layerIndex) const;
    // False, with a partial set left for the caller to clear, when the allocator has no memory.
    bool BindAvatar(const kintra::AvatarConstant* constant, kintra::memory::Allocator& allocator,
        AnimatorRuntime& runtime);
    bool BindController(const kintra::animation::ControllerConstant* constant, ControllerBindingSet* set,
        kintra::memory::Allocator& allocator, AnimatorRuntime& runtime);
    void UpdateManagerRegistration();
    void OnTransformChangedMessage(MessageData& data);
    void OnClearBindingsMessage(MessageData& data);
    void OnComponentAddedMessage(MessageData& data);
    static void OnRendererEvent(void* userData, Object* sender, int eventType);
    bool AnyCullingRendererVisible() const;
    void StoreAvatarX(AnimatorRuntime& runtime);

    // The steps of a batch update (AnimatorEvaluation.cpp). The jobs touch only this Animator's records.
    static intptr_t EvaluateJob(void* animator);
    static intptr_t HumanPoseJob(void* animator);
    static intptr_t IKJob(void* animator);
    static intptr_t SkeletonJob(void* animator);
    void SetDeltaTime(float deltaTime);
    // The events of this frame's clips, the clips taken from the controller's clip list (the batch takes
    // it once for the Animators that share a controller); true when a clip had events.
    bool FireAnimationEvents(const std::vector<PPtr<AnimationClip>>& controllerClips);
    void ApplyRootMotion();
    void ApplyBuiltinRootMotion();
    void SendOnAnimatorIK(int layerIndex);
    bool HasControllerMemory() const;
    bool HasRootMotion() const;
    bool IsHumanConstant() const;

    PPtr<Avatar> m_Avatar;
    PPtr<RuntimeAnimatorController> m_Controller;
    int m_CullingMode = 0;
    int m_UpdateMode = 0;
    bool m_ApplyRootMotion = true;
    bool m_HasTransformHierarchy = true;
    bool m_AllowConstantClipSamplingOptimization = true;

    bool m_Visible = false;
    kintra::memory::KintraAllocator m_Allocator{kMemAnimation};
    AnimatorRuntime m_Runtime;
    static constexpr size_t kSamplingBlockSize = 262144;
    kintra::memory::ChainedAllocator m_SamplingAllocator{kSamplingBlockSize};
    AnimatorRuntime m_SamplingRuntime;
    kintra::float4 m_DeltaPosition{0.0f};
    kintra::float4 m_DeltaRotation{0.0f, 0.0f, 0.0f, 1.0f};
    dynamic_array<Renderer*> m_CullingRenderers{kMemDynamicArray};
    UserListNode m_AvatarUser{this};
    UserListNode m_ControllerUser{this};
};

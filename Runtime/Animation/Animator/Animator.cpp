/*
 * Manages the life of an Animator: it builds and frees the runtime records that tie an avatar and
 * a controller to the transforms, keeps the component registered with the manager, and tracks
 * whether its renderers are visible. Rebind fills m_Runtime, first the avatar part and then the
 * controller part, and ClearBindings empties it. Setters and asset messages merely clear; a later
 * IsInitialized or GetAvatarConstant call binds again. The controller memory held by the avatar
 * memory marks a complete binding. Renderer events lead to SetVisible, which evaluates the
 * Animator at once when it comes back into view.
 */
#include "Runtime/Animation/Animator/Animator.h"

#include <cmath>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator/AnimatorManager.h"
#include "Runtime/Animation/Animator/KintraAnimation.h"
#include "Runtime/Animation/AnimatorTransformBinding.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/AvatarRoot.h"
#include "Runtime/Animation/ControllerBindingSet.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/Animation/kintra/AnimationSet.h"
#include "Runtime/Animation/kintra/AvatarConstant.h"
#include "Runtime/Animation/kintra/AvatarPosePasses.h"
#include "Runtime/Animation/kintra/AvatarRuntime.h"
#include "Runtime/Animation/kintra/ControllerConstant.h"
#include "Runtime/Animation/kintra/ControllerEvaluation.h"
#include "Runtime/Animation/kintra/MuscleClipValueNames.h"
#include "Runtime/Animation/kintra/StateMachine.h"
#include "Runtime/Animation/kintra/ValueArray.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Serialize/SerializationRenames.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/CRC32.h"

NERRA_IMPLEMENT_OBJECT_TRANSFERS(Animator, "Animator")

using namespace kintra;

namespace
{
    // The caller chooses w: the avatar transform is stored with 0 for its position and 1 for its
    // scale.
    float4 ToFloat4(const Vector3f& v, float w) { return float4(v.x, v.y, v.z, w); }
    float4 ToFloat4(const Quaternionf& q) { return float4(q.x, q.y, q.z, q.w); }

    // Renderer object events.
    enum
    {
        kRendererBecameVisible = 0,
        kRendererBecameInvisible = 1,
        kRendererDestroyed = 2,
    };
}

Animator::Animator(MemoryLabel label) : Behaviour(label) {}

Animator::~Animator()
{
    m_AvatarUser.Clear();
    m_ControllerUser.Clear();
    // The bound set normally went with the deactivation; an Animator never activated may still hold one.
    ClearBindings();
    // The renderers hold a raw pointer to this object as callback data, so they must let go of it
    // before it disappears.
    ClearCullingRenderers();
    ClearSamplingBindings();
    m_SamplingAllocator.Reset();
}

void Animator::InitializeClass()
{
    if (HasMessageRegistry())
    {
        RegisterMessageHandler(kClassID, Messages::kOnTransformChanged,
            &MemberMessageHandler<Animator, &Animator::OnTransformChangedMessage>, MessageIdentifier::kIntParameter);
        // A changed controller, motion or avatar is handled in the same way: the bindings are
        // dropped and built again on demand.
        RegisterMessageHandler(kClassID, Messages::kOnDidModifyAnimatorController,
            &MemberMessageHandler<Animator, &Animator::OnClearBindingsMessage>, 0);
        RegisterMessageHandler(kClassID, Messages::kOnDidModifyMotion,
            &MemberMessageHandler<Animator, &Animator::OnClearBindingsMessage>, 0);
        RegisterMessageHandler(kClassID, Messages::kOnDidModifyAvatar,
            &MemberMessageHandler<Animator, &Animator::OnClearBindingsMessage>, 0);
        RegisterMessageHandler(kClassID, Messages::kOnDidAddComponent,
            &MemberMessageHandler<Animator, &Animator::OnComponentAddedMessage>, ClassID::Component);
    }
    AnimatorManager::Create();
    KintraAnimation::Create();
    RegisterAllowNameConversion("ControllerConstant", "m_HumanLayerCount", "m_LayerCount");
    RegisterAllowNameConversion("ControllerConstant", "m_HumanLayerArray", "m_LayerArray");
    RegisterAllowNameConversion("AvatarConstant", "m_Skeleton", "m_AvatarSkeleton");
    RegisterAllowNameConversion("AvatarConstant", "m_SkeletonPose", "m_AvatarSkeletonPose");
    statemachine::RegisterStateConstantConversions();
    InitializeCRC32Table();
    InitializeMuscleClipValueNames();
}

void Animator::CleanupClass()
{
    AnimatorManager::Destroy();
    KintraAnimation::Destroy();
}

void Animator::Reset()
{
    Behaviour::Reset();
    // Culling mode 0 keeps the Animator visible without watching renderers, and update mode 0
    // selects the ordinary manager list instead of the physics one.
    m_CullingMode = 0;
    m_UpdateMode = 0;
    m_ApplyRootMotion = true;
    m_HasTransformHierarchy = true;
}

void Animator::AwakeAfterLoad(int awakeMode)
{
    Behaviour::AwakeAfterLoad(awakeMode);
    // A stale registration after the update mode changed.
    const bool physics = GetUpdateMode() == 1;
    // UpdateManagerRegistration takes either index as registered. Without this removal, an
    // Animator whose mode went from 0 to 1 would still hold m_ManagerIndex and stay in the wrong
    // list.
    if ((physics && m_ManagerIndex != -1) || (!physics && m_PhysicsManagerIndex != -1))
        RemoveFromManager();
    Rebind();
    InitializeCulling();
    UpdateManagerRegistration();
}

void Animator::Deactivate(Nerra::DeactivateReason reason)
{
    Behaviour::Deactivate(reason);
    ClearBindings();
    ClearCullingRenderers();
}

void Animator::AddToManager()
{
    if (AnimatorManager* manager = GetAnimatorManager())
        manager->AddAnimator(*this);
}

void Animator::RemoveFromManager()
{
    if (AnimatorManager* manager = GetAnimatorManager())
        manager->RemoveAnimator(*this);
}

void Animator::UpdateManagerRegistration()
{
    const bool registered = m_ManagerIndex != -1 || m_PhysicsManagerIndex != -1;
    // Tests the stored id, not the loaded object, so a controller reference counts as soon as it
    // is set. Calling this repeatedly is harmless, as it acts only when the two states differ.
    const bool wanted = m_Controller.GetInstanceID() != 0 && IsAddedToManager();
    if (registered && !wanted)
        RemoveFromManager();
    else if (!registered && wanted)
        AddToManager();
}

void Animator::SetAvatar(Avatar* avatar)
{
    m_Avatar = PPtr<Avatar>(avatar);
    // Nothing is bound here; the records are rebuilt when next asked for. A null avatar is
    // allowed, since BindAvatar then makes a constant of its own.
    ClearBindings();
}

void Animator::SetController(RuntimeAnimatorController* controller)
{
    m_Controller = PPtr<RuntimeAnimatorController>(controller);
    ClearBindings();
    // Whether a controller is set decides membership in the manager, so setting or removing one
    // may add or remove the Animator.
    UpdateManagerRegistration();
}

Avatar* Animator::GetAvatar() const { return m_Avatar; }

// Binds on demand, but can still return null, for instance while the game object is inactive or
// after a failed allocation.
AvatarConstant* Animator::GetAvatarConstant()
{
    if (m_Runtime.m_AvatarMemory == nullptr)
        Rebind();
    return m_Runtime.m_AvatarConstant;
}

// Unlike GetAvatarConstant this does not bind. It gives null until an evaluation has marked the
// pose output as ready, and SetVisible withdraws that mark before it evaluates again.
SkeletonPose* Animator::GetSkeletonPose() const
{
    if (m_Runtime.m_AvatarConstant == nullptr || m_Runtime.m_AvatarMemory == nullptr ||
        !m_Runtime.m_AvatarMemory->m_SkeletonPoseOutputReady || m_Runtime.m_AvatarOutput == nullptr)
        return nullptr;
    return m_Runtime.m_AvatarOutput->m_SkeletonPose;
}

Transform& Animator::GetAvatarRoot()
{
    return GetAvatarRootTransform(GetAvatar(), *GetGameObject().GetTransformPtr(), m_HasTransformHierarchy);
}

// ---- Binding.

void Animator::Rebind()
{
    // An inactive object returns before the clearing below, so this call neither binds nor frees
    // anything for it.
    Nerra::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
        return;
    // The old records go first; the steps below overwrite the pointers in m_Runtime and would
    // otherwise leak them.
    ClearBindings();
    const AvatarConstant* avatarConstant = nullptr;
    if (Avatar* avatar = GetAvatar())
    {
        avatarConstant = avatar->GetAvatarConstant();
        avatar->AddUser(m_AvatarUser);
    }
    if (!BindAvatar(avatarConstant, m_Allocator, m_Runtime))
    {
        // Out of memory: an empty set rather than a partial one.
        ClearBindings();
        return;
    }
    // Without a controller the avatar part stays bound alone, and IsInitialized keeps answering
    // false.
    if (RuntimeAnimatorController* controller = m_Controller)
    {
        controller->AddUser(m_ControllerUser);
        ControllerBindingSet* set = controller->GetControllerBindingSet();
        // Without memory for the controller's records the Animator stays without controller memory.
        if (set != nullptr)
            BindController(controller->GetControllerConstant(), set, m_Allocator, m_Runtime);
    }
}

// Allocates the avatar half of the runtime. On failure it leaves whatever was created in the
// runtime and returns false; Rebind then frees the pieces through ClearBindings.
bool Animator::BindAvatar(const AvatarConstant* constant, memory::Allocator& allocator, AnimatorRuntime& runtime)
{
    if (constant == nullptr)
    {
        runtime.m_AvatarConstant = CreateAvatarConstant(nullptr, nullptr, nullptr, nullptr, nullptr, -1,
            xformIdentity(), allocator);
        // Marks the constant as made here, so that ClearBindings destroys it. One that comes from
        // an Avatar is only borrowed and must not be freed.
        runtime.m_OwnsAvatarConstant = runtime.m_AvatarConstant != nullptr;
        constant = runtime.m_AvatarConstant;
    }
    else
    {
        runtime.m_AvatarConstant = const_cast<AvatarConstant*>(constant);
    }
    runtime.m_AvatarMemory = CreateAvatarMemory(constant, allocator);
    runtime.m_AvatarInput = CreateAvatarInput(allocator);
    runtime.m_AvatarWorkspace = CreateAvatarWorkspace(constant, allocator);
    runtime.m_AvatarOutput = CreateAvatarOutput(constant, m_HasTransformHierarchy, allocator);
    Transform& root = GetAvatarRoot();
    // Without a transform hierarchy the output and the binding both use their exposed variants, so
    // the two choices must follow the same flag.
    runtime.m_AvatarBinding = m_HasTransformHierarchy ? CreateAvatarTransformBinding(root, constant, allocator)
                                                      : CreateExposedAvatarTransformBinding(root, constant, allocator);
    if (constant == nullptr || runtime.m_AvatarMemory == nullptr || runtime.m_AvatarInput == nullptr ||
        runtime.m_AvatarWorkspace == nullptr || runtime.m_AvatarOutput == nullptr || runtime.m_AvatarBinding == nullptr)
        return false;
    // Writes into the avatar memory, so it must come after the check for failed allocations.
    StoreAvatarX(runtime);
    return true;
}

// Takes the starting position, rotation and scale in world space; later changes arrive through
// TransformChanged.
void Animator::StoreAvatarX(AnimatorRuntime& runtime)
{
    Transform& transform = *GetGameObject().GetTransformPtr();
    xform& x = runtime.m_AvatarMemory->m_AvatarX;
    x.t = ToFloat4(transform.GetPosition(), 0.0f);
    x.q = ToFloat4(transform.GetRotation());
    x.s = ToFloat4(transform.GetLossyScale(), 1.0f);
}

// Needs a finished BindAvatar, as it writes through the avatar workspace, input and output without
// checking them. The property binding comes first because its value list is needed to create the
// controller memory, the workspace and the dynamic values.
bool Animator::BindController(const animation::ControllerConstant* constant, ControllerBindingSet* set,
    memory::Allocator& allocator, AnimatorRuntime& runtime)
{
    runtime.m_ControllerConstant = constant;
    runtime.m_ControllerBindingSet = set;
    Transform& root = GetAvatarRoot();
    runtime.m_PropertyBinding = m_HasTransformHierarchy
        ? CreateAnimatorPropertyBinding(*set, root, runtime.m_AvatarConstant, constant,
              m_AllowConstantClipSamplingOptimization, allocator)
        : CreateExposedAnimatorPropertyBinding(*set, root, runtime.m_AvatarConstant, constant,
              m_AllowConstantClipSamplingOptimization, allocator);
    if (runtime.m_PropertyBinding == nullptr || runtime.m_PropertyBinding->m_ControllerAvatarBinding == nullptr)
        return false;
    const ValueArrayConstant* values = runtime.m_PropertyBinding->m_ControllerAvatarBinding->m_DynamicValuesConstant;
    const animation::AnimationSet* animationSet = set->m_AnimationSet;
    ControllerMemory* controllerMemory =
        CreateControllerMemory(constant, runtime.m_AvatarConstant, animationSet, values, allocator);
    runtime.m_AnimationSetMemory = animation::CreateAnimationSetMemory(animationSet,
        runtime.m_PropertyBinding->m_ConstantTransformsSkipped != 0, allocator);
    ControllerWorkspace* workspace =
        CreateControllerWorkspace(constant, runtime.m_AvatarConstant, animationSet, values, allocator);
    // Stored before the failure check, so that ClearBindings can find and free the workspace even
    // if a later allocation failed.
    runtime.m_AvatarWorkspace->m_ControllerWorkspace = workspace;
    runtime.m_AvatarOutput->m_DynamicValues = CreateValueArray(values, allocator);
    const uint32_t layers = constant != nullptr ? constant->m_LayerCount : 0;
    // One request slot per layer. With no layers the pointer stays null, and the check below does
    // not count that as a failure.
    if (layers > 0)
        runtime.m_AvatarInput->m_GotoStateRequests = AllocateArray<GotoStateRequest>(allocator, layers, 4);
    if (controllerMemory == nullptr || runtime.m_AnimationSetMemory == nullptr || workspace == nullptr ||
        runtime.m_AvatarOutput->m_DynamicValues == nullptr ||
        (layers > 0 && runtime.m_AvatarInput->m_GotoStateRequests == nullptr))
    {
        // The controller memory is still known only to this function, so it is freed here; the
        // other pieces already hang in the runtime and wait for ClearBindings.
        DestroyControllerMemory(controllerMemory, allocator);
        return false;
    }
    // Set last on purpose: IsInitialized and TransformChanged read this pointer as the sign that
    // everything else is ready.
    runtime.m_AvatarMemory->m_ControllerMemory = controllerMemory;
    return true;
}

// Releases everything Rebind made, and the sampling bindings too. It may be called on an empty or
// partly filled runtime and more than once, since the pointers are reset at the end.
void Animator::ClearBindings()
{
    // Listeners are told first, while the records still exist.
    InvokeEvent(kAnimatorClearEvent);
    AnimatorRuntime& runtime = m_Runtime;
    animation::DestroyAnimationSetMemory(runtime.m_AnimationSetMemory, m_Allocator);
    DestroyAnimatorPropertyBinding(runtime.m_PropertyBinding, m_Allocator);
    DestroyAvatarTransformBinding(runtime.m_AvatarBinding, m_Allocator);
    // The controller workspace and memory are reachable only through their avatar counterparts, so
    // they must be destroyed before those.
    if (runtime.m_AvatarWorkspace != nullptr)
        DestroyControllerWorkspace(runtime.m_AvatarWorkspace->m_ControllerWorkspace, m_Allocator);
    DestroyAvatarOutput(runtime.m_AvatarOutput, m_Allocator);
    DestroyAvatarInput(runtime.m_AvatarInput, m_Allocator);
    if (runtime.m_AvatarMemory != nullptr)
        DestroyControllerMemory(runtime.m_AvatarMemory->m_ControllerMemory.Get(), m_Allocator);
    DestroyAvatarMemory(runtime.m_AvatarMemory, m_Allocator);
    DestroyAvatarWorkspace(runtime.m_AvatarWorkspace, m_Allocator);
    if (runtime.m_OwnsAvatarConstant)
        DestroyAvatarConstant(runtime.m_AvatarConstant, m_Allocator);
    runtime = AnimatorRuntime();
    m_ControllerUser.Clear();
    m_AvatarUser.Clear();
    ClearSamplingBindings();
}

void Animator::ClearSamplingBindings()
{
    // The records live in the sampling allocator; only the destruction watches need undoing.
    DestroyAnimatorPropertyBinding(m_SamplingRuntime.m_PropertyBinding, m_SamplingAllocator);
    // Both bindings must be undone before the allocator is reset, as they live in its memory; the
    // runtime is emptied so that no pointer into it remains.
    DestroyAvatarTransformBinding(m_SamplingRuntime.m_AvatarBinding, m_SamplingAllocator);
    m_SamplingRuntime = AnimatorRuntime();
    m_SamplingAllocator.Reset();
}

// More than a query: it tries to bind if no controller memory exists, so it can allocate and
// replace records. False means that the attempt failed as well, for example on an inactive object
// or without a controller.
bool Animator::IsInitialized()
{
    auto bound = [this] {
        return m_Runtime.m_AvatarMemory != nullptr && !m_Runtime.m_AvatarMemory->m_ControllerMemory.IsNull();
    };
    if (bound())
        return true;
    Rebind();
    return bound();
}

void Animator::TransformChanged(int changeMask)
{
    // Nothing to update before a complete binding, because the next one reads the transform
    // afresh.
    if (m_Runtime.m_AvatarMemory == nullptr || m_Runtime.m_AvatarMemory->m_ControllerMemory.IsNull())
        return;
    Transform& transform = *GetGameObject().GetTransformPtr();
    xform& x = m_Runtime.m_AvatarMemory->m_AvatarX;
    // Bit 1 stands for position, 2 for rotation and 8 for scale. A mask of 3 refreshes the first
    // two and leaves x.s alone.
    if (changeMask & 1)
        x.t = ToFloat4(transform.GetPosition(), 0.0f);
    if (changeMask & 2)
        x.q = ToFloat4(transform.GetRotation());
    if (changeMask & 8)
        x.s = ToFloat4(transform.GetLossyScale(), 1.0f);
}

void Animator::OnTransformChangedMessage(MessageData& data) { TransformChanged(int(data.data)); }
void Animator::OnClearBindingsMessage(MessageData&) { ClearBindings(); }

void Animator::OnComponentAddedMessage(MessageData& data)
{
    Object* component = reinterpret_cast<Object*>(data.data);
    // A new renderer may belong to the watched set, so the whole set is collected again.
    if (component != nullptr && component->IsDerivedFromClassID(ClassID::Renderer))
        InitializeCulling();
}

// ---- Culling.

namespace
{
    // Walks the hierarchy depth first, parent before children, and takes at most one renderer from
    // each game object.
    void CollectRenderers(Transform& transform, dynamic_array<Renderer*>& list)
    {
        if (Nerra::GameObject* gameObject = transform.GetGameObjectPtr())
        {
            for (int i = 0; i < gameObject->GetComponentCount(); ++i)
            {
                Nerra::Component& component = gameObject->GetComponentAtIndex(i);
                if (component.IsDerivedFromClassID(ClassID::Renderer))
                {
                    list.push_back(static_cast<Renderer*>(&component));
                    break;
                }
            }
        }
        for (int i = 0; i < transform.GetChildrenCount(); ++i)
            if (Transform* child = transform.GetChild(i))
                CollectRenderers(*child, list);
    }
}

void Animator::InitializeCulling()
{
    Nerra::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
        return;
    // Collecting again without this would subscribe to the same renderers twice.
    ClearCullingRenderers();
    if (m_CullingMode != 1)
    {
        m_Visible = true;
        return;
    }
    CollectRenderers(*gameObject->GetTransformPtr(), m_CullingRenderers);
    for (Renderer* renderer : m_CullingRenderers)
        renderer->AddEvent(&Animator::OnRendererEvent, this);
    // With no renderers no event would ever report visibility, so the Animator counts as
    // invisible. If there are some, m_Visible keeps its value until their events change it.
    if (m_CullingRenderers.empty())
        m_Visible = false;
}

void Animator::ClearCullingRenderers()
{
    // Function and user data must be the same pair that InitializeCulling passed to AddEvent.
    for (Renderer* renderer : m_CullingRenderers)
        renderer->RemoveEvent(&Animator::OnRendererEvent, this);
    m_CullingRenderers.clear();
}

bool Animator::AnyCullingRendererVisible() const
{
    for (Renderer* renderer : m_CullingRenderers)
        if (renderer->IsVisible())
            return true;
    return false;
}

void Animator::OnRendererEvent(void* userData, Object* sender, int eventType)
{
    Animator& animator = *static_cast<Animator*>(userData);
    switch (eventType)
    {
    case kRendererBecameVisible:
        animator.SetVisible(true);
        break;
    case kRendererBecameInvisible:
        // One renderer going out of view is not enough; the Animator stays visible while another
        // is still seen.
        animator.SetVisible(animator.AnyCullingRendererVisible());
        break;
    case kRendererDestroyed:
    {
        dynamic_array<Renderer*>& list = animator.m_CullingRenderers;
        for (size_t i = 0; i < list.size(); ++i)
        {
            if (list[i] == sender)
            {
                // Fills the gap with the last entry, so order is not kept: losing A from A, B, C
                // leaves C, B. The entry must be gone before visibility is asked for below, or the
                // destroyed renderer would be queried.
                list[i] = list.back();
                list.pop_back();
                break;
            }
        }
        animator.SetVisible(animator.AnyCullingRendererVisible());
        break;
    }
    default:
        break;
    }
}

void Animator::SetVisible(bool visible)
{
    const bool wasVisible = m_Visible;
    m_Visible = visible;
    // Only the change from invisible to visible in a playing world goes further; the flag itself
    // is stored in every case.
    if (!visible || wasVisible || !IsWorldPlaying())
        return;
    if (m_ManagerIndex == -1 && m_PhysicsManagerIndex == -1)
        return;
    TimeManager* time = GetTimeManagerPtr();
    const float deltaTime = time != nullptr ? time->GetDeltaTime() : 0.0f;
    // A zero time step leaves nothing to catch up on. IsInitialized is tested last because it may
    // bind, and its success guarantees the avatar memory used below.
    if (deltaTime == 0.0f || !IsInitialized())
        return;
    // Catch up at once: the values of this frame, evaluated again only when nothing was evaluated yet.
    AvatarMemory& memory = *m_Runtime.m_AvatarMemory;
    // Read before the flag is overwritten, since BatchUpdate needs to know whether this Animator
    // had already been evaluated.
    const bool firstEval = memory.m_FirstEval;
    memory.m_FirstEval = true;
    memory.m_SkeletonPoseOutputReady = false;
    // BatchUpdate takes an array of Animators, so this one is passed as a batch of one.
    Animator* self = this;
    const float unscaled = time != nullptr ? float(time->GetUnscaledDeltaTime()) : 0.0f;
    BatchUpdate(&self, 1, deltaTime, firstEval, true, unscaled);
}

/*
 * Presents a base controller's state machines with some clips swapped, keeping one thing cached: a
 * binding set built for the swapped clip list. The constant, the clips and the hash names are
 * fetched from the base at each call. A change message drops the cached set and is passed on to
 * this controller's own users, and the next request for the set builds it again.
 */
#include "Runtime/Animation/AnimatorOverrideController.h"

#include "Runtime/Animation/ControllerBindingSet.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"

AnimatorOverrideController::AnimatorOverrideController(MemoryLabel label)
    : RuntimeAnimatorController(label), m_Allocator(label)
{
}

AnimatorOverrideController::~AnimatorOverrideController()
{
    // The set is returned to m_Allocator, so this has to happen in the destructor body, while that
    // member still exists.
    DestroyControllerBindingSet(m_BindingSet, m_Allocator);
    m_BindingSet = nullptr;
    m_ControllerUser.Clear();
    Overrides(kMemDynamicArray).swap(m_Clips);
}

void AnimatorOverrideController::InitializeClass()
{
    if (!HasMessageRegistry())
        return;
    // Both messages share one handler because a changed base and a changed clip have the same
    // effect: the cached set no longer fits.
    RegisterMessageHandler(kClassID, Messages::kOnDidModifyAnimatorController,
        &MemberMessageHandler<AnimatorOverrideController, &AnimatorOverrideController::OnDidModifyMessage>, 0);
    RegisterMessageHandler(kClassID, Messages::kOnDidModifyMotion,
        &MemberMessageHandler<AnimatorOverrideController, &AnimatorOverrideController::OnDidModifyMessage>, 0);
}

void AnimatorOverrideController::AwakeAfterLoad(int awakeMode)
{
    RuntimeAnimatorController::AwakeAfterLoad(awakeMode);
    if (RuntimeAnimatorController* controller = m_Controller)
        controller->AddUser(m_ControllerUser);
    NotifyUsers(Messages::kOnDidModifyAnimatorController);
}

void AnimatorOverrideController::SetController(RuntimeAnimatorController* controller)
{
    m_Controller = PPtr<RuntimeAnimatorController>(controller);
    ClearControllerBindingSet();
    // The node leaves the old base's user list before AwakeAfterLoad joins the new one's. With a
    // null controller it joins none, yet this controller's users are still notified.
    m_ControllerUser.Clear();
    AwakeAfterLoad(0);
}

void AnimatorOverrideController::OnDidModifyMessage(MessageData&)
{
    // Read before the clear, which nulls the pointer. Several changes in a row notify the users
    // once, until somebody asks for the set again.
    const bool hadSet = m_BindingSet != nullptr;
    ClearControllerBindingSet();
    // Users bound to the dropped set must not go on using it: they bind again, as the base
    // controller's users do.
    if (hadSet)
        NotifyUsers(Messages::kOnDidModifyAnimatorController);
}

kintra::ControllerConstant* AnimatorOverrideController::GetControllerConstant() const
{
    RuntimeAnimatorController* controller = m_Controller;
    return controller != nullptr ? controller->GetControllerConstant() : nullptr;
}

ControllerBindingSet* AnimatorOverrideController::GetControllerBindingSet() const
{
    // The const getter builds on demand, hence the cast. When a build yields no set the pointer
    // stays null and the next call tries again.
    if (m_BindingSet == nullptr)
        const_cast<AnimatorOverrideController*>(this)->BuildControllerBindingSet();
    return m_BindingSet;
}

RuntimeAnimatorController::Clips AnimatorOverrideController::GetBaseClips() const
{
    RuntimeAnimatorController* controller = m_Controller;
    return controller != nullptr ? controller->GetControllerClips() : Clips();
}

RuntimeAnimatorController::Clips AnimatorOverrideController::GetControllerClips() const
{
    Clips clips = GetBaseClips();
    for (PPtr<AnimationClip>& clip : clips)
    {
        for (const AnimationClipOverride& entry : m_Clips)
        {
            if (entry.m_OriginalClip.GetInstanceID() != clip.GetInstanceID())
                continue;
            if (static_cast<AnimationClip*>(entry.m_OverrideClip) != nullptr)
                clip = entry.m_OverrideClip;
            // The first matching entry decides, even if its override does not load: with entries A
            // to missing and then A to B, clip A stays A.
            break;
        }
    }
    return clips;
}

RuntimeAnimatorController::Clips AnimatorOverrideController::GetLinkedClips() const
{
    Clips clips = GetBaseClips();
    for (PPtr<AnimationClip>& clip : clips)
    {
        for (const AnimationClipOverride& entry : m_Clips)
        {
            if (entry.m_OriginalClip.GetInstanceID() == clip.GetInstanceID())
            {
                clip = entry.m_OverrideClip;
                break;
            }
        }
    }
    return clips;
}

std::string AnimatorOverrideController::GetNameForHash(uint32_t hash) const
{
    RuntimeAnimatorController* controller = m_Controller;
    return controller != nullptr ? controller->GetNameForHash(hash) : std::string();
}

void AnimatorOverrideController::BuildControllerBindingSet()
{
    ClearControllerBindingSet();
    RuntimeAnimatorController* controller = m_Controller;
    kintra::ControllerConstant* constant = controller != nullptr ? controller->GetControllerConstant() : nullptr;
    if (constant == nullptr)
    {
        Overrides(kMemDynamicArray).swap(m_Clips);
        return;
    }
    LinkClipUsers();
    // Clips are replaced in place, so the list keeps the base's length and order.
    m_BindingSet = CreateControllerBindingSet(constant, GetControllerClips(), m_Allocator);
}

void AnimatorOverrideController::ClearControllerBindingSet()
{
    DestroyControllerBindingSet(m_BindingSet, m_Allocator);
    // A null pointer is what makes GetControllerBindingSet build again.
    m_BindingSet = nullptr;
}

NERRA_IMPLEMENT_OBJECT_TRANSFERS(AnimatorOverrideController, "AnimatorOverrideController")

#pragma once
// A controller that plays another controller's state machines with some of its clips replaced. It has
// no constant of its own: it builds its own binding set from the base's constant and the replaced
// clip list, and drops it when the base or one of its clips changes.

#include <cstdint>
#include <string>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/Animation/kintra/Memory.h"

struct MessageData;

struct AnimationClipOverride
{
    PPtr<AnimationClip> m_OriginalClip;
    PPtr<AnimationClip> m_OverrideClip;

    static const char* GetTypeString() { return "AnimationClipOverride"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_OriginalClip, "m_OriginalClip");
        transfer.Transfer(m_OverrideClip, "m_OverrideClip");
    }
};

class AnimatorOverrideController : public RuntimeAnimatorController
{
public:
    static constexpr int kClassID = ClassID::AnimatorOverrideController;
    typedef dynamic_array<AnimationClipOverride> Overrides;

    explicit AnimatorOverrideController(MemoryLabel label);
    ~AnimatorOverrideController() override;

    int GetClassID() const override { return kClassID; }
    // Joins the base controller's users and tells its own users to bind again.
    void AwakeAfterLoad(int awakeMode) override;

    static void InitializeClass();

    kintra::ControllerConstant* GetControllerConstant() const override;
    // Built on first use after a drop; null when there is nothing to build it from.
    ControllerBindingSet* GetControllerBindingSet() const override;
    // The base clips with each replaced by its first matching override that loads.
    Clips GetControllerClips() const override;
    std::string GetNameForHash(uint32_t hash) const override;
    // The base clips with each replaced by its first matching override, loaded or not.
    Clips GetLinkedClips() const override;

    void BuildControllerBindingSet();
    void ClearControllerBindingSet();

    void SetController(RuntimeAnimatorController* controller);
    PPtr<RuntimeAnimatorController> GetControllerReference() const { return m_Controller; }
    Overrides& GetClips() { return m_Clips; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        RuntimeAnimatorController::Transfer(transfer);
        transfer.Transfer(m_Controller, "m_Controller");
        transfer.Transfer(m_Clips, "m_Clips");
    }

    NERRA_DECLARE_OBJECT_TRANSFERS

private:
    Clips GetBaseClips() const;
    // The base or a linked clip changed.
    void OnDidModifyMessage(MessageData& data);

    PPtr<RuntimeAnimatorController> m_Controller;
    Overrides m_Clips{kMemDynamicArray};
    ControllerBindingSet* m_BindingSet = nullptr;
    kintra::memory::KintraAllocator m_Allocator;
    UserListNode m_ControllerUser{this};
};

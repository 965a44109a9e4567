#pragma once
// What an Animator plays: a controller's compiled state machines and the clips they use. The users
// (Animators, override controllers) are told when the controller changes; the clip list is linked
// both ways with the clips, so that a clip's change reaches the controller.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/kintra/ControllerConstant.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/UserList.h"

struct MessageIdentifier;
// The bindings of a controller's clips and values to an Animator's objects.
struct ControllerBindingSet;

class RuntimeAnimatorController : public NamedObject
{
public:
    static constexpr int kClassID = ClassID::RuntimeAnimatorController;
    typedef std::vector<PPtr<AnimationClip>> Clips;

    explicit RuntimeAnimatorController(MemoryLabel label);
    // Tells the users first, so they drop their pointers into the constant.
    ~RuntimeAnimatorController() override;

    int GetClassID() const override { return kClassID; }

    virtual kintra::ControllerConstant* GetControllerConstant() const = 0;
    virtual ControllerBindingSet* GetControllerBindingSet() const = 0;
    // The clips of the binding, in clip-index order.
    virtual Clips GetControllerClips() const = 0;
    // The path or name of a hash; empty when no text is known.
    virtual std::string GetNameForHash(uint32_t hash) const = 0;
    // Links the clip list again with every clip of GetLinkedClips that resolves.
    virtual void LinkClipUsers();
    virtual Clips GetLinkedClips() const = 0;

    void NotifyUsers(const MessageIdentifier& message) { m_UserList.SendMessage(message); }
    void AddUser(UserListNode& user) { m_UserList.AddUser(user); }
    const UserList& GetUserList() const { return m_UserList; }
    const UserList& GetClipList() const { return m_ClipList; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { NamedObject::Transfer(transfer); }

    NERRA_DECLARE_OBJECT_TRANSFERS

protected:
    UserList m_UserList;
    UserList m_ClipList;
};

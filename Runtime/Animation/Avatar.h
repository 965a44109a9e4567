#pragma once
// The avatar asset: the skeleton an Animator drives and, for a humanoid, how the human body maps onto
// it, all in one runtime record tree that the avatar's own allocator owns; the path table turns the
// skeleton's hashes back into text.

#include <cstdint>
#include <map>
#include <string>

#include "Runtime/Animation/kintra/AvatarConstant.h"
#include "Runtime/Animation/kintra/Memory.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/UserList.h"

class BinaryReadTransfer;

class Avatar : public NamedObject
{
public:
    static constexpr int kClassID = ClassID::Avatar;
    static constexpr size_t kBlockSize = 4096;
    typedef std::map<uint32_t, std::string> TOSMap;

    explicit Avatar(MemoryLabel label);
    ~Avatar() override;

    int GetClassID() const override { return kClassID; }
    // Tells the users, which drop their bindings.
    void AwakeAfterLoad(int awakeMode) override;
    // Rebuilds a human index array that does not have one entry per human skeleton node.
    void CheckConsistency() override;

    kintra::AvatarConstant* GetAvatarConstant() const { return m_Avatar; }
    bool IsHuman() const { return kintra::AvatarConstantIsHuman(m_Avatar); }
    // Takes a constant built in the avatar's own allocator, with the bytes it occupies.
    void SetAvatarConstant(kintra::AvatarConstant* constant, uint32_t size);
    kintra::memory::ChainedAllocator& GetAllocator() { return m_Allocator; }
    uint32_t GetAvatarSize() const { return m_AvatarSize; }

    TOSMap& GetTOS() { return m_TOS; }
    // The path of a hash, empty when the avatar does not know it.
    std::string GetPathForHash(uint32_t hash) const;

    void AddUser(UserListNode& user) { m_UserList.AddUser(user); }
    const UserList& GetUserList() const { return m_UserList; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    NERRA_DECLARE_OBJECT_TRANSFERS

private:
    // Makes the root when there is none: one block of the stored size first, when plausible.
    void PrepareConstant(size_t remainingBytes);
    // Drops a constant that the runtime could not follow safely, with an error naming the avatar.
    void DropDamagedConstant();

    kintra::memory::ChainedAllocator m_Allocator;
    kintra::AvatarConstant* m_Avatar = nullptr;
    TOSMap m_TOS;
    uint32_t m_AvatarSize = 0;
    UserList m_UserList;
};

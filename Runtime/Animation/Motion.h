#pragma once
// What every motion shares: the users told when it changes.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/UserList.h"

class Motion : public NamedObject
{
public:
    static constexpr int kClassID = 207;

    explicit Motion(MemoryLabel label) : NamedObject(label), m_UserList(this, kMemDynamicArray) {}
    ~Motion() override = default;

    int GetClassID() const override { return kClassID; }

    // Links both lists, so the motion's messages reach the user's owner and either side can unlink.
    virtual void AddUser(UserList& user) { m_UserList.AddUser(user); }

    const UserList& GetUserList() const { return m_UserList; }

protected:
    UserList m_UserList;
};

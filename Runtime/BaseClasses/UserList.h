#pragma once
// Dependency links between objects: an object keeps the list of its users and can message them.

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/dynamic_array.h"

class Object;
class UserList;
struct MessageIdentifier;

// Embedded in a dependent object: its one-way link to the list of the object it uses.
class UserListNode
{
public:
    explicit UserListNode(Object* owner) : m_Owner(owner), m_List(nullptr), m_Index(-1) {}
    ~UserListNode() { Clear(); }

    void Clear();
    bool IsInList() const { return m_List != nullptr; }
    Object* GetOwner() const { return m_Owner; }
    UserList* GetList() const { return m_List; }
    int GetIndex() const { return m_Index; }

    UserListNode(const UserListNode&) = delete;
    UserListNode& operator=(const UserListNode&) = delete;

private:
    friend class UserList;
    Object* m_Owner;   // first, as in UserList
    UserList* m_List;
    int32_t m_Index;
};

// Embedded in an object that others depend on.
class UserList
{
public:
    struct Entry
    {
        void* target;       // a UserListNode (backIndex -1) or another UserList
        int32_t backIndex;  // position of the partner entry in the other list
    };

    UserList(Object* owner, MemoryLabel label);
    ~UserList() { Clear(); }

    void AddUser(UserListNode& node);
    void AddUser(UserList& other);
    void Reserve(size_t count) { m_Entries.reserve(count); }
    void Clear();
    // Delivers the message to the owner of every entry, from the last entry to the first.
    void SendMessage(const MessageIdentifier& message);

    size_t size() const { return m_Entries.size(); }
    const Entry& GetEntry(size_t index) const { return m_Entries[index]; }
    // The owner of an entry's target, read the same way for both kinds.
    Object* GetEntryOwner(size_t index) const;
    Object* GetOwner() const { return m_Owner; }

    UserList(const UserList&) = delete;
    UserList& operator=(const UserList&) = delete;

private:
    friend class UserListNode;
    void RemoveEntry(int index);

    Object* m_Owner;
    dynamic_array<Entry> m_Entries;
};

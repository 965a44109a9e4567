/*
 * Keeps dependency links that can be undone from either end without a search. Each side records
 * where its partner holds the link: a node stores its list and index, and two linked lists each
 * store the position of the other's entry. Adding, moving or removing an entry must therefore
 * update both sides.
 */
#include "Runtime/BaseClasses/UserList.h"

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/Object.h"

void UserListNode::Clear()
{
    if (m_List != nullptr)
        m_List->RemoveEntry(m_Index);
    m_List = nullptr;
    m_Index = -1;
}

UserList::UserList(Object* owner, MemoryLabel label)
    : m_Owner(owner)
    , m_Entries(label)
{
}

void UserList::AddUser(UserListNode& node)
{
    // A node sits in one list at a time, so its old link is dropped first.
    node.Clear();
    node.m_List = this;
    node.m_Index = static_cast<int32_t>(m_Entries.size());
    m_Entries.push_back({ &node, -1 });
}

void UserList::AddUser(UserList& other)
{
    // With 3 entries here and 5 in other, this list gets {other, 5} and other gets {this, 3}.
    const int32_t countBefore = static_cast<int32_t>(m_Entries.size());
    m_Entries.push_back({ &other, static_cast<int32_t>(other.m_Entries.size()) });
    other.m_Entries.push_back({ this, countBefore });
}

void UserList::RemoveEntry(int index)
{
    // The last entry fills the gap, so order is not kept, and the moved entry's partner must learn
    // its new index.
    const int last = static_cast<int>(m_Entries.size()) - 1;
    if (index != last)
    {
        Entry& moved = m_Entries[index];
        moved = m_Entries[last];
        if (moved.backIndex == -1)
            static_cast<UserListNode*>(moved.target)->m_Index = index;
        else
            static_cast<UserList*>(moved.target)->m_Entries[moved.backIndex].backIndex = index;
    }
    m_Entries.pop_back();
}

void UserList::Clear()
{
    // Each entry is unlinked at its partner; none of that touches this list's own entries.
    for (const Entry& entry : m_Entries)
    {
        if (entry.backIndex == -1)
        {
            UserListNode* node = static_cast<UserListNode*>(entry.target);
            node->m_List = nullptr;
            node->m_Index = -1;
        }
        else
        {
            static_cast<UserList*>(entry.target)->RemoveEntry(entry.backIndex);
        }
    }
    // The old storage is released with the local array instead of staying reserved.
    dynamic_array<Entry> empty(m_Entries.get_label());
    m_Entries.swap(empty);
}

Object* UserList::GetEntryOwner(size_t index) const
{
    const Entry& entry = m_Entries[index];
    if (entry.backIndex == -1)
        return static_cast<UserListNode*>(entry.target)->GetOwner();
    return static_cast<UserList*>(entry.target)->GetOwner();
}

void UserList::SendMessage(const MessageIdentifier& message)
{
    // Walking downwards, a handler that removes the current entry pulls an already served one into
    // its place, so none is skipped.
    size_t i = m_Entries.size();
    while (i > 0)
    {
        --i;
        Object* owner = GetEntryOwner(i);
        if (owner != nullptr)
        {
            MessageData data;
            owner->HandleMessage(message, data);
        }
        // A handler may have removed entries.
        if (m_Entries.size() < i)
            i = m_Entries.size();
    }
}

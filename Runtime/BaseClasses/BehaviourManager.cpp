/*
 * Runs the per-frame, fixed and late calls of behaviours from intrusive lists grouped by execution
 * order. Behaviours join through AddBehaviour, which puts them in a pending list; the next
 * CommonUpdate moves pending nodes to the active lists and then calls the chosen method order by
 * order. The four managers differ in their object and the method they pass, and they are created
 * by class start-up or on first use.
 */
#include "Runtime/BaseClasses/BehaviourManager.h"

#include <new>

#include "Runtime/BaseClasses/Behaviour.h"

BehaviourListNode::~BehaviourListNode()
{
    BehaviourList::unlink(*this);
}

BehaviourList::~BehaviourList()
{
    while (!empty())
        unlink(*m_Head.next);
    // The head's own links point to itself; clear them so its destructor finds it unlinked.
    m_Head.previous = m_Head.next = nullptr;
}

void BehaviourList::splice_back(BehaviourList& other)
{
    if (other.empty())
        return;
    BehaviourListNode* firstNode = other.m_Head.next;
    BehaviourListNode* lastNode = other.m_Head.previous;
    firstNode->previous = m_Head.previous;
    m_Head.previous->next = firstNode;
    lastNode->next = &m_Head;
    m_Head.previous = lastNode;
    other.m_Head.previous = other.m_Head.next = &other.m_Head;
}

void BehaviourList::swap(BehaviourList& other)
{
    // An empty list's head points to itself, so swapping the links directly would leave them aimed
    // at the wrong head. Three splices relink the nodes correctly instead.
    BehaviourList temporary;
    temporary.splice_back(*this);
    splice_back(other);
    other.splice_back(temporary);
}

BaseBehaviourManager::~BaseBehaviourManager() = default;

void BaseBehaviourManager::AddBehaviour(BehaviourListNode& node, int executionOrder)
{
    // Unlinking first lets a listed node be added again, for example to change its order.
    BehaviourList::unlink(node);
    m_Lists[executionOrder].pending.push_back(node);
}

void BaseBehaviourManager::CommonUpdate(void (Behaviour::*method)())
{
    for (auto& entry : m_Lists)
        entry.second.active.splice_back(entry.second.pending);

    // std::map iterators stay valid when orders are added during the pass.
    for (auto it = m_Lists.begin(); it != m_Lists.end(); ++it)
    {
        BehaviourList& active = it->second.active;
        BehaviourList remaining;
        // The nodes wait in a local list and go back to active one at a time. If a call removes or
        // destroys a waiting node, it unlinks itself from this list and the loop, which takes the
        // first node afresh, does not meet it.
        remaining.swap(active);
        while (!remaining.empty())
        {
            BehaviourListNode& node = *remaining.first();
            // The node is back in active before its method runs, so the method may unlink or
            // destroy it; the loop does not touch the node afterwards.
            BehaviourList::unlink(node);
            active.push_back(node);
            (node.behaviour->*method)();
        }
    }
}

void BehaviourManager::Update()
{
    CommonUpdate(&Behaviour::Update);
}

void UpdateManager::Update()
{
    CommonUpdate(&Behaviour::Update);
}

void FixedBehaviourManager::Update()
{
    CommonUpdate(&Behaviour::FixedUpdate);
}

void LateBehaviourManager::Update()
{
    CommonUpdate(&Behaviour::LateUpdate);
}

namespace
{
    BehaviourManager* s_BehaviourManager = nullptr;
    FixedBehaviourManager* s_FixedBehaviourManager = nullptr;
    LateBehaviourManager* s_LateBehaviourManager = nullptr;
    UpdateManager* s_UpdateManager = nullptr;

    template<class T>
    void CreateManager(T*& manager)
    {
        if (manager == nullptr)
            manager = new (AllocateMemory(sizeof(T), kMemBaseObject, 16, "", __LINE__)) T();
    }

    template<class T>
    void DestroyManager(T*& manager)
    {
        if (manager == nullptr)
            return;
        manager->~T();
        FreeMemory(manager, kMemBaseObject);
        manager = nullptr;
    }
}

void Behaviour::InitializeClass()
{
    CreateManager(s_BehaviourManager);
    CreateManager(s_FixedBehaviourManager);
    CreateManager(s_LateBehaviourManager);
    CreateManager(s_UpdateManager);
}

void Behaviour::CleanupClass()
{
    DestroyManager(s_BehaviourManager);
    DestroyManager(s_FixedBehaviourManager);
    DestroyManager(s_LateBehaviourManager);
    DestroyManager(s_UpdateManager);
}

BehaviourManager& GetBehaviourManager()
{
    CreateManager(s_BehaviourManager);
    return *s_BehaviourManager;
}

UpdateManager& GetUpdateManager()
{
    CreateManager(s_UpdateManager);
    return *s_UpdateManager;
}

FixedBehaviourManager& GetFixedBehaviourManager()
{
    CreateManager(s_FixedBehaviourManager);
    return *s_FixedBehaviourManager;
}

LateBehaviourManager& GetLateBehaviourManager()
{
    CreateManager(s_LateBehaviourManager);
    return *s_LateBehaviourManager;
}

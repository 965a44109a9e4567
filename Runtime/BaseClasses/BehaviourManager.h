#pragma once
// The four update managers: per execution order, an active and a pending list of intrusive nodes.
// Joining and leaving are constant time; a pass stays correct while behaviours join, leave or are
// destroyed during it (a node joining during a pass is called from the next pass on).

#include <map>
#include <utility>

#include "Runtime/Allocator/STLAllocator.h"

class Behaviour;

// A node embedded in a behaviour, one per list it joins. Both links are null while in no list.
struct BehaviourListNode
{
    BehaviourListNode* previous = nullptr;
    BehaviourListNode* next = nullptr;
    Behaviour* behaviour = nullptr;

    BehaviourListNode() = default;
    explicit BehaviourListNode(Behaviour* owner) : behaviour(owner) {}
    // A node never outlives its place in a list.
    ~BehaviourListNode();
    BehaviourListNode(const BehaviourListNode&) = delete;
    BehaviourListNode& operator=(const BehaviourListNode&) = delete;

    bool IsInList() const { return next != nullptr; }
};

// A circular doubly linked list with a head node; empty when the head points to itself.
class BehaviourList
{
public:
    BehaviourList() { m_Head.previous = m_Head.next = &m_Head; }
    // Nodes still listed are detached (their links cleared).
    ~BehaviourList();
    BehaviourList(const BehaviourList&) = delete;
    BehaviourList& operator=(const BehaviourList&) = delete;

    bool empty() const { return m_Head.next == &m_Head; }
    BehaviourListNode* first() const { return m_Head.next; }
    const BehaviourListNode* end() const { return &m_Head; }

    void push_back(BehaviourListNode& node)
    {
        node.previous = m_Head.previous;
        node.next = &m_Head;
        m_Head.previous->next = &node;
        m_Head.previous = &node;
    }
    // Moves every node of other onto the end of this list, in order; other becomes empty.
    void splice_back(BehaviourList& other);
    // Exchanges the contents of two lists.
    void swap(BehaviourList& other);

    static void unlink(BehaviourListNode& node)
    {
        if (!node.IsInList())
            return;
        node.previous->next = node.next;
        node.next->previous = node.previous;
        node.previous = nullptr;
        node.next = nullptr;
    }

private:
    BehaviourListNode m_Head;
};

class BaseBehaviourManager
{
public:
    BaseBehaviourManager() = default;
    virtual ~BaseBehaviourManager();
    virtual void Update() = 0;

    BaseBehaviourManager(const BaseBehaviourManager&) = delete;
    BaseBehaviourManager& operator=(const BaseBehaviourManager&) = delete;

    // Unlinks the node from any list and makes it the last pending node of its execution order.
    void AddBehaviour(BehaviourListNode& node, int executionOrder);
    // Unlinks the node from whatever list holds it; a node in no list is left alone.
    static void RemoveBehaviour(BehaviourListNode& node) { BehaviourList::unlink(node); }

    // Diagnostics and tests: the number of execution orders seen so far.
    size_t GetExecutionOrderCount() const { return m_Lists.size(); }

protected:
    // The pass: integrates the pending lists, then calls method on each active node, ascending by order.
    void CommonUpdate(void (Behaviour::*method)());

private:
    struct Lists
    {
        BehaviourList active;
        BehaviourList pending;
    };
    typedef std::map<int, Lists, std::less<int>, STLAllocator<std::pair<const int, Lists>, kMemBaseObjectId>> ListMap;
    ListMap m_Lists;
};

class BehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

class UpdateManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

class FixedBehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

class LateBehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

// The process-wide managers, created by Behaviour's class initialisation (or on first use).
BehaviourManager& GetBehaviourManager();
UpdateManager& GetUpdateManager();
FixedBehaviourManager& GetFixedBehaviourManager();
LateBehaviourManager& GetLateBehaviourManager();

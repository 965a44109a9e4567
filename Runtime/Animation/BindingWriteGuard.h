#pragma once

#include "Runtime/BaseClasses/Object.h"

// Writes through an animation's raw bindings can run scripts: switching a game object's active flag
// runs OnEnable and OnDisable, which may destroy the animation or make it drop its bindings. Each write
// under way keeps a guard on the stack, linked from its owner; the owner marks them all before it frees
// what they walk, and a write that finds its guard marked stops without touching the owner again.
struct BindingWriteGuard
{
    bool alive = true;
    BindingWriteGuard* outer = nullptr;
};

// Marks every write under way on the owner whose head is given, and unlinks them.
inline void EndBindingWrites(BindingWriteGuard*& head)
{
    for (BindingWriteGuard* write = head; write != nullptr; write = write->outer)
        write->alive = false;
    head = nullptr;
}

class BindingWriteScope
{
public:
    explicit BindingWriteScope(BindingWriteGuard*& head)
        : m_Head(head)
    {
        m_Guard.outer = head;
        head = &m_Guard;
    }
    ~BindingWriteScope()
    {
        // A marked write's owner may be gone: its head is left alone.
        if (m_Guard.alive)
            m_Head = m_Guard.outer;
    }
    BindingWriteScope(const BindingWriteScope&) = delete;
    BindingWriteScope& operator=(const BindingWriteScope&) = delete;

    bool Alive() const { return m_Guard.alive; }

private:
    BindingWriteGuard*& m_Head;
    BindingWriteGuard m_Guard;
};

// The object of a run of field writes on one target, told once when the run ends. A script run by a write
// in between may destroy it, so it is found again by instance id first.
struct BoundFieldRun
{
    Object* target = nullptr;
    int targetID = 0;

    // Ends the run: its object while it still exists, else null.
    Object* End()
    {
        Object* ended = target;
        target = nullptr;
        return ended != nullptr && Object::FindLoadedObject(targetID) == ended ? ended : nullptr;
    }
};

/*
 * Keeps emitters in a circular doubly linked list around a head node, so linking and unlinking
 * need no null checks, and steps them once per call.
 */
#include "Runtime/ParticleSystem/LegacyParticleEmitters.h"

#include "Runtime/Misc/TimeManager.h"

namespace
{
    const float kMinFrameDelta = 0.0001f;
    LegacyEmitterList s_LegacyEmitters;
}

void LegacyEmitterNode::Unlink()
{
    previous->next = next;
    next->previous = previous;
    // Linking the node to itself marks it as free and makes a second Unlink harmless.
    previous = this;
    next = this;
}

LegacyEmitterList::~LegacyEmitterList()
{
    // Nodes may outlive the list; unlinking them keeps them from pointing at a destroyed head.
    while (m_Head.IsLinked())
        m_Head.next->Unlink();
}

void LegacyEmitterList::PushBack(LegacyEmitterNode& node)
{
    node.Unlink();
    node.previous = m_Head.previous;
    node.next = &m_Head;
    m_Head.previous->next = &node;
    m_Head.previous = &node;
}

LegacyEmitterList& GetLegacyEmitterList()
{
    return s_LegacyEmitters;
}

void UpdateLegacyParticleEmitters()
{
    const TimeManager* time = GetTimeManagerPtr();
    const float dt = time != nullptr ? time->GetDeltaTime() : 0.0f;
    if (!(dt >= kMinFrameDelta))
        return;
    LegacyEmitterList& list = GetLegacyEmitterList();
    for (LegacyEmitterNode* node = list.Begin(); node != list.End();)
    {
        // Read before the update: a node unlinked during it points to itself, and the loop would
        // never end.
        LegacyEmitterNode* next = node->next;
        if (node->emitter != nullptr)
            node->emitter->UpdateParticleEmitter(dt);
        node = next;
    }
}

#pragma once
// The per-frame step of the older particle emitters. This player registers none of their component
// classes, so nothing joins the list and the step finds it empty; the player loop keeps its place.

class LegacyParticleEmitter
{
public:
    virtual ~LegacyParticleEmitter() = default;
    virtual void UpdateParticleEmitter(float dt) = 0;
};

// A node of the circular emitter list; a node linked to itself is in no list.
struct LegacyEmitterNode
{
    LegacyEmitterNode* previous = this;
    LegacyEmitterNode* next = this;
    LegacyParticleEmitter* emitter = nullptr;

    LegacyEmitterNode() = default;
    LegacyEmitterNode(const LegacyEmitterNode&) = delete;
    LegacyEmitterNode& operator=(const LegacyEmitterNode&) = delete;
    ~LegacyEmitterNode() { Unlink(); }

    bool IsLinked() const { return next != this; }
    void Unlink();
};

// The process-wide list: empty from static initialisation, emptied at exit.
class LegacyEmitterList
{
public:
    LegacyEmitterList() = default;
    ~LegacyEmitterList();
    LegacyEmitterList(const LegacyEmitterList&) = delete;
    LegacyEmitterList& operator=(const LegacyEmitterList&) = delete;

    // At the end; a node in another list leaves it first.
    void PushBack(LegacyEmitterNode& node);
    bool IsEmpty() const { return !m_Head.IsLinked(); }
    LegacyEmitterNode* Begin() { return m_Head.next; }
    LegacyEmitterNode* End() { return &m_Head; }

private:
    LegacyEmitterNode m_Head;
};

LegacyEmitterList& GetLegacyEmitterList();

// Every listed emitter's update with the frame delta, in list order; nothing below a delta of 0.0001. An
// emitter may leave the list during its own update.
void UpdateLegacyParticleEmitters();

#pragma once
// The process-wide list of wind sources and the wind they produce for a box.

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

struct WindSourceValues
{
    // 0 directional, any other value spherical.
    int m_SourceKind = 0;
    float m_Reach = 0.0f;
    float m_Strength = 0.0f;
    float m_Turbulence = 0.0f;
    float m_PulseAmplitude = 0.0f;
    float m_PulseRate = 0.0f;
};

class WindSource;

// Intrusive, circular, doubly linked; a node that is not linked points at nothing.
struct WindSourceNode
{
    WindSourceNode* prev = nullptr;
    WindSourceNode* next = nullptr;
    WindSource* source = nullptr;

    bool IsLinked() const { return next != nullptr; }
};

// What the evaluation reads of a wind source: its values and its transform's world position and
// world direction of the local z axis. The component implements it over its Transform.
class WindSource
{
public:
    WindSource() { m_ListNode.source = this; }
    // Leaves the list it is in.
    virtual ~WindSource();
    WindSource(const WindSource&) = delete;
    WindSource& operator=(const WindSource&) = delete;

    virtual Vector3f GetWorldPosition() const = 0;
    virtual Vector3f GetWorldForward() const = 0;

    WindSourceValues& GetValues() { return m_Values; }
    const WindSourceValues& GetValues() const { return m_Values; }
    WindSourceNode& GetListNode() { return m_ListNode; }

private:
    WindSourceValues m_Values;
    WindSourceNode m_ListNode;
};

class WindSourceList
{
public:
    WindSourceList();
    // Clears the links of every node still in the list, then the head's.
    ~WindSourceList();
    WindSourceList(const WindSourceList&) = delete;
    WindSourceList& operator=(const WindSourceList&) = delete;

    bool IsEmpty() const { return m_Head.next == &m_Head; }
    void PushBack(WindSourceNode& node);
    static void Remove(WindSourceNode& node);

    const WindSourceNode* Begin() const { return m_Head.next; }
    const WindSourceNode* End() const { return &m_Head; }

private:
    WindSourceNode m_Head;
};

WindSourceList& GetWindSourceList();

// One source's wind (x, y, z) and turbulence (w) for the box at time t in seconds.
Vector4f ComputeWindForce(const WindSource& source, const AABB& box, float t);
// The sum over the list in list order at time t; (0, 0, 0, 0) for an empty list.
Vector4f ComputeWindForceSum(const WindSourceList& list, const AABB& box, float t);

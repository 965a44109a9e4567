#include "Runtime/Transform/WindSources.h"

#include <cmath>

namespace
{
    const float kPI = 3.14159265358979323846f;

    // Unit direction; a zero vector stays zero rather than becoming NaN.
    Vector3f DirectionOf(const Vector3f& v)
    {
        float length = Magnitude(v);
        if (!(length > 0.0f))
            return Vector3f(0.0f, 0.0f, 0.0f);
        return v / length;
    }
}

WindSource::~WindSource()
{
    WindSourceList::Remove(m_ListNode);
}

WindSourceList::WindSourceList()
{
    m_Head.prev = &m_Head;
    m_Head.next = &m_Head;
}

WindSourceList::~WindSourceList()
{
    WindSourceNode* node = m_Head.next;
    while (node != nullptr && node != &m_Head)
    {
        WindSourceNode* next = node->next;
        node->prev = nullptr;
        node->next = nullptr;
        node = next;
    }
    m_Head.prev = nullptr;
    m_Head.next = nullptr;
}

void WindSourceList::PushBack(WindSourceNode& node)
{
    if (node.IsLinked())
        Remove(node);
    node.prev = m_Head.prev;
    node.next = &m_Head;
    m_Head.prev->next = &node;
    m_Head.prev = &node;
}

void WindSourceList::Remove(WindSourceNode& node)
{
    if (!node.IsLinked())
        return;
    node.prev->next = node.next;
    node.next->prev = node.prev;
    node.prev = nullptr;
    node.next = nullptr;
}

WindSourceList& GetWindSourceList()
{
    static WindSourceList list;
    return list;
}

Vector4f ComputeWindForce(const WindSource& source, const AABB& box, float t)
{
    const WindSourceValues& v = source.GetValues();
    const float phase = 0.1f * box.m_Center.z + (0.1f * box.m_Center.x + t * kPI * v.m_PulseRate);
    const float pulse =
        1.0f + v.m_PulseAmplitude * (std::cos(phase) + std::cos(0.375f * phase) + std::cos(0.05f * phase)) * 0.333f;

    if (v.m_SourceKind == 0)
    {
        Vector3f d = DirectionOf(source.GetWorldForward()) * v.m_Strength * pulse;
        return Vector4f(d.x, d.y, d.z, v.m_Turbulence * pulse);
    }

    const Vector3f position = source.GetWorldPosition();
    const float attenuation = 1.0f - CalculateSqrDistance(position, box) / (v.m_Reach * v.m_Reach);
    // Also catches a zero reach, where the quotient may be NaN.
    if (!(attenuation > 0.0f))
        return Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    const Vector3f target = box.m_Center + Vector3f(0.0f, 0.5f * box.m_Extent.y, 0.0f);
    Vector3f d = DirectionOf(target - position) * v.m_Strength * pulse * attenuation;
    return Vector4f(d.x, d.y, d.z, v.m_Turbulence * pulse * attenuation);
}

Vector4f ComputeWindForceSum(const WindSourceList& list, const AABB& box, float t)
{
    Vector4f sum(0.0f, 0.0f, 0.0f, 0.0f);
    for (const WindSourceNode* node = list.Begin(); node != list.End(); node = node->next)
        sum += ComputeWindForce(*node->source, box, t);
    return sum;
}

#pragma once
// The nearest walls around an agent: at most 8 segments sorted by their squared 2D distance to the centre.

#include "Runtime/Navigation/Detour/DetourNavMeshQuery.h"

class AgentBoundary
{
public:
    static const int kMaxSegments = 8;

    struct Segment
    {
        float s[6];   // end points a and b
        float d;      // squared 2D distance to the centre
    };

    AgentBoundary() { Reset(); }

    // Centre at the largest float, no segments.
    void Reset();
    // The walls within range of the position over the polygons reachable from the polygon (16 polygons, 18
    // segments each): edges without a neighbour or whose neighbour the filter rejects.
    void Update(dtPolyRef polygon, const float* position, float range, const dtNavMeshQuery* query,
                const dtQueryFilter* filter);
    // Inserts in distance order; the ninth nearest drops out.
    void AddSegment(float distance, const float* segment);

    const float* GetCenter() const { return m_Center; }
    int GetSegmentCount() const { return m_SegmentCount; }
    const float* GetSegment(int i) const { return m_Segments[i].s; }
    float GetSegmentDistance(int i) const { return m_Segments[i].d; }

private:
    float m_Center[3];
    Segment m_Segments[kMaxSegments];
    int m_SegmentCount;
};

/*
 * Collects wall edges from the navigation mesh around a point and keeps the nearest in a fixed
 * array in ascending distance. Update moves the centre, empties the list and feeds each wall in
 * range to AddSegment, which finds its place. Distances are squared and ignore height throughout.
 */
#include "Runtime/Navigation/AgentBoundary.h"

#include <cfloat>
#include <cstring>

namespace
{
    float DistPtSegSqr2D(const float* p, const float* a, const float* b)
    {
        const float dx = b[0] - a[0], dz = b[2] - a[2];
        const float d = dx * dx + dz * dz;
        // A segment of zero length measures from a. For a (0,0), b (4,0) and p (6,3) in x and z, t
        // is 1.5, clamped to 1, and the result is 4 + 9 = 13.
        float t = d > 0 ? ((p[0] - a[0]) * dx + (p[2] - a[2]) * dz) / d : 0.0f;
        t = t < 0 ? 0 : (t > 1 ? 1 : t);
        const float x = a[0] + t * dx - p[0], z = a[2] + t * dz - p[2];
        return x * x + z * z;
    }
}

void AgentBoundary::Reset()
{
    m_Center[0] = m_Center[1] = m_Center[2] = FLT_MAX;
    m_SegmentCount = 0;
}

void AgentBoundary::AddSegment(float distance, const float* segment)
{
    int at;
    if (m_SegmentCount == 0)
        at = 0;
    else if (distance >= m_Segments[m_SegmentCount - 1].d)
    {
        // Full, and no nearer than the farthest kept: dropped.
        if (m_SegmentCount >= kMaxSegments)
            return;
        at = m_SegmentCount;
    }
    else
    {
        at = 0;
        while (at < m_SegmentCount && distance > m_Segments[at].d)
            ++at;
        // A full array loses its last entry: with 8 kept and at 3, entries 3 to 6 move to 4 to 7.
        // With 5 kept and at 2, the 3 entries from 2 on move.
        const int moved = (m_SegmentCount < kMaxSegments ? m_SegmentCount : kMaxSegments - 1) - at;
        if (moved > 0)
            std::memmove(&m_Segments[at + 1], &m_Segments[at], sizeof(Segment) * size_t(moved));
    }
    std::memcpy(m_Segments[at].s, segment, sizeof(m_Segments[at].s));
    m_Segments[at].d = distance;
    if (m_SegmentCount < kMaxSegments)
        ++m_SegmentCount;
}

void AgentBoundary::Update(dtPolyRef polygon, const float* position, float range, const dtNavMeshQuery* query,
                           const dtQueryFilter* filter)
{
    // Without a polygon or a query, no old walls survive.
    if (polygon == 0 || query == nullptr)
    {
        Reset();
        return;
    }
    m_Center[0] = position[0];
    m_Center[1] = position[1];
    m_Center[2] = position[2];
    m_SegmentCount = 0;
    dtPolyRef polys[DT_MAX_NEIGHBOURHOOD_POLYS];
    int polyCount = 0;
    query->findLocalNeighbourhood(polygon, position, range, filter, polys, nullptr, &polyCount,
                                  DT_MAX_NEIGHBOURHOOD_POLYS);
    const float rangeSqr = range * range;
    for (int i = 0; i < polyCount; ++i)
    {
        float segments[DT_MAX_WALL_SEGMENTS * 6];
        dtPolyRef refs[DT_MAX_WALL_SEGMENTS];
        int n = 0;
        query->getPolyWallSegments(polys[i], segments, refs, &n, DT_MAX_WALL_SEGMENTS);
        for (int k = 0; k < n; ++k)
        {
            // An edge into a polygon the agent may not walk is a wall too.
            if (refs[k] != 0 && query->isValidPolyRef(refs[k], filter))
                continue;
            const float* s = &segments[k * 6];
            const float d = DistPtSegSqr2D(position, s, s + 3);
            if (d <= rangeSqr)
                AddSegment(d, s);
        }
    }
}

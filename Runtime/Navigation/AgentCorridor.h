#pragma once
// An agent's path as the polygons from the one under its position to the one of its target; moved, trimmed
// and shortened locally every frame so that full searches are needed only for new targets.

#include <cstdint>

#include "Runtime/Navigation/Detour/DetourNavMeshQuery.h"

class AgentCorridor
{
public:
    static const unsigned char kValid = 1;
    static const unsigned char kPartial = 2;

    AgentCorridor();
    ~AgentCorridor();
    AgentCorridor(const AgentCorridor&) = delete;
    AgentCorridor& operator=(const AgentCorridor&) = delete;

    // Allocates the path for capacity polygons: empty, valid, planned at the mesh's current counter.
    bool Init(const dtNavMesh* mesh, int capacity);
    // Frees the path.
    void Destroy();
    // Position and target at the point on the one polygon.
    void Reset(dtPolyRef polygon, const float* position);
    // Takes a planned path; the target's height from its last polygon when the query gives one.
    void SetCorridor(const float* target, const dtNavMeshQuery* query, const dtPolyRef* path, int count, bool partial);
    // Position onto the target, only the last polygon kept.
    void TrimToTarget();

    // At most maxCorners corners of the string-pulled path: leading ones on the position dropped (off-mesh ones
    // kept), none after the first off-mesh corner; the partial bit of the straight path copied.
    dtStatus FindCorners(float* cornerVerts, unsigned char* cornerFlags, dtPolyRef* cornerPolys, int* cornerCount,
                         int maxCorners, const dtNavMeshQuery* query) const;

    // Moves the position along the surface toward the point and merges the polygons it visited into the start.
    void MovePosition(const float* point, const dtNavMeshQuery* query, const dtQueryFilter* filter);
    // Moves the target along the surface toward the point and merges the polygons it visited into the end.
    void MoveTargetPosition(const float* point, const dtNavMeshQuery* query, const dtQueryFilter* filter);
    // Shortcuts the start of the path when a ray from the position reaches nearly all the way to the point.
    void OptimizePathVisibility(const float* point, const dtNavMeshQuery* query, const dtQueryFilter* filter);
    // A short local search (8 iterations, 8 polygons) that may replace the start of the path.
    bool OptimizePathTopology(dtNavMeshQuery* query, const dtQueryFilter* filter);
    // Advances the path onto the link polygon; its start and end as entered, the position onto the end.
    bool MoveOverOffMeshConnection(dtPolyRef linkRef, float* startPos, float* endPos, const dtNavMeshQuery* query);

    void SetValid(bool valid) { m_Flags = valid ? (m_Flags | kValid) : (m_Flags & ~kValid); }
    void SetPartial(bool partial) { m_Flags = partial ? (m_Flags | kPartial) : (m_Flags & ~kPartial); }
    bool IsValid() const { return (m_Flags & kValid) != 0; }
    bool IsPartial() const { return (m_Flags & kPartial) != 0; }
    // Planned before the mesh's counter last changed, or marked stale.
    bool IsStale() const;
    void SetStale(bool stale);
    uint32_t GetChangeCounter() const { return m_ChangeCounter; }
    void SetChangeCounter(uint32_t counter) { m_ChangeCounter = counter; }

    const float* GetPos() const { return m_Position; }
    const float* GetTarget() const { return m_Target; }
    void SetPos(const float* position);
    const dtPolyRef* GetPath() const { return m_Path; }
    int GetPathCount() const { return m_PathCount; }
    int GetCapacity() const { return m_Capacity; }
    dtPolyRef GetFirstPoly() const { return m_PathCount > 0 ? m_Path[0] : 0; }
    dtPolyRef GetLastPoly() const { return m_PathCount > 0 ? m_Path[m_PathCount - 1] : 0; }
    const dtNavMesh* GetMesh() const { return m_Mesh; }

private:
    float m_Position[3];
    float m_Target[3];
    const dtNavMesh* m_Mesh;
    dtPolyRef* m_Path;
    int m_PathCount;
    int m_Capacity;
    unsigned char m_Flags;
    uint32_t m_ChangeCounter;
};

// The merges of polygons visited or crossed into a path (polygons match by reference); each answers the new
// count and never exceeds the capacity.
// The position moved: the visited polygons, newest first, replace the path up to the last one they share.
int MergeCorridorStartMoved(dtPolyRef* path, int count, int capacity, const dtPolyRef* visited, int visitedCount);
// The target moved: the visited polygons after the first one the path shares follow it.
int MergeCorridorEndMoved(dtPolyRef* path, int count, int capacity, const dtPolyRef* visited, int visitedCount);
// A shortcut from the start: its polygons before the last one the path shares replace the path up to there.
int MergeCorridorStartShortcut(dtPolyRef* path, int count, int capacity, const dtPolyRef* shortcut, int shortcutCount);

/*
 * Keeps an agent's route as a list of polygons from its position to its target, and repairs that
 * list as either end moves. A move or shortcut asks the query for a short run of polygons, which a
 * merge function splices into m_Path in place, within its capacity. Init must come before a path
 * can be stored. A failed move marks the corridor invalid and leaves the position or target where
 * it was; staleness is tracked apart from that, through the mesh's change counter.
 */
#include "Runtime/Navigation/AgentCorridor.h"

#include <cstring>

namespace
{
    void Copy3(float* dst, const float* src)
    {
        dst[0] = src[0];
        dst[1] = src[1];
        dst[2] = src[2];
    }

    // The last index of path with a match in list, and the earliest such match; false when none.
    bool LastShared(const dtPolyRef* path, int count, const dtPolyRef* list, int listCount, int& i, int& j)
    {
        for (i = count - 1; i >= 0; --i)
            for (j = 0; j < listCount; ++j)
                if (path[i] == list[j])
                    return true;
        return false;
    }
}

// Splices at the path's last polygon that was also visited, so the polygons before it are dropped.
// Visited runs from the old start to the new one, hence the reversed copy: path A B C D with
// visited A B E gives i = 1, j = 1 and the result E B C D.
int MergeCorridorStartMoved(dtPolyRef* path, int count, int capacity, const dtPolyRef* visited, int visitedCount)
{
    int i, j;
    if (!LastShared(path, count, visited, visitedCount, i, j))
        return count;
    const int front = visitedCount - j;
    // The path after i moves to sit behind the visited polygons, its tail cut to the capacity.
    int tail = count - (i + 1);
    if (front + tail > capacity)
        tail = capacity - front;
    // The tail has to move before the front is written over it.
    if (tail > 0)
        std::memmove(path + front, path + i + 1, sizeof(dtPolyRef) * size_t(tail));
    else
        tail = 0;
    const int kept = front < capacity ? front : capacity;
    for (int k = 0; k < kept; ++k)
        path[k] = visited[visitedCount - 1 - k];
    return kept + tail;
}

// Splices at the first shared polygon: path A B C with visited C D E becomes A B C D E, while
// visited C B, a step back, cuts it to A B.
int MergeCorridorEndMoved(dtPolyRef* path, int count, int capacity, const dtPolyRef* visited, int visitedCount)
{
    int i = -1, j = -1;
    for (int p = 0; p < count && i < 0; ++p)
        for (int v = 0; v < visitedCount; ++v)
            if (path[p] == visited[v])
            {
                i = p;
                j = v;
                break;
            }
    if (i < 0)
        return count;
    int added = visitedCount - (j + 1);
    if (added > capacity - (i + 1))
        added = capacity - (i + 1);
    if (added < 0)
        added = 0;
    if (added > 0)
        std::memcpy(path + i + 1, visited + j + 1, sizeof(dtPolyRef) * size_t(added));
    return i + 1 + added;
}

int MergeCorridorStartShortcut(dtPolyRef* path, int count, int capacity, const dtPolyRef* shortcut, int shortcutCount)
{
    int i, j;
    // With j at 0 the shared polygon is the shortcut's own first, so there is nothing to put in
    // front.
    if (!LastShared(path, count, shortcut, shortcutCount, i, j) || j == 0)
        return count;
    // The shortcut's first j polygons, then the path from i on.
    const int front = j < capacity ? j : capacity;
    // The shared polygon comes from the path, not from the shortcut: path A B C D with shortcut A
    // E D gives i = 3, j = 2 and the result A E D.
    int tail = count - i;
    if (front + tail > capacity)
        tail = capacity - front;
    if (tail > 0)
        std::memmove(path + front, path + i, sizeof(dtPolyRef) * size_t(tail));
    else
        tail = 0;
    std::memcpy(path, shortcut, sizeof(dtPolyRef) * size_t(front));
    return front + tail;
}

AgentCorridor::AgentCorridor()
    : m_Position{0, 0, 0}, m_Target{0, 0, 0}, m_Mesh(nullptr), m_Path(nullptr), m_PathCount(0), m_Capacity(0),
      m_Flags(0), m_ChangeCounter(0)
{
}

AgentCorridor::~AgentCorridor()
{
    Destroy();
}

bool AgentCorridor::Init(const dtNavMesh* mesh, int capacity)
{
    Destroy();
    if (capacity <= 0)
        return false;
    m_Path = static_cast<dtPolyRef*>(dtAlloc(sizeof(dtPolyRef) * size_t(capacity)));
    if (m_Path == nullptr)
        return false;
    m_Mesh = mesh;
    m_Capacity = capacity;
    m_PathCount = 0;
    m_Flags = kValid;
    m_ChangeCounter = mesh ? mesh->getChangeCounter() : 0;
    return true;
}

void AgentCorridor::Destroy()
{
    dtFree(m_Path);
    m_Path = nullptr;
    m_Capacity = 0;
    m_PathCount = 0;
}

void AgentCorridor::Reset(dtPolyRef polygon, const float* position)
{
    Copy3(m_Position, position);
    Copy3(m_Target, position);
    m_PathCount = 0;
    // Without an allocated path there is no slot to write, and the count stays 0.
    if (m_Capacity > 0)
    {
        m_Path[0] = polygon;
        m_PathCount = 1;
    }
    m_Flags = kValid;
    m_ChangeCounter = m_Mesh ? m_Mesh->getChangeCounter() : 0;
}

void AgentCorridor::SetPos(const float* position)
{
    Copy3(m_Position, position);
}

void AgentCorridor::SetCorridor(const float* target, const dtNavMeshQuery* query, const dtPolyRef* path, int count,
                                bool partial)
{
    Copy3(m_Target, target);
    if (count > m_Capacity)
        count = m_Capacity;
    if (count < 0 || path == nullptr)
        count = 0;
    if (count > 0)
        std::memmove(m_Path, path, sizeof(dtPolyRef) * size_t(count));
    m_PathCount = count;
    m_Flags = (count > 0 ? kValid : 0) | (partial ? kPartial : 0);
    // Puts the target on the last polygon's surface; when the height query fails, the given height
    // stays.
    float h;
    if (count > 0 && query != nullptr && dtStatusSucceed(query->getPolyHeight(m_Path[count - 1], m_Target, &h)))
        m_Target[1] = h;
}

void AgentCorridor::TrimToTarget()
{
    Copy3(m_Position, m_Target);
    if (m_PathCount > 1)
    {
        m_Path[0] = m_Path[m_PathCount - 1];
        m_PathCount = 1;
    }
}

dtStatus AgentCorridor::FindCorners(float* cornerVerts, unsigned char* cornerFlags, dtPolyRef* cornerPolys,
                                    int* cornerCount, int maxCorners, const dtNavMeshQuery* query) const
{
    *cornerCount = 0;
    if (query == nullptr || m_PathCount == 0)
        return DT_SUCCESS;
    int n = 0;
    const dtStatus status = query->findStraightPath(m_Position, m_Target, m_Path, m_PathCount, cornerVerts,
                                                    cornerFlags, cornerPolys, &n, maxCorners);
    if (dtStatusFailed(status))
        return status;
    if (n == 0)
        return DT_SUCCESS;
    // Leading corners on the position go, but never an off-mesh one.
    int first = 0;
    // The limit is squared, so corners within 0.01 units in x and z are skipped. If all go, the
    // count is 0 and the call still succeeds.
    while (first < n && (cornerFlags[first] & DT_STRAIGHTPATH_OFFMESH_CONNECTION) == 0)
    {
        const float dx = cornerVerts[first * 3] - m_Position[0], dz = cornerVerts[first * 3 + 2] - m_Position[2];
        if (dx * dx + dz * dz > 0.0001f)
            break;
        ++first;
    }
    if (first > 0)
    {
        std::memmove(cornerVerts, cornerVerts + first * 3, sizeof(float) * 3 * size_t(n - first));
        std::memmove(cornerFlags, cornerFlags + first, size_t(n - first));
        std::memmove(cornerPolys, cornerPolys + first, sizeof(dtPolyRef) * size_t(n - first));
        n -= first;
    }
    // Nothing past the first off-mesh link is reported, since the straight walk ends where the
    // link starts; the link's corner itself stays as the last.
    for (int i = 0; i < n; ++i)
        if (cornerFlags[i] & DT_STRAIGHTPATH_OFFMESH_CONNECTION)
        {
            n = i + 1;
            break;
        }
    *cornerCount = n;
    return DT_SUCCESS | (status & DT_PARTIAL_RESULT);
}

void AgentCorridor::MovePosition(const float* point, const dtNavMeshQuery* query, const dtQueryFilter* filter)
{
    // A change in height alone is ignored.
    if (point[0] == m_Position[0] && point[2] == m_Position[2])
        return;
    // A traversal leaves the corridor on the link it crossed, where no surface move starts: the walk goes on
    // from the polygon the link landed on.
    const dtMeshTile* tile;
    const dtPoly* poly;
    if (m_PathCount > 1 && dtStatusSucceed(query->getAttachedNavMesh()->getTileAndPolyByRef(m_Path[0], &tile, &poly)) &&
        poly->getType() == DT_POLYTYPE_OFFMESH_CONNECTION)
    {
        std::memmove(m_Path, m_Path + 1, sizeof(dtPolyRef) * size_t(m_PathCount - 1));
        --m_PathCount;
    }
    float result[3];
    dtPolyRef visited[DT_MAX_MOVE_POLYS];
    int n = 0;
    if (m_PathCount == 0 || dtStatusFailed(query->moveAlongSurface(m_Path[0], m_Position, point, filter, result,
                                                                     visited, &n, DT_MAX_MOVE_POLYS)))
    {
        SetValid(false);
        return;
    }
    m_PathCount = MergeCorridorStartMoved(m_Path, m_PathCount, m_Capacity, visited, n);
    // The merge has put the polygon the move ended on first, so m_Path[0] is the one to ask for
    // the height. A failed query keeps the old height.
    float h = m_Position[1];
    if (dtStatusFailed(query->getPolyHeight(m_Path[0], result, &h)))
        h = m_Position[1];
    m_Position[0] = result[0];
    m_Position[1] = h;
    m_Position[2] = result[2];
}

void AgentCorridor::MoveTargetPosition(const float* point, const dtNavMeshQuery* query, const dtQueryFilter* filter)
{
    float result[3];
    dtPolyRef visited[DT_MAX_MOVE_POLYS];
    int n = 0;
    if (m_PathCount == 0 || dtStatusFailed(query->moveAlongSurface(m_Path[m_PathCount - 1], m_Target, point, filter,
                                                                     result, visited, &n, DT_MAX_MOVE_POLYS)))
    {
        SetValid(false);
        return;
    }
    // Visited starts at the old last polygon, so it is appended in its own order, without the
    // reversal used for the start.
    m_PathCount = MergeCorridorEndMoved(m_Path, m_PathCount, m_Capacity, visited, n);
    float h = m_Target[1];
    if (dtStatusFailed(query->getPolyHeight(m_Path[m_PathCount - 1], result, &h)))
        h = m_Target[1];
    m_Target[0] = result[0];
    m_Target[1] = h;
    m_Target[2] = result[2];
}

void AgentCorridor::OptimizePathVisibility(const float* point, const dtNavMeshQuery* query, const dtQueryFilter* filter)
{
    if (m_PathCount == 0)
        return;
    float t = 0, normal[3];
    dtPolyRef crossed[DT_MAX_RAYCAST_POLYS];
    int n = 0;
    if (dtStatusFailed(query->raycast(m_Path[0], m_Position, point, filter, &t, normal, crossed, &n,
                                      DT_MAX_RAYCAST_POLYS)))
        return;
    // The ray must have come practically all the way to the point and left its first polygon; a
    // ray stopped early has shown no straight way there.
    if (n > 1 && t > 0.99f)
        m_PathCount = MergeCorridorStartShortcut(m_Path, m_PathCount, m_Capacity, crossed, n);
}

bool AgentCorridor::OptimizePathTopology(dtNavMeshQuery* query, const dtQueryFilter* filter)
{
    if (m_PathCount < 3)
        return false;
    // Bound the work of one call to 8 search iterations and the spliced result to 8 polygons.
    const int kMaxIterations = 8;
    const int kMaxResult = 8;
    dtStatus status = query->initSlicedFindPath(m_Path[0], m_Path[m_PathCount - 1], m_Position, m_Target, filter);
    if (dtStatusFailed(status))
        return false;
    if (dtStatusInProgress(status))
        status = query->updateSlicedFindPath(kMaxIterations, nullptr);
    if (!dtStatusSucceed(status))
        return false;
    dtPolyRef result[kMaxResult];
    int n = 0;
    status = query->finalizeSlicedFindPathPartial(m_Path, m_PathCount, result, &n, kMaxResult);
    if (!dtStatusSucceed(status) || n == 0)
        return false;
    m_PathCount = MergeCorridorStartShortcut(m_Path, m_PathCount, m_Capacity, result, n);
    // True says only that the search gave a result; the merge may still have left the path as it
    // was.
    return true;
}

bool AgentCorridor::MoveOverOffMeshConnection(dtPolyRef linkRef, float* startPos, float* endPos,
                                              const dtNavMeshQuery* query)
{
    (void)query;
    // Stays 0 when the link already heads the path; otherwise it names the polygon before the
    // link, from which the mesh tells which end is the start.
    dtPolyRef previous = 0;
    int at = 0;
    while (at < m_PathCount && m_Path[at] != linkRef)
    {
        previous = m_Path[at];
        ++at;
    }
    if (at == m_PathCount || m_Mesh == nullptr)
        return false;
    // Makes the link the first polygon, the state from which MovePosition later steps to the
    // polygon after it. The cut stands even when the end points cannot be read.
    if (at > 0)
    {
        std::memmove(m_Path, m_Path + at, sizeof(dtPolyRef) * size_t(m_PathCount - at));
        m_PathCount -= at;
    }
    if (dtStatusFailed(m_Mesh->getOffMeshConnectionPolyEndPoints(previous, linkRef, startPos, endPos)))
        return false;
    Copy3(m_Position, endPos);
    return true;
}

bool AgentCorridor::IsStale() const
{
    // A counter of 0 stands for stale whatever the mesh says, and a corridor without a mesh is
    // stale too.
    return m_ChangeCounter == 0 || m_Mesh == nullptr || m_ChangeCounter != m_Mesh->getChangeCounter();
}

void AgentCorridor::SetStale(bool stale)
{
    // Clearing the mark adopts the mesh's current counter, so the corridor stays fresh until the
    // mesh next changes; it does not check the path.
    m_ChangeCounter = stale || m_Mesh == nullptr ? 0 : m_Mesh->getChangeCounter();
}

#pragma once
// Queries over the engine's navigation mesh: the layer-cost filter, the height hook and nearest polygons.

#include "Runtime/Navigation/Detour/DetourNavMesh.h"

// Logging and timing hooks handed to Detour work; the base does nothing. The timer calls run only while the
// timer switch is on.
class dtContext
{
public:
    explicit dtContext(bool state = true) : m_logEnabled(state), m_timerEnabled(state) {}
    virtual ~dtContext() {}

    void startTimer(int label)
    {
        if (m_timerEnabled)
            doStartTimer(label);
    }
    void stopTimer(int label)
    {
        if (m_timerEnabled)
            doStopTimer(label);
    }
    int getAccumulatedTime(int label) const { return m_timerEnabled ? doGetAccumulatedTime(label) : -1; }
    void enableTimer(bool state) { m_timerEnabled = state; }

protected:
    virtual void doResetLog() {}
    virtual void doLog(int category, const char* message, int length)
    {
        (void)category;
        (void)message;
        (void)length;
    }
    virtual void doResetTimers() {}
    virtual void doStartTimer(int label) { (void)label; }
    virtual void doStopTimer(int label) { (void)label; }
    virtual int doGetAccumulatedTime(int label) const
    {
        (void)label;
        return -1;
    }

    bool m_logEnabled;
    bool m_timerEnabled;
};

// 32 layer costs and an include mask over the polygons' layer bits.
class dtQueryFilter
{
public:
    dtQueryFilter();

    // A polygon passes when its flags share a bit with the include mask.
    bool passFilter(dtPolyRef ref, const dtMeshTile* tile, const dtPoly* poly) const
    {
        (void)ref;
        (void)tile;
        return (poly->flags & m_includeFlags) != 0;
    }
    // Length of pa-pb times the layer cost; an off-mesh connection's own cost when it is not -1.
    float getCost(const float* pa, const float* pb, const dtMeshTile* tile, const dtPoly* poly) const;

    float getAreaCost(int area) const { return area >= 0 && area < DT_MAX_AREAS ? m_areaCost[area] : 0.0f; }
    void setAreaCost(int area, float cost)
    {
        if (area >= 0 && area < DT_MAX_AREAS)
            m_areaCost[area] = cost;
    }
    uint32_t getIncludeFlags() const { return m_includeFlags; }
    void setIncludeFlags(uint32_t flags) { m_includeFlags = flags; }

private:
    float m_areaCost[DT_MAX_AREAS];
    uint32_t m_includeFlags;
};

// The height of a position on a polygon; installed in a query, it answers every polygon height.
class dtHeightQuery
{
public:
    virtual ~dtHeightQuery() {}
    virtual dtStatus getHeight(const dtMeshTile* tile, const dtPoly* poly, const float* pos, float* height) const = 0;
};

static const uint32_t DT_NULL_IDX = 0xffffffffu;
static const int DT_NODE_OPEN = 1;
static const int DT_NODE_CLOSED = 2;

// Straight-path corner flags.
static const unsigned char DT_STRAIGHTPATH_START = 1;
static const unsigned char DT_STRAIGHTPATH_END = 2;
static const unsigned char DT_STRAIGHTPATH_OFFMESH_CONNECTION = 4;

// Polygons a surface move, a local neighbourhood search and a ray visit or cross at most, and wall segments a
// polygon answers at most: the callers' fixed buffers.
static const int DT_MAX_MOVE_POLYS = 16;
static const int DT_MAX_NEIGHBOURHOOD_POLYS = 16;
static const int DT_MAX_RAYCAST_POLYS = 32;
static const int DT_MAX_WALL_SEGMENTS = 18;

struct dtNode
{
    float pos[3];
    float cost;
    float total;
    uint32_t pidx;  // parent node index + 1, 0 for none
    uint32_t flags;
    dtPolyRef id;
};

// Search nodes, one per polygon reached, found by reference through a hash of power-of-two size.
class dtNodePool
{
public:
    dtNodePool();
    ~dtNodePool();
    dtNodePool(const dtNodePool&) = delete;
    dtNodePool& operator=(const dtNodePool&) = delete;

    bool init(int maxNodes);
    void clear();
    // The node of the polygon, made when absent; null when the pool is full.
    dtNode* getNode(dtPolyRef id);
    dtNode* findNode(dtPolyRef id) const;
    uint32_t getNodeIdx(const dtNode* node) const { return node ? uint32_t(node - m_nodes) + 1 : 0; }
    dtNode* getNodeAtIdx(uint32_t idx) const { return idx ? &m_nodes[idx - 1] : nullptr; }
    int getMaxNodes() const { return m_maxNodes; }
    int getNodeCount() const { return m_nodeCount; }

private:
    dtNode* m_nodes;
    uint32_t* m_first;
    uint32_t* m_next;
    int m_maxNodes;
    uint32_t m_hashSize;
    int m_nodeCount;
};

// The open list: a binary heap on the nodes' total cost.
class dtNodeQueue
{
public:
    dtNodeQueue();
    ~dtNodeQueue();
    dtNodeQueue(const dtNodeQueue&) = delete;
    dtNodeQueue& operator=(const dtNodeQueue&) = delete;

    bool init(int capacity);
    void clear() { m_size = 0; }
    bool empty() const { return m_size == 0; }
    dtNode* pop();
    // False when the heap is full.
    bool push(dtNode* node);
    void modify(dtNode* node);

private:
    void bubbleUp(int i, dtNode* node);
    void trickleDown(int i, dtNode* node);
    dtNode** m_heap;
    int m_capacity;
    int m_size;
};

// Queries over the mesh. Search semantics of the A* (the sliced search):
// - a node stands for a polygon at a point: the start position for the start polygon, the midpoint of the
//   portal it was first entered through, or for an off-mesh connection the end point it was entered at; stepping to
//   the end polygon also adds the step from its portal to the end position;
// - a step from one point to the next costs its 3D length times the cost factor of the polygon it crosses
//   (the filter's layer cost; an off-mesh connection's own cost when not -1);
// - the heuristic is the straight 3D distance to the end position times 0.999;
// - when the end is not reached, the result ends on the visited polygon of smallest heuristic, the earliest
//   visited on ties, and carries the partial bit.
// Every reference resolves through the mesh's one lookup and every step follows the polygons' links.
// Heights always come from getPolyHeight, so an installed height hook decides them. A query made with no
// search nodes runs every operation but the A*, on fixed stack buffers; no operation allocates.
class dtNavMeshQuery
{
public:
    dtNavMeshQuery();
    ~dtNavMeshQuery();
    dtNavMeshQuery(const dtNavMeshQuery&) = delete;
    dtNavMeshQuery& operator=(const dtNavMeshQuery&) = delete;

    // maxNodes 0 makes a query without a search pool (no A*).
    dtStatus init(const dtNavMesh* mesh, int maxNodes);
    const dtNavMesh* getAttachedNavMesh() const { return m_nav; }
    int getNodePoolSize() const { return m_maxNodes; }

    void setHeightQuery(const dtHeightQuery* query) { m_heightQuery = query; }
    const dtHeightQuery* getHeightQuery() const { return m_heightQuery; }

    // The polygons passing the filter whose bounds overlap the box, handed to the callback in batches.
    dtStatus queryPolygons(const float* center, const float* extents, const dtQueryFilter* filter,
                           dtQueryCallback& callback) const;
    // The polygon passing the filter whose closest point is nearest to the centre; 0 when none.
    dtStatus findNearestPoly(const float* center, const float* extents, const dtQueryFilter* filter,
                             dtPolyRef* nearestRef, float* nearestPt) const;
    // The height of pos on the polygon; reads only, allocates nothing.
    dtStatus getPolyHeight(dtPolyRef ref, const float* pos, float* height) const;

    // Sliced A* from the start polygon at startPos to the end polygon at endPos. Fails for invalid polygons,
    // polygons the filter rejects, or a query without search nodes; the filter must outlive the search.
    dtStatus initSlicedFindPath(dtPolyRef startRef, dtPolyRef endRef, const float* startPos, const float* endPos,
                                const dtQueryFilter* filter);
    // Expands at most maxIter nodes; in progress until the end is reached or the open list is empty.
    dtStatus updateSlicedFindPath(int maxIter, int* doneIters);
    // The polygons from the start to the end (or the best polygon reached, with the partial bit), at most
    // maxPath of them from the start. Ends the search.
    dtStatus finalizeSlicedFindPath(dtPolyRef* path, int* pathCount, int maxPath);
    // As finalizeSlicedFindPath, but ending on the furthest polygon of existing that the search visited
    // (the best polygon reached when none was); the partial bit unless that is the end polygon.
    dtStatus finalizeSlicedFindPathPartial(const dtPolyRef* existing, int existingSize, dtPolyRef* path,
                                           int* pathCount, int maxPath);

    // String-pulls the corridor path (funnel over the portal edges) from startPos to endPos: at most
    // maxStraightPath corners with their flags (start, end, off-mesh connection entry) and the polygon
    // entered at each (0 for the end). An off-mesh connection gives a corner at its entry with the
    // connection's reference and one at its exit. A path that breaks on polygons no longer linked ends on
    // the last reachable polygon with the partial bit; so do the corners found before a portal that is not
    // finite or a funnel that cannot move forward. Start or end positions that are not finite fail.
    dtStatus findStraightPath(const float* startPos, const float* endPos, const dtPolyRef* path, int pathSize,
                              float* straightPath, unsigned char* straightPathFlags, dtPolyRef* straightPathRefs,
                              int* straightPathCount, int maxStraightPath) const;

    // Moves from startPos in the start polygon toward endPos, constrained to the surface: the result is
    // endPos when reachable within the circle over the move, else the nearest point on a wall. visited
    // holds the polygons from the start polygon to the result polygon (at most maxVisited, at most
    // DT_MAX_MOVE_POLYS). The result keeps the start height; callers take the surface height.
    dtStatus moveAlongSurface(dtPolyRef startRef, const float* startPos, const float* endPos,
                              const dtQueryFilter* filter, float* resultPos, dtPolyRef* visited, int* visitedCount,
                              int maxVisited) const;

    // Casts a ray along the surface from startPos in the start polygon toward endPos. t is the fraction of
    // the way at which a wall was hit, exactly 1 when the ray reaches endPos. path holds the polygons crossed
    // (at most maxPath, at most DT_MAX_RAYCAST_POLYS; a ray that needs more stops where the buffer ends).
    dtStatus raycast(dtPolyRef startRef, const float* startPos, const float* endPos, const dtQueryFilter* filter,
                     float* t, float* hitNormal, dtPolyRef* path, int* pathCount, int maxPath) const;
    // The same ray, also summing each crossed piece's 3D length times its polygon's cost factor.
    dtStatus raycast(dtPolyRef startRef, const float* startPos, const float* endPos, const dtQueryFilter* filter,
                     float* t, float* hitNormal, dtPolyRef* path, int* pathCount, int maxPath,
                     float* pathCost) const;

    // The ground polygons reachable from the start polygon through portals within radius of the centre that
    // overlap none found before (at most maxResult, at most DT_MAX_NEIGHBOURHOOD_POLYS), with the polygon each
    // was reached from (0 for the start).
    dtStatus findLocalNeighbourhood(dtPolyRef startRef, const float* centerPos, float radius,
                                    const dtQueryFilter* filter, dtPolyRef* resultRef, dtPolyRef* resultParent,
                                    int* resultCount, int maxResult) const;

    // The polygon's edges as segments (6 floats each) with the polygon beyond each (0 for none): an edge on
    // a tile border splits into its linked portals and the unlinked gaps. At most maxSegments.
    dtStatus getPolyWallSegments(dtPolyRef ref, float* segmentVerts, dtPolyRef* segmentRefs, int* segmentCount,
                                 int maxSegments) const;

    // The closest point on the polygon to pos, its height from getPolyHeight; posOverPoly when pos lies over
    // it.
    dtStatus closestPointOnPoly(dtPolyRef ref, const float* pos, float* closest, bool* posOverPoly) const;
    // The closest point on the polygon's boundary, or pos itself when it lies over the polygon (height kept).
    dtStatus closestPointOnPolyBoundary(dtPolyRef ref, const float* pos, float* closest) const;

    // The polygon exists and passes the filter.
    bool isValidPolyRef(dtPolyRef ref, const dtQueryFilter* filter) const;

private:
    void releaseSearch();
    // The portal from one polygon to the next: the shared edge (its linked part on a tile border), or an
    // off-mesh connection's end point as both ends.
    dtStatus getPortalPoints(dtPolyRef from, dtPolyRef to, float* left, float* right, unsigned char& fromType,
                             unsigned char& toType) const;
    dtStatus getPortalPoints(dtPolyRef from, const dtPoly* fromPoly, const dtMeshTile* fromTile, dtPolyRef to,
                             const dtPoly* toPoly, const dtMeshTile* toTile, float* left, float* right) const;
    dtStatus raycastImpl(dtPolyRef startRef, const float* startPos, const float* endPos,
                         const dtQueryFilter* filter, float* t, float* hitNormal, dtPolyRef* path, int* pathCount,
                         int maxPath, float* pathCost) const;

    struct SlicedQuery
    {
        dtStatus status;
        dtNode* lastBestNode;
        float lastBestNodeCost;
        dtPolyRef startRef, endRef;
        float startPos[3], endPos[3];
        const dtQueryFilter* filter;
    };

    const dtNavMesh* m_nav;
    const dtHeightQuery* m_heightQuery;
    dtNodePool* m_nodePool;
    dtNodeQueue* m_openList;
    int m_maxNodes;
    SlicedQuery m_query;
};

dtNavMeshQuery* dtAllocNavMeshQuery();
void dtFreeNavMeshQuery(dtNavMeshQuery* query);

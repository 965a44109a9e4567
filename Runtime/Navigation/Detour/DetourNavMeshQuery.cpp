/*
 * Answers spatial and path questions over a navigation mesh that it reads but never changes. Long
 * searches run in slices: one call seeds the node pool and open list, repeated updates expand
 * nodes, and a finalising call copies out the polygon chain and wipes the search state. The other
 * queries are const and keep their working data on the stack or in the caller's buffers. A chain
 * from the search can be fed to the straight-path query, which turns polygons into corner points.
 * References are resolved against the mesh again at nearly each step, since tiles and connections
 * may change between calls.
 */
#include "Runtime/Navigation/Detour/DetourNavMeshQuery.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>

// The object is built in memory from dtAlloc, so it has to go back through dtFreeNavMeshQuery and
// not through delete. Returns null when the allocation fails. A fresh query has no mesh and no
// search memory until init succeeds.
dtNavMeshQuery* dtAllocNavMeshQuery()
{
    void* memory = dtAlloc(sizeof(dtNavMeshQuery));
    return memory ? new (memory) dtNavMeshQuery() : nullptr;
}

// The destructor is run by hand because the memory came from dtAlloc. It releases the node pool
// and open list first, as these are separate allocations. Null is accepted and ignored.
void dtFreeNavMeshQuery(dtNavMeshQuery* query)
{
    if (query == nullptr)
        return;
    query->~dtNavMeshQuery();
    dtFree(query);
}

// With each include bit set and each area cost at 1, the cost of a ground segment equals its
// length until the caller changes the filter.
dtQueryFilter::dtQueryFilter()
    : m_includeFlags(0xffffffffu)
{
    for (float& cost : m_areaCost)
        cost = 1.0f;
}

// The cost of a segment is its 3D length times a factor taken from the polygon it crosses. With an
// area cost of 2.5, a segment of length 4 costs 10. An off-mesh connection may bring its own
// factor, which replaces the area cost and is not multiplied with it.
float dtQueryFilter::getCost(const float* pa, const float* pb, const dtMeshTile* tile, const dtPoly* poly) const
{
    const float dx = pb[0] - pa[0], dy = pb[1] - pa[1], dz = pb[2] - pa[2];
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    float cost = getAreaCost(poly->getArea());
    if (poly->getType() == DT_POLYTYPE_OFFMESH_CONNECTION)
    {
        // Connection polygons form one run that begins at offMeshBase, in the same order as their
        // records: with a base of 100, polygon 103 uses record 3. The range test keeps a polygon
        // outside that run from reading a foreign record. A stored cost of -1 leaves the area cost
        // in force.
        const int index = int(poly - tile->polys) - tile->header->offMeshBase;
        if (index >= 0 && index < tile->header->offMeshConCount && tile->offMeshCons[index].cost != -1.0f)
            cost = tile->offMeshCons[index].cost;
    }
    return length * cost;
}

dtNodePool::dtNodePool()
    : m_nodes(nullptr), m_first(nullptr), m_next(nullptr), m_maxNodes(0), m_hashSize(0), m_nodeCount(0)
{
}

dtNodePool::~dtNodePool()
{
    dtFree(m_nodes);
    dtFree(m_first);
    dtFree(m_next);
}

// Expects a fresh pool, because the array pointers are overwritten without freeing earlier ones.
// The bucket count is the smallest power of two not below maxNodes / 4 + 1, so 2048 nodes give
// 1024 buckets and 1000 nodes give 256. A power of two lets the lookup use a mask in place of a
// division. On failure the arrays already obtained stay in the members and the destructor frees
// them.
bool dtNodePool::init(int maxNodes)
{
    uint32_t hashSize = 1;
    while (hashSize < uint32_t(maxNodes) / 4 + 1)
        hashSize <<= 1;
    m_nodes = static_cast<dtNode*>(dtAlloc(sizeof(dtNode) * size_t(maxNodes)));
    m_next = static_cast<uint32_t*>(dtAlloc(sizeof(uint32_t) * size_t(maxNodes)));
    m_first = static_cast<uint32_t*>(dtAlloc(sizeof(uint32_t) * hashSize));
    if (m_nodes == nullptr || m_next == nullptr || m_first == nullptr)
        return false;
    // The sizes are set only after all three allocations succeeded. After a failure the hash size
    // is still 0, which findNode takes as an empty pool.
    m_maxNodes = maxNodes;
    m_hashSize = hashSize;
    std::memset(m_nodes, 0, sizeof(dtNode) * size_t(maxNodes));
    clear();
    return true;
}

namespace
{
    // Mixes the high bits into the low ones, because the callers keep only the low bits as the
    // bucket number. The unsigned wrap-around is part of the mixing.
    uint32_t HashRef(dtPolyRef a)
    {
        a += ~(a << 15);
        a ^= (a >> 10);
        a += (a << 3);
        a ^= (a >> 6);
        a += ~(a << 11);
        a ^= (a >> 16);
        return a;
    }
}

// Resets only the bucket heads and the count, so the work depends on the number of buckets and not
// on the number of nodes. Old node contents stay in memory until getNode hands the entry out
// again, so node pointers from before the call must no longer be used.
void dtNodePool::clear()
{
    for (uint32_t i = 0; i < m_hashSize; ++i)
        m_first[i] = DT_NULL_IDX;
    m_nodeCount = 0;
}

dtNode* dtNodePool::findNode(dtPolyRef id) const
{
    // Without buckets the mask below would wrap to all ones and index a null array.
    if (m_hashSize == 0)
        return nullptr;
    for (uint32_t i = m_first[HashRef(id) & (m_hashSize - 1)]; i != DT_NULL_IDX; i = m_next[i])
        if (m_nodes[i].id == id)
            return &m_nodes[i];
    return nullptr;
}

// Finds the node of a polygon or creates it. A new node is zeroed, and its flags of 0 tell the
// search that the polygon has not been reached yet. Returns null once maxNodes entries are in use.
// The array never grows, so a returned pointer stays good until the next clear.
dtNode* dtNodePool::getNode(dtPolyRef id)
{
    if (dtNode* node = findNode(id))
        return node;
    if (m_nodeCount >= m_maxNodes)
        return nullptr;
    const uint32_t i = uint32_t(m_nodeCount++);
    dtNode& node = m_nodes[i];
    std::memset(&node, 0, sizeof(node));
    node.id = id;
    const uint32_t bucket = HashRef(id) & (m_hashSize - 1);
    // The new entry becomes the head of its bucket's chain, with the old head behind it. Links are
    // indices into m_nodes, and DT_NULL_IDX ends the chain.
    m_next[i] = m_first[bucket];
    m_first[bucket] = i;
    return &node;
}

dtNodeQueue::dtNodeQueue() : m_heap(nullptr), m_capacity(0), m_size(0) {}

dtNodeQueue::~dtNodeQueue()
{
    dtFree(m_heap);
}

// Like the pool, it expects a fresh object, since a heap from an earlier call would not be freed.
// The queue stores pointers to nodes and does not own them.
bool dtNodeQueue::init(int capacity)
{
    m_heap = static_cast<dtNode**>(dtAlloc(sizeof(dtNode*) * size_t(capacity + 1)));
    if (m_heap == nullptr)
        return false;
    m_capacity = capacity;
    m_size = 0;
    return true;
}

// Moves larger parents down into the hole at i and writes the node once, where it fits. From index
// 5 the path goes over 2 to 0. The node may already sit at i, as it does for modify, because that
// slot is overwritten either way. Equal totals stop the climb, so an older entry stays ahead.
void dtNodeQueue::bubbleUp(int i, dtNode* node)
{
    while (i > 0)
    {
        const int parent = (i - 1) / 2;
        if (m_heap[parent]->total <= node->total)
            break;
        m_heap[i] = m_heap[parent];
        i = parent;
    }
    m_heap[i] = node;
}

// Fills the hole at i by pulling up the smaller child, found at 2i + 1 or 2i + 2, until the node
// is no larger than both. m_size must already exclude the slot the node was taken from, otherwise
// the node would be compared with its own old entry.
void dtNodeQueue::trickleDown(int i, dtNode* node)
{
    for (;;)
    {
        int child = i * 2 + 1;
        if (child >= m_size)
            break;
        if (child + 1 < m_size && m_heap[child + 1]->total < m_heap[child]->total)
            ++child;
        if (node->total <= m_heap[child]->total)
            break;
        m_heap[i] = m_heap[child];
        i = child;
    }
    m_heap[i] = node;
}

// Takes the node with the smallest total. The queue must not be empty, as nothing is checked here;
// the search tests empty() first. The last entry is moved to the root and sinks from there. The
// node's open flag is left for the caller to clear.
dtNode* dtNodeQueue::pop()
{
    dtNode* top = m_heap[0];
    --m_size;
    if (m_size > 0)
        trickleDown(0, m_heap[m_size]);
    return top;
}

// Returns false when the heap is full and leaves it unchanged. The node's total must be set
// beforehand, since the position follows from it.
bool dtNodeQueue::push(dtNode* node)
{
    if (m_size >= m_capacity)
        return false;
    ++m_size;
    bubbleUp(m_size - 1, node);
    return true;
}

// Restores the heap order after a queued node's total has been lowered. It only moves the node
// towards the root, so a raised total would break the order. The node is found by a linear scan,
// because nodes do not record their heap position; a node that is not queued changes nothing.
void dtNodeQueue::modify(dtNode* node)
{
    for (int i = 0; i < m_size; ++i)
    {
        if (m_heap[i] == node)
        {
            bubbleUp(i, node);
            return;
        }
    }
}

dtNavMeshQuery::dtNavMeshQuery()
    : m_nav(nullptr), m_heightQuery(nullptr), m_nodePool(nullptr), m_openList(nullptr), m_maxNodes(0), m_query()
{
}

dtNavMeshQuery::~dtNavMeshQuery()
{
    releaseSearch();
}

// Drops the search memory together with the search state, because m_query.lastBestNode points into
// the pool. Pointers are set to null so that a second call, or the destructor after a failed init,
// does nothing more. m_nav is not touched here.
void dtNavMeshQuery::releaseSearch()
{
    if (m_nodePool != nullptr)
    {
        m_nodePool->~dtNodePool();
        dtFree(m_nodePool);
        m_nodePool = nullptr;
    }
    if (m_openList != nullptr)
    {
        m_openList->~dtNodeQueue();
        dtFree(m_openList);
        m_openList = nullptr;
    }
    m_maxNodes = 0;
    std::memset(&m_query, 0, sizeof(m_query));
}

// The mesh is borrowed and has to outlive the query. With maxNodes 0 no pool is built: the sliced
// search then refuses to start, while the position, ray and straight-path queries still work.
// Rejected arguments leave the query as it was, but a valid call discards a search in progress.
dtStatus dtNavMeshQuery::init(const dtNavMesh* mesh, int maxNodes)
{
    if (mesh == nullptr || maxNodes < 0 || maxNodes > 65535)
        return DT_FAILURE | DT_INVALID_PARAM;
    releaseSearch();
    // Cleared before the allocations, so running out of memory leaves a query without a mesh,
    // which the queries that test m_nav reject, and not one bound to the old mesh without its
    // search memory.
    m_nav = nullptr;
    if (maxNodes > 0)
    {
        void* poolMemory = dtAlloc(sizeof(dtNodePool));
        m_nodePool = poolMemory ? new (poolMemory) dtNodePool() : nullptr;
        void* listMemory = dtAlloc(sizeof(dtNodeQueue));
        m_openList = listMemory ? new (listMemory) dtNodeQueue() : nullptr;
        // Either object may exist while the other failed, and releaseSearch copes with each
        // combination.
        if (m_nodePool == nullptr || m_openList == nullptr || !m_nodePool->init(maxNodes) ||
            !m_openList->init(maxNodes))
        {
            releaseSearch();
            return DT_FAILURE | DT_OUT_OF_MEMORY;
        }
    }
    m_nav = mesh;
    m_maxNodes = maxNodes;
    return DT_SUCCESS;
}

namespace
{
    // Hands on only the polygons that pass the filter.
    class FilteringCallback : public dtQueryCallback
    {
    public:
        FilteringCallback(const dtQueryFilter& filter, dtQueryCallback& inner) : m_filter(filter), m_inner(inner) {}
        // Compacts the two arrays in place before handing them on, so the caller's batch is
        // changed. This is sound because n never passes i: of five polygons with the second and
        // fourth rejected, entries 0, 2 and 4 end up in 0 to 2 and n is 3. A batch with nothing
        // left is not reported at all.
        void process(const dtMeshTile* tile, dtPolyRef* refs, const dtPoly** polys, int count) override
        {
            int n = 0;
            for (int i = 0; i < count; ++i)
            {
                if (!m_filter.passFilter(refs[i], tile, polys[i]))
                    continue;
                refs[n] = refs[i];
                polys[n] = polys[i];
                ++n;
            }
            if (n > 0)
                m_inner.process(tile, refs, polys, n);
        }

    private:
        // Both references are borrowed, so the object must not outlive the filter and callback it
        // was built from; queryPolygons keeps it on the stack for one call.
        const dtQueryFilter& m_filter;
        dtQueryCallback& m_inner;
    };
}

// The extents are half sizes: a centre of 10 with an extent of 2 covers 8 to 12. Each tile slot is
// tested against the box, so the time grows with the slot count even for a small box. The callback
// may be called several times, once or not at all, and finding nothing still counts as success.
dtStatus dtNavMeshQuery::queryPolygons(const float* center, const float* extents, const dtQueryFilter* filter,
                                       dtQueryCallback& callback) const
{
    if (m_nav == nullptr || center == nullptr || extents == nullptr || filter == nullptr)
        return DT_FAILURE | DT_INVALID_PARAM;
    const float qmin[3] = {center[0] - extents[0], center[1] - extents[1], center[2] - extents[2]};
    const float qmax[3] = {center[0] + extents[0], center[1] + extents[1], center[2] + extents[2]};
    FilteringCallback filtering(*filter, callback);
    for (int i = 0; i < m_nav->getMaxTiles(); ++i)
    {
        const dtMeshTile* tile = m_nav->getTile(i);
        const dtMeshHeader* h = tile->header;
        // An empty slot has a null header and must be sorted out before its bounds are read. Boxes
        // that merely touch still count as overlapping.
        if (h == nullptr || qmin[0] > h->bmax[0] || qmax[0] < h->bmin[0] || qmin[1] > h->bmax[1] ||
            qmax[1] < h->bmin[1] || qmin[2] > h->bmax[2] || qmax[2] < h->bmin[2])
            continue;
        m_nav->queryPolygonsInTile(tile, qmin, qmax, filtering);
    }
    return DT_SUCCESS;
}

// Runs queryPolygons with a callback that keeps the nearest polygon across the batches and tiles.
// Finding nothing is a success with a reference of 0, and nearestPt then keeps its old content, so
// callers have to test the reference. When the query fails, neither output is written.
dtStatus dtNavMeshQuery::findNearestPoly(const float* center, const float* extents, const dtQueryFilter* filter,
                                         dtPolyRef* nearestRef, float* nearestPt) const
{
    if (nearestRef == nullptr || m_nav == nullptr)
        return DT_FAILURE | DT_INVALID_PARAM;
    dtFindNearestPolyQuery query(*m_nav, center);
    const dtStatus status = queryPolygons(center, extents, filter, query);
    if (dtStatusFailed(status))
        return status;
    *nearestRef = query.nearestRef();
    if (nearestPt != nullptr && query.nearestRef() != 0)
        std::memcpy(nearestPt, query.nearestPoint(), sizeof(float) * 3);
    return DT_SUCCESS;
}

// The height comes from one of three places: the line between the ends for an off-mesh connection,
// the height hook if one is set, and otherwise the detail triangles. A null height pointer turns
// the detail and connection cases into a plain test of success.
dtStatus dtNavMeshQuery::getPolyHeight(dtPolyRef ref, const float* pos, float* height) const
{
    if (m_nav == nullptr || pos == nullptr)
        return DT_FAILURE | DT_INVALID_PARAM;
    const dtMeshTile* tile;
    const dtPoly* poly;
    if (dtStatusFailed(m_nav->getTileAndPolyByRef(ref, &tile, &poly)))
        return DT_FAILURE | DT_INVALID_PARAM;
    if (poly->getType() == DT_POLYTYPE_OFFMESH_CONNECTION)
    {
        const float* v0 = &tile->verts[poly->verts[0] * 3];
        const float* v1 = &tile->verts[poly->verts[1] * 3];
        const float d0 = std::sqrt((pos[0] - v0[0]) * (pos[0] - v0[0]) + (pos[1] - v0[1]) * (pos[1] - v0[1]) +
                                   (pos[2] - v0[2]) * (pos[2] - v0[2]));
        const float d1 = std::sqrt((pos[0] - v1[0]) * (pos[0] - v1[0]) + (pos[1] - v1[1]) * (pos[1] - v1[1]) +
                                   (pos[2] - v1[2]) * (pos[2] - v1[2]));
        if (height != nullptr)
        {
            // The share of the way is estimated from the distances to both ends, which also works
            // for a position beside the connection. With end heights 2 and 6 and distances 1 and
            // 3, u is 0.25 and the height 3. The sum is 0 only when the position and both ends
            // coincide; the first end's height is used then.
            const float sum = d0 + d1;
            const float u = sum > 0 ? d0 / sum : 0.0f;
            *height = v0[1] + (v1[1] - v0[1]) * u;
        }
        return DT_SUCCESS;
    }
    // A hook takes over completely for ground polygons: its status is returned as it is, with no
    // fallback to the detail mesh.
    if (m_heightQuery != nullptr)
        return m_heightQuery->getHeight(tile, poly, pos, height);
    // A height mesh is only read through the hook.
    if (tile->header->flags & DT_TILE_HEIGHT_MESH)
        return DT_FAILURE;
    float h;
    // Fails when the position lies over none of the polygon's detail triangles, so a position
    // beside the polygon gives an error and not an extrapolated height.
    if (!m_nav->getPolyDetailHeight(tile, poly, pos, &h))
        return DT_FAILURE | DT_INVALID_PARAM;
    if (height != nullptr)
        *height = h;
    return DT_SUCCESS;
}

namespace
{
    // Holds the estimate slightly below the straight distance, which leaves room for rounding. The
    // estimate is a lower bound of the real cost only while cost factors are not below about 1;
    // with cheaper areas the search may settle on a path that is not the cheapest.
    const float kHeuristicScale = 0.999f;

    void Copy3(float* dst, const float* src)
    {
        dst[0] = src[0];
        dst[1] = src[1];
        dst[2] = src[2];
    }

    void Lerp3(float* dst, const float* a, const float* b, float t)
    {
        dst[0] = a[0] + (b[0] - a[0]) * t;
        dst[1] = a[1] + (b[1] - a[1]) * t;
        dst[2] = a[2] + (b[2] - a[2]) * t;
    }

    float Dist3(const float* a, const float* b)
    {
        const float dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    }

    bool Finite3(const float* v)
    {
        return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
    }

    // Treats points closer than 1/16384 of a unit as the same. Both sides are squared to avoid the
    // root. A NaN coordinate makes the comparison false, so such points never count as equal.
    bool Equal3(const float* a, const float* b)
    {
        const float dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
        const float threshold = 1.0f / 16384.0f;
        return dx * dx + dy * dy + dz * dz < threshold * threshold;
    }

    // Positive when c lies on the inner side of the directed edge a-b for the mesh's polygon winding.
    float TriArea2D(const float* a, const float* b, const float* c)
    {
        // Twice the signed area in the x/z plane; heights play no part. With a at the origin and b
        // one unit along +z, a point one unit along +x gives 1 * 1 - 0 * 0 = 1. The funnel and the
        // clipping below depend on this sign.
        return (c[0] - a[0]) * (b[2] - a[2]) - (b[0] - a[0]) * (c[2] - a[2]);
    }

    // Returns the squared distance in x/z, so callers compare it with squared radii. t is the
    // place of the nearest point on the segment, clamped to 0 to 1. A segment without length gives
    // t = 0 and the distance to a.
    float DistPtSegSqr2D(const float* p, const float* a, const float* b, float& t)
    {
        const float dx = b[0] - a[0], dz = b[2] - a[2];
        const float d = dx * dx + dz * dz;
        t = d > 0 ? ((p[0] - a[0]) * dx + (p[2] - a[2]) * dz) / d : 0.0f;
        t = t < 0 ? 0 : (t > 1 ? 1 : t);
        const float x = a[0] + t * dx - p[0], z = a[2] + t * dz - p[2];
        return x * x + z * z;
    }

    // The polygon's vertices copied out (at most DT_VERTS_PER_POLYGON).
    int PolyVerts(const dtMeshTile* tile, const dtPoly* poly, float* out)
    {
        // The caller's buffer needs room for DT_VERTS_PER_POLYGON * 3 floats. The copy is in
        // polygon order, so edge j runs from vertex j to the next one, wrapping at the end.
        for (int i = 0; i < poly->vertCount; ++i)
            Copy3(&out[i * 3], &tile->verts[poly->verts[i] * 3]);
        return poly->vertCount;
    }

    // A point exactly on an edge counts as inside, because only a negative side value rejects it.
    // Neighbouring polygons therefore both contain a point on their shared edge.
    bool PointInConvexPoly2D(const float* p, const float* verts, int n)
    {
        for (int i = 0; i < n; ++i)
            if (TriArea2D(&verts[i * 3], &verts[((i + 1) % n) * 3], p) < 0)
                return false;
        return true;
    }

    // Clips the segment p0-p1, extended beyond p1, against the convex polygon: the entry and exit fractions and
    // the edges they lie on.
    bool IntersectSegmentPoly2D(const float* p0, const float* p1, const float* verts, int n, float& tmin,
                                float& tmax, int& segMin, int& segMax)
    {
        // The exit is not limited to 1, which tells the caller whether the segment ends inside. In
        // a polygon from x = 0 to 10, a segment from 2 to 6 leaves at 2.0, while one from 2 to 12
        // leaves at 0.8. segMax stays -1 when no edge limits the exit.
        tmin = 0;
        tmax = FLT_MAX;
        segMin = segMax = -1;
        for (int i = 0; i < n; ++i)
        {
            const float* a = &verts[i * 3];
            const float* b = &verts[((i + 1) % n) * 3];
            const float f0 = TriArea2D(a, b, p0);
            const float df = TriArea2D(a, b, p1) - f0;
            // The segment runs parallel to this edge, or has no length. The edge then either
            // excludes the whole segment or puts no limit on it, and the division below must be
            // avoided.
            if (std::fabs(df) < 1e-8f)
            {
                if (f0 < 0)
                    return false;
                continue;
            }
            // The side value changes linearly from f0 by df, so it is zero at -f0 / df. Inside is
            // positive: a falling value means the segment leaves across this edge, a rising one
            // that it enters.
            const float t = -f0 / df;
            if (df < 0)
            {
                if (t < tmax)
                {
                    tmax = t;
                    segMax = i;
                }
            }
            else if (t > tmin)
            {
                tmin = t;
                segMin = i;
            }
            if (tmin > tmax)
                return false;
        }
        return true;
    }

    // Whether two convex polygons overlap in x/z by more than a hair; touching edges do not.
    bool OverlapPolyPoly2D(const float* a, int na, const float* b, int nb)
    {
        // Uses the separating-axis test: convex polygons are apart when their projections on the
        // normal of some edge do not overlap. The tolerance lets neighbours that share an edge
        // pass as separate in spite of rounding.
        const float eps = 1e-4f;
        const float* polys[2] = {a, b};
        const int counts[2] = {na, nb};
        for (int which = 0; which < 2; ++which)
        {
            const float* p = polys[which];
            const int n = counts[which];
            for (int i = 0; i < n; ++i)
            {
                const float* v0 = &p[i * 3];
                const float* v1 = &p[((i + 1) % n) * 3];
                // The axis is the edge's normal in x/z. It is not normalised, so projections are
                // scaled by the edge length.
                const float nx = v1[2] - v0[2], nz = -(v1[0] - v0[0]);
                float amin = FLT_MAX, amax = -FLT_MAX, bmin = FLT_MAX, bmax = -FLT_MAX;
                for (int k = 0; k < na; ++k)
                {
                    const float d = a[k * 3] * nx + a[k * 3 + 2] * nz;
                    amin = d < amin ? d : amin;
                    amax = d > amax ? d : amax;
                }
                for (int k = 0; k < nb; ++k)
                {
                    const float d = b[k * 3] * nx + b[k * 3 + 2] * nz;
                    bmin = d < bmin ? d : bmin;
                    bmax = d > bmax ? d : bmax;
                }
                // Scales the tolerance by the same length as the projections, so it means the same
                // distance for short and long edges. For unit squares meeting at x = 1, one ends
                // at 1 and the other begins at 1; 1 - 0.0001 is below 1, so they count as
                // separate.
                const float len = std::sqrt(nx * nx + nz * nz);
                const float e = eps * (len > 0 ? len : 1.0f);
                if (amin + e > bmax || amax - e < bmin)
                    return false;
            }
        }
        return true;
    }

    // A span of a polygon edge, as fractions from the edge's first vertex to its second, with the polygon
    // beyond it (0 for a wall).
    struct EdgeSpan
    {
        // t0 is not above t1, and both count from the edge's first vertex even when a border link
        // stores its range the other way round.
        float t0, t1;
        dtPolyRef ref;
    };
    // Room for eight portals, a gap before each of them and one gap after the last: 17 spans.
    const int kMaxEdgeSpans = 2 * 8 + 1;

    // The linked part of a border link as fractions from va to vb.
    void BorderLinkRange(const dtLink& link, const float* va, const float* vb, float& t0, float& t1)
    {
        // Index 2 is z and 0 is x: borders on sides 0 and 4 run along z, the others along x. The
        // stored range counts in 255ths from the lower coordinate to the higher. With bmin 51 and
        // bmax 102 the range is 0.2 to 0.4, and on an edge running towards lower coordinates it
        // becomes 0.6 to 0.8. Without the flip the portal would lie mirrored on the edge.
        const int along = (link.side == 0 || link.side == 4) ? 2 : 0;
        const float s0 = link.bmin / 255.0f, s1 = link.bmax / 255.0f;
        if (va[along] <= vb[along])
        {
            t0 = s0;
            t1 = s1;
        }
        else
        {
            t0 = 1.0f - s1;
            t1 = 1.0f - s0;
        }
    }

    // The spans of edge j: an internal edge is one span, a border edge its portals and the gaps between.
    int EdgeSpans(const dtMeshTile* tile, const dtPoly* poly, int j, EdgeSpan* out)
    {
        const unsigned short nei = poly->neis[j];
        // An edge inside the tile has at most one neighbour, so the whole edge is one span. The
        // reference is taken from the link and not built from the neighbour number; a neighbour
        // without a link therefore reads as a wall, just like the number 0.
        if ((nei & DT_EXT_LINK) == 0)
        {
            dtPolyRef ref = 0;
            if (nei != 0)
                for (uint32_t i = poly->firstLink; i != DT_NULL_LINK; i = tile->links[i].next)
                    if (tile->links[i].edge == j)
                    {
                        ref = tile->links[i].ref;
                        break;
                    }
            out[0] = {0.0f, 1.0f, ref};
            return 1;
        }
        const float* va = &tile->verts[poly->verts[j] * 3];
        const float* vb = &tile->verts[poly->verts[(j + 1) % poly->vertCount] * 3];
        EdgeSpan portals[8];
        int n = 0;
        for (uint32_t i = poly->firstLink; i != DT_NULL_LINK && n < 8; i = tile->links[i].next)
        {
            const dtLink& link = tile->links[i];
            if (link.edge != j || link.side == 0xff || link.ref == 0)
                continue;
            EdgeSpan span;
            BorderLinkRange(link, va, vb, span.t0, span.t1);
            span.ref = link.ref;
            // Inserts the portal in order of t0, since links come in list order. The gap search
            // below relies on sorted portals.
            int at = n++;
            while (at > 0 && portals[at - 1].t0 > span.t0)
            {
                portals[at] = portals[at - 1];
                --at;
            }
            portals[at] = span;
        }
        int count = 0;
        // Holds the end of the part covered so far, and a portal that starts later leaves a wall
        // in between. A single portal from 0.2 to 0.5 gives a wall up to 0.2, the portal, and a
        // wall from 0.5 to 1. Gaps of 0.001 or less are dropped as rounding.
        float at = 0.0f;
        for (int i = 0; i < n; ++i)
        {
            if (portals[i].t0 > at + 1e-3f)
                out[count++] = {at, portals[i].t0, 0};
            out[count++] = portals[i];
            // Portals may overlap; taking the larger end prevents a short one inside a long one
            // from opening a false gap.
            at = portals[i].t1 > at ? portals[i].t1 : at;
        }
        if (at < 1.0f - 1e-3f)
            out[count++] = {at, 1.0f, 0};
        return count;
    }
}

// A null filter asks only whether the reference still names a polygon of the mesh.
bool dtNavMeshQuery::isValidPolyRef(dtPolyRef ref, const dtQueryFilter* filter) const
{
    const dtMeshTile* tile;
    const dtPoly* poly;
    if (m_nav == nullptr || dtStatusFailed(m_nav->getTileAndPolyByRef(ref, &tile, &poly)))
        return false;
    return filter == nullptr || filter->passFilter(ref, tile, poly);
}

// The mesh supplies the closest point, then the height is refined through getPolyHeight at that
// point, which also involves the height hook. If no height can be had there, the height the mesh
// gave stays.
dtStatus dtNavMeshQuery::closestPointOnPoly(dtPolyRef ref, const float* pos, float* closest, bool* posOverPoly) const
{
    if (m_nav == nullptr || pos == nullptr || closest == nullptr || !m_nav->isValidPolyRef(ref))
        return DT_FAILURE | DT_INVALID_PARAM;
    m_nav->closestPointOnPoly(ref, pos, closest, posOverPoly);
    float h;
    if (dtStatusSucceed(getPolyHeight(ref, closest, &h)))
        closest[1] = h;
    return DT_SUCCESS;
}

// Works in x/z. A position inside the polygon is returned unchanged with its own height, without
// being moved to an edge. From outside, the nearest point on the edges is returned with the height
// interpolated between the edge's vertices.
dtStatus dtNavMeshQuery::closestPointOnPolyBoundary(dtPolyRef ref, const float* pos, float* closest) const
{
    const dtMeshTile* tile;
    const dtPoly* poly;
    if (m_nav == nullptr || pos == nullptr || closest == nullptr ||
        dtStatusFailed(m_nav->getTileAndPolyByRef(ref, &tile, &poly)))
        return DT_FAILURE | DT_INVALID_PARAM;
    float verts[DT_VERTS_PER_POLYGON * 3];
    const int n = PolyVerts(tile, poly, verts);
    if (n >= 3 && PointInConvexPoly2D(pos, verts, n))
    {
        Copy3(closest, pos);
        return DT_SUCCESS;
    }
    float best = FLT_MAX;
    // A polygon with two vertices is a line, so its one segment is enough; the wrapped second edge
    // would be the same line backwards.
    const int edges = n >= 3 ? n : 1;
    for (int i = 0; i < edges; ++i)
    {
        const float* a = &verts[i * 3];
        const float* b = &verts[((i + 1) % n) * 3];
        float t;
        const float d = DistPtSegSqr2D(pos, a, b, t);
        if (d < best)
        {
            best = d;
            Lerp3(closest, a, b, t);
        }
    }
    return DT_SUCCESS;
}

// Resolves both references, reports the polygon types and leaves the geometry to the other
// overload. It uses the mesh without testing for it, so the caller has to make sure that init has
// succeeded. The types let findStraightPath mark corners where a connection begins.
dtStatus dtNavMeshQuery::getPortalPoints(dtPolyRef from, dtPolyRef to, float* left, float* right,
                                         unsigned char& fromType, unsigned char& toType) const
{
    const dtMeshTile* fromTile;
    const dtPoly* fromPoly;
    const dtMeshTile* toTile;
    const dtPoly* toPoly;
    if (dtStatusFailed(m_nav->getTileAndPolyByRef(from, &fromTile, &fromPoly)) ||
        dtStatusFailed(m_nav->getTileAndPolyByRef(to, &toTile, &toPoly)))
        return DT_FAILURE | DT_INVALID_PARAM;
    fromType = fromPoly->getType();
    toType = toPoly->getType();
    return getPortalPoints(from, fromPoly, fromTile, to, toPoly, toTile, left, right);
}

dtStatus dtNavMeshQuery::getPortalPoints(dtPolyRef from, const dtPoly* fromPoly, const dtMeshTile* fromTile,
                                         dtPolyRef to, const dtPoly* toPoly, const dtMeshTile* toTile, float* left,
                                         float* right) const
{
    (void)toTile;
    // The portal is defined by the link from one polygon to the other, so the order of the
    // arguments matters. When several links lead to the same polygon, the first in the list
    // decides.
    const dtLink* link = nullptr;
    for (uint32_t i = fromPoly->firstLink; i != DT_NULL_LINK; i = fromTile->links[i].next)
        if (fromTile->links[i].ref == to)
        {
            link = &fromTile->links[i];
            break;
        }
    if (link == nullptr)
        return DT_FAILURE | DT_INVALID_PARAM;
    if (fromPoly->getType() == DT_POLYTYPE_OFFMESH_CONNECTION)
    {
        // The connection's link edge names the end the next polygon lies at.
        if (link->edge > 1)
            return DT_FAILURE | DT_INVALID_PARAM;
        // Leaving a connection happens at a single point, so left and right are equal and the
        // portal has no width.
        Copy3(left, &fromTile->verts[fromPoly->verts[link->edge] * 3]);
        Copy3(right, left);
        return DT_SUCCESS;
    }
    if (toPoly->getType() == DT_POLYTYPE_OFFMESH_CONNECTION)
    {
        // The mesh puts the end that belongs to the polygon being left first, so the portal is the
        // point where the connection is entered, whichever way it is travelled.
        float other[3];
        if (dtStatusFailed(m_nav->getOffMeshConnectionPolyEndPoints(from, to, left, other)))
            return DT_FAILURE | DT_INVALID_PARAM;
        Copy3(right, left);
        return DT_SUCCESS;
    }
    if (link->edge >= fromPoly->vertCount)
        return DT_FAILURE | DT_INVALID_PARAM;
    const float* va = &fromTile->verts[fromPoly->verts[link->edge] * 3];
    const float* vb = &fromTile->verts[fromPoly->verts[(link->edge + 1) % fromPoly->vertCount] * 3];
    // Only a link across a tile border can cover part of an edge. The range 0 to 255 is the whole
    // edge and takes the plain copy below, which returns the vertices exactly.
    if (link->side != 0xff && (link->bmin != 0 || link->bmax != 255))
    {
        float t0, t1;
        BorderLinkRange(*link, va, vb, t0, t1);
        Lerp3(left, va, vb, t0);
        Lerp3(right, va, vb, t1);
        return DT_SUCCESS;
    }
    Copy3(left, va);
    Copy3(right, vb);
    return DT_SUCCESS;
}

// Starts a search and discards the previous one. The filter is kept by pointer, so it has to live
// and stay consistent until the last update. Afterwards updateSlicedFindPath is called until the
// status is no longer in progress, then one of the finalising methods.
dtStatus dtNavMeshQuery::initSlicedFindPath(dtPolyRef startRef, dtPolyRef endRef, const float* startPos,
                                            const float* endPos, const dtQueryFilter* filter)
{
    // Reset before the checks, so that a rejected start leaves a failed search behind and later
    // calls cannot continue an older one.
    std::memset(&m_query, 0, sizeof(m_query));
    m_query.status = DT_FAILURE;
    m_query.startRef = startRef;
    m_query.endRef = endRef;
    m_query.filter = filter;
    if (m_nav == nullptr || m_nodePool == nullptr || startPos == nullptr || endPos == nullptr || filter == nullptr ||
        !isValidPolyRef(startRef, filter) || !isValidPolyRef(endRef, filter))
    {
        m_query.status = DT_FAILURE | DT_INVALID_PARAM;
        return m_query.status;
    }
    Copy3(m_query.startPos, startPos);
    Copy3(m_query.endPos, endPos);
    m_nodePool->clear();
    m_openList->clear();
    // This cannot return null: the pool was just cleared, and init builds one only for more than
    // zero nodes.
    dtNode* start = m_nodePool->getNode(startRef);
    Copy3(start->pos, startPos);
    start->pidx = 0;
    start->cost = 0;
    start->total = Dist3(startPos, endPos) * kHeuristicScale;
    start->flags = DT_NODE_OPEN;
    m_openList->push(start);
    m_query.lastBestNode = start;
    // Until a neighbour is reached, the start is the best node. A path that never gets closer to
    // the end than the start is therefore reported as the start polygon alone.
    m_query.lastBestNodeCost = start->total;
    // The search is already complete, so an update returns at once, and finalising gives a path of
    // one polygon.
    if (startRef == endRef)
    {
        m_query.status = DT_SUCCESS;
        return m_query.status;
    }
    m_query.status = DT_IN_PROGRESS;
    return m_query.status;
}

// Expands at most maxIter nodes in order of cost so far plus estimate, and keeps everything for
// the next call. doneIters tells how many nodes this call took from the open list. Once the search
// has ended or failed, further calls only return its status.
dtStatus dtNavMeshQuery::updateSlicedFindPath(int maxIter, int* doneIters)
{
    int iter = 0;
    if (!dtStatusInProgress(m_query.status))
    {
        if (doneIters)
            *doneIters = 0;
        return m_query.status;
    }
    // The mesh may have changed since the last slice. The two ends are tested here and the
    // polygons between them when they are taken from the list or reached through a link.
    if (!m_nav->isValidPolyRef(m_query.startRef) || !m_nav->isValidPolyRef(m_query.endRef))
    {
        m_query.status = DT_FAILURE;
        if (doneIters)
            *doneIters = 0;
        return m_query.status;
    }
    const dtQueryFilter* filter = m_query.filter;
    while (iter < maxIter && !m_openList->empty())
    {
        ++iter;
        dtNode* best = m_openList->pop();
        // The flag is changed right after the pop, because it decides later whether the node is
        // moved within the heap or pushed again.
        best->flags = (best->flags & ~uint32_t(DT_NODE_OPEN)) | DT_NODE_CLOSED;
        // The search ends when the end polygon is taken from the list, not when it is first
        // reached, since a cheaper way to it might still be waiting in the list.
        if (best->id == m_query.endRef)
        {
            m_query.lastBestNode = best;
            m_query.status = DT_SUCCESS;
            if (doneIters)
                *doneIters = iter;
            return m_query.status;
        }
        const dtMeshTile* bestTile;
        const dtPoly* bestPoly;
        if (dtStatusFailed(m_nav->getTileAndPolyByRef(best->id, &bestTile, &bestPoly)))
        {
            // A polygon vanished under the search.
            m_query.status = DT_FAILURE;
            if (doneIters)
                *doneIters = iter;
            return m_query.status;
        }
        const dtNode* parent = m_nodePool->getNodeAtIdx(best->pidx);
        const dtPolyRef parentRef = parent ? parent->id : 0;
        for (uint32_t i = bestPoly->firstLink; i != DT_NULL_LINK; i = bestTile->links[i].next)
        {
            const dtPolyRef neighbourRef = bestTile->links[i].ref;
            // Stepping straight back to the parent could not make the path cheaper, so that link
            // is skipped before the polygon is looked up.
            if (neighbourRef == 0 || neighbourRef == parentRef)
                continue;
            const dtMeshTile* neighbourTile;
            const dtPoly* neighbourPoly;
            if (dtStatusFailed(m_nav->getTileAndPolyByRef(neighbourRef, &neighbourTile, &neighbourPoly)) ||
                !filter->passFilter(neighbourRef, neighbourTile, neighbourPoly))
                continue;
            dtNode* neighbour = m_nodePool->getNode(neighbourRef);
            // The pool is full. Polygons that already have a node are still improved, but new ones
            // are passed over, so the search may end with a partial path although a full one
            // exists.
            if (neighbour == nullptr)
                continue;
            // Flags of 0 mark a node just created. Its position is set once, to the middle of the
            // portal it was first reached through, and is kept when a cheaper way is found later.
            if (neighbour->flags == 0)
            {
                float left[3], right[3];
                if (dtStatusFailed(getPortalPoints(best->id, bestPoly, bestTile, neighbourRef, neighbourPoly,
                                                   neighbourTile, left, right)))
                    continue;
                Lerp3(neighbour->pos, left, right, 0.5f);
            }
            // The stretch between the two portal points lies in the polygon being left, so that
            // polygon's cost factor applies.
            float cost = best->cost + filter->getCost(best->pos, neighbour->pos, bestTile, bestPoly);
            float heuristic;
            // At the end polygon the remaining stretch to the end position is known, so it is
            // added as real cost and the estimate drops to 0. This makes different ways into the
            // end polygon comparable.
            if (neighbourRef == m_query.endRef)
            {
                cost += filter->getCost(neighbour->pos, m_query.endPos, neighbourTile, neighbourPoly);
                heuristic = 0;
            }
            else
                heuristic = Dist3(neighbour->pos, m_query.endPos) * kHeuristicScale;
            const float total = cost + heuristic;
            // The flag test is needed because a new node has a total of 0, which would otherwise
            // look unbeatable. A closed node with a cheaper way passes the test and is opened
            // again.
            if ((neighbour->flags & (DT_NODE_OPEN | DT_NODE_CLOSED)) != 0 && total >= neighbour->total)
                continue;
            neighbour->pidx = m_nodePool->getNodeIdx(best);
            neighbour->cost = cost;
            neighbour->total = total;
            // The test above guarantees that the total has gone down, which modify requires.
            if (neighbour->flags & DT_NODE_OPEN)
                m_openList->modify(neighbour);
            else
            {
                neighbour->flags = DT_NODE_OPEN;
                // The queue holds as many entries as the pool has nodes and an open node is not
                // queued twice, so there is room. Should a push fail, the node is marked closed
                // and does not claim to be queued.
                if (!m_openList->push(neighbour))
                    neighbour->flags = DT_NODE_CLOSED;
            }
            // Remembers the node with the smallest estimate to the end. A partial path leads to it
            // when the end cannot be reached or the search is finalised early.
            if (heuristic < m_query.lastBestNodeCost)
            {
                m_query.lastBestNodeCost = heuristic;
                m_query.lastBestNode = neighbour;
            }
        }
    }
    // Nothing is left to expand and the end polygon was not taken from the list. The path to the
    // best node can still be fetched.
    if (m_openList->empty())
        m_query.status = DT_SUCCESS | DT_PARTIAL_RESULT;
    if (doneIters)
        *doneIters = iter;
    return m_query.status;
}

namespace
{
    // Writes the chain ending on node from its root: at most maxPath polygons, those nearest the root.
    int WriteChain(const dtNodePool& pool, const dtNode* node, dtPolyRef* path, int maxPath)
    {
        // The nodes link from child to parent, so the chain is counted first and then filled from
        // the back. With five nodes and room for three, the positions run from 4 to 0 and only 2,
        // 1 and 0 are written, which keeps the beginning of the path.
        int length = 0;
        for (const dtNode* n = node; n != nullptr; n = pool.getNodeAtIdx(n->pidx))
            ++length;
        int at = length;
        for (const dtNode* n = node; n != nullptr; n = pool.getNodeAtIdx(n->pidx))
        {
            --at;
            if (at < maxPath)
                path[at] = n->id;
        }
        return length < maxPath ? length : maxPath;
    }
}

// Writes the path to the best node, from the start polygon onwards. It also works on a search
// still in progress and then gives the way to the node nearest the end so far. The partial flag
// says only that the chain does not lead to the end polygon; a chain cut to maxPath does not set
// it.
dtStatus dtNavMeshQuery::finalizeSlicedFindPath(dtPolyRef* path, int* pathCount, int maxPath)
{
    if (pathCount)
        *pathCount = 0;
    const dtStatus status = m_query.status;
    const dtNode* last = m_query.lastBestNode;
    const dtPolyRef endRef = m_query.endRef;
    // The state is wiped even when the arguments are rejected below, so a search can be finalised
    // once. A second call finds no best node and fails.
    std::memset(&m_query, 0, sizeof(m_query));
    if (path == nullptr || pathCount == nullptr || maxPath <= 0)
        return DT_FAILURE | DT_INVALID_PARAM;
    if (dtStatusFailed(status) || last == nullptr || m_nodePool == nullptr)
        return DT_FAILURE;
    dtStatus result = DT_SUCCESS;
    if (last->id != endRef)
        result |= DT_PARTIAL_RESULT;
    *pathCount = WriteChain(*m_nodePool, last, path, maxPath);
    return result;
}

// Follows an existing path as far as the search got. The path is scanned from its end for a
// polygon the search has reached: if A, B, C, D is given and D was not reached, the chain to C is
// returned. The order of the polygons in the result comes from the search and may differ from the
// existing path.
dtStatus dtNavMeshQuery::finalizeSlicedFindPathPartial(const dtPolyRef* existing, int existingSize, dtPolyRef* path,
                                                       int* pathCount, int maxPath)
{
    if (pathCount)
        *pathCount = 0;
    const dtStatus status = m_query.status;
    const dtNode* last = m_query.lastBestNode;
    const dtPolyRef endRef = m_query.endRef;
    std::memset(&m_query, 0, sizeof(m_query));
    if (path == nullptr || pathCount == nullptr || maxPath <= 0 || existing == nullptr || existingSize <= 0)
        return DT_FAILURE | DT_INVALID_PARAM;
    if (dtStatusFailed(status) || last == nullptr || m_nodePool == nullptr)
        return DT_FAILURE;
    const dtNode* node = nullptr;
    for (int i = existingSize - 1; i >= 0 && node == nullptr; --i)
    {
        const dtNode* found = m_nodePool->findNode(existing[i]);
        // A node can exist without flags when its portal could not be worked out. It has no cost
        // and no parent, so it must not be used as the end of a chain.
        if (found != nullptr && (found->flags & (DT_NODE_OPEN | DT_NODE_CLOSED)) != 0)
            node = found;
    }
    // None of the existing polygons was reached, so the best node of the search serves as it does
    // in the other finalising method.
    if (node == nullptr)
        node = last;
    dtStatus result = DT_SUCCESS;
    if (node->id != endRef)
        result |= DT_PARTIAL_RESULT;
    *pathCount = WriteChain(*m_nodePool, node, path, maxPath);
    return result;
}

// Pulls a string through the portals between the path's polygons and writes its corners, start and
// end included. Flags and references are optional outputs. The path should come in travel order
// with neighbouring entries linked; where a link is gone, the result ends at the last polygon
// still connected and is marked partial.
dtStatus dtNavMeshQuery::findStraightPath(const float* startPos, const float* endPos, const dtPolyRef* path,
                                          int pathSize, float* straightPath, unsigned char* straightPathFlags,
                                          dtPolyRef* straightPathRefs, int* straightPathCount,
                                          int maxStraightPath) const
{
    if (straightPathCount)
        *straightPathCount = 0;
    if (m_nav == nullptr || startPos == nullptr || endPos == nullptr || path == nullptr || pathSize <= 0 ||
        straightPath == nullptr || straightPathCount == nullptr || maxStraightPath <= 0)
        return DT_FAILURE | DT_INVALID_PARAM;
    if (!Finite3(startPos) || !Finite3(endPos))
        return DT_FAILURE | DT_INVALID_PARAM;
    float closestStart[3], closestEnd[3];
    // Both positions are pulled onto their polygons first, so the string starts and ends on the
    // path even when the caller's points lie beside it.
    if (dtStatusFailed(closestPointOnPolyBoundary(path[0], startPos, closestStart)) ||
        dtStatusFailed(closestPointOnPolyBoundary(path[pathSize - 1], endPos, closestEnd)) || !Finite3(closestStart))
        return DT_FAILURE | DT_INVALID_PARAM;

    int count = 0;
    // False once the output is full.
    auto append = [&](const float* pos, unsigned char flags, dtPolyRef ref) {
        // A point equal to the previous one is merged: it takes over the flags and reference and
        // does not use another entry. An end that falls on the last corner thus turns that corner
        // into the end point.
        if (count > 0 && Equal3(&straightPath[(count - 1) * 3], pos))
        {
            if (straightPathFlags)
                straightPathFlags[count - 1] = flags;
            if (straightPathRefs)
                straightPathRefs[count - 1] = ref;
            return true;
        }
        Copy3(&straightPath[count * 3], pos);
        if (straightPathFlags)
            straightPathFlags[count] = flags;
        if (straightPathRefs)
            straightPathRefs[count] = ref;
        ++count;
        // The point has been written even when this returns false. The callers stop then, as
        // another append would write past the output.
        return count < maxStraightPath;
    };
    auto finish = [&](dtStatus status) {
        *straightPathCount = count;
        return status;
    };

    if (!append(closestStart, DT_STRAIGHTPATH_START, path[0]))
        return finish(DT_SUCCESS);
    dtStatus status = DT_SUCCESS;
    if (pathSize > 1)
    {
        // The funnel is the apex and one point on either side, along with the portal index each
        // side came from. It starts closed at the start position, and each portal either narrows
        // it or shows that the path has to bend.
        float portalApex[3], portalLeft[3], portalRight[3];
        Copy3(portalApex, closestStart);
        Copy3(portalLeft, closestStart);
        Copy3(portalRight, closestStart);
        int apexIndex = 0, leftIndex = 0, rightIndex = 0;
        unsigned char leftType = DT_POLYTYPE_GROUND, rightType = DT_POLYTYPE_GROUND;
        // The reference belonging to a side is the polygon entered through that portal. It is
        // reported with the corner, so the caller knows which polygon comes next from there.
        dtPolyRef leftRef = path[0], rightRef = path[0];
        // Each restart moves the apex past the portal of the one before; one that does not would walk the same
        // portals again for ever, so the corners found so far are the answer.
        int lastRestart = -1;
        auto restart = [&](int index) {
            if (index <= lastRestart)
                return false;
            lastRestart = index;
            return true;
        };
        for (int i = 0; i < pathSize; ++i)
        {
            float left[3], right[3];
            unsigned char toType = DT_POLYTYPE_GROUND;
            if (i + 1 < pathSize)
            {
                unsigned char fromType;
                if (dtStatusFailed(getPortalPoints(path[i], path[i + 1], left, right, fromType, toType)))
                {
                    // The path breaks here: end on the closest point of the last polygon reached.
                    if (dtStatusFailed(closestPointOnPolyBoundary(path[i], endPos, closestEnd)))
                        return finish(DT_FAILURE | DT_INVALID_PARAM);
                    append(closestEnd, DT_STRAIGHTPATH_END, 0);
                    return finish(DT_SUCCESS | DT_PARTIAL_RESULT);
                }
                // A start right on the first portal would pinch the funnel shut.
                float t;
                if (i == 0 && DistPtSegSqr2D(portalApex, left, right, t) < 0.001f * 0.001f)
                    continue;
            }
            else
            {
                // The end position is treated as a last portal without width, so the same side
                // tests find the corners before it.
                Copy3(left, closestEnd);
                Copy3(right, closestEnd);
            }
            // A damaged portal (or end) leaves every side test false: the funnel could not move past it.
            if (!Finite3(left) || !Finite3(right))
                return finish(status | DT_PARTIAL_RESULT);
            const dtPolyRef nextRef = i + 1 < pathSize ? path[i + 1] : 0;

            // The new right point does not widen the funnel. With the apex at (0, 0) in x/z and
            // the right side at (1, 1), a new point (0.5, 2) gives 0.5 * 1 - 1 * 2 = -1.5 and
            // narrows it. Against a left side at (-1, 1) it gives 0.5 + 2 = 2.5, so it has not
            // crossed over and is accepted.
            if (TriArea2D(portalApex, portalRight, right) <= 0.0f)
            {
                // Right after a start or a corner the side lies on the apex and has no direction,
                // so the new point is taken without the crossing test.
                if (Equal3(portalApex, portalRight) || TriArea2D(portalApex, portalLeft, right) > 0.0f)
                {
                    Copy3(portalRight, right);
                    rightRef = nextRef;
                    rightType = toType;
                    rightIndex = i;
                }
                else
                {
                    // The right side crossed the left: the left point is a corner.
                    if (!restart(leftIndex))
                        return finish(status | DT_PARTIAL_RESULT);
                    Copy3(portalApex, portalLeft);
                    apexIndex = leftIndex;
                    // A corner that is the entry of an off-mesh connection is marked, so the
                    // caller can tell where the connection starts.
                    const unsigned char flags =
                        leftType == DT_POLYTYPE_OFFMESH_CONNECTION ? DT_STRAIGHTPATH_OFFMESH_CONNECTION : 0;
                    if (!append(portalApex, flags, leftRef))
                        return finish(status);
                    // The funnel closes on the new corner, and the loop goes back to the portal
                    // this corner came from. Portals after it are read again, because they were
                    // judged from the old apex.
                    Copy3(portalLeft, portalApex);
                    Copy3(portalRight, portalApex);
                    leftIndex = rightIndex = apexIndex;
                    i = apexIndex;
                    continue;
                }
            }
            // The same for the left side with the signs reversed. When the left point crosses the
            // right side, the right point becomes the corner.
            if (TriArea2D(portalApex, portalLeft, left) >= 0.0f)
            {
                if (Equal3(portalApex, portalLeft) || TriArea2D(portalApex, portalRight, left) < 0.0f)
                {
                    Copy3(portalLeft, left);
                    leftRef = nextRef;
                    leftType = toType;
                    leftIndex = i;
                }
                else
                {
                    if (!restart(rightIndex))
                        return finish(status | DT_PARTIAL_RESULT);
                    Copy3(portalApex, portalRight);
                    apexIndex = rightIndex;
                    const unsigned char flags =
                        rightType == DT_POLYTYPE_OFFMESH_CONNECTION ? DT_STRAIGHTPATH_OFFMESH_CONNECTION : 0;
                    if (!append(portalApex, flags, rightRef))
                        return finish(status);
                    Copy3(portalLeft, portalApex);
                    Copy3(portalRight, portalApex);
                    leftIndex = rightIndex = apexIndex;
                    i = apexIndex;
                    continue;
                }
            }
        }
    }
    // The result of append does not matter here: the point is written in either case and nothing
    // follows it.
    append(closestEnd, DT_STRAIGHTPATH_END, 0);
    return finish(status);
}

// Moves a point across connected polygons and stops it at walls, sliding to the wall point nearest
// the target. Polygons are visited breadth first from the start. visited receives the chain of
// polygons from the start to the one holding the result.
dtStatus dtNavMeshQuery::moveAlongSurface(dtPolyRef startRef, const float* startPos, const float* endPos,
                                          const dtQueryFilter* filter, float* resultPos, dtPolyRef* visited,
                                          int* visitedCount, int maxVisited) const
{
    if (visitedCount)
        *visitedCount = 0;
    if (m_nav == nullptr || startPos == nullptr || endPos == nullptr || filter == nullptr || resultPos == nullptr ||
        visited == nullptr || visitedCount == nullptr || maxVisited <= 0 || !isValidPolyRef(startRef, filter))
        return DT_FAILURE | DT_INVALID_PARAM;

    // parent is an index into steps, with -1 for the start, so the chain can be followed back once
    // the result polygon is known.
    struct Step
    {
        dtPolyRef ref;
        int parent;
    };
    // Limits one move to 48 polygons. Polygons beyond that are neither entered nor treated as
    // walls, so a long move over many small polygons can stop short.
    const int kMaxSteps = 48;
    Step steps[kMaxSteps];
    int stepCount = 1, head = 0;
    steps[0] = {startRef, -1};

    float best[3];
    Copy3(best, startPos);
    float bestDistance = FLT_MAX;
    int bestStep = 0;
    float searchPos[3];
    // Only portals within a circle around the middle of the move are followed. A move of 4 units
    // searches 2.001 units around its midpoint, which keeps the walk local; the small extra lets a
    // move of almost no length still cross an edge it stands on.
    Lerp3(searchPos, startPos, endPos, 0.5f);
    const float searchRadius = Dist3(startPos, endPos) * 0.5f + 0.001f;
    const float searchRadiusSqr = searchRadius * searchRadius;

    while (head < stepCount)
    {
        const int current = head++;
        const dtMeshTile* tile;
        const dtPoly* poly;
        // Connections are not walked over, and a polygon that no longer resolves is skipped.
        if (dtStatusFailed(m_nav->getTileAndPolyByRef(steps[current].ref, &tile, &poly)) ||
            poly->getType() == DT_POLYTYPE_OFFMESH_CONNECTION)
            continue;
        float verts[DT_VERTS_PER_POLYGON * 3];
        const int n = PolyVerts(tile, poly, verts);
        // The target lies in this polygon, so it is reached exactly and any wall point found
        // earlier is replaced.
        if (PointInConvexPoly2D(endPos, verts, n))
        {
            bestStep = current;
            Copy3(best, endPos);
            break;
        }
        for (int j = 0; j < n; ++j)
        {
            EdgeSpan spans[kMaxEdgeSpans];
            const int spanCount = EdgeSpans(tile, poly, j, spans);
            const float* va = &verts[j * 3];
            const float* vb = &verts[((j + 1) % n) * 3];
            for (int k = 0; k < spanCount; ++k)
            {
                float a[3], b[3];
                Lerp3(a, va, vb, spans[k].t0);
                Lerp3(b, va, vb, spans[k].t1);
                // Passable means linked, still present in the mesh and accepted by the filter.
                // Polygons the filter rejects therefore stop the point just as the rim of the mesh
                // does.
                bool passable = false;
                if (spans[k].ref != 0)
                {
                    const dtMeshTile* nt;
                    const dtPoly* np;
                    passable = dtStatusSucceed(m_nav->getTileAndPolyByRef(spans[k].ref, &nt, &np)) &&
                               filter->passFilter(spans[k].ref, nt, np);
                }
                float t;
                if (!passable)
                {
                    const float d = DistPtSegSqr2D(endPos, a, b, t);
                    // Among the walls met, the point nearest the target wins, together with the
                    // polygon it belongs to. This is what makes the point slide along a wall and
                    // not stop where it first touches it.
                    if (d < bestDistance)
                    {
                        bestDistance = d;
                        Lerp3(best, a, b, t);
                        bestStep = current;
                    }
                    continue;
                }
                bool seen = false;
                for (int s = 0; s < stepCount && !seen; ++s)
                    seen = steps[s].ref == spans[k].ref;
                // Each polygon is entered once, which also ends the walk in loops of polygons.
                if (seen || stepCount >= kMaxSteps || DistPtSegSqr2D(searchPos, a, b, t) > searchRadiusSqr)
                    continue;
                steps[stepCount++] = {spans[k].ref, current};
            }
        }
    }

    // The chain from the start to the result polygon; when longer than the output, the part nearest the result.
    int length = 0;
    for (int s = bestStep; s >= 0; s = steps[s].parent)
        ++length;
    // With a chain of five and room for three, the first two are left out and entries 2, 3 and 4
    // are written to 0 to 2. The last entry is thus the polygon of the result, whatever the size
    // of the output.
    const int keep = length < maxVisited ? length : maxVisited;
    int at = length;
    for (int s = bestStep; s >= 0; s = steps[s].parent)
    {
        --at;
        if (at >= length - keep)
            visited[at - (length - keep)] = steps[s].ref;
    }
    *visitedCount = keep;
    resultPos[0] = best[0];
    // The height is the start's, as the walk works in x/z only. Callers who need the height of the
    // surface have to ask for it with the last visited polygon.
    resultPos[1] = startPos[1];
    resultPos[2] = best[2];
    return DT_SUCCESS;
}

dtStatus dtNavMeshQuery::raycast(dtPolyRef startRef, const float* startPos, const float* endPos,
                                 const dtQueryFilter* filter, float* t, float* hitNormal, dtPolyRef* path,
                                 int* pathCount, int maxPath) const
{
    return raycastImpl(startRef, startPos, endPos, filter, t, hitNormal, path, pathCount, maxPath, nullptr);
}

dtStatus dtNavMeshQuery::raycast(dtPolyRef startRef, const float* startPos, const float* endPos,
                                 const dtQueryFilter* filter, float* t, float* hitNormal, dtPolyRef* path,
                                 int* pathCount, int maxPath, float* pathCost) const
{
    return raycastImpl(startRef, startPos, endPos, filter, t, hitNormal, path, pathCount, maxPath, pathCost);
}

// Follows the segment from polygon to polygon through linked edges the filter lets pass. t is the
// fraction of the segment travelled: 1 when the end is reached, less when a wall or the lack of
// room stops it. The normal is zero unless a wall was hit, so the two kinds of stop can be told
// apart. Heights do not affect where the ray goes.
dtStatus dtNavMeshQuery::raycastImpl(dtPolyRef startRef, const float* startPos, const float* endPos,
                                     const dtQueryFilter* filter, float* t, float* hitNormal, dtPolyRef* path,
                                     int* pathCount, int maxPath, float* pathCost) const
{
    if (pathCount)
        *pathCount = 0;
    if (pathCost)
        *pathCost = 0;
    if (m_nav == nullptr || startPos == nullptr || endPos == nullptr || filter == nullptr || t == nullptr ||
        !isValidPolyRef(startRef, filter))
        return DT_FAILURE | DT_INVALID_PARAM;
    *t = 0;
    if (hitNormal)
        hitNormal[0] = hitNormal[1] = hitNormal[2] = 0;
    if (maxPath > DT_MAX_RAYCAST_POLYS)
        maxPath = DT_MAX_RAYCAST_POLYS;
    int count = 0;
    float cost = 0;
    float entryT = 0;
    dtPolyRef current = startRef;
    // Adds the cost of the stretch inside one polygon, so the total is the sum over the polygons
    // with their own cost factors.
    auto addCost = [&](float from, float to, const dtMeshTile* tile, const dtPoly* poly) {
        float a[3], b[3];
        Lerp3(a, startPos, endPos, from);
        Lerp3(b, startPos, endPos, to);
        cost += filter->getCost(a, b, tile, poly);
    };
    while (current != 0)
    {
        const dtMeshTile* tile;
        const dtPoly* poly;
        if (dtStatusFailed(m_nav->getTileAndPolyByRef(current, &tile, &poly)))
            break;
        float verts[DT_VERTS_PER_POLYGON * 3];
        const int n = PolyVerts(tile, poly, verts);
        float tmin, tmax;
        int segMin, segMax;
        if (!IntersectSegmentPoly2D(startPos, endPos, verts, n, tmin, tmax, segMin, segMax))
        {
            // The ray misses the polygon it is in: it ends where it entered it.
            *t = entryT;
            break;
        }
        // The path buffer is needed for the ray to advance at all: without one, the ray stops in
        // the first polygon with t at 0.
        if (path == nullptr || count >= maxPath)
        {
            // No room to record the polygon: the ray stops where it enters it.
            *t = entryT;
            break;
        }
        path[count++] = current;
        // The exit lies beyond the end, so the segment ends in this polygon. segMax is negative
        // when no edge limits the ray, as with a start and end at the same place.
        if (tmax > 1.0f || segMax < 0)
        {
            addCost(entryT, 1.0f, tile, poly);
            *t = 1.0f;
            break;
        }
        const float* va = &verts[segMax * 3];
        const float* vb = &verts[((segMax + 1) % n) * 3];
        float hit[3];
        // The exit point is turned into a fraction along the exit edge, because the spans of a
        // border edge are stored that way. One edge may lead to several polygons and walls, and s
        // picks the one hit.
        Lerp3(hit, startPos, endPos, tmax);
        float s;
        DistPtSegSqr2D(hit, va, vb, s);
        EdgeSpan spans[kMaxEdgeSpans];
        const int spanCount = EdgeSpans(tile, poly, segMax, spans);
        dtPolyRef next = 0;
        for (int k = 0; k < spanCount && next == 0; ++k)
        {
            // The small tolerance keeps a ray through the joint of two portals from slipping
            // between them. The first suitable span is taken.
            if (spans[k].ref == 0 || s < spans[k].t0 - 1e-4f || s > spans[k].t1 + 1e-4f)
                continue;
            const dtMeshTile* nt;
            const dtPoly* np;
            if (dtStatusSucceed(m_nav->getTileAndPolyByRef(spans[k].ref, &nt, &np)) &&
                filter->passFilter(spans[k].ref, nt, np))
                next = spans[k].ref;
        }
        addCost(entryT, tmax, tile, poly);
        if (next == 0)
        {
            *t = tmax;
            if (hitNormal)
            {
                // The edge direction (dx, dz) turned by a right angle gives (dz, -dx). An edge
                // from (0, 0) to (2, 0) gives (0, -2) and, normalised, (0, -1), which already
                // faces a ray travelling along +z. An edge without length leaves the normal at
                // zero.
                float nx = vb[2] - va[2], nz = -(vb[0] - va[0]);
                const float len = std::sqrt(nx * nx + nz * nz);
                if (len > 0)
                {
                    nx /= len;
                    nz /= len;
                }
                // Facing back along the ray.
                if (nx * (endPos[0] - startPos[0]) + nz * (endPos[2] - startPos[2]) > 0)
                {
                    nx = -nx;
                    nz = -nz;
                }
                hitNormal[0] = nx;
                hitNormal[1] = 0;
                hitNormal[2] = nz;
            }
            break;
        }
        // The next polygon's stretch begins where this one ended. If the ray turns out to miss
        // that polygon, this is also the fraction reported.
        entryT = tmax;
        current = next;
    }
    if (pathCount)
        *pathCount = count;
    if (pathCost)
        *pathCost = cost;
    return DT_SUCCESS;
}

// Collects ground polygons around the centre that are connected to the start and do not overlap
// each other in x/z. The start polygon is always the first entry, whatever its distance. When the
// room runs out the result is simply shorter and the call still succeeds.
dtStatus dtNavMeshQuery::findLocalNeighbourhood(dtPolyRef startRef, const float* centerPos, float radius,
                                                const dtQueryFilter* filter, dtPolyRef* resultRef,
                                                dtPolyRef* resultParent, int* resultCount, int maxResult) const
{
    if (resultCount)
        *resultCount = 0;
    if (m_nav == nullptr || centerPos == nullptr || filter == nullptr || resultRef == nullptr ||
        resultCount == nullptr || maxResult <= 0 || !isValidPolyRef(startRef, filter))
        return DT_FAILURE | DT_INVALID_PARAM;
    if (maxResult > DT_MAX_NEIGHBOURHOOD_POLYS)
        maxResult = DT_MAX_NEIGHBOURHOOD_POLYS;
    const float radiusSqr = radius * radius;
    // The result array doubles as the queue: entries before head have been expanded, those from
    // head to count are waiting. Parents therefore come before their children.
    int count = 1, head = 0;
    resultRef[0] = startRef;
    if (resultParent)
        resultParent[0] = 0;
    while (head < count)
    {
        const dtPolyRef currentRef = resultRef[head++];
        const dtMeshTile* tile;
        const dtPoly* poly;
        if (dtStatusFailed(m_nav->getTileAndPolyByRef(currentRef, &tile, &poly)))
            continue;
        for (uint32_t i = poly->firstLink; i != DT_NULL_LINK; i = tile->links[i].next)
        {
            const dtPolyRef neighbourRef = tile->links[i].ref;
            if (neighbourRef == 0 || count >= maxResult)
                continue;
            const dtMeshTile* neighbourTile;
            const dtPoly* neighbourPoly;
            if (dtStatusFailed(m_nav->getTileAndPolyByRef(neighbourRef, &neighbourTile, &neighbourPoly)) ||
                neighbourPoly->getType() == DT_POLYTYPE_OFFMESH_CONNECTION ||
                !filter->passFilter(neighbourRef, neighbourTile, neighbourPoly))
                continue;
            bool seen = false;
            // Compares with all polygons found so far, since a polygon can be reached through
            // several neighbours.
            for (int k = 0; k < count && !seen; ++k)
                seen = resultRef[k] == neighbourRef;
            if (seen)
                continue;
            float left[3], right[3], t;
            // The distance to the portal decides, not the distance to the polygon, so a near
            // polygon is left out when the way into it lies outside the radius.
            if (dtStatusFailed(getPortalPoints(currentRef, poly, tile, neighbourRef, neighbourPoly, neighbourTile,
                                               left, right)) ||
                DistPtSegSqr2D(centerPos, left, right, t) > radiusSqr)
                continue;
            // A polygon over or under one already found belongs to another floor.
            float verts[DT_VERTS_PER_POLYGON * 3];
            const int n = PolyVerts(neighbourTile, neighbourPoly, verts);
            bool overlaps = false;
            for (int k = 0; k < count && !overlaps; ++k)
            {
                const dtMeshTile* ot;
                const dtPoly* op;
                // The lookup without checks is enough, because the references in the result were
                // resolved earlier in this same call.
                m_nav->getTileAndPolyByRefUnsafe(resultRef[k], &ot, &op);
                float otherVerts[DT_VERTS_PER_POLYGON * 3];
                const int m = PolyVerts(ot, op, otherVerts);
                // The tolerance of the overlap test matters here: the neighbour shares an edge
                // with the polygon it was reached from and would otherwise be rejected at once.
                overlaps = OverlapPolyPoly2D(verts, n, otherVerts, m);
            }
            if (overlaps)
                continue;
            resultRef[count] = neighbourRef;
            if (resultParent)
                resultParent[count] = currentRef;
            ++count;
        }
    }
    *resultCount = count;
    return DT_SUCCESS;
}

// Writes the edges of a polygon as segments of six floats, start point then end point, so
// segmentVerts needs room for maxSegments * 6 floats. Passable edges are included; a reference of
// 0 in segmentRefs marks a wall, and without that array the two cannot be told apart. The filter
// plays no part.
dtStatus dtNavMeshQuery::getPolyWallSegments(dtPolyRef ref, float* segmentVerts, dtPolyRef* segmentRefs,
                                             int* segmentCount, int maxSegments) const
{
    if (segmentCount)
        *segmentCount = 0;
    const dtMeshTile* tile;
    const dtPoly* poly;
    if (m_nav == nullptr || segmentVerts == nullptr || segmentCount == nullptr || maxSegments < 0 ||
        dtStatusFailed(m_nav->getTileAndPolyByRef(ref, &tile, &poly)))
        return DT_FAILURE | DT_INVALID_PARAM;
    // A connection has no walls, so it gives an empty result and not an error.
    if (poly->getType() == DT_POLYTYPE_OFFMESH_CONNECTION)
        return DT_SUCCESS;
    int count = 0;
    float verts[DT_VERTS_PER_POLYGON * 3];
    const int n = PolyVerts(tile, poly, verts);
    for (int j = 0; j < n; ++j)
    {
        EdgeSpan spans[kMaxEdgeSpans];
        const int spanCount = EdgeSpans(tile, poly, j, spans);
        for (int k = 0; k < spanCount; ++k)
        {
            // A full output ends the call with success and the segments so far. One edge can give
            // several segments: a border edge with a portal from 0.2 to 0.5 takes three, so the
            // vertex count is not a sufficient size.
            if (count >= maxSegments)
            {
                *segmentCount = count;
                return DT_SUCCESS;
            }
            Lerp3(&segmentVerts[count * 6], &verts[j * 3], &verts[((j + 1) % n) * 3], spans[k].t0);
            Lerp3(&segmentVerts[count * 6 + 3], &verts[j * 3], &verts[((j + 1) % n) * 3], spans[k].t1);
            if (segmentRefs)
                segmentRefs[count] = spans[k].ref;
            ++count;
        }
    }
    *segmentCount = count;
    return DT_SUCCESS;
}

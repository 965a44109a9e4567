/*
 * Holds a navigation mesh as tiles of polygons joined by links, and turns 32-bit references into
 * polygons while rejecting stale ones. init unpacks a tile set and passes each tile to addTile,
 * which validates it, then links it internally, across borders to neighbouring tiles, and through
 * off-mesh connections; removeTile undoes those links and changes the slot's salt. Connections
 * added at run time live in one extra pseudo tile with references of their own kind, so lookups
 * serve both. The spatial helpers find the nearest polygon, on which the linking of connections
 * depends.
 */
#include "Runtime/Navigation/Detour/DetourNavMesh.h"

#include <cmath>
#include <cstring>
#include <new>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Allocator/MemoryLabels.h"

void* dtAlloc(size_t size)
{
    return AllocateMemory(size, kMemNavigation, 16, "", __LINE__);
}

// Accepts null, which the cleanup paths here rely on when only some of several allocations
// succeeded. The label must match the one dtAlloc uses.
void dtFree(void* ptr)
{
    if (ptr != nullptr)
        FreeMemory(ptr, kMemNavigation);
}

dtNavMesh* dtAllocNavMesh()
{
    void* memory = dtAlloc(sizeof(dtNavMesh));
    return memory ? new (memory) dtNavMesh() : nullptr;
}

void dtFreeNavMesh(dtNavMesh* mesh)
{
    if (mesh == nullptr)
        return;
    mesh->~dtNavMesh();
    dtFree(mesh);
}

namespace
{
    // The smallest power of two not below v, stopping at 2^31 so that the shift can't wrap to 0
    // and loop forever. 0 and 1 both give 1.
    uint32_t NextPow2(uint32_t v)
    {
        uint32_t p = 1;
        while (p < v && p != 0x80000000u)
            p <<= 1;
        return p;
    }

    // The number of bits needed to count v values, rounded up: 1 gives 0, 1000 and 1024 both give
    // 10.
    uint32_t Log2(uint32_t v)
    {
        uint32_t r = 0;
        while ((1u << r) < v && r < 31)
            ++r;
        return r;
    }

    // Rounds up to a multiple of 4, so 13 becomes 16 and 16 stays.
    size_t Align4(size_t n) { return (n + 3) & ~size_t(3); }

    // Section offsets of tile data after a header; false when counts are negative or the data is short.
    struct TileLayout
    {
        size_t verts, polys, links, detailMeshes, detailVerts, detailTris, bvTree, offMeshCons, end;
    };

    // Walks the sections in the order the tile data stores them, adding each padded size to a
    // running offset. The order and the element sizes are the data format: changing either
    // misplaces all that follows. With 5 vertices, for instance, the polygons start 60 bytes after
    // the vertices.
    bool ComputeLayout(const dtMeshHeader& h, size_t dataSize, TileLayout& out)
    {
        const int counts[] = {h.polyCount, h.vertCount, h.maxLinkCount, h.detailMeshCount, h.detailVertCount,
                              h.detailTriCount, h.bvNodeCount, h.offMeshConCount, h.offMeshBase};
        for (int c : counts)
            if (c < 0)
                return false;
        size_t at = sizeof(dtMeshHeader);
        out.verts = at;
        at += Align4(size_t(h.vertCount) * 12);
        out.polys = at;
        at += Align4(size_t(h.polyCount) * sizeof(dtPoly));
        out.links = at;
        at += Align4(size_t(h.maxLinkCount) * sizeof(dtLink));
        out.detailMeshes = at;
        at += Align4(size_t(h.detailMeshCount) * sizeof(dtPolyDetail));
        out.detailVerts = at;
        at += Align4(size_t(h.detailVertCount) * 12);
        out.detailTris = at;
        // Four 16-bit values per triangle, which matches the stride of 4 used wherever detailTris
        // is indexed.
        at += Align4(size_t(h.detailTriCount) * 8);
        out.bvTree = at;
        at += Align4(size_t(h.bvNodeCount) * sizeof(dtBVNode));
        out.offMeshCons = at;
        at += Align4(size_t(h.offMeshConCount) * sizeof(dtOffMeshConnection));
        out.end = at;
        return at <= dataSize;
    }

    bool Finite3(const float* v)
    {
        return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
    }

    // The tile's bounds, grown by a small tolerance for rounding in the baker.
    struct TileBounds
    {
        float lo[3], hi[3];
        bool Contains(const float* v) const
        {
            // Written as a negated in-range test so that a NaN coordinate fails it too.
            for (int k = 0; k < 3; ++k)
                if (!(v[k] >= lo[k] && v[k] <= hi[k]))
                    return false;
            return true;
        }
    };

    // False when the bounds are not finite or inverted.
    bool MakeTileBounds(const dtMeshHeader& h, TileBounds& out)
    {
        if (!Finite3(h.bmin) || !Finite3(h.bmax))
            return false;
        float extent = 0;
        for (int k = 0; k < 3; ++k)
        {
            if (h.bmin[k] > h.bmax[k])
                return false;
            extent = std::fmax(extent, h.bmax[k] - h.bmin[k]);
        }
        // Scales with the longest side of the box: a tile 40 units wide is grown by 0.401 on every
        // side.
        const float tolerance = 0.01f * extent + 0.001f;
        for (int k = 0; k < 3; ++k)
        {
            out.lo[k] = h.bmin[k] - tolerance;
            out.hi[k] = h.bmax[k] + tolerance;
        }
        return true;
    }

    // Every point is finite; ground vertices and detail vertices lie in the tile's bounds. Off-mesh connections
    // may start and end in other tiles.
    bool ValidateTileGeometry(const dtMeshTile& t)
    {
        const dtMeshHeader& h = *t.header;
        TileBounds bounds;
        // These three values come from the same header and later feed search extents and climb
        // tests, where a NaN would make every comparison false.
        if (!MakeTileBounds(h, bounds) || !std::isfinite(h.walkableHeight) || !std::isfinite(h.walkableRadius) ||
            !std::isfinite(h.walkableClimb))
            return false;
        for (int i = 0; i < h.vertCount; ++i)
            if (!Finite3(&t.verts[i * 3]))
                return false;
        for (int i = 0; i < h.detailVertCount; ++i)
            if (!Finite3(&t.detailVerts[i * 3]) || !bounds.Contains(&t.detailVerts[i * 3]))
                return false;
        for (int i = 0; i < h.polyCount; ++i)
        {
            const dtPoly& p = t.polys[i];
            // A connection's own end points only have to be finite, which the vertex loop above
            // has checked.
            if (p.getType() == DT_POLYTYPE_OFFMESH_CONNECTION)
                continue;
            for (int j = 0; j < p.vertCount; ++j)
                if (!bounds.Contains(&t.verts[p.verts[j] * 3]))
                    return false;
        }
        for (int i = 0; i < h.offMeshConCount; ++i)
        {
            const dtOffMeshConnection& con = t.offMeshCons[i];
            if (!Finite3(&con.pos[0]) || !Finite3(&con.pos[3]) || !std::isfinite(con.rad) || !std::isfinite(con.cost))
                return false;
        }
        return true;
    }

    // Every index the tile holds stays inside its arrays, and its geometry is sound.
    bool ValidateTile(const dtMeshTile& t)
    {
        const dtMeshHeader& h = *t.header;
        // Polygons are laid out as ground first, connections from offMeshBase on. Subtracting
        // instead of adding the two counts keeps the test free of overflow.
        if (h.offMeshBase > h.polyCount || h.offMeshConCount > h.polyCount - h.offMeshBase)
            return false;
        // One detail mesh per ground polygon, as getPolyDetailHeight uses the polygon's own index
        // to find it.
        if (h.detailMeshCount < h.offMeshBase)
            return false;
        for (int i = 0; i < h.polyCount; ++i)
        {
            const dtPoly& p = t.polys[i];
            const bool offMesh = p.getType() == DT_POLYTYPE_OFFMESH_CONNECTION;
            // The type must agree with the position: ground below offMeshBase, connections from
            // there up. findConnection derives its index from that split.
            if (p.getType() > DT_POLYTYPE_OFFMESH_CONNECTION || offMesh != (i >= h.offMeshBase))
                return false;
            if (p.vertCount > DT_VERTS_PER_POLYGON || p.vertCount < (offMesh ? 2 : 3))
                return false;
            for (int j = 0; j < p.vertCount; ++j)
            {
                if (p.verts[j] >= h.vertCount)
                    return false;
                const unsigned short n = p.neis[j];
                if (n & DT_EXT_LINK)
                {
                    // A border edge carries its side, 0 to 7, in the low byte; any other bit
                    // besides DT_EXT_LINK is refused, because connectExtLinks compares the whole
                    // value.
                    if ((n & 0xff) > 7 || (n & 0x7f00) != 0)
                        return false;
                }
                else if (n != 0 && n > h.polyCount)
                    return false;
            }
            if (offMesh)
                continue;
            const dtPolyDetail& d = t.detailMeshes[i];
            // Summed in 64 bits, so that a huge base can't wrap around and slip under the count.
            if (uint64_t(d.vertBase) + d.vertCount > uint64_t(h.detailVertCount) ||
                uint64_t(d.triBase) + d.triCount > uint64_t(h.detailTriCount))
                return false;
            for (int k = 0; k < d.triCount; ++k)
            {
                const unsigned short* tri = &t.detailTris[(d.triBase + uint32_t(k)) * 4];
                // Indices below the polygon's vertex count name its own vertices, the rest its
                // detail vertices; the limit is therefore the sum of both.
                for (int m = 0; m < 3; ++m)
                    if (tri[m] >= p.vertCount + d.vertCount)
                        return false;
            }
        }
        for (int i = 0; i < h.bvNodeCount; ++i)
        {
            const int index = t.bvTree[i].i;
            // A leaf holds a polygon index; a negative value is an escape offset over that many
            // nodes. Widening first keeps the negation defined for the lowest int.
            if (index >= 0 ? index >= h.polyCount : -int64_t(index) > h.bvNodeCount)
                return false;
        }
        for (int i = 0; i < h.offMeshConCount; ++i)
        {
            const int poly = t.offMeshCons[i].poly;
            if (poly < h.offMeshBase || poly >= h.polyCount)
                return false;
        }
        return ValidateTileGeometry(t);
    }

    // Squared distance in the x/z plane from p to the segment, with t the clamped position along
    // it. For a segment from x 0 to 10 at z 0 and a point at (12, 3), t is 1.2 clamped to 1 and
    // the result is 4 + 9 = 13. A segment without length gives t = 0.
    float Dist2DSqrToSegment(const float* p, const float* a, const float* b, float& t)
    {
        const float dx = b[0] - a[0], dz = b[2] - a[2];
        const float d = dx * dx + dz * dz;
        t = d > 0 ? ((p[0] - a[0]) * dx + (p[2] - a[2]) * dz) / d : 0.0f;
        t = t < 0 ? 0 : (t > 1 ? 1 : t);
        const float x = a[0] + t * dx - p[0], z = a[2] + t * dz - p[2];
        return x * x + z * z;
    }

    // Counts how many edges a ray from p towards higher x crosses; an odd number means inside.
    // Height is ignored, and a point exactly on an edge can come out either way.
    bool PointInPoly2D(const float* p, const float* verts, const unsigned short* indices, int n)
    {
        bool inside = false;
        for (int i = 0, j = n - 1; i < n; j = i++)
        {
            const float* vi = &verts[indices[i] * 3];
            const float* vj = &verts[indices[j] * 3];
            // The first condition also guarantees that the two z values differ, so the division
            // that follows never has a zero divisor.
            if (((vi[2] > p[2]) != (vj[2] > p[2])) &&
                (p[0] < (vj[0] - vi[0]) * (p[2] - vi[2]) / (vj[2] - vi[2]) + vi[0]))
                inside = !inside;
        }
        return inside;
    }

    // Sides count in eighths of a turn, so adding 4 modulo 8 turns round: 0 and 4 are a pair, 2
    // and 6 the other.
    int OppositeSide(int side) { return (side + 4) & 7; }

    // Gives the tile grid step for the four straight sides; odd sides yield no step, and addTile
    // asks only for even ones.
    void NeighbourCell(int side, int& dx, int& dy)
    {
        dx = side == 0 ? 1 : (side == 4 ? -1 : 0);
        dy = side == 2 ? 1 : (side == 6 ? -1 : 0);
    }
}

// Widths of the tile and polygon fields of a reference. Limits below 1 count as 1, which takes 0
// bits; 100 tiles and 1000 polygons take 7 and 10 bits.
void dtCalcRefBits(int maxTiles, int maxPolys, uint32_t& tileBits, uint32_t& polyBits)
{
    tileBits = Log2(NextPow2(uint32_t(maxTiles > 1 ? maxTiles : 1)));
    polyBits = Log2(NextPow2(uint32_t(maxPolys > 1 ? maxPolys : 1)));
}

// Height of the triangle's plane at p's x and z, if p lies over the triangle. For a (0,0,0), b
// (4,0,0), c (0,2,4) and p at (1,1), denom is -16, both weights become 4/16 = 0.25, and h is 2 *
// 0.25 = 0.5.
bool dtClosestHeightPointTriangle(const float* p, const float* a, const float* b, const float* c, float& h)
{
    const float v0[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const float v1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const float v2[3] = {p[0] - a[0], 0, p[2] - a[2]};
    const float denom = v0[0] * v1[2] - v0[2] * v1[0];
    // denom is twice the area seen from above, so vertical and degenerate triangles are refused
    // before the division.
    if (std::fabs(denom) < 1e-12f)
        return false;
    float u = v1[2] * v2[0] - v1[0] * v2[2];
    float v = v0[0] * v2[2] - v0[2] * v2[0];
    // The sign of denom depends on the winding; flipping both weights with it makes either winding
    // work.
    if (denom < 0)
    {
        u = -u;
        v = -v;
    }
    const float ad = std::fabs(denom);
    u /= ad;
    v /= ad;
    // A little slack, so that a point on the edge between two triangles isn't missed by both
    // through rounding.
    const float eps = 1e-4f;
    if (u >= -eps && v >= -eps && (u + v) <= 1 + eps)
    {
        h = a[1] + v0[1] * u + v1[1] * v;
        return true;
    }
    return false;
}

// Resolves the three corners of a detail triangle, numbered within its own detail mesh. On a
// polygon with 5 vertices, corner 3 is the polygon's fourth vertex and corner 7 is detail vertex
// vertBase + 2.
void dtGetDetailTriVerts(const dtMeshTile* tile, const dtPoly* poly, const dtPolyDetail* detail, int triangle,
                         const float* v[3])
{
    const unsigned short* t = &tile->detailTris[(detail->triBase + uint32_t(triangle)) * 4];
    for (int k = 0; k < 3; ++k)
    {
        if (t[k] < poly->vertCount)
            v[k] = &tile->verts[poly->verts[t[k]] * 3];
        else
            v[k] = &tile->detailVerts[(detail->vertBase + (t[k] - poly->vertCount)) * 3];
    }
}

// Starts at infinite distance and reference 0, so the first polygon wins whatever its distance,
// and 0 afterwards means nothing was offered. The centre is kept as a pointer and must outlive the
// query.
dtFindNearestPolyQuery::dtFindNearestPolyQuery(const dtNavMesh& mesh, const float* center)
    : m_mesh(mesh), m_center(center), m_nearestDistanceSqr(INFINITY), m_nearestRef(0), m_nearestPoint{0, 0, 0}
{
}

void dtFindNearestPolyQuery::process(const dtMeshTile*, dtPolyRef* refs, const dtPoly**, int count)
{
    for (int i = 0; i < count; ++i)
    {
        float closest[3];
        bool over = false;
        m_mesh.closestPointOnPoly(refs[i], m_center, closest, &over);
        const float dx = m_center[0] - closest[0], dy = m_center[1] - closest[1], dz = m_center[2] - closest[2];
        const float d = dx * dx + dy * dy + dz * dz;
        // Full 3D distance, so of two floors above each other the closer in height is taken. On a
        // tie the earlier polygon stays.
        if (d < m_nearestDistanceSqr)
        {
            m_nearestDistanceSqr = d;
            m_nearestRef = refs[i];
            std::memcpy(m_nearestPoint, closest, sizeof(m_nearestPoint));
        }
    }
}

// The mesh is empty until init succeeds in creating the tile array; the change counter starts at
// 1.
dtNavMesh::dtNavMesh()
    : m_params(), m_dynamicTile(), m_dynamicHeader(), m_dynamicGenerations(nullptr), m_dynamicGround(nullptr),
      m_dynamicCapacity(0), m_maxTiles(0), m_saltBits(0), m_tileBits(0), m_polyBits(0), m_tiles(nullptr),
      m_changeCounter(1)
{
    // The pseudo tile keeps its header attached for good, so code that reads tile->header works on
    // run-time connections as on baked ones.
    m_dynamicTile.header = &m_dynamicHeader;
}

dtNavMesh::~dtNavMesh()
{
    for (int i = 0; i < m_maxTiles; ++i)
    {
        // Tiles added without this flag keep their data with the caller; only owned buffers are
        // released here.
        if (m_tiles[i].flags & DT_TILE_FREE_DATA)
            dtFree(m_tiles[i].data);
    }
    dtFree(m_tiles);
    dtFree(m_dynamicTile.polys);
    dtFree(m_dynamicTile.verts);
    dtFree(m_dynamicTile.links);
    dtFree(m_dynamicTile.offMeshCons);
    dtFree(m_dynamicGenerations);
    dtFree(m_dynamicGround);
}

// Reads a set header followed by records of a reference, a size and that many bytes of tile data.
// It works once per mesh, as an existing tile array is refused. If a record fails, the tiles added
// before it stay in place and are released by the destructor.
dtStatus dtNavMesh::init(const unsigned char* data, size_t dataSize)
{
    if (m_tiles != nullptr || data == nullptr || dataSize < sizeof(dtNavMeshSetHeader))
        return DT_FAILURE | DT_INVALID_PARAM;
    std::memcpy(&m_params, data, sizeof(m_params));
    if (m_params.magic != DT_NAVMESH_SET_MAGIC)
        return DT_FAILURE | DT_WRONG_MAGIC;
    if (m_params.version != DT_NAVMESH_SET_VERSION)
        return DT_FAILURE | DT_WRONG_VERSION;
    if (m_params.tileCount < 0 || m_params.maxTiles <= 0 || m_params.maxPolys <= 0)
        return DT_FAILURE | DT_INVALID_PARAM;
    dtCalcRefBits(m_params.maxTiles, m_params.maxPolys, m_tileBits, m_polyBits);
    // Leaves at least 10 bits for the salt, which tells a reused tile slot from its earlier
    // contents.
    if (m_tileBits + m_polyBits > 22)
        return DT_FAILURE | DT_INVALID_PARAM;
    m_saltBits = 32 - m_tileBits - m_polyBits;
    // A record is at least its reference and size: more records than bytes cannot be.
    if (size_t(m_params.tileCount) > (dataSize - sizeof(dtNavMeshSetHeader)) / 8)
        return DT_FAILURE | DT_INVALID_PARAM;

    // The slots number exactly the records of the set, so a record without a tile still takes up a
    // slot.
    m_maxTiles = m_params.tileCount;
    if (m_maxTiles > 0)
    {
        m_tiles = static_cast<dtMeshTile*>(dtAlloc(sizeof(dtMeshTile) * size_t(m_maxTiles)));
        if (m_tiles == nullptr)
        {
            // Keeps the count in step with the missing array, since every loop over tiles runs to
            // m_maxTiles.
            m_maxTiles = 0;
            return DT_FAILURE | DT_OUT_OF_MEMORY;
        }
        std::memset(m_tiles, 0, sizeof(dtMeshTile) * size_t(m_maxTiles));
        // Salts start at 1 so that the reference of tile 0, polygon 0 isn't 0, the value for no
        // polygon.
        for (int i = 0; i < m_maxTiles; ++i)
            m_tiles[i].salt = 1;
    }

    size_t at = sizeof(dtNavMeshSetHeader);
    for (int i = 0; i < m_params.tileCount; ++i)
    {
        if (dataSize - at < 8)
            return DT_FAILURE | DT_INVALID_PARAM;
        int32_t ref = 0, size = 0;
        // Copied byte by byte because a record can start at any offset once a tile of odd size
        // precedes it.
        std::memcpy(&ref, data + at, 4);
        std::memcpy(&size, data + at + 4, 4);
        at += 8;
        // The sign is tested before the cast, and the size is compared with what remains, so the
        // sum can't overflow.
        if (size < 0 || size_t(size) > dataSize - at)
            return DT_FAILURE | DT_INVALID_PARAM;
        if (ref != 0 && size != 0)
        {
            // The mesh needs its own writable copy: addTile builds the link lists inside the tile
            // data.
            unsigned char* copy = static_cast<unsigned char*>(dtAlloc(size_t(size)));
            if (copy == nullptr)
                return DT_FAILURE | DT_OUT_OF_MEMORY;
            std::memcpy(copy, data + at, size_t(size));
            const dtStatus status = addTile(copy, size, DT_TILE_FREE_DATA, dtTileRef(ref), nullptr);
            if (dtStatusFailed(status))
            {
                // A failed addTile leaves the buffer with its caller, so it has to be released
                // here.
                dtFree(copy);
                return status;
            }
        }
        at += size_t(size);
    }
    return DT_SUCCESS;
}

// Puts one slot back to the tile stored for it in the set. The current tile is removed before the
// records are read, so a failure after that leaves the slot empty. References to the old tile
// don't resolve afterwards, because removal changes the salt.
dtStatus RestoreTile(dtNavMesh* mesh, const unsigned char* data, size_t dataSize, int slot)
{
    if (mesh == nullptr || data == nullptr || dataSize < sizeof(dtNavMeshSetHeader))
        return DT_FAILURE | DT_INVALID_PARAM;
    dtNavMeshSetHeader header;
    std::memcpy(&header, data, sizeof(header));
    if (header.magic != DT_NAVMESH_SET_MAGIC)
        return DT_FAILURE | DT_WRONG_MAGIC;
    if (header.version != DT_NAVMESH_SET_VERSION)
        return DT_FAILURE | DT_WRONG_VERSION;
    dtMeshTile* tile = mesh->getTile(slot);
    if (tile != nullptr && tile->header != nullptr)
        mesh->removeTile(mesh->getTileRef(tile), nullptr, nullptr);
    if (tile == nullptr || slot >= header.tileCount)
        return DT_FAILURE | DT_INVALID_PARAM;

    size_t at = sizeof(dtNavMeshSetHeader);
    int32_t size = 0, ref = 0;
    // Steps from record to record, as their sizes vary. For the wanted slot only the eight bytes
    // of its head are skipped, which leaves the offset at the start of its data.
    for (int i = 0; i <= slot; ++i)
    {
        if (dataSize - at < 8)
            return DT_FAILURE | DT_INVALID_PARAM;
        std::memcpy(&ref, data + at, 4);
        std::memcpy(&size, data + at + 4, 4);
        at += 8;
        if (size < 0 || size_t(size) > dataSize - at)
            return DT_FAILURE | DT_INVALID_PARAM;
        if (i < slot)
            at += size_t(size);
    }
    if (ref == 0 || size == 0)
        return DT_FAILURE | DT_INVALID_PARAM;
    unsigned char* copy = static_cast<unsigned char*>(dtAlloc(size_t(size)));
    if (copy == nullptr)
        return DT_FAILURE | DT_OUT_OF_MEMORY;
    std::memcpy(copy, data + at, size_t(size));
    // The reference of the freed slot itself: a first empty slot elsewhere must not take the tile.
    const dtTileRef slotRef = mesh->encodePolyId(tile->salt, uint32_t(slot), 0);
    const dtStatus status = mesh->addTile(copy, size, DT_TILE_FREE_DATA, slotRef, nullptr);
    if (dtStatusFailed(status))
        dtFree(copy);
    return status;
}

// Packs salt, tile and polygon from high to low bits. With 4 tile bits and 8 polygon bits, salt 1,
// tile 2, polygon 3 give 4096 + 512 + 3 = 4611. The fields aren't masked, so each must fit its
// width.
dtPolyRef dtNavMesh::encodePolyId(uint32_t salt, uint32_t tile, uint32_t poly) const
{
    return (salt << (m_polyBits + m_tileBits)) | (tile << m_polyBits) | poly;
}

void dtNavMesh::decodePolyId(dtPolyRef ref, uint32_t& salt, uint32_t& tile, uint32_t& poly) const
{
    // With one tile and one polygon the salt takes all 32 bits, and shifting by 32 would be
    // undefined.
    const uint32_t saltMask = m_saltBits >= 32 ? 0xffffffffu : ((1u << m_saltBits) - 1);
    salt = (ref >> (m_polyBits + m_tileBits)) & saltMask;
    tile = (ref >> m_polyBits) & ((1u << m_tileBits) - 1);
    poly = ref & ((1u << m_polyBits) - 1);
}

// The reference of the tile's polygon 0. Its polygon bits are zero, so callers add an index with a
// plain or. The tile must be an element of m_tiles, because its slot comes from pointer
// subtraction.
dtPolyRef dtNavMesh::getPolyRefBase(const dtMeshTile* tile) const
{
    if (tile == nullptr)
        return 0;
    return encodePolyId(tile->salt, uint32_t(tile - m_tiles), 0);
}

dtTileRef dtNavMesh::getTileRef(const dtMeshTile* tile) const
{
    return getPolyRefBase(tile);
}

int dtNavMesh::getTileCount() const
{
    int count = 0;
    for (int i = 0; i < m_maxTiles; ++i)
        if (m_tiles[i].header != nullptr)
            ++count;
    return count;
}

const dtMeshTile* dtNavMesh::getTile(int index) const
{
    return index >= 0 && index < m_maxTiles ? &m_tiles[index] : nullptr;
}

dtMeshTile* dtNavMesh::getTile(int index)
{
    return index >= 0 && index < m_maxTiles ? &m_tiles[index] : nullptr;
}

// Slots aren't ordered by position, so this searches them all; null means that the cell and layer
// hold no tile.
const dtMeshTile* dtNavMesh::getTileAt(int x, int y, int layer) const
{
    for (int i = 0; i < m_maxTiles; ++i)
    {
        const dtMeshHeader* h = m_tiles[i].header;
        if (h != nullptr && h->x == x && h->y == y && h->layer == layer)
            return &m_tiles[i];
    }
    return nullptr;
}

// The checked lookup: it fails for 0, for an empty slot, and for a salt or generation that has
// moved on, without writing the outputs. A run-time connection holds its slot in the low 16 bits
// and its generation in the 15 above them.
dtStatus dtNavMesh::getTileAndPolyByRef(dtPolyRef ref, const dtMeshTile** tile, const dtPoly** poly) const
{
    if (isDynamicConnectionRef(ref))
    {
        const int slot = int(ref & 0xffffu);
        // Two vertices mark a slot in use; a free one is zeroed.
        if (slot >= m_dynamicCapacity || m_dynamicGenerations[slot] != ((ref >> 16) & 0x7fffu) ||
            m_dynamicTile.polys[slot].vertCount != 2)
            return DT_FAILURE | DT_INVALID_PARAM;
        *tile = &m_dynamicTile;
        *poly = &m_dynamicTile.polys[slot];
        return DT_SUCCESS;
    }
    uint32_t salt, it, ip;
    decodePolyId(ref, salt, it, ip);
    if (ref == 0 || int(it) >= m_maxTiles || m_tiles[it].salt != salt || m_tiles[it].header == nullptr ||
        int(ip) >= m_tiles[it].header->polyCount)
        return DT_FAILURE | DT_INVALID_PARAM;
    *tile = &m_tiles[it];
    *poly = &m_tiles[it].polys[ip];
    return DT_SUCCESS;
}

// The same lookup without any check: the reference must already be known to resolve, or the arrays
// are indexed out of range.
void dtNavMesh::getTileAndPolyByRefUnsafe(dtPolyRef ref, const dtMeshTile** tile, const dtPoly** poly) const
{
    if (isDynamicConnectionRef(ref))
    {
        *tile = &m_dynamicTile;
        *poly = &m_dynamicTile.polys[ref & 0xffffu];
        return;
    }
    uint32_t salt, it, ip;
    decodePolyId(ref, salt, it, ip);
    *tile = &m_tiles[it];
    *poly = &m_tiles[it].polys[ip];
}

bool dtNavMesh::isValidPolyRef(dtPolyRef ref) const
{
    const dtMeshTile* tile;
    const dtPoly* poly;
    return dtStatusSucceed(getTileAndPolyByRef(ref, &tile, &poly));
}

// Orients a connection by the polygon it is entered from: coming from the ground at edge 1, the
// stored end becomes the start. Fails, leaving both outputs unwritten, when no link of the
// connection leads to prevRef.
dtStatus dtNavMesh::getOffMeshConnectionPolyEndPoints(dtPolyRef prevRef, dtPolyRef polyRef, float* startPos,
                                                      float* endPos) const
{
    const dtMeshTile* tile;
    const dtPoly* poly;
    if (dtStatusFailed(getTileAndPolyByRef(polyRef, &tile, &poly)) ||
        poly->getType() != DT_POLYTYPE_OFFMESH_CONNECTION)
        return DT_FAILURE | DT_INVALID_PARAM;
    // The connection's links name the ground polygon at each end (edge 0 the start, 1 the end).
    int entered = -1;
    for (uint32_t i = poly->firstLink; i != DT_NULL_LINK; i = tile->links[i].next)
    {
        if (tile->links[i].ref == prevRef)
        {
            entered = tile->links[i].edge;
            break;
        }
    }
    if (entered != 0 && entered != 1)
        return DT_FAILURE | DT_INVALID_PARAM;
    const float* a = &tile->verts[poly->verts[entered] * 3];
    const float* b = &tile->verts[poly->verts[1 - entered] * 3];
    std::memcpy(startPos, a, sizeof(float) * 3);
    std::memcpy(endPos, b, sizeof(float) * 3);
    return DT_SUCCESS;
}

// Tells whether a step from one polygon to the next still exists. A reference that no longer
// resolves means no.
bool dtNavMesh::arePolysLinked(dtPolyRef from, dtPolyRef to) const
{
    const dtMeshTile* fromTile;
    const dtPoly* fromPoly;
    const dtMeshTile* toTile;
    const dtPoly* toPoly;
    if (dtStatusFailed(getTileAndPolyByRef(from, &fromTile, &fromPoly)) ||
        dtStatusFailed(getTileAndPolyByRef(to, &toTile, &toPoly)))
        return false;
    // Links between ground polygons go only when one of their tiles is removed, and then that
    // reference fails above. Nothing tests whether the two ever were neighbours, so the answer
    // suits only pairs that were. Connections can come and go while the ground stays, hence the
    // search below.
    if (fromPoly->getType() != DT_POLYTYPE_OFFMESH_CONNECTION && toPoly->getType() != DT_POLYTYPE_OFFMESH_CONNECTION)
        return true;
    for (uint32_t i = fromPoly->firstLink; i != DT_NULL_LINK; i = fromTile->links[i].next)
        if (fromTile->links[i].ref == to)
            return true;
    return false;
}

// Takes a tile into the mesh and links it to everything present. With lastRef 0 it goes to the
// first empty slot; otherwise to exactly the slot and salt of that reference, so that saved
// references resolve again. The buffer is used in place, not copied, and on any failure it still
// belongs to the caller.
dtStatus dtNavMesh::addTile(unsigned char* data, int dataSize, int flags, dtTileRef lastRef, dtTileRef* result)
{
    if (data == nullptr || dataSize < int(sizeof(dtMeshHeader)))
        return DT_FAILURE | DT_INVALID_PARAM;
    dtMeshHeader* header = reinterpret_cast<dtMeshHeader*>(data);
    if (header->magic != DT_NAVMESH_MAGIC)
        return DT_FAILURE | DT_WRONG_MAGIC;
    if (header->version != DT_NAVMESH_VERSION)
        return DT_FAILURE | DT_WRONG_VERSION;
    // One tile per cell and layer; an occupied place has to be emptied with removeTile first.
    if (getTileAt(header->x, header->y, header->layer) != nullptr)
        return DT_FAILURE;
    TileLayout layout;
    // Each polygon index must fit the polygon bits of a reference, or it would run into the tile
    // field.
    if (!ComputeLayout(*header, size_t(dataSize), layout) || header->polyCount > (1 << m_polyBits))
        return DT_FAILURE | DT_INVALID_PARAM;

    dtMeshTile* tile = nullptr;
    if (lastRef == 0)
    {
        for (int i = 0; i < m_maxTiles && tile == nullptr; ++i)
            if (m_tiles[i].header == nullptr)
                tile = &m_tiles[i];
        if (tile == nullptr)
            return DT_FAILURE | DT_OUT_OF_MEMORY;
    }
    else
    {
        // Tile salts stay below the dynamic connections' bit.
        if (isDynamicConnectionRef(lastRef))
            return DT_FAILURE | DT_INVALID_PARAM;
        uint32_t salt, it, ip;
        decodePolyId(lastRef, salt, it, ip);
        if (int(it) >= m_maxTiles)
            return DT_FAILURE | DT_OUT_OF_MEMORY;
        if (m_tiles[it].header != nullptr)
            return DT_FAILURE;
        tile = &m_tiles[it];
        // Adopts the saved salt, which is what makes old references to this slot valid again.
        tile->salt = salt;
    }

    // The pointers lead into the buffer. Setting the header also marks the slot as taken, so a
    // failed validation has to clear it again.
    tile->header = header;
    tile->verts = reinterpret_cast<float*>(data + layout.verts);
    tile->polys = reinterpret_cast<dtPoly*>(data + layout.polys);
    tile->links = reinterpret_cast<dtLink*>(data + layout.links);
    tile->detailMeshes = reinterpret_cast<dtPolyDetail*>(data + layout.detailMeshes);
    tile->detailVerts = reinterpret_cast<float*>(data + layout.detailVerts);
    tile->detailTris = reinterpret_cast<unsigned short*>(data + layout.detailTris);
    tile->bvTree = reinterpret_cast<dtBVNode*>(data + layout.bvTree);
    tile->offMeshCons = reinterpret_cast<dtOffMeshConnection*>(data + layout.offMeshCons);
    tile->data = data;
    tile->dataSize = dataSize;
    tile->flags = 0;
    if (!ValidateTile(*tile))
    {
        // Everything but the salt is wiped; without a salt the slot's references could become 0.
        const uint32_t salt = tile->salt;
        std::memset(tile, 0, sizeof(*tile));
        tile->salt = salt;
        return DT_FAILURE | DT_INVALID_PARAM;
    }
    // Ownership passes only here, after the last check that can fail.
    tile->flags = flags;

    // Threads all links into one free list: with three of them 0 leads to 1, 1 to 2, and 2 ends
    // it. Link contents from the data are not used.
    tile->linksFreeList = header->maxLinkCount > 0 ? 0 : DT_NULL_LINK;
    for (int i = 0; i < header->maxLinkCount; ++i)
        tile->links[i].next = i + 1 < header->maxLinkCount ? uint32_t(i + 1) : DT_NULL_LINK;
    // Heads must be empty before the connect calls, since addLink chains each new link to the old
    // head.
    for (int i = 0; i < header->polyCount; ++i)
        tile->polys[i].firstLink = DT_NULL_LINK;

    connectIntLinks(tile);
    for (int side = 0; side < 8; side += 2)
    {
        int dx, dy;
        NeighbourCell(side, dx, dy);
        // Layers aren't compared, so every layer in the neighbouring cell is tried; the climb test
        // in connectExtLinks sorts out the heights.
        for (int i = 0; i < m_maxTiles; ++i)
        {
            dtMeshTile* other = &m_tiles[i];
            if (other == tile || other->header == nullptr || other->header->x != header->x + dx ||
                other->header->y != header->y + dy)
                continue;
            // Links lead one way only, so each border is processed from both tiles.
            connectExtLinks(tile, other, side);
            connectExtLinks(other, tile, OppositeSide(side));
        }
    }
    // Connections of this tile landing anywhere, and those of other tiles landing here.
    for (int i = 0; i < m_maxTiles; ++i)
    {
        dtMeshTile* other = &m_tiles[i];
        if (other->header == nullptr)
            continue;
        // The loop includes the tile itself, which links connections that start and land inside
        // it. The test below keeps that pair from being linked twice.
        connectOffMeshLinks(tile, other);
        if (other != tile)
            connectOffMeshLinks(other, tile);
    }
    if (result != nullptr)
        *result = getTileRef(tile);
    return DT_SUCCESS;
}

// Takes a tile out and hands its buffer back when the mesh doesn't own it; an owned buffer is
// freed and the outputs become null and 0. The order counts: run-time connections and links from
// other tiles go first, while the tile's references still resolve.
dtStatus dtNavMesh::removeTile(dtTileRef ref, unsigned char** data, int* dataSize)
{
    if (ref == 0)
        return DT_FAILURE | DT_INVALID_PARAM;
    uint32_t salt, it, ip;
    decodePolyId(ref, salt, it, ip);
    if (int(it) >= m_maxTiles || m_tiles[it].salt != salt || m_tiles[it].header == nullptr)
        return DT_FAILURE | DT_INVALID_PARAM;
    dtMeshTile* tile = &m_tiles[it];
    // Dynamic connections landing on the tile go with it.
    const dtPolyRef tileBase = getPolyRefBase(tile);
    const dtPolyRef polyMask = (1u << m_polyBits) - 1;
    for (int slot = 0; slot < m_dynamicCapacity; ++slot)
    {
        if (m_dynamicTile.polys[slot].vertCount != 2)
            continue;
        // Clearing the polygon bits reduces a ground reference to its tile's base, salt included.
        if ((m_dynamicGround[slot * 2] & ~polyMask) == tileBase || (m_dynamicGround[slot * 2 + 1] & ~polyMask) == tileBase)
            releaseDynamicConnection(slot);
    }
    // Links into the tile: border links from the tiles around it, and links of off-mesh connections (theirs
    // landing here, or this tile's landing there).
    const dtMeshHeader& removed = *tile->header;
    for (int i = 0; i < m_maxTiles; ++i)
    {
        const dtMeshHeader* other = m_tiles[i].header;
        if (&m_tiles[i] == tile || other == nullptr)
            continue;
        // Border links come only from adjacent cells. A connection may land in a tile anywhere, so
        // tiles further off are searched as soon as either side has connections.
        const bool around = other->x >= removed.x - 1 && other->x <= removed.x + 1 && other->y >= removed.y - 1 &&
            other->y <= removed.y + 1;
        if (around || other->offMeshConCount > 0 || removed.offMeshConCount > 0)
            unconnectLinks(&m_tiles[i], tile);
    }
    if (tile->flags & DT_TILE_FREE_DATA)
    {
        dtFree(tile->data);
        if (data)
            *data = nullptr;
        if (dataSize)
            *dataSize = 0;
    }
    else
    {
        if (data)
            *data = tile->data;
        if (dataSize)
            *dataSize = tile->dataSize;
    }
    // Advances the salt so that old references stop resolving. The top salt bit stays clear for
    // run-time connections, and 0 is skipped: with 10 salt bits, 511 is followed by 1.
    uint32_t nextSalt = (tile->salt + 1) & ((1u << (m_saltBits - 1)) - 1);
    if (nextSalt == 0)
        nextSalt = 1;
    std::memset(tile, 0, sizeof(*tile));
    tile->salt = nextSalt;
    return DT_SUCCESS;
}

// Takes the head of the tile's free list, or returns DT_NULL_LINK when the list is empty.
uint32_t dtNavMesh::allocLink(dtMeshTile* tile)
{
    const uint32_t link = tile->linksFreeList;
    if (link != DT_NULL_LINK)
        tile->linksFreeList = tile->links[link].next;
    return link;
}

void dtNavMesh::addLink(dtMeshTile* tile, dtPoly& poly, dtPolyRef ref, unsigned char edge, unsigned char side,
                        unsigned char bmin, unsigned char bmax)
{
    // A full link store leaves the link out.
    const uint32_t index = allocLink(tile);
    if (index == DT_NULL_LINK)
        return;
    dtLink& link = tile->links[index];
    link.ref = ref;
    link.edge = edge;
    link.side = side;
    link.bmin = bmin;
    link.bmax = bmax;
    // Goes in front of the polygon's list, so links added last are met first.
    link.next = poly.firstLink;
    poly.firstLink = index;
}

void dtNavMesh::connectIntLinks(dtMeshTile* tile)
{
    const dtPolyRef base = getPolyRefBase(tile);
    for (int i = 0; i < tile->header->polyCount; ++i)
    {
        dtPoly& poly = tile->polys[i];
        if (poly.getType() != DT_POLYTYPE_GROUND)
            continue;
        // Runs backwards because addLink prepends: the finished list is in ascending edge order.
        for (int j = poly.vertCount - 1; j >= 0; --j)
        {
            const unsigned short n = poly.neis[j];
            if (n == 0 || (n & DT_EXT_LINK))
                continue;
            // The stored neighbour is one too high, hence n - 1. Side 0xff marks a link that
            // crosses no tile border.
            addLink(tile, poly, base | dtPolyRef(n - 1), (unsigned char)j, 0xff, 0, 0);
        }
    }
}

// Links tile's edges on one side to the edges of target that face them, in that direction only.
// Edges match when they lie on the same border line, overlap along it, and are no further apart in
// height than an agent can climb.
void dtNavMesh::connectExtLinks(dtMeshTile* tile, dtMeshTile* target, int side)
{
    const dtPolyRef targetBase = getPolyRefBase(target);
    const int opposite = OppositeSide(side);
    // Side 0 and 4 borders run along z at a fixed x; side 2 and 6 along x at a fixed z.
    const int along = (side == 0 || side == 4) ? 2 : 0;
    const int across = along == 2 ? 0 : 2;
    // The more generous of the two tiles decides, so both directions of a border reach the same
    // verdict.
    const float climb = tile->header->walkableClimb > target->header->walkableClimb ? tile->header->walkableClimb
                                                                                    : target->header->walkableClimb;
    // The target's edges on the opposite border, as polygon index << 3 | edge, gathered once.
    uint32_t localEdges[256];
    uint32_t* targetEdges = localEdges;
    int targetEdgeCount = 0;
    // A counting pass first, so that up to 256 edges need no allocation and more get an array of
    // the exact size.
    for (int k = 0; k < target->header->polyCount; ++k)
        for (int m = 0; m < target->polys[k].vertCount; ++m)
            targetEdgeCount += target->polys[k].neis[m] == (DT_EXT_LINK | opposite) ? 1 : 0;
    if (targetEdgeCount == 0)
        return;
    if (targetEdgeCount > 256)
    {
        targetEdges = static_cast<uint32_t*>(dtAlloc(sizeof(uint32_t) * size_t(targetEdgeCount)));
        if (targetEdges == nullptr)
            return;
    }
    int gathered = 0;
    for (int k = 0; k < target->header->polyCount; ++k)
        for (int m = 0; m < target->polys[k].vertCount; ++m)
            if (target->polys[k].neis[m] == (DT_EXT_LINK | opposite))
                targetEdges[gathered++] = uint32_t(k) << 3 | uint32_t(m);
    for (int i = 0; i < tile->header->polyCount; ++i)
    {
        dtPoly& poly = tile->polys[i];
        for (int j = 0; j < poly.vertCount; ++j)
        {
            if (poly.neis[j] != (DT_EXT_LINK | side))
                continue;
            const float* va = &tile->verts[poly.verts[j] * 3];
            const float* vb = &tile->verts[poly.verts[(j + 1) % poly.vertCount] * 3];
            const float amin = va[along] < vb[along] ? va[along] : vb[along];
            const float amax = va[along] < vb[along] ? vb[along] : va[along];
            for (const uint32_t* edge = targetEdges; edge != targetEdges + targetEdgeCount; ++edge)
            {
                const int k = int(*edge >> 3);
                const dtPoly& other = target->polys[k];
                {
                    const int m = int(*edge & 7);
                    const float* wa = &target->verts[other.verts[m] * 3];
                    const float* wb = &target->verts[other.verts[(m + 1) % other.vertCount] * 3];
                    // Both ends of the other edge must lie within 0.01 of this edge's border line.
                    if (std::fabs(wa[across] - va[across]) > 0.01f || std::fabs(wb[across] - va[across]) > 0.01f)
                        continue;
                    const float bmin = wa[along] < wb[along] ? wa[along] : wb[along];
                    const float bmax = wa[along] < wb[along] ? wb[along] : wa[along];
                    const float lo = amin > bmin ? amin : bmin;
                    const float hi = amax < bmax ? amax : bmax;
                    // Edges that merely touch at a corner don't count as a passage.
                    if (hi - lo <= 1e-4f)
                        continue;
                    // Heights of both edges at the middle of the overlap.
                    const float mid = (lo + hi) * 0.5f;
                    // Position of the midpoint along each edge from its own first vertex, as
                    // neighbouring polygons run along a shared border in opposite directions. An
                    // edge without extent uses its first vertex.
                    const float ta = va[along] != vb[along] ? (mid - va[along]) / (vb[along] - va[along]) : 0.0f;
                    const float tb = wa[along] != wb[along] ? (mid - wa[along]) / (wb[along] - wa[along]) : 0.0f;
                    const float ya = va[1] + (vb[1] - va[1]) * ta;
                    const float yb = wa[1] + (wb[1] - wa[1]) * tb;
                    if (std::fabs(ya - yb) > climb + 0.01f)
                        continue;
                    const float len = amax - amin;
                    // The open part as fractions of this edge, counted from its lower coordinate
                    // and stored in bytes. For an edge from 0 to 10 with an overlap from 2.5 to 5,
                    // the fractions 0.25 and 0.5 become 64 and 128.
                    const float smin = len > 0 ? (lo - amin) / len : 0.0f;
                    const float smax = len > 0 ? (hi - amin) / len : 1.0f;
                    addLink(tile, poly, targetBase | dtPolyRef(k), (unsigned char)j, (unsigned char)side,
                            (unsigned char)(smin * 255.0f + 0.5f), (unsigned char)(smax * 255.0f + 0.5f));
                    // One link per target polygon: on to the next one.
                    while (edge + 1 != targetEdges + targetEdgeCount && (edge[1] >> 3) == uint32_t(k))
                        ++edge;
                }
            }
        }
    }
    if (targetEdges != localEdges)
        dtFree(targetEdges);
}

// Drops every link of tile that leads into target and returns it to tile's free list. Only the
// slot index is compared, so target must still be the occupant those links were made for.
void dtNavMesh::unconnectLinks(dtMeshTile* tile, dtMeshTile* target)
{
    const uint32_t targetIndex = uint32_t(target - m_tiles);
    for (int i = 0; i < tile->header->polyCount; ++i)
    {
        dtPoly& poly = tile->polys[i];
        // prev is the place that holds the current index, either the polygon's head or the
        // previous link's next, so that unlinking needs no special case for the first entry.
        uint32_t* prev = &poly.firstLink;
        uint32_t link = poly.firstLink;
        while (link != DT_NULL_LINK)
        {
            uint32_t salt, it, ip;
            decodePolyId(tile->links[link].ref, salt, it, ip);
            // Read before the link goes to the free list, which overwrites its next.
            const uint32_t next = tile->links[link].next;
            // A dynamic connection's reference has no tile bits: its links go with the connection.
            if (it == targetIndex && !isDynamicConnectionRef(tile->links[link].ref))
            {
                *prev = next;
                tile->links[link].next = tile->linksFreeList;
                tile->linksFreeList = link;
            }
            else
                prev = &tile->links[link].next;
            link = next;
        }
    }
}

// Joins the connections of tile to the ground of target. Each end is tried by itself, so a
// connection between two tiles gets its links over two calls, or when the second tile arrives.
void dtNavMesh::connectOffMeshLinks(dtMeshTile* tile, dtMeshTile* target)
{
    const dtPolyRef base = getPolyRefBase(tile);
    for (int i = 0; i < tile->header->offMeshConCount; ++i)
    {
        const dtOffMeshConnection& con = tile->offMeshCons[i];
        dtPoly& conPoly = tile->polys[con.poly];
        const dtPolyRef conRef = base | dtPolyRef(con.poly);
        const float ext[3] = {con.rad, tile->header->walkableClimb, con.rad};
        for (int end = 0; end < 2; ++end)
        {
            // The ground polygon of the target tile nearest to the end point, within the radius.
            const float* p = &con.pos[end * 3];
            float nearest[3];
            const dtPolyRef landRef = findNearestPolyInTile(target, p, ext, nearest);
            if (landRef == 0)
                continue;
            const float dx = nearest[0] - p[0], dz = nearest[2] - p[2];
            // The search box is square and the radius round: with radius 1, a nearest point 0.9
            // away on both axes is 1.27 off and is refused.
            if (dx * dx + dz * dz > con.rad * con.rad)
                continue;
            uint32_t salt, it, ip;
            decodePolyId(landRef, salt, it, ip);
            // The edge number records which end this ground polygon belongs to;
            // getOffMeshConnectionPolyEndPoints reads it to find the direction.
            addLink(tile, conPoly, landRef, (unsigned char)end, 0xff, 0, 0);
            // Ground to connection: at the start always, at the end only both ways.
            if (end == 0 || (con.flags & DT_OFFMESH_CON_BIDIR))
                addLink(target, target->polys[ip], conRef, 0xff, 0xff, 0, 0);
        }
    }
}

// Passes every ground polygon whose bounding box meets the query box to the callback, in batches
// of at most DT_QUERY_BATCH. The box is only a coarse filter, so a reported polygon can itself lie
// outside.
void dtNavMesh::queryPolygonsInTile(const dtMeshTile* tile, const float* qmin, const float* qmax,
                                    dtQueryCallback& callback) const
{
    dtPolyRef refs[DT_QUERY_BATCH];
    const dtPoly* polys[DT_QUERY_BATCH];
    int n = 0;
    const dtPolyRef base = getPolyRefBase(tile);
    // Every polygon is tested: a tile need not carry a bounding-volume tree.
    for (int i = 0; i < tile->header->polyCount; ++i)
    {
        const dtPoly& p = tile->polys[i];
        if (p.getType() == DT_POLYTYPE_OFFMESH_CONNECTION)
            continue;
        float bmin[3], bmax[3];
        const float* v = &tile->verts[p.verts[0] * 3];
        for (int k = 0; k < 3; ++k)
            bmin[k] = bmax[k] = v[k];
        for (int j = 1; j < p.vertCount; ++j)
        {
            v = &tile->verts[p.verts[j] * 3];
            for (int k = 0; k < 3; ++k)
            {
                bmin[k] = v[k] < bmin[k] ? v[k] : bmin[k];
                bmax[k] = v[k] > bmax[k] ? v[k] : bmax[k];
            }
        }
        // Strict comparisons, so boxes that only touch still count as overlapping.
        if (qmin[0] > bmax[0] || qmax[0] < bmin[0] || qmin[1] > bmax[1] || qmax[1] < bmin[1] ||
            qmin[2] > bmax[2] || qmax[2] < bmin[2])
            continue;
        refs[n] = base | dtPolyRef(i);
        polys[n] = &p;
        if (++n == DT_QUERY_BATCH)
        {
            callback.process(tile, refs, polys, n);
            n = 0;
        }
    }
    // The last, incomplete batch; without it a tile with fewer hits than a batch would report
    // nothing.
    if (n > 0)
        callback.process(tile, refs, polys, n);
}

// The nearest ground polygon of one tile, or 0 with nearestPt left alone. The extents only choose
// the candidates: the point found may lie outside them, which is why callers measure the distance
// again.
dtPolyRef dtNavMesh::findNearestPolyInTile(const dtMeshTile* tile, const float* center, const float* extents,
                                           float* nearestPt) const
{
    const float qmin[3] = {center[0] - extents[0], center[1] - extents[1], center[2] - extents[2]};
    const float qmax[3] = {center[0] + extents[0], center[1] + extents[1], center[2] + extents[2]};
    dtFindNearestPolyQuery query(*this, center);
    queryPolygonsInTile(tile, qmin, qmax, query);
    if (query.nearestRef() != 0 && nearestPt != nullptr)
        std::memcpy(nearestPt, query.nearestPoint(), sizeof(float) * 3);
    return query.nearestRef();
}

// Looks for the detail triangle over pos and takes the height from it; the first hit wins. Only
// for ground polygons, since a detail mesh is guaranteed just for those. Height is not written
// when no triangle matches.
bool dtNavMesh::getPolyDetailHeight(const dtMeshTile* tile, const dtPoly* poly, const float* pos,
                                    float* height) const
{
    const int ip = int(poly - tile->polys);
    const dtPolyDetail* detail = &tile->detailMeshes[ip];
    for (int j = 0; j < detail->triCount; ++j)
    {
        const float* v[3];
        dtGetDetailTriVerts(tile, poly, detail, j, v);
        float h;
        if (dtClosestHeightPointTriangle(pos, v[0], v[1], v[2], h))
        {
            if (height)
                *height = h;
            return true;
        }
    }
    return false;
}

// Nearest point of a polygon, by three rules: on a connection the nearest point of its line, over
// a ground polygon the same x and z at surface height, beside it the nearest point of the outline.
// The reference must resolve, as the unchecked lookup is used.
void dtNavMesh::closestPointOnPoly(dtPolyRef ref, const float* pos, float* closest, bool* posOverPoly) const
{
    const dtMeshTile* tile;
    const dtPoly* poly;
    getTileAndPolyByRefUnsafe(ref, &tile, &poly);
    if (poly->getType() == DT_POLYTYPE_OFFMESH_CONNECTION)
    {
        const float* a = &tile->verts[poly->verts[0] * 3];
        const float* b = &tile->verts[poly->verts[1] * 3];
        float t;
        Dist2DSqrToSegment(pos, a, b, t);
        for (int k = 0; k < 3; ++k)
            closest[k] = a[k] + (b[k] - a[k]) * t;
        if (posOverPoly)
            *posOverPoly = false;
        return;
    }
    if (PointInPoly2D(pos, tile->verts, poly->verts, poly->vertCount))
    {
        closest[0] = pos[0];
        closest[2] = pos[2];
        float h = 0;
        // When rounding or a gap leaves no triangle over the point, the first vertex supplies the
        // height.
        if (!getPolyDetailHeight(tile, poly, pos, &h))
            h = tile->verts[poly->verts[0] * 3 + 1];
        closest[1] = h;
        if (posOverPoly)
            *posOverPoly = true;
        return;
    }
    float best = INFINITY;
    for (int j = 0; j < poly->vertCount; ++j)
    {
        const float* a = &tile->verts[poly->verts[j] * 3];
        const float* b = &tile->verts[poly->verts[(j + 1) % poly->vertCount] * 3];
        float t;
        // Edges are compared from above, in x and z; the height is then interpolated between the
        // two ends of the best edge.
        const float d = Dist2DSqrToSegment(pos, a, b, t);
        if (d < best)
        {
            best = d;
            for (int k = 0; k < 3; ++k)
                closest[k] = a[k] + (b[k] - a[k]) * t;
        }
    }
    if (posOverPoly)
        *posOverPoly = false;
}

// Dynamic off-mesh connections.

bool dtNavMesh::growDynamicConnections()
{
    const int capacity = m_dynamicCapacity > 0 ? m_dynamicCapacity * 2 : 4;
    // A reference has 16 bits for the slot, so 65536 is the largest store.
    if (capacity > 0x10000)
        return false;
    dtPoly* polys = static_cast<dtPoly*>(dtAlloc(sizeof(dtPoly) * size_t(capacity)));
    float* verts = static_cast<float*>(dtAlloc(sizeof(float) * 6 * size_t(capacity)));
    dtLink* links = static_cast<dtLink*>(dtAlloc(sizeof(dtLink) * 2 * size_t(capacity)));
    dtOffMeshConnection* cons = static_cast<dtOffMeshConnection*>(dtAlloc(sizeof(dtOffMeshConnection) * size_t(capacity)));
    unsigned short* generations = static_cast<unsigned short*>(dtAlloc(sizeof(unsigned short) * size_t(capacity)));
    dtPolyRef* ground = static_cast<dtPolyRef*>(dtAlloc(sizeof(dtPolyRef) * 2 * size_t(capacity)));
    if (polys == nullptr || verts == nullptr || links == nullptr || cons == nullptr || generations == nullptr ||
        ground == nullptr)
    {
        dtFree(polys);
        dtFree(verts);
        dtFree(links);
        dtFree(cons);
        dtFree(generations);
        dtFree(ground);
        return false;
    }
    // Zeroed polygons have no vertices, which is how addOffMeshConnection recognises a free slot.
    std::memset(polys, 0, sizeof(dtPoly) * size_t(capacity));
    std::memset(verts, 0, sizeof(float) * 6 * size_t(capacity));
    std::memset(links, 0, sizeof(dtLink) * 2 * size_t(capacity));
    std::memset(cons, 0, sizeof(dtOffMeshConnection) * size_t(capacity));
    std::memset(ground, 0, sizeof(dtPolyRef) * 2 * size_t(capacity));
    for (int i = 0; i < capacity; ++i)
        generations[i] = 1;
    const int old = m_dynamicCapacity;
    if (old > 0)
    {
        std::memcpy(polys, m_dynamicTile.polys, sizeof(dtPoly) * size_t(old));
        std::memcpy(verts, m_dynamicTile.verts, sizeof(float) * 6 * size_t(old));
        std::memcpy(links, m_dynamicTile.links, sizeof(dtLink) * 2 * size_t(old));
        std::memcpy(cons, m_dynamicTile.offMeshCons, sizeof(dtOffMeshConnection) * size_t(old));
        std::memcpy(generations, m_dynamicGenerations, sizeof(unsigned short) * size_t(old));
        std::memcpy(ground, m_dynamicGround, sizeof(dtPolyRef) * 2 * size_t(old));
    }
    dtFree(m_dynamicTile.polys);
    dtFree(m_dynamicTile.verts);
    dtFree(m_dynamicTile.links);
    dtFree(m_dynamicTile.offMeshCons);
    dtFree(m_dynamicGenerations);
    dtFree(m_dynamicGround);
    m_dynamicTile.polys = polys;
    m_dynamicTile.verts = verts;
    m_dynamicTile.links = links;
    m_dynamicTile.offMeshCons = cons;
    m_dynamicGenerations = generations;
    m_dynamicGround = ground;
    m_dynamicCapacity = capacity;
    // The header must follow the capacity, because findConnection checks its index against
    // offMeshConCount.
    m_dynamicHeader.polyCount = capacity;
    m_dynamicHeader.vertCount = capacity * 2;
    m_dynamicHeader.maxLinkCount = capacity * 2;
    m_dynamicHeader.offMeshConCount = capacity;
    m_dynamicHeader.offMeshBase = 0;
    return true;
}

// Creates a connection at run time and returns its reference, or 0 if it can't. Both ends need
// ground within the walkable radius of the first loaded tile, so at least one tile must be
// present. Nothing is stored before both ends are found and a slot is secured.
dtPolyRef dtNavMesh::addOffMeshConnection(const float* start, const float* end, uint32_t ownerID, bool bidirectional,
                                          unsigned char layer)
{
    const dtMeshTile* first = nullptr;
    for (int i = 0; i < m_maxTiles && first == nullptr; ++i)
        if (m_tiles[i].header != nullptr)
            first = &m_tiles[i];
    if (first == nullptr || start == nullptr || end == nullptr)
        return 0;
    const float radius = first->header->walkableRadius;
    const float climb = first->header->walkableClimb;

    // The ground polygon at each end: the nearest of every tile within the radius.
    dtPolyRef ground[2] = {0, 0};
    for (int e = 0; e < 2; ++e)
    {
        const float* p = e == 0 ? start : end;
        const float ext[3] = {radius, climb, radius};
        float best = INFINITY;
        for (int i = 0; i < m_maxTiles; ++i)
        {
            const dtMeshTile* tile = &m_tiles[i];
            // Skips tiles the search box can't reach in x or z before their polygons are looked
            // at.
            if (tile->header == nullptr || p[0] + ext[0] < tile->header->bmin[0] || p[0] - ext[0] > tile->header->bmax[0] ||
                p[2] + ext[2] < tile->header->bmin[2] || p[2] - ext[2] > tile->header->bmax[2])
                continue;
            float nearest[3];
            const dtPolyRef ref = findNearestPolyInTile(tile, p, ext, nearest);
            if (ref == 0)
                continue;
            const float dx = nearest[0] - p[0], dy = nearest[1] - p[1], dz = nearest[2] - p[2];
            const float d = dx * dx + dy * dy + dz * dz;
            // The radius limits the horizontal distance only, while the 3D distance picks among
            // tiles, so the nearer of stacked layers wins.
            if (dx * dx + dz * dz <= radius * radius && d < best)
            {
                best = d;
                ground[e] = ref;
            }
        }
        if (ground[e] == 0)
            return 0;
    }

    int slot = -1;
    for (int i = 0; i < m_dynamicCapacity && slot < 0; ++i)
        if (m_dynamicTile.polys[i].vertCount == 0)
            slot = i;
    if (slot < 0)
    {
        // Taken before growing: the old capacity is the index of the first new slot.
        slot = m_dynamicCapacity;
        if (!growDynamicConnections())
            return 0;
    }
    if (m_dynamicHeader.walkableClimb == 0)
    {
        m_dynamicHeader.walkableHeight = first->header->walkableHeight;
        m_dynamicHeader.walkableRadius = radius;
        m_dynamicHeader.walkableClimb = climb;
    }

    const dtPolyRef ref = DT_DYNAMIC_CONNECTION_BIT | (dtPolyRef(m_dynamicGenerations[slot]) << 16) | dtPolyRef(slot);
    dtPoly& poly = m_dynamicTile.polys[slot];
    std::memset(&poly, 0, sizeof(poly));
    poly.vertCount = 2;
    poly.verts[0] = (unsigned short)(slot * 2);
    poly.verts[1] = (unsigned short)(slot * 2 + 1);
    // The area has 6 bits, and the type shares the byte in the 2 bits above it.
    const unsigned char area = layer & 0x3f;
    poly.areaAndtype = (unsigned char)(area | (DT_POLYTYPE_OFFMESH_CONNECTION << 6));
    // One flag bit per area, so area 3 gives 8; areas from 32 up get none. setConnectionActive
    // rebuilds the flags by the same rule.
    poly.flags = area < 32 ? (1u << area) : 0u;
    float* v = &m_dynamicTile.verts[slot * 6];
    for (int k = 0; k < 3; ++k)
    {
        v[k] = start[k];
        v[3 + k] = end[k];
    }
    dtOffMeshConnection& con = m_dynamicTile.offMeshCons[slot];
    std::memset(&con, 0, sizeof(con));
    std::memcpy(con.pos, v, sizeof(float) * 6);
    con.rad = radius;
    con.cost = -1.0f;
    con.poly = (unsigned short)slot;
    con.flags = bidirectional ? DT_OFFMESH_CON_BIDIR : 0;
    con.userId = ownerID;
    // Connection to ground: edge 0 the start, edge 1 the end.
    for (int e = 0; e < 2; ++e)
    {
        // Each slot owns two fixed links, slot * 2 and the one after, so no free list is needed
        // here.
        dtLink& link = m_dynamicTile.links[slot * 2 + e];
        link.ref = ground[e];
        link.next = e == 0 ? uint32_t(slot * 2 + 1) : DT_NULL_LINK;
        link.edge = (unsigned char)e;
        link.side = 0xff;
        link.bmin = link.bmax = 0;
    }
    poly.firstLink = uint32_t(slot * 2);
    // Kept apart from the links so that removeTile and releaseDynamicConnection can find the
    // ground polygons of this slot.
    m_dynamicGround[slot * 2] = ground[0];
    m_dynamicGround[slot * 2 + 1] = ground[1];
    // Ground to connection: at the start always, at the end only both ways.
    for (int e = 0; e < 2; ++e)
    {
        if (e == 1 && !bidirectional)
            continue;
        uint32_t salt, it, ip;
        decodePolyId(ground[e], salt, it, ip);
        addLink(&m_tiles[it], m_tiles[it].polys[ip], ref, 0xff, 0xff, 0, 0);
    }
    incrementChangeCounter();
    return ref;
}

// Removes every link from a ground polygon to target. If the polygon no longer resolves there is
// nothing to do, as its links went with its tile. When both ends of a connection share a polygon,
// the first call takes both links and the second finds none.
void dtNavMesh::removeLinkTo(dtPolyRef ground, dtPolyRef target)
{
    const dtMeshTile* constTile;
    const dtPoly* constPoly;
    if (dtStatusFailed(getTileAndPolyByRef(ground, &constTile, &constPoly)))
        return;
    dtMeshTile* tile = const_cast<dtMeshTile*>(constTile);
    dtPoly* poly = const_cast<dtPoly*>(constPoly);
    uint32_t previous = DT_NULL_LINK;
    for (uint32_t i = poly->firstLink; i != DT_NULL_LINK;)
    {
        const uint32_t next = tile->links[i].next;
        if (tile->links[i].ref == target)
        {
            if (previous == DT_NULL_LINK)
                poly->firstLink = next;
            else
                tile->links[previous].next = next;
            tile->links[i].next = tile->linksFreeList;
            tile->linksFreeList = i;
        }
        else
            previous = i;
        // previous stays where it is after a removal, since it still precedes the next link.
        i = next;
    }
}

// Frees one slot; the caller makes sure it is in use.
void dtNavMesh::releaseDynamicConnection(int slot)
{
    const dtPolyRef ref = DT_DYNAMIC_CONNECTION_BIT | (dtPolyRef(m_dynamicGenerations[slot]) << 16) | dtPolyRef(slot);
    // Unlinked from the ground first, while the reference still resolves.
    removeLinkTo(m_dynamicGround[slot * 2], ref);
    removeLinkTo(m_dynamicGround[slot * 2 + 1], ref);
    std::memset(&m_dynamicTile.polys[slot], 0, sizeof(dtPoly));
    m_dynamicGround[slot * 2] = m_dynamicGround[slot * 2 + 1] = 0;
    // A new generation invalidates the old reference even when the slot is used again. It keeps to
    // 15 bits and skips 0, so 0x7fff is followed by 1.
    m_dynamicGenerations[slot] = (unsigned short)((m_dynamicGenerations[slot] + 1) & 0x7fff);
    if (m_dynamicGenerations[slot] == 0)
        m_dynamicGenerations[slot] = 1;
    incrementChangeCounter();
}

// Only for connections added at run time; baked ones belong to their tile and are refused.
dtStatus dtNavMesh::removeOffMeshConnection(dtPolyRef ref)
{
    const dtMeshTile* tile;
    const dtPoly* poly;
    if (!isDynamicConnectionRef(ref) || dtStatusFailed(getTileAndPolyByRef(ref, &tile, &poly)))
        return DT_FAILURE | DT_INVALID_PARAM;
    releaseDynamicConnection(int(ref & 0xffffu));
    return DT_SUCCESS;
}

void dtNavMesh::removeAllOffMeshConnections()
{
    for (int slot = 0; slot < m_dynamicCapacity; ++slot)
        if (m_dynamicTile.polys[slot].vertCount == 2)
            releaseDynamicConnection(slot);
}

int dtNavMesh::getDynamicConnectionCount() const
{
    int count = 0;
    for (int slot = 0; slot < m_dynamicCapacity; ++slot)
        if (m_dynamicTile.polys[slot].vertCount == 2)
            ++count;
    return count;
}

// Finds the connection record and its polygon for baked and run-time connections alike, or null if
// the reference is stale or names ground. The casts drop const because the setters write through
// the result.
dtOffMeshConnection* dtNavMesh::findConnection(dtPolyRef ref, dtPoly** poly)
{
    const dtMeshTile* tile;
    const dtPoly* found;
    if (dtStatusFailed(getTileAndPolyByRef(ref, &tile, &found)) || found->getType() != DT_POLYTYPE_OFFMESH_CONNECTION)
        return nullptr;
    // Records run parallel to the polygons from offMeshBase on: with a base of 40, polygon 42 uses
    // record 2. In the run-time store the base is 0 and the slot is the index.
    const int index = int(found - tile->polys) - tile->header->offMeshBase;
    if (index < 0 || index >= tile->header->offMeshConCount)
        return nullptr;
    *poly = const_cast<dtPoly*>(found);
    return const_cast<dtOffMeshConnection*>(&tile->offMeshCons[index]);
}

// The index of a baked connection within its own tile, or -1 for ground, stale references and
// run-time connections.
int dtNavMesh::getStaticOffMeshConnectionIndex(dtPolyRef ref) const
{
    const dtMeshTile* tile;
    const dtPoly* poly;
    if (isDynamicConnectionRef(ref) || dtStatusFailed(getTileAndPolyByRef(ref, &tile, &poly)) ||
        poly->getType() != DT_POLYTYPE_OFFMESH_CONNECTION)
        return -1;
    const int index = int(poly - tile->polys) - tile->header->offMeshBase;
    return index >= 0 && index < tile->header->offMeshConCount ? index : -1;
}

const dtOffMeshConnection* dtNavMesh::getOffMeshConnectionByRef(dtPolyRef ref) const
{
    dtPoly* poly;
    // Shares the non-const lookup, which itself changes nothing; const returns with the result
    // type.
    return const_cast<dtNavMesh*>(this)->findConnection(ref, &poly);
}

// Gives 0 for a baked connection even if its record has a user id, and for a reference that no
// longer resolves.
uint32_t dtNavMesh::getDynamicConnectionOwner(dtPolyRef ref) const
{
    if (!isDynamicConnectionRef(ref))
        return 0;
    const dtOffMeshConnection* con = getOffMeshConnectionByRef(ref);
    return con != nullptr ? con->userId : 0;
}

// Works on baked connections too, in which case the id is written into the tile's data and lasts
// until that tile is removed.
dtStatus dtNavMesh::setConnectionOwner(dtPolyRef ref, uint32_t ownerID)
{
    dtPoly* poly;
    dtOffMeshConnection* con = findConnection(ref, &poly);
    if (con == nullptr)
        return DT_FAILURE | DT_INVALID_PARAM;
    con->userId = ownerID;
    incrementChangeCounter();
    return DT_SUCCESS;
}

dtStatus dtNavMesh::setConnectionCost(dtPolyRef ref, float cost)
{
    dtPoly* poly;
    dtOffMeshConnection* con = findConnection(ref, &poly);
    if (con == nullptr)
        return DT_FAILURE | DT_INVALID_PARAM;
    // Every negative cost is stored as -1, the value a new run-time connection starts with.
    con->cost = cost < 0.0f ? -1.0f : cost;
    incrementChangeCounter();
    return DT_SUCCESS;
}

// Switches a connection through its polygon flags alone. Links and area stay, so turning it on
// again needs no relinking; the flags are rebuilt from the area, not restored from what they were
// before.
dtStatus dtNavMesh::setConnectionActive(dtPolyRef ref, bool active)
{
    dtPoly* poly;
    if (findConnection(ref, &poly) == nullptr)
        return DT_FAILURE | DT_INVALID_PARAM;
    const unsigned char area = poly->getArea();
    poly->flags = active && area < 32 ? (1u << area) : 0u;
    incrementChangeCounter();
    return DT_SUCCESS;
}

/*
 * Rebuilds one navigation mesh tile with obstacle volumes cut out of its ground polygons.
 * CarveTile drives it: it turns the obstacles into plane sets, copies the tile into an editable
 * mesh, clips that against the sets, checks the result against the index limits, has BuildTileData
 * write a new tile and swaps it in under the old reference. Geometry is handled relative to the
 * tile's centre until BuildTileData adds the centre back. The old tile is read until BuildTileData
 * ends, so it must stay in the mesh until then.
 */
#include "Runtime/Navigation/TileCarving.h"

#include <cmath>
#include <cstring>

namespace
{
    constexpr float kBevelCosine = 0.9848077f;  // cos 10 degrees
    constexpr float kBorderTolerance = 0.01f;

    Vector3f HeaderVector(const float* v) { return Vector3f(v[0], v[1], v[2]); }

    // Hands out count elements at the cursor and moves it on, with no padding. The calls must
    // follow the tile format's section order and add up to the size allocated.
    template<class T>
    T* Section(unsigned char*& at, size_t count)
    {
        T* section = reinterpret_cast<T*>(at);
        at += count * sizeof(T);
        return section;
    }
}

bool BuildCarvePlaneSet(const Matrix4x4f& shape, const Vector3f& extents, const CarveBounds& bounds,
    const Vector3f& centre, float radius, float height, CarvePlaneSet& planes)
{
    planes.clear();
    Vector3f axes[3];
    Vector3f units[3];
    // All three axes are checked before a plane is added, so a false return leaves the set empty.
    // The limit is on the squared length: an axis shorter than 0.0001 counts as degenerate.
    for (int k = 0; k < 3; ++k)
    {
        axes[k] = shape.GetAxis(k);
        const float length2 = SqrMagnitude(axes[k]);
        if (length2 < 1e-8f)
            return false;
        units[k] = axes[k] / std::sqrt(length2);
    }
    const Vector3f p = shape.GetPosition() - centre;
    for (int k = 0; k < 3; ++k)
    {
        const Vector3f& a = units[k];
        const Vector3f lowFace = p - axes[k] * extents[k];
        // A point is inside a plane when its dot product with the normal plus the distance is at
        // most 0. Each face moves out by the agent's furthest reach along its normal: radius in x
        // and z, height downwards only, since the agent stands above its position. For an upright
        // box from y -1 to 1 and a height of 2 the volume spans y -3 to 1.
        const Vector3f low = lowFace + Vector3f(a.x > 0 ? -radius : radius, a.y > 0 ? -height : 0.0f, a.z > 0 ? -radius : radius);
        planes.push_back({ -a, Dot(a, low) });
        const Vector3f highFace = p + axes[k] * extents[k];
        const Vector3f high = highFace + Vector3f(a.x < 0 ? -radius : radius, a.y < 0 ? -height : 0.0f, a.z < 0 ? -radius : radius);
        planes.push_back({ a, -Dot(a, high) });
    }
    const Vector3f lo = bounds.min - centre;
    const Vector3f hi = bounds.max - centre;
    for (int w = 0; w < 3; ++w)
    {
        // Slanted faces pushed out this way meet in corners that reach beyond the grown world
        // bounds, and the bevel planes cut those off. A box turned 45 degrees about y has cosines
        // of 0.71 to world x and z, so both get a pair of planes; world y lies along a box axis
        // and gets none.
        bool aligned = false;
        for (int k = 0; k < 3; ++k)
            aligned = aligned || std::fabs(units[k][w]) > kBevelCosine;
        if (aligned)
            continue;
        Vector3f normal(0, 0, 0);
        normal[w] = -1.0f;
        const float grow = w == 1 ? height : radius;
        planes.push_back({ normal, lo[w] - grow });
        normal[w] = 1.0f;
        planes.push_back({ normal, -(hi[w] + (w == 1 ? 0.0f : radius)) });
    }
    return true;
}

bool BuildEditableMesh(const dtMeshTile& tile, EditablePolyMesh& mesh, const Vector3f& centre)
{
    const dtMeshHeader* header = tile.header;
    if (header == nullptr)
        return false;
    mesh.polygons.reserve(size_t(header->polyCount));
    mesh.sourceIndices.reserve(size_t(header->polyCount));
    mesh.vertices.reserve(size_t(header->vertCount));
    // All vertices are copied, the connections' end points too, so the polygons' vertex indices
    // stay valid.
    for (int i = 0; i < header->vertCount; ++i)
        mesh.vertices.push_back(SnapToGrid(HeaderVector(&tile.verts[i * 3]) - centre));
    for (int i = 0; i < header->polyCount; ++i)
    {
        const dtPoly& source = tile.polys[i];
        // The type sits in the top two bits of areaAndtype, so 64 and above means an off-mesh
        // connection; BuildTileData copies those from the old tile.
        if (source.areaAndtype >= 64)
            continue;
        EditablePoly poly = {};
        poly.vertexCount = source.vertCount;
        for (int k = 0; k < source.vertCount; ++k)
            poly.vertices[k] = source.verts[k];
        poly.carved = 0;
        mesh.polygons.push_back(poly);
        mesh.sourceIndices.push_back(i);
    }
    return true;
}

bool CarveEditableMesh(EditablePolyMesh& mesh, const dynamic_array<CarvePlaneSet>& sets)
{
    bool cut = false;
    CarvePolygon points(kMemTempAlloc);
    CarvePolygon clipped(kMemTempAlloc);
    CarvePolygon scratch(kMemTempAlloc);
    dynamic_array<CarvePolygon> pieces(kMemTempAlloc);
    for (size_t s = 0; s < sets.size(); ++s)
    {
        // Taken anew per set, so a later set also cuts the pieces left by an earlier one, while
        // pieces added during this set lie past count. With 3 polygons and the first cut in two,
        // count falls to 2 and the pieces sit at 2 and 3.
        size_t count = mesh.polygons.size();
        for (size_t i = 0; i < count;)
        {
            GetMeshPolygonPoints(mesh, int(i), points);
            ClipPolygonByPlanes(points, sets[s], clipped, scratch);
            if (clipped.empty())
            {
                ++i;
                continue;
            }
            SubtractConvexPolygon(points, clipped, pieces);
            MergePolygons(pieces);
            // Read before the removal drops the entry. The pieces inherit it, as BuildTileData
            // takes their area and detail mesh from that old polygon.
            const int source = mesh.sourceIndices[i];
            RemoveMeshPolygon(mesh, int(i));
            --count;
            for (size_t k = 0; k < pieces.size(); ++k)
                AddPolygonToMesh(mesh, pieces[k], source, 1);
            cut = true;
        }
    }
    return cut;
}

unsigned char* BuildTileData(int& size, const EditablePolyMesh& mesh, const dtMeshTile& oldTile, const Vector3f& centre)
{
    size = 0;
    const dtMeshHeader& h = *oldTile.header;
    const bool heightMesh = (h.flags & DT_TILE_HEIGHT_MESH) != 0;
    const size_t P = mesh.polygons.size();
    const size_t V = mesh.vertices.size();
    const size_t G = size_t(h.offMeshConCount);
    // Keeps the subtraction for oldEnds below from wrapping.
    if (size_t(h.vertCount) < 2 * G)
        return nullptr;
    // C counts polygon corners, E detail vertices and F detail triangles. The branch here must
    // match the one that fills the detail meshes, or the sections come out the wrong size. Where
    // the detail is copied, pieces of the same polygon each count a full copy.
    size_t C = 0, E = 0, F = 0;
    for (size_t i = 0; i < P; ++i)
    {
        const EditablePoly& poly = mesh.polygons[i];
        const dtPolyDetail& detail = oldTile.detailMeshes[mesh.sourceIndices[i]];
        C += size_t(poly.vertexCount);
        if (!heightMesh && poly.carved)
            F += size_t(poly.vertexCount - 2);
        else
        {
            E += detail.vertCount;
            F += detail.triCount;
        }
    }
    const size_t bytes = sizeof(dtMeshHeader) + (V + 2 * G) * 12 + (P + G) * sizeof(dtPoly) + (C + 4 * G) * sizeof(dtLink) +
        P * sizeof(dtPolyDetail) + E * 12 + F * 8 + G * sizeof(dtOffMeshConnection);
    if (bytes > size_t(0x7fffffff))
        return nullptr;
    unsigned char* data = static_cast<unsigned char*>(dtAlloc(bytes));
    if (data == nullptr)
        return nullptr;
    std::memset(data, 0, bytes);

    unsigned char* at = data;
    dtMeshHeader* header = Section<dtMeshHeader>(at, 1);
    float* verts = Section<float>(at, (V + 2 * G) * 3);
    dtPoly* polys = Section<dtPoly>(at, P + G);
    Section<dtLink>(at, C + 4 * G);
    dtPolyDetail* details = Section<dtPolyDetail>(at, P);
    float* detailVerts = Section<float>(at, E * 3);
    unsigned short* detailTris = Section<unsigned short>(at, F * 4);
    dtOffMeshConnection* cons = Section<dtOffMeshConnection>(at, G);

    // Vertices: the mesh's back in world space, then the connections' end points.
    for (size_t i = 0; i < V; ++i)
    {
        const Vector3f v = mesh.vertices[i] + centre;
        verts[i * 3 + 0] = v.x;
        verts[i * 3 + 1] = v.y;
        verts[i * 3 + 2] = v.z;
    }
    const size_t oldEnds = size_t(h.vertCount) - 2 * G;
    std::memcpy(&verts[V * 3], &oldTile.verts[oldEnds * 3], 2 * G * 12);

    // Ground polygons, with border codes for edges on the tile's sides.
    for (size_t i = 0; i < P; ++i)
    {
        const EditablePoly& poly = mesh.polygons[i];
        const dtPoly& source = oldTile.polys[mesh.sourceIndices[i]];
        dtPoly& out = polys[i];
        const unsigned char layer = source.getArea();
        out.areaAndtype = layer;
        // Layer 3 gives flag 8; from 32 up the shift would exceed the 32-bit value, so no flag is
        // set.
        out.flags = layer < 32 ? (1u << layer) : 0u;
        out.vertCount = (unsigned char)poly.vertexCount;
        for (int k = 0; k < poly.vertexCount; ++k)
        {
            out.verts[k] = poly.vertices[k];
            out.neis[k] = poly.neighbours[k];
        }
        for (int k = 0; k < poly.vertexCount; ++k)
        {
            // A nonzero code already names a neighbour inside the tile. Otherwise both ends must
            // lie within 0.01 of the same side, since snapping can move vertices slightly: with
            // the side at x 10, an edge from 9.995 to 10 is on the border, one from 9.995 to 9.9
            // is not.
            if (out.neis[k] != 0)
                continue;
            const float* a = &verts[out.verts[k] * 3];
            const float* b = &verts[out.verts[(k + 1) % poly.vertexCount] * 3];
            auto near = [](float p, float q, float line) {
                return std::fabs(p - line) <= kBorderTolerance && std::fabs(q - line) <= kBorderTolerance;
            };
            if (near(a[0], b[0], h.bmax[0]))
                out.neis[k] = DT_EXT_LINK | 0;
            else if (near(a[2], b[2], h.bmax[2]))
                out.neis[k] = DT_EXT_LINK | 2;
            else if (near(a[0], b[0], h.bmin[0]))
                out.neis[k] = DT_EXT_LINK | 4;
            else if (near(a[2], b[2], h.bmin[2]))
                out.neis[k] = DT_EXT_LINK | 6;
        }
    }
    // Off-mesh connection polygons after them, on the copied end points.
    for (size_t i = 0; i < G; ++i)
    {
        dtPoly& out = polys[P + i];
        out = oldTile.polys[size_t(h.offMeshBase) + i];
        out.firstLink = 0;
        out.verts[0] = (unsigned short)(V + 2 * i);
        out.verts[1] = (unsigned short)(V + 2 * i + 1);
    }

    // Detail meshes: a fan over a carved polygon's own points, else the source polygon's copied.
    uint32_t vertBase = 0, triBase = 0;
    for (size_t i = 0; i < P; ++i)
    {
        const EditablePoly& poly = mesh.polygons[i];
        const dtPoly& sourcePoly = oldTile.polys[mesh.sourceIndices[i]];
        const dtPolyDetail& source = oldTile.detailMeshes[mesh.sourceIndices[i]];
        dtPolyDetail& detail = details[i];
        detail.vertBase = vertBase;
        detail.triBase = triBase;
        if (!heightMesh && poly.carved)
        {
            const int n = poly.vertexCount;
            // Indices below the polygon's corner count mean its own corners, so a fan needs no
            // detail vertices.
            detail.vertCount = 0;
            detail.triCount = (unsigned short)(n - 2);
            for (int j = 0; j < n - 2; ++j)
            {
                unsigned short* tri = &detailTris[(triBase + uint32_t(j)) * 4];
                tri[0] = 0;
                tri[1] = (unsigned short)(j + 1);
                tri[2] = (unsigned short)(j + 2);
                // The flags mark triangle edges on the polygon's outline, two bits per edge. In a
                // fan the middle edge is on it, the first edge just in the first triangle and the
                // last edge just in the last: five corners give 5, 4 and 20, a lone triangle 21.
                tri[3] = (unsigned short)(4 | (j == 0 ? 1 : 0) | (j == n - 3 ? 16 : 0));
            }
        }
        else
        {
            detail.vertCount = source.vertCount;
            detail.triCount = source.triCount;
            std::memcpy(&detailVerts[size_t(vertBase) * 3], &oldTile.detailVerts[size_t(source.vertBase) * 3],
                size_t(source.vertCount) * 12);
            std::memcpy(&detailTris[size_t(triBase) * 4], &oldTile.detailTris[size_t(source.triBase) * 4],
                size_t(source.triCount) * 8);
            if (heightMesh)
            {
                // Detail vertices are numbered after the polygon's corners, so a changed corner
                // count shifts them. Index 6 on a 4-corner source is detail vertex 2; with 6
                // corners it becomes 8, which is vertex 2 again. This holds for triangles that use
                // detail vertices alone.
                const int shift = poly.vertexCount - sourcePoly.vertCount;
                for (int j = 0; j < source.triCount; ++j)
                {
                    unsigned short* tri = &detailTris[(triBase + uint32_t(j)) * 4];
                    for (int m = 0; m < 3; ++m)
                        tri[m] = (unsigned short)(tri[m] + shift);
                    tri[3] = 0;
                }
            }
        }
        vertBase += detail.vertCount;
        triBase += detail.triCount;
    }

    for (size_t i = 0; i < G; ++i)
    {
        cons[i] = oldTile.offMeshCons[i];
        cons[i].poly = (unsigned short)(P + i);
    }

    *header = h;
    header->polyCount = int(P + G);
    header->vertCount = int(V + 2 * G);
    header->maxLinkCount = int(C + 4 * G);
    header->detailMeshCount = int(P);
    header->detailVertCount = int(E);
    header->detailTriCount = int(F);
    // No tree section is laid out above, so the count copied from the old header must not survive.
    header->bvNodeCount = 0;
    header->offMeshConCount = int(G);
    header->offMeshBase = int(P);
    size = int(bytes);
    return data;
}

void CarveTile(dtMeshTile* tile, dtNavMesh* mesh, int count, const Matrix4x4f* shapes, const Vector3f* extents,
    const CarveBounds* bounds)
{
    if (count <= 0 || tile == nullptr || tile->header == nullptr || mesh == nullptr)
        return;
    const dtMeshHeader& h = *tile->header;
    // The connections' end points are the tile's last vertices.
    if (h.vertCount < 2 * h.offMeshConCount)
        return;
    const Vector3f centre = (HeaderVector(h.bmin) + HeaderVector(h.bmax)) * 0.5f;
    const float height = h.walkableHeight;
    const float radius = h.walkableRadius;

    dynamic_array<CarvePlaneSet> sets(kMemTempAlloc);
    sets.reserve(size_t(count));
    CarvePlaneSet planes(kMemTempAlloc);
    for (int i = 0; i < count; ++i)
        if (BuildCarvePlaneSet(shapes[i], extents[i], bounds[i], centre, radius, height, planes))
            sets.push_back(planes);

    EditablePolyMesh editable;
    if (!BuildEditableMesh(*tile, editable, centre) || !CarveEditableMesh(editable, sets))
        return;
    FinishEditableMesh(editable);

    // Vertex indices are 16 bits, neighbour codes name polygons below the border bit, and a reference names
    // at most the mesh's polygons per tile: a result past any of them keeps the baked tile.
    const size_t connections = size_t(h.offMeshConCount);
    if (editable.vertices.size() + 2 * connections > 0xffff || editable.polygons.size() >= DT_EXT_LINK ||
        editable.polygons.size() + connections > size_t(mesh->getMaxPolysPerTile()))
        return;
    int size = 0;
    unsigned char* data = BuildTileData(size, editable, *tile, centre);
    if (data == nullptr)
        return;
    // The data is complete before the old tile goes, as removing it may free the memory that h and
    // BuildTileData's input lie in. Passing the old reference to addTile asks for the new tile to
    // keep it. On success the mesh owns data; on failure it is freed here.
    const dtTileRef ref = mesh->getTileRef(tile);
    mesh->removeTile(ref, nullptr, nullptr);
    if (dtStatusFailed(mesh->addTile(data, size, DT_TILE_FREE_DATA, ref, nullptr)))
        dtFree(data);
}

/*
 * Cuts a convex hole out of a convex navigation polygon and stores the pieces in an indexed mesh.
 * Clipping yields the hole, SubtractConvexPolygon surrounds it with triangles, MergePolygons joins
 * those into larger convex polygons, and AddPolygonToMesh turns points into vertex indices.
 * FinishEditableMesh comes last, because the links it writes are polygon indices that a later
 * removal would shift. Merging and vertex lookup compare coordinates exactly, so a change to
 * snapping or interpolation can stop pieces from sharing edges.
 */
#include "Runtime/Navigation/CarvingGeometry.h"

#include <cmath>

EditablePolyMesh::EditablePolyMesh()
    : polygons(kMemTempAlloc)
    , vertices(kMemTempAlloc)
    , sourceIndices(kMemTempAlloc)
{
}

// The sum is twice the real area. For a triangle with its farthest point L from the first and
// height h over that side, it is L * h, so the test comes down to h > 0.0001 at any length.
bool PolygonArea2D(const Vector3f* points, int count)
{
    if (count < 3)
        return false;
    float area = 0.0f;
    float farthest = 0.0f;
    for (int k = 1; k < count; ++k)
    {
        if (k + 1 < count)
            area += Area2D(points[0], points[k], points[k + 1]);
        farthest = std::fmax(farthest, SqrMagnitude(points[k] - points[0]));
    }
    return area > 0.0f && area * area > farthest * 1e-8f;
}

float SnapToGrid(float x)
{
    // Rounds to the nearest 0.01, halves going up: 1.237 gives 123.7, then floor(124.2) = 124,
    // then 1.24.
    return std::floor(x * 100.0f + 0.5f) * 0.01f;
}

Vector3f SnapToGrid(const Vector3f& v)
{
    return Vector3f(SnapToGrid(v.x), SnapToGrid(v.y), SnapToGrid(v.z));
}

// Walks each edge from point j to point i, the closing edge first. out must not be points, since
// it is cleared first. A polygon merely touching the plane comes out as one or two points.
void ClipPolygonByPlane(const CarvePolygon& points, const CarvePlane& plane, CarvePolygon& out)
{
    out.clear();
    const size_t n = points.size();
    if (n == 0)
        return;
    float previous = Dot(plane.normal, points[n - 1]) + plane.distance;
    for (size_t i = 0, j = n - 1; i < n; j = i++)
    {
        const float di = Dot(plane.normal, points[i]) + plane.distance;
        const float dj = previous;
        // Both branches interpolate from the inside end, so two polygons that walk a shared edge
        // in opposite directions get the same point. With di = -1 and dj = 3 it lies a quarter of
        // the way from i to j. A point on the plane is left to the test below.
        if (di < 0.0f && dj > 0.0f)
            out.push_back(points[i] + (points[j] - points[i]) * (-di / (dj - di)));
        else if (di > 0.0f && dj < 0.0f)
            out.push_back(points[j] + (points[i] - points[j]) * (-dj / (di - dj)));
        if (di <= 0.0f)
            out.push_back(points[i]);
        previous = di;
    }
}

void ClipPolygonByPlanes(const CarvePolygon& points, const CarvePlaneSet& planes, CarvePolygon& out)
{
    CarvePolygon scratch(kMemTempAlloc);
    ClipPolygonByPlanes(points, planes, out, scratch);
}

void ClipPolygonByPlanes(const CarvePolygon& points, const CarvePlaneSet& planes, CarvePolygon& out, CarvePolygon& scratch)
{
    out = points;
    for (size_t i = 0; i < planes.size() && !out.empty(); ++i)
    {
        ClipPolygonByPlane(out, planes[i], scratch);
        out.swap(scratch);
    }
}

int FindFarthestVertex(const Vector3f& a, const Vector3f& b, const CarvePolygon& polygon)
{
    int best = -1;
    float bestArea = 0.0f;
    for (size_t i = 0; i < polygon.size(); ++i)
    {
        const float area = Area2D(a, b, polygon[i]);
        if (area > bestArea)
        {
            bestArea = area;
            best = int(i);
        }
    }
    return best;
}

namespace
{
    // Emits the triangle when it passes the area test both as given and with its hole points snapped.
    bool EmitTriangle(const Vector3f& a, const Vector3f& b, const Vector3f& c, bool snapA, bool snapB, bool snapC,
                      dynamic_array<CarvePolygon>& out)
    {
        const Vector3f raw[3] = { a, b, c };
        if (!PolygonArea2D(raw, 3))
            return false;
        const Vector3f snapped[3] = { snapA ? SnapToGrid(a) : a, snapB ? SnapToGrid(b) : b, snapC ? SnapToGrid(c) : c };
        // Snapping can flatten or flip a thin triangle that passed the first test.
        if (!PolygonArea2D(snapped, 3))
            return false;
        CarvePolygon& triangle = out.emplace_back(kMemTempAlloc);
        triangle.assign(snapped, snapped + 3);
        return true;
    }
}

// Joins each hole edge to the polygon point farthest outside it, then fills the gaps around each
// hole point with triangles on polygon edges. A square hole centred in a parallel square gives 4
// of each kind. An empty hole yields an empty list, not the polygon itself.
void SubtractConvexPolygon(const CarvePolygon& polygon, const CarvePolygon& hole, dynamic_array<CarvePolygon>& out)
{
    out.clear();
    const int n = int(polygon.size());
    const int m = int(hole.size());
    if (m == 0 || n == 0)
        return;
    if (m == 1)
    {
        // A polygon edge that the single point lies on gives no area and is dropped.
        for (int k = 0; k < n; ++k)
            EmitTriangle(polygon[k], polygon[(k + 1) % n], hole[0], false, false, true, out);
        return;
    }
    // start[v] is the polygon point chosen for the hole edge ending at v, end[v] the one for the
    // edge leaving v, -1 where no point lies outside that edge. used[k] marks the polygon edge
    // from k to k + 1.
    dynamic_array<int> start(size_t(m), -1, kMemTempAlloc);
    dynamic_array<int> end(size_t(m), -1, kMemTempAlloc);
    dynamic_array<uint8_t> used(size_t(n), 0, kMemTempAlloc);
    for (int v = 0; v < m; ++v)
    {
        const int u = v == 0 ? m - 1 : v - 1;
        // The edge is passed reversed, so that points outside the hole count as positive. A
        // two-point hole is thus tried from both sides.
        const int k = FindFarthestVertex(hole[v], hole[u], polygon);
        if (k == -1)
            continue;
        start[v] = k;
        end[u] = k;
        EmitTriangle(hole[v], hole[u], polygon[k], true, true, false, out);
    }
    for (int v = 0; v < m; ++v)
    {
        if (start[v] != -1)
        {
            int k = start[v];
            // The walk also ends at the first triangle that fails; the step limit bounds it when
            // end[v] is -1.
            for (int step = 0; step < n && k != end[v]; ++step)
            {
                if (!used[k])
                {
                    if (!EmitTriangle(polygon[k], polygon[(k + 1) % n], hole[v], false, false, true, out))
                        break;
                    used[k] = 1;
                }
                k = (k + 1) % n;
            }
        }
        if (end[v] != -1)
        {
            // Walks backward to reach edges the forward walk stopped short of, or never started on
            // because start[v] is -1. Marked edges are passed over, so none is covered twice.
            int k = end[v];
            for (int step = 0; step < n && k != start[v]; ++step)
            {
                const int q = k == 0 ? n - 1 : k - 1;
                if (!used[q])
                {
                    if (!EmitTriangle(polygon[q], polygon[k], hole[v], false, false, true, out))
                        break;
                    used[q] = 1;
                }
                k = q;
            }
        }
    }
}

namespace
{
    bool SamePoint(const Vector3f& a, const Vector3f& b)
    {
        return a.x == b.x && a.y == b.y && a.z == b.z;
    }
}

bool MergePolygonPair(const CarvePolygon& a, const CarvePolygon& b, CarvePolygon& merged)
{
    const int na = int(a.size());
    const int nb = int(b.size());
    // Both ends of the shared edge occur in each polygon, so the union has na + nb - 2 points: two
    // triangles give 4, a quad and a pentagon give 7 and are refused.
    if (na < 3 || nb < 3 || na + nb - 2 > 6)
        return false;
    auto A = [&](int i) -> const Vector3f& { return a[size_t(((i % na) + na) % na)]; };
    auto B = [&](int j) -> const Vector3f& { return b[size_t(((j % nb) + nb) % nb)]; };
    int si = -1, sj = -1;
    // With equal winding the neighbour runs along the shared edge backwards, hence B(j) to B(j -
    // 1). Only the first match is tried.
    for (int i = 0; i < na && si == -1; ++i)
        for (int j = 1; j <= nb; ++j)
            if (SamePoint(A(i), B(j)) && SamePoint(A(i + 1), B(j - 1)))
            {
                si = i;
                sj = j;
                break;
            }
    if (si == -1)
        return false;
    // These are the two corners the union changes; a straight one gives 0 and is refused too.
    if (Area2D(A(si - 1), A(si), B(sj + 1)) <= 0.0f || Area2D(B(sj - 2), A(si + 1), A(si + 2)) <= 0.0f)
        return false;
    Vector3f points[6];
    int count = 0;
    for (int k = 1; k < na; ++k)
        points[count++] = A(si + k);
    for (int k = 0; k < nb - 1; ++k)
        points[count++] = B(sj + k);
    for (int k = 0; k < count; ++k)
        if (Area2D(points[(k + count - 1) % count], points[k], points[(k + 1) % count]) <= 0.0f)
            return false;
    merged.assign(points, points + count);
    return true;
}

void MergePolygons(dynamic_array<CarvePolygon>& polygons)
{
    CarvePolygon current(kMemTempAlloc);
    CarvePolygon merged(kMemTempAlloc);
    for (size_t i = 0; i < polygons.size(); ++i)
    {
        current = polygons[i];
        // Going from the end keeps the indices still to visit valid after an erase. A polygon
        // refused here is not retried for this i, even if current grows afterwards.
        for (size_t j = polygons.size() - 1; j > i; --j)
        {
            if (!MergePolygonPair(current, polygons[j], merged))
                continue;
            current.swap(merged);
            polygons.erase(polygons.begin() + j);
        }
        polygons[i] = current;
    }
}

int FindOrAddVertex(EditablePolyMesh& mesh, const Vector3f& point)
{
    for (size_t i = 0; i < mesh.vertices.size(); ++i)
        if (SamePoint(mesh.vertices[i], point))
            return int(i);
    mesh.vertices.push_back(point);
    return int(mesh.vertices.size() - 1);
}

EditablePoly MakeMeshPolygon(EditablePolyMesh& mesh, const CarvePolygon& points, int carved)
{
    // Zeroing sets every neighbour to none. Points beyond the sixth are dropped, and indices are
    // narrowed to 16 bits, so the mesh must not exceed 65536 vertices.
    EditablePoly poly = {};
    poly.vertexCount = int(points.size() < 6 ? points.size() : 6);
    poly.carved = carved;
    for (int k = 0; k < poly.vertexCount; ++k)
        poly.vertices[k] = uint16_t(FindOrAddVertex(mesh, points[size_t(k)]));
    return poly;
}

namespace
{
    bool PolygonPassesAreaTest(const EditablePolyMesh& mesh, const EditablePoly& poly)
    {
        Vector3f points[6];
        for (int k = 0; k < poly.vertexCount && k < 6; ++k)
            points[k] = mesh.vertices[poly.vertices[k]];
        return PolygonArea2D(points, poly.vertexCount);
    }
}

bool AddPolygonToMesh(EditablePolyMesh& mesh, const CarvePolygon& points, int sourceIndex, int carved)
{
    if (points.size() > 6 || !PolygonArea2D(points))
        return false;
    const EditablePoly poly = MakeMeshPolygon(mesh, points, carved);
    if (!PolygonPassesAreaTest(mesh, poly))
        return false;
    mesh.polygons.push_back(poly);
    mesh.sourceIndices.push_back(sourceIndex);
    return true;
}

void RemoveMeshPolygon(EditablePolyMesh& mesh, int index)
{
    if (index < 0 || size_t(index) >= mesh.polygons.size())
        return;
    // Both arrays are indexed by polygon and must shrink together. Neighbour links are not
    // renumbered.
    mesh.polygons.erase(mesh.polygons.begin() + index);
    mesh.sourceIndices.erase(mesh.sourceIndices.begin() + index);
}

void GetMeshPolygonPoints(const EditablePolyMesh& mesh, int index, CarvePolygon& out)
{
    const EditablePoly& poly = mesh.polygons[size_t(index)];
    out.clear();
    for (int k = 0; k < poly.vertexCount; ++k)
        out.push_back(mesh.vertices[poly.vertices[k]]);
}

void CollectMeshEdges(const EditablePolyMesh& mesh, dynamic_array<CarveMeshEdge>& edges)
{
    edges.clear();
    for (size_t p = 0; p < mesh.polygons.size(); ++p)
    {
        const EditablePoly& poly = mesh.polygons[p];
        if (poly.vertexCount <= 2 || !PolygonPassesAreaTest(mesh, poly))
            continue;
        for (int k = 0; k < poly.vertexCount; ++k)
        {
            const uint16_t a = poly.vertices[k];
            const uint16_t b = poly.vertices[(k + 1) % poly.vertexCount];
            // Ordering the pair gives both directions one key. Polygon 0 with 4 to 7 as edge 1 and
            // polygon 3 with 7 to 4 as edge 2 share the record { 4, 7, 0, 3, 1, 2 }.
            const uint16_t lo = a < b ? a : b;
            const uint16_t hi = a < b ? b : a;
            bool found = false;
            for (size_t e = 0; e < edges.size(); ++e)
            {
                CarveMeshEdge& edge = edges[e];
                if (edge.vertex0 != lo || edge.vertex1 != hi)
                    continue;
                found = true;
                // A third polygon on the same edge finds the slot taken and gets no link there.
                if (edge.polygon1 == 0xffff)
                {
                    edge.polygon1 = uint16_t(p);
                    edge.edge1 = uint16_t(k);
                }
                break;
            }
            if (!found)
                edges.push_back({ lo, hi, uint16_t(p), 0xffff, uint16_t(k), 0xffff });
        }
    }
}

void BuildMeshAdjacency(EditablePolyMesh& mesh, const dynamic_array<CarveMeshEdge>& edges)
{
    for (size_t e = 0; e < edges.size(); ++e)
    {
        const CarveMeshEdge& edge = edges[e];
        if (edge.polygon1 == 0xffff)
            continue;
        mesh.polygons[edge.polygon0].neighbours[edge.edge0] = uint16_t(edge.polygon1 + 1);
        mesh.polygons[edge.polygon1].neighbours[edge.edge1] = uint16_t(edge.polygon0 + 1);
    }
}

void RemoveDegeneratePolygons(EditablePolyMesh& mesh)
{
    for (size_t i = 0; i < mesh.polygons.size();)
    {
        const EditablePoly& poly = mesh.polygons[i];
        if (poly.vertexCount < 3 || !PolygonPassesAreaTest(mesh, poly))
            RemoveMeshPolygon(mesh, int(i));
        else
            ++i;
    }
}

void FinishEditableMesh(EditablePolyMesh& mesh)
{
    RemoveDegeneratePolygons(mesh);
    dynamic_array<CarveMeshEdge> edges(kMemTempAlloc);
    CollectMeshEdges(mesh, edges);
    BuildMeshAdjacency(mesh, edges);
}

#pragma once
// The polygon operations of tile carving: clipping a convex polygon by a convex volume, cutting a convex hole
// out of it, merging the pieces back into convex polygons of at most six points, and the editable mesh the
// pieces go into. Tests work in the x-z plane; coordinates are relative to the tile centre.

#include <cstdint>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Math/Vector3.h"

// Points of a convex polygon in the winding of the baked mesh.
typedef dynamic_array<Vector3f> CarvePolygon;

// Inside when normal . x + distance <= 0.
struct CarvePlane
{
    Vector3f normal;
    float distance;
};
typedef dynamic_array<CarvePlane> CarvePlaneSet;

struct EditablePoly
{
    uint16_t neighbours[6];  // 0 none, else the other polygon's index + 1
    uint16_t vertices[6];
    int vertexCount;
    int carved;              // 1 for a piece made by carving, 0 for a polygon copied from the tile
};

struct EditablePolyMesh
{
    EditablePolyMesh();
    dynamic_array<EditablePoly> polygons;
    dynamic_array<Vector3f> vertices;
    dynamic_array<int> sourceIndices;  // per polygon, the tile polygon it comes from
};

struct CarveMeshEdge
{
    uint16_t vertex0;  // the smaller index
    uint16_t vertex1;
    uint16_t polygon0;
    uint16_t polygon1;  // 0xffff until a second polygon shares the edge
    uint16_t edge0;
    uint16_t edge1;
};

// area2D of the corner (a, b, c); positive for a corner of a valid polygon.
inline float Area2D(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    return (b.z - a.z) * (c.x - a.x) - (b.x - a.x) * (c.z - a.z);
}

// Passes when the fan area S from the first point is positive and S * S > D * 1e-8, D the largest squared
// distance from the first point to another; fewer than 3 points fail.
bool PolygonArea2D(const Vector3f* points, int count);
inline bool PolygonArea2D(const CarvePolygon& points) { return PolygonArea2D(points.data(), int(points.size())); }

float SnapToGrid(float x);
Vector3f SnapToGrid(const Vector3f& v);

// The part of the polygon inside the plane; points on the plane add no intersection point.
void ClipPolygonByPlane(const CarvePolygon& points, const CarvePlane& plane, CarvePolygon& out);
// The part inside every plane of the set; empty as soon as one clip is.
void ClipPolygonByPlanes(const CarvePolygon& points, const CarvePlaneSet& planes, CarvePolygon& out);
// The same with a work buffer kept by the caller.
void ClipPolygonByPlanes(const CarvePolygon& points, const CarvePlaneSet& planes, CarvePolygon& out, CarvePolygon& scratch);
// The point of the polygon farthest behind the edge a to b (largest area2D above 0, the first on ties); -1
// for none.
int FindFarthestVertex(const Vector3f& a, const Vector3f& b, const CarvePolygon& polygon);
// Triangles that cover polygon outside hole, the clipped part of polygon; hole points come out snapped.
void SubtractConvexPolygon(const CarvePolygon& polygon, const CarvePolygon& hole, dynamic_array<CarvePolygon>& out);
// The convex union of two polygons sharing an edge exactly, of at most six points; false when there is none.
bool MergePolygonPair(const CarvePolygon& a, const CarvePolygon& b, CarvePolygon& merged);
// Merges the list in place, each polygon taking in later ones from the end.
void MergePolygons(dynamic_array<CarvePolygon>& polygons);

int FindOrAddVertex(EditablePolyMesh& mesh, const Vector3f& point);
EditablePoly MakeMeshPolygon(EditablePolyMesh& mesh, const CarvePolygon& points, int carved);
// Appends the polygon and its source index when the points and the mesh vertices they become both pass
// the area test.
bool AddPolygonToMesh(EditablePolyMesh& mesh, const CarvePolygon& points, int sourceIndex, int carved);
// Removes a polygon and its source index; later polygons move down by one.
void RemoveMeshPolygon(EditablePolyMesh& mesh, int index);
void GetMeshPolygonPoints(const EditablePolyMesh& mesh, int index, CarvePolygon& out);
void CollectMeshEdges(const EditablePolyMesh& mesh, dynamic_array<CarveMeshEdge>& edges);
void BuildMeshAdjacency(EditablePolyMesh& mesh, const dynamic_array<CarveMeshEdge>& edges);
void RemoveDegeneratePolygons(EditablePolyMesh& mesh);
// Drops degenerate polygons, then links the polygons that share edges.
void FinishEditableMesh(EditablePolyMesh& mesh);

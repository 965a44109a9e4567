#pragma once
// Polygon clipping against planes: one clipping pass, the screen bounds of clipped polygons and the
// clip of a frustum to a box with its extrusion along a direction.

#include <cstdint>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"

class Matrix4x4f;

// One Sutherland-Hodgman pass: the part of the polygon in front of the plane (points behind have a
// signed distance below 0). outVertices needs room for 3 * vertexCount / 2 vertices. Every crossing
// point emitted is also appended to intersections at intersectionCount, which grows and is not reset
// here (up to vertexCount more). With 2 vertices or fewer the result is count 0 and false.
bool ClipPolygonAgainstPlane(int vertexCount, const Vector3f* vertices, const Plane& plane, uint8_t& outCount,
    Vector3f* outVertices, uint8_t& intersectionCount, Vector3f* intersections);

// The polygons lie one after another in vertices, with their vertex counts in vertexCounts. Each is
// clipped against the plane, its vertices taken through clipMatrix with the division by w (|w| not
// above 1e-7 gives (0, 0, 0)), and bounds grows to hold them (it is not reset here). Then min.x and
// min.y are raised to -1 and max.x and max.y lowered to 1 where they lie beyond; z is left as it is.
// Works on the stack; a polygon of more than kMaxClippedScreenPolygonVertices vertices is skipped.
constexpr int kMaxClippedScreenPolygonVertices = 85;
void CalculateClippedScreenBounds(const Vector3f* vertices, const uint8_t* vertexCounts, int polygonCount,
    const Plane& plane, const Matrix4x4f& clipMatrix, MinMaxAABB& bounds);

// Clips the frustum to the box and appends to outPoints every vertex of the clipped volume, each
// followed (when its line along direction meets the box's slabs) by the point where that line, run
// back against direction, leaves the box. Nothing is appended when the frustum misses the box.
// The only routine here that writes to the heap: outPoints grows by one reservation.
void ClipFrustumToBoundsAndExtrude(const Vector3f frustumPoints[8], const Vector3f& direction,
    const MinMaxAABB& bounds, dynamic_array<Vector3f>& outPoints);

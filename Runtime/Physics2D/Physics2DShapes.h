#pragma once
// Shape checks and builders shared by the 2D shape colliders: the convex-polygon test that tells in advance
// whether Box2D accepts a polygon, the polygon decomposition into convex pieces, and the regular polygon.

#include <vector>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Sprites/PolygonPaths.h"
#include "box2d/b2_polygon_shape.h"

// Points closer than this (squared) are one point for a polygon.
constexpr float kPolygonWeldDistanceSquared = 0.0025f;
// Mapped path points and tessellated piece vertices closer than this (squared) are one point.
constexpr float kPathWeldDistanceSquared = 2.5e-5f;
// Consecutive edge-collider points closer than this (squared) are one point.
constexpr float kEdgeWeldDistanceSquared = 5.0249997e-5f;

// The points a convex polygon keeps (3 to 8 of the given, in order, none closer than 0.05 to another) when
// Box2D would accept them: a hull of at least 3 points, edges longer than the float epsilon and an area
// above it. Answers the number kept, or 0 when the polygon is refused.
int WeldConvexPolygon(const b2Vec2* points, int count, b2Vec2* kept);
inline bool IsValidConvexPolygon(const b2Vec2* points, int count)
{
    b2Vec2 kept[b2_maxPolygonVertices];
    return WeldConvexPolygon(points, count, kept) != 0;
}

// Cuts the paths (mapped through the matrix into the body frame) into convex pieces of at most 8 vertices
// with the odd winding rule, so a path inside another is a hole. A path with a non-finite point, or one
// farther than 1e6 from the origin, is dropped. Pieces that fail the convex test are left out.
void DecomposePolygon(const Nerra::PolygonPaths& polygon, const Matrix4x4f& shapeMatrix,
    std::vector<b2PolygonShape>& pieces);

// One path of count points around the offset: point i at angle a = i · 2π / count is
// (offset.x + scale.x · sin a, offset.y + scale.y · cos a).
void CreateRegularPolygon(Nerra::PolygonPaths& polygon, int count, const Vector2f& scale, const Vector2f& offset);

// The x and y of matrix · (x, y, 0, 1).
b2Vec2 MapShapePoint(const Matrix4x4f& shapeMatrix, const Vector2f& point);

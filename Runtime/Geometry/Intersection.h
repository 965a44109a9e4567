#pragma once
// Overlap and hit tests between boxes, spheres, planes, rays and segments, with their exact strictness.

#include <cstdint>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Geometry/Sphere.h"

// One slab step of a parametric line clip: narrows [entry, exit] by numerator / denominator (the
// denominator's sign says which end moves). False when the interval becomes empty; a parallel slab
// (|denominator| <= 1e-10) passes exactly when the numerator is not negative.
bool ClipTest(float& entry, float& exit, float denominator, float numerator);

// True, with the point in outPoint, when the segment from p0 to p1 meets the plane; both ends count.
// A segment parallel to the plane within 1e-6 never hits.
bool IntersectSegmentPlane(const Vector3f& p0, const Vector3f& p1, const Plane& plane, Vector3f& outPoint);

// Stores the hit parameter in outT unless the ray is parallel to the plane (within 1e-6); true when
// that parameter is positive.
bool IntersectRayPlane(const Ray& ray, const Plane& plane, float& outT);

// Overlap on every axis; boxes sharing only a face do not count.
bool IntersectAABBAABB(const AABB& a, const AABB& b);
// Overlap or touch on every axis.
bool IntersectAABBAABBInclusive(const AABB& a, const AABB& b);
// The sphere reaches into the box; a surface that only touches it does not count.
bool IntersectAABBSphere(const AABB& box, const Sphere& sphere);
// False when the box lies wholly behind any of the planes; touching a plane from behind passes.
// A count below 1 gives true.
bool IntersectAABBPlaneBounds(const AABB& box, const Plane* planes, int planeCount);
bool IntersectAABBFrustumFull(const AABB& box, const Plane planes[6]);
// As IntersectAABBPlaneBounds for the planes whose bit is set in the mask (bit i = planes[i]).
bool IntersectAABBPlaneBoundsMasked(const AABB& box, const Plane* planes, uint32_t planeMask);

// The smallest depth behind any of the planes that the point is behind; 0 when it is behind none.
float DistanceBehindPlanes(const Vector3f& point, const Plane* planes, int planeCount);

float TriangleArea(const Vector3f& a, const Vector3f& b, const Vector3f& c);

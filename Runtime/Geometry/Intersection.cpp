/*
 * Answers overlap and hit questions between rays, segments, planes, boxes and spheres, plus two
 * small measurements. The plane-set tests share BoxWhollyBehind and stop at the first plane that
 * rejects the box. ClipTest is meant to be chained, with one entry and exit pair narrowed from
 * call to call.
 */
#include "Runtime/Geometry/Intersection.h"

#include <cmath>
#include <limits>

// Keeps the t for which denominator * t <= numerator. Denominator 2 with numerator 6 lowers exit
// to 3; -2 with -6 raises entry to 3. A denominator near 0 leaves the interval alone, and the sign
// of the numerator decides.
bool ClipTest(float& entry, float& exit, float denominator, float numerator)
{
    if (denominator < -1e-10f)
    {
        const float t = numerator / denominator;
        if (t > exit)
            return false;
        if (t > entry)
            entry = t;
        return true;
    }
    if (denominator > 1e-10f)
    {
        const float t = numerator / denominator;
        if (t < entry)
            return false;
        if (t < exit)
            exit = t;
        return true;
    }
    return numerator >= 0.0f;
}

bool IntersectSegmentPlane(const Vector3f& p0, const Vector3f& p1, const Plane& plane, Vector3f& outPoint)
{
    const Vector3f d = p1 - p0;
    const float den = Dot(plane.normal, d);
    if (std::fabs(den) < 1e-6f)
        return false;
    // Both ends count as hits. On a false return outPoint is left untouched.
    const float t = (-Dot(plane.normal, p0) - plane.distance) / den;
    if (t < 0.0f || t > 1.0f)
        return false;
    outPoint = p0 + d * t;
    return true;
}

bool IntersectRayPlane(const Ray& ray, const Plane& plane, float& outT)
{
    const float den = Dot(plane.normal, ray.direction);
    if (std::fabs(den) < 1e-6f)
        return false;
    // Measured in lengths of ray.direction, and written even when the plane lies behind the origin
    // and the result is false.
    outT = (-Dot(plane.normal, ray.origin) - plane.distance) / den;
    return outT > 0.0f;
}

bool IntersectAABBAABB(const AABB& a, const AABB& b)
{
    // Boxes that only touch do not intersect here: centres 0 and 3 with extents 1 and 2 fail,
    // while the inclusive form accepts them. The negated comparison also makes a NaN return false.
    for (int axis = 0; axis < 3; ++axis)
        if (!(std::fabs(b.m_Center[axis] - a.m_Center[axis]) < a.m_Extent[axis] + b.m_Extent[axis]))
            return false;
    return true;
}

bool IntersectAABBAABBInclusive(const AABB& a, const AABB& b)
{
    for (int axis = 0; axis < 3; ++axis)
        if (!(a.m_Extent[axis] + b.m_Extent[axis] >= std::fabs(b.m_Center[axis] - a.m_Center[axis])))
            return false;
    return true;
}

bool IntersectAABBSphere(const AABB& box, const Sphere& sphere)
{
    return CalculateSqrDistance(sphere.center, box) < sphere.radius * sphere.radius;
}

namespace
{
    bool BoxWhollyBehind(const AABB& box, const Plane& plane)
    {
        const Vector3f& n = plane.normal;
        const float dist = Dot(n, box.m_Center) + plane.distance;
        // The box's reach along the normal, so dist + r belongs to its foremost corner. For normal
        // (0, 1, 0), distance 0, centre y = -3 and extent 2, that is -1: wholly behind.
        const float r = std::fabs(n.x) * box.m_Extent.x + std::fabs(n.y) * box.m_Extent.y + std::fabs(n.z) * box.m_Extent.z;
        return dist + r < 0.0f;
    }
}

// True means only that no single plane rejects the box; one lying outside near a corner of the
// volume can still pass.
bool IntersectAABBPlaneBounds(const AABB& box, const Plane* planes, int planeCount)
{
    for (int i = 0; i < planeCount; ++i)
        if (BoxWhollyBehind(box, planes[i]))
            return false;
    return true;
}

bool IntersectAABBFrustumFull(const AABB& box, const Plane planes[6])
{
    return IntersectAABBPlaneBounds(box, planes, 6);
}

bool IntersectAABBPlaneBoundsMasked(const AABB& box, const Plane* planes, uint32_t planeMask)
{
    // A 64-bit bit value, so that bit 31 is visited and the walk ends after it.
    int i = 0;
    // Bit i selects planes[i], so the array must reach the highest set bit. Mask 5 tests planes 0
    // and 2, and mask 0 accepts any box.
    for (uint64_t bit = 1; bit <= planeMask; bit <<= 1, ++i)
        if ((planeMask & bit) != 0 && BoxWhollyBehind(box, planes[i]))
            return false;
    return true;
}

float DistanceBehindPlanes(const Vector3f& point, const Plane* planes, int planeCount)
{
    float best = -std::numeric_limits<float>::infinity();
    for (int i = 0; i < planeCount; ++i)
    {
        const float d = planes[i].GetDistanceToPoint(point);
        // Keeps the negative distance closest to 0: distances -5, -2 and 3 return 2. With the
        // point behind no plane the result is 0.
        if (d < 0.0f && d > best)
            best = d;
    }
    return best == -std::numeric_limits<float>::infinity() ? 0.0f : -best;
}

float TriangleArea(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    // The cross product's length is the area of the parallelogram on the two edges; points on one
    // line give 0.
    return Magnitude(Cross(b - a, c - a)) * 0.5f;
}

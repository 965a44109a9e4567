/*
 * Computes corners, unions, point distances and transformed bounds for the two box types.
 * Operations that grow a box compare low and high corners, and the centre-and-extent form is
 * rebuilt from those at the end. Three of the transforms move the centre as a point and take the
 * new extent from the shared RotatedExtent helper, while the corner form sends all 8 corners
 * through the matrix and bounds the results. Nothing is kept between calls.
 */
#include "Runtime/Geometry/AABB.h"

#include <cmath>

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"

// Constant initialisation sets this before any dynamic initialiser runs, so other static objects
// can read it during start-up.
constinit const AABB AABB::zero(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));

void AABB::GetVertices(Vector3f outVertices[8]) const
{
    const Vector3f lo = m_Center - m_Extent;
    const Vector3f hi = m_Center + m_Extent;
    // Bits 0, 1 and 2 of i pick the high side of x, y and z: i = 5 gives (hi.x, lo.y, hi.z).
    for (int i = 0; i < 8; ++i)
        outVertices[i] = Vector3f((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
}

void AABB::Encapsulate(const Vector3f& point)
{
    Vector3f lo = m_Center - m_Extent;
    Vector3f hi = m_Center + m_Extent;
    for (int axis = 0; axis < 3; ++axis)
    {
        if (point[axis] < lo[axis])
            lo[axis] = point[axis];
        if (point[axis] > hi[axis])
            hi[axis] = point[axis];
    }
    // With centre 0 and extent 1 on an axis, the point 3 gives lo = -1 and hi = 3, hence centre 1
    // and extent 2.
    m_Center = (lo + hi) * 0.5f;
    m_Extent = (hi - lo) * 0.5f;
}

bool MinMaxAABB::IsValid() const
{
    return !(min == Vector3f(kInfinity, kInfinity, kInfinity) || max == Vector3f(-kInfinity, -kInfinity, -kInfinity));
}

void MinMaxAABB::GetVertices(Vector3f outVertices[8]) const
{
    outVertices[0] = Vector3f(min.x, min.y, min.z);
    outVertices[1] = Vector3f(max.x, min.y, min.z);
    outVertices[2] = Vector3f(max.x, max.y, min.z);
    outVertices[3] = Vector3f(min.x, max.y, min.z);
    outVertices[4] = Vector3f(min.x, min.y, max.z);
    outVertices[5] = Vector3f(max.x, min.y, max.z);
    outVertices[6] = Vector3f(max.x, max.y, max.z);
    outVertices[7] = Vector3f(min.x, max.y, max.z);
}

void MinMaxAABB::Combine(MinMaxAABB& out, const MinMaxAABB& a, const MinMaxAABB& b)
{
    // Copies first: out may be one of the inputs.
    const MinMaxAABB first = a;
    const MinMaxAABB second = b;
    MinMaxAABB result;
    if (first.IsValid())
        result = first;
    if (second.IsValid())
    {
        for (int axis = 0; axis < 3; ++axis)
        {
            // Both corners of the second box are tested against both ends, so an inverted one is
            // put in order: min 4 and max 2 added to an empty result give min 2 and max 4. The
            // first box is copied as it stands.
            if (second.max[axis] < result.min[axis])
                result.min[axis] = second.max[axis];
            if (second.min[axis] < result.min[axis])
                result.min[axis] = second.min[axis];
            if (second.max[axis] > result.max[axis])
                result.max[axis] = second.max[axis];
            if (second.min[axis] > result.max[axis])
                result.max[axis] = second.min[axis];
        }
    }
    out = result;
}

float CalculateSqrDistance(const Vector3f& point, const AABB& box)
{
    float sum = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        // For centre 1, extent 2 and point 5, d is 4, which is 2 past the face, so the axis adds
        // 4. An axis within the extent adds nothing.
        const float d = point[axis] - box.m_Center[axis];
        const float e = box.m_Extent[axis];
        if (d < -e)
            sum += (d + e) * (d + e);
        else if (d > e)
            sum += (d - e) * (d - e);
    }
    return sum;
}

namespace
{
    // |r(i, 0) e.x| + |r(i, 1) e.y| + |r(i, 2) e.z| for each row i.
    template<class Matrix>
    Vector3f RotatedExtent(const Matrix& r, const Vector3f& e)
    {
        // The absolute values pick, for each output axis, the corner that reaches farthest, so
        // mirrored axes still give a positive extent. A 45 degree turn about z takes extent (1, 1,
        // 1) to about (1.41, 1.41, 1).
        Vector3f out;
        for (int i = 0; i < 3; ++i)
            out[i] = std::fabs(r.Get(i, 0) * e.x) + std::fabs(r.Get(i, 1) * e.y) + std::fabs(r.Get(i, 2) * e.z);
        return out;
    }
}

AABB TransformAABB(const AABB& box, const Matrix4x4f& m)
{
    return AABB(m.MultiplyPoint3(box.m_Center), RotatedExtent(m, box.m_Extent));
}

AABB TransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation)
{
    Matrix3x3f r;
    QuaternionToMatrix3x3(rotation, r);
    return AABB(r.MultiplyVector3(box.m_Center) + position, RotatedExtent(r, box.m_Extent));
}

AABB InverseTransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation)
{
    Matrix3x3f r;
    // The conjugate is the inverse only for a unit quaternion. Going out and back does not restore
    // a box: two 45 degree turns grow an extent of 1 to 2.
    QuaternionToMatrix3x3(Conjugate(rotation), r);
    return AABB(r.MultiplyVector3(box.m_Center - position), RotatedExtent(r, box.m_Extent));
}

AABB TransformAABBCorners(const AABB& box, const Matrix4x4f& m)
{
    Vector3f corners[8];
    box.GetVertices(corners);
    const float inf = std::numeric_limits<float>::infinity();
    Vector3f lo(inf, inf, inf), hi(-inf, -inf, -inf);
    for (const Vector3f& corner : corners)
    {
        const Vector3f p = m.MultiplyPoint3(corner);
        for (int axis = 0; axis < 3; ++axis)
        {
            if (p[axis] < lo[axis])
                lo[axis] = p[axis];
            if (p[axis] > hi[axis])
                hi[axis] = p[axis];
        }
    }
    return AABB((lo + hi) * 0.5f, (hi - lo) * 0.5f);
}

#pragma once
// Axis-aligned boxes: AABB as centre and extent (half the size on each axis), MinMaxAABB as its two
// extreme corners. Plain values; nothing here allocates.

#include "Runtime/Math/Vector3.h"

#include <limits>

class Matrix4x4f;
struct Quaternionf;

struct AABB
{
    Vector3f m_Center;
    Vector3f m_Extent;

    constexpr AABB() = default;
    constexpr AABB(const Vector3f& center, const Vector3f& extent) : m_Center(center), m_Extent(extent) {}

    // The process-wide box with centre and extent all 0.
    static const AABB zero;

    static const char* GetTypeString() { return "AABB"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Center, "m_Center");
        transfer.Transfer(m_Extent, "m_Extent");
    }

    Vector3f GetMin() const { return m_Center - m_Extent; }
    Vector3f GetMax() const { return m_Center + m_Extent; }

    // The 8 corners, x changing fastest: (-,-,-), (+,-,-), (-,+,-), (+,+,-), then the same with +z.
    void GetVertices(Vector3f outVertices[8]) const;

    // Grows the box to hold the point. Centre and extent are always recomputed from the corners, so
    // a point already inside can still change them by rounding.
    void Encapsulate(const Vector3f& point);
};

struct MinMaxAABB
{
    Vector3f min;
    Vector3f max;

    // The empty box: min +infinity, max -infinity.
    MinMaxAABB()
        : min(kInfinity, kInfinity, kInfinity), max(-kInfinity, -kInfinity, -kInfinity) {}
    MinMaxAABB(const Vector3f& inMin, const Vector3f& inMax) : min(inMin), max(inMax) {}

    // Valid unless min is all +infinity or max is all -infinity (exact comparison).
    bool IsValid() const;

    // The 8 corners as a loop around each face: (min.x, min.y), (max.x, min.y), (max.x, max.y),
    // (min.x, max.y) at min.z, then the same four at max.z.
    void GetVertices(Vector3f outVertices[8]) const;

    // out = the union of the valid ones among a and b (empty when neither is). out may be a or b.
    static void Combine(MinMaxAABB& out, const MinMaxAABB& a, const MinMaxAABB& b);

private:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();
};

// Squared distance from the point to the nearest point of the box; 0 inside and on the surface.
float CalculateSqrDistance(const Vector3f& point, const AABB& box);

// The box through the affine part of m (row 3 ignored); the extent takes |m(i, j) * e_j| of each product.
AABB TransformAABB(const AABB& box, const Matrix4x4f& m);
// The box through the pose (rotation, then translation by position).
AABB TransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation);
// The box moved into the frame of the pose: the inverse of the pose form above.
AABB InverseTransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation);
// The bounds of the 8 corners, each transformed as a point by the affine part of m.
AABB TransformAABBCorners(const AABB& box, const Matrix4x4f& m);

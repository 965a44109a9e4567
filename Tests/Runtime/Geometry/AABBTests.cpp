#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Tests/Runtime/Geometry/GeometryTestSupport.h"

using GeometryTest::Bits;

namespace
{
    const float kInf = std::numeric_limits<float>::infinity();

    // x' = 10 - y, y' = x, z' = z: a quarter turn about z, then 10 along x. Row 3 holds junk that
    // the box transforms must ignore.
    Matrix4x4f QuarterTurnAndShift()
    {
        Matrix4x4f m;
        m.SetIdentity();
        m.Get(0, 0) = 0.0f;
        m.Get(1, 0) = 1.0f;
        m.Get(0, 1) = -1.0f;
        m.Get(1, 1) = 0.0f;
        m.Get(0, 3) = 10.0f;
        m.Get(3, 0) = 5.0f;
        m.Get(3, 3) = 7.0f;
        return m;
    }
}

TEST(Bounds, CalculateSqrDistance)
{
    AABB box(Vector3f(1, 2, 3), Vector3f(1, 1, 2));
    EXPECT_EQ(CalculateSqrDistance(Vector3f(1, 2, 3), box), 0.0f);
    EXPECT_EQ(CalculateSqrDistance(Vector3f(2, 3, 5), box), 0.0f);  // on the corner
    EXPECT_EQ(CalculateSqrDistance(Vector3f(4, 2, 3), box), 4.0f);
    EXPECT_EQ(CalculateSqrDistance(Vector3f(-1, 0, -2), box), 1.0f + 1.0f + 9.0f);
    EXPECT_EQ(CalculateSqrDistance(Vector3f(1, 2, 8), box), 9.0f);
}

TEST(AABB, ZeroBoxAndCornerOrders)
{
    EXPECT_EQ(AABB::zero.m_Center, Vector3f(0, 0, 0));
    EXPECT_EQ(AABB::zero.m_Extent, Vector3f(0, 0, 0));

    Vector3f corners[8];
    AABB(Vector3f(1, 2, 3), Vector3f(0.5f, 1, 2)).GetVertices(corners);
    const Vector3f kBoxOrder[8] = {
        { 0.5f, 1, 1 }, { 1.5f, 1, 1 }, { 0.5f, 3, 1 }, { 1.5f, 3, 1 },
        { 0.5f, 1, 5 }, { 1.5f, 1, 5 }, { 0.5f, 3, 5 }, { 1.5f, 3, 5 },
    };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(corners[i], kBoxOrder[i]) << "corner " << i;

    MinMaxAABB(Vector3f(0, 1, 2), Vector3f(3, 4, 5)).GetVertices(corners);
    const Vector3f kFaceLoops[8] = {
        { 0, 1, 2 }, { 3, 1, 2 }, { 3, 4, 2 }, { 0, 4, 2 }, { 0, 1, 5 }, { 3, 1, 5 }, { 3, 4, 5 }, { 0, 4, 5 },
    };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(corners[i], kFaceLoops[i]) << "corner " << i;
}

TEST(AABB, EncapsulateAlwaysRecomputesCentreAndExtent)
{
    const struct
    {
        Vector3f center, extent, point;
        uint32_t centerXBits, extentXBits;
        Vector3f wantCenterYZ, wantExtentYZ;  // x is checked by its bits
    } kCases[] = {
        // Growing on +x and -z.
        { { 0, 0, 0 }, { 1, 1, 1 }, { 3, 0, -2 }, Bits(1.0f), Bits(2.0f), { 0, 0, -0.5f }, { 0, 1, 1.5f } },
        // The centre itself: min and max round, so the box moves although the point was inside.
        // 0.1f - 0.3f and 0.1f + 0.3f put the centre one unit in the last place below 0.1f.
        { { 0.1f, 0, 0 }, { 0.3f, 1, 1 }, { 0.1f, 0, 0 }, 0x3dccccccu, Bits(0.3f), { 0, 0, 0 }, { 0, 1, 1 } },
        // 3 +- 0.1f: the extent comes back as 0x3dccccc0 instead of 0.1f (0x3dcccccd).
        { { 3, 0, 0 }, { 0.1f, 1, 1 }, { 3, 0, 0 }, Bits(3.0f), 0x3dccccc0u, { 0, 0, 0 }, { 0, 1, 1 } },
        // An extent below half a unit in the last place of the centre collapses to 0.
        { { 1, 0, 0 }, { 1e-8f, 1, 1 }, { 1, 0, 0 }, Bits(1.0f), Bits(0.0f), { 0, 0, 0 }, { 0, 1, 1 } },
        // A NaN coordinate replaces nothing.
        { { 0, 0, 0 }, { 1, 1, 1 }, { std::nanf(""), 0, 0 }, Bits(0.0f), Bits(1.0f), { 0, 0, 0 }, { 0, 1, 1 } },
    };
    for (const auto& c : kCases)
    {
        AABB box(c.center, c.extent);
        box.Encapsulate(c.point);
        EXPECT_EQ(Bits(box.m_Center.x), c.centerXBits) << box.m_Center.x;
        EXPECT_EQ(Bits(box.m_Extent.x), c.extentXBits) << box.m_Extent.x;
        EXPECT_EQ(Vector3f(0, box.m_Center.y, box.m_Center.z), c.wantCenterYZ);
        EXPECT_EQ(Vector3f(0, box.m_Extent.y, box.m_Extent.z), c.wantExtentYZ);
    }
}

TEST(MinMaxAABB, ValidityIsExactEqualityWithTheEmptyCorners)
{
    const struct
    {
        MinMaxAABB box;
        bool valid;
    } kCases[] = {
        { MinMaxAABB(), false },
        { MinMaxAABB(Vector3f(kInf, kInf, kInf), Vector3f(1, 1, 1)), false },
        { MinMaxAABB(Vector3f(0, 0, 0), Vector3f(-kInf, -kInf, -kInf)), false },
        { MinMaxAABB(Vector3f(kInf, 0, kInf), Vector3f(-kInf, -kInf, 0)), true },
        { MinMaxAABB(Vector3f(2, 2, 2), Vector3f(1, 1, 1)), true },  // inverted, but not the empty corners
        { MinMaxAABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)), true },
    };
    for (const auto& c : kCases)
        EXPECT_EQ(c.box.IsValid(), c.valid) << c.box.min.x << " " << c.box.max.x;
}

TEST(MinMaxAABB, CombineTakesTheValidOnes)
{
    const MinMaxAABB empty;
    const MinMaxAABB a(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    const MinMaxAABB b(Vector3f(-1, 0.5f, 2), Vector3f(0.5f, 3, 4));
    const struct
    {
        MinMaxAABB first, second, want;
    } kCases[] = {
        { empty, empty, empty },
        { empty, b, b },
        { a, empty, a },
        { a, b, MinMaxAABB(Vector3f(-1, 0, 0), Vector3f(1, 3, 4)) },
        { b, a, MinMaxAABB(Vector3f(-1, 0, 0), Vector3f(1, 3, 4)) },
        // An inverted b still counts with both its corners.
        { a, MinMaxAABB(Vector3f(5, -2, 0), Vector3f(-3, 0, 0)), MinMaxAABB(Vector3f(-3, -2, 0), Vector3f(5, 1, 1)) },
    };
    for (const auto& c : kCases)
    {
        MinMaxAABB out(Vector3f(9, 9, 9), Vector3f(9, 9, 9));
        MinMaxAABB::Combine(out, c.first, c.second);
        EXPECT_EQ(out.min, c.want.min);
        EXPECT_EQ(out.max, c.want.max);
    }

    // b.max is taken before b.min: with +0 and -0 the first one to win stays.
    MinMaxAABB out;
    MinMaxAABB::Combine(out, empty, MinMaxAABB(Vector3f(-0.0f, -0.0f, -0.0f), Vector3f(0.0f, 0.0f, 0.0f)));
    EXPECT_EQ(Bits(out.min.x), 0x00000000u);
    EXPECT_EQ(Bits(out.max.x), 0x00000000u);

    // The output may be one of the inputs.
    MinMaxAABB inPlace = empty;
    MinMaxAABB::Combine(inPlace, a, inPlace);
    EXPECT_EQ(inPlace.min, a.min);
    EXPECT_EQ(inPlace.max, a.max);
    inPlace = empty;
    MinMaxAABB::Combine(inPlace, inPlace, b);
    EXPECT_EQ(inPlace.min, b.min);
    EXPECT_EQ(inPlace.max, b.max);
}

TEST(AABB, TransformByMatrix)
{
    const Matrix4x4f m = QuarterTurnAndShift();
    const AABB box(Vector3f(1, 2, 3), Vector3f(1, 2, 3));
    const struct
    {
        AABB result;
        const char* name;
    } kResults[] = {
        { TransformAABB(box, m), "extents" },
        { TransformAABBCorners(box, m), "corners" },
    };
    for (const auto& r : kResults)
    {
        EXPECT_EQ(r.result.m_Center, Vector3f(8, 1, 3)) << r.name;
        EXPECT_EQ(r.result.m_Extent, Vector3f(2, 1, 3)) << r.name;
    }

    // Each product is taken by its absolute value, so a negative extent still gives a positive one;
    // the corners always give a positive extent as well.
    Matrix4x4f scale;
    scale.SetScale(Vector3f(2, -3, 1));
    const AABB negative(Vector3f(0, 0, 0), Vector3f(-1, 1, -2));
    EXPECT_EQ(TransformAABB(negative, scale).m_Extent, Vector3f(2, 3, 2));
    EXPECT_EQ(TransformAABBCorners(negative, scale).m_Extent, Vector3f(2, 3, 2));

    // An eighth of a turn: the corners of a flat square reach sqrt 2 out on both axes.
    Matrix4x4f turn;
    QuaternionToMatrix4x4(AxisAngleToQuaternion(Vector3f(0, 0, 1), 3.14159265f / 4.0f), turn);
    turn.Get(0, 3) = 1.0f;
    const AABB square(Vector3f(0, 0, 0), Vector3f(1, 1, 0));
    const AABB corners = TransformAABBCorners(square, turn);
    EXPECT_NEAR(corners.m_Center.x, 1.0f, 1e-6f);
    EXPECT_NEAR(corners.m_Center.y, 0.0f, 1e-6f);
    EXPECT_NEAR(corners.m_Extent.x, std::sqrt(2.0f), 1e-6f);
    EXPECT_NEAR(corners.m_Extent.y, std::sqrt(2.0f), 1e-6f);
    EXPECT_EQ(corners.m_Extent.z, 0.0f);
}

TEST(AABB, PoseTransformAndItsInverse)
{
    const AABB box(Vector3f(1, 2, 3), Vector3f(1, 2, 3));
    const Vector3f position(10, 20, 30);

    // A half turn about z has an exact matrix, diag(-1, -1, 1).
    const Quaternionf halfTurn(0, 0, 1, 0);
    const AABB moved = TransformAABB(box, position, halfTurn);
    EXPECT_EQ(moved.m_Center, Vector3f(9, 18, 33));
    EXPECT_EQ(moved.m_Extent, Vector3f(1, 2, 3));
    const AABB back = InverseTransformAABB(moved, position, halfTurn);
    EXPECT_EQ(back.m_Center, box.m_Center);
    EXPECT_EQ(back.m_Extent, box.m_Extent);

    // A quarter turn about z: (x, y) -> (-y, x), then the position.
    const Quaternionf quarterTurn = AxisAngleToQuaternion(Vector3f(0, 0, 1), 3.14159265f / 2.0f);
    const AABB turned = TransformAABB(box, position, quarterTurn);
    const Vector3f wantCenter(8, 21, 33), wantExtent(2, 1, 3);
    for (int axis = 0; axis < 3; ++axis)
    {
        EXPECT_NEAR(turned.m_Center[axis], wantCenter[axis], 1e-5f) << axis;
        EXPECT_NEAR(turned.m_Extent[axis], wantExtent[axis], 1e-5f) << axis;
    }
    const AABB undone = InverseTransformAABB(turned, position, quarterTurn);
    for (int axis = 0; axis < 3; ++axis)
    {
        EXPECT_NEAR(undone.m_Center[axis], box.m_Center[axis], 1e-5f) << axis;
        EXPECT_NEAR(undone.m_Extent[axis], box.m_Extent[axis], 1e-5f) << axis;
    }
    // The inverse subtracts the position before it turns back: a box at the pose's position comes
    // to the origin.
    const AABB atPose = InverseTransformAABB(AABB(position, Vector3f(1, 1, 1)), position, quarterTurn);
    EXPECT_EQ(atPose.m_Center, Vector3f(0, 0, 0));
}

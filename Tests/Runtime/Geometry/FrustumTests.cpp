#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "Runtime/Geometry/Frustum.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Tests/Runtime/Geometry/GeometryTestSupport.h"

using GeometryTest::Bits;

namespace
{
    const Vector3f kCube[8] = {
        { -1, -1, -1 }, { 1, -1, -1 }, { 1, 1, -1 }, { -1, 1, -1 },
        { -1, -1, 1 }, { 1, -1, 1 }, { 1, 1, 1 }, { -1, 1, 1 },
    };
}

TEST(Frustum, PointsComeInTheNearThenFarOrder)
{
    Vector3f points[8];
    GetFrustumPoints(Matrix4x4f::Identity(), points);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(points[i], kCube[i]) << "point " << i;
}

TEST(Frustum, PointsDivideByWOnlyWhenItIsAwayFromZero)
{
    // w = x + 1: the corners at x = -1 have w = 0 and become the origin; the others are halved.
    Matrix4x4f m = Matrix4x4f::Identity();
    m.Get(3, 0) = 1.0f;
    Vector3f points[8];
    GetFrustumPoints(m, points);
    const Vector3f kWant[8] = {
        { 0, 0, 0 }, { 0.5f, -0.5f, -0.5f }, { 0.5f, 0.5f, -0.5f }, { 0, 0, 0 },
        { 0, 0, 0 }, { 0.5f, -0.5f, 0.5f }, { 0.5f, 0.5f, 0.5f }, { 0, 0, 0 },
    };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(points[i], kWant[i]) << "point " << i;

    // The division multiplies by 1 / w: with w = 3, x = 5 gives 5 * 0.33333334f = 0x3fd55556, where
    // 5 / 3 would round to 0x3fd55555.
    m = Matrix4x4f::Identity();
    m.Get(3, 3) = 3.0f;
    m.Get(0, 3) = 4.0f;
    GetFrustumPoints(m, points);
    EXPECT_EQ(Bits(points[1].x), 0x3fd55556u);

    // |w| must be above 1e-7: exactly 1e-7 still gives the origin, 2e-7 divides.
    const struct
    {
        float w;
        bool divides;
    } kThresholds[] = { { 1e-7f, false }, { -1e-7f, false }, { 2e-7f, true }, { -2e-7f, true } };
    for (const auto& t : kThresholds)
    {
        m.SetZero();
        m.Get(0, 3) = 1.0f;
        m.Get(3, 3) = t.w;
        GetFrustumPoints(m, points);
        EXPECT_EQ(points[0].x, t.divides ? 1.0f * (1.0f / t.w) : 0.0f) << t.w;
    }
}

TEST(Frustum, SliceInterpolatesFromTheNearFace)
{
    Vector3f slice[8];
    GetFrustumSlice(kCube, 0.25f, 0.5f, slice);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(slice[i], Vector3f(kCube[i].x, kCube[i].y, -0.5f)) << i;
        EXPECT_EQ(slice[i + 4], Vector3f(kCube[i].x, kCube[i].y, 0.0f)) << i;
    }
}

TEST(Frustum, SliceSphere)
{
    const float nan = std::nanf("");
    // Only points 0, 3, 5 and 7 are read; the rest are NaN.
    auto Slice = [nan](Vector3f p0, Vector3f p3, Vector3f p5, Vector3f p7) {
        const Vector3f n(nan, nan, nan);
        return std::array<Vector3f, 8>{ p0, n, n, p3, n, p5, n, p7 };
    };

    // A symmetric perspective slice: the sphere on the far diagonal (points 5 and 7) holds the near points.
    auto symmetric = Slice({ -0.1f, -0.1f, -1 }, { -0.1f, 0.1f, -1 }, { 10, -10, -10 }, { -10, 10, -10 });
    Sphere s = CalculateFrustumSliceSphere(symmetric.data());
    EXPECT_EQ(s.center, Vector3f(0, 0, -10));
    EXPECT_EQ(s.radius, std::sqrt(200.0f));

    // The far diagonal misses point 0; the sphere on points 0 and 3 holds the far ones.
    auto second = Slice({ -1, -1, 0 }, { -1, 1, 0 }, { -0.5f, 0, 0.5f }, { -1, 0.5f, 0.5f });
    s = CalculateFrustumSliceSphere(second.data());
    EXPECT_EQ(s.center, Vector3f(-1, 0, 0));
    EXPECT_EQ(s.radius, 1.0f);

    // Sheared (four corners of a cube, none of them a diameter of the others): the circumsphere,
    // centred on the cube with radius sqrt 3.
    auto sheared = Slice(kCube[0], kCube[3], kCube[5], kCube[7]);
    s = CalculateFrustumSliceSphere(sheared.data());
    EXPECT_EQ(s.center, Vector3f(0, 0, 0));
    EXPECT_EQ(s.radius, std::sqrt(3.0f));

    // A NaN distance rejects a candidate: the symmetric slice with point 0 NaN accepts neither, and
    // the circumsphere of a NaN point is NaN.
    auto broken = Slice({ nan, nan, nan }, { -0.1f, 0.1f, -1 }, { 10, -10, -10 }, { -10, 10, -10 });
    s = CalculateFrustumSliceSphere(broken.data());
    EXPECT_TRUE(std::isnan(s.radius));
}

TEST(Frustum, Circumsphere)
{
    const Vector3f tetrahedron[4] = { { 2, 0, 0 }, { 0, 2, 0 }, { 0, 0, 2 }, { 0, 0, 0 } };
    Sphere s = CalculateCircumsphere(tetrahedron);
    EXPECT_EQ(s.center, Vector3f(1, 1, 1));
    EXPECT_EQ(s.radius, std::sqrt(3.0f));

    const Vector3f unit[4] = { { 1, 0, 0 }, { -1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 } };
    s = CalculateCircumsphere(unit);
    EXPECT_EQ(s.center, Vector3f(0, 0, 0));
    EXPECT_EQ(s.radius, 1.0f);

    // Coplanar points are not special-cased: the centre is not finite.
    const Vector3f flat[4] = { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 }, { 1, 1, 0 } };
    s = CalculateCircumsphere(flat);
    EXPECT_FALSE(std::isfinite(s.center.x) && std::isfinite(s.center.y) && std::isfinite(s.center.z));
}

TEST(Frustum, SpotLightPyramid)
{
    // Range 2, cotangent 1: the base is 2 along forward, 2 out along right and up.
    const struct
    {
        Quaternionf rotation;
        Vector3f want[5];
    } kCases[] = {
        { Quaternionf(0, 0, 0, 1), { { 1, 2, 3 }, { -1, 0, 5 }, { 3, 0, 5 }, { 3, 4, 5 }, { -1, 4, 5 } } },
        // A quarter turn about y: right (0, 0, -1), up (0, 1, 0), forward (1, 0, 0).
        { AxisAngleToQuaternion(Vector3f(0, 1, 0), 3.14159265f / 2.0f),
            { { 1, 2, 3 }, { 3, 0, 5 }, { 3, 0, 1 }, { 3, 4, 1 }, { 3, 4, 5 } } },
    };
    for (const auto& c : kCases)
    {
        Matrix4x4f pose;
        pose.SetTR(Vector3f(1, 2, 3), c.rotation);
        Vector3f points[5];
        CalculateSpotLightPyramid(2.0f, 1.0f, pose, points);
        for (int i = 0; i < 5; ++i)
            for (int axis = 0; axis < 3; ++axis)
                EXPECT_NEAR(points[i][axis], c.want[i][axis], 1e-5f) << "point " << i << " axis " << axis;
    }

    // The half-width is range / cotangent.
    Vector3f points[5];
    CalculateSpotLightPyramid(3.0f, 4.0f, Matrix4x4f::Identity(), points);
    EXPECT_EQ(points[3], Vector3f(0.75f, 0.75f, 3.0f));
}

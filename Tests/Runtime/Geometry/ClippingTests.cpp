#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tuple>
#include <vector>

#include "Runtime/Geometry/Clipping.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Tests/Runtime/Geometry/GeometryTestSupport.h"

using GeometryTest::Bits;

TEST(Clipping, PolygonAgainstPlane)
{
    const Plane rightHalf{ Vector3f(1, 0, 0), 0.0f };  // x >= 0 in front
    Vector3f out[8];
    Vector3f crossings[8];
    const Vector3f kOld(9, 9, 9);
    for (Vector3f& c : crossings)
        c = kOld;

    // A square across the plane: the crossings replace the two left corners, in edge order; they are
    // appended after what the caller's counter already counts.
    const Vector3f square[4] = { { -1, -1, 0 }, { 1, -1, 0 }, { 1, 1, 0 }, { -1, 1, 0 } };
    uint8_t count = 0xff;
    uint8_t crossingCount = 3;
    EXPECT_TRUE(ClipPolygonAgainstPlane(4, square, rightHalf, count, out, crossingCount, crossings));
    const Vector3f kClipped[4] = { { 0, -1, 0 }, { 1, -1, 0 }, { 1, 1, 0 }, { 0, 1, 0 } };
    ASSERT_EQ(count, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(out[i], kClipped[i]) << i;
    ASSERT_EQ(crossingCount, 5);
    EXPECT_EQ(crossings[2], kOld);
    EXPECT_EQ(crossings[3], Vector3f(0, -1, 0));
    EXPECT_EQ(crossings[4], Vector3f(0, 1, 0));

    // Wholly in front: every edge emits its end, so the output starts at the second vertex.
    const Vector3f front[3] = { { 1, 0, 0 }, { 2, 0, 0 }, { 1, 1, 0 } };
    crossingCount = 0;
    EXPECT_TRUE(ClipPolygonAgainstPlane(3, front, rightHalf, count, out, crossingCount, crossings));
    ASSERT_EQ(count, 3);
    EXPECT_EQ(out[0], front[1]);
    EXPECT_EQ(out[1], front[2]);
    EXPECT_EQ(out[2], front[0]);
    EXPECT_EQ(crossingCount, 0);

    // Wholly behind.
    const Vector3f behind[3] = { { -1, 0, 0 }, { -2, 0, 0 }, { -1, 1, 0 } };
    crossingCount = 2;
    EXPECT_FALSE(ClipPolygonAgainstPlane(3, behind, rightHalf, count, out, crossingCount, crossings));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(crossingCount, 2);

    // Two vertices: false without looking at the plane.
    const float nan = std::nanf("");
    const Plane broken{ Vector3f(nan, nan, nan), nan };
    count = 7;
    EXPECT_FALSE(ClipPolygonAgainstPlane(2, square, broken, count, out, crossingCount, crossings));
    EXPECT_EQ(count, 0);

    // A vertex on the plane is in front; the edge that ends on it still reports it as a crossing.
    const Vector3f touching[3] = { { 0, 0, 0 }, { 1, 0, 0 }, { -1, 1, 0 } };
    crossingCount = 0;
    EXPECT_TRUE(ClipPolygonAgainstPlane(3, touching, rightHalf, count, out, crossingCount, crossings));
    const Vector3f kTouching[4] = { { 1, 0, 0 }, { 0, 0.5f, 0 }, { 0, 0, 0 }, { 0, 0, 0 } };
    ASSERT_EQ(count, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(out[i], kTouching[i]) << i;
    EXPECT_EQ(crossingCount, 2);
}

TEST(Clipping, ScreenBoundsOfAPolygonCoveringTheScreen)
{
    const Vector3f quad[4] = { { -5, -5, 0.5f }, { 5, -5, 0.5f }, { 5, 5, 0.5f }, { -5, 5, 0.5f } };
    const uint8_t counts[1] = { 4 };
    MinMaxAABB bounds;
    CalculateClippedScreenBounds(quad, counts, 1, Plane{ Vector3f(0, 0, 1), 0.0f }, Matrix4x4f::Identity(), bounds);
    EXPECT_EQ(Bits(bounds.min.x), Bits(-1.0f));
    EXPECT_EQ(Bits(bounds.min.y), Bits(-1.0f));
    EXPECT_EQ(Bits(bounds.max.x), Bits(1.0f));
    EXPECT_EQ(Bits(bounds.max.y), Bits(1.0f));
    EXPECT_EQ(bounds.min.z, 0.5f);
    EXPECT_EQ(bounds.max.z, 0.5f);
}

TEST(Clipping, ScreenBoundsClipProjectAndGrow)
{
    // w = z and z' = z + 3.
    Matrix4x4f perspective = Matrix4x4f::Identity();
    perspective.Get(3, 3) = 0.0f;
    perspective.Get(3, 2) = 1.0f;
    perspective.Get(2, 3) = 3.0f;

    const struct
    {
        std::vector<Vector3f> vertices;
        std::vector<uint8_t> counts;
        Plane plane;
        Matrix4x4f matrix;
        MinMaxAABB start, want;
    } kCases[] = {
        // A triangle behind x >= 0 is dropped, a square across it is clipped; the box is not reset.
        { { { -1, 0, 0 }, { -2, 0, 0 }, { -1, 1, 0 },
              { -0.5f, -0.5f, 0.2f }, { 0.5f, -0.5f, 0.2f }, { 0.5f, 0.5f, 0.2f }, { -0.5f, 0.5f, 0.2f } },
            { 3, 4 }, Plane{ Vector3f(1, 0, 0), 0.0f }, Matrix4x4f::Identity(),
            MinMaxAABB(Vector3f(0.25f, 0.25f, -3), Vector3f(0.25f, 0.25f, -3)),
            MinMaxAABB(Vector3f(0, -0.5f, -3), Vector3f(0.5f, 0.5f, 0.2f)) },
        // Divided by w; x below -1 is raised, z above 1 is kept.
        { { { 1, 0, 2 }, { 0, 1, 4 }, { -4, 0, 2 } }, { 3 }, Plane{ Vector3f(0, 0, 1), -1.0f }, perspective,
            MinMaxAABB(), MinMaxAABB(Vector3f(-1, 0, 1.75f), Vector3f(0.5f, 0.25f, 2.5f)) },
        // A vertex at w = 0 counts as the origin.
        { { { 2, 2, 0 }, { 1, 0, 2 }, { 0, 1, 4 } }, { 3 }, Plane{ Vector3f(0, 0, 1), 1.0f }, perspective,
            MinMaxAABB(), MinMaxAABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.25f, 2.5f)) },
    };
    for (const auto& c : kCases)
    {
        MinMaxAABB bounds = c.start;
        CalculateClippedScreenBounds(c.vertices.data(), c.counts.data(), int(c.counts.size()), c.plane, c.matrix, bounds);
        EXPECT_EQ(bounds.min, c.want.min);
        EXPECT_EQ(bounds.max, c.want.max);
    }

    // Nothing added: an empty box stays empty.
    MinMaxAABB empty;
    CalculateClippedScreenBounds(nullptr, nullptr, 0, Plane{ Vector3f(0, 0, 1), 0.0f }, perspective, empty);
    EXPECT_FALSE(empty.IsValid());
}

TEST(Clipping, ScreenBoundsSkipPolygonsTooLargeForTheWorkBuffer)
{
    const int kLimit = kMaxClippedScreenPolygonVertices;
    std::vector<Vector3f> vertices(kLimit + 1, Vector3f(0.9f, 0.9f, 0.9f));
    vertices.insert(vertices.end(), kLimit, Vector3f(0.8f, 0.8f, 0.8f));
    vertices.insert(vertices.end(), { { 0.1f, 0.1f, 0.1f }, { 0.2f, 0.1f, 0.1f }, { 0.1f, 0.2f, 0.1f } });
    const uint8_t counts[3] = { uint8_t(kLimit + 1), uint8_t(kLimit), 3 };
    MinMaxAABB bounds;
    CalculateClippedScreenBounds(vertices.data(), counts, 3, Plane{ Vector3f(0, 0, 1), 10.0f },
        Matrix4x4f::Identity(), bounds);
    EXPECT_EQ(bounds.min, Vector3f(0.1f, 0.1f, 0.1f));
    EXPECT_EQ(bounds.max, Vector3f(0.8f, 0.8f, 0.8f));
}

namespace
{
    // A box-shaped frustum: x from 0 to 2, y and z from -0.5 to 0.5, near face at z = -0.5.
    const Vector3f kHalfInside[8] = {
        { 0, -0.5f, -0.5f }, { 2, -0.5f, -0.5f }, { 2, 0.5f, -0.5f }, { 0, 0.5f, -0.5f },
        { 0, -0.5f, 0.5f }, { 2, -0.5f, 0.5f }, { 2, 0.5f, 0.5f }, { 0, 0.5f, 0.5f },
    };
    const MinMaxAABB kScene(Vector3f(-1, -1, -1), Vector3f(1, 1, 1));
}

TEST(Clipping, FrustumHalfInsideTheBoundsIsClippedAndExtruded)
{
    const Vector3f kSentinel(42, 42, 42);
    dynamic_array<Vector3f> points;
    points.push_back(kSentinel);
    ClipFrustumToBoundsAndExtrude(kHalfInside, Vector3f(0, 0, 1), kScene, points);

    // Plane x <= 1 cuts the near, far and both y faces (two crossings each) and drops the x = 2 face:
    // five quadrilaterals and the eight-point cut face, 28 vertices, each followed by its extrusion.
    ASSERT_EQ(points.size(), 1u + 2u * 28u);
    EXPECT_EQ(points[0], kSentinel);

    // The near face: rotated by one at each pass that leaves it whole, cut at x = 1 by the fourth.
    const Vector3f kNearFace[8] = {
        { 1, 0.5f, -0.5f }, { 1, 0.5f, -1 }, { 0, 0.5f, -0.5f }, { 0, 0.5f, -1 },
        { 0, -0.5f, -0.5f }, { 0, -0.5f, -1 }, { 1, -0.5f, -0.5f }, { 1, -0.5f, -1 },
    };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(points[1 + i], kNearFace[i]) << i;

    std::set<std::tuple<float, float, float>> corners;
    for (size_t i = 1; i < points.size(); i += 2)
    {
        const Vector3f& v = points[i];
        EXPECT_TRUE(v.x >= 0 && v.x <= 1 && v.y >= -0.5f && v.y <= 0.5f && v.z >= -0.5f && v.z <= 0.5f)
            << "point " << i;
        // Back along the direction (0, 0, 1) to the bounds' z = -1 face.
        EXPECT_EQ(points[i + 1], Vector3f(v.x, v.y, -1)) << "point " << i;
        corners.insert({ v.x, v.y, v.z });
    }
    EXPECT_EQ(corners.size(), 8u);
}

TEST(Clipping, TheLastPlaneAddsNoCutFace)
{
    // Only the last plane, z <= 1, cuts: the far face goes, the four sides are cut, and their eight
    // crossings are not added as a face: five quadrilaterals, 20 vertices.
    Vector3f frustum[8];
    for (int i = 0; i < 8; ++i)
        frustum[i] = Vector3f(kHalfInside[i].x * 0.5f - 0.5f, kHalfInside[i].y, kHalfInside[i].z + 1);
    dynamic_array<Vector3f> points;
    ClipFrustumToBoundsAndExtrude(frustum, Vector3f(0, 0, 1), kScene, points);
    ASSERT_EQ(points.size(), 2u * 20u);
    for (size_t i = 0; i < points.size(); i += 2)
    {
        EXPECT_LE(points[i].z, 1.0f) << "point " << i;
        EXPECT_EQ(points[i + 1], Vector3f(points[i].x, points[i].y, -1)) << "point " << i;
    }
}

TEST(Clipping, FrustumOutsideOrInsideTheBounds)
{
    // Wholly outside: the array is not touched.
    Vector3f away[8];
    for (int i = 0; i < 8; ++i)
        away[i] = kHalfInside[i] + Vector3f(5, 0, 0);
    dynamic_array<Vector3f> points;
    ClipFrustumToBoundsAndExtrude(away, Vector3f(0, 0, 1), kScene, points);
    EXPECT_EQ(points.size(), 0u);
    EXPECT_EQ(points.capacity(), 0u);

    // Wholly inside: the six faces as they are. A diagonal direction leaves the bounds through the
    // first slab it meets: from (0, -0.25, -0.25) back along (1, 2, 0) the y = -1 face at t = 0.375.
    Vector3f inside[8];
    for (int i = 0; i < 8; ++i)
        inside[i] = kHalfInside[i] * 0.5f;
    ClipFrustumToBoundsAndExtrude(inside, Vector3f(1, 2, 0), kScene, points);
    ASSERT_EQ(points.size(), 48u);
    for (size_t i = 0; i < points.size(); i += 2)
    {
        const Vector3f& v = points[i];
        const Vector3f& e = points[i + 1];
        // e = v - t (1, 2, 0) for the first t where x or y reaches the bounds.
        const float t = std::fmin((v.x + 1) / 1.0f, (v.y + 1) / 2.0f);
        EXPECT_EQ(e, Vector3f(v.x - t, v.y - 2 * t, v.z)) << "point " << i;
    }
}

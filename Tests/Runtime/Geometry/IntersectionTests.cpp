#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/Geometry/Intersection.h"
#include "Tests/Runtime/Geometry/GeometryTestSupport.h"

namespace
{
    const AABB kUnitBox(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
}

TEST(Intersection, BoxBoxStrictAndInclusive)
{
    const struct
    {
        AABB other;
        bool strict, inclusive;
    } kCases[] = {
        { AABB(Vector3f(1.5f, 0, 0), Vector3f(1, 1, 1)), true, true },       // overlapping
        { AABB(Vector3f(2, 0, 0), Vector3f(1, 1, 1)), false, true },         // sharing the x = 1 face
        { AABB(Vector3f(0, -1.5f, 0), Vector3f(0.5f, 0.5f, 0.5f)), false, true },  // touching from below
        { AABB(Vector3f(1.5f, 0, 2), Vector3f(1, 1, 1)), false, true },      // overlapping on x, a face on z
        { AABB(Vector3f(2.5f, 0, 0), Vector3f(1, 1, 1)), false, false },     // apart
        { AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)), true, true },          // a point inside
    };
    for (const auto& c : kCases)
    {
        EXPECT_EQ(IntersectAABBAABB(kUnitBox, c.other), c.strict) << c.other.m_Center.x << " " << c.other.m_Center.y;
        EXPECT_EQ(IntersectAABBAABB(c.other, kUnitBox), c.strict);
        EXPECT_EQ(IntersectAABBAABBInclusive(kUnitBox, c.other), c.inclusive);
        EXPECT_EQ(IntersectAABBAABBInclusive(c.other, kUnitBox), c.inclusive);
    }
}

TEST(Intersection, BoxSphereIsStrict)
{
    const struct
    {
        Sphere sphere;
        bool hit;
    } kCases[] = {
        { { Vector3f(3, 0, 0), 2.0f }, false },     // squared distance 4 = radius squared: touching only
        { { Vector3f(3, 0, 0), 2.001f }, true },
        { { Vector3f(2, 2, 1), 1.5f }, true },      // squared distance 2 < 2.25 off the edge
        { { Vector3f(2, 2, 1), 1.4f }, false },     // 2 > 1.96
        { { Vector3f(0.5f, 0, 0), 0.0f }, false },  // a zero radius inside: 0 < 0 is false
        { { Vector3f(0.5f, 0, 0), 0.1f }, true },
    };
    for (const auto& c : kCases)
        EXPECT_EQ(IntersectAABBSphere(kUnitBox, c.sphere), c.hit) << c.sphere.radius;
}

TEST(Intersection, BoxAgainstPlanes)
{
    // x >= 5 in front: the unit box is 4 behind it. x >= 1: the box touches it from behind.
    const Plane beyond{ Vector3f(1, 0, 0), -5.0f };
    const Plane touching{ Vector3f(1, 0, 0), -1.0f };
    const Plane justPast{ Vector3f(1, 0, 0), -1.0001f };
    const Plane tilted{ Vector3f(0.6f, 0.8f, 0), -1.3f };  // r = 0.6 + 0.8 = 1.4 > 1.3
    const Plane all{ Vector3f(0, 1, 0), 10.0f };

    EXPECT_TRUE(IntersectAABBPlaneBounds(kUnitBox, nullptr, 0));
    EXPECT_TRUE(IntersectAABBPlaneBounds(kUnitBox, &beyond, -1));
    const struct
    {
        Plane plane;
        bool inside;
    } kCases[] = { { beyond, false }, { touching, true }, { justPast, false }, { tilted, true }, { all, true } };
    for (const auto& c : kCases)
    {
        EXPECT_EQ(IntersectAABBPlaneBounds(kUnitBox, &c.plane, 1), c.inside) << c.plane.distance;
        const Plane pair[2] = { all, c.plane };
        EXPECT_EQ(IntersectAABBPlaneBounds(kUnitBox, pair, 2), c.inside);
    }

    // The six planes of the box from -2 to 2, facing in.
    const Plane frustum[6] = {
        { Vector3f(1, 0, 0), 2 }, { Vector3f(-1, 0, 0), 2 }, { Vector3f(0, 1, 0), 2 },
        { Vector3f(0, -1, 0), 2 }, { Vector3f(0, 0, 1), 2 }, { Vector3f(0, 0, -1), 2 },
    };
    EXPECT_TRUE(IntersectAABBFrustumFull(kUnitBox, frustum));
    EXPECT_TRUE(IntersectAABBFrustumFull(AABB(Vector3f(0, 0, 3), Vector3f(1, 1, 1)), frustum));   // touches z = 2
    EXPECT_FALSE(IntersectAABBFrustumFull(AABB(Vector3f(0, 0, -3.5f), Vector3f(1, 1, 1)), frustum));
    EXPECT_FALSE(IntersectAABBFrustumFull(AABB(Vector3f(0, 3.5f, 0), Vector3f(1, 1, 1)), frustum));
}

TEST(Intersection, MaskedPlanesVisitTheSetBits)
{
    const Plane pass{ Vector3f(0, 1, 0), 10.0f };
    const Plane reject{ Vector3f(1, 0, 0), -5.0f };
    Plane planes[32];
    for (Plane& p : planes)
        p = pass;
    planes[2] = reject;
    planes[31] = reject;

    const struct
    {
        uint32_t mask;
        bool inside;
    } kCases[] = {
        { 0u, true }, { 1u, true }, { 3u, true }, { 4u, false }, { 15u, false }, { 0x7ffffffbu, true },
        { 0x80000000u, false },  // bit 31 is visited, and the walk ends after it
    };
    for (const auto& c : kCases)
        EXPECT_EQ(IntersectAABBPlaneBoundsMasked(kUnitBox, planes, c.mask), c.inside) << std::hex << c.mask;
}

TEST(Intersection, DistanceBehindPlanes)
{
    const Plane planes[3] = {
        { Vector3f(1, 0, 0), -4.0f },  // point 3 behind
        { Vector3f(0, 1, 0), -1.0f },  // point 1 behind
        { Vector3f(0, 0, 1), 5.0f },   // in front
    };
    EXPECT_EQ(DistanceBehindPlanes(Vector3f(1, 0, 0), planes, 3), 1.0f);
    EXPECT_EQ(DistanceBehindPlanes(Vector3f(1, 0, 0), planes, 1), 3.0f);
    EXPECT_EQ(DistanceBehindPlanes(Vector3f(1, 0, 0), planes + 2, 1), 0.0f);
    EXPECT_EQ(DistanceBehindPlanes(Vector3f(4, 1, 0), planes, 3), 0.0f);  // on two planes: behind none
    EXPECT_EQ(DistanceBehindPlanes(Vector3f(1, 0, 0), planes, 0), 0.0f);
    EXPECT_EQ(DistanceBehindPlanes(Vector3f(1, 0, 0), planes, -2), 0.0f);
}

TEST(Intersection, TriangleArea)
{
    EXPECT_EQ(TriangleArea(Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(0, 3, 0)), 3.0f);
    EXPECT_EQ(TriangleArea(Vector3f(1, 1, 1), Vector3f(1, 1, 5), Vector3f(1, 4, 1)), 6.0f);
    EXPECT_EQ(TriangleArea(Vector3f(0, 0, 0), Vector3f(1, 1, 1), Vector3f(2, 2, 2)), 0.0f);
}

TEST(Intersection, ClipTestSlabSteps)
{
    const struct
    {
        float entry, exit, denominator, numerator;
        bool ok;
        float wantEntry, wantExit;
    } kCases[] = {
        { 0, 1e30f, -2, 4, true, 0, 1e30f },     // c = -2: not above entry
        { 0, 1e30f, -2, -4, true, 2, 1e30f },    // c = 2 raises entry
        { 0, 3, -1, -5, false, 0, 3 },           // c = 5 beyond exit
        { 0, 1e30f, 2, 4, true, 0, 2 },          // c = 2 lowers exit
        { 0, 1e30f, 2, -4, false, 0, 1e30f },    // c = -2 before entry
        { 1, 5, 2, 12, true, 1, 5 },             // c = 6 not below exit
        { 0, 1e30f, 2e-10f, 1, true, 0, 1.0f / 2e-10f },  // just beyond the parallel band
        { 0, 1e30f, 1e-10f, 1, true, 0, 1e30f }, // parallel: passes with a numerator >= 0
        { 0, 1e30f, -1e-10f, 0, true, 0, 1e30f },
        { 0, 1e30f, 0, -1e-20f, false, 0, 1e30f },
    };
    for (const auto& c : kCases)
    {
        float entry = c.entry, exit = c.exit;
        EXPECT_EQ(ClipTest(entry, exit, c.denominator, c.numerator), c.ok) << c.denominator << " " << c.numerator;
        EXPECT_EQ(entry, c.wantEntry) << c.denominator << " " << c.numerator;
        EXPECT_EQ(exit, c.wantExit) << c.denominator << " " << c.numerator;
    }
}

TEST(Intersection, SegmentPlane)
{
    const Plane ground{ Vector3f(0, 1, 0), 0.0f };
    const Vector3f kUntouched(7, 7, 7);
    const struct
    {
        Vector3f p0, p1;
        bool hit;
        Vector3f point;
    } kCases[] = {
        { { 0, 1, 0 }, { 0, -1, 0 }, true, { 0, 0, 0 } },
        { { 1, 2, 3 }, { 1, 0, 5 }, true, { 1, 0, 5 } },                // ends on the plane: t = 1 counts
        { { 1, 0, 3 }, { 1, 2, 5 }, true, { 1, 0, 3 } },                // starts on it: t = 0 counts
        { { 0, 3, 0 }, { 0, 1, 0 }, false, kUntouched },                // would reach it at t = 1.5
        { { 0, -1, 0 }, { 0, -3, 0 }, false, kUntouched },              // t = -0.5
        { { 0, 4e-7f, 0 }, { 1, -5e-7f, 0 }, false, kUntouched },       // crosses, but |den| = 9e-7 < 1e-6
        { { 0, 5e-7f, 0 }, { 1, -6e-7f, 0 }, true, { 5e-7f / 1.1e-6f, 0, 0 } },  // |den| = 1.1e-6
    };
    for (const auto& c : kCases)
    {
        Vector3f point = kUntouched;
        EXPECT_EQ(IntersectSegmentPlane(c.p0, c.p1, ground, point), c.hit) << c.p0.y << " " << c.p1.y;
        EXPECT_NEAR(point.x, c.point.x, 1e-6f);
        EXPECT_NEAR(point.y, c.point.y, 1e-6f);
        EXPECT_NEAR(point.z, c.point.z, 1e-6f);
    }
    // The exact end point, bit for bit.
    Vector3f end;
    ASSERT_TRUE(IntersectSegmentPlane(Vector3f(0.1f, 0.3f, 0.7f), Vector3f(0.2f, 0.0f, 0.9f), ground, end));
    EXPECT_EQ(end, Vector3f(0.2f, 0.0f, 0.9f));
}

TEST(Intersection, RayPlane)
{
    const Plane ground{ Vector3f(0, 1, 0), 0.0f };
    const struct
    {
        Ray ray;
        bool hit;
        float t;
    } kCases[] = {
        { { Vector3f(0, 1, 0), Vector3f(0, -1, 0) }, true, 1.0f },
        { { Vector3f(0, 1, 0), Vector3f(0, 1, 0) }, false, -1.0f },   // the plane behind the origin
        { { Vector3f(0, 0, 0), Vector3f(0, 1, 0) }, false, 0.0f },    // the origin on the plane
        { { Vector3f(0, 4, 0), Vector3f(0, -2, 0) }, true, 2.0f },
        { { Vector3f(0, 1, 0), Vector3f(1, 9e-7f, 0) }, false, 42.0f },  // parallel: t untouched
    };
    for (const auto& c : kCases)
    {
        float t = 42.0f;
        EXPECT_EQ(IntersectRayPlane(c.ray, ground, t), c.hit) << c.ray.origin.y << " " << c.ray.direction.y;
        EXPECT_EQ(t, c.t);
    }
}

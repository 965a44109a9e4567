#include <gtest/gtest.h>

#include <cfloat>
#include <climits>

#include "Runtime/Misc/CollisionPlaneCache.h"
#include "Runtime/Utilities/StringUtilities.h"

TEST(CollisionPlaneCache, CellsAreFloorsOfTheScaledPositionWithTallerCells)
{
    struct Case
    {
        Vector3f position;
        float voxel;
        int x, y, z;
    };
    const Case cases[] = {
        { { 0.1f, 0, 0 }, 1.0f, 0, 0, 0 },
        { { 0.9f, 0, 0 }, 1.0f, 0, 0, 0 },
        { { -0.1f, 0, 0 }, 1.0f, -1, 0, 0 },
        { { 0, 3.9f, 0 }, 1.0f, 0, 0, 0 },
        { { 0, 4.0f, 0 }, 1.0f, 0, 1, 0 },
        { { 5.0f, -8.5f, 2.5f }, 0.5f, 10, -5, 5 },
        { { FLT_MAX, -FLT_MAX, 3e9f }, 1.0f, INT_MAX, INT_MIN, INT_MAX },
    };
    for (const Case& c : cases)
    {
        const Vector3f& p = c.position;
        EXPECT_EQ(CollisionPlaneCache::CellCoordinate(p.x / c.voxel), c.x);
        EXPECT_EQ(CollisionPlaneCache::CellCoordinate(p.y / (4.0f * c.voxel)), c.y);
        EXPECT_EQ(CollisionPlaneCache::CellCoordinate(p.z / c.voxel), c.z);
        EXPECT_EQ(CollisionPlaneCache::ComputeKey(p, Vector3f(1, 0, 0), c.voxel),
            CollisionPlaneCache::CellKey(c.x, c.y, c.z, 0));
    }
}

TEST(CollisionPlaneCache, DirectionClassesPreferXThenY)
{
    struct Case
    {
        Vector3f direction;
        int expected;
    };
    const Case cases[] = {
        { { 1, 0, 0 }, 0 }, { { -1, 0, 0 }, 1 }, { { 0, 1, 0 }, 2 }, { { 0, -1, 0 }, 3 },
        { { 0, 0, 1 }, 4 }, { { 0, 0, -1 }, 5 }, { { 1, 1, 0 }, 0 }, { { 0, -1, 1 }, 3 },
        { { -1, 1, 1 }, 1 }, { { 0, 0, 0 }, 1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CollisionPlaneCache::DirectionClass(c.direction), c.expected);
}

TEST(CollisionPlaneCache, KeysHashTheCellWithTheFixedSeedAndCarryTheDirectionClass)
{
    const int32_t cell[3] = { 3, -2, 7 };
    const uint64_t hash = MurmurHash64A(cell, sizeof(cell), 0xDEADBEEF186726FEull);
    for (int direction = 0; direction < 6; ++direction)
        EXPECT_EQ(CollisionPlaneCache::CellKey(3, -2, 7, direction), hash ^ uint64_t(direction));
}

TEST(CollisionPlaneCache, EntriesAreKeptPerCellAndDirection)
{
    CollisionPlaneCache cache;
    const Plane up{ { 0, 1, 0 }, 2.0f };
    const Plane side{ { 1, 0, 0 }, -3.0f };
    EXPECT_TRUE(cache.Insert(Vector3f(10.2f, 1, 1), Vector3f(1, 0, 0), up, 5, 6, 1.0f));
    EXPECT_TRUE(cache.Insert(Vector3f(10.2f, 1, 1), Vector3f(-1, 0, 0), side, 7, 8, 1.0f));

    Plane plane{ { 9, 9, 9 }, 9 };
    int a = -1, b = -1;
    ASSERT_TRUE(cache.Find(Vector3f(10.9f, 3.5f, 1.5f), Vector3f(2, 1, 0), plane, a, b, 1.0f));
    EXPECT_EQ(plane.distance, 2.0f);
    EXPECT_EQ(a, 5);
    EXPECT_EQ(b, 6);
    ASSERT_TRUE(cache.Find(Vector3f(10.2f, 1, 1), Vector3f(-1, 0, 0), plane, a, b, 1.0f));
    EXPECT_EQ(plane.normal.x, 1.0f);
    EXPECT_EQ(a, 7);

    // Another cell or class: nothing found, outputs untouched.
    EXPECT_FALSE(cache.Find(Vector3f(11.0f, 1, 1), Vector3f(1, 0, 0), plane, a, b, 1.0f));
    EXPECT_FALSE(cache.Find(Vector3f(10.2f, 1, 1), Vector3f(0, 1, 0), plane, a, b, 1.0f));
    EXPECT_EQ(a, 7);

    // A second insert replaces the entry.
    cache.Insert(Vector3f(10.5f, 1, 1), Vector3f(1, 0, 0), side, 1, 2, 1.0f);
    ASSERT_TRUE(cache.Find(Vector3f(10.2f, 1, 1), Vector3f(1, 0, 0), plane, a, b, 1.0f));
    EXPECT_EQ(plane.distance, -3.0f);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(cache.Size(), 2u);
}

TEST(CollisionPlaneCache, ReservedCellsAreNeverStored)
{
    CollisionPlaneCache cache;
    const Plane plane{ { 0, 1, 0 }, 0 };
    // Cell (0, 0, 0) with class 0 is the deleted key; a fully saturated cell with class 0 the empty key.
    EXPECT_TRUE(cache.Insert(Vector3f(0.5f, 0.5f, 0.5f), Vector3f(1, 0, 0), plane, 1, 1, 1.0f));
    EXPECT_TRUE(cache.Insert(Vector3f(FLT_MAX, FLT_MAX, FLT_MAX), Vector3f(1, 0, 0), plane, 1, 1, 1.0f));
    EXPECT_EQ(cache.Size(), 0u);
    Plane out{};
    int a = 0, b = 0;
    EXPECT_FALSE(cache.Find(Vector3f(0.5f, 0.5f, 0.5f), Vector3f(1, 0, 0), out, a, b, 1.0f));
    // The same cell with another class is an ordinary key.
    EXPECT_TRUE(cache.Insert(Vector3f(0.5f, 0.5f, 0.5f), Vector3f(0, 1, 0), plane, 1, 1, 1.0f));
    EXPECT_TRUE(cache.Find(Vector3f(0.5f, 0.5f, 0.5f), Vector3f(0, 1, 0), out, a, b, 1.0f));
}

TEST(CollisionPlaneCache, ManyCellsGrowTheTableAndStayFindable)
{
    CollisionPlaneCache cache;
    for (int i = 1; i <= 2000; ++i)
        cache.Insert(Vector3f(float(i), 0, 0), Vector3f(0, 0, 1), Plane{ { 0, 0, 1 }, float(i) }, i, -i, 1.0f);
    EXPECT_EQ(cache.Size(), 2000u);
    for (int i = 1; i <= 2000; ++i)
    {
        Plane plane{};
        int a = 0, b = 0;
        ASSERT_TRUE(cache.Find(Vector3f(float(i) + 0.5f, 0, 0), Vector3f(0, 0, 1), plane, a, b, 1.0f));
        EXPECT_EQ(a, i);
        EXPECT_EQ(plane.distance, float(i));
    }
}

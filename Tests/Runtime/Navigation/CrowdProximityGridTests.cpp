#include "Runtime/Navigation/CrowdProximityGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace
{
    std::vector<uint16_t> Query(const CrowdProximityGrid& grid, float x0, float z0, float x1, float z1, int maxIds = 64,
                                int flags = 0)
    {
        uint16_t ids[64];
        const int n = grid.QueryItems(x0, z0, x1, z1, ids, maxIds, flags);
        return std::vector<uint16_t>(ids, ids + n);
    }
}

TEST(CrowdProximityGrid, InitSizesThePoolAndBuckets)
{
    struct Case
    {
        int asked, capacity;
    } cases[] = {{0, 0}, {1, 1}, {5, 5}, {65535, 65535}, {100000, 65535}, {-3, 0}};
    for (const Case& k : cases)
    {
        CrowdProximityGrid* grid = CrowdProximityGrid::Create();
        ASSERT_NE(grid, nullptr);
        ASSERT_TRUE(grid->Init(k.asked));
        EXPECT_EQ(grid->GetPoolCapacity(), k.capacity) << k.asked;
        EXPECT_EQ(grid->GetBounds()[0], 65535);
        EXPECT_EQ(grid->GetBounds()[1], 65535);
        EXPECT_EQ(grid->GetBounds()[2], -65535);
        EXPECT_EQ(grid->GetBounds()[3], -65535);
        CrowdProximityGrid::Destroy(grid);
    }
}

TEST(CrowdProximityGrid, QueryTable)
{
    CrowdProximityGrid grid;
    ASSERT_TRUE(grid.Init(64));
    grid.Clear(2.0f, 2.0f);
    grid.AddItem(7, 0.5f, 0.5f, 1.5f, 1.5f);     // cell (0, 0)
    grid.AddItem(8, 2.5f, 0.5f, 4.5f, 1.5f);     // cells (1, 0), (2, 0)
    grid.AddItem(9, -1.5f, 2.5f, 1.5f, 3.5f);    // cells (-1, 1), (0, 1)
    EXPECT_EQ(grid.GetPoolUsed(), 5);
    EXPECT_EQ(grid.GetBounds()[0], -1);
    EXPECT_EQ(grid.GetBounds()[1], 0);
    EXPECT_EQ(grid.GetBounds()[2], 2);
    EXPECT_EQ(grid.GetBounds()[3], 1);
    struct Case
    {
        float x0, z0, x1, z1;
        int maxIds, flags;
        std::vector<uint16_t> expected;
    } cases[] = {
        {0.1f, 0.1f, 1.9f, 1.9f, 64, 0, {7}},              // one cell, found once
        {2.1f, 0.1f, 5.9f, 1.9f, 64, 0, {8}},              // two cells of one item, reported once
        {-100, -100, 100, 100, 64, 0, {7, 8, 9}},          // clamped to the inserted cells, rows then columns
        {-100, -100, 100, 100, 2, 0, {7, 8}},              // stops at the maximum
        {-100, -100, 100, 100, 64, 1, {8, 7, 9}},          // x from high to low
        {-100, -100, 100, 100, 64, 2, {9, 7, 8}},          // z from high to low
        {10, 10, 20, 20, 64, 0, {}},                       // outside the bounds
        {4.1f, 2.1f, 5.9f, 3.9f, 64, 0, {}},               // inside the bounds, an empty cell
    };
    for (const Case& k : cases)
        EXPECT_EQ(Query(grid, k.x0, k.z0, k.x1, k.z1, k.maxIds, k.flags), k.expected) << k.x0 << " " << k.flags;

    // Clearing empties the grid and takes the new cell sizes.
    grid.Clear(10.0f, 10.0f);
    EXPECT_EQ(grid.GetPoolUsed(), 0);
    EXPECT_TRUE(Query(grid, -100, -100, 100, 100).empty());
    grid.AddItem(3, 0.5f, 0.5f, 9.5f, 9.5f);
    EXPECT_EQ(grid.GetPoolUsed(), 1);
    EXPECT_EQ(Query(grid, 1, 1, 2, 2), std::vector<uint16_t>{3});
}

TEST(CrowdProximityGrid, AFullPoolLeavesLaterItemsAndCellsOut)
{
    CrowdProximityGrid grid;
    ASSERT_TRUE(grid.Init(3));
    grid.Clear(1.0f, 1.0f);
    grid.AddItem(1, 0.5f, 0.5f, 0.5f, 0.5f);   // (0, 0)
    grid.AddItem(2, 0.5f, 1.5f, 2.5f, 1.5f);   // (0, 1), (1, 1) and no room for (2, 1)
    grid.AddItem(3, 5.5f, 5.5f, 5.5f, 5.5f);   // no room
    EXPECT_EQ(grid.GetPoolUsed(), 3);
    EXPECT_EQ(Query(grid, 0.1f, 0.1f, 0.9f, 0.9f), std::vector<uint16_t>{1});
    EXPECT_EQ(Query(grid, 1.1f, 1.1f, 1.9f, 1.9f), std::vector<uint16_t>{2});
    EXPECT_TRUE(Query(grid, 2.1f, 1.1f, 2.9f, 1.9f).empty());
    EXPECT_TRUE(Query(grid, 5.1f, 5.1f, 5.9f, 5.9f).empty());
}

TEST(CrowdProximityGrid, CollidingCellsKeepTheirIdsApart)
{
    // With one bucket every cell shares a chain: the cell coordinates keep the ids apart.
    CrowdProximityGrid grid;
    ASSERT_TRUE(grid.Init(1));
    grid.Clear(1.0f, 1.0f);
    grid.AddItem(4, 0.5f, 0.5f, 0.5f, 0.5f);
    EXPECT_TRUE(Query(grid, 0.5f, 0.5f, 0.5f, 0.5f).size() == 1);

    CrowdProximityGrid big;
    ASSERT_TRUE(big.Init(2));
    big.Clear(1.0f, 1.0f);
    // Two buckets: cells (0, 0) and (2, 0) hash alike ((2 × 73856093) is even).
    big.AddItem(10, 0.5f, 0.5f, 0.5f, 0.5f);
    big.AddItem(11, 2.5f, 0.5f, 2.5f, 0.5f);
    EXPECT_EQ(Query(big, 0.5f, 0.5f, 0.5f, 0.5f), std::vector<uint16_t>{10});
    EXPECT_EQ(Query(big, 2.5f, 0.5f, 2.5f, 0.5f), std::vector<uint16_t>{11});
    EXPECT_EQ(Query(big, 0.1f, 0.1f, 2.9f, 0.9f), (std::vector<uint16_t>{10, 11}));

    // Far and non-finite coordinates take the outermost cells or cell 0 and never convert out of range.
    big.Clear(1.0f, 1.0f);
    big.AddItem(1, -1e30f, -1e30f, -1e30f, -1e30f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    big.AddItem(2, nan, nan, nan, nan);
    EXPECT_EQ(big.GetBounds()[0], -32768);
    EXPECT_EQ(big.GetBounds()[2], 0);
    EXPECT_EQ(Query(big, -1e20f, -1e20f, -1e20f, -1e20f), std::vector<uint16_t>{1});
    EXPECT_EQ(Query(big, 0.5f, 0.5f, 0.5f, 0.5f), std::vector<uint16_t>{2});
}

#include "Runtime/Navigation/AgentBoundary.h"
#include "Tests/Runtime/Navigation/Detour/BakedMesh.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

using NerraTest::BakedMesh;

namespace
{
    std::vector<float> Distances(const AgentBoundary& boundary)
    {
        std::vector<float> out;
        for (int i = 0; i < boundary.GetSegmentCount(); ++i)
            out.push_back(boundary.GetSegmentDistance(i));
        return out;
    }
}

TEST(AgentBoundary, AddSegmentKeepsTheEightNearestInOrder)
{
    struct Case
    {
        const char* name;
        std::vector<float> added;
        std::vector<float> expected;
    } cases[] = {
        {"in order", {1, 2, 3}, {1, 2, 3}},
        {"out of order", {3, 1, 2}, {1, 2, 3}},
        {"equal goes before the equal one", {1, 2, 2}, {1, 2, 2}},
        {"eight fill up", {8, 7, 6, 5, 4, 3, 2, 1}, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"a ninth farther is dropped", {1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"a ninth as far as the last is dropped", {1, 2, 3, 4, 5, 6, 7, 8, 8}, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"a nearer one pushes out the farthest", {1, 2, 3, 4, 5, 6, 7, 8, 0.5f}, {0.5f, 1, 2, 3, 4, 5, 6, 7}},
        {"into the middle when full", {1, 2, 3, 4, 5, 6, 7, 8, 4.5f}, {1, 2, 3, 4, 4.5f, 5, 6, 7}},
    };
    for (const Case& k : cases)
    {
        AgentBoundary boundary;
        for (float d : k.added)
        {
            const float segment[6] = {d, 0, 0, d, 0, 1};
            boundary.AddSegment(d, segment);
        }
        EXPECT_EQ(Distances(boundary), k.expected) << k.name;
        // Each segment travelled with its distance.
        for (int i = 0; i < boundary.GetSegmentCount(); ++i)
            EXPECT_EQ(boundary.GetSegment(i)[0], boundary.GetSegmentDistance(i)) << k.name;
    }
    AgentBoundary reset;
    EXPECT_EQ(reset.GetCenter()[0], FLT_MAX);
    EXPECT_EQ(reset.GetSegmentCount(), 0);
}

TEST(AgentBoundary, UpdateCollectsTheWallsInRange)
{
    // A, B, C in a row; B on layer 1.
    BakedMesh baked(
        "grid 0 0 0 30 10\n"
        "agent 2 0.5 0.5\n"
        "tile 0 0\n"
        "poly 0  0 0 0  0 0 10  10 0 10  10 0 0\n"
        "poly 1  10 0 0  10 0 10  20 0 10  20 0 0\n"
        "poly 0  20 0 0  20 0 10  30 0 10  30 0 0\n");
    const dtPolyRef a = baked.PolyAt(5, 0, 5);
    const float position[3] = {8, 0, 5};
    AgentBoundary boundary;
    // In range 3: A's walls above and below are 5 away, its left one 8: nothing; the portal to B is no wall.
    boundary.Update(a, position, 3.0f, baked.query, &baked.filter);
    EXPECT_EQ(boundary.GetSegmentCount(), 0);
    EXPECT_EQ(boundary.GetCenter()[0], 8.0f);
    // A filter that excludes B's layer makes the edge to B a wall, 2 away.
    dtQueryFilter noLayer1;
    noLayer1.setIncludeFlags(~2u);
    boundary.Update(a, position, 3.0f, baked.query, &noLayer1);
    ASSERT_EQ(boundary.GetSegmentCount(), 1);
    EXPECT_FLOAT_EQ(boundary.GetSegmentDistance(0), 4.0f);
    EXPECT_EQ(boundary.GetSegment(0)[0], 10.0f);
    EXPECT_EQ(boundary.GetSegment(0)[3], 10.0f);
    // In range 6 the walls of A (5 away) and B (from (10, 0) and (10, 10)) above and below count, nearest
    // first; A's left edge (8 away) does not.
    boundary.Update(a, position, 6.0f, baked.query, &baked.filter);
    std::vector<float> d = Distances(boundary);
    EXPECT_EQ(d, (std::vector<float>{25, 25, 29, 29}));
    // A zero polygon resets.
    boundary.Update(0, position, 6.0f, baked.query, &baked.filter);
    EXPECT_EQ(boundary.GetSegmentCount(), 0);
    EXPECT_EQ(boundary.GetCenter()[0], FLT_MAX);
}

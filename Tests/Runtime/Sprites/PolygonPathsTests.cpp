#include "Runtime/Sprites/PolygonPaths.h"
#include "Tests/Common/TestSupport.h"

#include <gtest/gtest.h>

using namespace Nerra;
using NerraTest::LogCapture;

namespace
{
    const char* const kOutOfBounds = "Failed setting path. Index is out of bounds.";
    const Vector2f kTriangle[3] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1)};
}

TEST(PolygonPaths, ANewListHoldsOneSquareOfSideTwoAroundTheOrigin)
{
    PolygonPaths paths;
    ASSERT_EQ(paths.GetPathCount(), 1u);
    const PolygonPaths::Path& square = paths.GetPath(0);
    ASSERT_EQ(square.size(), 4u);
    EXPECT_EQ(square[0], Vector2f(-1, -1));
    EXPECT_EQ(square[1], Vector2f(-1, 1));
    EXPECT_EQ(square[2], Vector2f(1, 1));
    EXPECT_EQ(square[3], Vector2f(1, -1));
}

TEST(PolygonPaths, SetPathCountKeepsLeadingPathsAndAddsEmptyOnes)
{
    PolygonPaths paths;
    paths.SetPathCount(3);
    ASSERT_EQ(paths.GetPathCount(), 3u);
    EXPECT_EQ(paths.GetPath(0).size(), 4u);
    EXPECT_TRUE(paths.GetPath(2).empty());
    paths.SetPathCount(1);
    EXPECT_EQ(paths.GetPath(0).size(), 4u);
}

TEST(PolygonPaths, SetPathCases)
{
    struct Case
    {
        const char* name;
        size_t pathCount;
        int index;
        bool succeeds;
        size_t countAfter;
    };
    const Case cases[] = {
        {"index 0 of an empty list adds the path", 0, 0, true, 1},
        {"an index inside the list replaces that path", 2, 1, true, 2},
        {"index 1 of a one-path list is out of bounds", 1, 1, false, 1},
        {"a negative index is out of bounds", 1, -1, false, 1},
        {"index 1 of an empty list is out of bounds", 0, 1, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PolygonPaths paths;
        paths.SetPathCount(c.pathCount);
        LogCapture log;
        paths.SetPath(c.index, kTriangle, 3);
        EXPECT_EQ(log.HasError(kOutOfBounds), !c.succeeds);
        ASSERT_EQ(paths.GetPathCount(), c.countAfter);
        if (c.succeeds)
        {
            ASSERT_EQ(paths.GetPath(c.index).size(), 3u);
            EXPECT_EQ(paths.GetPath(c.index)[2], kTriangle[2]);
        }
        else if (c.countAfter > 0)
        {
            EXPECT_EQ(paths.GetPath(0).size(), 4u);   // the square is untouched
        }
    }
}

TEST(PolygonPaths, PathsFromASpriteReplaceTheWholeList)
{
    // The generator appends nothing while sprites carry no pixels: the list is emptied either way.
    PolygonPaths paths;
    paths.SetPathsFromSprite(nullptr, Vector2f(0, 0), 0.25f, 0, true);
    EXPECT_EQ(paths.GetPathCount(), 0u);

}

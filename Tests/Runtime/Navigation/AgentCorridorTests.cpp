/*
 * Tests the polygon path an agent follows, on small hand-written meshes where the expected
 * polygons can be worked out by hand. It starts with the merge functions that splice visited
 * polygons into a path, then covers corners, moves of the position and the target, both path
 * optimisations, off-mesh links, stale marks and the crowd's validity check. Most tests build a
 * corridor from a known path, make one change and compare the whole path afterwards.
 */
#include "Runtime/Navigation/AgentCorridor.h"
#include "Runtime/Navigation/CrowdManager.h"
#include "Tests/Runtime/Navigation/Detour/BakedMesh.h"

#include <gtest/gtest.h>

#include <vector>

using NerraTest::BakedMesh;

namespace
{
    using Path = std::vector<dtPolyRef>;

    // A, B, C as an L, and a link from C to D in the next tile.
    const char* const kLWithLink =
        "grid 0 0 0 20 20\n"
        "agent 2 0.5 0.5\n"
        "tile 0 0\n"
        "poly 0  0 0 0  0 0 10  10 0 10  10 0 0\n"
        "poly 0  10 0 0  10 0 10  20 0 10  20 0 0\n"
        "poly 0  10 0 10  10 0 20  20 0 20  20 0 10\n"
        "link 15 0 18  25 0 18  radius 1 oneway\n"
        "tile 1 0\n"
        "poly 0  22 0 10  22 0 20  30 0 20  30 0 10\n";

    // Four quads in a square: A bottom left, B bottom right, C top right, D top left.
    const char* const kSquare =
        "grid 0 0 0 20 20\n"
        "agent 2 0.5 0.5\n"
        "tile 0 0\n"
        "poly 0  0 0 0  0 0 10  10 0 10  10 0 0\n"
        "poly 0  10 0 0  10 0 10  20 0 10  20 0 0\n"
        "poly 0  10 0 10  10 0 20  20 0 20  20 0 10\n"
        "poly 0  0 0 10  0 0 20  10 0 20  10 0 10\n";

    // A copy, so the result does not change when the corridor is modified later.
    Path PathOf(const AgentCorridor& corridor)
    {
        return Path(corridor.GetPath(), corridor.GetPath() + corridor.GetPathCount());
    }

    // Sets up a corridor in the order Init, Reset, SetCorridor: storage for 256 polygons first,
    // then the start, then the path and its target. The path must not be empty, because its first
    // polygon becomes the start.
    struct Corridor
    {
        Corridor(const BakedMesh& baked, const Path& path, const float* position, const float* target)
        {
            EXPECT_TRUE(corridor.Init(baked.mesh, 256));
            corridor.Reset(path[0], position);
            corridor.SetCorridor(target, baked.query, path.data(), int(path.size()), false);
        }
        AgentCorridor corridor;
    };
}

TEST(AgentCorridor, MergeTables)
{
    // When the start moves, visited runs from the old polygon to the new one. The match farthest
    // along the path wins, at its earliest visit, and later visits go in front in reverse. For {1,
    // 2, 3, 4} and {1, 3, 2} the match is 3, so 2 goes before {3, 4}.
    struct Case
    {
        const char* name;
        // The functions share one shape: path, its count, its capacity, visited polygons and their
        // count. They rewrite the path in place and return the new count.
        int (*merge)(dtPolyRef*, int, int, const dtPolyRef*, int);
        Path path;
        int capacity;
        // When the end moves, the first path polygon that was visited is the join, and the visits
        // after it replace the tail. {1, 2, 3} with {3, 2, 6} joins at 2 and gives {1, 2, 6}.
        Path visited;
        // A shortcut replaces the head of the path up to the join: {1, 2, 3, 4, 5} with {1, 9, 4}
        // joins at 4 and gives {1, 9, 4, 5}. In all three kinds, what does not fit the capacity is
        // cut from the end.
        Path expected;
    } cases[] = {
        {"start moved forward", MergeCorridorStartMoved, {1, 2, 3, 4}, 8, {1, 2}, {2, 3, 4}},
        {"start moved backward", MergeCorridorStartMoved, {1, 2, 3, 4}, 8, {1, 9}, {9, 1, 2, 3, 4}},
        {"start moved, last match wins", MergeCorridorStartMoved, {1, 2, 3, 4}, 8, {1, 3, 2}, {2, 3, 4}},
        {"start moved, earliest visit", MergeCorridorStartMoved, {1, 2, 3}, 8, {2, 5, 2, 6}, {6, 2, 5, 2, 3}},
        {"start moved, no match", MergeCorridorStartMoved, {1, 2, 3}, 8, {7, 8}, {1, 2, 3}},
        {"start moved, capacity", MergeCorridorStartMoved, {1, 2, 3, 4}, 4, {1, 8, 9}, {9, 8, 1, 2}},
        {"start moved, visits past capacity", MergeCorridorStartMoved, {1, 2}, 2, {1, 7, 8, 9}, {9, 8}},
        {"end moved forward", MergeCorridorEndMoved, {1, 2, 3}, 8, {3, 4, 5}, {1, 2, 3, 4, 5}},
        {"end moved back", MergeCorridorEndMoved, {1, 2, 3}, 8, {3, 2}, {1, 2}},
        {"end moved, first match", MergeCorridorEndMoved, {1, 2, 3}, 8, {3, 2, 6}, {1, 2, 6}},
        {"end moved, no match", MergeCorridorEndMoved, {1, 2, 3}, 8, {7}, {1, 2, 3}},
        {"end moved, capacity", MergeCorridorEndMoved, {1, 2, 3}, 4, {3, 4, 5, 6}, {1, 2, 3, 4}},
        {"shortcut", MergeCorridorStartShortcut, {1, 2, 3, 4, 5}, 8, {1, 9, 4}, {1, 9, 4, 5}},
        {"shortcut, no match", MergeCorridorStartShortcut, {1, 2, 3}, 8, {7, 8}, {1, 2, 3}},
        {"shortcut, match at its start", MergeCorridorStartShortcut, {1, 2, 3}, 8, {3, 8}, {1, 2, 3}},
        {"shortcut, capacity", MergeCorridorStartShortcut, {1, 2, 3}, 3, {1, 7, 8, 2}, {1, 7, 8}},
        {"shortcut, tail cut", MergeCorridorStartShortcut, {1, 2, 3}, 4, {1, 7, 8, 2}, {1, 7, 8, 2}},
    };
    for (const Case& k : cases)
    {
        // Four marked elements lie behind the capacity; a merge that writes too far overwrites
        // them.
        std::vector<dtPolyRef> buffer(size_t(k.capacity) + 4, 0xdeadu);
        std::copy(k.path.begin(), k.path.end(), buffer.begin());
        const int n = k.merge(buffer.data(), int(k.path.size()), k.capacity, k.visited.data(), int(k.visited.size()));
        // Only the first n elements are the path; what follows may be left over from the input.
        EXPECT_EQ(Path(buffer.begin(), buffer.begin() + n), k.expected) << k.name;
        EXPECT_LE(n, k.capacity) << k.name;
        for (size_t i = size_t(k.capacity); i < buffer.size(); ++i)
            EXPECT_EQ(buffer[i], 0xdeadu) << k.name << ": written past the capacity";
    }
}

TEST(AgentCorridor, CornersDropThoseOnThePositionKeepOffMeshAndStopAfterIt)
{
    BakedMesh baked(kLWithLink);
    const dtPolyRef a = baked.PolyAt(5, 0, 5), b = baked.PolyAt(15, 0, 5), c = baked.PolyAt(15, 0, 15);
    // Tile 0 has three ground polygons, numbered 0 to 2, so its off-mesh link is polygon 3.
    const dtPolyRef d = baked.PolyAt(28, 0, 18), link = baked.Poly(0, 3);
    float verts[4 * 3];
    unsigned char flags[4];
    dtPolyRef polys[4];
    int n = 0;

    // [a, link, b] gives [a, link].
    const float start[3] = {2, 0, 5}, target[3] = {28, 0, 18};
    Corridor full(baked, {a, b, c, link, d}, start, target);
    EXPECT_EQ(full.corridor.FindCorners(verts, flags, polys, &n, 4, baked.query), DT_SUCCESS);
    // The first corner is the inner bend of the L at (10, 10), the second the start of the link at
    // (15, 18). The target at x = 28 is not listed, although the buffer has room for four corners.
    ASSERT_EQ(n, 2);
    EXPECT_NEAR(verts[0], 10, 1e-4f);
    EXPECT_NEAR(verts[2], 10, 1e-4f);
    EXPECT_EQ(flags[0], 0);
    EXPECT_NEAR(verts[3], 15, 1e-4f);
    EXPECT_NEAR(verts[5], 18, 1e-4f);
    EXPECT_EQ(flags[1], DT_STRAIGHTPATH_OFFMESH_CONNECTION);
    EXPECT_EQ(polys[1], link);

    // A corner 0.005 from the position is dropped.
    const float nearCorner[3] = {9.996f, 0, 9.997f}, end[3] = {15, 0, 18};
    // The offsets to the bend are 0.004 and 0.003, which gives the distance 0.005. With the bend
    // dropped only the end of the path remains.
    Corridor bend(baked, {a, b, c}, nearCorner, end);
    EXPECT_EQ(bend.corridor.FindCorners(verts, flags, polys, &n, 4, baked.query), DT_SUCCESS);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(flags[0], DT_STRAIGHTPATH_END);
    EXPECT_NEAR(verts[2], 18, 1e-4f);

    // An off-mesh corner 0.005 from the position stays.
    const float nearLink[3] = {14.997f, 0, 17.996f};
    Corridor onLink(baked, {c, link, d}, nearLink, target);
    EXPECT_EQ(onLink.corridor.FindCorners(verts, flags, polys, &n, 4, baked.query), DT_SUCCESS);
    // The distance is again 0.005, but dropping this corner would hide the link just when the
    // agent reaches it.
    ASSERT_EQ(n, 1);
    EXPECT_EQ(flags[0], DT_STRAIGHTPATH_OFFMESH_CONNECTION);
    EXPECT_EQ(polys[0], link);

    // A path that breaks copies the partial bit.
    Corridor broken(baked, {a, c}, start, end);
    EXPECT_EQ(broken.corridor.FindCorners(verts, flags, polys, &n, 4, baked.query), DT_SUCCESS | DT_PARTIAL_RESULT);
}

TEST(AgentCorridor, MovingThePositionAndTheTarget)
{
    BakedMesh baked(kSquare);
    const dtPolyRef a = baked.PolyAt(5, 0, 5), b = baked.PolyAt(15, 0, 5), c = baked.PolyAt(15, 0, 15);
    const float start[3] = {5, 0, 5}, target[3] = {15, 0, 15};
    Corridor k(baked, {a, b, c}, start, target);
    AgentCorridor& corridor = k.corridor;

    // Toward a point beyond the wall below A: stops on the wall, still valid.
    const float below[3] = {5, 0, -4};
    corridor.MovePosition(below, baked.query, &baked.filter);
    EXPECT_TRUE(corridor.IsValid());
    EXPECT_NEAR(corridor.GetPos()[0], 5, 1e-4f);
    EXPECT_NEAR(corridor.GetPos()[2], 0, 1e-4f);
    // The move stayed inside A, so no polygon is dropped from the path.
    EXPECT_EQ(PathOf(corridor), (Path{a, b, c}));

    // Into B: the path starts there.
    const float intoB[3] = {12, 0, 3};
    corridor.MovePosition(intoB, baked.query, &baked.filter);
    EXPECT_NEAR(corridor.GetPos()[0], 12, 1e-4f);
    // Walking from A to B makes B the new start, and A falls off the front.
    EXPECT_EQ(PathOf(corridor), (Path{b, c}));

    // The same x and z: nothing happens, even the height stays.
    const float same[3] = {12, 5, 3};
    corridor.MovePosition(same, baked.query, &baked.filter);
    EXPECT_EQ(corridor.GetPos()[1], 0.0f);

    // The target moves on into D.
    const float intoD[3] = {6, 0, 16};
    corridor.MoveTargetPosition(intoD, baked.query, &baked.filter);
    EXPECT_TRUE(corridor.IsValid());
    EXPECT_NEAR(corridor.GetTarget()[0], 6, 1e-4f);
    // The end is extended by the polygon the target entered; the start is untouched.
    EXPECT_EQ(PathOf(corridor), (Path{b, c, baked.PolyAt(5, 0, 15)}));
    // Only the polygon under the target is kept, and the position jumps onto the target.
    corridor.TrimToTarget();
    EXPECT_EQ(PathOf(corridor), Path{baked.PolyAt(5, 0, 15)});
    EXPECT_NEAR(corridor.GetPos()[0], 6, 1e-4f);
}

TEST(AgentCorridor, AMoveFromARemovedTileClearsValid)
{
    BakedMesh baked(
        "grid 0 0 0 10 10\n"
        "agent 2 0.5 0.5\n"
        "tile 0 0\n"
        "poly 0  0 0 0  0 0 10  10 0 10  10 0 0\n"
        "tile 1 0\n"
        "poly 0  10 0 0  10 0 10  20 0 10  20 0 0\n");
    const dtPolyRef b = baked.PolyAt(15, 0, 5);
    const float p[3] = {15, 0, 5}, to[3] = {16, 0, 5};
    Corridor k(baked, {b}, p, p);
    // The corridor's only polygon lies in the second tile. Once that tile is removed, the
    // reference the corridor holds no longer resolves.
    ASSERT_TRUE(dtStatusSucceed(baked.mesh->removeTile(baked.mesh->getTileRef(baked.mesh->getTile(1)), nullptr, nullptr)));
    k.corridor.MovePosition(to, baked.query, &baked.filter);
    EXPECT_FALSE(k.corridor.IsValid());
    // Set back to true so that the next check shows the target move clearing the flag by itself.
    k.corridor.SetValid(true);
    k.corridor.MoveTargetPosition(to, baked.query, &baked.filter);
    EXPECT_FALSE(k.corridor.IsValid());
}

TEST(AgentCorridor, VisibilityShortcutsOnlyThroughSeveralPolygonsNearlyAllTheWay)
{
    BakedMesh baked(kSquare);
    const dtPolyRef a = baked.PolyAt(5, 0, 5), b = baked.PolyAt(15, 0, 5), c = baked.PolyAt(15, 0, 15);
    const dtPolyRef d = baked.PolyAt(5, 0, 15);
    struct Case
    {
        // The ray starts at (2, 2) in x and z. In the first case it enters B at z of about 6.4 and
        // C at x of about 16.4, then meets the wall at x = 20 after 18 of 18.09 units in x, which
        // is 0.995 of the way. The visited {a, b, c} then replaces {a, d, c}.
        float point[3];
        Path expected;
    } cases[] = {
        {{2 + 18 / 0.995f, 0, 2 + 10.05f}, {a, b, c}},   // hits C's far wall at 0.995: shortcut
        {{2 + 18 / 0.98f, 0, 2 + 10.05f}, {a, d, c}},    // at 0.98: no shortcut
        {{5, 0, 5}, {a, d, c}},                          // one polygon crossed
    };
    for (const Case& k : cases)
    {
        const float start[3] = {2, 0, 2}, target[3] = {15, 0, 15};
        // Built anew for each case, because a successful shortcut rewrites the path.
        Corridor c2(baked, {a, d, c}, start, target);
        c2.corridor.OptimizePathVisibility(k.point, baked.query, &baked.filter);
        EXPECT_EQ(PathOf(c2.corridor), k.expected) << k.point[0];
    }
}

TEST(AgentCorridor, TopologyOptimisationWithinEightIterations)
{
    BakedMesh square(kSquare);
    const dtPolyRef a = square.PolyAt(5, 0, 5), b = square.PolyAt(15, 0, 5), c = square.PolyAt(15, 0, 15);
    const dtPolyRef d = square.PolyAt(5, 0, 15);
    const float start[3] = {5, 0, 5}, target[3] = {15, 0, 5};
    Corridor roundabout(square, {a, d, c, b}, start, target);
    EXPECT_TRUE(roundabout.corridor.OptimizePathTopology(square.query, &square.filter));
    // A and B share the edge at x = 10, so the detour through D and C falls away.
    EXPECT_EQ(PathOf(roundabout.corridor), (Path{a, b}));
    // Two polygons: nothing to do.
    EXPECT_FALSE(roundabout.corridor.OptimizePathTopology(square.query, &square.filter));

    // A search that needs more than 8 iterations changes nothing.
    BakedMesh maze(NerraTest::ThreeTileMaze());
    const float s[3] = {1.5f, 0, 0.5f}, e[3] = {28.5f, 0, 0.5f};
    const dtPolyRef sRef = maze.PolyAt(s[0], 0, s[2]), eRef = maze.PolyAt(e[0], 0, e[2]);
    // This full search has two uses: it counts the iterations the maze needs, and it supplies the
    // path for the corridor.
    maze.query->initSlicedFindPath(sRef, eRef, s, e, &maze.filter);
    int done = 0;
    maze.query->updateSlicedFindPath(100000, &done);
    // Without this check the refusal below could have another cause than the iteration limit.
    ASSERT_GT(done, 8);
    dtPolyRef path[256];
    int n = 0;
    // Finished before the corridor searches, because a query holds only one sliced search at a
    // time.
    maze.query->finalizeSlicedFindPath(path, &n, 256);
    Corridor long_(maze, Path(path, path + n), s, e);
    EXPECT_FALSE(long_.corridor.OptimizePathTopology(maze.query, &maze.filter));
    EXPECT_EQ(PathOf(long_.corridor), Path(path, path + n));
}

TEST(AgentCorridor, OffMeshMovesStaleMarksAndValidity)
{
    BakedMesh baked(kLWithLink);
    const dtPolyRef a = baked.PolyAt(5, 0, 5), b = baked.PolyAt(15, 0, 5), c = baked.PolyAt(15, 0, 15);
    const dtPolyRef d = baked.PolyAt(28, 0, 18), link = baked.Poly(0, 3);
    const float start[3] = {14, 0, 17}, target[3] = {28, 0, 18};
    Corridor k(baked, {c, link, d}, start, target);
    float p[3], q[3];
    // A is not on the path {c, link, d}, so there is nothing to cross.
    EXPECT_FALSE(k.corridor.MoveOverOffMeshConnection(a, p, q, baked.query));
    EXPECT_TRUE(k.corridor.MoveOverOffMeshConnection(link, p, q, baked.query));
    // The polygons before the link are dropped, but the link itself stays first, while the
    // position is already at its far end, x = 25.
    EXPECT_EQ(PathOf(k.corridor), (Path{link, d}));
    EXPECT_EQ(p[0], 15.0f);
    EXPECT_EQ(q[0], 25.0f);
    EXPECT_EQ(k.corridor.GetPos()[0], 25.0f);

    // Stale marks.
    EXPECT_FALSE(k.corridor.IsStale());
    k.corridor.SetStale(true);
    EXPECT_TRUE(k.corridor.IsStale());
    // Reset clears a mark that was set by hand.
    k.corridor.Reset(a, start);
    EXPECT_FALSE(k.corridor.IsStale());
    // A change counted on the mesh makes the corridor stale without a call on the corridor itself.
    baked.mesh->incrementChangeCounter();
    EXPECT_TRUE(k.corridor.IsStale());
    // Clearing the mark accepts the mesh as it is now, until the next change.
    k.corridor.SetStale(false);
    EXPECT_FALSE(k.corridor.IsStale());

    // SetCorridor: valid with polygons, partial as asked, the target's height from its last polygon.
    const float high[3] = {5, 3, 5};
    k.corridor.SetCorridor(high, baked.query, &a, 1, true);
    EXPECT_TRUE(k.corridor.IsValid());
    EXPECT_TRUE(k.corridor.IsPartial());
    EXPECT_EQ(k.corridor.GetTarget()[1], 0.0f);
    // With a count of 0 the polygon pointer does not matter: the corridor is not valid, and with
    // no polygon to take a height from the target keeps its own 3.
    k.corridor.SetCorridor(high, baked.query, &a, 0, false);
    EXPECT_FALSE(k.corridor.IsValid());
    EXPECT_EQ(k.corridor.GetTarget()[1], 3.0f);

    // Path validity: the horizon polygon rule and the mesh's link test (the link runs one way, from C).
    dtQueryFilter noLayer2;
    // Clears bit 2 only. C and D are declared with 0, so in the filtered case below it is the link
    // that this filter refuses.
    noLayer2.setIncludeFlags(~4u);
    struct Case
    {
        const char* name;
        // OR-ing 0x00f00000 into a reference gives one that matches no polygon. As the third entry
        // it goes unnoticed, as the second it makes the path invalid, so the horizon lies between
        // the two.
        Path path;
        dtPolyRef firstCorner;
        const dtQueryFilter* filter;
        bool valid;
    } cases[] = {
        {"walkable", {a, b, c}, 0, &baked.filter, true},
        {"onto the link the right way", {c, link, d}, link, &baked.filter, true},
        {"onto the link against its direction", {d, link, c}, link, &baked.filter, false},
        {"a path polygon filtered out", {c, link, d}, link, &noLayer2, false},
        {"beyond the horizon is not checked", {a, b, c | 0x00f00000u}, 0, &baked.filter, true},
        {"a polygon that does not exist", {a, b | 0x00f00000u}, 0, &baked.filter, false},
    };
    for (const Case& t : cases)
    {
        // A new agent for each case, because a failed check clears the corridor's flag.
        CrowdAgent agent;
        ASSERT_TRUE(agent.corridor.Init(baked.mesh, 256));
        agent.corridor.Reset(t.path[0], start);
        agent.corridor.SetCorridor(target, baked.query, t.path.data(), int(t.path.size()), false);
        // A first corner of 0 stands for an agent without corners; otherwise the link is the next
        // corner the agent heads for.
        agent.cornerCount = t.firstCorner ? 1 : 0;
        agent.cornerPolys[0] = t.firstCorner;
        // SetCorridor has just left the corridor valid, so a false flag afterwards comes from this
        // call.
        CrowdManager::CheckPathValidity(agent, baked.query, t.filter);
        EXPECT_EQ(agent.corridor.IsValid(), t.valid) << t.name;
    }
}

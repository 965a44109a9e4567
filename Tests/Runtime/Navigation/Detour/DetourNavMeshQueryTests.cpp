/*
 * Runs small meshes through the Detour mesh and query classes and checks routes, corners, ray
 * hits, walls, heights and off-mesh connections against values worked out by hand. A test bakes
 * its mesh with BakedMesh, finds polygon references by position and then calls the query. A sliced
 * search takes three calls in order, init, update and finalize, and its state lives in the query
 * between them; Search wraps the three. The polygon path it returns is what findStraightPath then
 * turns into corners.
 */
#include "Runtime/Navigation/Detour/DetourNavMeshQuery.h"
#include "Tests/Runtime/Navigation/Detour/BakedMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using NerraTest::BakedMesh;

namespace
{
    // A (x 0..10) east to B (x 10..20), then north to C (z 10..20): an L with its inner corner at (10, 10).
    const char* const kLCorridor =
        "grid 0 0 0 30 30\n"
        "agent 2 0.5 0.5\n"
        "tile 0 0\n"
        "poly 0  0 0 0  0 0 10  10 0 10  10 0 0\n"
        "poly 0  10 0 0  10 0 10  20 0 10  20 0 0\n"
        "poly 0  10 0 10  10 0 20  20 0 20  20 0 10\n";

    // Three quads in a row along x; the middle one on layer 1.
    const char* const kThreeInARow =
        "grid 0 0 0 40 10\n"
        "agent 2 0.5 0.5\n"
        "tile 0 0\n"
        "poly 0  0 0 0  0 0 10  10 0 10  10 0 0\n"
        "poly 1  10 0 0  10 0 10  20 0 10  20 0 0\n"
        "poly 0  20 0 0  20 0 10  30 0 10  30 0 0\n"
        "poly 0  34 0 0  34 0 10  40 0 10  40 0 0\n";

    const char* const kLinkedGap = NerraTest::kLinkedGapMesh;

    // Runs a whole sliced search in one go and returns its polygon path. The status handed back is
    // that of finalize, which is where a partial result shows; what init and update answered is
    // overwritten.
    std::vector<dtPolyRef> Search(dtNavMeshQuery& query, dtPolyRef start, dtPolyRef end, const float* a,
                                  const float* b, const dtQueryFilter& filter, dtStatus* status = nullptr,
                                  int* iterations = nullptr)
    {
        dtStatus s = query.initSlicedFindPath(start, end, a, b, &filter);
        int done = 0;
        // When init does not answer "in progress" there is nothing to expand: the update is
        // skipped and the iteration count stays 0. Finalize still runs, so that the caller gets a
        // status and a count either way.
        if (dtStatusInProgress(s))
            s = query.updateSlicedFindPath(1 << 20, &done);
        if (iterations)
            *iterations = done;
        dtPolyRef path[256];
        int count = 0;
        s = query.finalizeSlicedFindPath(path, &count, 256);
        if (status)
            *status = s;
        return std::vector<dtPolyRef>(path, path + count);
    }

    // Reads three floats from the pointer, so corner i of a packed array is passed as &corners[i *
    // 3].
    void ExpectPoint(const float* actual, float x, float y, float z)
    {
        EXPECT_NEAR(actual[0], x, 1e-4f);
        EXPECT_NEAR(actual[1], y, 1e-4f);
        EXPECT_NEAR(actual[2], z, 1e-4f);
    }
}

TEST(DetourQuery, TheLCorridorSearchesAndPullsTheStringRoundTheInnerCorner)
{
    BakedMesh baked(kLCorridor);
    const dtPolyRef a = baked.PolyAt(2, 0, 5), b = baked.PolyAt(15, 0, 5), c = baked.PolyAt(15, 0, 18);
    // PolyAt answers 0 when it finds no polygon. Stopping here keeps a bad lookup from showing up
    // later as a failed search.
    ASSERT_NE(a, 0u);
    ASSERT_NE(c, 0u);
    const float start[3] = {2, 0, 5}, end[3] = {15, 0, 18};
    dtStatus status = 0;
    const std::vector<dtPolyRef> path = Search(*baked.query, a, c, start, end, baked.filter, &status);
    EXPECT_EQ(status, DT_SUCCESS);
    EXPECT_EQ(path, (std::vector<dtPolyRef>{a, b, c}));

    float corners[4 * 3];
    unsigned char flags[4];
    dtPolyRef refs[4];
    int count = 0;
    EXPECT_EQ(baked.query->findStraightPath(start, end, path.data(), int(path.size()), corners, flags, refs, &count, 4),
              DT_SUCCESS);
    // The direct line from (2, 5) to (15, 18) would be at z 13 when it reaches x 10, but the
    // portal between A and B ends at z 10. The string therefore bends at the inner corner, which
    // is an end of both portals.
    ASSERT_EQ(count, 3);
    ExpectPoint(&corners[0], 2, 0, 5);
    ExpectPoint(&corners[3], 10, 0, 10);
    ExpectPoint(&corners[6], 15, 0, 18);
    EXPECT_EQ(flags[0], DT_STRAIGHTPATH_START);
    EXPECT_EQ(flags[1], 0);
    EXPECT_EQ(flags[2], DT_STRAIGHTPATH_END);
    // The corner is where the path enters C, which holds the rest of the way.
    EXPECT_EQ(refs[0], a);
    EXPECT_EQ(refs[1], c);
    // Nothing follows the last corner, so its reference is 0.
    EXPECT_EQ(refs[2], 0u);

    // At most n corners: two stop after the inner corner.
    EXPECT_EQ(baked.query->findStraightPath(start, end, path.data(), 3, corners, flags, refs, &count, 2), DT_SUCCESS);
    EXPECT_EQ(count, 2);
    ExpectPoint(&corners[3], 10, 0, 10);

    // A straight line of sight gives only the two ends.
    const float near[3] = {12, 0, 2}, far[3] = {18, 0, 16};
    const dtPolyRef bc[2] = {b, c};
    // This line crosses z 10 at about x 15.4, inside the B-C portal that runs from x 10 to 20, so
    // no corner is needed.
    EXPECT_EQ(baked.query->findStraightPath(near, far, bc, 2, corners, flags, refs, &count, 4), DT_SUCCESS);
    EXPECT_EQ(count, 2);
}

TEST(DetourQuery, APathThatNoLongerLinksEndsPartialOnTheLastPolygonReached)
{
    BakedMesh baked(kThreeInARow);
    const dtPolyRef a = baked.PolyAt(5, 0, 5), c = baked.PolyAt(25, 0, 5);
    const float start[3] = {5, 0, 5}, end[3] = {25, 0, 5};
    // A and C are both valid but share no edge, since B between them is left out of the path.
    const dtPolyRef broken[2] = {a, c};
    float corners[4 * 3];
    unsigned char flags[4];
    int count = 0;
    EXPECT_EQ(baked.query->findStraightPath(start, end, broken, 2, corners, flags, nullptr, &count, 4),
              DT_SUCCESS | DT_PARTIAL_RESULT);
    ASSERT_EQ(count, 2);
    // The string stops at the point of A nearest to the target, on its edge at x 10. It still
    // carries the end flag, so the partial bit in the status is what tells this end from the real
    // one.
    ExpectPoint(&corners[3], 10, 0, 5);
    EXPECT_EQ(flags[1], DT_STRAIGHTPATH_END);
}

TEST(DetourQuery, TheFunnelEndsOnDamagedAndDegeneratePortals)
{
    // Vertices of the L: 2 is the inner corner (10, 0, 10), 4 is (20, 0, 10) on the B-C portal, 3 is (10, 0, 0).
    const float inf = INFINITY, nan = NAN;
    struct Case
    {
        const char* name;
        int vertex;
        float x, y, z;
        bool partial;
    } cases[] = {
        {"inner corner at minus infinity", 2, 10, 0, -inf, true},
        {"inner corner not a number", 2, nan, 0, 10, true},
        {"far side of the second portal infinite", 4, 20, 0, inf, true},
        {"first portal's near end infinite", 3, 10, inf, 0, true},
        {"second portal pinched to a point", 4, 10, 0, 10, false},
        {"first portal pinched to a point", 3, 10, 0, 10, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Baked anew for each case because the case overwrites a vertex in the mesh's own memory.
        BakedMesh baked(kLCorridor);
        // The lookups must come before the damage, as they read the same vertices that are changed
        // below.
        const dtPolyRef a = baked.PolyAt(2, 0, 5), b = baked.PolyAt(15, 0, 5), cc = baked.PolyAt(15, 0, 18);
        ASSERT_NE(b, 0u);
        const dtPolyRef path[3] = {a, b, cc};
        // Vertices are packed as three floats and neighbouring polygons share them, so moving
        // vertex 2 moves the inner corner of A, B and C at once.
        float* vertex = &baked.mesh->getTile(0)->verts[c.vertex * 3];
        vertex[0] = c.x;
        vertex[1] = c.y;
        vertex[2] = c.z;
        const float start[3] = {2, 0, 5}, end[3] = {15, 0, 18};
        float corners[8 * 3];
        unsigned char flags[8];
        dtPolyRef refs[8];
        int count = 0;
        const dtStatus status = baked.query->findStraightPath(start, end, path, 3, corners, flags, refs, &count, 8);
        ASSERT_TRUE(dtStatusSucceed(status));
        EXPECT_EQ(dtStatusDetail(status, DT_PARTIAL_RESULT), c.partial);
        ASSERT_GE(count, 1);
        // However the vertex is damaged, the corners handed out have to be finite, since a caller
        // would steer towards them.
        for (int i = 0; i < count; ++i)
            EXPECT_TRUE(std::isfinite(corners[i * 3]) && std::isfinite(corners[i * 3 + 1]) &&
                        std::isfinite(corners[i * 3 + 2])) << i;
        // A pinched portal has both ends on (10, 0, 10): vertex 4 moved there closes up the B-C
        // portal, vertex 3 the A-B portal. A portal without width can still be passed, so these
        // cases end in full and not partial.
        if (!c.partial)
        {
            // Through the pinch at the inner corner to the end.
            ASSERT_EQ(count, 3);
            ExpectPoint(&corners[0], 2, 0, 5);
            ExpectPoint(&corners[3], 10, 0, 10);
            ExpectPoint(&corners[6], 15, 0, 18);
        }
    }
    // A position that is no point at all gives no corners.
    BakedMesh baked(kLCorridor);
    const dtPolyRef path[1] = {baked.PolyAt(2, 0, 5)};
    const float good[3] = {2, 0, 5}, bad[3] = {2, nan, 5};
    float corners[4 * 3];
    // Starts at a value no call here would give, so the 0 below shows that the failing call writes
    // the count.
    int count = 7;
    EXPECT_TRUE(dtStatusFailed(baked.query->findStraightPath(bad, good, path, 1, corners, nullptr, nullptr, &count, 4)));
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(dtStatusFailed(baked.query->findStraightPath(good, bad, path, 1, corners, nullptr, nullptr, &count, 4)));
}

TEST(DetourQuery, APathOverABakedLinkCarriesTheOffMeshFlagOnItsCorner)
{
    BakedMesh baked(kLinkedGap);
    const dtPolyRef a = baked.PolyAt(2, 0, 5), b = baked.PolyAt(18, 0, 5);
    // The tile has one ground polygon, index 0, and the link's own polygon comes after it as index
    // 1.
    const dtPolyRef link = baked.Poly(0, 1);
    const float start[3] = {2, 0, 5}, end[3] = {18, 0, 5};
    dtStatus status = 0;
    const std::vector<dtPolyRef> path = Search(*baked.query, a, b, start, end, baked.filter, &status);
    EXPECT_EQ(status, DT_SUCCESS);
    ASSERT_EQ(path, (std::vector<dtPolyRef>{a, link, b}));

    float corners[8 * 3];
    unsigned char flags[8];
    dtPolyRef refs[8];
    int count = 0;
    EXPECT_EQ(baked.query->findStraightPath(start, end, path.data(), 3, corners, flags, refs, &count, 8), DT_SUCCESS);
    // Start, the link's near end, its far end and the goal. The link's polygon takes part in the
    // path like any other, and both its ends become corners although the whole way is one straight
    // line.
    ASSERT_EQ(count, 4);
    ExpectPoint(&corners[3], 7, 0, 5);
    EXPECT_EQ(flags[1], DT_STRAIGHTPATH_OFFMESH_CONNECTION);
    // At the flagged corner the reference names the link itself, which tells a follower what to
    // cross. The landing point after it is a plain corner that names the ground polygon B.
    EXPECT_EQ(refs[1], link);
    ExpectPoint(&corners[6], 13, 0, 5);
    EXPECT_EQ(flags[2], 0);
    EXPECT_EQ(refs[2], b);
    EXPECT_EQ(flags[3], DT_STRAIGHTPATH_END);

    // The link's ends as entered from either side, and the mesh's link answers.
    float p[3], q[3];
    // The first argument is the polygon one comes from, and it decides the order of the ends: from
    // A the crossing runs from x 7 to 13, from B it starts at 13.
    EXPECT_EQ(baked.mesh->getOffMeshConnectionPolyEndPoints(a, link, p, q), DT_SUCCESS);
    ExpectPoint(p, 7, 0, 5);
    ExpectPoint(q, 13, 0, 5);
    EXPECT_EQ(baked.mesh->getOffMeshConnectionPolyEndPoints(b, link, p, q), DT_SUCCESS);
    ExpectPoint(p, 13, 0, 5);
    // B is a ground polygon and not a connection, so there are no ends to give.
    EXPECT_TRUE(dtStatusFailed(baked.mesh->getOffMeshConnectionPolyEndPoints(a, b, p, q)));
    EXPECT_TRUE(baked.mesh->arePolysLinked(a, link));
    EXPECT_TRUE(baked.mesh->arePolysLinked(link, b));
    // A and B share no edge, as the gap from x 8 to 12 lies between them. They count as linked all
    // the same, with the connection as the one thing that joins them.
    EXPECT_TRUE(baked.mesh->arePolysLinked(a, b));

    // With the far tile gone the link no longer lands: the mesh says so and a search ends partial.
    ASSERT_TRUE(dtStatusSucceed(baked.mesh->removeTile(baked.mesh->getTileRef(baked.mesh->getTile(1)), nullptr, nullptr)));
    // The link's polygon belongs to tile 0, which stays; what has gone is its landing on B.
    EXPECT_FALSE(baked.mesh->arePolysLinked(link, b));
}

TEST(DetourQuery, AOneWayLinkIsNotWalkedBackwards)
{
    BakedMesh baked(
        "grid 0 0 0 10 10\n"
        "agent 2 0.5 0.5\n"
        "tile 0 0\n"
        "poly 0  0 0 0  0 0 10  8 0 10  8 0 0\n"
        "link 7 0 5  13 0 5  radius 1 oneway\n"
        "tile 1 0\n"
        "poly 0  12 0 0  12 0 10  20 0 10  20 0 0\n");
    const dtPolyRef a = baked.PolyAt(2, 0, 5), b = baked.PolyAt(18, 0, 5);
    const float pa[3] = {2, 0, 5}, pb[3] = {18, 0, 5};
    dtStatus status = 0;
    // Three polygons: A, the link and B.
    EXPECT_EQ(Search(*baked.query, a, b, pa, pb, baked.filter, &status).size(), 3u);
    EXPECT_EQ(status, DT_SUCCESS);
    // From B the link offers no way in, so the search visits nothing beyond its start. It reports
    // that as a partial success with B alone, not as a failure.
    const std::vector<dtPolyRef> back = Search(*baked.query, b, a, pb, pa, baked.filter, &status);
    EXPECT_EQ(status, DT_SUCCESS | DT_PARTIAL_RESULT);
    EXPECT_EQ(back, std::vector<dtPolyRef>{b});
}

TEST(DetourQuery, SearchFailuresAndPartialResults)
{
    BakedMesh baked(kThreeInARow);
    // The island begins at x 34 while C ends at x 30, so no edge joins it to the row.
    const dtPolyRef a = baked.PolyAt(5, 0, 5), c = baked.PolyAt(25, 0, 5), island = baked.PolyAt(37, 0, 5);
    const dtPolyRef b = baked.PolyAt(15, 0, 5);
    const float pa[3] = {5, 0, 5}, target[3] = {37, 0, 5};

    // The island is unreachable: the search ends on C, the visited polygon nearest the target.
    dtStatus status = 0;
    EXPECT_EQ(Search(*baked.query, a, island, pa, target, baked.filter, &status), (std::vector<dtPolyRef>{a, b, c}));
    EXPECT_EQ(status, DT_SUCCESS | DT_PARTIAL_RESULT);

    // Invalid or filtered-out ends fail at once.
    dtQueryFilter noLayer1;
    // A polygon on layer n carries the flag 1 << n, so clearing bit 1 shuts out the middle quad B
    // and leaves layer 0 open.
    noLayer1.setIncludeFlags(~2u);
    // In order: no end, no start, an end the filter rejects, a start the filter rejects, and C's
    // reference with extra bits set so that it no longer resolves.
    struct Case
    {
        dtPolyRef start, end;
        const dtQueryFilter* filter;
    } cases[] = {{a, 0, &baked.filter}, {0, c, &baked.filter}, {a, b, &noLayer1}, {b, a, &noLayer1},
                 {a, c | 0x3ff00000u, &baked.filter}};
    for (const Case& k : cases)
    {
        EXPECT_TRUE(dtStatusFailed(baked.query->initSlicedFindPath(k.start, k.end, pa, target, k.filter)));
        // After a failed init the later calls must fail as well and not work on the state of an
        // earlier search. Both counters start at -1 to show that they are set to 0.
        int done = -1;
        EXPECT_TRUE(dtStatusFailed(baked.query->updateSlicedFindPath(10, &done)));
        EXPECT_EQ(done, 0);
        dtPolyRef path[4];
        int count = -1;
        EXPECT_TRUE(dtStatusFailed(baked.query->finalizeSlicedFindPath(path, &count, 4)));
        EXPECT_EQ(count, 0);
    }
    // A layer the filter excludes cuts the row: partial on A.
    EXPECT_EQ(Search(*baked.query, a, c, pa, target, noLayer1, &status), std::vector<dtPolyRef>{a});
    EXPECT_EQ(status, DT_SUCCESS | DT_PARTIAL_RESULT);

    // A query without search nodes refuses the A* but answers the rest.
    dtNavMeshQuery bare;
    // It shares the mesh with baked.query. With a node count of 0 the init itself still succeeds;
    // the refusal comes when a search is started.
    ASSERT_EQ(bare.init(baked.mesh, 0), DT_SUCCESS);
    EXPECT_TRUE(dtStatusFailed(bare.initSlicedFindPath(a, c, pa, target, &baked.filter)));
    float t = 0;
    dtPolyRef crossed[8];
    int n = 0;
    const float east[3] = {25, 0, 5};
    // A ray goes from edge to edge and needs no search nodes. A fraction of exactly 1 means that
    // it reached its end without a wall, here through A, B and C.
    EXPECT_EQ(bare.raycast(a, pa, east, &baked.filter, &t, nullptr, crossed, &n, 8), DT_SUCCESS);
    EXPECT_EQ(t, 1.0f);
    EXPECT_EQ(n, 3);
}

TEST(DetourQuery, SlicedSearchReportsItsIterationsAndTheCheapestRoute)
{
    // The wall in the middle tile forces a long detour, so the search needs several updates of 100
    // iterations and more nodes than the small meshes do.
    BakedMesh baked(NerraTest::ThreeTileMaze(), 4096);
    const float start[3] = {1.5f, 0, 0.5f}, end[3] = {28.5f, 0, 0.5f};
    const dtPolyRef s = baked.PolyAt(1.5f, 0, 0.5f), e = baked.PolyAt(28.5f, 0, 0.5f);
    ASSERT_NE(s, 0u);
    ASSERT_NE(e, 0u);
    ASSERT_EQ(baked.query->initSlicedFindPath(s, e, start, end, &baked.filter), DT_IN_PROGRESS);
    int total = 0, done = 0, updates = 0;
    dtStatus status = DT_IN_PROGRESS;
    // An update may use fewer iterations than it is given only when it ends the search. One that
    // answers "in progress" must have spent its full 100, and it must carry no detail bits.
    while (dtStatusInProgress(status))
    {
        status = baked.query->updateSlicedFindPath(100, &done);
        EXPECT_LE(done, 100);
        total += done;
        ++updates;
        if (dtStatusInProgress(status))
        {
            EXPECT_EQ(done, 100);
            EXPECT_EQ(status, DT_IN_PROGRESS);
        }
    }
    EXPECT_EQ(status, DT_SUCCESS);
    EXPECT_GT(updates, 1);
    dtPolyRef path[256];
    int count = 0;
    EXPECT_EQ(baked.query->finalizeSlicedFindPath(path, &count, 256), DT_SUCCESS);
    EXPECT_EQ(path[0], s);
    EXPECT_EQ(path[count - 1], e);
    // Through the gap in the top row: 28 columns across and 8 rows up and down again at least.
    EXPECT_GE(count, 28 + 16);
    // The same search in one go expands the same nodes.
    int iterations = 0;
    // Cutting the search into slices must not change it: one update with a large budget takes as
    // many iterations as the slices did together.
    Search(*baked.query, s, e, start, end, baked.filter, nullptr, &iterations);
    EXPECT_EQ(iterations, total);
    // A result larger than the buffer keeps its start.
    ASSERT_EQ(baked.query->initSlicedFindPath(s, e, start, end, &baked.filter), DT_IN_PROGRESS);
    baked.query->updateSlicedFindPath(100000, &done);
    dtPolyRef shortPath[5];
    // Cutting the path to five polygons counts as success without a partial bit, so a caller can
    // tell a cut path only by its count filling the buffer.
    EXPECT_EQ(baked.query->finalizeSlicedFindPath(shortPath, &count, 5), DT_SUCCESS);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(shortPath[0], s);
}

TEST(DetourQuery, PartialFinalizeEndsOnTheFurthestVisitedPolygonOfAnExistingPath)
{
    BakedMesh baked(kThreeInARow);
    const dtPolyRef a = baked.PolyAt(5, 0, 5), b = baked.PolyAt(15, 0, 5), c = baked.PolyAt(25, 0, 5);
    const dtPolyRef island = baked.PolyAt(37, 0, 5);
    const float pa[3] = {5, 0, 5}, pc[3] = {25, 0, 5};
    ASSERT_EQ(baked.query->initSlicedFindPath(a, c, pa, pc, &baked.filter), DT_IN_PROGRESS);
    int done = 0;
    // The first expansion visits B only.
    EXPECT_EQ(baked.query->updateSlicedFindPath(1, &done), DT_IN_PROGRESS);
    // The path a caller already follows, with an end that the search cannot have visited.
    const dtPolyRef existing[4] = {a, b, c, island};
    dtPolyRef path[8];
    int count = 0;
    // The furthest polygon of the existing path that the search has reached is wanted. The island
    // and C have not been visited after one expansion, but B has, so the result leads from A to B
    // and is partial.
    EXPECT_EQ(baked.query->finalizeSlicedFindPathPartial(existing, 4, path, &count, 8), DT_SUCCESS | DT_PARTIAL_RESULT);
    EXPECT_EQ(std::vector<dtPolyRef>(path, path + count), (std::vector<dtPolyRef>{a, b}));
}

TEST(DetourQuery, MoveAlongSurfaceStopsOnWallsAndReportsTheVisitedPolygons)
{
    BakedMesh baked(kLCorridor);
    const dtPolyRef a = baked.PolyAt(5, 0, 5), b = baked.PolyAt(15, 0, 5), c = baked.PolyAt(15, 0, 15);
    // The point moves in a straight line until a wall stops it, and the visited list begins with
    // the start polygon. From (8, 5) towards x 25 it crosses into B at x 10 and is held at B's far
    // edge, x 20. Being stopped by a wall still counts as success.
    struct Case
    {
        float from[3], to[3];
        float reached[3];
        std::vector<dtPolyRef> visited;
    } cases[] = {
        {{5, 0, 5}, {7, 0, 6}, {7, 0, 6}, {a}},
        {{5, 0, 5}, {5, 0, 14}, {5, 0, 10}, {a}},      // the wall above A
        {{5, 0, 5}, {-3, 0, 5}, {0, 0, 5}, {a}},       // the wall left of A
        {{5, 0, 5}, {15, 0, 4}, {15, 0, 4}, {a, b}},   // into B
        {{8, 0, 5}, {25, 0, 5}, {20, 0, 5}, {a, b}},   // through B onto its far wall
        {{15, 0, 5}, {15, 0, 12}, {15, 0, 12}, {b, c}},
    };
    for (const Case& k : cases)
    {
        float result[3];
        dtPolyRef visited[DT_MAX_MOVE_POLYS];
        int n = 0;
        // The start polygon has to be the one that holds the start point, so it is looked up anew
        // from the position of each case.
        EXPECT_EQ(baked.query->moveAlongSurface(baked.PolyAt(k.from[0], 0, k.from[2]), k.from, k.to, &baked.filter,
                                                result, visited, &n, DT_MAX_MOVE_POLYS),
                  DT_SUCCESS);
        ExpectPoint(result, k.reached[0], k.reached[1], k.reached[2]);
        EXPECT_EQ(std::vector<dtPolyRef>(visited, visited + n), k.visited) << k.to[0] << " " << k.to[2];
    }
    // A start polygon that does not exist fails.
    float result[3];
    dtPolyRef visited[4];
    int n = 0;
    const float p[3] = {5, 0, 5};
    EXPECT_TRUE(dtStatusFailed(baked.query->moveAlongSurface(a | 0x00f00000u, p, p, &baked.filter, result, visited, &n, 4)));
}

TEST(DetourQuery, RaycastFractionsCrossedPolygonsAndCosts)
{
    BakedMesh baked(kThreeInARow);
    const dtPolyRef a = baked.PolyAt(5, 0, 5), b = baked.PolyAt(15, 0, 5), c = baked.PolyAt(25, 0, 5);
    dtQueryFilter costly;
    // Area 1 is that of the middle quad, so a metre through B costs 3 and a metre through A or C
    // costs 1.
    costly.setAreaCost(1, 3.0f);
    // In the second case the ray aims 30 far and hits C's outer edge at x 30 after 25, so t is
    // 25/30. The cost adds up by polygon: 5 in A, 10 × 3 in B and 10 in C, 45 in all. The normal
    // points back against the ray; it is zero when the ray reaches its end.
    struct Case
    {
        float from[3], to[3];
        float t;
        std::vector<dtPolyRef> crossed;
        float cost;
        float normal[3];
    } cases[] = {
        {{5, 0, 5}, {8, 0, 5}, 1.0f, {a}, 3.0f, {0, 0, 0}},
        {{5, 0, 5}, {35, 0, 5}, 25.0f / 30.0f, {a, b, c}, 5 + 30 + 10, {-1, 0, 0}},
        {{5, 0, 5}, {25, 0, 5}, 1.0f, {a, b, c}, 5 + 30 + 5, {0, 0, 0}},
        {{12, 0, 5}, {18, 0, 5}, 1.0f, {b}, 3.0f * 6.0f, {0, 0, 0}},
        {{5, 0, 5}, {5, 0, 15}, 0.5f, {a}, 5.0f, {0, 0, -1}},
    };
    for (const Case& k : cases)
    {
        // Starting values that no case expects, so that a zero normal or cost below has really
        // been written by the call.
        float t = -1, normal[3] = {9, 9, 9}, cost = -1;
        dtPolyRef crossed[DT_MAX_RAYCAST_POLYS];
        int n = 0;
        const dtPolyRef start = baked.PolyAt(k.from[0], 0, k.from[2]);
        EXPECT_EQ(baked.query->raycast(start, k.from, k.to, &costly, &t, normal, crossed, &n, DT_MAX_RAYCAST_POLYS,
                                       &cost),
                  DT_SUCCESS);
        EXPECT_NEAR(t, k.t, 1e-5f) << k.to[0];
        EXPECT_EQ(std::vector<dtPolyRef>(crossed, crossed + n), k.crossed) << k.to[0];
        EXPECT_NEAR(cost, k.cost, 1e-3f) << k.to[0];
        ExpectPoint(normal, k.normal[0], k.normal[1], k.normal[2]);
        // The plain form crosses the same.
        float plainT = -1;
        // Without a normal and a cost to fill in, the fraction must come out exactly equal, not
        // just close.
        EXPECT_EQ(baked.query->raycast(start, k.from, k.to, &costly, &plainT, nullptr, crossed, &n, 32), DT_SUCCESS);
        EXPECT_EQ(plainT, t);
    }
    // A ray that needs more polygons than its buffer stops where the buffer ends.
    float t = 0;
    dtPolyRef two[2];
    int n = 0;
    const float from[3] = {5, 0, 5}, to[3] = {28, 0, 5};
    EXPECT_EQ(baked.query->raycast(a, from, to, &baked.filter, &t, nullptr, two, &n, 2), DT_SUCCESS);
    EXPECT_EQ(n, 2);
    // The two places hold A and B, so the ray ends on B's far edge at x 20: 15 of its 23. The
    // status is a plain success, and the fraction below 1 is what shows the stop.
    EXPECT_NEAR(t, 15.0f / 23.0f, 1e-5f);
    // A layer the filter excludes is a wall.
    dtQueryFilter noLayer1;
    noLayer1.setIncludeFlags(~2u);
    EXPECT_EQ(baked.query->raycast(a, from, to, &noLayer1, &t, nullptr, two, &n, 2), DT_SUCCESS);
    EXPECT_EQ(n, 1);
    // The ray ends where A meets the excluded B, at x 10, which is 5 of 23.
    EXPECT_NEAR(t, 5.0f / 23.0f, 1e-5f);
}

TEST(DetourQuery, WallSegmentsAndTheLocalNeighbourhood)
{
    BakedMesh baked(kLCorridor);
    const dtPolyRef a = baked.PolyAt(5, 0, 5), b = baked.PolyAt(15, 0, 5), c = baked.PolyAt(15, 0, 15);
    float segments[DT_MAX_WALL_SEGMENTS * 6];
    dtPolyRef refs[DT_MAX_WALL_SEGMENTS];
    int n = 0;
    // A segment takes six floats, its two end points. B has four edges: two are walls, at z 0 and
    // x 20, and two are portals to A and C.
    ASSERT_EQ(baked.query->getPolyWallSegments(b, segments, refs, &n, DT_MAX_WALL_SEGMENTS), DT_SUCCESS);
    ASSERT_EQ(n, 4);
    int walls = 0;
    std::vector<dtPolyRef> beyond;
    for (int i = 0; i < n; ++i)
    {
        // A reference of 0 marks a wall; any other value is the polygon behind the portal.
        if (refs[i] == 0)
            ++walls;
        else
            beyond.push_back(refs[i]);
    }
    EXPECT_EQ(walls, 2);
    EXPECT_EQ(beyond.size(), 2u);
    // A buffer too small for all the segments is filled and no error is reported.
    EXPECT_EQ(baked.query->getPolyWallSegments(b, segments, refs, &n, 3), DT_SUCCESS);
    EXPECT_EQ(n, 3);

    const float center[3] = {15, 0, 5};
    dtPolyRef found[DT_MAX_NEIGHBOURHOOD_POLYS], parents[DT_MAX_NEIGHBOURHOOD_POLYS];
    // From (15, 5) the portals at x 10 and at z 10 are both 5 away, so a radius of 6 reaches them
    // and the 4 further down does not.
    ASSERT_EQ(baked.query->findLocalNeighbourhood(b, center, 6.0f, &baked.filter, found, parents, &n, 16), DT_SUCCESS);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(found[0], b);
    EXPECT_EQ(parents[0], 0u);
    // A and C are equally near, so either may come first. The start polygon leads the list with
    // parent 0.
    EXPECT_TRUE((found[1] == a && found[2] == c) || (found[1] == c && found[2] == a));
    EXPECT_EQ(parents[1], b);
    EXPECT_EQ(parents[2], b);
    // Portals beyond the radius stay out.
    ASSERT_EQ(baked.query->findLocalNeighbourhood(b, center, 4.0f, &baked.filter, found, parents, &n, 16), DT_SUCCESS);
    EXPECT_EQ(n, 1);
}

TEST(DetourQuery, BorderPortalsAcrossTilesSplitTheEdgeIntoPortalAndWall)
{
    // The right tile's polygon covers only half of the left one's border edge.
    BakedMesh baked(
        "grid 0 0 0 10 10\n"
        "agent 2 0.5 0.5\n"
        "tile 0 0\n"
        "poly 0  0 0 0  0 0 10  10 0 10  10 0 0\n"
        "tile 1 0\n"
        "poly 0  10 0 0  10 0 5  20 0 5  20 0 0\n");
    const dtPolyRef a = baked.PolyAt(5, 0, 5), b = baked.PolyAt(15, 0, 2);
    float segments[DT_MAX_WALL_SEGMENTS * 6];
    dtPolyRef refs[DT_MAX_WALL_SEGMENTS];
    int n = 0;
    ASSERT_EQ(baked.query->getPolyWallSegments(a, segments, refs, &n, DT_MAX_WALL_SEGMENTS), DT_SUCCESS);
    // Three whole edges of A, and the border edge at x 10 as two pieces: a portal from z 0 to 5
    // and a wall from 5 to 10.
    ASSERT_EQ(n, 5);
    int portals = 0;
    for (int i = 0; i < n; ++i)
    {
        if (refs[i] != b)
            continue;
        ++portals;
        EXPECT_NEAR(segments[i * 6 + 0], 10, 1e-4f);
        // The two ends may come in either order, hence the minimum and maximum. The tolerance is
        // wider than for x because it bears on where the portal ends along the border.
        EXPECT_NEAR(std::fmin(segments[i * 6 + 2], segments[i * 6 + 5]), 0, 0.03f);
        EXPECT_NEAR(std::fmax(segments[i * 6 + 2], segments[i * 6 + 5]), 5, 0.03f);
    }
    EXPECT_EQ(portals, 1);
    // A ray through the linked half crosses, through the other half it hits the border.
    float t = 0;
    dtPolyRef crossed[4];
    const float from[3] = {5, 0, 2}, to[3] = {15, 0, 2}, high[3] = {5, 0, 8}, highTo[3] = {15, 0, 8};
    EXPECT_EQ(baked.query->raycast(a, from, to, &baked.filter, &t, nullptr, crossed, &n, 4), DT_SUCCESS);
    EXPECT_EQ(t, 1.0f);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(baked.query->raycast(a, high, highTo, &baked.filter, &t, nullptr, crossed, &n, 4), DT_SUCCESS);
    // At z 8 the ray is past the portal's end at z 5, so it stops on the border at x 10, half of
    // its way.
    EXPECT_NEAR(t, 0.5f, 1e-5f);
    EXPECT_EQ(n, 1);
    // The search walks the portal and the straight path passes within it.
    const float goal[3] = {18, 0, 4};
    const std::vector<dtPolyRef> path = Search(*baked.query, a, b, high, goal, baked.filter);
    ASSERT_EQ(path.size(), 2u);
    float corners[4 * 3];
    EXPECT_EQ(baked.query->findStraightPath(high, goal, path.data(), 2, corners, nullptr, nullptr, &n, 4), DT_SUCCESS);
    // The direct line from (5, 8) to (18, 4) would cross x 10 at about z 6.5, where the border is
    // a wall. The string bends round the portal's end at z 5 instead.
    ASSERT_EQ(n, 3);
    EXPECT_NEAR(corners[3], 10, 1e-4f);
    EXPECT_NEAR(corners[5], 5, 0.03f);
}

TEST(DetourQuery, ClosestPointsHeightsAndValidity)
{
    BakedMesh baked(
        "grid 0 0 0 10 10\n"
        "agent 2 0.5 0.5\n"
        "tile 0 0\n"
        "poly 0  0 0 0  0 0 10  10 2 10  10 2 0\n");
    // The floor rises from height 0 at x 0 to 2 at x 10, so at x 5 it lies at 1. The lookup has to
    // pass that height because it searches only 0.1 up and down.
    const dtPolyRef a = baked.PolyAt(5, 1, 5);
    ASSERT_NE(a, 0u);
    float closest[3];
    bool over = false;
    const float inside[3] = {5, 7, 5}, outside[3] = {12, 0, 5};
    EXPECT_EQ(baked.query->closestPointOnPoly(a, inside, closest, &over), DT_SUCCESS);
    EXPECT_TRUE(over);
    // The point hangs at height 7 over the polygon; x and z are kept and the height is taken from
    // the slope.
    ExpectPoint(closest, 5, 1, 5);
    EXPECT_EQ(baked.query->closestPointOnPoly(a, outside, closest, &over), DT_SUCCESS);
    EXPECT_FALSE(over);
    // Beside the polygon the point is moved onto the nearest edge, at x 10, and gets that edge's
    // height of 2.
    ExpectPoint(closest, 10, 2, 5);
    EXPECT_EQ(baked.query->closestPointOnPolyBoundary(a, inside, closest), DT_SUCCESS);
    // The boundary form returns a point that is already inside in x and z as it stands, with its
    // own height 7 and not the floor's.
    ExpectPoint(closest, 5, 7, 5);

    // A hook decides every height.
    struct Flat : dtHeightQuery
    {
        dtStatus getHeight(const dtMeshTile*, const dtPoly*, const float*, float* h) const override
        {
            *h = 42.0f;
            return DT_SUCCESS;
        }
    } flat;
    // The query is given a pointer to a local object, so it has to be set back to null below
    // before flat goes out of scope.
    baked.query->setHeightQuery(&flat);
    EXPECT_EQ(baked.query->closestPointOnPoly(a, inside, closest, &over), DT_SUCCESS);
    EXPECT_EQ(closest[1], 42.0f);
    baked.query->setHeightQuery(nullptr);

    dtQueryFilter none;
    // With no include flags set the filter accepts no polygon, so even a reference that resolves
    // counts as invalid under it.
    none.setIncludeFlags(0);
    EXPECT_TRUE(baked.query->isValidPolyRef(a, &baked.filter));
    EXPECT_FALSE(baked.query->isValidPolyRef(a, &none));
    EXPECT_FALSE(baked.query->isValidPolyRef(0, &baked.filter));
    // The tile holds a single polygon, index 0, so the next index refers to nothing.
    EXPECT_FALSE(baked.query->isValidPolyRef(a + 1, &baked.filter));
    EXPECT_TRUE(dtStatusFailed(baked.query->closestPointOnPoly(a + 1, inside, closest, &over)));
}

TEST(DetourQuery, TheChangeCounterIsNeverZero)
{
    BakedMesh baked(kLCorridor);
    EXPECT_EQ(baked.mesh->getChangeCounter(), 1u);
    baked.mesh->incrementChangeCounter();
    EXPECT_EQ(baked.mesh->getChangeCounter(), 2u);
    // The count begins at 1 both for a mesh read from a container and for one that was never
    // initialised.
    dtNavMesh fresh;
    EXPECT_EQ(fresh.getChangeCounter(), 1u);
}

TEST(DetourQuery, ADynamicConnectionIsSearchedLikeABakedOneAndGoesWithItsRemoval)
{
    // The gap without its baked link.
    BakedMesh baked(
        "grid 0 0 0 10 10\n"
        "agent 2 0.5 0.5\n"
        "tile 0 0\n"
        "poly 0  0 0 0  0 0 10  8 0 10  8 0 0\n"
        "tile 1 0\n"
        "poly 0  12 0 0  12 0 10  20 0 10  20 0 0\n");
    const dtPolyRef a = baked.PolyAt(2, 0, 5), b = baked.PolyAt(18, 0, 5);
    const float pa[3] = {2, 0, 5}, pb[3] = {18, 0, 5};
    dtStatus status = 0;
    EXPECT_EQ(Search(*baked.query, a, b, pa, pb, baked.filter, &status), std::vector<dtPolyRef>{a});
    EXPECT_EQ(status, DT_SUCCESS | DT_PARTIAL_RESULT);

    const uint32_t counter = baked.mesh->getChangeCounter();
    const float from[3] = {7.8f, 0, 5}, to[3] = {12.2f, 0, 5};
    // The ends lie just inside the two floors, which stop at x 8 and 12. The further arguments are
    // the owner, whether it goes both ways, and the layer; the checks below read the owner 4242,
    // area 2 and flags 1 << 2 = 4 back.
    const dtPolyRef link = baked.mesh->addOffMeshConnection(from, to, 4242, true, 2);
    ASSERT_NE(link, 0u);
    EXPECT_TRUE(dtNavMesh::isDynamicConnectionRef(link));
    EXPECT_NE(baked.mesh->getChangeCounter(), counter);
    // The index counts baked links only, so a connection added at run time answers -1.
    EXPECT_EQ(baked.mesh->getStaticOffMeshConnectionIndex(link), -1);
    EXPECT_EQ(baked.mesh->getDynamicConnectionOwner(link), 4242u);
    // Points at the mesh's own record, so the cost checks further down see the later changes
    // without a new lookup. The polygon pointer below is used in the same way for the flags.
    const dtOffMeshConnection* con = baked.mesh->getOffMeshConnectionByRef(link);
    ASSERT_NE(con, nullptr);
    EXPECT_FLOAT_EQ(con->rad, 0.5f);
    ExpectPoint(&con->pos[3], 12.2f, 0, 5);
    const dtMeshTile* tile;
    const dtPoly* poly;
    ASSERT_EQ(baked.mesh->getTileAndPolyByRef(link, &tile, &poly), DT_SUCCESS);
    EXPECT_EQ(poly->getType(), DT_POLYTYPE_OFFMESH_CONNECTION);
    EXPECT_EQ(poly->getArea(), 2);
    EXPECT_EQ(poly->flags, 4u);

    // Both ways across, the corners on its ends.
    EXPECT_EQ(Search(*baked.query, a, b, pa, pb, baked.filter, &status), (std::vector<dtPolyRef>{a, link, b}));
    EXPECT_EQ(status, DT_SUCCESS);
    EXPECT_EQ(Search(*baked.query, b, a, pb, pa, baked.filter, &status), (std::vector<dtPolyRef>{b, link, a}));
    float p[3], q[3];
    EXPECT_EQ(baked.mesh->getOffMeshConnectionPolyEndPoints(b, link, p, q), DT_SUCCESS);
    ExpectPoint(p, 12.2f, 0, 5);
    ExpectPoint(q, 7.8f, 0, 5);

    // Inactive it is filtered out; its cost and owner change the counter.
    uint32_t before = baked.mesh->getChangeCounter();
    EXPECT_EQ(baked.mesh->setConnectionActive(link, false), DT_SUCCESS);
    // Switching the connection off clears the flags of its polygon. No include mask can match them
    // then, so searches pass it by while the reference stays valid, and the route shrinks to A
    // alone.
    EXPECT_EQ(poly->flags, 0u);
    EXPECT_EQ(Search(*baked.query, a, b, pa, pb, baked.filter, &status).size(), 1u);
    EXPECT_EQ(baked.mesh->setConnectionActive(link, true), DT_SUCCESS);
    EXPECT_EQ(baked.mesh->setConnectionCost(link, 7), DT_SUCCESS);
    EXPECT_FLOAT_EQ(con->cost, 7.0f);
    EXPECT_EQ(baked.mesh->setConnectionCost(link, -3), DT_SUCCESS);
    // A negative cost is stored as -1 whatever its size.
    EXPECT_FLOAT_EQ(con->cost, -1.0f);
    EXPECT_GT(baked.mesh->getChangeCounter(), before);

    // A one-way connection, then the removal: the reference no longer resolves and a slot reused gets a
    // reference of its own.
    const dtPolyRef oneWay = baked.mesh->addOffMeshConnection(from, to, 7, false, 0);
    ASSERT_NE(oneWay, 0u);
    EXPECT_EQ(baked.mesh->removeOffMeshConnection(link), DT_SUCCESS);
    EXPECT_FALSE(baked.mesh->isValidPolyRef(link));
    EXPECT_TRUE(dtStatusFailed(baked.mesh->removeOffMeshConnection(link)));
    EXPECT_EQ(Search(*baked.query, a, b, pa, pb, baked.filter, &status), (std::vector<dtPolyRef>{a, oneWay, b}));
    // Only the one-way connection is left at this point, and it cannot be entered from B.
    EXPECT_EQ(Search(*baked.query, b, a, pb, pa, baked.filter, &status), std::vector<dtPolyRef>{b});
    const dtPolyRef again = baked.mesh->addOffMeshConnection(from, to, 9, true, 0);
    EXPECT_NE(again, link);
    // The low 16 bits, which name the slot, are the same as in the removed reference while the
    // whole value differs. That is how an old reference kept by a caller fails to resolve instead
    // of reaching the new connection.
    EXPECT_EQ(again & 0xffffu, link & 0xffffu);
    EXPECT_EQ(baked.mesh->getDynamicConnectionCount(), 2);

    // An end that lands on nothing makes none; removing a tile removes what lands on it.
    const float nowhere[3] = {10, 0, 5};
    // x 10 lies in the gap between the floors. Failure shows as a reference of 0 here, as the call
    // returns no status.
    EXPECT_EQ(baked.mesh->addOffMeshConnection(from, nowhere, 1, true, 0), 0u);
    ASSERT_TRUE(dtStatusSucceed(baked.mesh->removeTile(baked.mesh->getTileRef(baked.mesh->getTile(1)), nullptr, nullptr)));
    // Both remaining connections end on the floor of the removed tile, so both go with it.
    EXPECT_EQ(baked.mesh->getDynamicConnectionCount(), 0);
    EXPECT_FALSE(baked.mesh->isValidPolyRef(again));
    // The ground polygon's links to the connections went with them.
    ASSERT_EQ(baked.mesh->getTileAndPolyByRef(a, &tile, &poly), DT_SUCCESS);
    // A has no neighbour of its own in tile 0, so once the connections are gone its list of links
    // must be empty. An entry left behind would lead a search to a polygon that has been removed.
    EXPECT_EQ(poly->firstLink, DT_NULL_LINK);
}

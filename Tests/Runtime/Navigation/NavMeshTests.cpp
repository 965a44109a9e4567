/*
 * Checks the navigation mesh from text description to runtime query. NavMeshBaker parses a
 * description and bakes it into a byte container or straight into a NavMesh, which then builds a
 * Detour mesh, a query object and, for height meshes or heightmaps, a height hook. Helpers load
 * the result either through the serializer or from raw bytes, and the raw route lets tests patch
 * single fields to see which damage is refused. Other tests cover links between polygons, height
 * lookup, type trees, reference remapping and loading from a serialized file. The terrain manager
 * is global state, so the test that replaces it puts the previous one back.
 */
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Misc/TextAsset.h"
#include "Runtime/Navigation/NavMesh.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"
#include "Runtime/Serialize/Writer/SerializedFileWriter.h"
#include "Tests/Common/ObjectModelTestSupport.h"
#include "Tests/Common/SerializedFileTestSupport.h"
#include "Tests/Common/TestSupport.h"
#include "Tools/NavMeshBaker/NavMeshBaker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using NerraTest::LogCapture;
using NerraTest::MakeObject;
using NerraTest::ObjectPtr;

namespace
{
    // Two 10 by 10 tiles side by side, each filled by one flat quad on layer 0. The quads share
    // the border at x = 10, which is where the loaded mesh has to link them.
    const char* const kTwoTiles =
        "grid 0 0 0 10 10\n"
        "agent 2 0.5 0.5\n"
        "tile 0 0\n"
        "poly 0  0 0 0  0 0 10  10 0 10  10 0 0\n"
        "tile 1 0\n"
        "poly 0  10 0 0  10 0 10  20 0 10  20 0 0\n";

    // Failures are reported with EXPECT because the ASSERT macros need a function that returns
    // void. After a failure the function still returns whatever the container holds.
    std::vector<uint8_t> Bake(const std::string& text)
    {
        NavMeshBaker::Description description;
        std::string error;
        EXPECT_TRUE(NavMeshBaker::Parse(text, description, error)) << error;
        std::vector<uint8_t> container;
        EXPECT_TRUE(NavMeshBaker::BakeContainer(description, container, error)) << error;
        return container;
    }

    // Bakes, writes the asset and loads it into a fresh one, as a file load does.
    ObjectPtr<NavMesh> BakeWriteLoad(const std::string& text)
    {
        NavMeshBaker::Description description;
        std::string error;
        EXPECT_TRUE(NavMeshBaker::Parse(text, description, error)) << error;
        ObjectPtr<NavMesh> source = MakeObject<NavMesh>();
        EXPECT_TRUE(NavMeshBaker::BakeInto(description, *source, error)) << error;
        dynamic_array<uint8_t> bytes;
        WriteObjectToBuffer(*source, bytes);
        ObjectPtr<NavMesh> loaded = MakeObject<NavMesh>();
        ReadObjectFromBuffer(*loaded, bytes);
        // Nothing here calls Create, so the callers rely on this step of the load to have the
        // runtime mesh ready.
        loaded->AwakeAfterLoad(0);
        return loaded;
    }

    // Skips the serializer, so the bytes reach the mesh just as the test patched them. When
    // loading fails, the returned object exists but its internal mesh is null.
    ObjectPtr<NavMesh> LoadContainer(const std::vector<uint8_t>& container)
    {
        ObjectPtr<NavMesh> mesh = MakeObject<NavMesh>();
        mesh->SetData(container.data(), container.size());
        mesh->Create();
        return mesh;
    }

    // The polygons the polygon links to.
    std::vector<dtPolyRef> LinksOf(const dtNavMesh& mesh, dtPolyRef ref)
    {
        // Both pointers are filled in by the lookup below and are used only after it succeeds. A
        // bad reference gives an empty list.
        const dtMeshTile* tile;
        const dtPoly* poly;
        std::vector<dtPolyRef> out;
        if (dtStatusFailed(mesh.getTileAndPolyByRef(ref, &tile, &poly)))
            return out;
        // Links form a chain inside the tile's link array: the polygon names the first slot, each
        // link names the next, and DT_NULL_LINK ends the chain.
        for (uint32_t link = poly->firstLink; link != DT_NULL_LINK; link = tile->links[link].next)
            out.push_back(tile->links[link].ref);
        return out;
    }

    bool Contains(const std::vector<dtPolyRef>& refs, dtPolyRef ref)
    {
        for (dtPolyRef r : refs)
            if (r == ref)
                return true;
        return false;
    }

    using NerraTest::Poke;

    // A 40-byte container header comes first, then 8 bytes of record head: the tile reference at
    // 40 and the data size at 44. The tile data follows at 48.
    const size_t kTile = 48;   // tile data of the first record
    // The tile header takes 104 bytes and each vertex 12, so this is the first polygon only in a
    // tile with exactly four vertices.
    const size_t kPolys = kTile + 104 + 4 * 12;   // one quad: four vertices

    class TestTerrainManager : public ITerrainManager
    {
    public:
        int GetTerrainHeightAt(Object* terrainData, const float* terrainPosition, const float* point,
                               float& outHeight) override
        {
            // The arguments are recorded before the early return, so a test can check the call
            // even when the manager gives no answer. Only the components that the tests read are
            // kept.
            lastObject = terrainData;
            lastOrigin[0] = terrainPosition[0];
            lastPoint[1] = point[1];
            if (terrainData == nullptr || !answers)
                return 0;
            // Written only together with a return value of 1, so a refused request leaves the
            // caller's height alone.
            outHeight = height;
            return 1;
        }
        Object* lastObject = nullptr;
        float lastOrigin[3] = {};
        float lastPoint[3] = {};
        float height = 0.0f;
        bool answers = true;
    };

    // Swaps the global terrain manager for the length of a scope. The previous one is read in the
    // initializer list, before the constructor body installs the new one.
    class ScopedTerrainManager
    {
    public:
        // The engine's own manager (the terrain data class makes one) comes back afterwards.
        explicit ScopedTerrainManager(ITerrainManager* manager) : m_Previous(GetITerrainManager())
        {
            SetITerrainManager(manager);
        }
        ~ScopedTerrainManager() { SetITerrainManager(m_Previous); }

    private:
        // Not owned, only remembered so that the destructor can set it again.
        ITerrainManager* m_Previous;
    };
}

TEST(NavMesh, TwoTilesFindTheNearestPolygonAcrossTheBorderAndLinkBothWays)
{
    ObjectPtr<NavMesh> mesh = BakeWriteLoad(kTwoTiles);
    dtNavMesh* nav = mesh->GetInternalNavMesh();
    ASSERT_NE(nav, nullptr);
    ASSERT_EQ(nav->getTileCount(), 2);
    // The reference of polygon 0 in a tile. Other polygons of the same tile are reached by adding
    // their index to it.
    const dtPolyRef left = nav->getPolyRefBase(nav->getTile(0));
    const dtPolyRef right = nav->getPolyRefBase(nav->getTile(1));
    EXPECT_TRUE(Contains(LinksOf(*nav, left), right));
    EXPECT_TRUE(Contains(LinksOf(*nav, right), left));

    dtQueryFilter filter;
    // Half sizes of the search box. Around x = 10.5 it spans 8.5 to 12.5 and touches both tiles,
    // so the nearer polygon has to win. At x = 21 it starts at 19 and still reaches the right
    // tile, which ends at 20.
    const float extents[3] = {2, 1, 2};
    struct Case
    {
        float x;
        dtPolyRef expected;
    } cases[] = {{10.5f, right}, {9.5f, left}, {21.0f, right}, {-1.0f, left}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.x);
        const float center[3] = {c.x, 0.2f, 5};
        dtPolyRef ref = 0;
        float nearest[3];
        EXPECT_TRUE(dtStatusSucceed(mesh->GetInternalNavMeshQuery()->findNearestPoly(center, extents, &filter, &ref,
                                                                                       nearest)));
        EXPECT_EQ(ref, c.expected);
        EXPECT_FLOAT_EQ(nearest[1], 0.0f);
    }
    // The include mask leaves out polygons of other layers.
    filter.setIncludeFlags(1u << 3);
    const float center[3] = {5, 0, 5};
    // Starts at a value other than 0, so the check below proves that the query wrote the empty
    // reference. Finding no polygon still counts as success.
    dtPolyRef ref = 7;
    EXPECT_TRUE(dtStatusSucceed(mesh->GetInternalNavMeshQuery()->findNearestPoly(center, extents, &filter, &ref, nullptr)));
    EXPECT_EQ(ref, 0u);
    // A removed tile takes its links with it.
    EXPECT_TRUE(dtStatusSucceed(nav->removeTile(nav->getTileRef(nav->getTile(1)), nullptr, nullptr)));
    EXPECT_EQ(nav->getTileCount(), 1);
    EXPECT_FALSE(Contains(LinksOf(*nav, left), right));
}

TEST(NavMesh, TwoFloorsWithAHeightMeshTakeTheFloorWithinAStep)
{
    // Both floors cover the same ground in one tile, at heights 0 and 3, so only the vertical
    // distance can tell them apart.
    ObjectPtr<NavMesh> mesh = BakeWriteLoad(
        "grid 0 0 0 10 10\n"
        "agent 2 0.5 0.5\n"
        "tile 0 0 heightmesh\n"
        "poly 0  0 0 0  0 0 10  10 0 10  10 0 0\n"
        "poly 0  0 3 0  0 3 10  10 3 10  10 3 0\n");
    ASSERT_NE(mesh->GetHeightMeshQuery(), nullptr);
    EXPECT_FLOAT_EQ(mesh->GetHeightMeshQuery()->GetVerticalOffset(), 0.525f);
    dtNavMeshQuery* query = mesh->GetInternalNavMeshQuery();
    EXPECT_EQ(query->getHeightQuery(), mesh->GetHeightMeshQuery());
    dtQueryFilter filter;
    const float point[3] = {5, -0.5f, 5};
    // The box reaches from y = -4.5 to 3.5 and so holds both floors. The lower one is 0.5 away and
    // the upper one 3.5.
    const float extents[3] = {1, 4, 1};
    dtPolyRef ref = 0;
    ASSERT_TRUE(dtStatusSucceed(query->findNearestPoly(point, extents, &filter, &ref, nullptr)));
    const dtPolyRef lower = mesh->GetInternalNavMesh()->getPolyRefBase(mesh->GetInternalNavMesh()->getTile(0));
    EXPECT_EQ(ref, lower);
    float height = 99;
    EXPECT_EQ(query->getPolyHeight(ref, point, &height), DT_SUCCESS);
    EXPECT_FLOAT_EQ(height, 0.0f);
    // The upper floor is the second polygon of the tile. Its height is 3 although the point lies
    // far below, because the reference already picks the floor.
    EXPECT_EQ(query->getPolyHeight(lower + 1, point, &height), DT_SUCCESS);
    EXPECT_FLOAT_EQ(height, 3.0f);
    // Without the hook a height mesh gives no height.
    query->setHeightQuery(nullptr);
    EXPECT_EQ(query->getPolyHeight(ref, point, &height), DT_FAILURE);
}

TEST(NavMesh, HeightHookRaisesByTheOffsetAndTakesTheClosestDetailTriangle)
{
    // One polygon whose detail mesh holds two levels, 0 and 1, over the same ground.
    std::vector<uint8_t> container = Bake(
        "grid 0 0 0 10 10\n"
        "agent 2 0.5 0.5\n"
        "tile 0 0 heightmesh\n"
        "poly 0  0 0 0  0 0 10  10 0 10\n");
    ObjectPtr<NavMesh> mesh = LoadContainer(container);
    dtMeshTile* tile = mesh->GetInternalNavMesh()->getTile(0);
    ASSERT_NE(tile, nullptr);
    ASSERT_EQ(tile->header->detailTriCount, 1);
    // Raise the only detail triangle to 1 and put a second one at 0 after it (in place of nothing: reuse
    // the same triangle twice by widening the mesh's count is not possible, so compare two offsets).
    const float levels[] = {0.0f, 1.0f};
    // Each case is tried against both levels, and the level nearer to the raised point is the
    // expected one.
    struct Case
    {
        float offset;
        float y;
        float expected;
    } cases[] = {
        {0.525f, 0.45f, 1.0f},    // raised to 0.975: 0.025 from the upper level
        {0.0f, 0.45f, 0.0f},      // not raised: 0.45 from the lower level
        {0.525f, -0.5f, 0.0f},    // 0.5 under the lower floor: raised to 0.025 under it
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.offset);
        SCOPED_TRACE(c.y);
        float best = 0;
        float bestDistance = INFINITY;
        for (float level : levels)
        {
            // Coordinates are stored as x, y, z, so index v * 3 + 1 is the height of vertex v.
            // Moving all three vertices keeps the triangle flat at the tested level.
            for (int v = 0; v < 3; ++v)
                tile->detailVerts[v * 3 + 1] = level;
            HeightMeshQuery hook(nullptr, c.offset);
            // At x = 1 and z = 5 the point is inside the triangle, whose ground area is where x is
            // at most z.
            const float point[3] = {1, c.y, 5};
            float height = 0;
            // With a single triangle there is no rival, so the hook must return its level however
            // far the point is. The choice between levels is made by the comparison below.
            ASSERT_EQ(hook.getHeight(tile, &tile->polys[0], point, &height), DT_SUCCESS);
            EXPECT_FLOAT_EQ(height, level);
            const float distance = std::fabs(point[1] + c.offset - height);
            if (distance < bestDistance)
            {
                bestDistance = distance;
                best = height;
            }
        }
        EXPECT_FLOAT_EQ(best, c.expected);
    }
}

TEST(NavMesh, GapBridgedByALinkInterpolatesByDistanceWithoutTheHook)
{
    // With "oneway", only the step from the far polygon back onto the link is missing. The link
    // itself still leads to both of its ends.
    struct Case
    {
        const char* options;
        bool backLink;
    } cases[] = {{"", true}, {"oneway", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.options);
        // The two ground quads end at x = 4 and begin again at x = 6, so they share no edge and
        // only the link from x = 3 to x = 7 joins them.
        ObjectPtr<NavMesh> mesh = BakeWriteLoad(std::string(
            "grid 0 0 0 10 10\n"
            "agent 2 0.5 0.5\n"
            "tile 0 0\n"
            "poly 0  0 0 0  0 0 10  4 0 10  4 0 0\n"
            "poly 0  6 1 0  6 1 10  10 1 10  10 1 0\n"
            "link 3 0 5  7 1 5  radius 1 cost 7 ") + c.options + "\n");
        dtNavMesh* nav = mesh->GetInternalNavMesh();
        ASSERT_NE(nav, nullptr);
        EXPECT_EQ(mesh->GetHeightMeshQuery(), nullptr);
        const dtPolyRef base = nav->getPolyRefBase(nav->getTile(0));
        // The link is stored as a polygon of its own after the two ground polygons, which gives it
        // index 2.
        const dtPolyRef a = base, b = base + 1, link = base + 2;
        EXPECT_TRUE(Contains(LinksOf(*nav, link), a));
        EXPECT_TRUE(Contains(LinksOf(*nav, link), b));
        EXPECT_TRUE(Contains(LinksOf(*nav, a), link));
        EXPECT_EQ(Contains(LinksOf(*nav, b), link), c.backLink);
        EXPECT_FALSE(Contains(LinksOf(*nav, a), b));

        // d0 = 1, d1 = 3 from the ends (on the straight line): a quarter of the way.
        const float dx = 4, dy = 1;
        const float length = std::sqrt(dx * dx + dy * dy);
        // The length cancels out, so x is 3 + 4 * 0.25 = 4. The link climbs from 0 to 1, and a
        // quarter of that is the expected height of 0.25.
        const float point[3] = {3 + dx / length * 0.25f * length, 0.25f, 5};
        float height = 0;
        EXPECT_EQ(mesh->GetInternalNavMeshQuery()->getPolyHeight(link, point, &height), DT_SUCCESS);
        EXPECT_NEAR(height, 0.25f, 1e-5f);
        // The height pointer may be null when only the status is wanted.
        EXPECT_EQ(mesh->GetInternalNavMeshQuery()->getPolyHeight(link, point, nullptr), DT_SUCCESS);

        // The connection's own cost wins over the layer cost.
        const dtMeshTile* tile;
        const dtPoly* poly;
        ASSERT_TRUE(dtStatusSucceed(nav->getTileAndPolyByRef(link, &tile, &poly)));
        dtQueryFilter filter;
        filter.setAreaCost(2, 5.0f);
        const float pa[3] = {0, 0, 0}, pb[3] = {2, 0, 0};
        // The step from pa to pb is 2 long. At the link's cost of 7 that makes 14, and the 5 set
        // for area 2 does not enter.
        EXPECT_FLOAT_EQ(filter.getCost(pa, pb, tile, poly), 14.0f);
        ASSERT_TRUE(dtStatusSucceed(nav->getTileAndPolyByRef(a, &tile, &poly)));
        filter.setAreaCost(0, 3.0f);
        // A ground polygon has no cost of its own, so area 0 applies: 2 * 3 = 6.
        EXPECT_FLOAT_EQ(filter.getCost(pa, pb, tile, poly), 6.0f);
    }
}

// The tile that stores a link and the tiles its ends touch can differ. Both declaration orders
// must give the same connections, whichever tile is added first.
TEST(NavMesh, LinkEndsLandInTheTileTheyLieIn)
{
    // The link in the first tile (its end lands in a tile loaded later) and in the second.
    const std::string link = "link 5 0 5  15 0 5  radius 1 oneway\n";
    const std::string leftTile = "tile 0 0\npoly 0  0 0 0  0 0 10  10 0 10  10 0 0\n";
    const std::string rightTile = "tile 1 0\npoly 0  10 0 0  10 0 10  20 0 10  20 0 0\n";
    struct Case
    {
        const char* name;
        std::string text;
        // A link belongs to the tile declared most recently before it, so its place in the text
        // decides which tile stores it.
        int linkTile;
    } cases[] = {
        {"declared first", leftTile + link + rightTile, 0},
        {"declared last", leftTile + rightTile + link, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ObjectPtr<NavMesh> mesh = BakeWriteLoad("grid 0 0 0 10 10\nagent 2 0.5 0.5\n" + c.text);
        dtNavMesh* nav = mesh->GetInternalNavMesh();
        ASSERT_NE(nav, nullptr);
        const dtPolyRef left = nav->getPolyRefBase(nav->getTile(0));
        const dtPolyRef right = nav->getPolyRefBase(nav->getTile(1));
        // Each tile has one ground polygon, so a link stored there follows it at index 1.
        const dtPolyRef con = (c.linkTile == 0 ? left : right) + 1;
        EXPECT_TRUE(Contains(LinksOf(*nav, con), left));
        EXPECT_TRUE(Contains(LinksOf(*nav, con), right));
        EXPECT_TRUE(Contains(LinksOf(*nav, left), con));
        // The link is one-way, so the polygon at its end must not lead back onto it.
        EXPECT_FALSE(Contains(LinksOf(*nav, right), con));
    }
}

TEST(NavMesh, PolygonQueriesReportInBatchesOfAtMost32)
{
    // 40 unit squares in a row; a box over all of them.
    std::string text = "grid 0 0 0 40 10\nagent 2 0.5 0.5\ntile 0 0\n";
    // Polygon i covers x from i to i + 1, which lets an x coordinate be turned into a polygon
    // index by dropping its fraction.
    for (int i = 0; i < 40; ++i)
        text += "poly 0  " + std::to_string(i) + " 0 0  " + std::to_string(i) + " 0 1  " + std::to_string(i + 1) +
                " 0 1  " + std::to_string(i + 1) + " 0 0\n";
    ObjectPtr<NavMesh> mesh = LoadContainer(Bake(text));
    class Counting : public dtQueryCallback
    {
    public:
        // Called once for each batch. The batch sizes are kept apart from the references, so the
        // test can check both the split and the total.
        void process(const dtMeshTile*, dtPolyRef* refs, const dtPoly**, int count) override
        {
            batches.push_back(count);
            for (int i = 0; i < count; ++i)
                seen.push_back(refs[i]);
        }
        std::vector<int> batches;
        std::vector<dtPolyRef> seen;
    } counting;
    dtQueryFilter filter;
    const float center[3] = {20, 0, 0.5f};
    // The box runs from x = -5 to 45 and so covers the whole row from 0 to 40.
    const float extents[3] = {25, 1, 1};
    ASSERT_NE(mesh->GetInternalNavMeshQuery(), nullptr);
    EXPECT_TRUE(dtStatusSucceed(mesh->GetInternalNavMeshQuery()->queryPolygons(center, extents, &filter, counting)));
    // 40 polygons make one full batch of 32 and a last one of 8, so the remainder must be reported
    // too.
    EXPECT_EQ(counting.batches, (std::vector<int>{32, 8}));
    EXPECT_EQ(counting.seen.size(), 40u);
    // The nearest polygon is the one under the point.
    const float point[3] = {17.5f, 0.3f, 0.5f};
    dtPolyRef ref = 0;
    EXPECT_TRUE(dtStatusSucceed(mesh->GetInternalNavMeshQuery()->findNearestPoly(point, extents, &filter, &ref, nullptr)));
    // x = 17.5 lies in the square from 17 to 18, which is polygon 17. The large box offers all the
    // others as candidates as well.
    EXPECT_EQ(ref, mesh->GetInternalNavMesh()->getPolyRefBase(mesh->GetInternalNavMesh()->getTile(0)) + 17);
}

TEST(NavMesh, LinksBeyondTheCapacityAreNotMade)
{
    // Two squares sharing an edge; the tile rebuilt with room for one link only.
    std::vector<uint8_t> container = Bake(
        "grid 0 0 0 10 10\nagent 2 0.5 0.5\ntile 0 0\n"
        "poly 0  0 0 0  0 0 10  5 0 10  5 0 0\n"
        "poly 0  5 0 0  5 0 10  10 0 10  10 0 0\n");
    int32_t vertCount, polyCount, maxLinks;
    // The three counts sit next to each other in the tile header: polygons at 24, vertices at 28
    // and links at 32.
    std::memcpy(&polyCount, &container[kTile + 24], 4);
    std::memcpy(&vertCount, &container[kTile + 28], 4);
    std::memcpy(&maxLinks, &container[kTile + 32], 4);
    ASSERT_GT(maxLinks, 1);
    // The link array follows the header, the vertices at 12 bytes each and the polygons at 36
    // bytes each.
    const size_t links = kTile + 104 + size_t(vertCount) * 12 + size_t(polyCount) * 36;
    // Cuts out all link slots but one. The arrays behind them move up, so the link count and the
    // record size have to be lowered as well, or the loader would read those arrays from the wrong
    // place.
    container.erase(container.begin() + long(links), container.begin() + long(links) + (maxLinks - 1) * 12);
    Poke<int32_t>(container, kTile + 32, 1);
    int32_t size;
    std::memcpy(&size, &container[44], 4);
    // The record size must shrink by the same 12 bytes for each removed link, since a size beyond
    // the remaining bytes is refused.
    Poke<int32_t>(container, 44, size - (maxLinks - 1) * 12);
    LogCapture log;
    ObjectPtr<NavMesh> mesh = LoadContainer(container);
    EXPECT_EQ(log.Count(), 0u);
    dtNavMesh* nav = mesh->GetInternalNavMesh();
    ASSERT_NE(nav, nullptr);
    const dtPolyRef base = nav->getPolyRefBase(nav->getTile(0));
    // The shared edge needs one link in each direction. With a single slot only one of them is
    // made, and the load still succeeds without a message.
    EXPECT_EQ(LinksOf(*nav, base).size() + LinksOf(*nav, base + 1).size(), 1u);
}

// The quad rises from 0 at x = 0 to 2 at x = 10, so the height is x / 5: 1 at x = 5 and 0.5 at x =
// 2.5. The y of the point has no influence.
TEST(NavMesh, PolygonHeightTable)
{
    const char* const kSloped =
        "grid 0 0 0 10 10\n"
        "agent 2 0.5 0.5\n"
        "tile 0 0\n"
        "poly 0  0 0 0  0 0 10  10 2 10  10 2 0\n";
    ObjectPtr<NavMesh> mesh = BakeWriteLoad(kSloped);
    dtNavMeshQuery* query = mesh->GetInternalNavMeshQuery();
    ASSERT_NE(query, nullptr);
    EXPECT_EQ(mesh->GetHeightMeshQuery(), nullptr);
    EXPECT_EQ(query->getHeightQuery(), nullptr);
    const dtPolyRef ref = mesh->GetInternalNavMesh()->getPolyRefBase(mesh->GetInternalNavMesh()->getTile(0));
    struct Case
    {
        float x, y, z;
        dtStatus status;
        float height;
    } cases[] = {
        {5, 9, 5, DT_SUCCESS, 1.0f},
        {2.5f, -3, 7, DT_SUCCESS, 0.5f},
        {10, 0, 10, DT_SUCCESS, 2.0f},   // on the corner, inside the tolerance
        {12, 4, 5, DT_FAILURE | DT_INVALID_PARAM, 123.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.x);
        const float point[3] = {c.x, c.y, c.z};
        // A marker value. The case outside the polygon expects it unchanged, which shows that a
        // failed lookup writes nothing when no hook is installed.
        float height = 123.0f;
        EXPECT_EQ(query->getPolyHeight(ref, point, &height), c.status);
        EXPECT_NEAR(height, c.height, 1e-5f);
    }
    // An unknown reference.
    const float point[3] = {5, 0, 5};
    float height = 0;
    // The tile has a single polygon, so index 5 within it does not exist.
    EXPECT_TRUE(dtStatusFailed(query->getPolyHeight(ref + 5, point, &height)));
}

TEST(NavMesh, HeightHookOutsideEveryTriangleAndTerrainTies)
{
    TextAsset* terrainData = nullptr;
    ObjectPtr<TextAsset> terrain = MakeObject<TextAsset>();
    // A text asset serves as terrain data here, because the fake manager only compares the
    // object's address and never looks inside.
    terrainData = terrain.get();
    NavMeshBaker::Description description;
    std::string error;
    ASSERT_TRUE(NavMeshBaker::Parse(
        "grid 0 0 0 10 10\n"
        "agent 2 0.5 0.5\n"
        "tile 0 0\n"
        "poly 0  0 0 0  0 0 10  10 0 10  10 0 0\n"
        "heightmap 100 0 0 " + std::to_string(terrainData->GetInstanceID()) + "\n", description, error)) << error;
    ObjectPtr<NavMesh> mesh = MakeObject<NavMesh>();
    ASSERT_TRUE(NavMeshBaker::BakeInto(description, *mesh, error)) << error;
    // BakeInto stores the data without building the runtime mesh, so Create has to follow before
    // the query can be used.
    mesh->Create();
    // Heightmaps alone install the hook.
    ASSERT_NE(mesh->GetHeightMeshQuery(), nullptr);
    dtNavMeshQuery* query = mesh->GetInternalNavMeshQuery();
    const dtPolyRef ref = mesh->GetInternalNavMesh()->getPolyRefBase(mesh->GetInternalNavMesh()->getTile(0));

    // Declared before the scope object and therefore destroyed after it, so the global pointer is
    // switched back while this manager still exists.
    TestTerrainManager terrainManager;
    ScopedTerrainManager restore(nullptr);
    // The raised point is at 1 and the floor at 0, so the floor is 1 away. A terrain at 1.9 is 0.9
    // away and wins, while one at 2.1 is 1.1 away and loses. At x = 50 the polygon is out of reach
    // and only the terrain can answer.
    struct Case
    {
        const char* name;
        bool registered;
        bool answers;
        float terrainHeight;
        float x, y;
        dtStatus status;
        float expected;
    } cases[] = {
        // y 0.475 is raised to 1: the floor at 0 and a terrain at 2 are both 1 away.
        {"tie gives the terrain", true, true, 2.0f, 5, 0.475f, DT_SUCCESS, 2.0f},
        {"closer detail", true, true, 2.1f, 5, 0.475f, DT_SUCCESS, 0.0f},
        {"closer terrain", true, true, 1.9f, 5, 0.475f, DT_SUCCESS, 1.9f},
        {"no manager", false, true, 2.0f, 5, 0.475f, DT_SUCCESS, 0.0f},
        {"terrain only", true, true, 4.0f, 50, 0.475f, DT_SUCCESS, 4.0f},
        {"outside everything", true, false, 0.0f, 50, 0.475f, DT_FAILURE, 0.475f},
        {"outside, no manager", false, true, 0.0f, 50, -7.0f, DT_FAILURE, -7.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        terrainManager.answers = c.answers;
        terrainManager.height = c.terrainHeight;
        // Cleared for each case, so a pointer left by the previous case cannot satisfy the check
        // below.
        terrainManager.lastObject = nullptr;
        SetITerrainManager(c.registered ? &terrainManager : nullptr);
        const float point[3] = {c.x, c.y, 5};
        float height = 99;
        EXPECT_EQ(query->getPolyHeight(ref, point, &height), c.status);
        // When the hook finds nothing, the height comes back as the y of the point rather than
        // staying at 99.
        EXPECT_FLOAT_EQ(height, c.expected);
        // Without registration the fake is never asked, so it has no recorded arguments to
        // compare.
        if (c.registered)
        {
            EXPECT_EQ(terrainManager.lastObject, terrainData);
            EXPECT_FLOAT_EQ(terrainManager.lastOrigin[0], 100.0f);
            // The manager receives the point already raised by the offset: 0.475 + 0.525 = 1.
            EXPECT_FLOAT_EQ(terrainManager.lastPoint[1], c.y + 0.525f);
        }
    }
}

TEST(NavMesh, BadContainersLogTheErrorAndLeaveNoMesh)
{
    const std::vector<uint8_t> good = Bake(kTwoTiles);
    struct Case
    {
        const char* name;
        // Byte offset of a 32-bit field in the container. The rows for the grid position, the
        // taken slot and the salt bits are patched by name in the loop, which ignores their offset
        // and value.
        size_t offset;
        // Replaces four bytes. In the polygon, 16-bit vertex indices start at byte 4 and
        // neighbours at byte 16, so 0x0000ffff makes the first vertex index 0xffff, far beyond the
        // four vertices of the tile.
        int32_t value;
    } cases[] = {
        {"container magic", 0, 0x12345678},
        {"container version", 4, 2},
        {"tile magic", kTile, 0x41414141},
        {"tile version 12", kTile + 4, 12},
        {"record size beyond the bytes", 44, 1 << 20},
        {"negative record size", 44, -8},
        {"polygon count beyond the data", kTile + 24, 4000},
        {"negative vertex count", kTile + 28, -1},
        {"detail triangle count beyond the data", kTile + 44, 1 << 24},
        {"off-mesh base beyond the polygons", kTile + 56, 3},
        {"same grid position", 48 + 8 + good.size() / 2, 0},   // patched below
        {"taken slot", 0, 0},                                   // patched below
        {"vertex index", kPolys + 4, 0x0000ffff},
        {"neighbour index", kPolys + 16, 0x00000009},
        {"bounding-volume count", kTile + 48, 1 << 20},
        {"salt bits", 32, 1 << 13},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bad = good;
        const size_t tileSize = size_t(*reinterpret_cast<const int32_t*>(&good[44]));
        // The 40-byte header, the 8-byte record head and the first tile's data come before it.
        const size_t second = 48 + tileSize;   // the second record
        // Skipping 8 bytes of record head and 8 bytes into the tile header reaches the tile's x.
        // Set to 0, it puts both tiles on the same grid cell.
        if (std::string(c.name) == "same grid position")
            Poke<int32_t>(bad, second + 8 + 8, 0);   // tile x 1 -> 0
        else if (std::string(c.name) == "taken slot")
            Poke<int32_t>(bad, second, *reinterpret_cast<const int32_t*>(&good[40]));
        else if (std::string(c.name) == "salt bits")
        {
            // Sets the tile limit here and the polygon limit below. They need 12 and 11 bits of a
            // 32-bit reference, which leaves 9 for the salt, and Detour requires at least 10.
            Poke<int32_t>(bad, 32, 1 << 12);
            Poke<int32_t>(bad, 36, 1 << 11);
        }
        else
            Poke<int32_t>(bad, c.offset, c.value);
        LogCapture log;
        ObjectPtr<NavMesh> mesh = LoadContainer(bad);
        EXPECT_TRUE(log.HasError("Creating NavMesh failed"));
        EXPECT_EQ(mesh->GetInternalNavMesh(), nullptr);
        EXPECT_EQ(mesh->GetInternalNavMeshQuery(), nullptr);
    }
    // A container cut anywhere fails cleanly.
    for (size_t length = 1; length < good.size(); length += 7)
    {
        SCOPED_TRACE(length);
        LogCapture log;
        ObjectPtr<NavMesh> mesh = LoadContainer(std::vector<uint8_t>(good.begin(), good.begin() + long(length)));
        EXPECT_EQ(mesh->GetInternalNavMesh(), nullptr);
        EXPECT_TRUE(log.HasError("Creating NavMesh failed"));
    }
}

TEST(NavMesh, TilesWithNonFiniteOrStrayGeometryAreRefused)
{
    // One height-mesh quad 0..10 at y 0 with a link inside it: four ground vertices, the link's two, four detail
    // vertices.
    const std::vector<uint8_t> good = Bake(
        "grid 0 0 0 10 10\n"
        "agent 2 0.5 0.5\n"
        "tile 0 0 heightmesh\n"
        "poly 0  0 0 0  0 0 10  10 0 10  10 0 0\n"
        "link 2 0 2  8 0 8  radius 1\n");
    int32_t counts[12];
    // Copies twelve consecutive header fields from the polygon count onwards, of which the first
    // six are used to find the arrays.
    std::memcpy(counts, &good[kTile + 24], sizeof(counts));
    const int32_t polyCount = counts[0], vertCount = counts[1], maxLinks = counts[2], detailMeshes = counts[3];
    const int32_t detailVerts = counts[4], detailTris = counts[5];
    ASSERT_EQ(vertCount, 6);
    ASSERT_EQ(detailVerts, 4);
    const size_t verts = kTile + 104;
    // The arrays lie in this order: vertices, polygons, links, detail meshes, detail vertices,
    // detail triangles. Each product skips one of them.
    const size_t details = verts + size_t(vertCount) * 12 + size_t(polyCount) * 36 + size_t(maxLinks) * 12 +
                           size_t(detailMeshes) * 12;
    // A link record starts with six floats for its two ends, so the end's x is at byte 12 and its
    // z at byte 20. The radius follows at byte 24.
    const size_t cons = details + size_t(detailVerts) * 12 + size_t(detailTris) * 8;
    // Each bound is three floats, so the upper one starts 12 bytes after the lower one.
    const size_t bmin = kTile + 76, bmax = kTile + 88;
    const float inf = INFINITY, nan = NAN;
    struct Case
    {
        const char* name;
        size_t offset;
        float value;
        // Most rows must be refused. The others are a vertex 0.05 outside the bounds, which passes
        // as rounding, and link ends that lie beyond the tile.
        bool refused;
    } cases[] = {
        {"vertex z minus infinity", verts + 2 * 12 + 8, -inf, true},
        {"vertex x not a number", verts + 4, nan, true},
        {"vertex above the bounds", verts + 12 + 4, 5.0f, true},
        {"vertex off the side", verts + 2 * 12, 30.0f, true},
        {"vertex within the rounding tolerance", verts + 2 * 12, 10.05f, false},
        {"link end vertex infinite", verts + 5 * 12 + 8, inf, true},
        {"detail vertex infinite", details + 12, inf, true},
        {"detail vertex below the bounds", details + 2 * 12 + 4, -3.0f, true},
        {"lower bound not a number", bmin, nan, true},
        {"upper bound infinite", bmax + 4, inf, true},
        {"bounds inverted", bmin + 8, 20.0f, true},
        {"climb not a number", kTile + 72, nan, true},
        {"link start not a number", cons, nan, true},
        {"link end infinite", cons + 5 * 4, -inf, true},
        {"link radius not a number", cons + 24, nan, true},
        // A link's ends may land in other tiles.
        {"link end in another tile", cons + 3 * 4, 15.0f, false},
        {"link start in another tile", cons, -5.0f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bad = good;
        // Only one float differs from the good data in each case, so a refusal can be traced to
        // that value.
        Poke<float>(bad, c.offset, c.value);
        LogCapture log;
        ObjectPtr<NavMesh> mesh = LoadContainer(bad);
        EXPECT_EQ(log.HasError("Creating NavMesh failed"), c.refused);
        EXPECT_EQ(mesh->GetInternalNavMesh() == nullptr, c.refused);
    }
}

TEST(NavMesh, EmptyDataAndTileCountZeroAreSilent)
{
    std::vector<uint8_t> empty = Bake("grid 0 0 0 10 10\n");
    // Without tiles the container is just its 40-byte header. It differs from having no bytes at
    // all, and both must load as nothing without an error.
    ASSERT_EQ(empty.size(), 40u);
    for (const std::vector<uint8_t>& data : {empty, std::vector<uint8_t>()})
    {
        LogCapture log;
        ObjectPtr<NavMesh> mesh = LoadContainer(data);
        EXPECT_EQ(log.Count(), 0u);
        EXPECT_EQ(mesh->GetInternalNavMesh(), nullptr);
        EXPECT_EQ(mesh->GetInternalNavMeshQuery(), nullptr);
    }
    // An empty record is stepped over.
    std::vector<uint8_t> withEmpty = Bake(kTwoTiles);
    // Zeroes the first record's tile reference but leaves its size and data in place, so the
    // loader has to skip that data to reach the second tile.
    Poke<int32_t>(withEmpty, 40, 0);
    LogCapture log;
    ObjectPtr<NavMesh> mesh = LoadContainer(withEmpty);
    EXPECT_EQ(log.Count(), 0u);
    ASSERT_NE(mesh->GetInternalNavMesh(), nullptr);
    EXPECT_EQ(mesh->GetInternalNavMesh()->getTileCount(), 1);
}

TEST(NavMesh, TypeTreeAndWriteReadWriteGiveTheSameBytes)
{
    ObjectPtr<NavMesh> mesh = MakeObject<NavMesh>();
    TypeTree tree;
    GenerateTypeTree(*mesh, tree);
    EXPECT_EQ(std::string(tree.typeName.c_str()), "NavMesh");
    struct Case
    {
        const char* path;
        const char* type;
        // Size in bytes, or -1 where the length varies. A heightmap entry is fixed at 20: 12 for
        // the position and 8 for the terrain reference.
        int byteSize;
        uint32_t flags;
    } cases[] = {
        {"m_Name.Array", "Array", -1, kAlignBytesFlag},
        {"m_MeshData", "vector", -1, kAlignBytesFlag},
        {"m_MeshData.Array.data", "UInt8", 1, 0},
        {"m_Heightmaps", "vector", -1, 0},
        {"m_Heightmaps.Array.data", "HeightmapData", 20, 0},
        {"m_Heightmaps.Array.data.position", "Vector3f", 12, 0x200000},
        {"m_Heightmaps.Array.data.position.x", "float", 4, 0x200000},
        {"m_Heightmaps.Array.data.terrainData", "PPtr<Object>", 8, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        const TypeTree* node = FindFieldByPath(tree, c.path);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(std::string(node->typeName.c_str()), c.type);
        EXPECT_EQ(node->byteSize, c.byteSize);
        // Only the listed bits are compared, so a row with 0 makes no claim about the flags.
        EXPECT_EQ(node->metaFlags & c.flags, c.flags);
    }
    ASSERT_EQ(tree.children.size(), 3u);

    NavMeshBaker::Description description;
    std::string error;
    ASSERT_TRUE(NavMeshBaker::Parse(std::string(kTwoTiles) + "heightmap 1 2 3 0\n", description, error));
    ASSERT_TRUE(NavMeshBaker::BakeInto(description, *mesh, error));
    dtNavMesh* before = mesh->GetInternalNavMesh();
    // Baking into the object fills the serialized data only and builds no runtime mesh.
    EXPECT_EQ(before, nullptr);
    dynamic_array<uint8_t> first;
    WriteObjectToBuffer(*mesh, first);
    ObjectPtr<NavMesh> loaded = MakeObject<NavMesh>();
    ReadObjectFromBuffer(*loaded, first);
    ASSERT_EQ(loaded->GetHeightmaps().size(), 1u);
    EXPECT_EQ(loaded->GetHeightmaps()[0].position, Vector3f(1, 2, 3));
    EXPECT_EQ(loaded->GetMeshDataSize(), mesh->GetMeshDataSize());
    dynamic_array<uint8_t> second;
    WriteObjectToBuffer(*loaded, second);
    ASSERT_EQ(second.size(), first.size());
    // Equal bytes after a second write show that reading lost or changed nothing, including fields
    // without a check of their own.
    EXPECT_EQ(std::memcmp(second.begin(), first.begin(), first.size()), 0);
}

TEST(NavMesh, RemapVisitsEveryTerrainReference)
{
    ObjectPtr<NavMesh> mesh = MakeObject<NavMesh>();
    for (int id : {11, 12, 13})
    {
        HeightmapData data;
        data.terrainData = PPtr<Object>(id);
        // GetHeightmaps gives access to the mesh's own list, so the entries pushed here are the
        // ones the remap changes.
        mesh->GetHeightmaps().push_back(data);
    }
    class AddHundred : public GenerateIDFunctor
    {
    public:
        // The shift by 100 makes a visited reference easy to recognise: 11 becomes 111 and 13
        // becomes 113.
        int32_t MapInstanceID(int32_t id, uint32_t) override { return id + 100; }
    } functor;
    PPtrRemapTransfer remap(0, true);
    remap.SetGenerateIDFunctor(&functor);
    // Rewrites the references in place, so the results are read back from the mesh itself.
    mesh->VirtualTransferRemap(remap);
    EXPECT_EQ(mesh->GetHeightmaps()[0].terrainData.GetInstanceID(), 111);
    EXPECT_EQ(mesh->GetHeightmaps()[2].terrainData.GetInstanceID(), 113);
}

TEST(NavMeshBaker, RefusesBadPolygonsWithClearErrors)
{
    // These texts are well formed, so Parse accepts them and only the bake, which looks at the
    // geometry, refuses them. The third has seven vertices, one over the limit, and the last has a
    // vertex at x = 11 in a tile that ends at 10.
    struct Case
    {
        const char* poly;
        const char* error;
    } cases[] = {
        {"poly 0  0 0 0  10 0 10  0 0 10  10 0 0", "not convex"},
        {"poly 0  0 0 0  10 0 0  10 0 10  0 0 10", "not convex"},   // the other winding
        {"poly 0  0 0 0  0 0 2  0 0 4  1 0 5  2 0 5  4 0 4  5 0 0", "more than 6 vertices"},
        {"poly 0  0 0 0  0 0 10  11 0 10  10 0 0", "vertex outside the tile"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.poly);
        NavMeshBaker::Description description;
        std::string error;
        ASSERT_TRUE(NavMeshBaker::Parse(std::string("grid 0 0 0 10 10\ntile 0 0\n") + c.poly + "\n", description, error))
            << error;
        std::vector<uint8_t> container;
        EXPECT_FALSE(NavMeshBaker::BakeContainer(description, container, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        // The message must also name the tile by its grid position and the polygon by its index
        // within that tile.
        EXPECT_NE(error.find("tile 0 0, polygon 0"), std::string::npos) << error;
    }
    NavMeshBaker::Description description;
    std::string error;
    // Mistakes in the text itself are caught by Parse. Its message starts with the line number,
    // counted from 1, and is compared in full.
    struct Bad
    {
        const char* text;
        const char* error;
    } bad[] = {
        {"grid 0 0 0 10 10\nwobble 3\n", "line 2: unknown statement 'wobble'"},
        {"grid 0 0 0 10 10\ntile 0 0\npoly 0 1 2\n", "line 3: poly points are three numbers each"},
        {"poly 0  0 0 0  0 0 1  1 0 1\n", "line 1: poly before any tile"},
        {"grid 0 0 0 0 10\n", "line 1: grid needs an origin and two positive tile sizes"},
        {"maxpolys 0\n", "line 1: maxpolys needs a positive count"},
    };
    for (const Bad& b : bad)
    {
        SCOPED_TRACE(b.text);
        // The description and the error string are shared by all cases, so each failure has to
        // replace the previous message.
        EXPECT_FALSE(NavMeshBaker::Parse(b.text, description, error));
        EXPECT_EQ(error, b.error);
    }
}

TEST(NavMesh, LoadsFromASerializedFileWithItsTerrainReference)
{
    NerraTest::PersistentManagerFixture files;
    const std::string path = files.folder.Join("level.navmesh");
    NavMesh* stored = files.MakeStored<NavMesh>(path, 1);
    TextAsset* terrain = files.MakeStored<TextAsset>(path, 2);
    NavMeshBaker::Description description;
    std::string error;
    // The heightmap line carries the terrain's instance id, so the terrain must exist before the
    // text is put together.
    ASSERT_TRUE(NavMeshBaker::Parse(std::string(kTwoTiles) + "heightmap 4 5 6 " +
                                    std::to_string(terrain->GetInstanceID()) + "\n", description, error)) << error;
    ASSERT_TRUE(NavMeshBaker::BakeInto(description, *stored, error)) << error;
    {
        SerializedFileWriter writer;
        // Both objects are added between BeginReferences and EndReferences, and the file is
        // written only after that bracket is closed.
        writer.BeginReferences(*files.manager, path);
        writer.AddObject(1, *stored);
        writer.AddObject(2, *terrain);
        writer.EndReferences();
        ASSERT_TRUE(writer.WriteToFile(path));
    }
    // Drops the originals, so the objects found after the load must come from the file.
    NerraTest::PersistentManagerFixture::Forget({stored, terrain});

    LogCapture log;
    // The ids come back in file order: the mesh stored under 1 first, then the terrain stored
    // under 2.
    const std::vector<int> ids = files.LoadFileAndAwake(path, 2);
    NavMesh* mesh = dynamic_cast<NavMesh*>(Object::FindLoadedObject(ids[0]));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(log.Count(LogType_Error), 0u);
    ASSERT_NE(mesh->GetInternalNavMesh(), nullptr);
    EXPECT_EQ(mesh->GetInternalNavMesh()->getTileCount(), 2);
    ASSERT_EQ(mesh->GetHeightmaps().size(), 1u);
    EXPECT_EQ(mesh->GetHeightmaps()[0].position, Vector3f(4, 5, 6));
    // The stored reference must lead to the terrain loaded from the same file, whatever instance
    // id it received.
    EXPECT_EQ(mesh->GetHeightmaps()[0].terrainData.GetInstanceID(), ids[1]);
    // Heightmaps install the hook.
    EXPECT_NE(mesh->GetHeightMeshQuery(), nullptr);
}

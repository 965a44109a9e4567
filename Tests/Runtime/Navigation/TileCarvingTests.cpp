// Tiles of baked meshes carved by obstacle boxes: the plane sets, the rebuilt tile's polygons, borders, detail
// meshes and off-mesh connections, the results that keep the baked tile, and restoring tiles from the
// container.
#include "Runtime/Navigation/TileCarving.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Quaternion.h"
#include "Tests/Runtime/Navigation/Detour/BakedMesh.h"
#include "Tools/NavMeshBaker/NavMeshBaker.h"

namespace
{
    using NerraTest::BakedMesh;

    // A 10 x 10 tile of one square, room for 64 polygons.
    const char* const kSquare =
        "grid 0 0 0 10 10\n"
        "agent 2 0.5 0.5\n"
        "maxpolys 64\n"
        "tile 0 0\n"
        "poly 0  0 0 0  0 0 10  10 0 10  10 0 0\n";

    // One obstacle in the three forms CarveTile takes: transform, half extents and world bounds.
    // The bounds are worked out once in the constructor, so changing shape or extents later leaves
    // them as they were.
    struct Box
    {
        Box(const Vector3f& position, const Vector3f& halfSize, const Quaternionf& rotation = Quaternionf::identity())
            : extents(halfSize)
        {
            shape.SetTRS(position, rotation, Vector3f(1, 1, 1));
            // Transforms the corners, so the bounds also enclose a turned box. Position (5, 0.5,
            // 5) with half size (1, 1, 1) gives (4, -0.5, 4) to (6, 1.5, 6).
            const AABB world = TransformAABBCorners(AABB(Vector3f(0, 0, 0), extents), shape);
            bounds = { world.m_Center - world.m_Extent, world.m_Center + world.m_Extent };
        }
        Matrix4x4f shape;
        Vector3f extents;
        CarveBounds bounds;
    };

    // Splits the boxes into three parallel arrays in which one index stands for one box. Callers
    // judge the outcome by the tile left in the slot.
    void Carve(dtNavMesh& mesh, int slot, const std::vector<Box>& boxes)
    {
        std::vector<Matrix4x4f> shapes;
        std::vector<Vector3f> extents;
        std::vector<CarveBounds> bounds;
        for (const Box& box : boxes)
        {
            shapes.push_back(box.shape);
            extents.push_back(box.extents);
            bounds.push_back(box.bounds);
        }
        CarveTile(mesh.getTile(slot), &mesh, int(boxes.size()), shapes.data(), extents.data(), bounds.data());
    }

    // Sums a fan of triangles from the first vertex, seen from above; heights are ignored. The
    // winding used in the baked texts gives a positive area: for the 10 x 10 square both cross
    // products are 100, and half their sum is 100. Reversed winding would come out negative.
    float PolygonArea(const dtMeshTile& tile, int i)
    {
        const dtPoly& p = tile.polys[i];
        float area = 0;
        const float* a = &tile.verts[p.verts[0] * 3];
        for (int k = 1; k + 1 < p.vertCount; ++k)
        {
            const float* b = &tile.verts[p.verts[k] * 3];
            const float* c = &tile.verts[p.verts[k + 1] * 3];
            area += (b[2] - a[2]) * (c[0] - a[0]) - (b[0] - a[0]) * (c[2] - a[2]);
        }
        return area * 0.5f;
    }

    // Stops at offMeshBase, because the polygons from there on are off-mesh connections with two
    // end points and no area. Pieces that overlapped would be counted twice and show up in the
    // total.
    float GroundArea(const dtMeshTile& tile)
    {
        float area = 0;
        for (int i = 0; i < tile.header->offMeshBase; ++i)
            area += PolygonArea(tile, i);
        return area;
    }

    // Takes the cross product at each corner from its previous and next vertex. Zero fails as
    // well, so three vertices in a line are rejected along with inward corners and reversed
    // winding.
    bool Convex(const dtMeshTile& tile, int i)
    {
        const dtPoly& p = tile.polys[i];
        for (int k = 0; k < p.vertCount; ++k)
        {
            // Adding vertCount - 1 instead of subtracting 1 keeps the index from going negative at
            // k = 0.
            const float* a = &tile.verts[p.verts[(k + p.vertCount - 1) % p.vertCount] * 3];
            const float* b = &tile.verts[p.verts[k] * 3];
            const float* c = &tile.verts[p.verts[(k + 1) % p.vertCount] * 3];
            if ((b[2] - a[2]) * (c[0] - a[0]) - (b[0] - a[0]) * (c[2] - a[2]) <= 0)
                return false;
        }
        return true;
    }

    // The polygons of a whole (not partial) path between the points, empty when there is none.
    std::vector<dtPolyRef> FindPath(const BakedMesh& baked, const float* a, const float* b)
    {
        const dtPolyRef from = baked.PolyAt(a[0], a[1], a[2]), to = baked.PolyAt(b[0], b[1], b[2]);
        // PolyAt gives 0 for a point off the mesh, which here means no path, the same as a search
        // that cannot start.
        if (from == 0 || to == 0 || dtStatusFailed(baked.query->initSlicedFindPath(from, to, a, b, &baked.filter)))
            return {};
        int done = 0;
        // Runs the search in steps of up to 1000 iterations until its status is final; the work
        // happens in the condition.
        while (dtStatusInProgress(baked.query->updateSlicedFindPath(1000, &done)))
        {
        }
        dtPolyRef path[64];
        int count = 0;
        const dtStatus status = baked.query->finalizeSlicedFindPath(path, &count, 64);
        // A partial path still has a success status, so its detail bit needs a test of its own.
        if (dtStatusFailed(status) || dtStatusDetail(status, DT_PARTIAL_RESULT))
            return {};
        return std::vector<dtPolyRef>(path, path + count);
    }

    // Produces the raw container bytes that RestoreTile reads, which a BakedMesh alone does not
    // hand to the test. Failures are reported with the baker's error text and the test runs on.
    std::vector<uint8_t> Bake(const std::string& text)
    {
        NavMeshBaker::Description description;
        std::string error;
        EXPECT_TRUE(NavMeshBaker::Parse(text, description, error)) << error;
        std::vector<uint8_t> container;
        EXPECT_TRUE(NavMeshBaker::BakeContainer(description, container, error)) << error;
        return container;
    }
}

TEST(TileCarving, PlaneSetsOfAlignedTurnedAndDegenerateBoxes)
{
    struct Case
    {
        const char* name;
        Quaternionf rotation;
        Vector3f scale;
        bool built;
        size_t planes;
    };
    // 0.7853982 is a quarter of pi, 45 degrees, as far from the world axes as a turn about one
    // axis gets.
    const Quaternionf y45 = AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.7853982f);
    const Quaternionf x45 = AxisAngleToQuaternion(Vector3f(1, 0, 0), 0.7853982f);
    const Case cases[] = {
        { "aligned", Quaternionf::identity(), Vector3f(1, 1, 1), true, 6 },
        // x and z get bevel pairs; y is aligned.
        { "turned about y", y45, Vector3f(1, 1, 1), true, 10 },
        { "turned twice", y45 * x45, Vector3f(1, 1, 1), true, 12 },
        // Within 10 degrees of the world axes: no bevels.
        { "turned 5 degrees", AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.0872665f), Vector3f(1, 1, 1), true, 6 },
        { "flat", Quaternionf::identity(), Vector3f(1, 0.00001f, 1), false, 0 },
    };
    for (const Case& c : cases)
    {
        Matrix4x4f shape;
        shape.SetTRS(Vector3f(5, 0.5f, 5), c.rotation, c.scale);
        // The same bounds serve every case, turned or not, since only the return value and the
        // number of planes are compared.
        const CarveBounds bounds = { Vector3f(4, -0.5f, 4), Vector3f(6, 1.5f, 6) };
        CarvePlaneSet planes(kMemTempAlloc);
        EXPECT_EQ(BuildCarvePlaneSet(shape, Vector3f(1, 1, 1), bounds, Vector3f(5, 0, 5), 0.5f, 2.0f, planes), c.built)
            << c.name;
        // For the flat box this also checks that a failed build leaves the set empty.
        EXPECT_EQ(planes.size(), c.planes) << c.name;
    }

    // The aligned box relative to its tile centre, grown by radius 0.5 and by height 2 below.
    Matrix4x4f shape;
    shape.SetTRS(Vector3f(5, 0.5f, 5), Quaternionf::identity(), Vector3f(1, 1, 1));
    CarvePlaneSet planes(kMemTempAlloc);
    ASSERT_TRUE(BuildCarvePlaneSet(shape, Vector3f(1, 1, 1), { Vector3f(4, -0.5f, 4), Vector3f(6, 1.5f, 6) },
        Vector3f(5, 0, 5), 0.5f, 2.0f, planes));
    // Order is -x, +x, -y, +y, -z, +z, and points inside have normal * p + distance below 0. In x
    // the box spans 4 to 6, which is -1 to 1 around the tile centre at 5 and -1.5 to 1.5 with the
    // radius. In y it spans -0.5 to 1.5, and the agent's height lowers the bottom to -2.5, so that
    // an agent standing below the box is blocked too.
    const float expected[6][4] = { { -1, 0, 0, -1.5f }, { 1, 0, 0, -1.5f }, { 0, -1, 0, -2.5f },
                                   { 0, 1, 0, -1.5f }, { 0, 0, -1, -1.5f }, { 0, 0, 1, -1.5f } };
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_NEAR(planes[size_t(i)].normal.x, expected[i][0], 1e-6f) << i;
        EXPECT_NEAR(planes[size_t(i)].normal.y, expected[i][1], 1e-6f) << i;
        EXPECT_NEAR(planes[size_t(i)].normal.z, expected[i][2], 1e-6f) << i;
        EXPECT_NEAR(planes[size_t(i)].distance, expected[i][3], 1e-6f) << i;
    }
}

TEST(TileCarving, ABoxInTheMiddleCutsAHoleGrownByTheAgentUnderTheSameReference)
{
    BakedMesh baked(kSquare);
    // Taken before carving, to show that the slot gets new data without a new salt, so tile
    // references held elsewhere stay valid.
    const dtTileRef ref = baked.mesh->getTileRef(baked.mesh->getTile(0));
    Carve(*baked.mesh, 0, { Box(Vector3f(5, 0.5f, 5), Vector3f(1, 1, 1)) });
    const dtMeshTile& tile = *baked.mesh->getTile(0);
    ASSERT_NE(tile.header, nullptr);
    EXPECT_EQ(baked.mesh->getTileRef(&tile), ref);
    EXPECT_GT(tile.header->polyCount, 1);
    // The carved tile is built without a bounding volume tree.
    EXPECT_EQ(tile.header->bvNodeCount, 0);
    EXPECT_EQ(tile.header->detailMeshCount, tile.header->polyCount);
    // The hole is the box grown by 0.5: 3 x 3 out of 100.
    EXPECT_NEAR(GroundArea(tile), 91.0f, 1e-3f);
    for (int i = 0; i < tile.header->polyCount; ++i)
    {
        EXPECT_TRUE(Convex(tile, i)) << i;
        // Six is Detour's limit on vertices per polygon; larger pieces would not fit dtPoly.
        EXPECT_LE(tile.polys[i].vertCount, 6);
        // The flags are 1 shifted by the area: area 0 gives 1.
        EXPECT_EQ(tile.polys[i].flags, 1u);
        // Carved pieces take fans of their own points.
        EXPECT_EQ(tile.detailMeshes[i].vertCount, 0);
        EXPECT_EQ(tile.detailMeshes[i].triCount, tile.polys[i].vertCount - 2);
    }
    struct Probe
    {
        float x, z;
        bool walkable;
    };
    // The hole runs from 3.5 to 6.5 in x and z, and the probes sit 0.1 to either side of its
    // edges. The point (6.4, 6.4) is about 0.57 from the box's corner at (6, 6), more than the
    // radius, yet not walkable: the hole has square corners, not rounded ones.
    for (const Probe& p : { Probe{ 5, 5, false }, Probe{ 3.6f, 5, false }, Probe{ 6.4f, 6.4f, false },
             Probe{ 3.4f, 5, true }, Probe{ 5, 6.6f, true }, Probe{ 1, 1, true }, Probe{ 9.9f, 9.9f, true } })
        EXPECT_EQ(baked.PolyAt(p.x, 0, p.z) != 0, p.walkable) << p.x << ", " << p.z;
    // Neighbours within the tile link the pieces: a path goes round the hole.
    const float a[3] = { 5, 0, 1 }, b[3] = { 5, 0, 9 };
    // Start and goal lie on opposite sides of the hole, so a path exists only if the pieces are
    // linked to each other.
    EXPECT_GE(FindPath(baked, a, b).size(), 2u);
}

TEST(TileCarving, ACoveredPolygonGoesWithoutPiecesAndTheOtherStaysAsBaked)
{
    // Two islands; the box grown by the agent covers the right one exactly.
    BakedMesh baked(
        "grid 0 0 0 10 10\nagent 2 0.5 0.5\nmaxpolys 8\ntile 0 0\n"
        "poly 0  0 0 0  0 0 10  4 0 10  4 0 0\n"
        "poly 3  6 0 0  6 0 10  10 0 10  10 0 0\n");
    // Half size 1.5 plus radius 0.5 around x = 8 gives 6 to 10, the island's exact width; in z it
    // reaches from -1 to 11, past both ends.
    Carve(*baked.mesh, 0, { Box(Vector3f(8, 0.5f, 5), Vector3f(1.5f, 1, 5.5f)) });
    const dtMeshTile& tile = *baked.mesh->getTile(0);
    ASSERT_EQ(tile.header->polyCount, 1);
    EXPECT_EQ(tile.polys[0].vertCount, 4);
    EXPECT_NEAR(PolygonArea(tile, 0), 40.0f, 1e-4f);
    // Area 0 identifies the survivor as the left island; the covered one had area 3.
    EXPECT_EQ(tile.polys[0].getArea(), 0);
    // Uncarved: the baked detail triangles.
    EXPECT_EQ(tile.detailMeshes[0].triCount, 2);
    EXPECT_EQ(baked.PolyAt(8, 0, 5), 0u);
}

TEST(TileCarving, PiecesOnTheTileBordersGetBorderCodesAndKeepTheirLayer)
{
    // Two tiles; the hole reaches over the +x border of tile 0.
    BakedMesh baked(
        "grid 0 0 0 10 10\nagent 2 0.5 0.5\nmaxpolys 32\n"
        "tile 0 0\npoly 5  0 0 0  0 0 10  10 0 10  10 0 0\n"
        "tile 1 0\npoly 0  10 0 0  10 0 10  20 0 10  20 0 0\n");
    // Grown by 0.5 the box spans x 8 to 11, but the tile ends at 10, so the hole opens onto the
    // border.
    Carve(*baked.mesh, 0, { Box(Vector3f(9.5f, 0.5f, 5), Vector3f(1, 1, 1)) });
    const dtMeshTile& tile = *baked.mesh->getTile(0);
    int plusX = 0;
    for (int i = 0; i < tile.header->polyCount; ++i)
    {
        const dtPoly& p = tile.polys[i];
        EXPECT_EQ(p.getArea(), 5);
        EXPECT_EQ(p.flags, 1u << 5);
        for (int k = 0; k < p.vertCount; ++k)
        {
            const float* a = &tile.verts[p.verts[k] * 3];
            const float* b = &tile.verts[p.verts[(k + 1) % p.vertCount] * 3];
            // An edge on the tile's border carries DT_EXT_LINK and the side: 0 for +x, 2 for +z, 4
            // for -x, 6 for -z. An inner edge holds the neighbour's index plus 1, and 0 is a wall.
            // Without the border codes the next tile could not be linked to the pieces.
            unsigned short expected = 0;
            // Exact comparison works only because clipping leaves border vertices exactly on the
            // border.
            if (a[0] == 10 && b[0] == 10)
                expected = DT_EXT_LINK | 0;
            else if (a[2] == 10 && b[2] == 10)
                expected = DT_EXT_LINK | 2;
            else if (a[0] == 0 && b[0] == 0)
                expected = DT_EXT_LINK | 4;
            else if (a[2] == 0 && b[2] == 0)
                expected = DT_EXT_LINK | 6;
            // The hole, x 8..11 and z 3.5..6.5, is walled; other inner edges join pieces.
            const bool wall = (a[0] == 8 && b[0] == 8) || (a[2] == 3.5f && b[2] == 3.5f) || (a[2] == 6.5f && b[2] == 6.5f);
            if (expected != 0)
                EXPECT_EQ(p.neis[k], expected) << i << ":" << k;
            else if (wall)
                EXPECT_EQ(p.neis[k], 0) << i << ":" << k;
            else
                EXPECT_TRUE(p.neis[k] != 0 && (p.neis[k] & DT_EXT_LINK) == 0) << i << ":" << k;
            plusX += expected == (DT_EXT_LINK | 0);
        }
    }
    // Below and above the hole, each piece reaching x = 10.
    EXPECT_EQ(plusX, 2);
    // Linked to tile 1 across those edges again: a path from z 1 in tile 0 to tile 1.
    const float a[3] = { 5, 0, 1 }, b[3] = { 15, 0, 1 };
    // z = 1 lies below the hole, where the border edge at x = 10 is still open.
    EXPECT_GE(FindPath(baked, a, b).size(), 2u);
}

TEST(TileCarving, OffMeshConnectionsAndTheirEndPointsSurvive)
{
    BakedMesh baked(
        "grid 0 0 0 10 10\nagent 2 0.5 0.5\nmaxpolys 32\ntile 0 0\n"
        "poly 0  0 0 0  0 0 10  10 0 10  10 0 0\n"
        "link 1 0 1  1 0 9  radius 0.5\n"
        "link 9 0 9  9 0 1  radius 0.5 cost 3 oneway\n");
    Carve(*baked.mesh, 0, { Box(Vector3f(5, 0.5f, 5), Vector3f(1, 1, 1)) });
    const dtMeshTile& tile = *baked.mesh->getTile(0);
    const dtMeshHeader& h = *tile.header;
    ASSERT_EQ(h.offMeshConCount, 2);
    EXPECT_GT(h.offMeshBase, 1);
    // Ground pieces come first and the two connection polygons follow, so carving moves the
    // connections to higher polygon indices.
    EXPECT_EQ(h.polyCount, h.offMeshBase + 2);
    const float ends[2][6] = { { 1, 0, 1, 1, 0, 9 }, { 9, 0, 9, 9, 0, 1 } };
    for (int i = 0; i < 2; ++i)
    {
        const dtOffMeshConnection& con = tile.offMeshCons[i];
        EXPECT_EQ(con.poly, h.offMeshBase + i);
        const dtPoly& poly = tile.polys[con.poly];
        EXPECT_EQ(poly.getType(), DT_POLYTYPE_OFFMESH_CONNECTION);
        // The end points are the tile's last four vertices, two per connection: connection 0 uses
        // vertCount - 4 and - 3, connection 1 uses - 2 and - 1.
        EXPECT_EQ(poly.verts[0], h.vertCount - 4 + 2 * i);
        EXPECT_EQ(poly.verts[1], h.vertCount - 3 + 2 * i);
        for (int k = 0; k < 6; ++k)
        {
            EXPECT_EQ(con.pos[k], ends[i][k]);
            // Values 0 to 2 of k are the first end point and 3 to 5 the second, so k / 3 picks the
            // vertex and k % 3 its coordinate.
            EXPECT_EQ(tile.verts[poly.verts[k / 3] * 3 + k % 3], ends[i][k]);
        }
        // Landed on the carved ground again.
        EXPECT_NE(poly.firstLink, DT_NULL_LINK);
    }
    EXPECT_FLOAT_EQ(tile.offMeshCons[1].cost, 3.0f);
    // The second link was baked as one way, so the two-way flag must still be clear.
    EXPECT_EQ(tile.offMeshCons[1].flags & DT_OFFMESH_CON_BIDIR, 0);
    // The polygon index has changed with the carving, but it must still lead to connection 1.
    EXPECT_EQ(baked.mesh->getStaticOffMeshConnectionIndex(baked.mesh->getPolyRefBase(&tile) | dtPolyRef(h.offMeshBase + 1)), 1);
}

TEST(TileCarving, HeightMeshPiecesCarryTheirSourcesHeightMesh)
{
    BakedMesh baked(
        "grid 0 0 0 10 10\nagent 2 0.5 0.5\nmaxpolys 32\ntile 0 0 heightmesh\n"
        "poly 0  0 0 0  0 0 10  10 0 10  10 0 0\n");
    const dtMeshTile& before = *baked.mesh->getTile(0);
    // Copied, because carving replaces the tile data these pointers lead into.
    std::vector<float> sourceVerts(before.detailVerts, before.detailVerts + before.detailMeshes[0].vertCount * 3);
    std::vector<unsigned short> sourceTris(before.detailTris, before.detailTris + before.detailMeshes[0].triCount * 4);
    Carve(*baked.mesh, 0, { Box(Vector3f(5, 0.5f, 5), Vector3f(1, 1, 1)) });
    const dtMeshTile& tile = *baked.mesh->getTile(0);
    ASSERT_GT(tile.header->offMeshBase, 1);
    EXPECT_EQ(tile.header->flags & DT_TILE_HEIGHT_MESH, DT_TILE_HEIGHT_MESH);
    // Each ground piece has its own copy of the source's four detail vertices, even though they
    // reach beyond the piece.
    EXPECT_EQ(tile.header->detailVertCount, tile.header->offMeshBase * 4);
    for (int i = 0; i < tile.header->offMeshBase; ++i)
    {
        const dtPolyDetail& d = tile.detailMeshes[i];
        ASSERT_EQ(d.vertCount, 4) << i;
        ASSERT_EQ(d.triCount, 2) << i;
        EXPECT_EQ(std::vector<float>(&tile.detailVerts[d.vertBase * 3], &tile.detailVerts[(d.vertBase + 4) * 3]), sourceVerts);
        // Detail triangles number the polygon's own corners first and the detail vertices after
        // them. The source has 4 corners, so its first detail vertex is index 4; in a piece with 5
        // corners it is index 5, a shift of 1, and in a triangle it is 3, a shift of -1.
        const int shift = tile.polys[i].vertCount - 4;
        for (int t = 0; t < 2; ++t)
        {
            for (int m = 0; m < 3; ++m)
                EXPECT_EQ(tile.detailTris[(d.triBase + t) * 4 + m], sourceTris[size_t(t * 4 + m)] + shift) << i;
            // The fourth entry of a detail triangle holds its edge flags, which are cleared in the
            // pieces.
            EXPECT_EQ(tile.detailTris[(d.triBase + t) * 4 + 3], 0);
        }
    }
}

TEST(TileCarving, TilesThatWouldNotFitKeepTheBakedDataAndDegenerateBoxesCutNothing)
{
    struct Case
    {
        const char* name;
        const char* text;
        Vector3f halfSize;
    };
    const Case cases[] = {
        // One polygon baked: the references have no room for the pieces.
        { "polygon bits", "grid 0 0 0 10 10\nagent 2 0.5 0.5\ntile 0 0\npoly 0  0 0 0  0 0 10  10 0 10  10 0 0\n",
          Vector3f(1, 1, 1) },
        { "flat box", kSquare, Vector3f(1, 0, 1) },
        // Beside the tile: nothing clipped.
        { "apart", kSquare, Vector3f(1, 1, 1) },
    };
    for (const Case& c : cases)
    {
        BakedMesh baked(c.text);
        const dtMeshTile* tile = baked.mesh->getTile(0);
        // The same data pointer and salt afterwards show that the tile was never replaced, not
        // merely rebuilt with equal contents.
        const unsigned char* data = tile->data;
        const uint32_t salt = tile->salt;
        // Built with a full half size first, so the bounds are those of a solid box that overlaps
        // the tile. The flat case is then turned down for its shape and not because its bounds
        // miss.
        Box box(std::string(c.name) == "apart" ? Vector3f(30, 0.5f, 5) : Vector3f(5, 0.5f, 5), Vector3f(1, 1, 1));
        box.extents = c.halfSize;
        if (c.halfSize.y == 0)
            box.shape.SetTRS(Vector3f(5, 0.5f, 5), Quaternionf::identity(), Vector3f(1, 0, 1));
        Carve(*baked.mesh, 0, { box });
        EXPECT_EQ(tile->data, data) << c.name;
        EXPECT_EQ(tile->salt, salt) << c.name;
        EXPECT_EQ(tile->header->polyCount, 1) << c.name;
    }
}

TEST(TileCarving, RestoreTilePutsTheBakedTileBackIntoItsSlot)
{
    // The same text is baked twice: once as the container to restore from, once as the mesh to
    // carve.
    std::vector<uint8_t> container = Bake(
        "grid 0 0 0 10 10\nagent 2 0.5 0.5\nmaxpolys 32\n"
        "tile 0 0\npoly 0  0 0 0  0 0 10  10 0 10  10 0 0\n"
        "tile 1 0\npoly 0  10 0 0  10 0 10  20 0 10  20 0 0\n");
    BakedMesh baked(
        "grid 0 0 0 10 10\nagent 2 0.5 0.5\nmaxpolys 32\n"
        "tile 0 0\npoly 0  0 0 0  0 0 10  10 0 10  10 0 0\n"
        "tile 1 0\npoly 0  10 0 0  10 0 10  20 0 10  20 0 0\n");
    dtNavMesh& mesh = *baked.mesh;
    Carve(mesh, 1, { Box(Vector3f(15, 0.5f, 5), Vector3f(1, 1, 1)) });
    // Kept from the carved tile so that its salt can be compared after the restore.
    const dtTileRef carved = mesh.getTileRef(mesh.getTile(1));
    ASSERT_GT(mesh.getTile(1)->header->polyCount, 1);

    ASSERT_EQ(RestoreTile(&mesh, container.data(), container.size(), 1), DT_SUCCESS);
    const dtMeshTile& tile = *mesh.getTile(1);
    ASSERT_NE(tile.header, nullptr);
    EXPECT_EQ(tile.header->polyCount, 1);
    int32_t firstSize = 0;
    // The records start at byte 40. Each has a 4 byte reference, a 4 byte size and then its data,
    // so record 0 has its size at 44 and its data at 48, and record 1 begins at 48 + firstSize.
    std::memcpy(&firstSize, &container[44], 4);
    // The header and vertices as baked (links are written at run time).
    EXPECT_EQ(tile.dataSize, *reinterpret_cast<const int32_t*>(container.data() + 40 + 8 + size_t(firstSize) + 4));
    // 104 bytes of header and four vertices of 12 bytes each, 152 in total. Comparing further
    // would run into the links.
    EXPECT_EQ(std::memcmp(tile.data, container.data() + 40 + 8 + size_t(firstSize) + 8, 104 + 4 * 12), 0);
    // Only the salt differs.
    uint32_t salt0, tile0, poly0, salt1, tile1, poly1;
    mesh.decodePolyId(carved, salt0, tile0, poly0);
    mesh.decodePolyId(mesh.getTileRef(&tile), salt1, tile1, poly1);
    EXPECT_EQ(tile1, 1u);
    // Unlike carving, restoring raises the salt by one, so references to the carved tile no longer
    // resolve.
    EXPECT_EQ(salt1, salt0 + 1);
    EXPECT_NE(baked.PolyAt(15, 0, 5), 0u);

    // One damaged container: four bytes at offset are overwritten with value, then slot is
    // restored from it and status is expected.
    struct Bad
    {
        const char* name;
        size_t offset;
        int32_t value;
        int slot;
        dtStatus status;
    };
    // Offset 0 is the magic number, 4 the version and 8 the tile count. With a count of 1, slot 1
    // lies beyond the last record although its bytes are still there.
    const Bad cases[] = {
        { "magic", 0, 0x12345678, 0, DT_FAILURE | DT_WRONG_MAGIC },
        { "version", 4, 2, 0, DT_FAILURE | DT_WRONG_VERSION },
        { "beyond", 8, 1, 1, DT_FAILURE | DT_INVALID_PARAM },
        // Record 0 emptied: its reference is 0.
        { "empty", 40, 0, 0, DT_FAILURE | DT_INVALID_PARAM },
        // Its size beyond the bytes.
        { "short", 44, 1 << 20, 0, DT_FAILURE | DT_INVALID_PARAM },
    };
    for (const Bad& c : cases)
    {
        std::vector<uint8_t> damaged = container;
        std::memcpy(&damaged[c.offset], &c.value, 4);
        // Read before the call, because a failed restore may already have emptied the slot.
        const bool hadTile = mesh.getTile(c.slot)->header != nullptr;
        EXPECT_EQ(RestoreTile(&mesh, damaged.data(), damaged.size(), c.slot), c.status) << c.name;
        // The header checks come first and leave the tile; the rest leave the slot empty.
        const bool headerFault = (c.status & (DT_WRONG_MAGIC | DT_WRONG_VERSION)) != 0;
        EXPECT_EQ(mesh.getTile(c.slot)->header != nullptr, headerFault && hadTile) << c.name;
        // Fills the slot again, so the next case starts with both tiles in place.
        ASSERT_EQ(RestoreTile(&mesh, container.data(), container.size(), c.slot), DT_SUCCESS) << c.name;
    }
    // The container has records 0 and 1, so slot 2 is out of range.
    EXPECT_EQ(RestoreTile(&mesh, container.data(), container.size(), 2), DT_FAILURE | DT_INVALID_PARAM);

    // With slot 0 empty, slot 1's tile goes back into slot 1.
    mesh.removeTile(mesh.getTileRef(mesh.getTile(0)), nullptr, nullptr);
    ASSERT_EQ(RestoreTile(&mesh, container.data(), container.size(), 1), DT_SUCCESS);
    EXPECT_EQ(mesh.getTile(0)->header, nullptr);
    EXPECT_NE(mesh.getTile(1)->header, nullptr);
}

TEST(TileCarving, RemovingATileKeepsTheOtherTilesLinksToDynamicConnections)
{
    // One polygon per tile: a reference's tile bit is its lowest, so connection slot 1 reads as tile 1.
    BakedMesh baked(
        "grid 0 0 0 10 10\nagent 2 0.5 0.5\n"
        "tile 0 0\npoly 0  0 0 0  0 0 10  10 0 10  10 0 0\n"
        "tile 1 0\npoly 0  10 0 0  10 0 10  20 0 10  20 0 0\n");
    dtNavMesh& mesh = *baked.mesh;
    // Both connections start and end within tile 0, so removing tile 1 must not touch them.
    const float a[3] = { 1, 0, 1 }, b[3] = { 9, 0, 9 }, c[3] = { 1, 0, 9 }, d[3] = { 9, 0, 1 };
    const dtPolyRef first = mesh.addOffMeshConnection(a, b, 1, true, 0);
    const dtPolyRef second = mesh.addOffMeshConnection(c, d, 2, true, 0);
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    // Follows the chain of links from tile 0's only polygon until DT_NULL_LINK. It reads the mesh
    // afresh on each call, so the same check serves before and after the removal.
    auto linked = [&](dtPolyRef connection) {
        const dtMeshTile* tile = mesh.getTile(0);
        for (uint32_t i = tile->polys[0].firstLink; i != DT_NULL_LINK; i = tile->links[i].next)
            if (tile->links[i].ref == connection)
                return true;
        return false;
    };
    // Checked beforehand, since the links must exist for their survival to mean anything.
    ASSERT_TRUE(linked(first));
    ASSERT_TRUE(linked(second));
    // Removing a tile drops the links its neighbours hold to it, and tile 0 is such a neighbour.
    // The second connection's reference could be mistaken for one of those links.
    ASSERT_TRUE(dtStatusSucceed(mesh.removeTile(mesh.getTileRef(mesh.getTile(1)), nullptr, nullptr)));
    EXPECT_TRUE(linked(first));
    EXPECT_TRUE(linked(second));
    EXPECT_EQ(mesh.getDynamicConnectionCount(), 2);
}

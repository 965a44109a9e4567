// The patch quadtree without a device: its node array, finding nodes across neighbour terrains, level
// selection by the camera, balancing within and across terrains, edge masks and the vertex-buffer free list.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Terrain/PatchQuadtree.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/Terrain/TerrainTestSupport.h"

namespace
{
    // Flat terrains of 16 x 2^levels + 1 samples, one unit apart, errors = level.
    class PatchQuadtreeTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            NerraTest::EnsureGameObjectModel();
            GetCameraRegistry().SetWindowRect(Rectf(0, 0, 100, 100));
        }
        void TearDown() override
        {
            GetCameraRegistry().SetWindowRect(Rectf(0, 0, 128, 128));
            objects.DeleteAll();
        }
        TerrainData& MakeData(int levels)
        {
            datas.push_back(NerraTest::MakeObject<TerrainData>());
            NerraTest::FillTerrainData(*datas.back(), levels, Vector3f(1, 100, 1), [](int, int) { return int16_t(0); });
            return *datas.back();
        }
        // A perspective camera (60 degrees, near 0.3) over a 100-pixel-high viewport at the position.
        Camera& MakeCamera(const Vector3f& position)
        {
            Nerra::GameObject* gameObject = objects.Add(NerraTest::NewGameObject("Camera", true));
            NerraTest::TransformOf(*gameObject).SetPosition(position);
            auto* camera = static_cast<Camera*>(AddComponentUnchecked(*gameObject, ClassID::Camera, nullptr, nullptr));
            camera->SetFov(60.0f);
            camera->SetNear(0.3f);
            return *camera;
        }
        // The rendered nodes as (x, z, level).
        static std::set<std::vector<int>> Rendered(PatchQuadtree& tree)
        {
            std::set<std::vector<int>> out;
            for (const PatchNode& node : tree.GetNodes())
                if (node.state == kPatchRendered)
                    out.insert({ node.x, node.z, node.level });
            return out;
        }
        // Sets the states for a cover of rendered patches, given as (x, z, level), splitting their ancestors.
        static void SetCover(PatchQuadtree& tree, const std::vector<std::vector<int>>& rendered)
        {
            for (PatchNode& node : tree.GetNodes())
                node.state = kPatchInactive;
            for (const std::vector<int>& r : rendered)
            {
                PatchNode* node = tree.FindPatchNode(r[0], r[1], r[2]);
                node->state = kPatchRendered;
                for (PatchNode* up = tree.GetParent(*node); up != nullptr; up = tree.GetParent(*up))
                    up->state = kPatchSplit;
            }
        }
        // Every rendered patch against the same-level node beyond each side: the patch covering it may be
        // at most one level coarser, and finer patches there are at most one level finer.
        static void ExpectBalanced(PatchQuadtree& tree)
        {
            for (PatchNode& node : tree.GetNodes())
            {
                if (node.state != kPatchRendered)
                    continue;
                const int dx[4] = { -1, 1, 0, 0 }, dz[4] = { 0, 0, 1, -1 };
                for (int side = 0; side < 4; ++side)
                {
                    PatchQuadtree* owner = nullptr;
                    PatchNode* other = tree.FindPatchNode(node.x + dx[side], node.z + dz[side], node.level, owner);
                    if (other == nullptr || other->state != kPatchInactive)
                        continue;
                    PatchNode* parent = owner->GetParent(*other);
                    EXPECT_TRUE(parent != nullptr && parent->state == kPatchRendered)
                        << "patch " << node.x << " " << node.z << " " << node.level << " side " << side;
                }
            }
        }

        std::vector<NerraTest::ObjectPtr<TerrainData>> datas;
        NerraTest::OwnedGameObjects objects;
    };
}

TEST_F(PatchQuadtreeTest, NodesRunFromLevelZeroToTheRootWithTheirPatchErrorsAndWorldBounds)
{
    TerrainData& data = MakeData(2);
    data.GetHeightmap().GetPrecomputedError()[data.GetHeightmap().GetPatchIndex(3, 1, 0)] = 7.5f;
    PatchQuadtree tree(PPtr<TerrainData>(&data), Vector3f(100, 5, -20), 3);
    ASSERT_EQ(tree.GetNodes().size(), 21u);
    EXPECT_EQ(tree.GetLevels(), 2);
    const PatchNode& n = tree.GetNodes()[3 + 1 * 4];
    EXPECT_EQ(std::vector<int>({ n.x, n.z, n.level, n.state, n.previousState, n.edgeMask, int(n.flags) }),
        std::vector<int>({ 3, 1, 0, 0, 0, -1, 0 }));
    EXPECT_EQ(n.error, 7.5f);
    EXPECT_EQ(n.vbo, nullptr);
    // Patch (3, 1) spans x 48..64, z 16..32; flat at 0.
    EXPECT_EQ(n.worldBounds.m_Center, Vector3f(156, 5, -20 + 24));
    EXPECT_EQ(n.worldBounds.m_Extent, Vector3f(8, 0, 8));
    const PatchNode& level1 = tree.GetNodes()[16 + 1];
    EXPECT_EQ(std::vector<int>({ level1.x, level1.z, level1.level }), std::vector<int>({ 1, 0, 1 }));
    EXPECT_EQ(level1.error, 1.0f);
    EXPECT_EQ(tree.GetRoot(), &tree.GetNodes()[20]);
    EXPECT_EQ(tree.GetRoot()->level, 2);
    EXPECT_EQ(tree.GetParent(n), tree.FindPatchNode(1, 0, 1));
    EXPECT_EQ(tree.GetChild(*tree.GetRoot(), 2), tree.FindPatchNode(0, 1, 1));
    EXPECT_EQ(tree.GetLightmapIndex(), 3);
}

TEST_F(PatchQuadtreeTest, FindingANodeCrossesIntoTheNeighboursInTheirOrder)
{
    PatchQuadtree centre(PPtr<TerrainData>(&MakeData(2)));
    PatchQuadtree left(PPtr<TerrainData>(&MakeData(2))), right(PPtr<TerrainData>(&MakeData(2)));
    PatchQuadtree top(PPtr<TerrainData>(&MakeData(2))), bottom(PPtr<TerrainData>(&MakeData(2)));
    PatchQuadtree leftTop(PPtr<TerrainData>(&MakeData(2)));
    PatchQuadtree* owner = nullptr;
    // Unlinked: nothing outside.
    EXPECT_EQ(centre.FindPatchNode(-1, 0, 0, owner), nullptr);
    centre.SetNeighbours(&top, &right, &bottom, &left);
    left.SetNeighbours(&leftTop, nullptr, nullptr, nullptr);
    struct Case
    {
        int x, z, level;
        PatchQuadtree* owner;
        int nodeX, nodeZ;
    };
    const Case cases[] = {
        { 2, 3, 0, &centre, 2, 3 },
        { -1, 2, 0, &left, 3, 2 },
        { 4, 1, 0, &right, 0, 1 },
        { 1, 4, 0, &top, 1, 0 },
        { 0, -1, 0, &bottom, 0, 3 },
        { -1, 0, 1, &left, 1, 0 },
        { 2, 0, 1, &right, 0, 0 },
        // x first: into the left one, then up into its top neighbour.
        { -1, 4, 0, &leftTop, 3, 0 },
    };
    for (const Case& c : cases)
    {
        owner = nullptr;
        const PatchNode* node = centre.FindPatchNode(c.x, c.z, c.level, owner);
        ASSERT_NE(node, nullptr) << c.x << " " << c.z << " " << c.level;
        EXPECT_EQ(owner, c.owner) << c.x << " " << c.z;
        EXPECT_EQ(std::vector<int>({ node->x, node->z, node->level }), std::vector<int>({ c.nodeX, c.nodeZ, c.level }));
    }
    // The right one has no top neighbour; two steps off; levels outside the tree.
    EXPECT_EQ(centre.FindPatchNode(4, 4, 0), nullptr);
    EXPECT_EQ(centre.FindPatchNode(-2, 0, 0), nullptr);
    EXPECT_EQ(centre.FindPatchNode(0, 0, -1), nullptr);
    EXPECT_EQ(centre.FindPatchNode(0, 0, 3), nullptr);
    // A neighbour of fewer levels has no node of that level.
    PatchQuadtree small(PPtr<TerrainData>(&MakeData(1)));
    centre.SetNeighbours(nullptr, &small, nullptr, nullptr);
    EXPECT_EQ(centre.FindPatchNode(1, 0, 2), nullptr);
    EXPECT_NE(centre.FindPatchNode(4, 0, 0), nullptr);
}

TEST_F(PatchQuadtreeTest, LevelSelectionFollowsTheCameraTheMaximumLODAndTheBaseMapDistance)
{
    // K = 0.3 / (0.3 tan 30) / (2 / 100) = 86.6 per pixel of error: the root (error 2) renders beyond 173.2.
    PatchQuadtree tree(PPtr<TerrainData>(&MakeData(2)));
    const float k = 0.3f / std::fabs(0.3f * std::tan(60.0f * 0.5f / 360.0f * 2.0f * 3.1415927f)) / (2.0f / 100.0f);
    struct Case
    {
        const char* name;
        Vector3f camera;
        int maximumLOD;
        std::set<std::vector<int>> rendered;
    };
    std::set<std::vector<int>> all0, all1;
    for (int z = 0; z < 4; ++z)
        for (int x = 0; x < 4; ++x)
            all0.insert({ x, z, 0 });
    for (int z = 0; z < 2; ++z)
        for (int x = 0; x < 2; ++x)
            all1.insert({ x, z, 1 });
    const float beyond = 64 + 2 * k + 1;
    const Case cases[] = {
        { "far", Vector3f(32, beyond, 32), -1, { { 0, 0, 2 } } },
        { "inside, no limit", Vector3f(32, 0, 32), -1, all0 },
        { "inside, limit 1", Vector3f(32, 0, 32), 1, all1 },
        { "inside, a limit above the levels", Vector3f(32, 0, 32), 5, { { 0, 0, 2 } } },
        { "far again", Vector3f(32, beyond, 32), 0, { { 0, 0, 2 } } },
    };
    for (const Case& c : cases)
    {
        tree.SelectPatchLOD(MakeCamera(c.camera), c.maximumLOD, 1.0f, 1000.0f);
        EXPECT_EQ(Rendered(tree), c.rendered) << c.name;
        // Everything else is inactive or split, and split nodes lead to the rendered ones.
        for (const PatchNode& node : tree.GetNodes())
            if (node.state == kPatchSplit)
            {
                EXPECT_GT(node.level, 0) << c.name;
            }
    }
    EXPECT_EQ(tree.GetRoot()->state, kPatchRendered);
    for (size_t i = 0; i + 1 < tree.GetNodes().size(); ++i)
        EXPECT_EQ(tree.GetNodes()[i].state, kPatchInactive) << i;

    // Near the corner of patch (0, 0): level 1 (error 1) renders beyond 86.6, level 0 always.
    tree.SelectPatchLOD(MakeCamera(Vector3f(-62, 0, -62)), -1, 1.0f, 1000.0f);
    const float d2 = 62.0f * 62.0f * 2.0f;
    EXPECT_LT(d2, k * k * 4.0f);
    EXPECT_GT(d2, k * k);
    EXPECT_EQ(Rendered(tree), all1);

    // The base-map flag: nearer than 20 to the camera at (8, 0, 8) inside patch (0, 0).
    tree.SelectPatchLOD(MakeCamera(Vector3f(8, 0, 8)), 0, 1.0f, 20.0f);
    for (const PatchNode& node : tree.GetNodes())
    {
        if (node.state != kPatchRendered)
            continue;
        const float dx = std::max(0.0f, std::fabs(8.0f - node.worldBounds.m_Center.x) - 8.0f);
        const float dz = std::max(0.0f, std::fabs(8.0f - node.worldBounds.m_Center.z) - 8.0f);
        EXPECT_EQ((node.flags & kPatchNearerThanBaseMap) != 0, dx * dx + dz * dz < 400.0f) << node.x << " " << node.z;
    }
    EXPECT_TRUE(tree.FindPatchNode(1, 1, 0)->flags & kPatchNearerThanBaseMap);
    EXPECT_FALSE(tree.FindPatchNode(2, 0, 0)->flags & kPatchNearerThanBaseMap);
}

TEST_F(PatchQuadtreeTest, BalancingSplitsCoarsePatchesUntilNeighboursDifferByOneLevel)
{
    // 129 x 129: levels 0..3. Level-0 patches at x 2..3 beside the level-2 patch over x 4..7.
    PatchQuadtree tree(PPtr<TerrainData>(&MakeData(3)));
    SetCover(tree, { { 0, 0, 1 }, { 2, 0, 0 }, { 3, 0, 0 }, { 2, 1, 0 }, { 3, 1, 0 }, { 0, 1, 1 }, { 1, 1, 1 },
                       { 1, 0, 2 }, { 0, 1, 2 }, { 1, 1, 2 } });
    tree.BalancePatchQuadtree();
    EXPECT_EQ(Rendered(tree), (std::set<std::vector<int>>{ { 0, 0, 1 }, { 2, 0, 0 }, { 3, 0, 0 }, { 2, 1, 0 },
                                  { 3, 1, 0 }, { 0, 1, 1 }, { 1, 1, 1 }, { 2, 0, 1 }, { 3, 0, 1 }, { 2, 1, 1 },
                                  { 3, 1, 1 }, { 0, 1, 2 }, { 1, 1, 2 } }));
    EXPECT_EQ(tree.FindPatchNode(1, 0, 2)->state, kPatchSplit);
    ExpectBalanced(tree);

    // Edge masks: only the finer of two patches one level apart has the common side's bit clear.
    EXPECT_EQ(tree.ComputeEdgeMask(*tree.FindPatchNode(3, 0, 0)), 15 & ~(1 << 1));
    EXPECT_EQ(tree.ComputeEdgeMask(*tree.FindPatchNode(2, 0, 1)), 15);
    EXPECT_EQ(tree.ComputeEdgeMask(*tree.FindPatchNode(3, 1, 0)), 15 & ~(1 << 1) & ~(1 << 2));
    EXPECT_EQ(tree.ComputeEdgeMask(*tree.FindPatchNode(1, 1, 1)), 15 & ~(1 << 2));
    EXPECT_EQ(tree.ComputeEdgeMask(*tree.FindPatchNode(2, 1, 1)), 15 & ~(1 << 2));
    EXPECT_EQ(tree.ComputeEdgeMask(*tree.FindPatchNode(0, 1, 2)), 15);
}

TEST_F(PatchQuadtreeTest, BalancingCrossesLinkedTerrainsAndStopsAtUnlinkedBorders)
{
    // Left terrain at level 0 along its right border; right terrain one patch of level 2 there.
    PatchQuadtree left(PPtr<TerrainData>(&MakeData(2))), right(PPtr<TerrainData>(&MakeData(2)));
    std::vector<std::vector<int>> fine;
    for (int z = 0; z < 4; ++z)
        for (int x = 0; x < 4; ++x)
            fine.push_back({ x, z, 0 });
    for (bool linked : { false, true })
    {
        SetCover(left, fine);
        SetCover(right, { { 0, 0, 2 } });
        if (linked)
        {
            left.SetNeighbours(nullptr, &right, nullptr, nullptr);
            right.SetNeighbours(nullptr, nullptr, nullptr, &left);
        }
        left.BalancePatchQuadtree();
        right.BalancePatchQuadtree();
        if (!linked)
        {
            EXPECT_EQ(Rendered(right), (std::set<std::vector<int>>{ { 0, 0, 2 } }));
            // The border side stays at full resolution.
            EXPECT_EQ(left.ComputeEdgeMask(*left.FindPatchNode(3, 2, 0)), 15);
            continue;
        }
        EXPECT_EQ(right.GetRoot()->state, kPatchSplit);
        EXPECT_EQ(Rendered(right), (std::set<std::vector<int>>{ { 0, 0, 1 }, { 0, 1, 1 }, { 1, 0, 1 }, { 1, 1, 1 } }));
        ExpectBalanced(left);
        ExpectBalanced(right);
        // The finer side stitches its border to the coarser neighbour.
        EXPECT_EQ(left.ComputeEdgeMask(*left.FindPatchNode(3, 2, 0)), 15 & ~(1 << 1));
        EXPECT_EQ(right.ComputeEdgeMask(*right.FindPatchNode(0, 1, 1)), 15);
    }
}

TEST_F(PatchQuadtreeTest, ReleasedBuffersAreReusedLastFirstAndResetRebuildsTheNodes)
{
    TerrainData& data = MakeData(1);
    PatchQuadtree tree{ PPtr<TerrainData>(&data) };
    // Stand-in buffer addresses: nothing draws or deletes them without a device.
    Nerra::VBO* a = reinterpret_cast<Nerra::VBO*>(uintptr_t(0x1000));
    Nerra::VBO* b = reinterpret_cast<Nerra::VBO*>(uintptr_t(0x2000));
    PatchNode& first = tree.GetNodes()[0];
    PatchNode& second = tree.GetNodes()[1];
    first.vbo = a;
    second.vbo = b;
    first.flags = kPatchRefillVertices | kPatchRebuildIndices | kPatchNearerThanBaseMap;
    tree.ReleasePatchVBO(first);
    tree.ReleasePatchVBO(second);
    EXPECT_EQ(first.flags, kPatchNearerThanBaseMap);
    EXPECT_EQ(tree.GetFreeVBOCount(), 2u);
    PatchNode& third = tree.GetNodes()[2];
    tree.AcquirePatchVBO(third);
    EXPECT_EQ(third.vbo, b);
    tree.AcquirePatchVBO(first);
    EXPECT_EQ(first.vbo, a);
    EXPECT_EQ(tree.GetFreeVBOCount(), 0u);

    // Unload: every buffer given up, every node to refill.
    tree.Unload();
    EXPECT_EQ(first.vbo, nullptr);
    EXPECT_EQ(tree.GetFreeVBOCount(), 0u);
    for (const PatchNode& node : tree.GetNodes())
        EXPECT_EQ(node.flags & (kPatchRefillVertices | kPatchRebuildIndices), kPatchRefillVertices | kPatchRebuildIndices);

    // New errors are read again; a new heightmap of more levels gives new nodes.
    data.GetHeightmap().GetPrecomputedError()[0] = 9.0f;
    tree.ReloadErrors();
    EXPECT_EQ(tree.GetNodes()[0].error, 9.0f);
    NerraTest::FillTerrainData(data, 2, Vector3f(1, 100, 1), [](int, int) { return int16_t(0); });
    tree.GetNodes()[4].state = kPatchRendered;
    tree.Reset();
    EXPECT_EQ(tree.GetLevels(), 2);
    EXPECT_EQ(tree.GetNodes().size(), 21u);
    for (const PatchNode& node : tree.GetNodes())
        EXPECT_EQ(node.state, kPatchInactive);
}

TEST_F(PatchQuadtreeTest, AHeightmapWithoutPatchDataGivesNoNodesAndDrawsNothing)
{
    TerrainData& data = MakeData(1);
    data.GetHeightmap().GetPrecomputedError().resize_uninitialized(2);
    data.GetHeightmap().CheckData(0);
    PatchQuadtree tree{ PPtr<TerrainData>(&data) };
    EXPECT_TRUE(tree.GetNodes().empty());
    EXPECT_EQ(tree.GetRoot(), nullptr);
    tree.SelectPatchLOD(MakeCamera(Vector3f(0, 0, 0)), -1, 1.0f, 100.0f);
    tree.BalancePatchQuadtree();
    tree.RenderPatchQuadtree(nullptr, 0, false, nullptr);
    EXPECT_EQ(tree.FindPatchNode(0, 0, 0), nullptr);
    // A missing terrain data likewise.
    PatchQuadtree none{ PPtr<TerrainData>() };
    EXPECT_TRUE(none.GetNodes().empty());
}

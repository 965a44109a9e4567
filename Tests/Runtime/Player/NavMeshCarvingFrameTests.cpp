// Carving obstacles in levels run by player-loop frames: an agent walking round a carved box past a moving
// crowd obstacle, boxes moved between tiles and removed, the order of obstacles at one spot, bounds that only
// touch a tile, an empty container record, and an agent on a dynamic link while its tile is rebuilt.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Navigation/CarvingRegistry.h"
#include "Runtime/Navigation/NavMeshObstacle.h"
#include "Runtime/Navigation/OffMeshLink.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Tests/Common/SettingsTestSupport.h"
#include "Tests/Runtime/Navigation/Detour/BakedMesh.h"
#include "Tests/Runtime/Player/NavigationLevelTestSupport.h"

namespace
{
    using namespace PlayerTest;

    const std::string kCarvableCorridor = std::string(kCorridor) + "maxpolys 64\n";

    // Two 10 x 10 tiles side by side.
    const char* const kTwoTiles =
        "grid 0 0 0 10 10\n"
        "agent 2 0.5 0.5\n"
        "maxpolys 64\n"
        "tile 0 0\n"
        "poly 0  0 0 0  0 0 10  10 0 10  10 0 0\n"
        "tile 1 0\n"
        "poly 0  10 0 0  10 0 10  20 0 10  20 0 0\n";

    // Two floors x 0..8 and x 12..20 the mesh does not join.
    const char* const kGap =
        "grid 0 0 0 10 10\n"
        "agent 2 0.5 0.5\n"
        "maxpolys 64\n"
        "tile 0 0\n"
        "poly 0  0 0 0  0 0 10  8 0 10  8 0 0\n"
        "tile 1 0\n"
        "poly 0  12 0 0  12 0 10  20 0 10  20 0 0\n";

    class NavMeshCarvingFrameTest : public NavigationLevelTest
    {
    protected:
        // A game object with an obstacle; carving ones get the box of half sizes (radius, 0.5, radius) x scale.
        static std::function<void(SampleData::FileBuilder&)> Obstacle(const char* name, const Vector3f& position,
            const Vector3f& scale, bool carve, float radius = 0.5f)
        {
            return [=](SampleData::FileBuilder& builder) {
                Nerra::GameObject* gameObject = builder.MakeGameObject(name, nullptr);
                gameObject->GetTransformPtr()->SetPosition(position);
                gameObject->GetTransformPtr()->SetLocalScale(scale);
                auto* obstacle = static_cast<NavMeshObstacle*>(builder.Make(ClassID::NavMeshObstacle));
                obstacle->SetRadius(radius);
                obstacle->SetHeight(carve ? 0.5f : 2.0f);
                obstacle->SetCarving(carve);
                gameObject->AttachComponentSilently(*obstacle);
            };
        }
        static std::function<void(SampleData::FileBuilder&)> All(
            std::vector<std::function<void(SampleData::FileBuilder&)>> parts)
        {
            return [=](SampleData::FileBuilder& builder) {
                for (const auto& part : parts)
                    part(builder);
            };
        }
        static dtNavMesh& Mesh() { return *const_cast<dtNavMesh*>(GetNavMeshManagerPtr()->GetInternalNavMesh()); }
        static const dtMeshTile& Tile(int slot) { return *Mesh().getTile(slot); }
        // The baked tiles here are one polygon each.
        static bool Baked(int slot) { return Tile(slot).header != nullptr && Tile(slot).header->polyCount == 1; }

        // Ground polygons of the tile as vertex positions, for comparing two carves.
        static std::vector<std::vector<float>> Polygons(const dtMeshTile& tile)
        {
            std::vector<std::vector<float>> out;
            for (int i = 0; i < tile.header->offMeshBase; ++i)
            {
                std::vector<float> points;
                for (int k = 0; k < tile.polys[i].vertCount; ++k)
                    points.insert(points.end(), &tile.verts[tile.polys[i].verts[k] * 3], &tile.verts[tile.polys[i].verts[k] * 3] + 3);
                out.push_back(points);
            }
            return out;
        }
    };
}

TEST_F(NavMeshCarvingFrameTest, TheCorridorAgentGoesRoundACarvedBoxAndPastACrowdObstacleToItsDestination)
{
    ScopedPhysicsManager physics;
    PreparePhysicsFrames(*physics);

    // The box x 3..4, z 0.2..1 on the straight way from (1, 1) to the inner corner (6, 2); a cart driven across
    // the corridor's second leg.
    LoadLevel(kCarvableCorridor.c_str(), { { "Walker", Vector3f(1, 0, 1) } }, true,
        All({ Obstacle("Box", Vector3f(3.5f, 0.5f, 0.6f), Vector3f(1, 1, 0.8f), true),
              Obstacle("Cart", Vector3f(11, 0.5f, 5), Vector3f(1, 1, 1), false) }));
    physics.Install();
    NavMeshObstacle& box = Loaded<NavMeshObstacle>("Box");
    NavMeshObstacle& cart = Loaded<NavMeshObstacle>("Cart");
    ASSERT_NE(box.GetCarvingHandle(), -1);
    ASSERT_NE(cart.GetCrowdHandle(), -1);
    // Carved by the frames after the load.
    ASSERT_GT(Tile(0).header->offMeshBase, 3);
    auto* body = static_cast<Rigidbody*>(AddComponentUnchecked(cart.GetGameObject(), ClassID::Rigidbody, nullptr, nullptr));
    ASSERT_NE(body, nullptr);
    body->SetUseGravity(false);
    body->SetDrag(0);
    body->SetVelocity(Vector3f(-1.5f, 0, 0));

    NavMeshAgent& agent = Agent("Walker");
    ASSERT_TRUE(agent.SetDestination(Vector3f(7, 0, 7)));
    bool cornersSeen = false;
    bool cartInLeg = false;
    float nearestCart = INFINITY;
    int frames = 0;
    for (; frames < 200; ++frames)
    {
        Frame(0.05);
        const CrowdAgent& crowd = CrowdAgentOf(agent);
        // The hand-computed corners of the carved corridor: the box's grown corner (2.5, 1.5), the inner corner
        // of the L, the destination.
        if (!cornersSeen && crowd.cornerCount == 3)
        {
            cornersSeen = true;
            const float expected[9] = { 2.5f, 0, 1.5f, 6, 0, 2, 7, 0, 7 };
            for (int k = 0; k < 9; ++k)
                EXPECT_NEAR(crowd.cornerVerts[k], expected[k], 1e-4f) << k;
        }
        const Vector3f at = TransformOf(agent).GetPosition();
        // Never inside the box grown by the agent's radius.
        EXPECT_FALSE(at.x > 2.5f + 1e-3f && at.x < 4.5f - 1e-3f && at.z < 1.5f - 1e-3f) << at.x << ", " << at.z;
        const CrowdObstacle& c = Crowd().GetObstacles()[cart.GetCrowdHandle()];
        cartInLeg = cartInLeg || (c.position[0] > 6 && c.position[0] < 8);
        if (c.position[0] > 5 && c.position[0] < 9)
            nearestCart = std::fmin(nearestCart, DistanceXZ(at, c.position[0], c.position[2]));
        if (DistanceXZ(at, 7, 7) < 0.01f)
            break;
    }
    EXPECT_TRUE(cornersSeen);
    EXPECT_TRUE(cartInLeg);
    EXPECT_GE(nearestCart, 0.5f + 0.5f - 0.05f);
    EXPECT_LT(frames, 200);
    EXPECT_LT(DistanceXZ(TransformOf(agent).GetPosition(), 7, 7), 0.01f);
    DestroyObjectChecked(body);
}

TEST_F(NavMeshCarvingFrameTest, ABoxMovedIntoTheNextTileRestoresTheFirstAndCarvesTheSecondInOneFrame)
{
    LoadLevel(kTwoTiles, {}, true, Obstacle("Box", Vector3f(5, 0.5f, 5), Vector3f(1, 1, 1), true));
    NavMeshObstacle& box = Loaded<NavMeshObstacle>("Box");
    ASSERT_FALSE(Baked(0));
    ASSERT_TRUE(Baked(1));

    // Still: no tile is rebuilt again.
    const unsigned char* data0 = Tile(0).data;
    const unsigned char* data1 = Tile(1).data;
    const uint32_t salt0 = Tile(0).salt;
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_EQ(Tile(0).data, data0);
    EXPECT_EQ(Tile(1).data, data1);
    EXPECT_EQ(Tile(0).salt, salt0);
    EXPECT_EQ(GetNavMeshManagerPtr()->GetCarvingRegistry()->GetDirtyBoundsCount(), 0);

    TransformOf(box).SetPosition(Vector3f(15, 0.5f, 5));
    Frame();
    EXPECT_TRUE(Baked(0));
    EXPECT_FALSE(Baked(1));
    EXPECT_EQ(Tile(0).salt, salt0 + 1);
    // The hole went with the box.
    NerraTest::BakedMesh probe(kTwoTiles);
    const float extents[3] = { 0.01f, 0.1f, 0.01f };
    dtPolyRef ref = 0;
    const float at[3] = { 15, 0, 5 }, before[3] = { 5, 0, 5 };
    GetNavMeshManagerPtr()->GetNavMeshQuery()->findNearestPoly(at, extents, &probe.filter, &ref, nullptr);
    EXPECT_EQ(ref, 0u);
    GetNavMeshManagerPtr()->GetNavMeshQuery()->findNearestPoly(before, extents, &probe.filter, &ref, nullptr);
    EXPECT_NE(ref, 0u);

    // Removed: its tile is baked again in the next frame.
    box.SetEnabled(false);
    EXPECT_EQ(GetNavMeshManagerPtr()->GetCarvingRegistry()->GetRecordCount(), 0);
    Frame();
    EXPECT_TRUE(Baked(0));
    EXPECT_TRUE(Baked(1));
    EXPECT_EQ(GetNavMeshManagerPtr()->GetCarvingRegistry()->GetDirtyBoundsCount(), 0);
    // The first tile was not touched by that.
    EXPECT_EQ(Tile(0).salt, salt0 + 1);
}

TEST_F(NavMeshCarvingFrameTest, TwoBoxesAtOneSpotCarveTheLargerFirst)
{
    // A cross of two boxes; the one of smaller extents (0.25, 0.5, 0.25) registers first, but the larger
    // (0.5, 0.5, 0.5) cuts first and the smaller cuts only what is left.
    LoadLevel(kTwoTiles, {}, true,
        All({ Obstacle("Small", Vector3f(5, 0.5f, 5), Vector3f(1, 1, 5), true, 0.25f),
              Obstacle("Large", Vector3f(5, 0.5f, 5), Vector3f(3, 1, 0.5f), true) }));
    ASSERT_EQ(Loaded<NavMeshObstacle>("Small").GetCarvingHandle(), 0);
    const std::vector<std::vector<float>> carved = Polygons(Tile(0));

    auto carveBy = [](const std::vector<Vector3f>& halfSizes) {
        NerraTest::BakedMesh baked(kTwoTiles);
        std::vector<Matrix4x4f> shapes;
        std::vector<Vector3f> extents;
        std::vector<CarveBounds> bounds;
        for (const Vector3f& h : halfSizes)
        {
            Matrix4x4f shape;
            shape.SetTRS(Vector3f(5, 0.5f, 5), Quaternionf::identity(), Vector3f(1, 1, 1));
            shapes.push_back(shape);
            extents.push_back(h);
            bounds.push_back({ Vector3f(5, 0.5f, 5) - h, Vector3f(5, 0.5f, 5) + h });
        }
        CarveTile(baked.mesh->getTile(0), baked.mesh, int(halfSizes.size()), shapes.data(), extents.data(), bounds.data());
        return Polygons(*baked.mesh->getTile(0));
    };
    const Vector3f wide(1.5f, 0.5f, 0.25f), deep(0.25f, 0.5f, 1.25f);
    EXPECT_EQ(carved, carveBy({ wide, deep }));
    // The other order leaves other pieces.
    EXPECT_NE(carved, carveBy({ deep, wide }));

    // The smaller one removed: the larger takes its handle and carves alone in the next frame.
    NavMeshObstacle& small = Loaded<NavMeshObstacle>("Small");
    small.SetEnabled(false);
    EXPECT_EQ(small.GetCarvingHandle(), -1);
    EXPECT_EQ(Loaded<NavMeshObstacle>("Large").GetCarvingHandle(), 0);
    ASSERT_EQ(GetNavMeshManagerPtr()->GetCarvingRegistry()->GetRecordCount(), 1);
    EXPECT_EQ(GetNavMeshManagerPtr()->GetCarvingRegistry()->GetDirtyBoundsCount(), 1);
    Frame();
    EXPECT_EQ(Polygons(Tile(0)), carveBy({ wide }));

    // The comparison itself: x, then z, then y, then the larger extents.
    CarveRecord a = {}, b = {};
    a.shape.SetTRS(Vector3f(1, 5, 0), Quaternionf::identity(), Vector3f(1, 1, 1));
    b.shape.SetTRS(Vector3f(1, 0, 1), Quaternionf::identity(), Vector3f(1, 1, 1));
    EXPECT_TRUE(CompareCarveRecords(a, b));
    b.shape.SetTRS(Vector3f(1, 6, 0), Quaternionf::identity(), Vector3f(1, 1, 1));
    EXPECT_TRUE(CompareCarveRecords(a, b));
    b.shape = a.shape;
    b.extents = Vector3f(1, 0, 0);
    EXPECT_TRUE(CompareCarveRecords(b, a));
    EXPECT_FALSE(CompareCarveRecords(a, b));
}

TEST_F(NavMeshCarvingFrameTest, BoundsThatOnlyTouchATileBoxLeaveThatTile)
{
    // Tile 0's box reaches x 10.5 (its border grown by the radius); the box's bounds start there.
    LoadLevel(kTwoTiles, {}, true, Obstacle("Box", Vector3f(11, 0.5f, 5), Vector3f(1, 1, 1), true));
    // (Areas left by an earlier level's obstacles may have restored it once in the load frames.)
    const uint32_t salt0 = Tile(0).salt;
    TransformOf(Loaded<NavMeshObstacle>("Box")).SetPosition(Vector3f(11.2f, 0.5f, 5));
    Frame();
    EXPECT_TRUE(Baked(0));
    EXPECT_EQ(Tile(0).salt, salt0);
    EXPECT_FALSE(Baked(1));
    TransformOf(Loaded<NavMeshObstacle>("Box")).SetPosition(Vector3f(11, 0.5f, 5));
    Frame();
    EXPECT_TRUE(Baked(0));
    EXPECT_EQ(Tile(0).salt, salt0);
    // A step of 0.01 into it carves it.
    TransformOf(Loaded<NavMeshObstacle>("Box")).SetPosition(Vector3f(10.99f, 0.5f, 5));
    Frame();
    EXPECT_EQ(Tile(0).salt, salt0 + 1);
    EXPECT_FALSE(Baked(0));
    EXPECT_FALSE(Baked(1));
}

TEST_F(NavMeshCarvingFrameTest, WithAnEmptyRecordInSlotZeroTheLastSlotIsStillCarvedAndRestored)
{
    auto emptyFirst = [](NavMesh& mesh) {
        std::vector<uint8_t> bytes(mesh.GetMeshData(), mesh.GetMeshData() + mesh.GetMeshDataSize());
        // Record 0's reference 0: no tile, its bytes stepped over.
        const int32_t zero = 0;
        std::memcpy(&bytes[40], &zero, 4);
        mesh.SetData(bytes.data(), bytes.size());
    };
    LoadLevel(kTwoTiles, {}, true, Obstacle("Box", Vector3f(15, 0.5f, 5), Vector3f(1, 1, 1), true), emptyFirst);
    // The manager binds no crowd to a mesh without a first tile, so its frames carve nothing; the registry
    // still has the obstacle and carves when asked.
    EXPECT_EQ(GetNavMeshManagerPtr()->GetCrowdSystem(), nullptr);
    dtNavMesh& mesh = *GetNavMeshSettings()->GetNavMesh()->GetInternalNavMesh();
    ASSERT_EQ(mesh.getTileCount(), 1);
    CarvingRegistry& registry = *GetNavMeshManagerPtr()->GetCarvingRegistry();
    ASSERT_EQ(registry.GetRecordCount(), 1);
    EXPECT_TRUE(registry.Update());
    EXPECT_EQ(mesh.getTile(0)->header, nullptr);
    EXPECT_GT(mesh.getTile(1)->header->polyCount, 1);
    EXPECT_FALSE(registry.Update());

    Loaded<NavMeshObstacle>("Box").SetEnabled(false);
    EXPECT_TRUE(registry.Update());
    EXPECT_EQ(mesh.getTile(1)->header->polyCount, 1);
    EXPECT_EQ(mesh.getTile(0)->header, nullptr);
}

TEST_F(NavMeshCarvingFrameTest, AnAgentOnADynamicLinkKeepsItsTraversalWhenItsTileIsRebuilt)
{
    auto link = [](SampleData::FileBuilder& builder) {
        Nerra::GameObject* from = builder.MakeGameObject("LinkStart", nullptr);
        from->GetTransformPtr()->SetPosition(Vector3f(7.8f, 0, 5));
        Nerra::GameObject* to = builder.MakeGameObject("LinkEnd", nullptr);
        to->GetTransformPtr()->SetPosition(Vector3f(12.2f, 0, 5));
        Nerra::GameObject* gameObject = builder.MakeGameObject("Link", nullptr);
        auto* component = static_cast<OffMeshLink*>(builder.Make(ClassID::OffMeshLink));
        component->SetStart(from->GetTransformPtr());
        component->SetEnd(to->GetTransformPtr());
        gameObject->AttachComponentSilently(*component);
    };
    LoadLevel(kGap, { { "Walker", Vector3f(2, 0, 5) }, { "Stander", Vector3f(16, 0, 8) } }, true,
        All({ link, Obstacle("Box", Vector3f(16, 0.5f, 2), Vector3f(1, 1, 1), false) }));
    OffMeshLink& offMeshLink = Loaded<OffMeshLink>("Link");
    NavMeshObstacle& box = Loaded<NavMeshObstacle>("Box");
    NavMeshAgent& walker = Agent("Walker");
    NavMeshAgent& stander = Agent("Stander");
    ASSERT_TRUE(walker.SetDestination(Vector3f(18, 0, 5)));
    int i = 0;
    for (; i < 120 && CrowdAgentOf(walker).state != kCrowdAgentOffMesh; ++i)
        Frame(0.05);
    ASSERT_EQ(CrowdAgentOf(walker).state, kCrowdAgentOffMesh);
    const dtPolyRef before = walker.GetTraversalLinkRef();
    ASSERT_EQ(before, offMeshLink.GetConnectionRef());
    const dtPolyRef standerPoly = CrowdAgentOf(stander).corridor.GetFirstPoly();

    // Carving now rebuilds tile 1, where the link lands.
    box.SetCarving(true);
    Frame(0.05);
    ASSERT_FALSE(Baked(1));
    const dtPolyRef after = offMeshLink.GetConnectionRef();
    ASSERT_NE(after, 0u);
    EXPECT_NE(after, before);
    EXPECT_FALSE(Mesh().isValidPolyRef(before));
    EXPECT_EQ(walker.GetTraversalLinkRef(), after);
    // Re-attached: the other agent stands on a polygon of the rebuilt tile.
    EXPECT_FALSE(Mesh().isValidPolyRef(standerPoly));
    const dtPolyRef standing = CrowdAgentOf(stander).corridor.GetFirstPoly();
    EXPECT_TRUE(Mesh().isValidPolyRef(standing));
    float closest[3];
    bool over = false;
    const float* position = CrowdAgentOf(stander).position;
    Mesh().closestPointOnPoly(standing, position, closest, &over);
    EXPECT_TRUE(over);

    for (; i < 200 && DistanceXZ(TransformOf(walker).GetPosition(), 18, 5) >= 0.01f; ++i)
        Frame(0.05);
    EXPECT_LT(DistanceXZ(TransformOf(walker).GetPosition(), 18, 5), 0.01f);
}

// Off-mesh links loaded with a level and kept by player-loop frames: a dynamic link an agent walks over, its
// re-creation when an end moves past the radius, the cases that make none, and a baked link's cost and
// activation.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Navigation/OffMeshLink.h"
#include "Tests/Runtime/Navigation/Detour/BakedMesh.h"
#include "Tests/Runtime/Player/NavigationLevelTestSupport.h"

namespace
{
    using namespace PlayerTest;

    // Two floors the mesh does not join: x 0..8 and x 12..20.
    const char* const kGap =
        "grid 0 0 0 10 10\n"
        "agent 2 0.5 0.5\n"
        "tile 0 0\n"
        "poly 0  0 0 0  0 0 10  8 0 10  8 0 0\n"
        "tile 1 0\n"
        "poly 0  12 0 0  12 0 10  20 0 10  20 0 0\n";

    class OffMeshLinkFrameTest : public NavigationLevelTest
    {
    protected:
        // A game object "Link" with the component, and its two end objects.
        static std::function<void(SampleData::FileBuilder&)> Link(const Vector3f& start, const Vector3f& end,
            std::function<void(OffMeshLink&)> edit = nullptr)
        {
            return [=](SampleData::FileBuilder& builder) {
                Nerra::GameObject* from = builder.MakeGameObject("LinkStart", nullptr);
                from->GetTransformPtr()->SetPosition(start);
                Nerra::GameObject* to = builder.MakeGameObject("LinkEnd", nullptr);
                to->GetTransformPtr()->SetPosition(end);
                Nerra::GameObject* gameObject = builder.MakeGameObject("Link", nullptr);
                auto* link = static_cast<OffMeshLink*>(builder.Make(ClassID::OffMeshLink));
                link->SetStart(from->GetTransformPtr());
                link->SetEnd(to->GetTransformPtr());
                if (edit)
                    edit(*link);
                gameObject->AttachComponentSilently(*link);
            };
        }
        static dtNavMesh& Mesh() { return *const_cast<dtNavMesh*>(GetNavMeshManagerPtr()->GetInternalNavMesh()); }
        Transform& Named(const char* name) { return *FindGameObject(name)->GetTransformPtr(); }
    };
}

TEST_F(OffMeshLinkFrameTest, AnAgentWalksToADynamicLinkTraversesItAndArrivesOnTheFarFloor)
{
    LoadLevel(kGap, { { "Walker", Vector3f(2, 0, 5) } }, true, Link(Vector3f(7.8f, 0, 5), Vector3f(12.2f, 0, 5)));
    OffMeshLink& link = Loaded<OffMeshLink>("Link");
    ASSERT_NE(link.GetConnectionRef(), 0u);
    EXPECT_TRUE(dtNavMesh::isDynamicConnectionRef(link.GetConnectionRef()));
    EXPECT_EQ(Mesh().getDynamicConnectionOwner(link.GetConnectionRef()), uint32_t(link.GetInstanceID()));
    EXPECT_EQ(GetNavMeshManagerPtr()->GetOffMeshLinkCount(), 1);

    NavMeshAgent& agent = Agent("Walker");
    ASSERT_TRUE(agent.SetDestination(Vector3f(18, 0, 5)));
    std::vector<int> states;
    for (int i = 0; i < 120; ++i)
    {
        Frame(0.05);
        const int state = CrowdAgentOf(agent).state;
        if (states.empty() || states.back() != state)
            states.push_back(state);
        if (DistanceXZ(TransformOf(agent).GetPosition(), 18, 5) < 0.01f)
            break;
    }
    // Moving to the link, over it, then moving on.
    EXPECT_EQ(states, (std::vector<int>{ kCrowdAgentMoving, kCrowdAgentOffMesh, kCrowdAgentMoving }));
    EXPECT_LT(DistanceXZ(TransformOf(agent).GetPosition(), 18, 5), 0.01f);
}

TEST_F(OffMeshLinkFrameTest, AnEndMovedPastTheRadiusRecreatesTheConnectionInTheSameFrame)
{
    LoadLevel(kGap, {}, true, Link(Vector3f(7.5f, 0, 5), Vector3f(12.5f, 0, 5), [](OffMeshLink& l) {
        l.SetAutoUpdatePositions(true);
    }));
    OffMeshLink& link = Loaded<OffMeshLink>("Link");
    const dtPolyRef first = link.GetConnectionRef();
    ASSERT_NE(first, 0u);
    // Less than the radius 0.5: kept.
    Named("LinkEnd").SetPosition(Vector3f(12.5f, 0, 5.4f));
    Frame();
    EXPECT_EQ(link.GetConnectionRef(), first);
    // More: a new connection at the new end, the old one gone.
    Named("LinkEnd").SetPosition(Vector3f(12.5f, 0, 6.0f));
    Frame();
    const dtPolyRef second = link.GetConnectionRef();
    ASSERT_NE(second, 0u);
    EXPECT_NE(second, first);
    EXPECT_FALSE(Mesh().isValidPolyRef(first));
    EXPECT_FLOAT_EQ(Mesh().getOffMeshConnectionByRef(second)->pos[5], 6.0f);
    EXPECT_EQ(Mesh().getDynamicConnectionCount(), 1);

    // With time scale 0 links still follow their transforms.
    time->SetTimeScale(0);
    Named("LinkStart").SetPosition(Vector3f(7.5f, 0, 3));
    Frame();
    ASSERT_NE(link.GetConnectionRef(), second);
    EXPECT_FLOAT_EQ(Mesh().getOffMeshConnectionByRef(link.GetConnectionRef())->pos[2], 3.0f);
    time->SetTimeScale(1);

    // Disabled it takes its connection with it.
    link.SetEnabled(false);
    EXPECT_EQ(link.GetConnectionRef(), 0u);
    EXPECT_EQ(Mesh().getDynamicConnectionCount(), 0);
    EXPECT_EQ(GetNavMeshManagerPtr()->GetOffMeshLinkCount(), 0);
}

TEST_F(OffMeshLinkFrameTest, LayerOneAndAnInactiveObjectOutsidePlayKeepNoConnection)
{
    LoadLevel(kGap, {}, true, Link(Vector3f(7.5f, 0, 5), Vector3f(12.5f, 0, 5), [](OffMeshLink& l) {
        l.SetNavMeshLayer(1);
    }));
    OffMeshLink& link = Loaded<OffMeshLink>("Link");
    EXPECT_EQ(link.GetConnectionRef(), 0u);
    EXPECT_EQ(Mesh().getDynamicConnectionCount(), 0);
    // Registered all the same, and a later layer makes one.
    EXPECT_EQ(GetNavMeshManagerPtr()->GetOffMeshLinkCount(), 1);
    link.SetNavMeshLayer(0);
    link.UpdateConnection();
    ASSERT_NE(link.GetConnectionRef(), 0u);

    // Outside play every link is refreshed each frame: an inactive object's goes.
    SetIsWorldPlaying(false);
    link.GetGameObject().Deactivate();
    Frame();
    SetIsWorldPlaying(true);
    EXPECT_EQ(link.GetConnectionRef(), 0u);
    EXPECT_EQ(Mesh().getDynamicConnectionCount(), 0);
}

TEST_F(OffMeshLinkFrameTest, ABakedLinkTagsItsConnectionAndAppliesCostAndActivation)
{
    // The baked connection's reference, as the bake gives it: tile 0, the polygon after the floor.
    dtPolyRef baked = 0;
    {
        NavMeshBaker::Description description;
        std::string error;
        ASSERT_TRUE(NavMeshBaker::Parse(NerraTest::kLinkedGapMesh, description, error)) << error;
        std::vector<uint8_t> container;
        ASSERT_TRUE(NavMeshBaker::BakeContainer(description, container, error)) << error;
        dtNavMesh* mesh = dtAllocNavMesh();
        ASSERT_TRUE(dtStatusSucceed(mesh->init(container.data(), container.size())));
        baked = mesh->getPolyRefBase(mesh->getTile(0)) | dtPolyRef(mesh->getTile(0)->header->offMeshBase);
        dtFreeNavMesh(mesh);
    }
    LoadLevel(NerraTest::kLinkedGapMesh, { { "Walker", Vector3f(2, 0, 5) } }, true,
        Link(Vector3f(7, 0, 5), Vector3f(13, 0, 5), [&](OffMeshLink& l) {
            l.SetBakedRef(baked);
            l.SetCostOverride(5);
        }));
    OffMeshLink& link = Loaded<OffMeshLink>("Link");
    EXPECT_FALSE(link.IsDynamic());
    EXPECT_EQ(link.GetConnectionRef(), 0u);
    const dtOffMeshConnection* con = Mesh().getOffMeshConnectionByRef(baked);
    ASSERT_NE(con, nullptr);
    EXPECT_EQ(con->userId, uint32_t(link.GetInstanceID()));
    EXPECT_FLOAT_EQ(con->cost, 5.0f);
    EXPECT_EQ(Mesh().getStaticOffMeshConnectionIndex(baked), 0);

    // A path over it; a new cost changes the counter and makes the corridor stale.
    NavMeshAgent& agent = Agent("Walker");
    ASSERT_TRUE(agent.SetDestination(Vector3f(18, 0, 5)));
    Frame();
    Frame();
    ASSERT_FALSE(agent.IsPathStale());
    const uint32_t counter = Mesh().getChangeCounter();
    link.SetCostOverride(2);
    EXPECT_NE(Mesh().getChangeCounter(), counter);
    EXPECT_FLOAT_EQ(con->cost, 2.0f);
    EXPECT_TRUE(agent.IsPathStale());

    // Disabling the component leaves the connection as m_Activated says.
    const dtMeshTile* tile;
    const dtPoly* poly;
    ASSERT_EQ(Mesh().getTileAndPolyByRef(baked, &tile, &poly), DT_SUCCESS);
    link.SetEnabled(false);
    EXPECT_NE(poly->flags, 0u);
    link.SetEnabled(true);
    link.SetActivated(false);
    EXPECT_EQ(poly->flags, 0u);
    link.SetEnabled(false);
    EXPECT_EQ(poly->flags, 0u);
}

TEST_F(OffMeshLinkFrameTest, AfterABakedLinkTheAgentWalksOnFromItsEnd)
{
    // The crossing leaves the corridor on the link polygon; the walk goes on from the far floor.
    LoadLevel(NerraTest::kLinkedGapMesh, { { "Walker", Vector3f(2, 0, 5) } });
    NavMeshAgent& agent = Agent("Walker");
    ASSERT_TRUE(agent.SetDestination(Vector3f(18, 0, 5)));
    bool crossed = false;
    for (int i = 0; i < 120 && DistanceXZ(TransformOf(agent).GetPosition(), 18, 5) >= 0.01f; ++i)
    {
        Frame(0.05);
        crossed = crossed || CrowdAgentOf(agent).state == kCrowdAgentOffMesh;
    }
    EXPECT_TRUE(crossed);
    EXPECT_LT(DistanceXZ(TransformOf(agent).GetPosition(), 18, 5), 0.01f);
    EXPECT_EQ(CrowdAgentOf(agent).corridor.GetPathCount(), 1);
}

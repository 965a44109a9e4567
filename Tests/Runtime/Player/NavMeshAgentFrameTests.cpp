// Navigation agents on levels written with a baked mesh and their settings, loaded as the player loads a
// level and moved by real player-loop frames: the crowd from the loop's hook, the transform write-back and
// its one notification, turning, stopping, re-planning, the joins that fail and the level's unload.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Tests/Runtime/Player/NavigationLevelTestSupport.h"

namespace
{
    using namespace PlayerTest;

    class NavMeshAgentFrameTest : public NavigationLevelTest
    {
    };
}

TEST_F(NavMeshAgentFrameTest, AnAgentWalksTheCorridorAroundItsCornerToTheDestination)
{
    LoadLevel(kCorridor, { { "Walker", Vector3f(1, 0.5f, 1), [](NavMeshAgent& a) { a.SetBaseOffset(0.5f); } } });
    NavMeshAgent& agent = Agent("Walker");
    ASSERT_NE(agent.GetCrowdHandle(), -1);
    ASSERT_EQ(GetNavMeshManagerPtr()->GetAgentCount(), 1);
    Transform& transform = TransformOf(agent);
    // A second component of the object, which sees the agent's moves.
    PlayerTest::AddRecorder(agent.GetGameObject());
    PlayerTest::RecordTransformChanges() = true;

    ASSERT_TRUE(agent.SetDestination(Vector3f(7, 0, 7)));
    EXPECT_EQ(agent.GetStateFlags() & NavMeshAgent::kDestinationRequested, NavMeshAgent::kDestinationRequested);

    bool cornersSeen = false;
    float nearestToCorner = INFINITY;
    int frames = 0;
    for (; frames < 100; ++frames)
    {
        PlayerTest::ReceivedMessages().clear();
        const Vector3f before = transform.GetPosition();
        Frame();
        const CrowdAgent& crowd = CrowdAgentOf(agent);
        // The transform follows the crowd position, its origin m_BaseOffset above the feet.
        const Vector3f now = transform.GetPosition();
        EXPECT_NEAR(now.x, crowd.position[0], 1e-5f);
        EXPECT_NEAR(now.y, crowd.position[1] + 0.5f, 1e-5f);
        EXPECT_NEAR(now.z, crowd.position[2], 1e-5f);
        // Inside the L.
        EXPECT_TRUE((now.x >= -1e-3f && now.x <= 8.001f && now.z >= -1e-3f && now.z <= 2.001f) ||
                    (now.x >= 5.999f && now.x <= 8.001f && now.z >= -1e-3f && now.z <= 8.001f))
            << now.x << ", " << now.z;
        // The string-pulled corners: the inner corner of the L, then the destination.
        if (!cornersSeen && crowd.cornerCount == 2)
        {
            cornersSeen = true;
            EXPECT_NEAR(crowd.cornerVerts[0], 6.0f, 1e-4f);
            EXPECT_NEAR(crowd.cornerVerts[2], 2.0f, 1e-4f);
            EXPECT_NEAR(crowd.cornerVerts[3], 7.0f, 1e-4f);
            EXPECT_NEAR(crowd.cornerVerts[5], 7.0f, 1e-4f);
            EXPECT_EQ(crowd.cornerFlags[1] & DT_STRAIGHTPATH_END, DT_STRAIGHTPATH_END);
        }
        nearestToCorner = std::fmin(nearestToCorner, DistanceXZ(now, 6, 2));
        // One notification per move, position and rotation, seen by the recorder; the agent ignores it, so
        // its heading is kept.
        const std::vector<PlayerTest::Received> changes = PlayerTest::MessagesNamed("OnTransformChanged");
        if (now.x != before.x || now.z != before.z)
        {
            ASSERT_EQ(changes.size(), 1u) << frames;
            EXPECT_EQ(changes[0].value, 3);
            EXPECT_FALSE(std::isinf(agent.GetCachedYaw()));
        }
        if (DistanceXZ(now, 7, 7) < 0.01f && crowd.velocity[0] == 0 && crowd.velocity[2] == 0)
            break;
    }
    EXPECT_TRUE(cornersSeen);
    EXPECT_LT(frames, 100);
    // It cut the corner closely rather than wandering wide of it.
    EXPECT_LT(nearestToCorner, 0.75f);
    EXPECT_NEAR(transform.GetPosition().x, 7.0f, 0.01f);
    EXPECT_NEAR(transform.GetPosition().z, 7.0f, 0.01f);
    // Heading +z at the end, upright.
    const Quaternionf rotation = transform.GetRotation();
    EXPECT_NEAR(rotation.x, 0.0f, 1e-6f);
    EXPECT_NEAR(rotation.z, 0.0f, 1e-6f);
    // Heading between the last leg (atan2(1, 5)) and +z.
    EXPECT_GE(agent.GetCachedYaw(), 0.0f);
    EXPECT_LE(agent.GetCachedYaw(), 0.2f);

    // A script moving the transform moves the crowd agent to the feet at once.
    transform.SetPosition(Vector3f(7, 0.5f, 5));
    EXPECT_NEAR(CrowdAgentOf(agent).position[0], 7.0f, 1e-4f);
    EXPECT_NEAR(CrowdAgentOf(agent).position[2], 5.0f, 1e-4f);
}

TEST_F(NavMeshAgentFrameTest, TheFirstTurnTowardMinusXIsCappedByTheAngularSpeed)
{
    LoadLevel(kCorridor, { { "Westward", Vector3f(5, 0, 1), [](NavMeshAgent& a) { a.SetObstacleAvoidanceType(0); } } });
    NavMeshAgent& agent = Agent("Westward");
    ASSERT_TRUE(agent.SetDestination(Vector3f(0.5f, 0, 1)));
    float yaw = 0;
    for (int i = 0; i < 5 && yaw == 0; ++i)
    {
        Frame(0.1);
        const Quaternionf rotation = TransformOf(agent).GetRotation();
        yaw = 2.0f * std::atan2(rotation.y, rotation.w);
    }
    // delta -pi/2, rate min(pi/2 (v + 1), 120 degrees a second), 0.1 s.
    EXPECT_NEAR(yaw, -0.2094395f, 1e-4f);
    EXPECT_NEAR(agent.GetCachedYaw(), -0.2094395f, 1e-4f);
}

TEST_F(NavMeshAgentFrameTest, StoppingDistanceStopsTheCrowdAgentWhileThePathLastsAndAResetResumesIt)
{
    // At 2 m/s the braking distance (v^2 / 2a = 0.25) is well inside the stopping distance; without avoidance
    // and auto braking the stopped agent's wanted velocity is 0.
    LoadLevel(kCorridor, { { "Stopper", Vector3f(0.5f, 0, 1), [](NavMeshAgent& a) {
                               a.SetStoppingDistance(1);
                               a.SetSpeed(2);
                               a.SetObstacleAvoidanceType(0);
                               a.SetAutoBraking(false);
                           } } });
    NavMeshAgent& agent = Agent("Stopper");
    ASSERT_TRUE(agent.SetDestination(Vector3f(5, 0, 1)));
    bool stopped = false;
    float speedAtStop = 0;
    float previousSpeed = 0;
    for (int i = 0; i < 60; ++i)
    {
        Frame(0.05);
        const CrowdAgent& crowd = CrowdAgentOf(agent);
        const float speed = std::hypot(crowd.velocity[0], crowd.velocity[2]);
        if (!stopped && crowd.stopped)
        {
            stopped = true;
            speedAtStop = speed;
            EXPECT_LT(agent.GetRemainingDistance(), 1.0f);
            EXPECT_NE(agent.GetStateFlags() & NavMeshAgent::kWithinStoppingDistance, 0);
        }
        else if (stopped)
        {
            // Decelerating at m_Acceleration until it rests, and it stays stopped.
            EXPECT_TRUE(crowd.stopped);
            EXPECT_NEAR(speed, std::fmax(previousSpeed - 8.0f * 0.05f, 0.0f), 1e-3f);
        }
        previousSpeed = speed;
    }
    ASSERT_TRUE(stopped);
    EXPECT_GT(speedAtStop, 0.0f);
    // At rest, less than 1 short of the destination, the path still there.
    EXPECT_NEAR(previousSpeed, 0.0f, 1e-4f);
    const float rest = agent.GetRemainingDistance();
    EXPECT_GT(rest, 0.0f);
    EXPECT_LT(rest, 1.0f);
    EXPECT_TRUE(agent.HasPath());

    // The path reset: no path, so the agent is resumed.
    Crowd().ResetMoveTarget(agent.GetCrowdHandle());
    Frame(0.05);
    EXPECT_FALSE(CrowdAgentOf(agent).stopped);
    EXPECT_EQ(agent.GetStateFlags() & NavMeshAgent::kWithinStoppingDistance, 0);
}

TEST_F(NavMeshAgentFrameTest, TimeScaleZeroMovesNothing)
{
    LoadLevel(kCorridor, { { "Walker", Vector3f(1, 0, 1) } });
    NavMeshAgent& agent = Agent("Walker");
    ASSERT_TRUE(agent.SetDestination(Vector3f(5, 0, 1)));
    time->SetTimeScale(0);
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_EQ(TransformOf(agent).GetPosition().x, 1.0f);
    EXPECT_EQ(CrowdAgentOf(agent).position[0], 1.0f);
    // The request still waits for the crowd.
    EXPECT_EQ(Crowd().GetMoveRequestCount(), 1);
    time->SetTimeScale(1);
    Frame();
    Frame();
    EXPECT_GT(TransformOf(agent).GetPosition().x, 1.0f);
}

TEST_F(NavMeshAgentFrameTest, ASecondDestinationOnTheSamePolygonAdjustsAndOnAnotherRequestsAPath)
{
    LoadLevel(kCorridor, { { "Walker", Vector3f(1, 0, 1) } });
    NavMeshAgent& agent = Agent("Walker");
    ASSERT_TRUE(agent.SetDestination(Vector3f(7, 0, 7)));
    for (int i = 0; i < 3; ++i)
        Frame();
    ASSERT_EQ(Crowd().GetMoveRequestCount(), 0);
    const dtPolyRef target = agent.GetTargetPolygon();

    ASSERT_TRUE(agent.SetDestination(Vector3f(7, 0, 6)));
    ASSERT_EQ(Crowd().GetMoveRequestCount(), 1);
    EXPECT_EQ(Crowd().GetMoveRequest(0)->state, kCrowdRequestAdjust);
    EXPECT_EQ(agent.GetTargetPolygon(), target);
    Frame();
    ASSERT_EQ(Crowd().GetMoveRequestCount(), 0);

    ASSERT_TRUE(agent.SetDestination(Vector3f(3, 0, 1)));
    ASSERT_EQ(Crowd().GetMoveRequestCount(), 1);
    EXPECT_EQ(Crowd().GetMoveRequest(0)->state, kCrowdRequestRequesting);
    EXPECT_NE(agent.GetTargetPolygon(), target);

    // A destination far from every polygon is refused but remembered.
    EXPECT_FALSE(agent.SetDestination(Vector3f(40, 0, 40)));
    EXPECT_EQ(agent.GetRequestedDestination().x, 40.0f);
}

TEST_F(NavMeshAgentFrameTest, JoinsThatFailWarnAndLeaveTheHandleEmpty)
{
    LoadLevel(kCorridor, { { "OffMesh", Vector3f(30, 0, 30) } });
    NavMeshAgent& agent = Agent("OffMesh");
    EXPECT_EQ(agent.GetCrowdHandle(), -1);
    EXPECT_TRUE(Logged(LogType_Warning, "Failed to create agent because it is not close enough to the NavMesh"));
    EXPECT_NE(agent.GetManagerHandle(), -1);
    {
        NerraTest::LogCapture capture;
        EXPECT_FALSE(agent.SetDestination(Vector3f(1, 0, 1)));
        EXPECT_TRUE(capture.Has(LogType_Error,
            "\"SetDestination\" can only be called on an active agent that has been placed on a NavMesh."));
        EXPECT_TRUE(std::isinf(agent.GetRemainingDistance()));
        EXPECT_TRUE(capture.Has(LogType_Error,
            "\"GetRemainingDistance\" can only be called on an active agent that has been placed on a NavMesh."));
    }
    Frame();
    level.Unload();
    log.clear();

    LoadLevel(nullptr, { { "NoMesh", Vector3f(1, 0, 1) } });
    EXPECT_EQ(Agent("NoMesh").GetCrowdHandle(), -1);
    EXPECT_TRUE(Logged(LogType_Warning, "Failed to create agent because there is no valid NavMesh"));
    EXPECT_EQ(GetNavMeshManagerPtr()->GetCrowdSystem(), nullptr);
    Frame();
    level.Unload();
    log.clear();

    // A level without settings gets them made from code, without a mesh.
    LoadLevel(kCorridor, { { "NoSettings", Vector3f(1, 0, 1) } }, false);
    ASSERT_NE(GetNavMeshSettings(), nullptr);
    EXPECT_EQ(GetNavMeshSettings()->GetInternalNavMesh(), nullptr);
    EXPECT_TRUE(Logged(LogType_Warning, "Failed to create agent because there is no valid NavMesh"));
}

TEST_F(NavMeshAgentFrameTest, DestroyingTheSettingsUnloadsTheCrowdAndEveryHandleBecomesEmpty)
{
    LoadLevel(kCorridor, { { "A", Vector3f(1, 0, 1) }, { "B", Vector3f(3, 0, 1) } });
    ASSERT_NE(GetNavMeshManagerPtr()->GetCrowdSystem(), nullptr);
    ASSERT_NE(Agent("A").GetCrowdHandle(), -1);
    ASSERT_NE(Agent("B").GetCrowdHandle(), -1);
    NavMeshSettings* settings = GetNavMeshSettings();
    ASSERT_NE(settings, nullptr);
    EXPECT_NE(settings->GetInternalNavMesh(), nullptr);
    EXPECT_EQ(GetNavMeshManagerPtr()->GetInternalNavMesh(), settings->GetInternalNavMesh());
    DestroyObjectChecked(settings);
    EXPECT_EQ(GetNavMeshManagerPtr()->GetCrowdSystem(), nullptr);
    EXPECT_EQ(Agent("A").GetCrowdHandle(), -1);
    EXPECT_EQ(Agent("B").GetCrowdHandle(), -1);
    EXPECT_EQ(Agent("A").GetTargetPolygon(), dtPolyRef(-1));
    // Still registered; the frame has no crowd to run.
    EXPECT_EQ(GetNavMeshManagerPtr()->GetAgentCount(), 2);
    Frame();
    level.Unload();
    EXPECT_EQ(GetNavMeshManagerPtr()->GetAgentCount(), 0);
}

TEST_F(NavMeshAgentFrameTest, TheParameterBlockFollowsScaleAndClampedSettings)
{
    LoadLevel(kFloor, {
        { "Scaled", Vector3f(5, 0, 5), nullptr, Vector3f(2, 1, 3) },
        { "Urgent", Vector3f(10, 0, 5), [](NavMeshAgent& a) { a.SetAvoidancePriority(120); } },
        { "Lazy", Vector3f(15, 0, 5), [](NavMeshAgent& a) {
              a.SetAvoidancePriority(-5);
              a.SetAutoBraking(false);
              a.SetObstacleAvoidanceType(0);
          } },
    });
    NavMeshAgent& scaled = Agent("Scaled");
    EXPECT_FLOAT_EQ(CrowdAgentOf(scaled).radius, 1.5f);
    EXPECT_FLOAT_EQ(CrowdAgentOf(scaled).height, 2.0f);
    EXPECT_EQ(CrowdAgentOf(scaled).updateFlags, kCrowdObstacleAvoidance | kCrowdAutoTraverseOffMeshLink | kCrowdAutoBraking);
    EXPECT_EQ(CrowdAgentOf(scaled).avoidanceQuality, 4);
    NavMeshAgent& urgent = Agent("Urgent");
    EXPECT_EQ(urgent.GetAvoidancePriority(), 99);
    EXPECT_EQ(CrowdAgentOf(urgent).priority, 0);
    // A damaged speed is no speed.
    urgent.SetSpeed(NAN);
    EXPECT_EQ(urgent.GetSpeed(), 0.0f);
    EXPECT_EQ(CrowdAgentOf(urgent).maxSpeed, 0.0f);
    urgent.SetSpeed(2e15f);
    EXPECT_EQ(CrowdAgentOf(urgent).maxSpeed, 1e15f);
    NavMeshAgent& lazy = Agent("Lazy");
    EXPECT_EQ(lazy.GetAvoidancePriority(), 0);
    EXPECT_EQ(CrowdAgentOf(lazy).priority, 99);
    EXPECT_EQ(CrowdAgentOf(lazy).updateFlags, kCrowdAutoTraverseOffMeshLink);

    // A scale change reaches the crowd through the transform's notification; a scale of 0 floors.
    TransformOf(scaled).SetLocalScale(Vector3f(0, 0, 0));
    EXPECT_FLOAT_EQ(CrowdAgentOf(scaled).radius, 1e-5f);
    EXPECT_FLOAT_EQ(CrowdAgentOf(scaled).height, 1e-5f);
    // The avoidance sets the manager filled: 1 to 4 differ only in their sampling.
    struct Sampling
    {
        int divisions, rings, depth;
    };
    const Sampling expected[4] = { { 5, 2, 1 }, { 5, 2, 2 }, { 7, 2, 3 }, { 7, 3, 3 } };
    const AvoidanceParams& base = *Crowd().GetAvoidanceParams(0);
    for (int i = 0; i < 4; ++i)
    {
        const AvoidanceParams& set = *Crowd().GetAvoidanceParams(i + 1);
        EXPECT_EQ(set.adaptiveDivisions, expected[i].divisions) << i;
        EXPECT_EQ(set.adaptiveRings, expected[i].rings) << i;
        EXPECT_EQ(set.adaptiveDepth, expected[i].depth) << i;
        EXPECT_EQ(set.horizonTime, base.horizonTime);
        EXPECT_EQ(set.velocityBias, base.velocityBias);
    }
    // The query box from the mesh's agent radius times 10.
    EXPECT_FLOAT_EQ(Crowd().GetQueryExtents()[0], 10.0f);
    EXPECT_FLOAT_EQ(Crowd().GetQueryExtents()[1], 7.5f);
}

TEST_F(NavMeshAgentFrameTest, UnregisteringTheFirstOfThreeMovesTheThirdIntoSlotZero)
{
    LoadLevel(kFloor, { { "First", Vector3f(5, 0, 5) }, { "Second", Vector3f(10, 0, 5) }, { "Third", Vector3f(15, 0, 5) } });
    NavMeshManager& manager = *GetNavMeshManagerPtr();
    ASSERT_EQ(manager.GetAgentCount(), 3);
    NavMeshAgent& first = Agent("First");
    NavMeshAgent& third = Agent("Third");
    const int firstSlot = first.GetManagerHandle();
    const int thirdSlot = third.GetManagerHandle();
    ASSERT_EQ(manager.GetAgent(firstSlot), &first);
    // Loaded in instance-id order: First took slot 0 and Third slot 2.
    ASSERT_EQ(firstSlot, 0);
    ASSERT_EQ(thirdSlot, 2);
    first.SetEnabled(false);
    EXPECT_EQ(first.GetManagerHandle(), -1);
    EXPECT_EQ(first.GetCrowdHandle(), -1);
    EXPECT_EQ(manager.GetAgentCount(), 2);
    EXPECT_EQ(manager.GetAgent(0), &third);
    EXPECT_EQ(third.GetManagerHandle(), 0);
    // Enabled again it joins at the end and the crowd again.
    first.SetEnabled(true);
    EXPECT_EQ(first.GetManagerHandle(), 2);
    EXPECT_NE(first.GetCrowdHandle(), -1);
}

TEST_F(NavMeshAgentFrameTest, TwoHundredAgentsRunInFourSlicesOnThreeWorkers)
{
    const bool hadScheduler = GetJobScheduler() != nullptr;
    DestroyJobScheduler();
    CreateJobScheduler(3);
    std::vector<AgentSpec> agents;
    for (int i = 0; i < 200; ++i)
        agents.push_back({ "Agent" + std::to_string(i), Vector3f(1.0f + 2.0f * float(i % 20), 0, 1.0f + 2.0f * float(i / 20)) });
    LoadLevel(kFloor, agents);
    EXPECT_EQ(CrowdManager::GetLastSliceCount(), 4);
    ASSERT_EQ(Crowd().GetActiveAgentCount(), 200);
    for (int i = 0; i < 200; i += 7)
        Agent(agents[size_t(i)].name.c_str()).SetDestination(Vector3f(39 - agents[size_t(i)].position.x, 0, 20));
    const Vector3f start = TransformOf(Agent("Agent0")).GetPosition();
    Frame();
    EXPECT_EQ(CrowdManager::GetLastSliceCount(), 4);
    Frame();
    EXPECT_EQ(CrowdManager::GetLastSliceCount(), 4);
    EXPECT_NE(TransformOf(Agent("Agent0")).GetPosition().x, start.x);
    DestroyJobScheduler();
    if (hadScheduler)
        CreateJobScheduler();
}

TEST_F(NavMeshAgentFrameTest, OutsidePlayAnEnabledAgentJoinsNothingAndLogsNothing)
{
    LoadLevel(kFloor, { { "Idle", Vector3f(5, 0, 5) } });
    NavMeshAgent& agent = Agent("Idle");
    ASSERT_NE(agent.GetCrowdHandle(), -1);
    agent.SetEnabled(false);
    SetIsWorldPlaying(false);
    {
        NerraTest::LogCapture capture;
        agent.SetEnabled(true);
        EXPECT_TRUE(capture.Messages().empty());
    }
    SetIsWorldPlaying(true);
    EXPECT_EQ(agent.GetCrowdHandle(), -1);
    EXPECT_NE(agent.GetManagerHandle(), -1);
    // Attached at the next attach, here a re-enable in play.
    agent.SetEnabled(false);
    agent.SetEnabled(true);
    EXPECT_NE(agent.GetCrowdHandle(), -1);
}

TEST_F(NavMeshAgentFrameTest, APartialStalePathIsPlannedAgainOnlyWithinTheRadiusOfItsEnd)
{
    // The corridor and an island the mesh does not join: a path toward the island ends at x 8.
    const std::string mesh = std::string(kCorridor) + "tile 1 0\npoly 0  12 0 0  12 0 2  14 0 2  14 0 0\n";
    LoadLevel(mesh.c_str(), { { "Walker", Vector3f(1, 0, 1) } });
    NavMeshAgent& agent = Agent("Walker");
    ASSERT_TRUE(agent.SetDestination(Vector3f(13, 0, 1)));
    Frame();
    Frame();
    ASSERT_EQ(Crowd().GetMoveRequestCount(), 0);
    ASSERT_TRUE(agent.IsPathValid());
    ASSERT_TRUE(agent.IsPathPartial());
    ASSERT_FALSE(agent.IsPathStale());
    // The mesh changes: the path is stale.
    NavMesh* asset = static_cast<NavMesh*>(Object::FindLoadedObject(GetNavMeshSettings()->GetNavMeshInstanceID()));
    ASSERT_NE(asset, nullptr);
    asset->GetInternalNavMesh()->incrementChangeCounter();
    ASSERT_TRUE(agent.IsPathStale());
    bool replanned = false;
    for (int i = 0; i < 60 && !replanned; ++i)
    {
        Frame();
        const float remaining = agent.GetRemainingDistance();
        replanned = Crowd().GetMoveRequestCount() == 1;
        if (replanned)
        {
            EXPECT_LE(remaining, 0.5f);
            EXPECT_EQ(Crowd().GetMoveRequest(0)->state, kCrowdRequestRequesting);
        }
        else
            EXPECT_GT(remaining, 0.5f) << i;
    }
    EXPECT_TRUE(replanned);
}

TEST_F(NavMeshAgentFrameTest, ADamagedMeshIsRefusedAndAnAgentOnAMeshDamagedInMemoryLetsTheFramesRun)
{
    // The inner corner of the L (its third vertex) at z = -inf in the level's file.
    const size_t cornerZ = 40 + 8 + 104 + 2 * 12 + 8;
    LoadLevel(kCorridor, { { "Walker", Vector3f(1, 0, 1) } }, true, nullptr, [&](NavMesh& mesh) {
        std::vector<uint8_t> bytes(mesh.GetMeshData(), mesh.GetMeshData() + mesh.GetMeshDataSize());
        ASSERT_GT(bytes.size(), cornerZ + 4);
        NerraTest::Poke<float>(bytes, cornerZ, -INFINITY);
        mesh.SetData(bytes.data(), bytes.size());
    });
    EXPECT_TRUE(Logged(LogType_Error, "Creating NavMesh failed"));
    EXPECT_EQ(GetNavMeshSettings()->GetInternalNavMesh(), nullptr);
    EXPECT_EQ(Agent("Walker").GetCrowdHandle(), -1);
    EXPECT_TRUE(Logged(LogType_Warning, "Failed to create agent because there is no valid NavMesh"));
    for (int i = 0; i < 10; ++i)
        Frame();
    level.Unload();
    log.clear();

    // The same corner damaged after the load, while the agent walks toward it: every frame still ends.
    LoadLevel(kCorridor, { { "Walker", Vector3f(1, 0, 1) } });
    NavMeshAgent& agent = Agent("Walker");
    ASSERT_NE(agent.GetCrowdHandle(), -1);
    ASSERT_TRUE(agent.SetDestination(Vector3f(7, 0, 7)));
    Frame();
    const dtMeshTile* tile = GetNavMeshSettings()->GetInternalNavMesh()->getTile(0);
    ASSERT_NE(tile, nullptr);
    const_cast<float*>(tile->verts)[2 * 3 + 2] = -INFINITY;
    for (int i = 0; i < 40; ++i)
        Frame();
    // It stays on the floor: no position taken from the damaged corner.
    const Vector3f at = TransformOf(agent).GetPosition();
    EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z)) << at.x << ", " << at.z;
}

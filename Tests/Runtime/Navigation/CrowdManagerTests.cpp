/*
 * Runs a CrowdManager on small baked navigation meshes and checks the agents' positions,
 * velocities, corridors and states after a set number of updates. The tests share one pattern: a
 * Crowd bakes a mesh and binds a manager to it, Add places agents, Request gives them a target,
 * and Update advances path searches and movement together. Agents are read back through pointers
 * into the manager. Expected numbers follow from the shared parameters: radius 0.5, top speed 3.5,
 * acceleration 8. Job scheduler and per-job queries are process-wide, so the tests that touch them
 * restore or rebind them.
 */
#include "Runtime/Navigation/CrowdManager.h"
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Threads/Jobs/JobScheduler.h"
#include "Tests/Runtime/Allocator/AllocatorFakes.h"
#include "Tests/Runtime/Navigation/Detour/BakedMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using NerraTest::BakedMesh;

namespace
{
    // One open 40 x 20 floor of 2 x 2 quads in two tiles.
    NavMeshBaker::Description Floor()
    {
        NavMeshBaker::Description d;
        d.tileWidth = 20;
        d.tileHeight = 20;
        // Tile 0 covers x from 0 to 20 and tile 1 from 20 to 40, so a path from x = 2 to x = 30
        // has to cross the tile border.
        for (int t = 0; t < 2; ++t)
        {
            NavMeshBaker::Tile tile;
            tile.x = t;
            NavMeshBaker::AddQuadGrid(tile, t * 20, 0, t * 20 + 20, 20, 2);
            d.tiles.push_back(tile);
        }
        return d;
    }

    // Being text, this selects the other Crowd constructor, the one that takes a const char*
    // instead of a description.
    const char* const kLinkedGap = NerraTest::kLinkedGapMesh;

    CrowdAgentParams Params(unsigned char flags = kCrowdObstacleAvoidance | kCrowdAutoTraverseOffMeshLink,
                            int priority = 50)
    {
        // The braces value-initialise the struct, so a member not assigned below does not start
        // with a random value.
        CrowdAgentParams p{};
        p.radius = 0.5f;
        p.height = 2.0f;
        p.maxAcceleration = 8.0f;
        p.maxSpeed = 3.5f;
        p.priority = priority;
        p.updateFlags = flags;
        p.avoidanceQuality = 0;
        p.layerMask = 0xffffffffu;
        return p;
    }

    struct Crowd
    {
        explicit Crowd(const NavMeshBaker::Description& description, int capacity = 4) : baked(description)
        {
            Setup(capacity);
        }
        explicit Crowd(const char* text, int capacity = 4) : baked(text) { Setup(capacity); }
        void Setup(int capacity)
        {
            // The second argument limits the search iterations of one update; the maze test counts
            // on 100 when it waits four updates for its corners.
            EXPECT_TRUE(crowd.Init(capacity, 100));
            // The radius passed is 5, ten times that of an agent. The first test expects it to
            // give search extents of 10 sideways and 7.5 in height.
            EXPECT_TRUE(crowd.SetNavMesh(baked.mesh, 0.5f * 10));
        }

        int Add(float x, float y, float z, const CrowdAgentParams& params = Params())
        {
            const float p[3] = {x, y, z};
            int handle = -1;
            // An ASSERT cannot be used in a function that returns a value, so a refused add is
            // recorded as a failure and the handle still goes back to the caller.
            EXPECT_TRUE(crowd.AddAgent(handle, p, params)) << x << " " << y << " " << z;
            return handle;
        }

        // The target polygon is looked up at height 0 and the target itself lies at height 0, so
        // this suits only meshes whose floor is there.
        bool Request(int handle, float x, float z)
        {
            const float p[3] = {x, 0, z};
            return crowd.RequestMoveTarget(handle, baked.PolyAt(x, 0, z), p);
        }

        // The mesh is declared before the manager: members are destroyed in reverse order, so the
        // manager goes first, while the mesh it was bound to still exists.
        BakedMesh baked;
        CrowdManager crowd;
    };

    // The process-wide scheduler with 3 workers for the test's scope.
    struct ThreeWorkers
    {
        ThreeWorkers()
        {
            // The scheduler is process-wide, so the existing one has to go before one with a
            // chosen worker count can take its place.
            DestroyJobScheduler();
            CreateJobScheduler(3);
        }
        ~ThreeWorkers()
        {
            DestroyJobScheduler();
            // Puts back a scheduler with the default worker count for the tests that run
            // afterwards.
            CreateJobScheduler();
        }
    };
}

TEST(CrowdManager, TablesGrowByDoublingAndAddsNeedAPolygonWithinTheExtents)
{
    Crowd c(Floor());
    EXPECT_EQ(c.crowd.GetAgentCapacity(), 4);
    EXPECT_EQ(c.crowd.GetQueryExtents()[0], 10.0f);
    EXPECT_EQ(c.crowd.GetQueryExtents()[1], 7.5f);
    // 8 above the floor is out of reach of the 7.5 search box: no agent, no capacity lost.
    const float high[3] = {5, 8, 5};
    // Starts at a value other than -1, so the check below proves that the refused add writes the
    // handle.
    int handle = 7;
    EXPECT_FALSE(c.crowd.AddAgent(handle, high, Params()));
    EXPECT_EQ(handle, -1);
    // 7 above is placed on the floor.
    const int first = c.Add(5, 7, 5);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(c.crowd.GetAgent(first)->position[1], 0.0f);
    // Agent i stands at x = 5 + i, so agent 2 is at 7, which the checks after the growth rely on.
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(c.Add(5 + float(i), 0, 5), i);
    // Four agents fill the table exactly without growing it; the fifth, with handle 4, doubles it
    // to 8.
    EXPECT_EQ(c.crowd.GetAgentCapacity(), 4);
    EXPECT_EQ(c.Add(10, 0, 5), 4);
    EXPECT_EQ(c.crowd.GetAgentCapacity(), 8);
    // The agents kept their state through the growth.
    EXPECT_EQ(c.crowd.GetAgent(2)->position[0], 7.0f);
    // The position alone would not show that the corridor, with its path, also came through the
    // growth.
    EXPECT_EQ(c.crowd.GetAgent(2)->corridor.GetFirstPoly(), c.baked.PolyAt(7, 0, 5));
    // Removed slots are taken again first.
    int two = 2;
    // RemoveAgent takes the handle by reference and overwrites it with -1, so a variable is needed
    // here.
    c.crowd.RemoveAgent(two);
    EXPECT_EQ(two, -1);
    // Without reuse of the freed slot the new handle would be 5.
    EXPECT_EQ(c.Add(12, 0, 5), 2);
    // Obstacles grow the same way.
    int o = -1;
    // The variable is overwritten by each add and ends at 4, the fifth handle; that fifth obstacle
    // takes the capacity from 4 to 8.
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(c.crowd.AddObstacle(o));
    EXPECT_EQ(o, 4);
    EXPECT_EQ(c.crowd.GetObstacleCapacity(), 8);
}

TEST(CrowdManager, RequestsAreOnePerAgentAndNothingMovesWithoutAgents)
{
    Crowd c(Floor());
    const int a = c.Add(2, 0, 2);
    EXPECT_TRUE(c.Request(a, 30, 10));
    EXPECT_TRUE(c.Request(a, 35, 15));
    // The second request overwrites the first in place: one entry remains, with x = 35 instead of
    // 30.
    ASSERT_EQ(c.crowd.GetMoveRequestCount(), 1);
    EXPECT_EQ(c.crowd.GetMoveRequest(0)->targetPos[0], 35.0f);
    EXPECT_EQ(c.crowd.GetAgent(a)->state, kCrowdAgentMoving);

    // With no active agents an update leaves requests and searches as they are.
    int removed = a;
    c.crowd.RemoveAgent(removed);
    c.crowd.Update(0.1f, nullptr);
    EXPECT_EQ(c.crowd.GetMoveRequestCount(), 1);
    EXPECT_EQ(c.crowd.GetMoveRequest(0)->state, kCrowdRequestRequesting);

    // With an agent again the stale request fails and goes; the new agent's own request is served.
    const int b = c.Add(2, 0, 2);
    // The new agent sits in the slot the old request names. The request must not hand it a path,
    // so the agent has to stay idle after this update.
    c.crowd.Update(0.1f, nullptr);
    EXPECT_EQ(c.crowd.GetMoveRequestCount(), 0);
    EXPECT_EQ(c.crowd.GetAgent(b)->state, kCrowdAgentIdle);
    EXPECT_TRUE(c.Request(b, 30, 10));
    c.crowd.Update(0.1f, nullptr);
    EXPECT_EQ(c.crowd.GetMoveRequestCount(), 0);
    EXPECT_TRUE(c.crowd.GetAgent(b)->corridor.IsValid());
    EXPECT_EQ(c.crowd.GetAgent(b)->corridor.GetLastPoly(), c.baked.PolyAt(30, 0, 10));
    EXPECT_NEAR(c.crowd.GetAgent(b)->corridor.GetTarget()[0], 30.0f, 1e-4f);
}

TEST(CrowdManager, AutoBrakingStopsExactlyOnTheTarget)
{
    Crowd c(Floor());
    // Braking is the only flag set, so avoidance plays no part in the step.
    const int a = c.Add(5, 0, 5, Params(kCrowdAutoBraking));
    ASSERT_TRUE(c.Request(a, 5.2f, 5));
    // A short first update serves the request, so that the long one below already has a path to
    // brake on.
    c.crowd.Update(0.02f, nullptr);
    // Moving at 3.5 with dt 0.5 a step is 1.75, far more than the 0.2 left: it arrives on the target.
    CrowdAgent* agent = c.crowd.GetAgent(a);
    // Set by hand because one update of 0.02 at acceleration 8 could add no more than 0.16.
    agent->velocity[0] = 3.5f;
    c.crowd.Update(0.5f, nullptr);
    EXPECT_NEAR(agent->position[0], 5.2f, 1e-5f);
    EXPECT_NEAR(agent->position[2], 5.0f, 1e-5f);
    EXPECT_EQ(agent->velocity[0], 0.0f);
    EXPECT_EQ(agent->desiredSpeed, 0.0f);
}

TEST(CrowdManager, HeadOnAgentsPassEachOtherAndTheRemainingDistance)
{
    Crowd c(Floor());
    const int a = c.Add(2, 0, 10), b = c.Add(38, 0, 10);
    ASSERT_TRUE(c.Request(a, 38, 10));
    ASSERT_TRUE(c.Request(b, 2, 10));
    // 400 frames are 13.3 seconds. The 36 units take 10.3 seconds at 3.5, which leaves about 3 for
    // speeding up and steering around each other.
    for (int frame = 0; frame < 400; ++frame)
        c.crowd.Update(1.0f / 30.0f, nullptr);
    EXPECT_NEAR(c.crowd.GetAgent(a)->position[0], 38.0f, 0.6f);
    EXPECT_NEAR(c.crowd.GetAgent(b)->position[0], 2.0f, 0.6f);
    EXPECT_NEAR(c.crowd.GetRemainingDistance(a), 0.0f, 0.6f);

    // A path with more than four corners: the distance through four is not the rest of the way.
    Crowd maze(NerraTest::SerpentineMaze());
    const int m = maze.Add(0.5f, 0, 0.5f);
    ASSERT_TRUE(maze.Request(m, 29.5f, 0.5f));
    // The search takes three updates of 100 iterations; the corners come in the one that accepts it.
    for (int i = 0; i < 4; ++i)
        maze.crowd.Update(0.02f, nullptr);
    const CrowdAgent* agent = maze.crowd.GetAgent(m);
    // Four straight-path points, the first on the position and dropped.
    ASSERT_EQ(agent->cornerCount, 3);
    // The last known corner is not the end of the path, so the length beyond it is unknown and the
    // distance is reported as infinite, not as the sum so far.
    EXPECT_EQ(agent->cornerFlags[2] & DT_STRAIGHTPATH_END, 0);
    EXPECT_EQ(agent->remainingDistance, INFINITY);
    EXPECT_EQ(maze.crowd.GetRemainingDistance(m), INFINITY);
}

TEST(CrowdManager, OneLinkTwoAgentsTheSecondWaits)
{
    Crowd c(kLinkedGap);
    // The first agent starts 1 away from the line z = 5 and the second 1.2, so the first should be
    // ahead and the loop looks for waiting only in the second.
    const int a = c.Add(5, 0, 4), b = c.Add(5, 0, 6.2f);
    ASSERT_TRUE(c.Request(a, 18, 5));
    ASSERT_TRUE(c.Request(b, 18, 5));
    bool sawWaiting = false, sawTraversal = false;
    for (int frame = 0; frame < 300; ++frame)
    {
        c.crowd.Update(1.0f / 30.0f, nullptr);
        const CrowdAgent* first = c.crowd.GetAgent(a);
        const CrowdAgent* second = c.crowd.GetAgent(b);
        if (first->state == kCrowdAgentOffMesh && second->state == kCrowdAgentOffMesh)
            ADD_FAILURE() << "both on the link at frame " << frame;
        if (second->state == kCrowdAgentWaitingForOffMesh)
        {
            sawWaiting = true;
            // Waiting means standing still, not circling in front of the link.
            EXPECT_EQ(second->desiredSpeed, 0.0f);
        }
        if (first->state == kCrowdAgentOffMesh || second->state == kCrowdAgentOffMesh)
            sawTraversal = true;
    }
    // Without this, the check that both are never on the link would also pass if neither had ever
    // used it.
    EXPECT_TRUE(sawTraversal);
    EXPECT_TRUE(sawWaiting);
    EXPECT_GT(c.crowd.GetAgent(a)->position[0], 12.0f);
    EXPECT_GT(c.crowd.GetAgent(b)->position[0], 12.0f);
}

TEST(CrowdManager, ATraversalCompletingInAFrameEndsBeyondTheEndAtMaximumSpeed)
{
    Crowd c(kLinkedGap);
    const int a = c.Add(6.5f, 0, 5);
    ASSERT_TRUE(c.Request(a, 18, 5));
    int frame = 0;
    // The frame limit keeps a traversal that never starts from hanging the test; the counter
    // carries on into the second loop, up to 400.
    while (c.crowd.GetAgent(a)->state != kCrowdAgentOffMesh && frame++ < 100)
        c.crowd.Update(1.0f / 30.0f, nullptr);
    ASSERT_EQ(c.crowd.GetAgent(a)->state, kCrowdAgentOffMesh);
    // Removing the agent mid-traversal frees the link at once.
    const OffMeshTraversal* traversal = c.crowd.GetAgentTraversal(a);
    const dtPolyRef link = traversal->linkRef;
    // Zero is Detour's null polygon reference.
    ASSERT_NE(link, 0u);
    while (c.crowd.GetAgent(a)->state == kCrowdAgentOffMesh && frame++ < 400)
    {
        // Read before the update, because that update may be the one that ends the traversal.
        const float before = traversal->travelled;
        c.crowd.Update(1.0f / 30.0f, nullptr);
        if (c.crowd.GetAgent(a)->state != kCrowdAgentOffMesh)
        {
            // Completed this frame: placed from the travelled distance, past the end along the link.
            const CrowdAgent* agent = c.crowd.GetAgent(a);
            // One frame at top speed covers 3.5 / 30, about 0.117. The traversal may therefore end
            // only when less than two such steps, about 0.233, were left.
            EXPECT_GT(before + 2 * 3.5f / 30.0f, traversal->length);
            EXPECT_GE(agent->position[0], 13.0f - 1e-4f);
            EXPECT_NEAR(agent->velocity[0], 3.5f, 1e-3f);
        }
    }
    EXPECT_EQ(c.crowd.GetAgent(a)->state, kCrowdAgentMoving);

    Crowd d(kLinkedGap);
    const int x = d.Add(6.5f, 0, 5);
    ASSERT_TRUE(d.Request(x, 18, 5));
    frame = 0;
    while (d.crowd.GetAgent(x)->state != kCrowdAgentOffMesh && frame++ < 100)
        d.crowd.Update(1.0f / 30.0f, nullptr);
    ASSERT_TRUE(d.crowd.IsLinkBusy(d.crowd.GetAgentTraversal(x)->linkRef));
    // The reference is copied while the agent is still on the link, since it has to be asked about
    // after the agent is gone.
    const dtPolyRef busy = d.crowd.GetAgentTraversal(x)->linkRef;
    int handle = x;
    d.crowd.RemoveAgent(handle);
    EXPECT_FALSE(d.crowd.IsLinkBusy(busy));
}

TEST(CrowdManager, TheHighestPriorityIsNeitherPushedNorSeparates)
{
    Crowd c(Floor());
    const int vip = c.Add(10, 0, 10, Params(kCrowdObstacleAvoidance, 99));
    // Two radii of 0.5 at a distance of 0.6 overlap by 0.4. Neither agent has a target, so a
    // change of position comes from the push alone.
    const int other = c.Add(10.6f, 0, 10, Params(kCrowdObstacleAvoidance, 50));
    c.crowd.Update(0.02f, nullptr);
    // Compared exactly: at priority 99 the agent must not move at all, and the other takes the
    // push.
    EXPECT_EQ(c.crowd.GetAgent(vip)->position[0], 10.0f);
    EXPECT_GT(c.crowd.GetAgent(other)->position[0], 10.6f);
    // Equal priorities share the push.
    Crowd e(Floor());
    const int p = e.Add(10, 0, 10), q = e.Add(10.6f, 0, 10);
    e.crowd.Update(0.02f, nullptr);
    EXPECT_LT(e.crowd.GetAgent(p)->position[0], 10.0f);
    EXPECT_GT(e.crowd.GetAgent(q)->position[0], 10.6f);
    // Both shifts must be equal in size, one to each side.
    EXPECT_NEAR(10.0f - e.crowd.GetAgent(p)->position[0], e.crowd.GetAgent(q)->position[0] - 10.6f, 1e-5f);
}

TEST(CrowdManager, JobSlicesGiveTheSameCrowdAsOneSliceAndAllocateNothing)
{
    ThreeWorkers workers;
    struct Run
    {
        std::vector<float> state;
        std::vector<dtPolyRef> paths;
        int slices = 0;
        int allocations = 0;
    };
    auto simulate = [](int agents, bool single) {
        Run run;
        Crowd c(Floor(), 4);
        c.crowd.SetForceSingleSlice(single);
        std::vector<int> handles;
        for (int i = 0; i < agents; ++i)
        {
            // Fills rows of 39 columns, 19 rows deep; from agent 741 on, a second layer lies 0.25
            // further in z. Agent 799 is in column 19, row 1, layer 1: x = 19.5, z = 1.75.
            const float x = 0.5f + float(i % 39), z = 0.5f + float((i / 39) % 19) + float(i / (39 * 19)) * 0.25f;
            handles.push_back(c.Add(x, 0, z));
        }
        for (size_t i = 0; i < handles.size(); ++i)
            c.Request(handles[i], 39.5f - float(i % 39), 19.5f - float((i / 39) % 19));
        // The first update runs before counting starts, so buffers set up in it do not count; the
        // 99 that follow must manage without allocating.
        c.crowd.Update(1.0f / 30.0f, nullptr);
        run.slices = CrowdManager::GetLastSliceCount();
        AllocatorTest::RecordingAllocator counting(GetMemoryManager().GetAllocator(kMemNavigation), SIZE_MAX);
        {
            // The route is limited to this block, so only the updates inside it are recorded, not
            // the reading of results below.
            AllocatorTest::LabelRoute route({kMemNavigation}, &counting);
            for (int frame = 1; frame < 100; ++frame)
                c.crowd.Update(1.0f / 30.0f, nullptr);
        }
        run.allocations = int(counting.Alignments().size());
        for (int h : handles)
        {
            const CrowdAgent* a = c.crowd.GetAgent(h);
            run.state.insert(run.state.end(), a->position, a->position + 3);
            run.state.insert(run.state.end(), a->velocity, a->velocity + 3);
            run.paths.insert(run.paths.end(), a->corridor.GetPath(), a->corridor.GetPath() + a->corridor.GetPathCount());
            // A zero closes each agent's path. Paths {A, B} and {C} give A B 0 C 0, while {A} and
            // {B, C} give A 0 B C 0, so a shifted boundary shows up.
            run.paths.push_back(0);
        }
        return run;
    };

    const Run few = simulate(49, false);
    EXPECT_EQ(few.slices, 1);
    const Run sliced = simulate(800, false);
    // 800 agents in 16 slices are 50 each, which fits the 49 above staying in one.
    EXPECT_EQ(sliced.slices, 16);
    EXPECT_EQ(sliced.allocations, 0);
    const Run single = simulate(800, true);
    EXPECT_EQ(single.slices, 1);
    // An ASSERT, because memcmp reads both buffers over the length of the first.
    ASSERT_EQ(sliced.state.size(), single.state.size());
    // Compares bits, not values within a tolerance: splitting the work must not change even the
    // last digit.
    EXPECT_EQ(std::memcmp(sliced.state.data(), single.state.data(), sizeof(float) * sliced.state.size()), 0);
    EXPECT_EQ(sliced.paths, single.paths);
}

TEST(CrowdManager, TwoAgentsOnOneSpotArePushedApartAlongTheirDesiredVelocitiesPerpendicular)
{
    Crowd c(Floor());
    const int a = c.Add(11, 0, 11), b = c.Add(11, 0, 11);
    // Both agents want to go along +x, so the perpendicular they are separated on is the z axis.
    ASSERT_TRUE(c.Request(a, 39, 11));
    ASSERT_TRUE(c.Request(b, 39, 11));
    c.crowd.Update(1.0f / 30.0f, nullptr);
    const CrowdAgent* first = c.crowd.GetAgent(a);
    const CrowdAgent* second = c.crowd.GetAgent(b);
    ASSERT_FLOAT_EQ(first->desiredVelocity[0], 3.5f);
    // First iteration: 0.01 × (desired z, −desired x) for the lower slot, the opposite for the higher one,
    // 0.07 apart; then three overlap pushes of (1 − d) × 0.5 × 0.7 each way.
    float d = 0.01f * 3.5f * 2;
    // The gap grows from 0.07 to 0.721, 0.9163 and 0.9749, so the agents end near z = 10.513 and
    // 11.487.
    for (int i = 0; i < 3; ++i)
        d += 2 * (1 - d) * 0.5f * 0.7f;
    EXPECT_NEAR(first->position[2], 11 - d / 2, 1e-4f);
    EXPECT_NEAR(second->position[2], 11 + d / 2, 1e-4f);
    // The push has no x component, and the first update brings no step forward yet.
    EXPECT_EQ(first->position[0], 11.0f);
    EXPECT_EQ(second->position[0], 11.0f);
}

TEST(CrowdManager, TheProfilerTimesTwoStagesOnlyWithItsTimerSwitchOn)
{
    struct Recording : CrowdProfiler
    {
        void doStartTimer(int label) override { calls.push_back(label); }
        // A stop is stored as the negative label, so one list shows that stage 6 is closed before
        // stage 4 opens.
        void doStopTimer(int label) override { calls.push_back(-label); }
        std::vector<int> calls;
    };
    Crowd c(Floor());
    c.Add(5, 0, 5);
    Recording profiler;
    EXPECT_EQ(profiler.getAccumulatedTime(6), -1);
    c.crowd.Update(0.02f, &profiler);
    EXPECT_EQ(profiler.calls, (std::vector<int>{6, -6, 4, -4}));
    profiler.calls.clear();
    profiler.enableTimer(false);
    c.crowd.Update(0.02f, &profiler);
    EXPECT_TRUE(profiler.calls.empty());
}

TEST(CrowdManager, ParametersLayerCostsStopsAndResets)
{
    Crowd c(Floor());
    const int a = c.Add(5, 0, 5);
    ASSERT_TRUE(c.Request(a, 30, 15));
    c.crowd.Update(0.1f, nullptr);
    // The path must span several polygons, or the reset to a single one further down would prove
    // nothing.
    ASSERT_GT(c.crowd.GetAgent(a)->corridor.GetPathCount(), 1);
    EXPECT_FALSE(c.crowd.GetAgent(a)->corridor.IsStale());
    // A new layer mask marks the path stale.
    CrowdAgentParams p = Params();
    p.layerMask = 1;
    c.crowd.UpdateAgentParameters(a, p);
    EXPECT_TRUE(c.crowd.GetAgent(a)->corridor.IsStale());
    EXPECT_EQ(c.crowd.GetAgentFilter(a)->getIncludeFlags(), 1u);
    // Layer costs: at most 32, none for a count below 1.
    std::vector<float> costs(40, 2.0f);
    c.crowd.SetAgentLayerCosts(a, costs.data(), 0);
    // With a count of 0 the cost stays at its default of 1.
    EXPECT_EQ(c.crowd.GetAgentFilter(a)->getAreaCost(0), 1.0f);
    c.crowd.SetAgentLayerCosts(a, costs.data(), 40);
    // 40 costs are passed; 31 is the last index that a limit of 32 reaches.
    EXPECT_EQ(c.crowd.GetAgentFilter(a)->getAreaCost(31), 2.0f);
    // A stopped agent wants no speed.
    c.crowd.StopAgent(a);
    c.crowd.Update(0.1f, nullptr);
    EXPECT_EQ(c.crowd.GetAgent(a)->desiredSpeed, 0.0f);
    c.crowd.ResumeAgent(a);
    c.crowd.Update(0.1f, nullptr);
    // The target survived the stop: the agent is back at its top speed without a new request.
    EXPECT_EQ(c.crowd.GetAgent(a)->desiredSpeed, 3.5f);
    // Reset: idle, one polygon, no distance known.
    c.crowd.ResetMoveTarget(a);
    EXPECT_EQ(c.crowd.GetAgent(a)->state, kCrowdAgentIdle);
    EXPECT_EQ(c.crowd.GetAgent(a)->corridor.GetPathCount(), 1);
    EXPECT_EQ(c.crowd.GetAgent(a)->remainingDistance, -1.0f);
    // An idle agent moved by hand takes its corridor along.
    const float there[3] = {7, 0, 5};
    c.crowd.SetAgentPosition(a, there);
    EXPECT_EQ(c.crowd.GetAgent(a)->corridor.GetPos()[0], 7.0f);
    EXPECT_EQ(c.crowd.GetAgent(a)->corridor.GetFirstPoly(), c.baked.PolyAt(7, 0, 5));
    // Resync after the mesh changed: on the nearest polygon, stale and partial.
    EXPECT_TRUE(c.crowd.ResyncAgent(a));
    EXPECT_TRUE(c.crowd.GetAgent(a)->corridor.IsStale());
    EXPECT_TRUE(c.crowd.GetAgent(a)->corridor.IsPartial());
    // Invalid handles are refused quietly.
    EXPECT_FALSE(c.crowd.RequestMoveTarget(-1, 0, there));
    EXPECT_FALSE(c.crowd.RequestMoveTarget(99, 0, there));
    int bad = 99;
    c.crowd.RemoveAgent(bad);
    // A refused removal leaves the handle alone, whereas a successful one sets it to -1.
    EXPECT_EQ(bad, 99);
    EXPECT_EQ(c.crowd.GetAgentFilter(99), nullptr);
}

TEST(CrowdManager, HeadOnInACorridorAndTheHighestPriorityKeepsItsCourse)
{
    NavMeshBaker::Description corridor;
    corridor.tileWidth = 40;
    corridor.tileHeight = 4;
    NavMeshBaker::Tile tile;
    // A strip only 4 wide, so agents of radius 0.5 meeting head-on have little room to swerve.
    NavMeshBaker::AddQuadGrid(tile, 0, 0, 40, 4, 2);
    corridor.tiles.push_back(tile);
    Crowd c(corridor);
    const CrowdAgentParams braking = Params(kCrowdObstacleAvoidance | kCrowdAutoBraking);
    const int a = c.Add(2, 0, 2, braking), b = c.Add(38, 0, 2, braking);
    ASSERT_TRUE(c.Request(a, 38, 2));
    ASSERT_TRUE(c.Request(b, 2, 2));
    for (int frame = 0; frame < 450; ++frame)
        c.crowd.Update(1.0f / 30.0f, nullptr);
    // The tolerance is 0.05 instead of the 0.6 on the open floor, because these agents brake onto
    // their targets.
    EXPECT_NEAR(c.crowd.GetAgent(a)->position[0], 38.0f, 0.05f);
    EXPECT_NEAR(c.crowd.GetAgent(b)->position[0], 2.0f, 0.05f);

    // Side by side toward the same end: the priority-99 agent's desired velocity has no separation in it, the
    // other's does.
    Crowd f(corridor);
    // The centres are 1 apart, exactly the sum of the radii, and each target lies straight ahead.
    // A z component in the desired velocity can therefore come only from separation.
    const int vip = f.Add(2, 0, 1.5f, Params(kCrowdObstacleAvoidance, 99));
    const int other = f.Add(2, 0, 2.5f, Params(kCrowdObstacleAvoidance, 50));
    ASSERT_TRUE(f.Request(vip, 38, 1.5f));
    ASSERT_TRUE(f.Request(other, 38, 2.5f));
    f.crowd.Update(1.0f / 30.0f, nullptr);
    f.crowd.Update(1.0f / 30.0f, nullptr);
    EXPECT_EQ(f.crowd.GetAgent(vip)->desiredVelocity[2], 0.0f);
    // Positive z leads away from the other agent, which is at the lower z.
    EXPECT_GT(f.crowd.GetAgent(other)->desiredVelocity[2], 0.0f);
}

TEST(CrowdManager, TheHeightHookReachesTheSharedAndTheJobQueries)
{
    struct Raised : dtHeightQuery
    {
        // A constant 0.25 over a floor at height 0 shows at once whether a height came from the
        // hook.
        dtStatus getHeight(const dtMeshTile*, const dtPoly*, const float*, float* h) const override
        {
            *h = 0.25f;
            return DT_SUCCESS;
        }
    } raised;
    // Declared after the hook, so the crowd that was given its address is destroyed first.
    Crowd c(Floor());
    const int a = c.Add(5, 0, 5);
    c.crowd.SetHeightQuery(&raised);
    ASSERT_TRUE(c.Request(a, 30, 5));
    for (int frame = 0; frame < 3; ++frame)
        c.crowd.Update(1.0f / 30.0f, nullptr);
    // Phase 8 moves the corridor with a per-job query: its heights come from the hook.
    EXPECT_EQ(c.crowd.GetAgent(a)->position[1], 0.25f);
    float h = 0;
    EXPECT_EQ(c.crowd.GetNavMeshQuery()->getPolyHeight(c.baked.PolyAt(5, 0, 5), c.crowd.GetAgent(a)->position, &h),
              DT_SUCCESS);
    EXPECT_EQ(h, 0.25f);
    // The path queue has a query of its own, which must receive the hook as well.
    EXPECT_EQ(c.crowd.GetPathQueue().GetQuery()->getHeightQuery(), &raised);
}

TEST(CrowdManager, TwoCrowdsShareTheJobQueriesSafely)
{
    // The per-job queries are process-wide: a second crowd binds them to its mesh and its purge frees them;
    // the first crowd's next update takes them back.
    Crowd first(Floor());
    const int a = first.Add(5, 0, 5);
    ASSERT_TRUE(first.Request(a, 30, 5));
    first.crowd.Update(1.0f / 30.0f, nullptr);
    {
        Crowd second(kLinkedGap);
        const int b = second.Add(2, 0, 5);
        ASSERT_TRUE(second.Request(b, 18, 5));
        second.crowd.Update(1.0f / 30.0f, nullptr);
        // The updates alternate, so the queries have to change meshes each time, while both crowds
        // are alive.
        first.crowd.Update(1.0f / 30.0f, nullptr);
        second.crowd.Update(1.0f / 30.0f, nullptr);
    }
    // The second crowd and its mesh are gone by now; the first must not search through queries
    // still bound to that mesh.
    for (int frame = 0; frame < 30; ++frame)
        first.crowd.Update(1.0f / 30.0f, nullptr);
    EXPECT_TRUE(first.crowd.GetAgent(a)->corridor.IsValid());
    // With acceleration 8 and top speed 3.5, one second covers about 2.7 units, so an agent from x
    // = 5 that moves normally is past 7.
    EXPECT_GT(first.crowd.GetAgent(a)->position[0], 7.0f);
}

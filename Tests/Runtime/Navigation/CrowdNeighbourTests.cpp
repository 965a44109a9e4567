/*
 * Builds small crowds in a proximity grid and checks whom CrowdManager::FindNeighbours records for
 * one agent, with which keys and in what order. Scene turns lists of bodies into agents and
 * obstacles, inserts them in the grid and points an update context at its own vectors. Agents take
 * the ids from 0 up in list order and obstacles follow after them; the expected lists are written
 * in these ids.
 */
#include "Runtime/Navigation/CrowdManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
    // Two bodies of the default radius overlap when their centres are less than 1 apart. There is
    // no vertical speed: the scene sets it to 0.
    struct Body
    {
        float x, y, z, vx, vz;
        int priority;
        float radius = 0.5f;
        float height = 2.0f;
    };

    // A crowd of agents (and obstacles) in the grid as the update builds it.
    struct Scene
    {
        // The one extra element keeps both vectors non-empty, so data() points at storage even
        // when there are no obstacles.
        Scene(const std::vector<Body>& agentBodies, const std::vector<Body>& obstacleBodies = {})
            : agents(agentBodies.size() + 1), obstacles(obstacleBodies.size() + 1)
        {
            grid.Init(256);
            grid.Clear(4.0f, 4.0f);
            for (size_t i = 0; i < agentBodies.size(); ++i)
            {
                const Body& b = agentBodies[i];
                CrowdAgent& a = agents[i];
                a.position[0] = b.x;
                a.position[1] = b.y;
                a.position[2] = b.z;
                a.velocity[0] = b.vx;
                a.velocity[1] = 0;
                a.velocity[2] = b.vz;
                a.radius = b.radius;
                a.height = b.height;
                a.priority = b.priority;
                // An impossible count, so a search that leaves it untouched fails the direct count
                // checks; Neighbours would turn it into an empty list.
                a.neighbourCount = -1;
                active.push_back(int(i));
                Insert(uint16_t(i), a.position, a.velocity, a.radius);
            }
            for (size_t i = 0; i < obstacleBodies.size(); ++i)
            {
                const Body& b = obstacleBodies[i];
                CrowdObstacle& o = obstacles[i];
                const float p[3] = {b.x, b.y, b.z}, v[3] = {b.vx, 0, b.vz};
                std::memcpy(o.position, p, sizeof(p));
                std::memcpy(o.velocity, v, sizeof(v));
                o.radius = b.radius;
                o.height = b.height;
                activeObstacles.push_back(int(i));
                Insert(uint16_t(agentBodies.size() + i), o.position, o.velocity, o.radius);
            }
            // Filled last because active and activeObstacles grow by push_back above, which may
            // move their storage. The pointers lead into this Scene, so the context must not
            // outlive it.
            context = {nullptr, &grid, nullptr, agents.data(), obstacles.data(), active.data(),
                       activeObstacles.data(), int(active.size()), int(activeObstacles.size()), nullptr};
        }

        // The box spans the path over the next 2 s, widened by the radius. At x 3 with speed -1
        // and radius 0.5, ex is 1 and the box runs from 0.5 to 3.5; min and max are needed because
        // a speed may be negative.
        void Insert(uint16_t id, const float* p, const float* v, float r)
        {
            const float ex = p[0] + 2 * v[0], ez = p[2] + 2 * v[2];
            grid.AddItem(id, std::min(p[0], ex) - r, std::min(p[2], ez) - r, std::max(p[0], ex) + r,
                         std::max(p[2], ez) + r);
        }

        std::vector<int> Neighbours(int id)
        {
            CrowdManager::FindNeighbours(id, context);
            std::vector<int> out;
            const CrowdAgent& a = agents[size_t(id)];
            for (int i = 0; i < a.neighbourCount; ++i)
                out.push_back(a.neighbours[i].id);
            return out;
        }

        std::vector<CrowdAgent> agents;
        std::vector<CrowdObstacle> obstacles;
        std::vector<int> active, activeObstacles;
        CrowdProximityGrid grid;
        CrowdUpdateContext context;
    };
}

TEST(CrowdNeighbours, WhoCountsAsANeighbour)
{
    // With radii of 0.5, centres 0.8 apart overlap and centres 1.5 apart leave a gap of 0.5. In
    // the closing case the gap is 3 - 1 = 2 and the speeds add up to 2, so contact comes after 1
    // s. The priority rule is one-sided: 50 ignores 40, but 40 still sees 50.
    struct Case
    {
        const char* name;
        std::vector<Body> agents;
        std::vector<int> ofFirst;
        std::vector<int> ofSecond;
    } cases[] = {
        {"a lower priority is ignored", {{0, 0, 0, 0, 0, 50}, {0.8f, 0, 0, 0, 0, 40}}, {}, {0}},
        {"equal priorities see each other", {{0, 0, 0, 0, 0, 50}, {0.8f, 0, 0, 0, 0, 50}}, {1}, {0}},
        {"overlapping apart-moving agents", {{0, 0, 0, -1, 0, 50}, {0.8f, 0, 0, 1, 0, 50}}, {1}, {0}},
        {"moving apart", {{0, 0, 0, -1, 0, 50}, {1.5f, 0, 0, 1, 0, 50}}, {}, {}},
        {"closing within 2 s", {{0, 0, 0, 1, 0, 50}, {3, 0, 0, -1, 0, 50}}, {1}, {0}},
        {"still, not touching", {{0, 0, 0, 0, 0, 50}, {1.5f, 0, 0, 0, 0, 50}}, {}, {}},
        {"3 above, heights 2", {{0, 0, 0, 0, 0, 50}, {0.5f, 3, 0, 0, 0, 50}}, {}, {}},
        {"1 above, heights 2", {{0, 0, 0, 0, 0, 50}, {0.5f, 1, 0, 0, 0, 50}}, {1}, {0}},
    };
    for (Case& k : cases)
    {
        Scene scene(k.agents);
        EXPECT_EQ(scene.Neighbours(0), k.ofFirst) << k.name;
        EXPECT_EQ(scene.Neighbours(1), k.ofSecond) << k.name;
    }
}

TEST(CrowdNeighbours, KeysAndTheEightSoonest)
{
    // Overlapping agents have key 0 whatever their velocities; approaching ones their time to contact.
    Scene pair({{0, 0, 0, 3, 1, 50}, {0.5f, 0, 0, -2, 7, 50}, {4, 0, 0, -1, 0, 50}});
    CrowdManager::FindNeighbours(0, pair.context);
    ASSERT_EQ(pair.agents[0].neighbourCount, 2);
    EXPECT_EQ(pair.agents[0].neighbours[0].id, 1);
    EXPECT_EQ(pair.agents[0].neighbours[0].key, 0.0f);
    EXPECT_EQ(pair.agents[0].neighbours[1].id, 2);
    // Gap 3, closing at 4 along the line: 0.75 s.
    EXPECT_FLOAT_EQ(pair.agents[0].neighbours[1].key, 0.75f);

    // Ten touching agents and an obstacle around one: the eight first found are kept (equal keys keep the
    // order found), nearer times beat them.
    std::vector<Body> crowd = {{10, 0, 10, 0, 0, 50}};
    for (int i = 0; i < 10; ++i)
        crowd.push_back({10.2f + 0.05f * float(i), 0, 10, 0, 0, 50});
    Scene many(crowd, {{10, 0, 10.5f, 0, 0, 0}});
    const std::vector<int> found = many.Neighbours(0);
    ASSERT_EQ(found.size(), 8u);
    for (int id : found)
        EXPECT_NE(id, 0);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(many.agents[0].neighbours[i].key, 0.0f);
    // All keys tie: the first eight the grid answers win.
    uint16_t ids[64];
    // This is the box agent 0 was inserted with, 10 ± 0.5. The boxes in this scene all lie in the
    // one cell from 8 to 12, so the order is that cell's own. The grid also answers agent 0
    // itself, hence the skip below.
    const int n = many.grid.QueryItems(9.5f, 9.5f, 10.5f, 10.5f, ids, 64, 0);
    std::vector<int> firstEight;
    for (int i = 0; i < n && firstEight.size() < 8; ++i)
        if (ids[i] != 0)
            firstEight.push_back(ids[i]);
    EXPECT_EQ(found, firstEight);

    // Twelve agents closing at speed 1 on a still one from 1.1 + i × 0.1, the nearest found last: keys
    // (the gap over the closing speed) 0.1 + i × 0.1; the eight smallest are kept, in order.
    std::vector<Body> line = {{0, 0, 0, 0, 0, 50}};
    // Filled from the far end: id 1 stands at 2.2 and id 12 at 1.1, so the order of insertion is
    // the reverse of the order by key.
    for (int i = 11; i >= 0; --i)
        line.push_back({1.1f + 0.1f * float(i), 0, 0, -1, 0, 50});
    Scene approach(line);
    CrowdManager::FindNeighbours(0, approach.context);
    ASSERT_EQ(approach.agents[0].neighbourCount, 8);
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(approach.agents[0].neighbours[i].id, 12 - i);
        EXPECT_NEAR(approach.agents[0].neighbours[i].key, 0.1f + 0.1f * float(i), 1e-5f);
    }
    // Beyond 2 s they drop out.
    std::vector<Body> far = {{0, 0, 0, 0, 0, 50}, {3.2f, 0, 0, -1, 0, 50}, {2.9f, 0, 0, -1, 0, 50}};
    // Id 1 has a gap of 3.2 - 1 = 2.2 and so 2.2 s to contact; id 2 has 1.9 s and stays.
    Scene late(far);
    EXPECT_EQ(late.Neighbours(0), std::vector<int>{2});
    // The obstacle (id 11) is one of the candidates; obstacles count whatever their priority.
    Scene withObstacle({{0, 0, 0, 1, 0, 99}}, {{2, 0, 0, 0, 0, 0}});
    EXPECT_EQ(withObstacle.Neighbours(0), std::vector<int>{1});
    EXPECT_FLOAT_EQ(withObstacle.agents[0].neighbours[0].key, 1.0f);
}

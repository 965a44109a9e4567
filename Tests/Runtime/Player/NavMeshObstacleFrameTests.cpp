// Navigation obstacles loaded with a level and run by player-loop frames: their scaled shape in the crowd, the
// switch to carving and back, when a move asks for a carve, and a body driven across an agent's way.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Navigation/CarvingRegistry.h"
#include "Runtime/Navigation/NavMeshObstacle.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Tests/Common/SettingsTestSupport.h"
#include "Tests/Runtime/Player/NavigationLevelTestSupport.h"

namespace
{
    using namespace PlayerTest;

    // A 20 x 10 floor.
    const char* const kHall =
        "grid 0 0 0 20 20\n"
        "agent 2 0.5 0.5\n"
        "tile 0 0\n"
        "poly 0  0 0 0  0 0 10  20 0 10  20 0 0\n";

    // Fixture for obstacles that are written into a level, loaded and then stepped by frames.
    // Obstacle() builds the part of the level that LoadLevel writes, and CrowdObstacleOf() reads
    // back what the crowd holds for the loaded component.
    class NavMeshObstacleFrameTest : public NavigationLevelTest
    {
    protected:
        // Adds a game object with an obstacle to the level being written.
        static std::function<void(SampleData::FileBuilder&)> Obstacle(const char* name, const Vector3f& position,
            const Vector3f& scale, std::function<void(NavMeshObstacle&)> edit = nullptr)
        {
            // Captured by copy, because the builder runs this after Obstacle() has returned. The
            // name is copied as a bare pointer, so it must outlive the load; the tests pass
            // literals.
            return [=](SampleData::FileBuilder& builder) {
                Nerra::GameObject* gameObject = builder.MakeGameObject(name, nullptr);
                gameObject->GetTransformPtr()->SetPosition(position);
                gameObject->GetTransformPtr()->SetLocalScale(scale);
                auto* obstacle = static_cast<NavMeshObstacle*>(builder.Make(ClassID::NavMeshObstacle));
                // The edit runs before the component is attached and the level is loaded, so an
                // obstacle set to carve here registers as a carving one from the start. A null
                // edit keeps the defaults.
                if (edit)
                    edit(*obstacle);
                gameObject->AttachComponentSilently(*obstacle);
            };
        }
        // The handle is used as an index unchecked, so the obstacle must be in the crowd: a
        // carving or disabled one has handle -1. The tests assert the handle first.
        static const CrowdObstacle& CrowdObstacleOf(const NavMeshObstacle& obstacle)
        {
            return Crowd().GetObstacles()[obstacle.GetCrowdHandle()];
        }
    };
}

TEST_F(NavMeshObstacleFrameTest, TheCrowdObstacleTakesTheScaledShapeAndFollowsTheTransform)
{
    LoadLevel(kHall, {}, true, Obstacle("Crate", Vector3f(5, 0, 5), Vector3f(2, 3, 1)));
    NavMeshObstacle& obstacle = Loaded<NavMeshObstacle>("Crate");
    ASSERT_NE(obstacle.GetCrowdHandle(), -1);
    ASSERT_NE(obstacle.GetManagerHandle(), -1);
    // The default radius 0.5 is scaled by the larger of the x and z scales, 0.5 x 2 = 1, and the
    // default height 2 by the y scale, 2 x 3 = 6.
    EXPECT_FLOAT_EQ(CrowdObstacleOf(obstacle).radius, 1.0f);
    EXPECT_FLOAT_EQ(CrowdObstacleOf(obstacle).height, 6.0f);
    EXPECT_FLOAT_EQ(CrowdObstacleOf(obstacle).position[0], 5.0f);
    // It asks the physics write-back for its body's velocity.
    EXPECT_NE(obstacle.GetGameObject().GetMessageMask() & Nerra::kHasDidVelocityChange, 0u);

    // No frame is run from here on: transform and radius changes must reach the crowd obstacle at
    // once.
    TransformOf(obstacle).SetPosition(Vector3f(7, 0, 4));
    EXPECT_FLOAT_EQ(CrowdObstacleOf(obstacle).position[0], 7.0f);
    EXPECT_FLOAT_EQ(CrowdObstacleOf(obstacle).position[2], 4.0f);
    // A mirrored axis counts by its size: 0.5 x |-3| = 1.5, and the height is 2 x 0.5 = 1.
    TransformOf(obstacle).SetLocalScale(Vector3f(-3, 0.5f, 1));
    EXPECT_FLOAT_EQ(CrowdObstacleOf(obstacle).radius, 1.5f);
    EXPECT_FLOAT_EQ(CrowdObstacleOf(obstacle).height, 1.0f);
    // A zero radius is raised to a tiny positive one before scaling, so the crowd gets 0.00001 x 3
    // = 0.00003.
    obstacle.SetRadius(0);
    EXPECT_FLOAT_EQ(obstacle.GetRadius(), 0.00001f);
    EXPECT_FLOAT_EQ(CrowdObstacleOf(obstacle).radius, 0.00003f);

    // Disabled it leaves the crowd and the list.
    obstacle.SetEnabled(false);
    EXPECT_EQ(obstacle.GetCrowdHandle(), -1);
    EXPECT_EQ(obstacle.GetManagerHandle(), -1);
    EXPECT_EQ(GetNavMeshManagerPtr()->GetObstacleCount(), 0);
}

TEST_F(NavMeshObstacleFrameTest, CarvingReplacesTheCrowdObstacleAndSwitchingBackRestoresIt)
{
    LoadLevel(kHall, {}, true, Obstacle("Crate", Vector3f(5, 0, 5), Vector3f(1, 1, 1)));
    NavMeshObstacle& obstacle = Loaded<NavMeshObstacle>("Crate");
    CarvingRegistry& registry = *GetNavMeshManagerPtr()->GetCarvingRegistry();
    ASSERT_NE(obstacle.GetCrowdHandle(), -1);
    ASSERT_EQ(registry.GetRecordCount(), 0);

    // The obstacle is in the crowd or in the carving registry, not in both. The setter swaps the
    // two handles itself, without waiting for a frame.
    obstacle.SetCarving(true);
    EXPECT_EQ(obstacle.GetCrowdHandle(), -1);
    EXPECT_EQ(obstacle.GetCarvingHandle(), 0);
    ASSERT_EQ(registry.GetRecordCount(), 1);
    EXPECT_EQ(registry.GetRecord(0).obstacle, &obstacle);
    // Still pending, since no frame has run to carve it and take a snapshot.
    EXPECT_TRUE(obstacle.NeedsCarveUpdate());

    obstacle.SetCarving(false);
    EXPECT_NE(obstacle.GetCrowdHandle(), -1);
    EXPECT_EQ(obstacle.GetCarvingHandle(), -1);
    EXPECT_EQ(registry.GetRecordCount(), 0);
    // Leaving the registry queues the bounds the obstacle had, so that tiles under them can be
    // restored. No frame runs here to use them up, so the entry is still there.
    EXPECT_EQ(registry.GetDirtyBoundsCount(), 1);
}

TEST_F(NavMeshObstacleFrameTest, AMoveAsksForACarveOnlyBeyondTheMoveThreshold)
{
    LoadLevel(kHall, {}, true, Obstacle("Crate", Vector3f(5, 0, 5), Vector3f(1, 1, 1), [](NavMeshObstacle& o) {
        o.SetMoveThreshold(0.5f);
        o.SetCarving(true);
    }));
    NavMeshObstacle& obstacle = Loaded<NavMeshObstacle>("Crate");
    ASSERT_NE(obstacle.GetCarvingHandle(), -1);
    // The frames after the load carved it and took its snapshot; a new registration asks again.
    EXPECT_FALSE(obstacle.NeedsCarveUpdate());
    obstacle.SetDirty();
    EXPECT_TRUE(obstacle.NeedsCarveUpdate());
    CarveRecord record;
    // Taking the snapshot clears the change flags and stores the transform that later moves are
    // measured from. The test calls it directly in place of a frame's carve.
    obstacle.SnapshotCarveState(record);
    EXPECT_EQ(obstacle.GetChangeFlags(), 0);
    // No bounds: the default shape's extents.
    EXPECT_EQ(record.extents.x, 0.5f);
    EXPECT_EQ(record.extents.y, 2.0f);
    EXPECT_FALSE(obstacle.NeedsCarveUpdate());

    struct Case
    {
        Vector3f position;
        bool carve;
    };
    // Both moves are measured from the snapshot at x 5, not from the last position: 0.3 is below
    // the threshold of 0.5 and 0.6 is above it. The second step alone is just 0.3 and would not
    // ask.
    for (const Case& c : { Case{ Vector3f(5.3f, 0, 5), false }, Case{ Vector3f(5.6f, 0, 5), true } })
    {
        TransformOf(obstacle).SetPosition(c.position);
        EXPECT_EQ(obstacle.NeedsCarveUpdate(), c.carve) << c.position.x;
    }
    // A new snapshot at x 5.6 drops the pending 0.6 move; without it the small turn below would be
    // reported as needing a carve.
    obstacle.SnapshotCarveState(record);
    // A turn of 0.1 rad with carve extent 4.5: 0.01 x 4.5 x 3 = 0.135 < 0.25; 0.3 rad asks.
    TransformOf(obstacle).SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.1f));
    EXPECT_FALSE(obstacle.NeedsCarveUpdate());
    // By the same sum 0.09 x 4.5 x 3 = 1.215, well over the squared threshold 0.25. The turn is
    // again measured from the snapshot, not from the 0.1 rad before it.
    TransformOf(obstacle).SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.3f));
    EXPECT_TRUE(obstacle.NeedsCarveUpdate());
}

TEST_F(NavMeshObstacleFrameTest, ABodyDrivenAcrossTheWayIsAvoidedAndTheAgentStillArrives)
{
    ScopedPhysicsManager physics;
    PreparePhysicsFrames(*physics);

    LoadLevel(kHall, { { "Walker", Vector3f(2, 0, 5) } }, true, Obstacle("Cart", Vector3f(8, 0.5f, 9), Vector3f(1, 1, 1)));
    physics.Install();
    NavMeshObstacle& obstacle = Loaded<NavMeshObstacle>("Cart");
    NavMeshAgent& agent = Agent("Walker");
    ASSERT_NE(obstacle.GetCrowdHandle(), -1);
    auto* body = static_cast<Rigidbody*>(AddComponentUnchecked(obstacle.GetGameObject(), ClassID::Rigidbody, nullptr, nullptr));
    ASSERT_NE(body, nullptr);
    // Without gravity and drag the body keeps its speed, so the velocity checks below can expect a
    // steady -2.
    body->SetUseGravity(false);
    body->SetDrag(0);
    // From z 9 at 2 units a second the cart reaches the agent's line z 5 after 2 seconds, which is
    // 40 frames of 0.05.
    body->SetVelocity(Vector3f(0, 0, -2));

    ASSERT_TRUE(agent.SetDestination(Vector3f(18, 0, 5)));
    float nearest = INFINITY;
    bool sawVelocity = false;
    // At most 6 seconds of play. Running out of frames is caught by the arrival check after the
    // loop.
    for (int i = 0; i < 120; ++i)
    {
        Frame(0.05);
        const CrowdObstacle& crowdObstacle = CrowdObstacleOf(obstacle);
        // Latched, so one frame in which the crowd obstacle carries the body's velocity is enough.
        if (std::fabs(crowdObstacle.velocity[2] + 2.0f) < 0.05f)
            sawVelocity = true;
        const Vector3f at = TransformOf(agent).GetPosition();
        nearest = std::fmin(nearest, DistanceXZ(at, crowdObstacle.position[0], crowdObstacle.position[2]));
        if (DistanceXZ(at, 18, 5) < 0.01f)
            break;
    }
    EXPECT_TRUE(sawVelocity);
    EXPECT_NEAR(obstacle.GetVelocity().z, -2.0f, 0.05f);
    // Never nearer than the sum of the radii, less a tolerance.
    EXPECT_GE(nearest, 0.5f + 0.5f - 0.05f);
    EXPECT_LT(DistanceXZ(TransformOf(agent).GetPosition(), 18, 5), 0.01f);
    // The body is destroyed while the scoped physics manager, a local of this test, still exists.
    DestroyObjectChecked(body);
}

// Colliders on Bullet whose transform's scale is set again and again, as a tween does: a scale that leaves the
// size as it is allocates nothing, and a new size collides, is hit and weighs as a collider made at that size.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "Runtime/Geometry/Ray.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CapsuleCollider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Runtime/Player/Hooks/PlayerLoopHooks.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/SettingsTestSupport.h"
#include "Tests/Runtime/Allocator/AllocatorFakes.h"
#include "Tests/Runtime/Physics/PhysicsComponentTest.h"

namespace
{
    class ColliderResizeTest : public NerraTest::PhysicsComponentTest
    {
    protected:
        void SetUp() override
        {
            PhysicsComponentTest::SetUp();
            time = std::make_unique<NerraTest::ScopedSettingsManager<TimeManager, ManagerContext::kTimeManager>>();
            (*time)->SetFixedDeltaTime(0.02f);
        }
        void TearDown() override
        {
            PhysicsComponentTest::TearDown();
            time.reset();
        }
        Nerra::GameObject* Make(const char* name, const Vector3f& position, const Vector3f& scale)
        {
            Nerra::GameObject* gameObject = objects.Add(NerraTest::NewGameObject(name, true));
            NerraTest::TransformOf(*gameObject).SetPosition(position);
            NerraTest::TransformOf(*gameObject).SetLocalScale(scale);
            return gameObject;
        }
        static Transform& TransformOf(Nerra::GameObject& gameObject) { return NerraTest::TransformOf(gameObject); }
        static void Frame() { GetPlayerLoopHooks().physicsSimulate(); }

        std::unique_ptr<NerraTest::ScopedSettingsManager<TimeManager, ManagerContext::kTimeManager>> time;
    };

    void ExpectVec(const Vector3f& actual, const Vector3f& expected, float tolerance)
    {
        EXPECT_NEAR(actual.x, expected.x, tolerance);
        EXPECT_NEAR(actual.y, expected.y, tolerance);
        EXPECT_NEAR(actual.z, expected.z, tolerance);
    }
}

INSTANTIATE_TEST_SUITE_P(Kits, ColliderResizeTest, ::testing::Values(false),
    [](const ::testing::TestParamInfo<bool>&) { return "Bullet"; });

TEST_P(ColliderResizeTest, AScaleSetEveryFrameAllocatesNothingInThePhysicsAfterTheFirstFrame)
{
    // Each case makes its colliders and gives the transform whose scale is set and the scale of each frame.
    struct Case
    {
        const char* name;
        std::function<Transform*()> make;
        std::function<Vector3f(int frame)> scale;
    };
    const auto same = [](int) { return Vector3f(2, 1, 3); };
    // A pulse between two sizes, as the home screen's hint pointer has.
    const auto pulse = [](int frame) { return Vector3f(1, 1, 1) * (1 + 0.2f * float(frame % 10) / 10); };
    const Case cases[] = {
        { "a static box at the same scale",
            [this] {
                Nerra::GameObject* box = Make("Box", Vector3f(0, 0, 0), Vector3f(2, 1, 3));
                Add<BoxCollider>(*box);
                return &TransformOf(*box);
            },
            same },
        { "a box on its own kinematic body at the same scale",
            [this] {
                Nerra::GameObject* box = Make("Box", Vector3f(10, 0, 0), Vector3f(2, 1, 3));
                Add<BoxCollider>(*box);
                Add<Rigidbody>(*box)->SetIsKinematic(true);
                return &TransformOf(*box);
            },
            same },
        { "a body's parent at the same scale over its child sphere and capsule",
            [this] {
                Nerra::GameObject* parent = Make("Parent", Vector3f(20, 0, 0), Vector3f(2, 1, 3));
                Nerra::GameObject* child = Make("Child", Vector3f(20, 1, 0), Vector3f(1, 1, 1));
                TransformOf(*child).SetParent(&TransformOf(*parent));
                Add<SphereCollider>(*child);
                Add<CapsuleCollider>(*parent);
                Add<Rigidbody>(*parent)->SetIsKinematic(true);
                return &TransformOf(*parent);
            },
            same },
        { "a box on its own kinematic body pulsing",
            [this] {
                Nerra::GameObject* box = Make("Box", Vector3f(30, 0, 0), Vector3f(1, 1, 1));
                Add<BoxCollider>(*box);
                Add<Rigidbody>(*box)->SetIsKinematic(true);
                return &TransformOf(*box);
            },
            pulse },
        { "a static sphere pulsing",
            [this] {
                Nerra::GameObject* ball = Make("Ball", Vector3f(40, 0, 0), Vector3f(1, 1, 1));
                Add<SphereCollider>(*ball);
                return &TransformOf(*ball);
            },
            pulse },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Transform* scaled = c.make();
        AllocatorTest::RecordingAllocator counter(GetMemoryManager().GetAllocator(kMemPhysics), SIZE_MAX);
        AllocatorTest::LabelRoute route({ kMemPhysics }, &counter);
        scaled->SetLocalScale(c.scale(0));
        Frame();
        const size_t afterFirst = counter.Requests();
        for (int frame = 1; frame < 30; ++frame)
        {
            scaled->SetLocalScale(c.scale(frame));
            Frame();
        }
        EXPECT_EQ(counter.Requests(), afterFirst) << "blocks the physics asked for after the first frame";
    }
}

TEST_P(ColliderResizeTest, ARescaledColliderIsTouchedHitAndWeighedAsOneMadeAtItsNewSize)
{
    // Side by side: one floor made at the small size and scaled up, one made at the large size.
    const Vector3f small(4, 1, 4), large(4, 3, 4);
    Nerra::GameObject* grown = Make("Grown", Vector3f(0, -0.5f, 0), small);
    Add<BoxCollider>(*grown);
    Nerra::GameObject* made = Make("Made", Vector3f(10, -0.5f, 0), large);
    Add<BoxCollider>(*made);
    TransformOf(*grown).SetLocalScale(large);

    // Its top is where the made floor's is (1.0) for a ray straight down.
    for (float x : { 0.0f, 10.0f })
    {
        PhysicsManager::RaycastHit hit;
        ASSERT_TRUE(PhysicsManager::Raycast(Ray{ Vector3f(x, 5, 0), Vector3f(0, -1, 0) },
            std::numeric_limits<float>::infinity(), hit, -1)) << x;
        EXPECT_NEAR(hit.point.y, 1.0f, 1e-5f) << x;
    }

    // A ball dropped on each comes to rest the same way on the new top.
    Nerra::GameObject* balls[2];
    Rigidbody* bodies[2];
    for (int i = 0; i < 2; ++i)
    {
        balls[i] = Make(i == 0 ? "BallOnGrown" : "BallOnMade", Vector3f(10.0f * float(i), 2.5f, 0), Vector3f(1, 1, 1));
        Add<SphereCollider>(*balls[i]);
        bodies[i] = Add<Rigidbody>(*balls[i]);
    }
    for (int step = 0; step < 300 && !(bodies[0]->IsSleeping() && bodies[1]->IsSleeping()); ++step)
    {
        Frame();
        const Vector3f a = TransformOf(*balls[0]).GetPosition(), b = TransformOf(*balls[1]).GetPosition();
        ASSERT_NEAR(a.y, b.y, 1e-4f) << "step " << step;
    }
    ASSERT_TRUE(bodies[0]->IsSleeping());
    // Resting shapes overlap by the skin width.
    EXPECT_NEAR(TransformOf(*balls[0]).GetPosition().y, 1.5f - GetPhysicsSDK()->getParameter(NX_SKIN_WIDTH), 0.002f);

    // A body's own box scaled up takes the inertia of a body made with that box, not of its old size.
    Nerra::GameObject* scaledCrate = Make("ScaledCrate", Vector3f(20, 5, 0), Vector3f(1, 1, 1));
    Add<BoxCollider>(*scaledCrate);
    Rigidbody* scaledBody = Add<Rigidbody>(*scaledCrate);
    Nerra::GameObject* madeCrate = Make("MadeCrate", Vector3f(30, 5, 0), Vector3f(1, 2, 3));
    Add<BoxCollider>(*madeCrate);
    Rigidbody* madeBody = Add<Rigidbody>(*madeCrate);
    TransformOf(*scaledCrate).SetLocalScale(Vector3f(1, 2, 3));
    const NxVec3 expected = madeBody->GetActor()->getMassSpaceInertiaTensor();
    const NxVec3 actual = scaledBody->GetActor()->getMassSpaceInertiaTensor();
    ExpectVec(Vector3f(actual.x, actual.y, actual.z), Vector3f(expected.x, expected.y, expected.z), 1e-5f);
    EXPECT_GT(expected.x, 1.5f * 1.0f / 6) << "a unit cube of mass 1 has 1/6 on each axis";
}

// The 3D joints: the base's frames, descriptor and kit-joint life against the recording kit, the hinge,
// fixed and spring joints' descriptors, their transfers, and their motion on Bullet through the fixed step,
// the configurable joint's soft limits, force-limited drives and projection among it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Filters/MeshFilter.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Physics/CharacterJoint.h"
#include "Runtime/Physics/HingeJoint.h"
#include "Runtime/Physics/Joint.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsReports.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Runtime/Player/Hooks/PlayerLoopHooks.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/SettingsTestSupport.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Kits/PhysicsKit/Fake/RecordingPhysicsKit.h"
#include "Tests/Runtime/Physics/PhysicsComponentTest.h"
#include "Tests/Runtime/Meshes/MeshTestSupport.h"

using NerraTest::LogCapture;
using NerraTest::RecordingPhysicsKit;

namespace
{
    using ScopedPhysicsManager = NerraTest::ScopedSettingsManager<PhysicsManager, ManagerContext::kPhysicsManager>;
    using ScopedTimeManager = NerraTest::ScopedSettingsManager<TimeManager, ManagerContext::kTimeManager>;

    // Pi with the same digits as in Radians, so that expected angles built from either agree to
    // within float comparison.
    constexpr float kPi = 3.1415927f;
    // Compared with the error the hinge logs, so the wording of both has to change together.
    const char* const kOutOfBounds =
        "Joint limits for hinge joint out of bounds. Limits need to be between -360 and 360 degrees.";

    // The order of the operations matters: some tests compare the result with EXPECT_EQ, and a
    // reordered formula could round differently. For 90 degrees it gives 0.25 * 2 * pi, about
    // 1.5708.
    float Radians(float degrees) { return degrees / 360.0f * 2.0f * 3.1415927f; }

    // The kit under test: the recording fake (true) or Bullet.
    class JointTest : public NerraTest::PhysicsComponentTest
    {
    protected:
        void SetUp() override
        {
            PhysicsComponentTest::SetUp();
            // The step length is fixed at 0.02 s because the Bullet tests turn step counts into
            // times with it: 50 steps are one second.
            time = std::make_unique<ScopedTimeManager>();
            (*time)->SetFixedDeltaTime(0.02f);
        }
        // Gives the time manager back before the base fixture cleans up.
        void ReleaseBeforeCleanup() override { time.reset(); }
        Nerra::GameObject* Make(const char* name, bool active = true)
        {
            return objects.Add(NerraTest::NewGameObject(name, active));
        }
        // A ball of radius 0.5 and mass 1 with a body, at the position.
        Nerra::GameObject* Ball(const char* name, const Vector3f& position, const Quaternionf& rotation = Quaternionf(0, 0, 0, 1))
        {
            Nerra::GameObject* go = Make(name);
            NerraTest::TransformOf(*go).SetPositionAndRotation(position, rotation);
            Add<SphereCollider>(*go);
            Rigidbody* body = Add<Rigidbody>(*go);
            // Without angular drag a swinging or spinning ball keeps its energy, which the period,
            // limit and motor tests rely on for their hand-made numbers.
            body->SetAngularDrag(0);
            return go;
        }
        Rigidbody* BodyOf(Nerra::GameObject& go)
        {
            return static_cast<Rigidbody*>(go.GetComponentDerived(ClassID::Rigidbody));
        }
        // The fake's joint behind a component; null when it has none.
        template<class Kind>
        Kind* FakeOf(const Nerra::Joint& joint)
        {
            // The cast also gives null when the kit joint is of another kind, so asking a spring
            // joint for a revolute joint fails the test's null check and does not read the wrong
            // descriptor.
            return dynamic_cast<Kind*>(joint.GetKitJoint());
        }
        NerraTest::FakeRevoluteJoint* Revolute(const Nerra::Joint& joint) { return FakeOf<NerraTest::FakeRevoluteJoint>(joint); }
        NerraTest::FakeDistanceJoint* Distance(const Nerra::Joint& joint) { return FakeOf<NerraTest::FakeDistanceJoint>(joint); }
        NerraTest::FakeD6Joint* D6(const Nerra::Joint& joint) { return FakeOf<NerraTest::FakeD6Joint>(joint); }
        // The scene whose calls the recording kit lists under the prefix scene2, as used by the
        // call counts in the tests.
        NerraTest::FakeScene& MainScene() { return *kit->Scene(2); }
        // Runs the player loop's own physics hook, so that a step includes what the engine does
        // around the simulation, such as handling broken joints, and not the kit's step alone.
        static void FixedStep() { GetPlayerLoopHooks().physicsSimulate(); }

        std::unique_ptr<ScopedTimeManager> time;
    };

    // Compares component by component within an absolute tolerance. This overload takes the kit's
    // vector, the next one the engine's, so that both can be checked against the same expected
    // type.
    void ExpectVec(const NxVec3& actual, const Vector3f& expected, float tolerance = 1e-5f)
    {
        EXPECT_NEAR(actual.x, expected.x, tolerance);
        EXPECT_NEAR(actual.y, expected.y, tolerance);
        EXPECT_NEAR(actual.z, expected.z, tolerance);
    }

    void ExpectVec(const Vector3f& actual, const Vector3f& expected, float tolerance = 1e-5f)
    {
        EXPECT_NEAR(actual.x, expected.x, tolerance);
        EXPECT_NEAR(actual.y, expected.y, tolerance);
        EXPECT_NEAR(actual.z, expected.z, tolerance);
    }

    // The two fixtures add nothing to JointTest. They exist so that each group of tests can be
    // instantiated with its own kit: a test that reads fake descriptors cannot run on Bullet, and
    // one that watches motion needs real simulation.
    class FakeJointTest : public JointTest
    {
    };
    class BulletJointTest : public JointTest
    {
    };
}

// The parameter picks the kit in the base fixture, and the generator turns it into the readable
// test suffix Fake in place of an index.
INSTANTIATE_TEST_SUITE_P(Kits, FakeJointTest, ::testing::Values(true),
    [](const ::testing::TestParamInfo<bool>&) { return "Fake"; });
INSTANTIATE_TEST_SUITE_P(Kits, BulletJointTest, ::testing::Values(false),
    [](const ::testing::TestParamInfo<bool>&) { return "Bullet"; });

// ---- The base against the recording kit ----------------------------------------------------------------

TEST_P(FakeJointTest, AJointAddedFromCodeAnchorsAtTheTopOfItsBoundsAndTiesItsBodyToTheWorld)
{
    Nerra::GameObject* go = Make("Door");
    Transform& t = NerraTest::TransformOf(*go);
    // A quarter turn about z takes x to y and y to -x. Together with the scale of 2 below, it
    // makes mixed-up frames or a forgotten scale show up in the numbers.
    t.SetPositionAndRotation(Vector3f(1, 2, 3), AxisAngleToQuaternion(Vector3f(0, 0, 1), kPi / 2));
    t.SetLocalScale(Vector3f(2, 2, 2));
    NerraTest::ObjectPtr<Mesh> mesh = NerraTest::MakeMesh();
    // The box reaches from -0.5 to 1.5 in y and is centred on 0 in x and z, so the middle of its
    // top is (0, 1.5, 0), the anchor expected below.
    const Vector3f corners[2] = { Vector3f(-1, -0.5f, -1), Vector3f(1, 1.5f, 1) };
    mesh->SetVertices(corners, 2);
    mesh->RecalculateBounds();
    Add<MeshFilter>(*go)->SetSharedMesh(mesh.get());
    // The body has to be there before the hinge is added, because adding the hinge makes the kit
    // joint at once and that needs the body's actor.
    Rigidbody* body = Add<Rigidbody>(*go);
    Nerra::HingeJoint* hinge = Add<Nerra::HingeJoint>(*go);

    ExpectVec(hinge->GetAnchor(), Vector3f(0, 1.5f, 0));
    ExpectVec(hinge->GetAxis(), Vector3f(1, 0, 0));
    EXPECT_TRUE(hinge->GetAutoConfigureConnectedAnchor());
    auto* joint = Revolute(*hinge);
    ASSERT_NE(joint, nullptr);
    const NxRevoluteJointDesc& d = joint->desc;
    EXPECT_EQ(d.actor[0], body->GetActor());
    EXPECT_EQ(d.actor[1], nullptr) << "slot 1 is the world";
    // The pointer must be stored as an Object pointer: the kit hands it back untyped, and the
    // component is found again through it when the joint breaks.
    EXPECT_EQ(d.userData, static_cast<Object*>(hinge));
    // Rotation only: the scaled anchor (0, 3, 0) in the unscaled body frame.
    ExpectVec(d.localAnchor[0], Vector3f(0, 3, 0));
    ExpectVec(d.localAxis[0], Vector3f(1, 0, 0));
    // The normal starts from axis x anchor: (1, 0, 0) x (0, 1.5, 0).
    ExpectVec(d.localNormal[0], Vector3f(0, 0, 1));
    // The world anchor: (1, 2, 3) + R (0, 3, 0).
    ExpectVec(hinge->GetConnectedAnchor(), Vector3f(-2, 2, 3), 1e-5f);
    ExpectVec(d.localAnchor[1], Vector3f(-2, 2, 3), 1e-5f);
    // The body's x axis after the quarter turn about z is the world's y. The normal lies along z
    // and is left alone by that turn.
    ExpectVec(d.localAxis[1], Vector3f(0, 1, 0), 1e-5f);
    ExpectVec(d.localNormal[1], Vector3f(0, 0, 1), 1e-5f);
    // The break limits start at infinity, which reaches the kit as the largest finite float.
    EXPECT_EQ(d.maxForce, 3.4028235e38f);
    EXPECT_EQ(d.maxTorque, 3.4028235e38f);
    EXPECT_EQ(d.jointFlags & NX_JF_COLLISION_ENABLED, 0u);
    EXPECT_EQ(d.projectionMode, NX_JPM_NONE);
}

TEST_P(FakeJointTest, TheWorldFrameFallsBackForAZeroAxisAndAnAnchorAlongTheAxis)
{
    struct Case
    {
        Vector3f axis, anchor;
        Vector3f expectedAxis;
        bool expectNormal;
        Vector3f expectedNormal;
    };
    // The first two axes are zero or nearly so (length about 0.0014) and are replaced by x. In the
    // third the zero anchor gives no cross product, so the normal falls back to y. In the fourth
    // axis and anchor are parallel and any perpendicular normal will do. The last gives y x (2, 0,
    // 0) = (0, 0, -2), normalised to -z.
    const Case cases[] = {
        { Vector3f(0, 0, 0), Vector3f(0, 0, 0), Vector3f(1, 0, 0), true, Vector3f(0, 1, 0) },
        { Vector3f(0.001f, 0, 0.001f), Vector3f(0, 0, 0), Vector3f(1, 0, 0), true, Vector3f(0, 1, 0) },
        { Vector3f(1, 0, 0), Vector3f(0, 0, 0), Vector3f(1, 0, 0), true, Vector3f(0, 1, 0) },
        { Vector3f(0, 0, 2), Vector3f(0, 0, 5), Vector3f(0, 0, 1), false, Vector3f() },
        { Vector3f(0, 3, 0), Vector3f(2, 0, 0), Vector3f(0, 1, 0), true, Vector3f(0, 0, -1) },
    };
    Nerra::GameObject* go = Ball("Frame", Vector3f(0, 0, 0));
    Nerra::HingeJoint* hinge = Add<Nerra::HingeJoint>(*go);
    for (const Case& c : cases)
    {
        hinge->SetAnchor(c.anchor);
        hinge->SetAxis(c.axis);
        Vector3f anchor, axis, normal;
        hinge->GetWorldFrame(&anchor, &axis, &normal);
        ExpectVec(axis, c.expectedAxis);
        // Whatever fallback was taken, the normal has to be of unit length and perpendicular to
        // the axis, also in the case whose direction is left open.
        EXPECT_NEAR(Magnitude(normal), 1, 1e-5f);
        EXPECT_NEAR(Dot(normal, axis), 0, 1e-5f);
        if (c.expectNormal)
            ExpectVec(normal, c.expectedNormal);
        // The live joint took the frames.
        ExpectVec(Revolute(*hinge)->desc.localAxis[0], c.expectedAxis);
        // The ball sits unrotated at the origin, so its local directions equal the world ones and
        // can be compared directly.
        ExpectVec(Revolute(*hinge)->desc.localNormal[0], normal);
    }
}

TEST_P(FakeJointTest, AConnectedBodyNamingTheOwnBodyIsClearedByTheConsistencyCheck)
{
    Nerra::GameObject* go = Ball("Self", Vector3f(0, 0, 0));
    Nerra::GameObject* other = Ball("Other", Vector3f(3, 0, 0));
    Nerra::HingeJoint* hinge = Add<Nerra::HingeJoint>(*go);
    // Both ends of the joint would be the same body. The check has to drop the reference, while a
    // different body, tried afterwards, has to survive it.
    hinge->SetConnectedBody(BodyOf(*go));
    hinge->CheckConsistency();
    EXPECT_EQ(hinge->GetConnectedBody(), nullptr);
    hinge->SetConnectedBody(BodyOf(*other));
    hinge->CheckConsistency();
    EXPECT_EQ(hinge->GetConnectedBody(), BodyOf(*other));
}

TEST_P(FakeJointTest, AConnectedBodysDeactivationRemakesTheJointToTheWorldAndItsReturnRemakesItWithTheBody)
{
    Nerra::GameObject* go = Ball("Swing", Vector3f(0, 0, 0));
    Nerra::GameObject* post = Ball("Post", Vector3f(0, 2, 0));
    Nerra::HingeJoint* hinge = Add<Nerra::HingeJoint>(*go);
    hinge->SetConnectedBody(BodyOf(*post));
    hinge->SetAnchor(Vector3f(0, 1, 0));
    // Adding the hinge already made a kit joint. Create brings it in line with the connected body
    // and anchor given since then.
    hinge->Create();
    NxJoint* first = hinge->GetKitJoint();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Revolute(*hinge)->desc.actor[1], BodyOf(*post)->GetActor());
    // The own anchor is at (0, 1, 0) in the world and the post's centre at (0, 2, 0), so in the
    // post's frame the point is (0, -1, 0).
    ExpectVec(hinge->GetConnectedAnchor(), Vector3f(0, -1, 0));
    ExpectVec(Revolute(*hinge)->desc.localAnchor[1], Vector3f(0, -1, 0));

    // Reloading with the same actors keeps the joint.
    const size_t releases = kit->Count("scene2.releaseJoint");
    // With unchanged actors Create loads the descriptor into the living joint, which the load
    // count shows. Making a new one would lose the joint's state.
    hinge->Create();
    EXPECT_EQ(kit->Count("scene2.releaseJoint"), releases);
    EXPECT_EQ(Revolute(*hinge)->loads, 1);

    post->Deactivate(Nerra::kNormalDeactivate);
    // The inactive post has no actor to offer, so slot 1 changes from a body to the world. A
    // different actor pair calls for a new joint, hence exactly one more release.
    hinge->Create();
    EXPECT_EQ(kit->Count("scene2.releaseJoint"), releases + 1);
    ASSERT_NE(Revolute(*hinge), nullptr);
    EXPECT_EQ(Revolute(*hinge)->desc.actor[1], nullptr);
    // The world anchor of the connected anchor: the post's transform still places it.
    ExpectVec(Revolute(*hinge)->desc.localAnchor[1], Vector3f(0, 1, 0));

    post->Activate();
    // The actor pair changes a second time, back to the post, so the joint is released and made
    // once more.
    hinge->Create();
    EXPECT_EQ(kit->Count("scene2.releaseJoint"), releases + 2);
    EXPECT_EQ(Revolute(*hinge)->desc.actor[1], BodyOf(*post)->GetActor());
}

TEST_P(FakeJointTest, AStoredConnectedAnchorIsUsedUnchangedWithoutAutomaticConfiguration)
{
    Nerra::GameObject* go = Ball("Pendulum", Vector3f(0, 0, 0));
    Nerra::GameObject* post = Ball("Post", Vector3f(5, 0, 0));
    // The quarter turn about y and the offset of 5 make the post's frame differ from the world's,
    // so an anchor converted by mistake would come out changed.
    NerraTest::TransformOf(*post).SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), kPi / 2));
    Nerra::HingeJoint* hinge = Add<Nerra::HingeJoint>(*go);
    // With the kit joint released, the setters below cannot work on a living joint. AwakeAfterLoad
    // then makes it from the stored values, as after loading.
    hinge->ReleaseKitJoint();
    hinge->SetConnectedBody(BodyOf(*post));
    hinge->SetAutoConfigureConnectedAnchor(false);
    hinge->SetConnectedAnchor(Vector3f(0, 1, 0));
    hinge->AwakeAfterLoad(0);
    ExpectVec(hinge->GetConnectedAnchor(), Vector3f(0, 1, 0));
    // TP(C, (0, 1, 0)) - Pos(C) in C's rotation: (0, 1, 0).
    ExpectVec(Revolute(*hinge)->desc.localAnchor[1], Vector3f(0, 1, 0));
    // The axis (1, 0, 0) in the post's frame, turned a quarter about y.
    ExpectVec(Revolute(*hinge)->desc.localAxis[1], Vector3f(0, 0, 1), 1e-5f);

    hinge->SetAutoConfigureConnectedAnchor(true);
    // Switching the automatic mode on recomputes the anchor at once. The own anchor is the origin,
    // which is (-5, 0, 0) from the post, and undoing the post's quarter turn about y gives (0, 0,
    // -5).
    ExpectVec(hinge->GetConnectedAnchor(), Vector3f(0, 0, -5), 1e-5f);
}

TEST_P(FakeJointTest, BreakLimitsPassUnchangedAndInfinityAsTheLargestFloat)
{
    const struct
    {
        float force, torque;
        NxReal kitForce, kitTorque;
    } cases[] = {
        { INFINITY, INFINITY, 3.4028235e38f, 3.4028235e38f },
        { 10, INFINITY, 10, 3.4028235e38f },
        { 250.5f, 0.75f, 250.5f, 0.75f },
    };
    for (const auto& c : cases)
    {
        Nerra::GameObject* go = Ball("Breakable", Vector3f(0, 0, 0));
        Nerra::FixedJoint* joint = Add<Nerra::FixedJoint>(*go);
        joint->SetBreakForce(c.force);
        joint->SetBreakTorque(c.torque);
        joint->Create();
        // The values are compared exactly, since a finite limit has to pass without any
        // conversion. The fixed joint is a D6 joint in the kit, which is why that fake is read.
        EXPECT_EQ(D6(*joint)->desc.maxForce, c.kitForce);
        EXPECT_EQ(D6(*joint)->desc.maxTorque, c.kitTorque);
    }
}

TEST_P(FakeJointTest, CollisionSwitchesOnALiveJointThroughTheReadBackKeepingItsLimits)
{
    Nerra::GameObject* go = Ball("Lid", Vector3f(0, 0, 0));
    Nerra::HingeJoint* hinge = Add<Nerra::HingeJoint>(*go);
    // Limits and motor are set so that there is something to lose: the collision switch changes
    // one bit of the descriptor and has to leave the rest as it was.
    hinge->m_UseLimits = true;
    hinge->m_Limits.min = -10;
    hinge->m_Limits.max = 45;
    hinge->m_UseMotor = true;
    hinge->m_Motor.force = 3;
    hinge->Create();
    NxJoint* live = hinge->GetKitJoint();
    const size_t creates = kit->Count("scene2.createJoint");
    hinge->SetEnableCollision(true);
    EXPECT_TRUE(hinge->GetEnableCollision());
    // The same pointer and an unchanged creation count show that the joint was changed in place.
    EXPECT_EQ(hinge->GetKitJoint(), live);
    EXPECT_EQ(kit->Count("scene2.createJoint"), creates);
    const NxRevoluteJointDesc& d = Revolute(*hinge)->desc;
    EXPECT_EQ(d.jointFlags & NX_JF_COLLISION_ENABLED, 1u);
    // Both flags must still be set, and the upper limit must still be 45 degrees in radians, about
    // 0.785, not converted a second time.
    EXPECT_EQ(d.flags, NxU32(NX_RJF_LIMIT_ENABLED | NX_RJF_MOTOR_ENABLED));
    EXPECT_FLOAT_EQ(d.limit.high.value, Radians(45));
    EXPECT_EQ(d.motor.maxForce, 3);
    hinge->SetEnableCollision(false);
    EXPECT_EQ(Revolute(*hinge)->desc.jointFlags & NX_JF_COLLISION_ENABLED, 0u);
    // Clearing the collision bit must not clear its neighbour, the visualization flag.
    EXPECT_EQ(Revolute(*hinge)->desc.jointFlags & NX_JF_VISUALIZATION, NxU32(NX_JF_VISUALIZATION));
}

TEST_P(FakeJointTest, SettersOnAnInactiveObjectOnlyStoreAndReachNoKit)
{
    Nerra::GameObject* go = Ball("Sleeper", Vector3f(0, 0, 0));
    Nerra::HingeJoint* hinge = Add<Nerra::HingeJoint>(*go);
    go->Deactivate(Nerra::kNormalDeactivate);
    EXPECT_EQ(hinge->GetKitJoint(), nullptr) << "deactivation releases the kit joint";
    // Counts the calls of every kind, so that a setter reaching the kit in any way is noticed, not
    // just one that makes a joint.
    const size_t calls = kit->calls.size();
    hinge->SetAxis(Vector3f(0, 1, 0));
    hinge->SetAnchor(Vector3f(0, 2, 0));
    hinge->SetConnectedAnchor(Vector3f(1, 1, 1));
    hinge->SetAutoConfigureConnectedAnchor(false);
    hinge->SetEnableCollision(true);
    EXPECT_EQ(kit->calls.size(), calls);
    ExpectVec(hinge->GetAxis(), Vector3f(0, 1, 0));
    ExpectVec(hinge->GetConnectedAnchor(), Vector3f(1, 1, 1));
    // Activation builds the joint from what the setters stored. There is no connected body, so the
    // connected anchor (1, 1, 1) is a world position and goes into slot 1 as it is.
    go->Activate();
    ASSERT_NE(Revolute(*hinge), nullptr);
    ExpectVec(Revolute(*hinge)->desc.localAnchor[1], Vector3f(1, 1, 1));
    EXPECT_EQ(Revolute(*hinge)->desc.jointFlags & NX_JF_COLLISION_ENABLED, 1u);
}

TEST_P(FakeJointTest, AJointWithoutABodyLogsItsObjectAtEachCreationAndCallsNoKit)
{
    Nerra::GameObject* go = Make("Bodiless");
    LogCapture log;
    const size_t calls = kit->Count("scene2.");
    // The unchecked way of adding leaves the object without a Rigidbody, a state that the joint
    // has to report and survive.
    Nerra::HingeJoint* hinge = static_cast<Nerra::HingeJoint*>(
        AddComponentUnchecked(*go, ClassID::HingeJoint, nullptr, nullptr));
    hinge->Create();
    // Attaching awakes it once, adding it awakes it again, then the call.
    const char* const kNeedsBody = "The joint on the game object 'Bodiless' needs a Rigidbody on the same game object.";
    EXPECT_EQ(log.Count(LogType_Error), 3u);
    EXPECT_TRUE(log.HasError(kNeedsBody));
    EXPECT_EQ(kit->Count("scene2."), calls);
    EXPECT_EQ(hinge->GetKitJoint(), nullptr);
}

TEST_P(FakeJointTest, WithoutTheKitAJointStaysWithoutAKitJoint)
{
    // Physics is shut down and started again with the kit refusing to make its SDK, so there is no
    // dynamics scene while the ball and its hinge are set up.
    CleanupPhysics();
    kit->failCreateSDK = true;
    InitializePhysics();
    ASSERT_EQ(GetDynamicsScene(), nullptr);
    Nerra::GameObject* go = Ball("Offline", Vector3f(0, 0, 0));
    LogCapture log;
    Nerra::HingeJoint* hinge = Add<Nerra::HingeJoint>(*go);
    hinge->Create();
    hinge->SetAxis(Vector3f(0, 0, 1));
    EXPECT_EQ(hinge->GetKitJoint(), nullptr);
    // A missing kit is not the joint's mistake, so Add, Create and SetAxis all have to return
    // quietly.
    EXPECT_EQ(log.Count(LogType_Error), 0u);
}

TEST_P(FakeJointTest, ARefusedDescriptorLeavesNoKitJointWithTheKitsMessageOnly)
{
    Nerra::GameObject* go = Ball("Refused", Vector3f(0, 0, 0));
    Nerra::SpringJoint* spring = Add<Nerra::SpringJoint>(*go);
    // Adding the spring made a valid joint. It is released first, so that the refused descriptor
    // meets no living joint.
    spring->ReleaseKitJoint();
    spring->m_Spring = -1;
    LogCapture log;
    spring->AwakeAfterLoad(0);
    EXPECT_EQ(spring->GetKitJoint(), nullptr);
    // One creation came from adding the component and one from the refused attempt. There is no
    // second try.
    EXPECT_EQ(kit->Count("scene2.createJoint"), 2u);
    // The component adds no message of its own to the kit's.
    EXPECT_EQ(log.Count(LogType_Error), 1u);
    EXPECT_TRUE(log.HasError("createJoint: the joint descriptor is invalid."));
}

TEST_P(FakeJointTest, ABrokenJointIsForgottenAtOnceAndItsComponentDestroyedInTheStep)
{
    Nerra::GameObject* go = Ball("Snapping", Vector3f(0, 0, 0));
    Nerra::HingeJoint* hinge = Add<Nerra::HingeJoint>(*go);
    const int id = hinge->GetInstanceID();
    NxJoint* live = hinge->GetKitJoint();
    ASSERT_NE(live, nullptr);
    // Makes the fake report this joint as broken with a force of 12.5 when the results of the next
    // step are fetched.
    MainScene().breakOnFetch.push_back({ live, 12.5f });
    FixedStep();
    // The lookup goes by instance ID, because the component is expected to be gone and its pointer
    // may no longer be used.
    EXPECT_EQ(Object::FindLoadedObject(id), nullptr);
    EXPECT_EQ(MainScene().getNbJoints(), 0u) << "the kit released it";
    // The kit disposes of a broken joint itself. The component therefore has to forget its pointer
    // before it is destroyed, or the joint would be released twice.
    EXPECT_EQ(kit->Count("scene2.releaseJoint"), 1u) << "released once, by the kit";

    // On an inactive object: no message, the component still goes.
    Nerra::GameObject* idle = Ball("Idle", Vector3f(4, 0, 0));
    Nerra::HingeJoint* quiet = Add<Nerra::HingeJoint>(*idle);
    // Deactivation released the component's own kit joint, so a break for it can be reported only
    // through a joint made by hand, as below.
    idle->Deactivate(Nerra::kNormalDeactivate);
    const int quietID = quiet->GetInstanceID();
    NxRevoluteJointDesc desc;
    desc.actor[0] = BodyOf(*go) ? nullptr : nullptr;
    desc.actor[1] = BodyOf(*idle)->GetActor() ? nullptr : nullptr;
    Nerra::GameObject* anchorObject = Ball("Anchor", Vector3f(8, 0, 0));
    desc.actor[0] = BodyOf(*anchorObject)->GetActor();
    // This link is all that ties the hand-made joint to the inactive component. The break handling
    // has to follow it even though the joint hangs on another object's body.
    desc.userData = static_cast<Object*>(quiet);
    NxJoint* stray = GetDynamicsScene()->createJoint(desc);
    ASSERT_NE(stray, nullptr);
    MainScene().breakOnFetch.push_back({ stray, 3.0f });
    FixedStep();
    EXPECT_EQ(Object::FindLoadedObject(quietID), nullptr);
}

// ---- Hinge, fixed and spring descriptors ---------------------------------------------------------------

TEST_P(FakeJointTest, HingeLimitsAreClampedConvertedAndOrderedWithTheirOwnBounces)
{
    struct Case
    {
        float min, max;
        size_t errors;
        float low, high;        // radians
        float lowBounce, highBounce;
    };
    // Each bound outside 360 degrees logs one error, and an inverted pair is exchanged together
    // with its bounces. For 500 and -700 the bounds become 360 and -360 with two errors, then
    // change places, so the low end carries 0.2, the bounce that belonged to the maximum.
    const Case cases[] = {
        { -400, 30, 1, -2 * kPi, Radians(30), 0.1f, 0.2f },
        { 60, -60, 0, Radians(-60), Radians(60), 0.2f, 0.1f },
        { 500, -700, 2, -2 * kPi, 2 * kPi, 0.2f, 0.1f },
        { -20, 20, 0, Radians(-20), Radians(20), 0.1f, 0.2f },
    };
    Nerra::GameObject* go = Ball("Hinged", Vector3f(0, 0, 0));
    Nerra::HingeJoint* hinge = Add<Nerra::HingeJoint>(*go);
    for (const Case& c : cases)
    {
        hinge->m_Limits.min = c.min;
        hinge->m_Limits.max = c.max;
        hinge->m_Limits.minBounce = 0.1f;
        hinge->m_Limits.maxBounce = 0.2f;
        // A new capture for each case keeps the errors of one case out of the count of the next.
        LogCapture log;
        hinge->Create();
        EXPECT_EQ(log.Count(LogType_Error), c.errors) << c.min << " " << c.max;
        if (c.errors)
        {
            EXPECT_TRUE(log.HasError(kOutOfBounds));
        }
        const NxRevoluteJointDesc& d = Revolute(*hinge)->desc;
        EXPECT_FLOAT_EQ(d.limit.low.value, c.low) << c.min;
        EXPECT_FLOAT_EQ(d.limit.high.value, c.high) << c.max;
        EXPECT_FLOAT_EQ(d.limit.low.restitution, c.lowBounce);
        EXPECT_FLOAT_EQ(d.limit.high.restitution, c.highBounce);
        // Clamping and exchanging work on the values for the kit. The component keeps what was
        // entered, so that it is shown and saved unchanged.
        EXPECT_EQ(hinge->m_Limits.min, c.min) << "the component's limits stay";
        // The limits are written even while their use is switched off. The flags alone decide
        // whether the kit applies them.
        EXPECT_EQ(d.flags, 0u) << "all three uses are off";
    }
}

TEST_P(FakeJointTest, HingeMotorSpringAndFlagsReachTheDescriptorInRadians)
{
    struct Case
    {
        bool limits, motor, spring;
        NxU32 flags;
    };
    // Each use has its own bit: 1 for the limits, 2 for the motor, 4 for the spring. All three
    // together give 7.
    const Case cases[] = { { false, false, false, 0 }, { true, false, false, 1 }, { false, true, false, 2 },
        { false, false, true, 4 }, { true, true, true, 7 } };
    Nerra::GameObject* go = Ball("Motorised", Vector3f(0, 0, 0));
    Nerra::HingeJoint* hinge = Add<Nerra::HingeJoint>(*go);
    // The fields are target velocity in degrees per second, force and free spin. The spring below
    // is spring, damper and target angle in degrees.
    hinge->m_Motor = { 360, 100, 1 };
    hinge->m_Spring = { 30, 2, 90 };
    for (const Case& c : cases)
    {
        hinge->m_UseLimits = c.limits;
        hinge->m_UseMotor = c.motor;
        hinge->m_UseSpring = c.spring;
        hinge->Create();
        const NxRevoluteJointDesc& d = Revolute(*hinge)->desc;
        EXPECT_EQ(d.flags, c.flags);
        EXPECT_FLOAT_EQ(d.motor.velTarget, 2 * kPi);
        // An exact comparison in addition to the tolerant one above: it pins down the order of the
        // operations in the conversion, not just its result.
        EXPECT_EQ(d.motor.velTarget, 360.0f / 360.0f * 2.0f * 3.1415927f);
        EXPECT_EQ(d.motor.maxForce, 100);
        EXPECT_EQ(d.motor.freeSpin, 1u);
        EXPECT_EQ(d.spring.spring, 30);
        EXPECT_EQ(d.spring.damper, 2);
        // The target of 90 degrees arrives as pi / 2, while spring and damper have no angle in
        // them here and pass unchanged.
        EXPECT_FLOAT_EQ(d.spring.targetValue, kPi / 2);
    }
}

TEST_P(FakeJointTest, SpringDistancesGoInAscendingOrderWithTheThreeFlagsAndTheResetValues)
{
    Nerra::GameObject* go = Ball("Bungee", Vector3f(0, 0, 0));
    Nerra::SpringJoint* spring = Add<Nerra::SpringJoint>(*go);
    // Adding a component from code resets it, so these are the defaults a new spring joint starts
    // with.
    EXPECT_EQ(spring->m_MinDistance, 0);
    EXPECT_EQ(spring->m_MaxDistance, 0.5f);
    EXPECT_EQ(spring->m_Spring, 2.0f);
    EXPECT_EQ(spring->m_Damper, 0.2f);
    ExpectVec(spring->GetAnchor(), Vector3f(0, 0, 0));
    const struct
    {
        // The second case enters the distances the wrong way round, 2 and 1, and expects them as 1
        // and 2. In the third they are equal, which has to stay a valid range of no width.
        float min, max, low, high;
    } cases[] = { { 0, 0.5f, 0, 0.5f }, { 2, 1, 1, 2 }, { 1.5f, 1.5f, 1.5f, 1.5f } };
    for (const auto& c : cases)
    {
        spring->m_MinDistance = c.min;
        spring->m_MaxDistance = c.max;
        spring->Create();
        const NxDistanceJointDesc& d = Distance(*spring)->desc;
        EXPECT_EQ(d.minDistance, c.low);
        EXPECT_EQ(d.maxDistance, c.high);
        // The three flags are set in each case, also for a minimum of 0 and for equal distances.
        EXPECT_EQ(d.flags, 7u);
        EXPECT_EQ(d.spring.spring, 2.0f);
        EXPECT_EQ(d.spring.damper, 0.2f);
        EXPECT_EQ(d.spring.targetValue, 0) << "the kit's default";
    }
}

TEST_P(FakeJointTest, AFixedJointLocksAllSixMotionsAndTiesToTheWorldWhileItsBodyIsInactive)
{
    Nerra::GameObject* go = Ball("Welded", Vector3f(1, 1, 1));
    Nerra::GameObject* base = Ball("Base", Vector3f(1, 3, 1));
    // An inactive body has no actor, so the joint has to fall back to the world even though a
    // connected body is set.
    base->Deactivate(Nerra::kNormalDeactivate);
    Nerra::FixedJoint* joint = Add<Nerra::FixedJoint>(*go);
    joint->SetConnectedBody(BodyOf(*base));
    joint->Create();
    const NxD6JointDesc& d = D6(*joint)->desc;
    for (NxD6JointMotion m : { d.xMotion, d.yMotion, d.zMotion, d.swing1Motion, d.swing2Motion, d.twistMotion })
        EXPECT_EQ(m, NX_D6JOINT_MOTION_LOCKED);
    EXPECT_EQ(d.actor[1], nullptr);
    // Both frames coincide in the world: the body's own pose is held.
    ExpectVec(d.localAnchor[1], Vector3f(1, 1, 1));
    ExpectVec(d.localAnchor[0], Vector3f(0, 0, 0));
}

// ---- Transfers -----------------------------------------------------------------------------------------

namespace
{
    // Takes the direct children only, in their stored order, so that a comparison notices a moved
    // field as well as a missing one.
    std::vector<std::string> FieldNames(const TypeTree& tree)
    {
        std::vector<std::string> names;
        for (const TypeTree& c : tree.children)
            names.push_back(std::string(c.fieldName.c_str()));
        return names;
    }

    const TypeTree* Field(const TypeTree& tree, const char* name)
    {
        // Returns the first direct child with the name, or null. It does not search deeper, so
        // nested fields are reached by calling it again on the child.
        for (const TypeTree& c : tree.children)
            if (std::string(c.fieldName.c_str()) == name)
                return &c;
        return nullptr;
    }
}

TEST_P(FakeJointTest, TheTypeTreesNameTheHeadTheKindsFieldsAndTheTailWithTheirFlags)
{
    // The joint belongs to no game object and makes no kit joint, since the type tree depends on
    // the class and not on a working joint.
    Nerra::HingeJoint* hinge = NerraTest::NewObject<Nerra::HingeJoint>();
    TypeTree tree;
    GenerateTypeTree(*hinge, tree);
    EXPECT_EQ(FieldNames(tree), (std::vector<std::string>{ "m_GameObject", "m_ConnectedBody", "m_Anchor", "m_Axis",
                                    "m_AutoConfigureConnectedAnchor", "m_ConnectedAnchor", "m_UseSpring", "m_Spring",
                                    "m_UseMotor", "m_Motor", "m_UseLimits", "m_Limits", "m_BreakForce",
                                    "m_BreakTorque", "m_EnableCollision" }));
    // The expected flags are exact values, so an extra flag fails as well as a missing one. The
    // bool before the connected anchor carries 0x4000 on top of 2048, 18432 in all.
    const struct
    {
        const char* name;
        const char* type;
        uint32_t flags;
    } fields[] = { { "m_ConnectedBody", "PPtr<Rigidbody>", 2048 }, { "m_Anchor", "Vector3f", 2048 },
        { "m_Axis", "Vector3f", 2048 }, { "m_AutoConfigureConnectedAnchor", "bool", 2048 | 0x4000 },
        { "m_ConnectedAnchor", "Vector3f", 2048 }, { "m_Spring", "JointSpring", 0 }, { "m_Motor", "JointMotor", 0 },
        { "m_Limits", "JointLimits", 0 }, { "m_BreakForce", "float", 0 }, { "m_BreakTorque", "float", 0 },
        { "m_EnableCollision", "bool", 0 } };
    for (const auto& f : fields)
    {
        const TypeTree* node = Field(tree, f.name);
        ASSERT_NE(node, nullptr) << f.name;
        EXPECT_EQ(std::string(node->typeName.c_str()), f.type) << f.name;
        EXPECT_EQ(node->metaFlags, f.flags) << f.name;
    }
    EXPECT_EQ(FieldNames(*Field(tree, "m_Limits")), (std::vector<std::string>{ "min", "max", "minBounce", "maxBounce" }));
    EXPECT_EQ(FieldNames(*Field(tree, "m_Spring")), (std::vector<std::string>{ "spring", "damper", "targetPosition" }));
    const TypeTree& motor = *Field(tree, "m_Motor");
    // The stored order of the motor's fields is also the order in which the tests fill it in
    // braces.
    EXPECT_EQ(FieldNames(motor), (std::vector<std::string>{ "targetVelocity", "force", "freeSpin" }));
    EXPECT_EQ(std::string(Field(motor, "freeSpin")->typeName.c_str()), "int");
    EXPECT_EQ(Field(motor, "freeSpin")->metaFlags, 256u);
    EXPECT_EQ(Field(motor, "force")->metaFlags, 0u);
    EXPECT_EQ(Field(motor, "targetVelocity")->metaFlags, 2048u);
    for (const char* name : { "spring", "damper", "targetPosition" })
        EXPECT_EQ(Field(*Field(tree, "m_Spring"), name)->metaFlags, 2048u) << name;
    DeleteObject(hinge);

    Nerra::FixedJoint* fixed = NerraTest::NewObject<Nerra::FixedJoint>();
    TypeTree fixedTree;
    GenerateTypeTree(*fixed, fixedTree);
    // A fixed joint has no anchor or axis to store: the head ends after the connected body and the
    // tail with the break limits follows directly.
    EXPECT_EQ(FieldNames(fixedTree), (std::vector<std::string>{ "m_GameObject", "m_ConnectedBody", "m_BreakForce",
                                         "m_BreakTorque", "m_EnableCollision" }));
    DeleteObject(fixed);

    Nerra::SpringJoint* spring = NerraTest::NewObject<Nerra::SpringJoint>();
    TypeTree springTree;
    GenerateTypeTree(*spring, springTree);
    EXPECT_EQ(FieldNames(springTree), (std::vector<std::string>{ "m_GameObject", "m_ConnectedBody", "m_Anchor",
                                          "m_AutoConfigureConnectedAnchor", "m_ConnectedAnchor", "m_Spring",
                                          "m_Damper", "m_MinDistance", "m_MaxDistance", "m_BreakForce",
                                          "m_BreakTorque", "m_EnableCollision" }));
    for (const char* name : { "m_Spring", "m_Damper", "m_MinDistance", "m_MaxDistance" })
        EXPECT_EQ(Field(springTree, name)->metaFlags, 2048u) << name;
    DeleteObject(spring);
}

TEST_P(FakeJointTest, WriteReadWriteGivesTheSameBytesForTheThreeKinds)
{
    Nerra::GameObject* go = Ball("Serialized", Vector3f(0, 0, 0));
    Nerra::GameObject* other = Ball("Partner", Vector3f(2, 0, 0));
    Nerra::HingeJoint* hinge = NerraTest::NewObject<Nerra::HingeJoint>();
    // The values differ from one another, so that fields exchanged between writing and reading
    // cannot go unnoticed.
    hinge->SetAnchor(Vector3f(0.25f, -1, 2));
    hinge->SetAxis(Vector3f(0, 0, 1));
    hinge->SetConnectedBody(BodyOf(*other));
    hinge->m_UseSpring = true;
    hinge->m_Spring = { 1, 2, 3 };
    hinge->m_Motor = { 4, 5, 1 };
    hinge->m_UseLimits = true;
    hinge->m_Limits.min = -7;
    hinge->m_Limits.max = 8;
    hinge->m_Limits.minBounce = 0.5f;
    hinge->m_Limits.maxBounce = 0.25f;
    hinge->SetBreakForce(99);
    hinge->SetEnableCollision(true);
    Nerra::FixedJoint* fixed = NerraTest::NewObject<Nerra::FixedJoint>();
    fixed->SetBreakTorque(12);
    Nerra::SpringJoint* spring = NerraTest::NewObject<Nerra::SpringJoint>();
    spring->Reset();
    spring->m_MinDistance = 0.1f;
    spring->SetAutoConfigureConnectedAnchor(false);
    for (Object* object : std::initializer_list<Object*>{ hinge, fixed, spring })
    {
        dynamic_array<uint8_t> first, second;
        WriteObjectToBuffer(*object, first);
        // The copy starts as a new object with default values. A field that is written but not
        // read back would keep its default and make the second buffer differ from the first.
        Object* copy = Object::Produce(object->GetClassID(), 0, kMemBaseObject, kCreateObjectDefault);
        ReadObjectFromBuffer(*copy, first);
        WriteObjectToBuffer(*copy, second);
        EXPECT_EQ(std::vector<uint8_t>(first.begin(), first.end()), std::vector<uint8_t>(second.begin(), second.end()))
            << object->GetClassID();
        DeleteObject(copy);
    }
    // Equal buffers cannot reveal a field that is left out of both directions. These direct
    // comparisons of a few values close that gap for the hinge.
    auto* hingeCopy = static_cast<Nerra::HingeJoint*>(Object::Produce(ClassID::HingeJoint, 0, kMemBaseObject, kCreateObjectDefault));
    dynamic_array<uint8_t> bytes;
    WriteObjectToBuffer(*hinge, bytes);
    ReadObjectFromBuffer(*hingeCopy, bytes);
    EXPECT_EQ(hingeCopy->m_Limits.maxBounce, 0.25f);
    EXPECT_EQ(hingeCopy->m_Motor.freeSpin, 1);
    // The reference to the body has to lead to the same living Rigidbody after the round trip, not
    // just to equal bytes.
    EXPECT_EQ(hingeCopy->GetConnectedBody(), BodyOf(*other));
    EXPECT_EQ(hingeCopy->GetBreakForce(), 99);
    EXPECT_TRUE(hingeCopy->GetEnableCollision());
    DeleteObject(hingeCopy);
    for (Object* object : std::initializer_list<Object*>{ hinge, fixed, spring })
        DeleteObject(object);
    (void)go;
}

// ---- On Bullet through the fixed step ------------------------------------------------------------------

namespace
{
    // The angle (radians) of the ball about +z around the pivot, from hanging straight down.
    float SwingAngle(const Transform& ball, const Vector3f& pivot)
    {
        const Vector3f d = ball.GetPosition() - pivot;
        // The arguments are arranged so that hanging straight down, (0, -1), gives atan2(0, 1) =
        // 0, and a ball out to the +x side gives a positive angle, in the sense of a turn about
        // +z.
        return std::atan2(d.x, -d.y);
    }
}

TEST_P(BulletJointTest, AHingedBallSwingsWithThePeriodOfItsInertiaAboutThePivot)
{
    // A ball of radius 0.5 hanging 1 below the pivot: I = 0.4 m r^2 + m l^2 = 1.1.
    const Vector3f pivot(0, 1, 0);
    // A swing of 5 degrees is small enough for the small-angle formula: the true period is longer
    // by about 0.05 percent, far inside the tolerance of 1 percent.
    const float start = Radians(5);
    const Quaternionf tilt = AxisAngleToQuaternion(Vector3f(0, 0, 1), start);
    Nerra::GameObject* go = Ball("Pendulum", pivot + RotateVectorByQuat(tilt, Vector3f(0, -1, 0)), tilt);
    Nerra::HingeJoint* hinge = Add<Nerra::HingeJoint>(*go);
    // The anchor is in the ball's frame. Tilting the ball together with its offset puts the point
    // 1 above its centre exactly on the pivot, so the joint starts without any error to correct.
    hinge->SetAnchor(Vector3f(0, 1, 0));
    hinge->SetAxis(Vector3f(0, 0, 1));
    ASSERT_NE(hinge->GetKitJoint(), nullptr);
    const Transform& t = NerraTest::TransformOf(*go);
    EXPECT_NEAR(SwingAngle(t, pivot), start, 1e-4f);

    // Times of the upward zero crossings (moving towards +angle), interpolated within the step.
    std::vector<float> crossings;
    float previous = SwingAngle(t, pivot);
    // Six upward crossings need five and three quarter periods, about 12.1 s. The bound of 700
    // steps is 14 s, so a swing that is far too slow ends the loop instead of running on.
    for (int step = 1; step <= 700 && crossings.size() < 6; ++step)
    {
        FixedStep();
        const float angle = SwingAngle(t, pivot);
        // The fraction of the step before the crossing is added by linear interpolation. If step
        // 10 goes from -0.01 to 0.03, the fraction is 0.25 and the time 0.02 * 9.25 = 0.185 s.
        if (previous < 0 && angle >= 0)
            crossings.push_back(0.02f * (float(step - 1) + previous / (previous - angle)));
        previous = angle;
        ASSERT_LT(std::fabs(angle), start * 1.05f) << "no energy is gained";
        ASSERT_NEAR(Magnitude(t.GetPosition() - pivot), 1, 0.01f) << "the ball stays on its circle";
    }
    ASSERT_EQ(crossings.size(), 6u);
    // Six crossings enclose five whole periods. Averaging over them makes the error of a single
    // crossing count for less.
    const float period = (crossings[5] - crossings[0]) / 5;
    // The physical pendulum formula with m g l = 9.81 gives about 2.104 s. The tolerance is about
    // 0.021 s, so the point mass's 2.006 s would fail and the test does see the ball's inertia.
    const float expected = 2 * kPi * std::sqrt(1.1f / 9.81f);
    EXPECT_NEAR(period, expected, expected * 0.01f) << "a point mass would swing in 2.006 s";
}

TEST_P(BulletJointTest, HingeLimitsStopTheSwingAtTheirAngle)
{
    const Vector3f pivot(10, 1, 0);
    const float start = Radians(30);
    const Quaternionf tilt = AxisAngleToQuaternion(Vector3f(0, 0, 1), start);
    Nerra::GameObject* go = Ball("Limited", pivot + RotateVectorByQuat(tilt, Vector3f(0, -1, 0)), tilt);
    Nerra::HingeJoint* hinge = Add<Nerra::HingeJoint>(*go);
    hinge->SetAnchor(Vector3f(0, 1, 0));
    hinge->SetAxis(Vector3f(0, 0, 1));
    hinge->m_UseLimits = true;
    hinge->m_Limits.min = -20;
    hinge->m_Limits.max = 20;
    // Adding the hinge made a joint without limits. Create passes the new values on before the
    // first step, while the ball is still at its starting angle.
    hinge->Create();
    const Transform& t = NerraTest::TransformOf(*go);
    // The hinge angle counts from the pose it was made in: 30 degrees out, so the swing down is stopped at 10.
    float lowest = 0;
    for (int step = 0; step < 150; ++step)
    {
        FixedStep();
        // Measured from the starting pose, as the hinge does. A relative -20 is therefore 10
        // degrees from hanging straight down.
        const float relative = SwingAngle(t, pivot) - start;
        lowest = std::min(lowest, relative);
        ASSERT_GT(relative, Radians(-21)) << step;
        ASSERT_LT(relative, Radians(21)) << step;
    }
    // The bounds inside the loop would also hold for a ball that hardly moves. This shows that the
    // limit was in fact reached.
    EXPECT_LT(lowest, Radians(-18)) << "the swing reached the limit";
}

TEST_P(BulletJointTest, AHingeMotorSettlesAtItsTargetVelocity)
{
    Nerra::GameObject* go = Ball("Wheel", Vector3f(20, 0, 0));
    // Without gravity the motor is the only thing that drives the ball, and its place can be
    // checked as well.
    BodyOf(*go)->SetUseGravity(false);
    Nerra::HingeJoint* hinge = Add<Nerra::HingeJoint>(*go);
    hinge->SetAxis(Vector3f(0, 0, 1));
    hinge->m_UseMotor = true;
    // The target of 360 degrees per second is 2 pi rad/s, about 6.28. The force of 100 is plenty
    // for an inertia of 0.1, so one second is enough to settle.
    hinge->m_Motor = { 360, 100, 0 };
    hinge->Create();
    for (int step = 0; step < 50; ++step)
        FixedStep();
    const Vector3f w = BodyOf(*go)->GetAngularVelocity();
    EXPECT_NEAR(w.z, 2 * kPi, 2 * kPi * 0.01f);
    EXPECT_NEAR(w.x, 0, 1e-3f);
    EXPECT_NEAR(w.y, 0, 1e-3f);
    ExpectVec(NerraTest::TransformOf(*go).GetPosition(), Vector3f(20, 0, 0), 1e-3f);
}

TEST_P(BulletJointTest, ABodyOnASpringRestsBelowItsRangeByItsWeightOverTheSpring)
{
    Nerra::GameObject* go = Ball("Bob", Vector3f(30, 0.5f, 0));
    Nerra::SpringJoint* spring = Add<Nerra::SpringJoint>(*go);
    spring->m_Spring = 100;
    spring->m_Damper = 2;
    spring->m_MinDistance = 0;
    spring->m_MaxDistance = 0.5f;
    spring->SetAnchor(Vector3f(0, 0, 0));
    // In automatic mode the anchor in the world would be placed on the ball itself. The test needs
    // it at y = 1, half a unit above the ball's starting point.
    spring->SetAutoConfigureConnectedAnchor(false);
    spring->SetConnectedAnchor(Vector3f(30, 1, 0));
    // The joint is released and not just reloaded, so that it is built from the settings above and
    // from nothing left by the first creation.
    spring->ReleaseKitJoint();
    spring->Create();
    ASSERT_NE(spring->GetKitJoint(), nullptr);
    // With the mass 1 and the damper 2 the oscillation fades by a factor e each second, so after 8
    // s almost nothing of it is left.
    for (int step = 0; step < 400; ++step)
        FixedStep();
    const float below = 1 - NerraTest::TransformOf(*go).GetPosition().y;
    // The spring acts beyond the maximum distance of 0.5, and there the weight of 9.81 stretches
    // it by 9.81 / 100. The ball comes to rest about 0.598 below the anchor.
    const float expected = 0.5f + 9.81f / 100;
    EXPECT_NEAR(below, expected, expected * 0.02f);
    EXPECT_NEAR(NerraTest::TransformOf(*go).GetPosition().x, 30, 1e-3f);
}

TEST_P(BulletJointTest, AFixedJointHoldsItsBodyAtItsPoseToTheWorldAndToAnotherBody)
{
    // A turn about a slanted axis makes a mistake in either joint frame visible as a rotation,
    // which an unrotated body would hide.
    const Quaternionf turn = AxisAngleToQuaternion(Normalize(Vector3f(1, 1, 0)), 0.7f);
    Nerra::GameObject* held = Ball("Held", Vector3f(40, 3, 0), turn);
    Add<Nerra::FixedJoint>(*held);
    Nerra::GameObject* base = Ball("Base", Vector3f(45, 3, 0));
    // A kinematic base does not fall under gravity, so any movement of the arm comes from the
    // weld.
    BodyOf(*base)->SetIsKinematic(true);
    Nerra::GameObject* arm = Ball("Arm", Vector3f(46, 2, 0.5f), turn);
    Nerra::FixedJoint* weld = Add<Nerra::FixedJoint>(*arm);
    weld->SetConnectedBody(BodyOf(*base));
    // The joint made when the component was added ties the arm to the world. It is released so
    // that the new one is made with the base as its second actor.
    weld->ReleaseKitJoint();
    weld->Create();
    for (int step = 0; step < 100; ++step)
        FixedStep();
    const Transform& h = NerraTest::TransformOf(*held);
    ExpectVec(h.GetPosition(), Vector3f(40, 3, 0), 0.01f);
    EXPECT_LT(AngleBetweenQuaternions(h.GetRotation(), turn), 0.01f);
    const Transform& a = NerraTest::TransformOf(*arm);
    ExpectVec(a.GetPosition(), Vector3f(46, 2, 0.5f), 0.01f);
    EXPECT_LT(AngleBetweenQuaternions(a.GetRotation(), turn), 0.01f);
}

TEST_P(BulletJointTest, AHingeBrokenByItsLoadIsGoneAfterTheStepAndFreesItsBody)
{
    Nerra::GameObject* go = Ball("Heavy", Vector3f(50, 0, 0));
    // The mass of 5 weighs about 49 N. That is well above the break force of 10 used first and
    // well below the 100 used for the second ball.
    BodyOf(*go)->SetMass(5);
    Nerra::HingeJoint* hinge = Add<Nerra::HingeJoint>(*go);
    hinge->SetBreakForce(10);
    hinge->Create();
    const int id = hinge->GetInstanceID();
    // The joint has to carry the whole weight in the first step, so a single step is enough to
    // break it and to have its component destroyed.
    FixedStep();
    EXPECT_EQ(Object::FindLoadedObject(id), nullptr);
    EXPECT_EQ(GetDynamicsScene()->getNbJoints(), 0u);
    // Ten further steps are 0.2 s, in which a free body falls about 0.2. The bound of 0.1 tells
    // this clearly from a body that is still held.
    for (int step = 0; step < 10; ++step)
        FixedStep();
    EXPECT_LT(NerraTest::TransformOf(*go).GetPosition().y, -0.1f) << "the body falls freely";

    // Unbreakable under the same load.
    Nerra::GameObject* strong = Ball("Strong", Vector3f(55, 0, 0));
    BodyOf(*strong)->SetMass(5);
    Nerra::HingeJoint* held = Add<Nerra::HingeJoint>(*strong);
    held->SetBreakForce(100);
    held->Create();
    for (int step = 0; step < 20; ++step)
        FixedStep();
    // The same weight leaves the stronger joint alive and the ball in place, so the first break
    // was caused by the limit and not by the load as such.
    EXPECT_NE(held->GetKitJoint(), nullptr);
    EXPECT_NEAR(NerraTest::TransformOf(*strong).GetPosition().y, 0, 0.01f);
}

TEST_P(BulletJointTest, ReleasingABodyUnbindsItsJointsAndTheNextCreationTiesToTheWorld)
{
    Nerra::GameObject* go = Ball("Swing", Vector3f(60, 0, 0));
    Nerra::GameObject* post = Ball("Post", Vector3f(60, 2, 0));
    BodyOf(*post)->SetIsKinematic(true);
    Nerra::HingeJoint* hinge = Add<Nerra::HingeJoint>(*go);
    hinge->SetConnectedBody(BodyOf(*post));
    hinge->ReleaseKitJoint();
    hinge->Create();
    NxJoint* joint = hinge->GetKitJoint();
    ASSERT_NE(joint, nullptr);
    EXPECT_EQ(joint->getState(), NX_JS_SIMULATING);
    // Destroying the post releases its actor, which the joint still refers to. The kit has to
    // unbind the joint, so the pointer stays valid for the state query but the joint no longer
    // acts.
    DestroyObjectChecked(post);
    EXPECT_EQ(joint->getState(), NX_JS_UNBOUND);
    // A step with an unbound joint in the scene has to pass before the component makes a new
    // joint.
    FixedStep();
    hinge->Create();
    ASSERT_NE(hinge->GetKitJoint(), nullptr);
    EXPECT_EQ(hinge->GetKitJoint()->getState(), NX_JS_SIMULATING);
    NxActor *a0 = nullptr, *a1 = nullptr;
    // Reads the pair back from the kit itself. The second actor is null, which means the world,
    // because the connected body is gone.
    hinge->GetKitJoint()->getActors(&a0, &a1);
    EXPECT_EQ(a0, BodyOf(*go)->GetActor());
    EXPECT_EQ(a1, nullptr);
}

TEST_P(BulletJointTest, AHingedBodyAsleepFallsWhenItsConnectedBodyOrItsJointGoes)
{
    const bool destroyJoint[] = { false, true };
    float x = 100;
    for (bool joint : destroyJoint)
    {
        SCOPED_TRACE(joint ? "joint destroyed" : "connected body destroyed");
        // Each round uses its own place along x, so that the second pair does not touch what the
        // first one left behind.
        x += 10;
        Nerra::GameObject* go = Ball("Hanging", Vector3f(x, 0, 0));
        Nerra::GameObject* post = Ball("Post", Vector3f(x, 2, 0));
        BodyOf(*post)->SetIsKinematic(true);
        Nerra::HingeJoint* hinge = Add<Nerra::HingeJoint>(*go);
        hinge->SetConnectedBody(BodyOf(*post));
        hinge->SetAnchor(Vector3f(0, 1, 0));
        hinge->SetAxis(Vector3f(0, 0, 1));
        hinge->ReleaseKitJoint();
        hinge->Create();
        ASSERT_NE(hinge->GetKitJoint(), nullptr);
        Rigidbody* body = BodyOf(*go);
        int steps = 0;
        // Waits for the body to fall asleep by itself, for at most 1000 steps or 20 s. The
        // assertion below tells sleep apart from a wait that ran out.
        while (!body->IsSleeping() && steps < 1000)
        {
            FixedStep();
            ++steps;
        }
        ASSERT_TRUE(body->IsSleeping());
        const float rest = NerraTest::TransformOf(*go).GetPosition().y;
        EXPECT_NEAR(rest, 0, 0.01f) << "held by the hinge";

        // A sleeping body is not moved by gravity, so taking away what holds it has to wake it,
        // whichever of the two goes. Both branches are cast to Object because the conditional
        // needs one common type.
        DestroyObjectChecked(joint ? static_cast<Object*>(hinge) : static_cast<Object*>(post));
        for (int i = 0; i < 5; ++i)
            FixedStep();
        // Being awake is checked along with the fall: five steps are 0.1 s, and the bound of 0.03
        // lies well below the free fall in that time.
        EXPECT_FALSE(body->IsSleeping());
        EXPECT_LT(NerraTest::TransformOf(*go).GetPosition().y, rest - 0.03f) << "free fall over 0.1 s is 0.049";
    }
}

TEST_P(BulletJointTest, AHingeSpringTurnsItsBodyToTheTargetAngle)
{
    Nerra::GameObject* go = Ball("Sprung", Vector3f(70, 0, 0));
    BodyOf(*go)->SetUseGravity(false);
    Nerra::HingeJoint* hinge = Add<Nerra::HingeJoint>(*go);
    hinge->SetAxis(Vector3f(0, 1, 0));
    hinge->m_UseSpring = true;
    // Spring 5, damper 1 and a target of 30 degrees. With the ball's inertia of 0.1 the damping
    // ratio is about 0.71, so the turn has settled long before the 6 s are over.
    hinge->m_Spring = { 5, 1, 30 };
    hinge->Create();
    for (int step = 0; step < 300; ++step)
        FixedStep();
    // Turned about +y by the target from the pose it was made in.
    const Quaternionf expected = AxisAngleToQuaternion(Vector3f(0, 1, 0), Radians(30));
    EXPECT_LT(AngleBetweenQuaternions(NerraTest::TransformOf(*go).GetRotation(), expected), Radians(1));
}

// ---- Character and configurable joints -----------------------------------------------------------------

TEST_P(FakeJointTest, AResetCharacterJointLocksItsPositionAndLimitsItsAnglesInRadians)
{
    Nerra::GameObject* go = Ball("Elbow", Vector3f(0, 0, 0));
    Nerra::CharacterJoint* joint = Add<Nerra::CharacterJoint>(*go);
    ExpectVec(joint->m_SwingAxis, Vector3f(0, 1, 0));
    const NxD6JointDesc& d = D6(*joint)->desc;
    EXPECT_EQ(d.xMotion, NX_D6JOINT_MOTION_LOCKED);
    EXPECT_EQ(d.yMotion, NX_D6JOINT_MOTION_LOCKED);
    EXPECT_EQ(d.zMotion, NX_D6JOINT_MOTION_LOCKED);
    EXPECT_EQ(d.swing1Motion, NX_D6JOINT_MOTION_LIMITED);
    EXPECT_EQ(d.swing2Motion, NX_D6JOINT_MOTION_LIMITED);
    EXPECT_EQ(d.twistMotion, NX_D6JOINT_MOTION_LIMITED);
    // Compared exactly, so the conversion has to perform the same operations in the same order as
    // Radians.
    EXPECT_EQ(d.twistLimit.low.value, Radians(-20));
    EXPECT_EQ(d.twistLimit.high.value, Radians(70));
    EXPECT_EQ(d.swing1Limit.value, Radians(40));
    // Swing 2 starts with a limit of 0 but is still a limited motion and not a locked one. The
    // slerp flag below depends on it, since the kit refuses that flag while an angular motion is
    // locked.
    EXPECT_EQ(d.swing2Limit.value, 0);
    EXPECT_EQ(d.flags, NxU32(NX_D6JOINT_SLERP_DRIVE));
    for (const NxJointDriveDesc* drive : { &d.swingDrive, &d.twistDrive, &d.slerpDrive })
    {
        EXPECT_EQ(drive->driveType, 0u);
        EXPECT_EQ(drive->spring, 50);
        EXPECT_EQ(drive->damping, 5);
        EXPECT_EQ(drive->forceLimit, 20);
    }
    EXPECT_EQ(d.xDrive.forceLimit, NX_MAX_REAL) << "the linear drives keep the kit's defaults";
    // The frame: axis (1, 0, 0), normal the swing axis.
    ExpectVec(d.localAxis[0], Vector3f(1, 0, 0));
    ExpectVec(d.localNormal[0], Vector3f(0, 1, 0));
    // Unrotated: the drive orientation is the identity.
    EXPECT_NEAR(D6(*joint)->desc.driveOrientation.w, 1, 1e-6f);
    // The drive orientation is also set through a call on the living joint, not just carried in
    // the descriptor.
    EXPECT_GE(kit->Count("scene2.joint1.setDriveOrientation"), 1u);
}

TEST_P(FakeJointTest, CharacterTwistLimitsOutOfOrderAreExchangedWholeAndCheckedIntoRange)
{
    Nerra::GameObject* go = Ball("Knee", Vector3f(0, 0, 0));
    Nerra::CharacterJoint* joint = Add<Nerra::CharacterJoint>(*go);
    // The fields are limit, bounciness, spring and damper. Low and high are entered the wrong way
    // round, so that -30 must end up low and bring its own 0.2, 4 and 5 with it.
    joint->m_LowTwistLimit = { 50, 0.1f, 2, 3 };
    joint->m_HighTwistLimit = { -30, 0.2f, 4, 5 };
    joint->Create();
    const NxD6JointDesc& d = D6(*joint)->desc;
    EXPECT_EQ(d.twistLimit.low.value, Radians(-30));
    EXPECT_EQ(d.twistLimit.low.restitution, 0.2f);
    EXPECT_EQ(d.twistLimit.low.spring, 4);
    EXPECT_EQ(d.twistLimit.low.damping, 5);
    EXPECT_EQ(d.twistLimit.high.value, Radians(50));
    EXPECT_EQ(d.twistLimit.high.restitution, 0.1f);
    EXPECT_EQ(d.twistLimit.high.damping, 3);

    joint->m_LowTwistLimit.limit = -200;
    joint->m_HighTwistLimit.limit = 190;
    joint->m_Swing1Limit.limit = -5;
    joint->m_Swing2Limit.limit = 250;
    // The check works on the component's own values: twist limits are kept within -180 to 180 and
    // swing limits within 0 to 180, so -200 becomes -180 and -5 becomes 0.
    joint->CheckConsistency();
    EXPECT_EQ(joint->m_LowTwistLimit.limit, -180);
    EXPECT_EQ(joint->m_HighTwistLimit.limit, 180);
    EXPECT_EQ(joint->m_Swing1Limit.limit, 0);
    EXPECT_EQ(joint->m_Swing2Limit.limit, 180);
}

TEST_P(FakeJointTest, ACharacterJointsDriveOrientationUndoesItsRotationInTheJointFrame)
{
    const Quaternionf turn = AxisAngleToQuaternion(Vector3f(0, 0, 1), kPi / 2);
    Nerra::GameObject* go = Ball("Shoulder", Vector3f(0, 0, 0), turn);
    Nerra::CharacterJoint* joint = Add<Nerra::CharacterJoint>(*go);
    // The world axis is +y and the world normal -x; the rotation taking them to +x and +y is R^-1, so
    // C = R^-1 * R^-1, a half turn about z.
    const Quaternionf c = joint->GetConfigurationRotation();
    // The sign is dropped because q and -q describe the same rotation, and a half turn may come
    // out as either.
    EXPECT_NEAR(std::fabs(c.z), 1, 1e-5f);
    EXPECT_NEAR(c.w, 0, 1e-5f);
    const Quaternionf r = joint->GetRecordedRotation();
    EXPECT_NEAR(r.z, turn.z, 1e-6f);
    EXPECT_NEAR(r.w, turn.w, 1e-6f);
    const NxQuat q = D6(*joint)->desc.driveOrientation;
    // Takes the inverse of the recorded rotation into the joint frame. Here all the rotations are
    // about z and commute, so C cancels out and the result is R^-1, with z = -sin(45 degrees),
    // about -0.707.
    const Quaternionf expected = c * Conjugate(r) * Conjugate(c);
    EXPECT_NEAR(q.x, expected.x, 1e-5f);
    EXPECT_NEAR(q.y, expected.y, 1e-5f);
    EXPECT_NEAR(q.z, expected.z, 1e-5f);
    EXPECT_NEAR(q.w, expected.w, 1e-5f);
    EXPECT_NEAR(q.z, -turn.z, 1e-5f);

    // Frame changes and the collision switch keep the angular motions limited.
    D6(*joint)->desc.twistMotion = NX_D6JOINT_MOTION_FREE;
    // The motion was set free in the fake's descriptor by hand. The setter has to write the
    // limited motion again and may not take over what it reads back from the kit.
    joint->SetSwingAxis(Vector3f(0, 0, 1));
    EXPECT_EQ(D6(*joint)->desc.twistMotion, NX_D6JOINT_MOTION_LIMITED);
    ExpectVec(D6(*joint)->desc.localNormal[0], Vector3f(0, 0, 1));
    D6(*joint)->desc.swing1Motion = NX_D6JOINT_MOTION_FREE;
    joint->SetEnableCollision(true);
    // The same for the collision switch, tried on another of the angular motions.
    EXPECT_EQ(D6(*joint)->desc.swing1Motion, NX_D6JOINT_MOTION_LIMITED);
    EXPECT_EQ(D6(*joint)->desc.jointFlags & NX_JF_COLLISION_ENABLED, 1u);
}

TEST_P(FakeJointTest, AResetConfigurableJointIsFreeInAllSixMotionsWithItsDefaults)
{
    Nerra::GameObject* go = Ball("Free", Vector3f(0, 0, 0));
    Nerra::ConfigurableJoint* joint = Add<Nerra::ConfigurableJoint>(*go);
    const NxD6JointDesc& d = D6(*joint)->desc;
    // No motion is restricted after a reset, so a new configurable joint has no effect on its body
    // until it is set up.
    for (NxD6JointMotion m : { d.xMotion, d.yMotion, d.zMotion, d.swing1Motion, d.swing2Motion, d.twistMotion })
        EXPECT_EQ(m, NX_D6JOINT_MOTION_FREE);
    for (const NxJointDriveDesc* drive : { &d.xDrive, &d.yDrive, &d.zDrive, &d.swingDrive, &d.twistDrive, &d.slerpDrive })
    {
        EXPECT_EQ(drive->driveType, 0u);
        EXPECT_EQ(drive->forceLimit, 3.4028235e38f);
    }
    EXPECT_EQ(d.projectionMode, NX_JPM_NONE);
    EXPECT_EQ(d.projectionDistance, 0.1f);
    // 5 * pi / 180, about 0.0873. The projection distance above is a length and is passed on
    // without conversion.
    EXPECT_EQ(d.projectionAngle, 0.08726647f) << "5 degrees";
    EXPECT_EQ(d.flags, 0u);
    ExpectVec(d.localNormal[0], Vector3f(0, 1, 0));
    EXPECT_EQ(d.gearRatio, 1) << "the kit's default";
}

TEST_P(FakeJointTest, ConfigurableValuesPassUnconvertedButAnglesAndTheSlerpFlagFollowTheMode)
{
    Nerra::GameObject* go = Ball("Configured", Vector3f(0, 0, 0));
    Nerra::ConfigurableJoint* joint = Add<Nerra::ConfigurableJoint>(*go);
    // The motions are stored as plain integers: 0 locks and 1 limits. Angular x goes to the twist,
    // y to swing 1 and z to swing 2, and the mixed values here would show an exchange.
    joint->m_XMotion = 1;
    joint->m_YMotion = 0;
    joint->m_AngularXMotion = 1;
    joint->m_AngularYMotion = 0;
    joint->m_AngularZMotion = 1;
    joint->m_LinearLimit = { 0.5f, 0.1f, 3, 4 };
    // Low and high are in the wrong order on purpose: -10 has to become the low twist limit
    // together with its bounciness of 0.3.
    joint->m_LowAngularXLimit = { 30, 0.2f, 0, 0 };
    joint->m_HighAngularXLimit = { -10, 0.3f, 0, 0 };
    joint->m_AngularZLimit = { 45, 0, 0, 0 };
    joint->m_XDrive = { 1, 50, 10, 7 };
    joint->m_SlerpDrive = { 3, 1, 1, 1 };
    joint->m_TargetPosition = Vector3f(1, 2, 3);
    joint->m_TargetVelocity = Vector3f(4, 5, 6);
    joint->m_TargetAngularVelocity = Vector3f(7, 8, 9);
    // Already of unit length (0.36 + 0.64 = 1), so its components can be expected back unchanged.
    joint->m_TargetRotation = Quaternionf(0, 0.6f, 0, 0.8f);
    joint->m_ProjectionMode = 1;
    joint->Create();
    const NxD6JointDesc& d = D6(*joint)->desc;
    EXPECT_EQ(d.xMotion, NX_D6JOINT_MOTION_LIMITED);
    EXPECT_EQ(d.yMotion, NX_D6JOINT_MOTION_LOCKED);
    EXPECT_EQ(d.twistMotion, NX_D6JOINT_MOTION_LIMITED);
    EXPECT_EQ(d.swing1Motion, NX_D6JOINT_MOTION_LOCKED);
    EXPECT_EQ(d.swing2Motion, NX_D6JOINT_MOTION_LIMITED);
    EXPECT_EQ(d.linearLimit.value, 0.5f) << "no unit change";
    EXPECT_EQ(d.linearLimit.damping, 4);
    EXPECT_EQ(d.twistLimit.low.value, Radians(-10));
    EXPECT_EQ(d.twistLimit.low.restitution, 0.3f);
    EXPECT_EQ(d.twistLimit.high.value, Radians(30));
    EXPECT_EQ(d.swing2Limit.value, Radians(45));
    EXPECT_EQ(d.xDrive.driveType, 1u);
    EXPECT_EQ(d.xDrive.spring, 50);
    EXPECT_EQ(d.xDrive.damping, 10);
    EXPECT_EQ(d.xDrive.forceLimit, 7);
    EXPECT_EQ(d.slerpDrive.driveType, 3u);
    // The flag follows the rotation drive mode and not the presence of a drive. The slerp drive's
    // own values are passed on all the same.
    EXPECT_EQ(d.flags, 0u) << "rotation drive mode 0 despite a slerp drive";
    ExpectVec(d.drivePosition, Vector3f(1, 2, 3));
    ExpectVec(d.driveLinearVelocity, Vector3f(4, 5, 6));
    ExpectVec(d.driveAngularVelocity, Vector3f(7, 8, 9));
    EXPECT_EQ(d.driveOrientation.y, 0.6f);
    EXPECT_EQ(d.projectionMode, NX_JPM_POINT_MINDIST);
    // The slerp flag with no angular motion locked (the kit refuses it otherwise).
    joint->m_AngularYMotion = 2;
    joint->m_RotationDriveMode = 1;
    joint->Create();
    EXPECT_EQ(D6(*joint)->desc.flags, NxU32(NX_D6JOINT_SLERP_DRIVE));
}

TEST_P(FakeJointTest, WorldSpaceAxesStayFixedUnderARotatedObjectWhileTheAnchorFollowsIt)
{
    const Quaternionf turn = AxisAngleToQuaternion(Vector3f(0, 0, 1), kPi / 2);
    Nerra::GameObject* go = Ball("World axes", Vector3f(2, 0, 0), turn);
    Nerra::ConfigurableJoint* joint = Add<Nerra::ConfigurableJoint>(*go);
    joint->m_ConfiguredInWorldSpace = true;
    joint->SetAnchor(Vector3f(1, 0, 0));
    // The joint made on adding still has the axes of the body's space, so it is released and built
    // again with the world-space setting.
    joint->ReleaseKitJoint();
    joint->Create();
    Vector3f anchor, axis, normal;
    joint->GetWorldFrame(&anchor, &axis, &normal);
    ExpectVec(axis, Vector3f(1, 0, 0));
    ExpectVec(normal, Vector3f(0, 1, 0));
    // The anchor still goes through the object's transform: the quarter turn takes (1, 0, 0) to
    // (0, 1, 0), and the position (2, 0, 0) is added.
    ExpectVec(anchor, Vector3f(2, 1, 0), 1e-5f);
    const NxD6JointDesc& d = D6(*joint)->desc;
    // Slot 1 is the world here, so its axis is the configured one without any conversion.
    ExpectVec(d.localAxis[1], Vector3f(1, 0, 0));
    // In the body's own frame the world x is its -y.
    ExpectVec(d.localAxis[0], Vector3f(0, -1, 0), 1e-5f);
    ExpectVec(d.localAnchor[0], Vector3f(1, 0, 0), 1e-5f);

    joint->m_ConfiguredInWorldSpace = false;
    // The setting is read on each call, without a new Create. The axis now turns with the object,
    // so x becomes the world's y.
    joint->GetWorldFrame(&anchor, &axis, &normal);
    ExpectVec(axis, Vector3f(0, 1, 0), 1e-5f);
}

TEST_P(FakeJointTest, SwappedBodiesPutTheConnectedBodyInSlotZeroWithEachAnchorInItsOwnFrame)
{
    Nerra::GameObject* go = Ball("Swapped", Vector3f(0, 0, 0));
    Nerra::GameObject* other = Ball("Holder", Vector3f(0, 3, 0));
    Nerra::ConfigurableJoint* joint = Add<Nerra::ConfigurableJoint>(*go);
    joint->SetConnectedBody(BodyOf(*other));
    joint->m_SwapBodies = true;
    joint->SetAnchor(Vector3f(0, 1, 0));
    joint->ReleaseKitJoint();
    joint->Create();
    const NxD6JointDesc& d = D6(*joint)->desc;
    EXPECT_EQ(d.actor[0], BodyOf(*other)->GetActor());
    EXPECT_EQ(d.actor[1], BodyOf(*go)->GetActor());
    // The own anchor in the own body's frame, the connected anchor in the holder's.
    ExpectVec(d.localAnchor[1], Vector3f(0, 1, 0));
    // The common point is (0, 1, 0) in the world and the holder is at (0, 3, 0), which leaves (0,
    // -2, 0) in its frame.
    ExpectVec(d.localAnchor[0], Vector3f(0, -2, 0));

    // A frame change keeps each slot's frames where they are.
    joint->SetSecondaryAxis(Vector3f(0, 0, 1));
    // The new normal goes into slot 1, where the own body is after the swap. Writing the frames as
    // if the bodies were not swapped would exchange the anchors checked below.
    ExpectVec(D6(*joint)->desc.localNormal[1], Vector3f(0, 0, 1));
    ExpectVec(D6(*joint)->desc.localAnchor[1], Vector3f(0, 1, 0));
    ExpectVec(D6(*joint)->desc.localAnchor[0], Vector3f(0, -2, 0));
    EXPECT_EQ(D6(*joint)->desc.actor[0], BodyOf(*other)->GetActor());
}

TEST_P(FakeJointTest, ABrokenConfigurableKitJointIsMadeAgainAtTheNextCreation)
{
    Nerra::GameObject* go = Ball("Remade", Vector3f(0, 0, 0));
    Nerra::ConfigurableJoint* joint = Add<Nerra::ConfigurableJoint>(*go);
    // The actors are the same as before, which would normally keep the joint and load the
    // descriptor into it. A broken joint cannot be used again, so its state has to force a new
    // one.
    D6(*joint)->state = NX_JS_BROKEN;
    const size_t creates = kit->Count("scene2.createJoint");
    joint->Create();
    EXPECT_EQ(kit->Count("scene2.createJoint"), creates + 1);
    ASSERT_NE(D6(*joint), nullptr);
    EXPECT_EQ(D6(*joint)->state, NX_JS_SIMULATING);
}

TEST_P(FakeJointTest, TheSixAxisTypeTreesAreTheGoldenOnes)
{
    Nerra::ConfigurableJoint* joint = NerraTest::NewObject<Nerra::ConfigurableJoint>();
    TypeTree tree;
    GenerateTypeTree(*joint, tree);
    // The complete list in its order, so any field that is added, renamed or moved has to be
    // changed here too.
    EXPECT_EQ(FieldNames(tree),
        (std::vector<std::string>{ "m_GameObject", "m_ConnectedBody", "m_Anchor", "m_Axis",
            "m_AutoConfigureConnectedAnchor", "m_ConnectedAnchor", "m_SecondaryAxis", "m_XMotion", "m_YMotion",
            "m_ZMotion", "m_AngularXMotion", "m_AngularYMotion", "m_AngularZMotion", "m_LinearLimit",
            "m_LowAngularXLimit", "m_HighAngularXLimit", "m_AngularYLimit", "m_AngularZLimit", "m_TargetPosition",
            "m_TargetVelocity", "m_XDrive", "m_YDrive", "m_ZDrive", "m_TargetRotation", "m_TargetAngularVelocity",
            "m_RotationDriveMode", "m_AngularXDrive", "m_AngularYZDrive", "m_SlerpDrive", "m_ProjectionMode",
            "m_ProjectionDistance", "m_ProjectionAngle", "m_ConfiguredInWorldSpace", "m_SwapBodies", "m_BreakForce",
            "m_BreakTorque", "m_EnableCollision" }));
    const TypeTree& drive = *Field(tree, "m_XDrive");
    EXPECT_EQ(std::string(drive.typeName.c_str()), "JointDrive");
    // The drive is the one nested type whose version the test checks.
    EXPECT_EQ(drive.version, 2);
    EXPECT_EQ(FieldNames(drive), (std::vector<std::string>{ "mode", "positionSpring", "positionDamper", "maximumForce" }));
    EXPECT_EQ(std::string(Field(drive, "mode")->typeName.c_str()), "int");
    for (const TypeTree& c : drive.children)
        EXPECT_EQ(c.metaFlags, 2048u);
    EXPECT_EQ(std::string(Field(tree, "m_TargetRotation")->typeName.c_str()), "Quaternionf");
    EXPECT_EQ(std::string(Field(tree, "m_XMotion")->typeName.c_str()), "int");
    // The alignment flag sits on the last of the two bools in a row, not on both, as the next
    // check shows.
    EXPECT_EQ(Field(tree, "m_SwapBodies")->metaFlags, 0x4000u) << "aligned after";
    EXPECT_EQ(Field(tree, "m_ConfiguredInWorldSpace")->metaFlags, 0u);
    DeleteObject(joint);

    Nerra::CharacterJoint* character = NerraTest::NewObject<Nerra::CharacterJoint>();
    TypeTree characterTree;
    GenerateTypeTree(*character, characterTree);
    EXPECT_EQ(FieldNames(characterTree),
        (std::vector<std::string>{ "m_GameObject", "m_ConnectedBody", "m_Anchor", "m_Axis",
            "m_AutoConfigureConnectedAnchor", "m_ConnectedAnchor", "m_SwingAxis", "m_LowTwistLimit",
            "m_HighTwistLimit", "m_Swing1Limit", "m_Swing2Limit", "m_BreakForce", "m_BreakTorque",
            "m_EnableCollision" }));
    const TypeTree& limit = *Field(characterTree, "m_Swing1Limit");
    EXPECT_EQ(std::string(limit.typeName.c_str()), "SoftJointLimit");
    EXPECT_EQ(FieldNames(limit), (std::vector<std::string>{ "limit", "bounciness", "spring", "damper" }));
    for (const TypeTree& c : limit.children)
        EXPECT_EQ(c.metaFlags, 2048u);
    DeleteObject(character);

    // Write, read, write.
    Nerra::GameObject* go = Ball("Bytes", Vector3f(0, 0, 0));
    (void)go;
    Nerra::ConfigurableJoint* configured = NerraTest::NewObject<Nerra::ConfigurableJoint>();
    configured->Reset();
    configured->m_XDrive = { 1, 2, 3, 4 };
    // Its squared length is 0.95, not 1, so a read that normalised the rotation would change the
    // bytes.
    configured->m_TargetRotation = Quaternionf(0.1f, 0.2f, 0.3f, 0.9f);
    configured->m_SwapBodies = true;
    configured->m_ProjectionAngle = 7;
    Nerra::CharacterJoint* limb = NerraTest::NewObject<Nerra::CharacterJoint>();
    limb->Reset();
    limb->m_Swing2Limit = { 12, 0.5f, 1, 2 };
    for (Object* object : std::initializer_list<Object*>{ configured, limb })
    {
        dynamic_array<uint8_t> first, second;
        WriteObjectToBuffer(*object, first);
        Object* copy = Object::Produce(object->GetClassID(), 0, kMemBaseObject, kCreateObjectDefault);
        ReadObjectFromBuffer(*copy, first);
        WriteObjectToBuffer(*copy, second);
        EXPECT_EQ(std::vector<uint8_t>(first.begin(), first.end()), std::vector<uint8_t>(second.begin(), second.end()))
            << object->GetClassID();
        DeleteObject(copy);
        // Unlike the three-kind round trip above, the originals are deleted in the loop itself,
        // since nothing is compared with them afterwards.
        DeleteObject(object);
    }
}

namespace
{
    // The rotation angle of a body about a world axis, from its rotation (small-angle safe up to 180 degrees).
    float AngleAbout(const Quaternionf& q, const Vector3f& axis)
    {
        // The vector part along the axis is sin(angle / 2) and w is cos(angle / 2). For 30 degrees
        // that is 2 * atan2(0.259, 0.966), and a turn the other way comes out negative.
        return 2 * std::atan2(Dot(Vector3f(q.x, q.y, q.z), axis), q.w);
    }
}

TEST_P(BulletJointTest, ACharacterJointStopsTwistAndSwingAtTheirLimits)
{
    struct Case
    {
        const char* what;
        Vector3f spin;   // world angular velocity given to the limb
        Vector3f about;  // the axis its angle is measured about
        float limit;     // degrees
    };
    const Case cases[] = {
        { "twist past 70", Vector3f(6, 0, 0), Vector3f(1, 0, 0), 70 },
        { "twist past -20", Vector3f(-6, 0, 0), Vector3f(1, 0, 0), -20 },
        { "swing 2 past 40", Vector3f(0, 0, 6), Vector3f(0, 0, 1), 40 },
    };
    float x = 80;
    for (const Case& c : cases)
    {
        Nerra::GameObject* go = Ball("Limb", Vector3f(x += 5, 0, 0));
        BodyOf(*go)->SetUseGravity(false);
        Nerra::CharacterJoint* joint = Add<Nerra::CharacterJoint>(*go);
        // Swing 2 is limited to 0 after a reset. It is opened to 40 degrees so that the third case
        // has a range to move through.
        joint->m_Swing2Limit.limit = 40;
        joint->Create();
        BodyOf(*go)->SetAngularVelocity(c.spin);
        float extreme = 0;
        // 60 steps are 1.2 s. At 6 rad/s a free body would turn more than 400 degrees in that
        // time, so each of the limits is certain to be met.
        for (int step = 0; step < 60; ++step)
        {
            FixedStep();
            const float angle = AngleAbout(NerraTest::TransformOf(*go).GetRotation(), c.about) * 180 / kPi;
            // Tracks the largest angle towards the limit, whose sign tells which way to look.
            extreme = c.limit > 0 ? std::max(extreme, angle) : std::min(extreme, angle);
            if (c.limit > 0)
                EXPECT_LT(angle, c.limit + 2) << c.what << " step " << step;
            else
                EXPECT_GT(angle, c.limit - 2) << c.what << " step " << step;
        }
        // The bounds above would also pass for a joint that does not turn at all. This makes sure
        // that the limb came within 2 degrees of its limit.
        EXPECT_NEAR(extreme, c.limit, 2) << c.what << ": it reached the limit";
    }
}

TEST_P(BulletJointTest, AConfigurableJointLimitedInXLetsItsBodySlideToTheLimitOnly)
{
    Nerra::GameObject* go = Ball("Slider", Vector3f(100, 0, 0));
    BodyOf(*go)->SetUseGravity(false);
    Nerra::ConfigurableJoint* joint = Add<Nerra::ConfigurableJoint>(*go);
    joint->m_XMotion = 1;
    joint->m_YMotion = joint->m_ZMotion = 0;
    joint->m_AngularXMotion = joint->m_AngularYMotion = joint->m_AngularZMotion = 0;
    joint->m_LinearLimit.limit = 0.5f;
    joint->Create();
    // The x part of 2 covers the free half unit in 0.25 s, well inside the one second simulated.
    // The y part pushes against a locked motion, which has to swallow it.
    BodyOf(*go)->SetVelocity(Vector3f(2, 1, 0));
    float farthest = 0;
    for (int step = 0; step < 50; ++step)
    {
        FixedStep();
        const Vector3f p = NerraTest::TransformOf(*go).GetPosition();
        farthest = std::max(farthest, p.x - 100);
        EXPECT_LT(p.x - 100, 0.51f) << step;
        EXPECT_NEAR(p.y, 0, 0.01f) << "y is locked";
    }
    // Shows that the body really slid out to the limit and was not held back before it.
    EXPECT_GT(farthest, 0.49f);
}

TEST_P(BulletJointTest, AnXPositionDriveBringsItsBodyToTheTarget)
{
    Nerra::GameObject* go = Ball("Driven", Vector3f(110, 0, 0));
    BodyOf(*go)->SetUseGravity(false);
    Nerra::ConfigurableJoint* joint = Add<Nerra::ConfigurableJoint>(*go);
    joint->m_YMotion = joint->m_ZMotion = 0;
    joint->m_AngularXMotion = joint->m_AngularYMotion = joint->m_AngularZMotion = 0;
    // Drive type 1 with spring 50, damper 10 and practically no force limit. X itself stays free,
    // as after a reset, so the drive alone moves the ball. The damping ratio is about 0.71, so 6 s
    // are ample.
    joint->m_XDrive = { 1, 50, 10, 3.4028235e38f };
    joint->m_TargetPosition = Vector3f(1, 0, 0);
    joint->Create();
    for (int step = 0; step < 300; ++step)
        FixedStep();
    // The target is relative to the pose in which the joint was made: 1 along x from 110.
    ExpectVec(NerraTest::TransformOf(*go).GetPosition(), Vector3f(111, 0, 0), 0.01f);
}

TEST_P(BulletJointTest, AResetConfigurableJointLetsItsBodyFallFreely)
{
    Nerra::GameObject* go = Ball("Unbound", Vector3f(120, 0, 0));
    Nerra::ConfigurableJoint* joint = Add<Nerra::ConfigurableJoint>(*go);
    ASSERT_NE(joint->GetKitJoint(), nullptr);
    for (int n = 1; n <= 20; ++n)
        FixedStep();
    const float dt = 0.02f;
    // The velocity is updated before the position in each step, so n steps fall g * dt^2 * n * (n
    // + 1) / 2. For 20 steps that is about 0.824, where the continuous formula gives 0.785, a
    // difference the tolerance would not forgive.
    EXPECT_NEAR(NerraTest::TransformOf(*go).GetPosition().y, -9.81f * dt * dt * 20 * 21 / 2, 1e-3f);
}

TEST_P(BulletJointTest, ADescriptorTheKitRefusesLeavesNoKitJointAndLogsTheKitsMessage)
{
    Nerra::GameObject* go = Ball("Refused", Vector3f(130, 0, 0));
    Nerra::ConfigurableJoint* joint = Add<Nerra::ConfigurableJoint>(*go);
    // Releases the valid joint that adding made, so that the null check below really speaks of the
    // refused descriptor.
    joint->ReleaseKitJoint();
    joint->m_AngularYMotion = 1;
    joint->m_AngularYLimit.limit = 120;  // above 90 while swing 2 is free
    LogCapture log;
    joint->Create();
    EXPECT_EQ(joint->GetKitJoint(), nullptr);
    EXPECT_EQ(log.Count(LogType_Error), 1u);
    EXPECT_TRUE(log.HasError("createJoint: the D6 joint descriptor is invalid."));
}

TEST_P(BulletJointTest, ATwistPositionDriveTurnsItsBodyByTheTargetRotation)
{
    Nerra::GameObject* go = Ball("Turned", Vector3f(140, 0, 0));
    BodyOf(*go)->SetUseGravity(false);
    Nerra::ConfigurableJoint* joint = Add<Nerra::ConfigurableJoint>(*go);
    joint->m_XMotion = joint->m_YMotion = joint->m_ZMotion = 0;
    joint->m_AngularYMotion = joint->m_AngularZMotion = 0;
    joint->m_AngularXDrive = { 1, 50, 10, 3.4028235e38f };
    // Angular x is left free by the reset while all other motions are locked, so the drive can
    // turn the ball about x and nothing else. The spring and damper are strongly damped and creep
    // to the 30 degrees within the 6 s.
    joint->m_TargetRotation = AxisAngleToQuaternion(Vector3f(1, 0, 0), Radians(30));
    joint->Create();
    for (int step = 0; step < 300; ++step)
        FixedStep();
    const Quaternionf expected = AxisAngleToQuaternion(Vector3f(1, 0, 0), Radians(30));
    EXPECT_LT(AngleBetweenQuaternions(NerraTest::TransformOf(*go).GetRotation(), expected), Radians(1));
}

TEST_P(BulletJointTest, AConfigurableJointsSoftTwistLimitGivesAndSpringsBackWhereAHardOneStops)
{
    // A ball (I = 0.1) spun at 3 rad/s about its twist axis, limited to 30 degrees. By hand the soft limit
    // (spring 100, damper 5: a damping ratio of 0.79) takes the 0.45 J in 2.3 degrees past the limit.
    struct Case
    {
        const char* what;
        SoftJointLimit limit;
        float lowest, highest;  // of the peak, degrees
    };
    // The hard limit may be missed by half a degree either way. The soft one is expected around
    // 32.3 degrees, and the two ranges do not overlap, so a limit whose spring is ignored fails.
    const Case cases[] = {
        { "hard", { 30, 0, 0, 0 }, 29.5f, 30.5f },
        { "soft", { 30, 0, 100, 5 }, 31.3f, 33.3f },
    };
    float x = 200;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Nerra::GameObject* go = Ball("Twisted", Vector3f(x += 5, 0, 0));
        BodyOf(*go)->SetUseGravity(false);
        Nerra::ConfigurableJoint* joint = Add<Nerra::ConfigurableJoint>(*go);
        joint->m_XMotion = joint->m_YMotion = joint->m_ZMotion = 0;
        joint->m_AngularYMotion = joint->m_AngularZMotion = 0;
        joint->m_AngularXMotion = 1;
        // The lower limit mirrors the upper one and is just as soft. The ball is spun towards the
        // upper one.
        joint->m_LowAngularXLimit = { -c.limit.limit, c.limit.bounciness, c.limit.spring, c.limit.damper };
        joint->m_HighAngularXLimit = c.limit;
        joint->Create();
        BodyOf(*go)->SetAngularVelocity(Vector3f(3, 0, 0));
        float peak = 0, last = 0;
        // The limit is met after about 0.17 s, so the second simulated here leaves the soft limit
        // enough time to push the ball back.
        for (int step = 0; step < 50; ++step)
        {
            FixedStep();
            last = AngleAbout(NerraTest::TransformOf(*go).GetRotation(), Vector3f(1, 0, 0)) * 180 / kPi;
            peak = std::max(peak, last);
        }
        EXPECT_GE(peak, c.lowest);
        EXPECT_LE(peak, c.highest);
        // The peak alone does not show that the limit springs back. The final angle has to be
        // inside the limit again, with a small margin for the solver.
        EXPECT_LE(last, 30.05f) << "back within the limit";
    }
}

TEST_P(BulletJointTest, AConfigurableJointsPositionDriveLiftsOnlyWhatItsMaximumForceCarries)
{
    // A y drive to 1 above, spring 1000 and damper 60, its maximum force 20 N. By hand: 1 kg hangs at
    // 1 - m g / k; 3 kg sinks at g - F / m, to -1.57 after 1 s.
    struct Case
    {
        const char* what;
        float mass;
        float expected, tolerance;
    };
    // The light ball weighs 9.81 N, less than the 20 N the drive may use, and ends at about 0.990.
    // The heavy one weighs 29.43 N, so the drive at full force merely slows its fall to about 3.14
    // per second squared.
    const Case cases[] = {
        { "light", 1, 1 - 9.81f / 1000, 0.03f },
        { "heavy", 3, -0.5f * (9.81f - 20.0f / 3), 0.1f },
    };
    float x = 220;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Nerra::GameObject* go = Ball("Lifted", Vector3f(x += 5, 0, 0));
        BodyOf(*go)->SetMass(c.mass);
        Nerra::ConfigurableJoint* joint = Add<Nerra::ConfigurableJoint>(*go);
        joint->m_XMotion = joint->m_ZMotion = 0;
        joint->m_AngularXMotion = joint->m_AngularYMotion = joint->m_AngularZMotion = 0;
        // The spring of 1000 would be strong enough for both masses. The last value, the maximum
        // force, makes the difference.
        joint->m_YDrive = { 1, 1000, 60, 20 };
        joint->m_TargetPosition = Vector3f(0, 1, 0);
        joint->Create();
        for (int step = 0; step < 50; ++step)
            FixedStep();
        EXPECT_NEAR(NerraTest::TransformOf(*go).GetPosition().y, c.expected, c.tolerance);
    }
}

TEST_P(BulletJointTest, ConfigurableJointProjectionPullsAStretchedChainBackInOneStep)
{
    // Five balls chained by configurable joints with links of 1.5 between their centres, pulled to twice that.
    struct Case
    {
        const char* what;
        int mode;
        bool within;
    };
    // The case without projection is the counter-check: it shows that the solver alone does not
    // close the gaps in one step.
    const Case cases[] = { { "projection", 1, true }, { "none", 0, false } };
    float x = 240;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        x += 10;
        std::vector<Nerra::GameObject*> balls;
        std::vector<Nerra::ConfigurableJoint*> joints;
        for (int i = 0; i < 5; ++i)
        {
            // At rest each ball hangs 1.5 below the one before; the joint's anchor is 0.75 above its ball.
            balls.push_back(Ball("Link", Vector3f(x, -1.5f * float(i + 1), 0)));
            Nerra::ConfigurableJoint* joint = Add<Nerra::ConfigurableJoint>(*balls.back());
            joint->m_XMotion = joint->m_YMotion = joint->m_ZMotion = 0;
            joint->SetAnchor(Vector3f(0, 0.75f, 0));
            joint->m_ProjectionMode = c.mode;
            joint->m_ProjectionDistance = 0.1f;
            // The first ball has no connected body and hangs from the world at y = -0.75. Each
            // later one is tied to the ball before it.
            if (i > 0)
                joint->SetConnectedBody(BodyOf(*balls[size_t(i) - 1]));
            joint->Create();
            joints.push_back(joint);
        }
        // The joints were made at rest, so moving the balls afterwards tears them open. Ball 0
        // goes to -3 and its anchor to -2.25, which is 1.5 below the world point at -0.75, and the
        // other links open by the same 1.5.
        for (int i = 0; i < 5; ++i)
            NerraTest::TransformOf(*balls[size_t(i)]).SetPosition(Vector3f(x, -3.0f * float(i + 1), 0));
        FixedStep();
        float widest = 0;
        for (int i = 0; i < 5; ++i)
        {
            // Compares the two ends of each link in the world: the point 0.75 above this ball and
            // the point 0.75 below the one before, or the fixed world point for the first.
            const Vector3f own = NerraTest::TransformOf(*balls[size_t(i)]).GetPosition() + Vector3f(0, 0.75f, 0);
            const Vector3f other = i > 0 ? NerraTest::TransformOf(*balls[size_t(i) - 1]).GetPosition() - Vector3f(0, 0.75f, 0)
                                         : Vector3f(x, -0.75f, 0);
            widest = std::max(widest, Magnitude(own - other));
        }
        // With projection no link may be open by more than the projection distance of 0.1, plus a
        // little for rounding. One step is enough, as projection moves the bodies directly.
        if (c.within)
            EXPECT_LE(widest, 0.1f + 1e-3f);
        else
            EXPECT_GT(widest, 0.1f);
    }
}

TEST_P(FakeJointTest, LoadedValuesOutOfEveryRangeLeaveTheJointsWithoutKitJoints)
{
    Nerra::GameObject* go = Ball("Damaged", Vector3f(0, 0, 0));
    Nerra::ConfigurableJoint* configured = Add<Nerra::ConfigurableJoint>(*go);
    configured->ReleaseKitJoint();
    // Neither number names a motion or a projection mode, as damaged data might hold. They have to
    // lead to a refusal by the kit.
    configured->m_XMotion = 1000;
    configured->m_ProjectionMode = -7;
    Nerra::HingeJoint* hinge = Add<Nerra::HingeJoint>(*go);
    hinge->ReleaseKitJoint();
    // Comparisons with NaN are false, so a clamp built on them can let it through. The kit's own
    // check of the descriptor is what stops it.
    hinge->m_Limits.min = NAN;
    Nerra::SpringJoint* spring = Add<Nerra::SpringJoint>(*go);
    spring->ReleaseKitJoint();
    spring->m_MaxDistance = INFINITY;
    Nerra::CharacterJoint* character = Add<Nerra::CharacterJoint>(*go);
    character->ReleaseKitJoint();
    character->m_Swing1Limit.limit = NAN;
    // The range check is run on the NaN as well, and the joint still has to end without a kit
    // joint afterwards.
    character->CheckConsistency();
    // Capturing starts after the components are set up, so the count below covers the four loads
    // and nothing earlier.
    LogCapture log;
    for (Nerra::Joint* joint : std::initializer_list<Nerra::Joint*>{ configured, hinge, spring, character })
    {
        // Takes the path of a loaded component. The loop goes on after a refusal, so one bad joint
        // may not stop the others on the same object from being handled.
        joint->AwakeAfterLoad(0);
        EXPECT_EQ(joint->GetKitJoint(), nullptr) << joint->GetClassID();
    }
    EXPECT_EQ(log.Count(LogType_Error), 4u) << "the kit's message for each";
}

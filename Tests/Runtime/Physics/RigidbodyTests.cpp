// Rigid bodies and constant forces against the recording kit and against Bullet: where the actor lives, what
// the colliders do when a body comes and goes, the settings table, root motion, transfers and the pushes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/BaseClasses/RigidbodyState.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Player/Hooks/PlayerLoopHooks.h"
#include "Runtime/Physics/ConstantForce.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsReports.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/SerializedFileTestSupport.h"
#include "Tests/Common/SettingsTestSupport.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Kits/PhysicsKit/Fake/RecordingPhysicsKit.h"
#include "Tests/Runtime/Physics/PhysicsComponentTest.h"

using NerraTest::LogCapture;
using NerraTest::RecordingPhysicsKit;

namespace
{
    using ScopedPhysicsManager = NerraTest::ScopedSettingsManager<PhysicsManager, ManagerContext::kPhysicsManager>;

    // Compared with what the engine logs, so the wording, "non" included, has to change together
    // with the engine's text.
    const char* const kTooDeep = "Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange";
    const char* const kNoBody = "ConstantForce requires a Rigidbody component, but non is present.";

    // The kit under test: the recording fake (true) or Bullet.
    class RigidbodyTest : public NerraTest::PhysicsComponentTest
    {
    protected:
        // The fixture's list owns the object, so tests need no cleanup of their own unless they
        // reuse a place in the scene.
        Nerra::GameObject* Make(const char* name, bool active = true)
        {
            return objects.Add(NerraTest::NewGameObject(name, active));
        }
        // The parent is set before any component is added, so a collider or body added later finds
        // the bodies above it from the start.
        Nerra::GameObject* Child(const char* name, Nerra::GameObject& parent)
        {
            Nerra::GameObject* child = Make(name);
            NerraTest::TransformOf(*child).SetParent(&NerraTest::TransformOf(parent));
            return child;
        }
        // One step of the main scene without the player loop.
        static void Step(float seconds)
        {
            // simulate starts the step, and fetchResults with true waits for its end, so
            // velocities and positions can be read right after. Transforms are not written back on
            // this path; tests that use it read the body or the contact records.
            GetDynamicsScene()->simulate(seconds);
            GetDynamicsScene()->flushStream();
            GetDynamicsScene()->fetchResults(NX_RIGID_BODY_FINISHED, true);
        }
    };

    // Compares axis by axis with an absolute tolerance, so tests with larger numbers or simulated
    // values pass a wider one.
    void ExpectVec(const Vector3f& actual, const Vector3f& expected, float tolerance = 1e-5f)
    {
        EXPECT_NEAR(actual.x, expected.x, tolerance);
        EXPECT_NEAR(actual.y, expected.y, tolerance);
        EXPECT_NEAR(actual.z, expected.z, tolerance);
    }
}

// Each test runs once per kit and carries the kit's name as a suffix. Tests that need real motion,
// or the list of recorded calls, skip the other kit.
INSTANTIATE_TEST_SUITE_P(Kits, RigidbodyTest, ::testing::Values(true, false),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Fake" : "Bullet"; });

// A collider alone lives on a static actor. Adding a body must move the shape to the body's
// dynamic actor and release the static one, so the scene holds one actor before and after.
TEST_P(RigidbodyTest, ABodyAddedToAnObjectWithABoxTakesItsShapeAndTheStaticActorGoes)
{
    Nerra::GameObject* go = Make("Crate");
    BoxCollider* box = Add<BoxCollider>(*go);
    ASSERT_NE(box->GetShape(), nullptr);
    EXPECT_FALSE(box->GetShape()->getActor().isDynamic());
    EXPECT_EQ(GetDynamicsScene()->getNbActors(), 1u);

    Rigidbody* body = Add<Rigidbody>(*go);
    ASSERT_NE(body->GetActor(), nullptr);
    EXPECT_TRUE(body->IsInMainScene());
    EXPECT_EQ(box->GetAttachedRigidbody(), body);
    EXPECT_EQ(body->GetActor()->getNbShapes(), 1u);
    // This link leads from the kit's actor back to the component.
    EXPECT_EQ(body->GetActor()->userData, body);
    EXPECT_EQ(GetDynamicsScene()->getNbActors(), 1u) << "the static actor is released";
    EXPECT_EQ(GetDynamicsScene()->getNbStaticShapes(), 0u);
    EXPECT_TRUE(body->IsOnDepthList());
}

// Deactivation does not destroy the actor: it has to be found in the inactive scene, without
// shapes. The velocities must survive the way there and back.
TEST_P(RigidbodyTest, AnInactiveObjectsBodyWaitsInTheInactiveSceneAndKeepsItsVelocityThroughActivation)
{
    Nerra::GameObject* go = Make("Falling");
    Add<SphereCollider>(*go);
    Rigidbody* body = Add<Rigidbody>(*go);
    body->SetVelocity(Vector3f(0.5f, -3, 0));
    body->SetAngularVelocity(Vector3f(0, 0.25f, 0));

    // The actor is asked for again after each change instead of being kept in a local, since a
    // change of scene may replace it.
    go->Deactivate(Nerra::kNormalDeactivate);
    ASSERT_NE(body->GetActor(), nullptr);
    EXPECT_FALSE(body->IsInMainScene());
    EXPECT_EQ(&body->GetActor()->getScene(), GetInactiveScene());
    EXPECT_EQ(body->GetActor()->getNbShapes(), 0u) << "the collider gave up its shape";
    EXPECT_FALSE(body->IsOnDepthList());

    go->Activate();
    ASSERT_NE(body->GetActor(), nullptr);
    EXPECT_EQ(&body->GetActor()->getScene(), GetDynamicsScene());
    EXPECT_EQ(body->GetActor()->getNbShapes(), 1u);
    ExpectVec(body->GetVelocity(), Vector3f(0.5f, -3, 0));
    ExpectVec(body->GetAngularVelocity(), Vector3f(0, 0.25f, 0));
    EXPECT_TRUE(body->IsOnDepthList());
}

// A collider belongs to the nearest body at or above it. When that body is destroyed, the collider
// must move on to the next one up, or to a static actor of its own, and must not lose its shape.
TEST_P(RigidbodyTest, DestroyingABodyLeavesItsChildsColliderStaticOrOnTheNextBodyUp)
{
    struct Case
    {
        const char* name;
        bool bodyAbove;
    };
    for (const Case& c : { Case{ "no body above", false }, Case{ "a body above", true } })
    {
        SCOPED_TRACE(c.name);
        Nerra::GameObject* top = Make("Top");
        // Stays null when there is no body above, so the same pointer serves as the expected
        // attached body in both cases.
        Rigidbody* upper = c.bodyAbove ? Add<Rigidbody>(*top) : nullptr;
        Nerra::GameObject* middle = Child("Middle", *top);
        Rigidbody* body = Add<Rigidbody>(*middle);
        Nerra::GameObject* leaf = Child("Leaf", *middle);
        BoxCollider* box = Add<BoxCollider>(*leaf);
        // The precondition of the case: with two bodies above the leaf, the nearer one has it.
        ASSERT_EQ(box->GetAttachedRigidbody(), body);

        DestroyObjectChecked(body);
        ASSERT_NE(box->GetShape(), nullptr);
        EXPECT_EQ(box->GetAttachedRigidbody(), upper);
        EXPECT_EQ(box->GetShape()->getActor().isDynamic(), c.bodyAbove);
        // Removes the hierarchy, so the next case starts with an empty scene.
        objects.DeleteAll();
    }
}

// Only changes that can set a resting body moving wake it: gravity switched on, or a constraint
// bit taken away. Going from 6 to 4 frees bit 2 and wakes the body although bit 4 stays; going
// from 0 to 2 only adds a bit and leaves it asleep.
TEST_P(RigidbodyTest, GravityOnAndRemovedConstraintsWakeASleepingBodyTheOthersDoNot)
{
    struct Case
    {
        const char* name;
        // Plain function pointers are enough because the lambdas in the table capture nothing.
        void (*prepare)(Rigidbody&);
        void (*change)(Rigidbody&);
        bool wakes;
    };
    const Case cases[] = {
        { "gravity on", [](Rigidbody& b) { b.SetUseGravity(false); }, [](Rigidbody& b) { b.SetUseGravity(true); }, true },
        { "gravity off", [](Rigidbody&) {}, [](Rigidbody& b) { b.SetUseGravity(false); }, false },
        { "constraints 2 to 0", [](Rigidbody& b) { b.SetConstraints(2); }, [](Rigidbody& b) { b.SetConstraints(0); },
            true },
        { "constraints 0 to 2", [](Rigidbody&) {}, [](Rigidbody& b) { b.SetConstraints(2); }, false },
        { "constraints 6 to 4", [](Rigidbody& b) { b.SetConstraints(6); }, [](Rigidbody& b) { b.SetConstraints(4); },
            true },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Nerra::GameObject* go = Make("Sleeper");
        Add<BoxCollider>(*go);
        Rigidbody* body = Add<Rigidbody>(*go);
        // Runs before the body is put to sleep, since the preparation may wake it. What follows
        // then measures the change alone.
        c.prepare(*body);
        body->GetActor()->putToSleep();
        ASSERT_TRUE(body->IsSleeping());
        c.change(*body);
        EXPECT_EQ(!body->IsSleeping(), c.wakes);
        objects.DeleteAll();
    }
}

// Each setter must act on the live actor at once, without a new activation or a step.
TEST_P(RigidbodyTest, TheSettingsReachTheActorsFlagsAndConstraintsKeepOnlyTheFrozenBits)
{
    Nerra::GameObject* go = Make("Flags");
    Rigidbody* body = Add<Rigidbody>(*go);
    NxActor* actor = body->GetActor();
    ASSERT_NE(actor, nullptr);
    body->SetIsKinematic(true);
    EXPECT_TRUE(actor->readBodyFlag(NX_BF_KINEMATIC));
    body->SetIsKinematic(false);
    EXPECT_FALSE(actor->readBodyFlag(NX_BF_KINEMATIC));
    body->SetUseGravity(false);
    EXPECT_TRUE(actor->readBodyFlag(NX_BF_DISABLE_GRAVITY));
    body->SetConstraints(0x7FFF);
    // 126 is 2 + 4 + 8 + 16 + 32 + 64, the six frozen bits. The rest of 0x7FFF is dropped when the
    // value is stored, not only when it is passed to the actor.
    EXPECT_EQ(body->GetConstraints(), 126);
    for (NxBodyFlag flag : { NX_BF_FROZEN_POS_X, NX_BF_FROZEN_POS_Z, NX_BF_FROZEN_ROT_Y })
        EXPECT_TRUE(actor->readBodyFlag(flag));
    EXPECT_TRUE(actor->readBodyFlag(NX_BF_KINEMATIC) == false) << "bit 128 of the value is not a constraint";
    // The new value replaces the old set as a whole: the x position is free again, and only the
    // rotation about x stays frozen.
    body->SetConstraints(16);
    EXPECT_FALSE(actor->readBodyFlag(NX_BF_FROZEN_POS_X));
    EXPECT_TRUE(actor->readBodyFlag(NX_BF_FROZEN_ROT_X));
}

// Triggers must not count towards the mass distribution. With no solid shape the body falls back
// to its stored mass, a centre at the origin and an inertia of 1 on each axis, which keeps it
// movable.
TEST_P(RigidbodyTest, OnlyTriggerOrNoShapesGiveTheStoredMassAtTheOriginWithUnitInertia)
{
    Nerra::GameObject* go = Make("Ghost");
    BoxCollider* box = Add<BoxCollider>(*go);
    // Off centre, so a trigger that was counted by mistake would show as a centre of mass at 0.5
    // instead of 0.
    box->SetCenter(Vector3f(0.5f, 0, 0));
    box->SetIsTrigger(true);
    Rigidbody* body = Add<Rigidbody>(*go);
    body->SetMass(3);
    NxActor* actor = body->GetActor();
    EXPECT_FLOAT_EQ(actor->getMass(), 3);
    EXPECT_FLOAT_EQ(body->GetMass(), 3);
    const NxVec3 centre = actor->getCMassLocalPosition();
    EXPECT_FLOAT_EQ(centre.x, 0);
    const NxVec3 inertia = actor->getMassSpaceInertiaTensor();
    EXPECT_FLOAT_EQ(inertia.x, 1);
    EXPECT_FLOAT_EQ(inertia.y, 1);
    EXPECT_FLOAT_EQ(inertia.z, 1);

    // A solid shape counts: the kit computes the distribution from it.
    box->SetIsTrigger(false);
    // The distribution is computed anew, but the total must still be the stored mass of 3 and not
    // one derived from the shape's volume.
    EXPECT_FLOAT_EQ(actor->getMass(), 3);
    if (!Fake())
    {
        // Bullet only, as the fake computes no inertia. By the formula for a solid box, a unit
        // cube of mass 3 has about 3 * (1 + 1) / 12 = 0.5 per axis.
        EXPECT_NE(actor->getMassSpaceInertiaTensor().x, 1.0f);
    }
}

// A round trip through the module interface: the state written must come back from the actor
// without a step in between.
TEST_P(RigidbodyTest, ThePhysicsModuleSetsAndReadsTheFourValuesAndWithoutAnActorNothingHappens)
{
    Nerra::GameObject* go = Make("State");
    Rigidbody* body = Add<Rigidbody>(*go);
    IPhysics* physics = GetIPhysics();
    ASSERT_NE(physics, nullptr);
    RigidbodyState in;
    in.position = Vector3f(1, 2, 3);
    // A turn of 90 degrees about y.
    in.rotation = Quaternionf(0, std::sqrt(0.5f), 0, std::sqrt(0.5f));
    in.velocity = Vector3f(-1, 0.5f, 4);
    in.angularVelocity = Vector3f(0.25f, 0, -0.5f);
    physics->SetRigidbodyState(*body, in);
    RigidbodyState out;
    physics->GetRigidbodyState(*body, out);
    ExpectVec(out.position, in.position);
    // A quaternion and its negative are the same rotation, so only the size of the dot product is
    // compared.
    EXPECT_NEAR(std::fabs(Dot(out.rotation, in.rotation)), 1.0f, 1e-5f);
    ExpectVec(out.velocity, in.velocity);
    ExpectVec(out.angularVelocity, in.angularVelocity);
    ExpectVec(physics->GetRigidbodyVelocity(*body), in.velocity);

    // This body is on no object and therefore has no actor. Setters must return quietly, and its
    // velocity reads as zero.
    Rigidbody* loose = NerraTest::NewObject<Rigidbody>();
    physics->SetRigidbodyState(*loose, in);
    loose->SetUseGravity(false);
    loose->AddForce(Vector3f(1, 0, 0), 0);
    EXPECT_EQ(loose->GetActor(), nullptr);
    ExpectVec(physics->GetRigidbodyVelocity(*loose), Vector3f(0, 0, 0));
    // Not in the fixture's list, so the test deletes it itself.
    DeleteObject(loose);
}

// Bodies are ordered by their depth in the hierarchy, and the order has a limit: depth 62 still
// fits, and depth 63 logs an error.
TEST_P(RigidbodyTest, ABodySixtyThreeLevelsDownLogsTheDepthErrorAndSixtyTwoDoNot)
{
    Nerra::GameObject* parent = Make("Level0");
    std::vector<Nerra::GameObject*> chain{ parent };
    // chain[n] lies n levels below the root. Each new object becomes the parent of the next; its
    // name and the old parent are used before parent takes the new value.
    for (int depth = 1; depth <= 63; ++depth)
        chain.push_back(parent = Child(("Level" + std::to_string(depth)).c_str(), *parent));
    {
        LogCapture log;
        Add<Rigidbody>(*chain[62]);
        EXPECT_FALSE(log.Has(kTooDeep));
    }
    {
        LogCapture log;
        Rigidbody* deep = Add<Rigidbody>(*chain[63]);
        EXPECT_TRUE(log.HasError(kTooDeep));
        // The error is only a report: the body must still be on the list.
        EXPECT_TRUE(deep->IsOnDepthList());
        // Every depth-list update logs again.
        const size_t before = log.Count(LogType_Error);
        // Compares counts instead of looking for the text, because the text is already in the log
        // from adding the body.
        deep->AwakeAfterLoad(0);
        EXPECT_EQ(log.Count(LogType_Error), before + 1);
    }
}

// The infinite position is set before the collider is added, so creating the shape is what meets
// it. The bad value must be refused with a log entry, and the body above must not receive a shape
// either.
TEST_P(RigidbodyTest, AChildColliderAtAnInfinitePositionUnderABodyGetsNoShape)
{
    Nerra::GameObject* top = Make("Body");
    Rigidbody* body = Add<Rigidbody>(*top);
    Nerra::GameObject* child = Child("Far", *top);
    NerraTest::TransformOf(*child).SetLocalPosition(Vector3f(INFINITY, 0, 0));
    LogCapture log;
    BoxCollider* box = Add<BoxCollider>(*child);
    EXPECT_EQ(box->GetShape(), nullptr);
    EXPECT_TRUE(log.HasError("Invalid parameter because it was infinity or nan."));
    EXPECT_EQ(body->GetActor()->getNbShapes(), 0u);
}

// Moving the transform places a dynamic body at once. A kinematic one takes the new place as a
// target, marks itself as moved and arrives with the next step.
TEST_P(RigidbodyTest, AKinematicBodyFollowsItsTransformAndADynamicOneIsPlaced)
{
    Nerra::GameObject* go = Make("Moved");
    Rigidbody* body = Add<Rigidbody>(*go);
    Transform& transform = NerraTest::TransformOf(*go);
    transform.SetPosition(Vector3f(1, 2, 3));
    ExpectVec(body->GetPosition(), Vector3f(1, 2, 3));
    EXPECT_FALSE(body->GetKinematicMoved());

    body->SetIsKinematic(true);
    transform.SetPosition(Vector3f(4, 5, 6));
    EXPECT_TRUE(body->GetKinematicMoved());
    // The fake does not simulate, so arrival can be checked on Bullet only. One step is enough to
    // reach the target exactly.
    if (!Fake())
    {
        Step(0.02f);
        ExpectVec(body->GetPosition(), Vector3f(4, 5, 6));
    }
    // Placing the body directly clears the mark, unlike a move of its transform.
    body->SetPosition(Vector3f(7, 8, 9));
    EXPECT_FALSE(body->GetKinematicMoved()) << "a script's placement is written back again";
}

// The displacement (0.3, 0.1, 0) over 0.02 s asks for a velocity of 15 along x and 5 along y. x is
// taken whole. y is blended by the weight w as w * -2 + (1 - w) * 5: -2 at weight 1, 5 at weight 0
// and 1.5 at one half.
TEST_P(RigidbodyTest, RootMotionOnADynamicBodyFollowsTheAnimationAcrossAndKeepsTheFallUnderFullWeight)
{
    Nerra::GameObject* go = Make("Walker");
    Add<BoxCollider>(*go);
    Rigidbody* body = Add<Rigidbody>(*go);
    // Turned 90 degrees about y: the animation's world displacement is turned into the body frame and back.
    const Quaternionf turned = AxisAngleToQuaternion(Vector3f(0, 1, 0), float(M_PI / 2));
    // With the body turned, a mistake in going to the body frame and back would show as speed
    // along z, which is expected to stay 0.
    body->SetRotation(turned);
    body->SetVelocity(Vector3f(0, -2, 0));
    // Inside a fixed step the animation's velocity comes from the fixed delta.
    NerraTest::ScopedSettingsManager<TimeManager, ManagerContext::kTimeManager> time;
    time->SetFixedDeltaTime(0.02f);
    time->ResetTime();
    // Puts the clock inside a fixed step. Without it the velocity would be worked out from the
    // frame's delta, and the expected numbers, which divide by 0.02, would not hold.
    ASSERT_TRUE(time->StepFixedTime());
    ASSERT_TRUE(time->IsUsingFixedTimeStep());
    const float dt = 0.02f;

    struct Case
    {
        float weight;
        float expectedY;
    };
    for (const Case& c : { Case{ 1, -2 }, Case{ 0, 0.1f / dt } , Case{ 0.5f, -1 + 0.05f / dt } })
    {
        SCOPED_TRACE(c.weight);
        // Set again for each case, because the blend reads the current fall speed and the case
        // before has changed it.
        body->SetVelocity(Vector3f(0, -2, 0));
        AnimatorRootMotion motion{ Vector3f(0.3f, 0.1f, 0), turned, c.weight, false };
        // The message carries the address of the local record as an integer. The receiver sets
        // consumed in that same record, so it must be handled before SendMessage returns.
        MessageData data(Messages::kOnAnimatorMoveBuiltin.parameterClassID, reinterpret_cast<intptr_t>(&motion));
        go->SendMessage(Messages::kOnAnimatorMoveBuiltin, data);
        EXPECT_TRUE(motion.consumed);
        const Vector3f v = body->GetVelocity();
        EXPECT_NEAR(v.x, 0.3f / dt, 1e-3f);
        EXPECT_NEAR(v.y, c.expectedY, 1e-3f);
        EXPECT_NEAR(v.z, 0, 1e-3f);
    }

    // A handled record is left alone.
    body->SetVelocity(Vector3f(0, -2, 0));
    // The last field says that another receiver has already used the motion. Taking it again would
    // send the body off at 5 / 0.02 = 250 along x.
    AnimatorRootMotion handled{ Vector3f(5, 0, 0), Quaternionf(0, 0, 0, 1), 1, true };
    body->AnimatorMove(handled);
    ExpectVec(body->GetVelocity(), Vector3f(0, -2, 0));
}

// A kinematic body has no velocity to steer, so the displacement is added to its position
// directly, with no time step involved: (1, 0, 2) plus (0.25, 0, -0.5) is (1.25, 0, 1.5). The
// velocity stays zero.
TEST_P(RigidbodyTest, RootMotionMovesAKinematicBodyByTheDelta)
{
    Nerra::GameObject* go = Make("Carried");
    Rigidbody* body = Add<Rigidbody>(*go);
    body->SetIsKinematic(true);
    body->SetPosition(Vector3f(1, 0, 2));
    const Quaternionf turned = AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.5f);
    AnimatorRootMotion motion{ Vector3f(0.25f, 0, -0.5f), turned, 1, false };
    body->AnimatorMove(motion);
    EXPECT_TRUE(motion.consumed);
    ExpectVec(body->GetPosition(), Vector3f(1.25f, 0, 1.5f));
    EXPECT_NEAR(std::fabs(Dot(body->GetRotation(), turned)), 1.0f, 1e-5f);
    ExpectVec(body->GetVelocity(), Vector3f(0, 0, 0));
}

// A new detection mode makes every shape of the body anew, including those on child objects: one
// box on the body and one on its child give two createShape calls. Setting the mode it already has
// must cost nothing.
TEST_P(RigidbodyTest, EqualDetectionModeRebuildsNothingAndANewOneRebuildsEveryShape)
{
    if (!Fake())
        GTEST_SKIP() << "counts the recording kit's shape calls";
    Nerra::GameObject* go = Make("Fast");
    Rigidbody* body = Add<Rigidbody>(*go);
    Add<BoxCollider>(*go);
    Add<BoxCollider>(*Child("Part", *go));
    // Brings the body to mode 1 first, so the counted call that follows is a real repetition.
    body->SetCollisionDetectionMode(1);
    size_t from = kit->calls.size();
    body->SetCollisionDetectionMode(1);
    EXPECT_EQ(CountCalls("createShape", from), 0u);
    from = kit->calls.size();
    body->SetCollisionDetectionMode(2);
    EXPECT_EQ(CountCalls("createShape", from), 2u);
    EXPECT_EQ(body->GetCollisionDetectionMode(), 2);
}

// Pins two numbers the kit receives: 6 solver iterations when the actor is made, and a wake
// counter of 0.4 when gravity is switched on.
TEST_P(RigidbodyTest, TheGravityWakeUsesTheKitsDefaultCounterAndCreateUsesTheSolverIterations)
{
    if (!Fake())
        GTEST_SKIP() << "reads the recording kit's calls";
    size_t from = kit->calls.size();
    Nerra::GameObject* go = Make("Counted");
    Rigidbody* body = Add<Rigidbody>(*go);
    EXPECT_EQ(CountCalls("solverIterations=6", from), 1u);
    from = kit->calls.size();
    // Nothing was switched off before this call, so asking for gravity wakes the actor even if the
    // setting does not change.
    body->SetUseGravity(true);
    EXPECT_EQ(CountCalls("actor.wakeUp 0.4", from), 1u);
    from = kit->calls.size();
    body->SetUseGravity(false);
    EXPECT_EQ(CountCalls("actor.wakeUp", from), 0u);
}

// Follows a body through non-default settings, out of the main scene and back, and then a Reset
// that has to reach the live actor and not only the component's fields.
TEST_P(RigidbodyTest, ResetWithAnActorAppliesTheDefaultsAndInterpolationFollowsTheScene)
{
    Nerra::GameObject* go = Make("Reset");
    Rigidbody* body = Add<Rigidbody>(*go);
    body->SetMass(5);
    body->SetIsKinematic(true);
    body->SetUseGravity(false);
    body->SetConstraints(8);
    body->SetInterpolation(Rigidbody::kInterpolate);
    ASSERT_NE(body->GetInterpolationNode(), nullptr);
    EXPECT_TRUE(body->GetInterpolationNode()->IsInList());
    // A node starts out marked as teleported, since there is no earlier pose yet to blend from.
    EXPECT_EQ(body->GetInterpolationNode()->teleported, 1);

    go->Deactivate(Nerra::kNormalDeactivate);
    EXPECT_EQ(body->GetInterpolationNode(), nullptr) << "only bodies of the main scene interpolate";
    go->Activate();
    // The interpolation setting outlives the deactivation, so the node is made again without
    // another call to SetInterpolation.
    EXPECT_NE(body->GetInterpolationNode(), nullptr);

    body->Reset();
    NxActor* actor = body->GetActor();
    EXPECT_FLOAT_EQ(actor->getMass(), 1);
    EXPECT_FALSE(actor->readBodyFlag(NX_BF_KINEMATIC));
    EXPECT_FALSE(actor->readBodyFlag(NX_BF_DISABLE_GRAVITY));
    EXPECT_FALSE(actor->readBodyFlag(NX_BF_FROZEN_POS_Z));
    EXPECT_EQ(body->GetInterpolation(), 0);
    EXPECT_TRUE(body->GetUseGravity());
}

// Covers zero, a negative mass, one below the minimum and NaN. NaN needs its own entry: every
// ordered comparison with it is false, so a check written as "less than the minimum" would let it
// pass.
TEST_P(RigidbodyTest, ABadMassBecomesTheLeastMass)
{
    for (float mass : { 0.0f, -4.0f, 1e-8f, float(NAN) })
    {
        // The body is on no object, so this is the component's own consistency check at work,
        // without an actor.
        Rigidbody* body = NerraTest::NewObject<Rigidbody>();
        body->Reset();
        body->SetMass(mass);
        body->CheckConsistency();
        EXPECT_FLOAT_EQ(body->GetMass(), Rigidbody::kMinimumMass) << mass;
        DeleteObject(body);
    }
}

// ---- Constant force ------------------------------------------------------------------------------------

TEST_P(RigidbodyTest, AConstantForceWithoutABodyLogsOncePerFixedStepAndPushesNothing)
{
    Nerra::GameObject* go = Make("Pushless");
    // Added without a body, yet it must register with the manager all the same: the missing body
    // is reported at each update, not when the component is added.
    ConstantForce* force = Add<ConstantForce>(*go);
    ASSERT_TRUE(force->IsAddedToManager());
    LogCapture log;
    // One Update of the fixed manager stands for one fixed step, so three of them give exactly
    // three errors.
    for (int step = 0; step < 3; ++step)
        GetFixedBehaviourManager().Update();
    EXPECT_EQ(log.Count(LogType_Error), 3u);
    EXPECT_TRUE(log.HasError(kNoBody));
}

// Turned 90 degrees about y, the body's own z axis points along world x. A relative force of 1 on
// a mass of 2 for 0.5 s gives 1 / 2 * 0.5 = 0.25 along world x, and nothing along z.
TEST_P(RigidbodyTest, ARelativeForceAlongZOnABodyTurnedAboutYAcceleratesItAlongWorldX)
{
    Nerra::GameObject* go = Make("Pushed");
    Add<SphereCollider>(*go);
    Rigidbody* body = Add<Rigidbody>(*go);
    body->SetUseGravity(false);
    body->SetMass(2);
    body->SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), float(M_PI / 2)));
    ConstantForce* force = Add<ConstantForce>(*go);
    force->m_RelativeForce = Vector3f(0, 0, 1);
    // Taken after the setup, so only the calls made by the update are looked at.
    const size_t from = Fake() ? kit->calls.size() : 0;
    GetFixedBehaviourManager().Update();
    if (Fake())
    {
        // The four pushes in order, force mode 0, wake-up on.
        std::vector<std::string> pushes;
        for (size_t i = from; i < kit->calls.size(); ++i)
            if (kit->calls[i].find("actor.add") != std::string::npos)
                pushes.push_back(kit->calls[i].substr(kit->calls[i].find("actor.add")));
        ASSERT_EQ(pushes.size(), 4u);
        EXPECT_EQ(pushes[0].rfind("actor.addForce ", 0), 0u);
        // The only push with a value to check in full. The other three vectors are zero but are
        // still passed on, so for those only the name and the place in the order are compared.
        EXPECT_EQ(pushes[1], "actor.addLocalForce " + NerraTest::FormatVec(NxVec3(0, 0, 1)) + " 0 1");
        EXPECT_EQ(pushes[2].rfind("actor.addTorque ", 0), 0u);
        EXPECT_EQ(pushes[3].rfind("actor.addLocalTorque ", 0), 0u);
        return;
    }
    // Update only hands the force to the kit. The velocity changes when the scene is stepped.
    Step(0.5f);
    const Vector3f v = body->GetVelocity();
    EXPECT_NEAR(v.x, 0.5f * 1 / 2.0f, 1e-4f) << "1/m per second along the turned z";
    EXPECT_NEAR(v.y, 0, 1e-5f);
    EXPECT_NEAR(v.z, 0, 1e-4f);
}

// A kinematic body is a valid target that simply takes no push, so unlike a missing body it must
// not log an error.
TEST_P(RigidbodyTest, AConstantForceOnAKinematicBodyPushesNothingAndADisabledOneStops)
{
    Nerra::GameObject* go = Make("Held");
    Rigidbody* body = Add<Rigidbody>(*go);
    body->SetUseGravity(false);
    ConstantForce* force = Add<ConstantForce>(*go);
    force->m_Force = Vector3f(10, 0, 0);
    body->SetIsKinematic(true);
    {
        LogCapture log;
        const size_t from = Fake() ? kit->calls.size() : 0;
        GetFixedBehaviourManager().Update();
        EXPECT_EQ(log.Count(LogType_Error), 0u);
        if (Fake())
        {
            EXPECT_EQ(CountCalls("actor.add", from), 0u);
        }
    }
    // The body is free to move from here on, so a velocity of zero shows that the disabled force
    // is silent and that nothing was saved up from the kinematic phase.
    body->SetIsKinematic(false);
    force->SetEnabled(false);
    EXPECT_FALSE(force->IsAddedToManager());
    GetFixedBehaviourManager().Update();
    if (!Fake())
        Step(0.5f);
    ExpectVec(body->GetVelocity(), Vector3f(0, 0, 0));
    force->SetEnabled(true);
    // Enabled again, the force registers anew: 10 on the default mass of 1 for 0.5 s gives a speed
    // of 5.
    GetFixedBehaviourManager().Update();
    if (!Fake())
    {
        Step(0.5f);
        EXPECT_NEAR(body->GetVelocity().x, 5, 1e-3f);
    }
}

// ---- Transfers -----------------------------------------------------------------------------------------

TEST_P(RigidbodyTest, TheTypeTreesCarryTheVersionTheFieldsAndTheirFlags)
{
    // Used without an object, since the type tree depends only on what the component transfers.
    Rigidbody* body = NerraTest::NewObject<Rigidbody>();
    body->Reset();
    TypeTree tree;
    GenerateTypeTree(*body, tree);
    EXPECT_EQ(std::string(tree.typeName.c_str()), "Rigidbody");
    EXPECT_EQ(tree.version, 2);
    struct Field
    {
        const char* name;
        const char* type;
        uint32_t flags;
    };
    // Names, types and flags are compared literally, so any change to the transferred fields shows
    // up here. The fields are looked up by name: their order is not checked, and children beyond
    // this table pass unnoticed.
    const Field fields[] = { { "m_Mass", "float", 2048 }, { "m_Drag", "float", 2048 },
        { "m_AngularDrag", "float", 2048 }, { "m_UseGravity", "bool", 2048 }, { "m_IsKinematic", "bool", 0 },
        { "m_Interpolate", "UInt8", 0x4000 }, { "m_Constraints", "int", 0x400001 },
        { "m_CollisionDetection", "int", 0 } };
    const TypeTree* child = nullptr;
    for (const Field& f : fields)
    {
        // Cleared for each field, so a missing one ends as null and not as the match found for the
        // field before it.
        child = nullptr;
        for (const TypeTree& c : tree.children)
            if (std::string(c.fieldName.c_str()) == f.name)
                child = &c;
        ASSERT_NE(child, nullptr) << f.name;
        EXPECT_EQ(std::string(child->typeName.c_str()), f.type) << f.name;
        EXPECT_EQ(child->metaFlags, f.flags) << f.name;
    }
    DeleteObject(body);

    ConstantForce* force = NerraTest::NewObject<ConstantForce>();
    force->Reset();
    TypeTree forceTree;
    GenerateTypeTree(*force, forceTree);
    // For the constant force the whole list of names is compared, so an added, missing or
    // reordered field fails.
    std::vector<std::string> names;
    for (const TypeTree& c : forceTree.children)
        names.push_back(std::string(c.fieldName.c_str()));
    EXPECT_EQ(names, (std::vector<std::string>{ "m_GameObject", "m_Enabled", "m_Force", "m_RelativeForce", "m_Torque",
                         "m_RelativeTorque" }));
    DeleteObject(force);
}

// ---- Fixed step and write-back -------------------------------------------------------------------------

namespace
{
    // Counts every message event of this one recorder, whatever the message is. Other recorders
    // write to the same list, so events are matched by instance id. Callers clear the list first
    // to measure a single step.
    size_t TransformMessages(const NerraTest::RecordingComponent& recorder)
    {
        size_t count = 0;
        for (const NerraTest::ComponentEvent& e : NerraTest::ComponentEvents())
            count += e.instanceID == recorder.GetInstanceID() && e.kind == NerraTest::ComponentEvent::kMessage;
        return count;
    }
}

// Each step first adds g * dt to the speed and then moves by the new speed, so after n steps the
// box has fallen g * dt^2 * n(n + 1) / 2. For n = 20 that is 0.824, which leaves the crate at
// about 2.18, still clear of the floor.
TEST_P(RigidbodyTest, AFallingBoxIsWrittenBackEachStepUntilItRestsOnTheFloorAndSleeps)
{
    if (Fake())
        GTEST_SKIP() << "needs the simulation";
    NerraTest::ScopedSettingsManager<TimeManager, ManagerContext::kTimeManager> time;
    time->SetFixedDeltaTime(0.02f);
    Nerra::GameObject* floor = Make("Floor");
    NerraTest::TransformOf(*floor).SetPosition(Vector3f(0, -0.5f, 0));
    NerraTest::TransformOf(*floor).SetLocalScale(Vector3f(10, 1, 10));
    Add<BoxCollider>(*floor);
    Nerra::GameObject* crate = Make("Crate");
    NerraTest::TransformOf(*crate).SetPosition(Vector3f(0, 3, 0));
    Add<BoxCollider>(*crate);
    Rigidbody* body = Add<Rigidbody>(*crate);
    Transform& transform = NerraTest::TransformOf(*crate);

    const float g = 9.81f, dt = 0.02f;
    // physicsSimulate runs one fixed step and writes the poses back, so the transform can be
    // compared after each one.
    for (int n = 1; n <= 20; ++n)
    {
        GetPlayerLoopHooks().physicsSimulate();
        EXPECT_NEAR(transform.GetPosition().y, 3 - g * dt * dt * float(n * (n + 1)) / 2, 1e-3f) << n;
    }
    int steps = 0;
    // The limit turns a body that does not come to rest into a failed check instead of an endless
    // loop.
    while (!body->IsSleeping() && steps < 1000)
    {
        GetPlayerLoopHooks().physicsSimulate();
        ++steps;
    }
    ASSERT_TRUE(body->IsSleeping());
    // Resting shapes overlap by the skin width (0.01).
    EXPECT_NEAR(transform.GetPosition().y, 0.5f - GetPhysicsSDK()->getParameter(NX_SKIN_WIDTH), 0.002f);

    // Added only now, and the event list is emptied as well, so the count covers nothing but the
    // one step taken while asleep.
    NerraTest::RecordingComponent* recorder = NerraTest::AddRecorder(*crate);
    NerraTest::ComponentEvents().clear();
    GetPlayerLoopHooks().physicsSimulate();
    EXPECT_EQ(TransformMessages(*recorder), 0u) << "a sleeping body is not written back";
}

// A sleeping body is not simulated, so it would hang in the air unless losing the shape under it
// wakes it. The cases take the support away by disabling the collider, by destroying it or its
// object, and by disabling the collider of a box that is itself a body.
TEST_P(RigidbodyTest, ABallAsleepOnABoxFallsWithinAFifthOfASecondOnceTheBoxsColliderGoes)
{
    if (Fake())
        GTEST_SKIP() << "needs the simulation";
    NerraTest::ScopedSettingsManager<TimeManager, ManagerContext::kTimeManager> time;
    time->SetFixedDeltaTime(0.02f);
    enum class Removal { Disable, DestroyCollider, DestroyObject, DisableOnBody };
    struct Case
    {
        const char* name;
        Removal removal;
    };
    const Case cases[] = {
        { "disabled collider", Removal::Disable },
        { "destroyed collider", Removal::DestroyCollider },
        { "destroyed object", Removal::DestroyObject },
        { "disabled collider of a body resting on a floor", Removal::DisableOnBody },
    };
    float x = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Objects of earlier cases stay until TearDown, so each case gets a place of its own, 10
        // units further on. The floors are only 4 wide and do not meet.
        x += 10;
        Nerra::GameObject* floor = Make("Box");
        NerraTest::TransformOf(*floor).SetPosition(Vector3f(x, -0.5f, 0));
        NerraTest::TransformOf(*floor).SetLocalScale(Vector3f(4, 1, 4));
        BoxCollider* box = Add<BoxCollider>(*floor);
        if (c.removal == Removal::DisableOnBody)
        {
            // The box is a body itself, asleep on a floor a unit lower: its actor only loses the shape.
            Add<Rigidbody>(*floor);
            Nerra::GameObject* ground = Make("Floor");
            NerraTest::TransformOf(*ground).SetPosition(Vector3f(x, -1.5f, 0));
            NerraTest::TransformOf(*ground).SetLocalScale(Vector3f(4, 1, 4));
            Add<BoxCollider>(*ground);
        }
        Nerra::GameObject* ball = Make("Ball");
        // With a radius of 0.5 the ball starts 0.1 above the box's top at 0, a short drop after
        // which it soon sleeps.
        NerraTest::TransformOf(*ball).SetPosition(Vector3f(x, 0.6f, 0));
        Add<SphereCollider>(*ball);
        Rigidbody* body = Add<Rigidbody>(*ball);
        int steps = 0;
        while (!body->IsSleeping() && steps < 1000)
        {
            GetPlayerLoopHooks().physicsSimulate();
            ++steps;
        }
        ASSERT_TRUE(body->IsSleeping());
        // A sleeping body stays put while nothing changes under it.
        const float rest = NerraTest::TransformOf(*ball).GetPosition().y;
        GetPlayerLoopHooks().physicsSimulate();
        // Exact equality is meant: a body that is asleep gets no new pose at all, not even a
        // nearly equal one.
        ASSERT_EQ(NerraTest::TransformOf(*ball).GetPosition().y, rest);

        switch (c.removal)
        {
            // Both cases disable the collider. They differ in the actor behind it: a static one
            // made for the collider, or a body's own, which stays in the scene.
            case Removal::Disable:
            case Removal::DisableOnBody: box->SetEnabled(false); break;
            case Removal::DestroyCollider: DestroyObjectChecked(box); break;
            case Removal::DestroyObject: DestroyObjectChecked(floor); break;
        }
        for (int i = 0; i < 5; ++i)
            GetPlayerLoopHooks().physicsSimulate();
        EXPECT_FALSE(body->IsSleeping());
        // Free fall over 0.1 s is 0.049.
        EXPECT_LT(NerraTest::TransformOf(*ball).GetPosition().y, rest - 0.03f);
    }
}

// Writing a parent's pose moves its children's transforms along, so each body's own pose has to be
// written after that of the bodies above it. In the wrong order the child would show its parents'
// motion added to its own.
TEST_P(RigidbodyTest, ThreeNestedAwakeBodiesEachShowTheirOwnPoseAndAKinematicOneIsNotWrittenBack)
{
    if (Fake())
        GTEST_SKIP() << "needs the simulation";
    NerraTest::ScopedSettingsManager<TimeManager, ManagerContext::kTimeManager> time;
    time->SetFixedDeltaTime(0.02f);
    Nerra::GameObject* grand = Make("Grand");
    Rigidbody* a = Add<Rigidbody>(*grand);
    Nerra::GameObject* parent = Child("Parent", *grand);
    Rigidbody* b = Add<Rigidbody>(*parent);
    Nerra::GameObject* child = Child("Child", *parent);
    Rigidbody* c = Add<Rigidbody>(*child);
    a->SetUseGravity(false);
    b->SetUseGravity(false);
    c->SetUseGravity(false);
    a->SetVelocity(Vector3f(1, 0, 0));
    b->SetVelocity(Vector3f(0, 2, 0));
    c->SetVelocity(Vector3f(0, 0, -3));
    // Five steps of 0.02 s are 0.1 s, so the speeds 1, 2 and -3 give the world positions 0.1, 0.2
    // and -0.3, each along its own axis.
    for (int i = 0; i < 5; ++i)
        GetPlayerLoopHooks().physicsSimulate();
    ExpectVec(NerraTest::TransformOf(*grand).GetPosition(), Vector3f(0.1f, 0, 0), 1e-4f);
    ExpectVec(NerraTest::TransformOf(*parent).GetPosition(), Vector3f(0, 0.2f, 0), 1e-4f);
    ExpectVec(NerraTest::TransformOf(*child).GetPosition(), Vector3f(0, 0, -0.3f), 1e-4f);

    // A kinematic body driven by its transform stays where the transform puts it.
    Nerra::GameObject* held = Make("Held");
    Rigidbody* kinematic = Add<Rigidbody>(*held);
    kinematic->SetIsKinematic(true);
    NerraTest::TransformOf(*held).SetPosition(Vector3f(5, 5, 5));
    GetPlayerLoopHooks().physicsSimulate();
    // The step leaves the mark in place; RootMotion and other direct placements aside, it is what
    // separates a body led by its transform from one that is written back.
    EXPECT_TRUE(kinematic->GetKinematicMoved());
    ExpectVec(NerraTest::TransformOf(*held).GetPosition(), Vector3f(5, 5, 5));
}

// Drawing happens between fixed steps. An interpolated body shows a blend of its last two poses,
// and an extrapolated one its last pose carried on by its velocity.
TEST_P(RigidbodyTest, InterpolationBlendsByTheStepFractionAndExtrapolationRunsAhead)
{
    if (Fake())
        GTEST_SKIP() << "needs the simulation";
    NerraTest::ScopedSettingsManager<TimeManager, ManagerContext::kTimeManager> time;
    time->SetFixedDeltaTime(0.02f);
    time->ResetTime();
    Nerra::GameObject* a = Make("Blended");
    Rigidbody* blended = Add<Rigidbody>(*a);
    Nerra::GameObject* b = Make("Ahead");
    NerraTest::TransformOf(*b).SetPosition(Vector3f(0, 10, 0));
    Rigidbody* ahead = Add<Rigidbody>(*b);
    for (Rigidbody* body : { blended, ahead })
    {
        body->SetUseGravity(false);
        body->SetVelocity(Vector3f(1, 0, 0));
    }
    blended->SetInterpolation(Rigidbody::kInterpolate);
    ahead->SetInterpolation(Rigidbody::kExtrapolate);
    // Moves the fixed clock on before the step, since the blend factor is measured from it.
    ASSERT_TRUE(time->StepFixedTime());
    GetPlayerLoopHooks().physicsSimulate();
    // The frame clock 0.005 s past the fixed clock: t = 0.25.
    time->SetTime(time->GetFixedTime() + 0.005);
    GetPlayerLoopHooks().physicsInterpolate();
    // After one step at speed 1 the body has gone from 0 to 0.02. A quarter of the way is 0.005,
    // while the extrapolated body stands at 0.02 + 0.005 = 0.025.
    const float previous = 0.0f, current = 0.02f;
    EXPECT_NEAR(NerraTest::TransformOf(*a).GetPosition().x, 0.25f * current + 0.75f * previous, 1e-4f);
    EXPECT_NEAR(NerraTest::TransformOf(*b).GetPosition().x, current + 1 * 0.005f, 1e-4f);

    // A script-moved body is not interpolated before the next step.
    blended->SetPosition(Vector3f(7, 0, 0));
    NerraTest::TransformOf(*a).SetPosition(Vector3f(7, 0, 0));
    GetPlayerLoopHooks().physicsInterpolate();
    EXPECT_NEAR(NerraTest::TransformOf(*a).GetPosition().x, 7, 1e-5f);
}

// Both materials have a bounciness of 0.5, so the ball should leave at half the speed it arrives
// with. From a centre height of 3 down to 0.5 it falls 2.5, which gives about sqrt(2 * 9.81 * 2.5)
// = 7.
TEST_P(RigidbodyTest, ABouncySphereLeavesTheFloorAtHalfItsSpeedAndRisesByWhatThatSpeedCarries)
{
    if (Fake())
        GTEST_SKIP() << "needs the simulation";
    NerraTest::ScopedSettingsManager<TimeManager, ManagerContext::kTimeManager> time;
    time->SetFixedDeltaTime(0.02f);
    auto material = NerraTest::MakeObject<PhysicMaterial>();
    material->Reset();
    // The fields are assigned directly, so AwakeAfterLoad has to follow for the kit's material to
    // take them in.
    material->bounciness = 0.5f;
    material->AwakeAfterLoad(0);
    const PPtr<PhysicMaterial> bouncy(material->GetInstanceID());
    Nerra::GameObject* floor = Make("Floor");
    NerraTest::TransformOf(*floor).SetPosition(Vector3f(0, -0.5f, 0));
    NerraTest::TransformOf(*floor).SetLocalScale(Vector3f(10, 1, 10));
    Add<BoxCollider>(*floor)->SetMaterial(bouncy);
    Nerra::GameObject* ball = Make("Ball");
    Transform& transform = NerraTest::TransformOf(*ball);
    transform.SetPosition(Vector3f(0, 3, 0));
    Add<SphereCollider>(*ball)->SetMaterial(bouncy);
    Rigidbody* body = Add<Rigidbody>(*ball);

    // Down to the step that turns the fall.
    float before = 0;
    int steps = 0;
    // Ends with the first upward velocity. The comparison includes 0 because the ball starts at
    // rest.
    while (body->GetVelocity().y <= 0 && steps < 200)
    {
        // Read before the step, so when the loop ends it holds the last falling speed and not the
        // speed after the bounce.
        before = body->GetVelocity().y;
        GetPlayerLoopHooks().physicsSimulate();
        ++steps;
    }
    ASSERT_LT(steps, 200) << "the sphere never bounced";
    const float up = body->GetVelocity().y;
    EXPECT_NEAR(up, 0.5f * -before, 0.04f * 0.5f * -before);
    EXPECT_GT(-before, 6.5f) << "the fall from 3 reaches the floor at about 7 m/s";

    // Up to the top of the rise.
    const float start = transform.GetPosition().y;
    float top = start;
    // Goes on with the same counter, so the limit of 400 covers the fall and the rise together.
    while (body->GetVelocity().y > 0 && steps < 400)
    {
        GetPlayerLoopHooks().physicsSimulate();
        top = std::max(top, transform.GetPosition().y);
        ++steps;
    }
    // The stepped path rises by v^2 / 2g less half a step at v (each step moves by its end velocity).
    const float g = 9.81f, dt = 0.02f;
    // With a speed of 3.5 this is 0.624 less 0.035, about 0.59.
    const float rise = up * up / (2 * g) - up * dt / 2;
    EXPECT_NEAR(top - start, rise, 0.02f * rise);
}

// An awake child keeps its own world pose, but a sleeping one has none from the step. It follows
// its parent's transform, and its actor must be moved along or the two would drift apart.
TEST_P(RigidbodyTest, ASleepingChildBodyIsCarriedByItsMovingParent)
{
    if (Fake())
        GTEST_SKIP() << "needs the simulation";
    NerraTest::ScopedSettingsManager<TimeManager, ManagerContext::kTimeManager> time;
    time->SetFixedDeltaTime(0.02f);
    Nerra::GameObject* parent = Make("Parent");
    Rigidbody* mover = Add<Rigidbody>(*parent);
    Nerra::GameObject* child = Child("Child", *parent);
    NerraTest::TransformOf(*child).SetLocalPosition(Vector3f(0, 0, 4));
    Rigidbody* sleeper = Add<Rigidbody>(*child);
    mover->SetUseGravity(false);
    sleeper->SetUseGravity(false);
    mover->SetVelocity(Vector3f(1, 0, 0));
    // Comes after the gravity setting and directly before the step, so nothing wakes the child
    // again.
    sleeper->GetActor()->putToSleep();
    // One step: the parent's write-back moves the child's transform, and the sleeping child's actor is set
    // from it.
    GetPlayerLoopHooks().physicsSimulate();
    ExpectVec(NerraTest::TransformOf(*parent).GetPosition(), Vector3f(0.02f, 0, 0), 1e-5f);
    ExpectVec(NerraTest::TransformOf(*child).GetPosition(), Vector3f(0.02f, 0, 4), 1e-5f);
    // Read from the kit's actor itself, so the check does not rest on the component's own idea of
    // its position.
    const NxVec3 actor = sleeper->GetActor()->getGlobalPosition();
    ExpectVec(Vector3f(actor.x, actor.y, actor.z), Vector3f(0.02f, 0, 4), 1e-5f);
    // Being carried is a placement and must not leave the sleeping body with a speed.
    ExpectVec(sleeper->GetVelocity(), Vector3f(0, 0, 0));
}

namespace
{
    // One list for the whole process, shared by every recorder that uses RecordVelocity, so a test
    // has to empty it before it counts.
    std::vector<Vector3f>& ReceivedVelocities()
    {
        static std::vector<Vector3f> velocities;
        return velocities;
    }

    // The message data is a pointer to a vector owned by the sender, so the value is copied while
    // the message is being handled. Other messages are ignored.
    void RecordVelocity(NerraTest::RecordingComponent&, int messageID, MessageData& data)
    {
        if (messageID == Messages::kOnDidVelocityChange.messageID)
            ReceivedVelocities().push_back(*reinterpret_cast<const Vector3f*>(data.data));
    }
}

// Velocity messages are sent only to objects whose components ask for them, and only for bodies
// that are written back. After n steps of free fall the reported speed is 9.81 * 0.02 * n
// downwards, 0.589 for n = 3.
TEST_P(RigidbodyTest, AnObjectThatAsksForVelocityChangesGetsOnePerStepWhileItsBodyIsAwake)
{
    if (Fake())
        GTEST_SKIP() << "needs the simulation";
    NerraTest::ScopedSettingsManager<TimeManager, ManagerContext::kTimeManager> time;
    time->SetFixedDeltaTime(0.02f);
    // A component that wants velocity changes (as a navigation obstacle does) on a falling body, and one
    // that does not on another.
    Nerra::GameObject* asking = Make("Asking");
    Add<SphereCollider>(*asking);
    Rigidbody* body = Add<Rigidbody>(*asking);
    NerraTest::RecordingComponent* listener = NerraTest::NewObject<NerraTest::RecordingComponent>();
    // Set before the component is attached, so the object knows from the first step that it wants
    // these messages.
    listener->supportedMessages = Nerra::kHasDidVelocityChange;
    listener->onMessage = &RecordVelocity;
    asking->AttachComponent(*listener);
    Nerra::GameObject* quiet = Make("Quiet");
    NerraTest::TransformOf(*quiet).SetPosition(Vector3f(10, 0, 0));
    Add<SphereCollider>(*quiet);
    Add<Rigidbody>(*quiet);
    NerraTest::RecordingComponent* deaf = NerraTest::AddRecorder(*quiet);
    // Records into the same list as the listener, so a message sent here by mistake would make the
    // count larger than n.
    deaf->onMessage = &RecordVelocity;
    ReceivedVelocities().clear();

    for (int n = 1; n <= 3; ++n)
    {
        GetPlayerLoopHooks().physicsSimulate();
        ASSERT_EQ(ReceivedVelocities().size(), size_t(n));
        ExpectVec(ReceivedVelocities().back(), Vector3f(0, -9.81f * 0.02f * float(n), 0), 1e-4f);
    }
    body->GetActor()->putToSleep();
    GetPlayerLoopHooks().physicsSimulate();
    EXPECT_EQ(ReceivedVelocities().size(), 3u) << "a sleeping body is not written back";
}

// With the frame clock 0.005 s before the fixed clock, the blend factor would be -0.25.
// Interpolation must hold it at 0, which is the pose before the step, while extrapolation may run
// backwards.
TEST_P(RigidbodyTest, AFrameBehindTheFixedClockShowsThePreviousPoseOrRunsBack)
{
    if (Fake())
        GTEST_SKIP() << "needs the simulation";
    NerraTest::ScopedSettingsManager<TimeManager, ManagerContext::kTimeManager> time;
    time->SetFixedDeltaTime(0.02f);
    time->ResetTime();
    Nerra::GameObject* a = Make("Blended");
    Rigidbody* blended = Add<Rigidbody>(*a);
    Nerra::GameObject* b = Make("Ahead");
    Rigidbody* ahead = Add<Rigidbody>(*b);
    for (Rigidbody* body : { blended, ahead })
    {
        body->SetUseGravity(false);
        body->SetVelocity(Vector3f(1, 0, 0));
        body->SetAngularVelocity(Vector3f(0, 2, 0));
    }
    blended->SetInterpolation(Rigidbody::kInterpolate);
    ahead->SetInterpolation(Rigidbody::kExtrapolate);
    ASSERT_TRUE(time->StepFixedTime());
    GetPlayerLoopHooks().physicsSimulate();
    // The rotation after the step, 2 rad/s for 0.02 s, kept as the base for the extrapolated body,
    // which turns at the same rate.
    const Quaternionf turned = blended->GetRotation();
    time->SetTime(time->GetFixedTime() - 0.005);
    GetPlayerLoopHooks().physicsInterpolate();
    // t = 0: the pose before the step.
    ExpectVec(NerraTest::TransformOf(*a).GetPosition(), Vector3f(0, 0, 0), 1e-5f);
    EXPECT_NEAR(NerraTest::TransformOf(*a).GetRotation().w, 1, 1e-5f);
    // Back along the velocities by 0.005 s: 0.02 - 0.005 across, and the turn of 0.04 rad less 0.01.
    ExpectVec(NerraTest::TransformOf(*b).GetPosition(), Vector3f(0.015f, 0, 0), 1e-4f);
    const Quaternionf shown = NerraTest::TransformOf(*b).GetRotation();
    // For a turn about y alone the angle is 2 * atan2(y, w), so two rotations can be compared as
    // plain angles.
    EXPECT_NEAR(2 * std::atan2(shown.y, shown.w), 2 * std::atan2(turned.y, turned.w) - 0.01f, 1e-4f);
    EXPECT_NEAR(2 * std::atan2(turned.y, turned.w), 0.04f, 1e-4f);
}

// Touch reports are requested per pair from what the scripts on both sides support. Any collision
// method on either side brings reports of a starting touch; ongoing touches are added only if one
// side has the stay method.
TEST_P(RigidbodyTest, OngoingTouchesAreReportedOnlyWhenOneSideHasAStayMethod)
{
    if (Fake())
        GTEST_SKIP() << "needs the simulation";
    const uint32_t enter = Nerra::kHasCollisionEnterExit, stay = Nerra::kHasCollisionStay;
    // Objects of earlier cases stay in the scene, and the records are not filtered by object. The
    // rows therefore go from no reports to reports with stay; a row that expects less has to stand
    // before those that expect more.
    const struct
    {
        uint32_t floor, box;
        bool reported, stays;
    } cases[] = {
        { 0, 0, false, false },
        { enter, 0, true, false },
        { 0, enter, true, false },
        { enter, stay, true, true },
        { stay, 0, true, true },
        { stay | enter, enter, true, true },
    };
    float x = 0;
    for (const auto& c : cases)
    {
        x += 20;
        Nerra::GameObject* floor = Make("Floor");
        NerraTest::TransformOf(*floor).SetPosition(Vector3f(x, -0.5f, 0));
        NerraTest::TransformOf(*floor).SetLocalScale(Vector3f(4, 1, 4));
        Add<BoxCollider>(*floor);
        NerraTest::RecordingComponent* floorScript = NerraTest::NewObject<NerraTest::RecordingComponent>();
        // The mask is in place before the component is attached and before any step is run, so the
        // pair has its final settings when the two first touch.
        floorScript->supportedMessages = c.floor;
        floor->AttachComponent(*floorScript);
        Nerra::GameObject* box = Make("Box");
        NerraTest::TransformOf(*box).SetPosition(Vector3f(x, 0.6f, 0));
        Add<BoxCollider>(*box);
        Add<Rigidbody>(*box);
        NerraTest::RecordingComponent* boxScript = NerraTest::NewObject<NerraTest::RecordingComponent>();
        boxScript->supportedMessages = c.box;
        box->AttachComponent(*boxScript);

        // The kit's callback adds to this list during the steps. Step runs no message dispatch, so
        // the records are still there to be read afterwards.
        std::vector<CollisionRecord>& records = GetPhysicsReports()->contact.records;
        records.clear();
        int events = 0;
        // 0.4 s: the box needs about 0.14 s to fall 0.1, which leaves many steps in which the
        // touch goes on.
        for (int i = 0; i < 20; ++i)
            Step(0.02f);
        // All events are merged into one set of bits, since only the kinds of event matter here,
        // not which record or step they came from.
        for (const CollisionRecord& record : records)
            events |= record.events;
        records.clear();
        const std::string label = std::to_string(c.floor) + "/" + std::to_string(c.box);
        EXPECT_EQ(events != 0, c.reported) << label;
        EXPECT_EQ((events & NX_NOTIFY_ON_START_TOUCH) != 0, c.reported) << label;
        EXPECT_EQ((events & NX_NOTIFY_ON_TOUCH) != 0, c.stays) << label;
    }
}

// Feeds a hand-made contact stream to the report callback, so the result does not depend on a
// simulated collision and is the same on both kits.
TEST_P(RigidbodyTest, AContactRecordTakesTheDynamicSidesVelocityAndANullColliderForADeletedShape)
{
    Nerra::GameObject* ball = Make("Ball");
    SphereCollider* sphere = Add<SphereCollider>(*ball);
    Rigidbody* body = Add<Rigidbody>(*ball);
    body->SetVelocity(Vector3f(1, 2, 3));
    Nerra::GameObject* floor = Make("Floor");
    NerraTest::TransformOf(*floor).SetPosition(Vector3f(0, -5, 0));
    BoxCollider* box = Add<BoxCollider>(*floor);
    ASSERT_NE(sphere->GetShape(), nullptr);
    ASSERT_NE(box->GetShape(), nullptr);

    // Two shape pairs: the second names the sphere and a shape deleted since.
    std::vector<NxU32> stream;
    NxContactStreamWriter<std::vector<NxU32>> writer(stream);
    writer.beginPair(box->GetShape(), sphere->GetShape(), 0);
    writer.beginPatch(NxVec3(0, 1, 0));
    writer.addPoint(NxVec3(0, -0.5f, 0), 0);
    writer.addPoint(NxVec3(0.1f, -0.5f, 0), -0.01f);
    // A shape that no longer exists is given as null together with the flag that says so. The
    // reader must not look up a collider for it.
    writer.beginPair(sphere->GetShape(), nullptr, NX_CONTACT_SHAPE1_DELETED);
    writer.beginPatch(NxVec3(0, 0, -1));
    writer.addPoint(NxVec3(0, 0, 0.5f), 0);
    NxContactPair pair;
    pair.actors[0] = &box->GetShape()->getActor();
    pair.actors[1] = body->GetActor();
    // Taken after the last write, since a growing vector may move its storage.
    pair.stream = stream.data();

    std::vector<CollisionRecord>& records = GetPhysicsReports()->contact.records;
    records.clear();
    GetPhysicsReports()->contact.onContactNotify(pair, NX_NOTIFY_ON_END_TOUCH);
    ASSERT_EQ(records.size(), 1u);
    const CollisionRecord& record = records[0];
    EXPECT_EQ(record.events, int(NX_NOTIFY_ON_END_TOUCH));
    // The static side has an actor but no body, so its entry is null.
    EXPECT_EQ(record.bodies[0], nullptr);
    EXPECT_EQ(record.bodies[1], body);
    // The record's own colliders are those of the first shape pair; later pairs appear only in the
    // contact list.
    EXPECT_EQ(record.colliders[0], box);
    EXPECT_EQ(record.colliders[1], sphere);
    // V0 - V1 with the static side's velocity as 0.
    ExpectVec(record.relativeVelocity, Vector3f(-1, -2, -3));
    // Two points from the first pair and one from the second, in stream order. Each contact keeps
    // the shapes of its own pair and the normal of its patch.
    ASSERT_EQ(record.contacts.size(), 3u);
    EXPECT_EQ(record.contacts[0].first, box);
    EXPECT_EQ(record.contacts[0].second, sphere);
    ExpectVec(record.contacts[1].point, Vector3f(0.1f, -0.5f, 0));
    ExpectVec(record.contacts[1].normal, Vector3f(0, 1, 0));
    EXPECT_EQ(record.contacts[2].first, sphere);
    EXPECT_EQ(record.contacts[2].second, nullptr);
    ExpectVec(record.contacts[2].normal, Vector3f(0, 0, -1));
    // The records point at components that TearDown is about to destroy, so none may be left
    // behind.
    records.clear();
}

// Friction has to depend on the direction of motion. If the second set of values were ignored or
// laid along the wrong axis, one of the two slides would be off by a factor of ten.
TEST_P(RigidbodyTest, AnAnisotropicMaterialLetsACrateSlideFartherAlongItsFrictionDirection)
{
    if (Fake())
        GTEST_SKIP() << "needs the simulation";
    // A flat crate sent at 2 over a floor, its material's friction 1 across x and 0.1 along it, multiplied with
    // the floor's 1. By hand a slide of v^2 / (2 mu g): 2.04 along x, 0.204 along z.
    NerraTest::ScopedSettingsManager<TimeManager, ManagerContext::kTimeManager> time;
    time->SetFixedDeltaTime(0.02f);
    auto grooved = NerraTest::MakeObject<PhysicMaterial>();
    grooved->Reset();
    grooved->dynamicFriction = grooved->staticFriction = 1;
    grooved->dynamicFriction2 = grooved->staticFriction2 = 0.1f;
    // Has a length of 2, while the expected slides are those for plain 0.1 and 1: only the
    // direction may count, not the length.
    grooved->frictionDirection2 = Vector3f(2, 0, 0);
    grooved->frictionCombine = 2;  // multiply
    grooved->AwakeAfterLoad(0);
    auto plain = NerraTest::MakeObject<PhysicMaterial>();
    plain->Reset();
    plain->dynamicFriction = plain->staticFriction = 1;
    plain->AwakeAfterLoad(0);
    Nerra::GameObject* floor = Make("Floor");
    NerraTest::TransformOf(*floor).SetPosition(Vector3f(0, -0.5f, 0));
    NerraTest::TransformOf(*floor).SetLocalScale(Vector3f(40, 1, 40));
    Add<BoxCollider>(*floor)->SetMaterial(PPtr<PhysicMaterial>(plain->GetInstanceID()));
    struct Case
    {
        Vector3f push;
        float slide;
    };
    // The same crate and speed in both rows, pushed once along the grooves and once across them: 4
    // / (2 * 0.1 * 9.81) = 2.04 and 4 / (2 * 1 * 9.81) = 0.204.
    const Case cases[] = { { Vector3f(2, 0, 0), 2.04f }, { Vector3f(0, 0, 2), 0.204f } };
    // Raised by 10 before each use, so the crates start at 0 and 10, both well inside the floor,
    // which reaches from -20 to 20.
    float x = -10;
    for (const Case& c : cases)
    {
        Nerra::GameObject* crate = Make("Crate");
        NerraTest::TransformOf(*crate).SetPosition(Vector3f(x += 10, 0.1f, 0));
        // The low, flat shape keeps the crate from tipping over at the higher friction, which
        // would spoil the measured distance.
        NerraTest::TransformOf(*crate).SetLocalScale(Vector3f(1, 0.2f, 1));
        Add<BoxCollider>(*crate)->SetMaterial(PPtr<PhysicMaterial>(grooved->GetInstanceID()));
        Add<Rigidbody>(*crate)->SetVelocity(c.push);
        // 3 s in all; the longer slide slows down at 0.981 and ends after about 2.04 s.
        for (int step = 0; step < 150; ++step)
            GetPlayerLoopHooks().physicsSimulate();
        const Vector3f moved = NerraTest::TransformOf(*crate).GetPosition() - Vector3f(x, 0.1f, 0);
        // Height is left out because the crate settles a little into the floor. The tolerance is
        // 15 percent of each expected slide.
        EXPECT_NEAR(Magnitude(Vector3f(moved.x, 0, moved.z)), c.slide, 0.15f * c.slide) << c.push.x;
    }
}

// Rigidbody2D on real game objects with the world stepped by the player loop on a scripted clock (a capture
// frame rate of 50: one fixed step of 0.02 s per frame): falling and resting, the mass rule, the transform
// in both directions, sleeping, removal, root motion, and the write-back and interpolation of the 2D
// manager on real bodies.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/Math/Rotation.h"
#include "Runtime/Files/File.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Platform/Platform.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Player/Hooks/PlayerLoopHooks.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Runtime/Player/LoadedLevelTestSupport.h"
#include "Tests/Runtime/Player/Physics2DFrameTestSupport.h"
#include "Tests/Runtime/Player/PlayerTestEngine.h"
#include "Tools/SampleData/SampleDataWriter.h"
#include "box2d/b2_body.h"
#include "box2d/b2_fixture.h"
#include "box2d/b2_world.h"

namespace
{
    using namespace Physics2DFrame;
    // Adds nothing to its base; it gives these tests a suite name of their own while the base
    // supplies the helpers, clock and world.
    class Rigidbody2DFrameTest : public Physics2DFrameTest
    {
    };
}

// Box2D updates the velocity before the position, so after n steps the speed is g·h·n and the drop
// g·h²·n(n+1)/2. After 2 steps that is 3·g·h², not the 2·g·h² of the continuous formula.
TEST_F(Rigidbody2DFrameTest, ABoxFallsByTheIntegratorsStepsThenRestsOnTheFloorAtItsSkins)
{
    Floor(0);
    Rigidbody2D& box = Crate("Box", Vector3f(0, 3, 0));
    ASSERT_NE(box.GetBody(), nullptr);
    ASSERT_EQ(box.GetBody()->GetFixtureList()->GetBody(), box.GetBody()) << "the collider moved onto the body";
    Transform& transform = TransformOf(box);
    int checked = 0;
    for (int frame = 0; frame < 200; ++frame)
    {
        PlayerLoop();
        // The formula takes the count of steps really run, not the frame index, so it still holds
        // if a frame runs no step or several.
        const float n = float(g_Steps);
        const float expected = 3.0f - kGravity * kStep * kStep * n * (n + 1) / 2;
        // The unit box rests with its centre near 0.5. Below 0.6 contact may already have changed
        // the fall, so those frames are left out of the comparison.
        if (expected < 0.6f)
            continue;
        ++checked;
        ASSERT_NEAR(transform.GetPosition().y, expected, 2e-4f) << "after " << g_Steps << " steps";
        ASSERT_NEAR(box.GetVelocity().y, -kGravity * kStep * n, 1e-4f);
    }
    // Guards the loop above against passing by skipping: at least 20 frames must have been
    // compared in free fall, and the 200 steps leave time to come to rest.
    EXPECT_GE(checked, 20);
    EXPECT_GE(g_Steps, 200);
    // Two polygon skins of 0.01 less the linear slop of 0.005.
    EXPECT_NEAR(transform.GetPosition().y, 0.5f + 2 * 0.01f - 0.005f, 0.005f);
    // The body and the transform must agree at rest too, so the height checked above is the
    // simulation's own and not a stale write.
    EXPECT_NEAR(box.GetBody()->GetPosition().y, transform.GetPosition().y, 1e-5f);
}

TEST_F(Rigidbody2DFrameTest, TheBodysMassIsTheRigidbodysWhateverItsCollidersWhichOnlyPlaceTheCentreAndInertia)
{
    struct Case
    {
        const char* name;
        Vector2f centre;        // of the first box
        bool triggerBeside;     // a second box at (2, 0) as a trigger
        bool solidBeside;       // a second box at (2, 0), solid
        bool fixedAngle;
        bool noCollider;
        float centreX;
        float inertiaAboutCentre;
    };
    // A box's inertia about its centre is m(w² + h²)/12, here 5 · (1 + 1)/12 = 0.833.
    const float box = 5.0f * 2 / 12; // a unit box scaled to mass 5
    // In the solid pair each unit box weighs 1 before scaling and lies 1 away from the common
    // centre at x = 1. Together they have 2 · (1/6) + 2 · 1² = 2.333, and scaling the mass of 2 up
    // to 5 gives 5.833. The trigger row keeps the single box's centre and inertia, so the
    // trigger's shape must count for neither.
    const Case cases[] = {
        { "unit box at the origin", Vector2f(0, 0), false, false, false, false, 0, box },
        { "unit box centred at (0.5, 0)", Vector2f(0.5f, 0), false, false, false, false, 0.5f, box },
        { "fixed angle", Vector2f(0.5f, 0), false, false, true, false, 0.5f, 0 },
        { "a trigger beside takes out only its share of the centre", Vector2f(0, 0), true, false, false, false, 0,
            box },
        { "a solid box beside moves the centre", Vector2f(0, 0), false, true, false, false, 1,
            5.0f * (2 * (2.0f / 12) + 2 * 1.0f) / 2 },
        { "no collider: inertia 1", Vector2f(0, 0), false, false, false, true, 0, 1 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Nerra::GameObject& gameObject = Object("Body", Vector3f(0, 10, 0));
        if (!c.noCollider)
        {
            BoxCollider2D& first = Add<BoxCollider2D>(gameObject);
            first.SetCenter(c.centre);
        }
        if (c.triggerBeside || c.solidBeside)
        {
            BoxCollider2D& second = Add<BoxCollider2D>(gameObject);
            second.SetCenter(Vector2f(2, 0));
            second.SetIsTrigger(c.triggerBeside);
        }
        // The rigidbody comes after the colliders, so their fixtures already exist and have to be
        // taken over by the new body, with the mass worked out from them.
        Rigidbody2D& rigidbody = Add<Rigidbody2D>(gameObject);
        rigidbody.m_FixedAngle = c.fixedAngle;
        rigidbody.SetMass(5);
        // The field was written directly, which leaves the live body as it was; the awake call
        // with mode 0 carries it over. Without the call the fixed-angle row would still see the
        // free inertia.
        if (c.fixedAngle)
            rigidbody.AwakeAfterLoad(0);
        b2Body& body = *rigidbody.GetBody();
        EXPECT_FLOAT_EQ(body.GetMass(), 5);
        EXPECT_NEAR(body.GetLocalCenter().x, c.centreX, 1e-6f);
        EXPECT_NEAR(body.GetLocalCenter().y, 0, 1e-6f);
        // Box2D answers the inertia about the body origin.
        EXPECT_NEAR(body.GetInertia() - 5 * c.centreX * c.centreX, c.inertiaAboutCentre,
            1e-5f);
        // A change of fixtures, type or fixed rotation keeps the rule.
        rigidbody.SetIsKinematic(true);
        // Box2D gives a body that is not dynamic a mass of 0, so the 5 expected after switching
        // back has to be applied again by the rigidbody.
        EXPECT_EQ(body.GetMass(), 0);
        rigidbody.SetIsKinematic(false);
        EXPECT_FLOAT_EQ(body.GetMass(), 5);
        // Each case builds its body at the same place, so the old one must go before the next is
        // made.
        DestroyGameObjectHierarchy(gameObject);
    }
}

// The ball flies at y = 1.5 while the target's centre is at y = 0. The push therefore has a lever
// arm, and a body free to turn must turn.
TEST_F(Rigidbody2DFrameTest, AFixedAngleBodyHitOffCentreDoesNotTurnWhereAFreeOneDoes)
{
    // Without gravity the hit is the one thing that can move the target.
    GetPhysics2DWorld()->SetGravity(b2Vec2(0, 0));
    for (const bool fixed : { false, true })
    {
        SCOPED_TRACE(fixed ? "fixed angle" : "free");
        Rigidbody2D& target = Crate("Target", Vector3f(0, 0, 0), Vector2f(1, 4));
        target.m_FixedAngle = fixed;
        target.AwakeAfterLoad(0);
        Nerra::GameObject& ballObject = Object("Ball", Vector3f(-3, 1.5f, 0));
        CircleCollider2D& circle = Add<CircleCollider2D>(ballObject);
        circle.m_Radius = 0.25f;
        // The radius was written straight into the field; the fixture keeps the old circle until
        // it is recreated.
        circle.Recreate(false, nullptr);
        Rigidbody2D& ball = Add<Rigidbody2D>(ballObject);
        ball.GetBody()->SetLinearVelocity(b2Vec2(10, 0));
        // At 10 units a second the ball covers 0.2 a step, so 40 frames allow 8 units of travel,
        // ample for the 3 units between the centres.
        Frames(40);
        // Checked for both kinds: without a hit the fixed body's zero angle would prove nothing.
        EXPECT_GT(target.GetVelocity().x, 0.1f) << "it was hit";
        if (fixed)
        {
            // Exact zeros: a fixed rotation leaves no inverse inertia for the contact to act on,
            // so not even a rounding error of turn may appear.
            EXPECT_EQ(target.GetBody()->GetAngle(), 0);
            EXPECT_EQ(target.GetAngularVelocity(), 0);
        }
        else
            EXPECT_GT(std::fabs(target.GetBody()->GetAngle()), 0.05f);
        DestroyGameObjectHierarchy(target.GetGameObject());
        DestroyGameObjectHierarchy(ballObject);
    }
}

// The rigidbody tells the two kinds of write apart by comparing the new position with
// m_LastWrittenPosition. A match keeps the history, and anything else moves the body and drops the
// history.
TEST_F(Rigidbody2DFrameTest, AScriptMoveTeleportsAndRestartsInterpolationButTheInterpolationsOwnWritesDoNot)
{
    GetPhysics2DWorld()->SetGravity(b2Vec2(0, 0));
    Rigidbody2D& body = Crate("Mover", Vector3f(0, 0, 0));
    body.m_Interpolate = Rigidbody2D::kInterpolate;
    body.GetBody()->SetLinearVelocity(b2Vec2(1, 0));
    Frames(3);
    // The checks below watch this flag fall, so it must be set first; three steps are enough to
    // record a history.
    ASSERT_EQ(body.m_HasHistory, 1);
    Transform& transform = TransformOf(body);

    // A move to where the interpolation last wrote is its own write.
    transform.SetPosition(body.m_LastWrittenPosition + Vector3f(0.00005f, 0, 0));
    // The offset of 0.00005 shows that the comparison has a tolerance. With an exact one, rounding
    // in the transform could make the interpolation's own write look like a teleport.
    EXPECT_EQ(body.m_HasHistory, 1);
    transform.SetPosition(Vector3f(7, 2, 0));
    EXPECT_EQ(body.m_HasHistory, 0);
    // The body is at the new place at once, with no step in between, so queries and contacts of
    // the next step start from there.
    EXPECT_EQ(body.GetBody()->GetPosition().x, 7);
    EXPECT_EQ(body.GetBody()->GetPosition().y, 2);
    // No interpolation across the teleport until the next step records a history at the new place.
    time->SetTime(time->GetFixedTime() + kStep / 2);
    // Half a step after the fixed time, a surviving history would blend the old place near x = 0
    // with 7 and draw the object between them.
    GetIPhysics2D()->Interpolate();
    EXPECT_EQ(transform.GetPosition().x, 7);
    PlayerLoop();
    EXPECT_EQ(body.m_HasHistory, 1);
    // The new history begins at the teleport's target. A previous position below 7 would make the
    // object sweep across the gap.
    EXPECT_GE(body.m_PreviousPosition.x, 7);
}

// Gravity does not act on a kinematic body, so the child can fall only if the parent's transform
// write reaches the child's body as well.
TEST_F(Rigidbody2DFrameTest, AKinematicChildFollowsItsFallingParentsWrites)
{
    Rigidbody2D& parent = Crate("Parent", Vector3f(0, 5, 0));
    Nerra::GameObject& childObject = Object("Child", Vector3f(2, 5, 0), &parent.GetGameObject());
    Add<BoxCollider2D>(childObject);
    Rigidbody2D& child = Add<Rigidbody2D>(childObject);
    child.SetIsKinematic(true);
    // The child needs a body of its own; if it shared the parent's, the checks below would hold
    // trivially.
    ASSERT_NE(child.GetBody(), parent.GetBody());
    Frames(10);
    const b2Vec2 parentAt = parent.GetBody()->GetPosition();
    // Ten steps drop the parent by kGravity · 0.02² · 55, that is 0.022 · kGravity, so the child
    // has a real motion to follow.
    EXPECT_LT(parentAt.y, 4.9f);
    EXPECT_NEAR(child.GetBody()->GetPosition().x, parentAt.x + 2, 1e-5f);
    EXPECT_NEAR(child.GetBody()->GetPosition().y, parentAt.y, 1e-5f);
    EXPECT_NEAR(TransformOf(child).GetPosition().y, parentAt.y, 1e-5f);
}

TEST_F(Rigidbody2DFrameTest, BecomingKinematicStopsAMovingBody)
{
    GetPhysics2DWorld()->SetGravity(b2Vec2(0, 0));
    Rigidbody2D& body = Crate("Mover", Vector3f(0, 0, 0));
    body.GetBody()->SetLinearVelocity(b2Vec2(3, 1));
    body.GetBody()->SetAngularVelocity(2);
    Frames(2);
    // Box2D lets a kinematic body keep its velocity and go on moving with it, so the switch itself
    // has to clear the linear and the angular part.
    body.SetIsKinematic(true);
    EXPECT_EQ(body.GetBody()->GetType(), b2_kinematicBody);
    EXPECT_EQ(body.GetVelocity().x, 0);
    EXPECT_EQ(body.GetVelocity().y, 0);
    EXPECT_EQ(body.GetAngularVelocity(), 0);
    const float x = TransformOf(body).GetPosition().x;
    Frames(3);
    // Compared exactly: over three more steps even a small leftover velocity would shift x.
    EXPECT_EQ(TransformOf(body).GetPosition().x, x);
}

TEST_F(Rigidbody2DFrameTest, SleepingModesStartAsleepOrNeverSleep)
{
    GetPhysics2DWorld()->SetGravity(b2Vec2(0, 0));
    struct Case
    {
        uint8_t mode;
        bool asleepAtCreation;
        bool asleepAfterRest;
    };
    // Mode 2 starts asleep, mode 1 starts awake and may fall asleep, mode 0 stays awake however
    // long it rests.
    for (const Case& c : { Case{ 2, true, true }, Case{ 1, false, true }, Case{ 0, false, false } })
    {
        SCOPED_TRACE(int(c.mode));
        Rigidbody2D& body = Crate("Sleeper", Vector3f(0, 0, 0));
        // The body made afresh with the mode, as a loaded rigidbody makes it.
        body.DestroyBody();
        // The mode has to be in place between destroying and making the body, since the state at
        // creation is what is tested.
        body.m_SleepingMode = c.mode;
        body.EnsureBody();
        // Read before any frame runs, so that it shows the state at creation and not one reached
        // by resting.
        EXPECT_EQ(body.IsSleeping(), c.asleepAtCreation);
        body.SetSleepingMode(c.mode);
        // 60 frames are 1.2 s of rest, longer than the half second of stillness after which Box2D
        // by default puts a body to sleep.
        Frames(60);
        EXPECT_EQ(body.IsSleeping(), c.asleepAfterRest);
        DestroyGameObjectHierarchy(body.GetGameObject());
    }
}

TEST_F(Rigidbody2DFrameTest, TheConsistencyCheckClampsEveryFieldAndTheFieldsKeepTheirOrderInTheFile)
{
    Rigidbody2D& body = Crate("Body", Vector3f(0, 0, 0));
    struct Case
    {
        float mass, linear, angular, gravity;
        uint8_t interpolate, sleeping, detection;
        float massOut, linearOut, angularOut, gravityOut;
        uint8_t interpolateOut, sleepingOut, detectionOut;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The rows are: in range, below, above, and not a number. Mass is held to 0.0001..1e6, the
    // drags to 0..1e6 and the gravity scale to ±1e6, with NaN ending at the lower bound. The modes
    // are not clamped to the nearest value but fall back to a fixed one: interpolate 7 becomes 0,
    // sleeping 5 becomes 1, detection 2 becomes 0.
    const Case cases[] = {
        { 7, 2, 3, -4, 2, 2, 1, 7, 2, 3, -4, 2, 2, 1 },
        { 0, -1, -1, -2e6f, 7, 5, 2, 0.0001f, 0, 0, -1e6f, 0, 1, 0 },
        { 2e6f, 2e6f, 2e6f, 2e6f, 3, 3, 255, 1e6f, 1e6f, 1e6f, 1e6f, 0, 1, 0 },
        { nan, nan, nan, nan, 0, 0, 0, 0.0001f, 0, 0, -1e6f, 0, 0, 0 },
    };
    for (const Case& c : cases)
    {
        body.m_Mass = c.mass;
        body.m_LinearDrag = c.linear;
        body.m_AngularDrag = c.angular;
        body.m_GravityScale = c.gravity;
        body.m_Interpolate = c.interpolate;
        body.m_SleepingMode = c.sleeping;
        body.m_CollisionDetection = c.detection;
        body.CheckConsistency();
        EXPECT_EQ(body.m_Mass, c.massOut) << c.mass;
        EXPECT_EQ(body.m_LinearDrag, c.linearOut) << c.linear;
        EXPECT_EQ(body.m_AngularDrag, c.angularOut) << c.angular;
        EXPECT_EQ(body.m_GravityScale, c.gravityOut) << c.gravity;
        EXPECT_EQ(body.m_Interpolate, c.interpolateOut) << int(c.interpolate);
        EXPECT_EQ(body.m_SleepingMode, c.sleepingOut) << int(c.sleeping);
        EXPECT_EQ(body.m_CollisionDetection, c.detectionOut) << int(c.detection);
    }

    // The loop leaves the last row's values in the fields, so the defaults seen next come from
    // Reset. The fields then set to other values give the byte checks something to tell apart.
    body.Reset();
    EXPECT_EQ(body.m_Mass, 1);
    EXPECT_EQ(body.m_AngularDrag, 0.05f);
    EXPECT_EQ(body.m_SleepingMode, 1);
    body.m_Mass = 3;
    body.m_Interpolate = 2;
    body.m_CollisionDetection = 1;
    dynamic_array<uint8_t> bytes;
    WriteObjectToBuffer(body, bytes);
    // The component's own part, four floats, five bytes, aligned to 4.
    ASSERT_GE(bytes.size(), 24u);
    // Four floats and five bytes make 21, padded to 24. Counting back from the end avoids
    // depending on the size of the component's part in front.
    const size_t fields = bytes.size() - 24;
    float mass;
    std::memcpy(&mass, bytes.data() + fields, 4);
    EXPECT_EQ(mass, 3);
    // The five bytes follow the 16 bytes of floats in field order, so offset 17, not checked here,
    // is m_IsKinematic.
    EXPECT_EQ(bytes[fields + 16], 0);  // m_FixedAngle
    EXPECT_EQ(bytes[fields + 18], 2);  // m_Interpolate
    EXPECT_EQ(bytes[fields + 19], 1);  // m_SleepingMode
    EXPECT_EQ(bytes[fields + 20], 1);  // m_CollisionDetection
    // Reading into a fresh component and writing it again must give the same bytes, which also
    // covers the fields not picked out above.
    Rigidbody2D& copy = Add<Rigidbody2D>(Object("Copy", Vector3f(0, 0, 0)));
    ReadObjectFromBuffer(copy, bytes);
    dynamic_array<uint8_t> again;
    WriteObjectToBuffer(copy, again);
    ASSERT_EQ(again.size(), bytes.size());
    EXPECT_EQ(0, std::memcmp(again.data(), bytes.data(), bytes.size()));

    TypeTree tree;
    GenerateTypeTree(body, tree);
    const std::string text = TypeTreeToString(tree);
    const char* const lines[] = { "float m_Mass", "float m_LinearDrag", "float m_AngularDrag", "float m_GravityScale",
        "bool m_FixedAngle", "bool m_IsKinematic", "UInt8 m_Interpolate", "UInt8 m_SleepingMode",
        "UInt8 m_CollisionDetection" };
    // The search resumes from the last match and never goes back, so a field that stands too early
    // in the tree is not found and the test fails.
    size_t at = 0;
    for (const char* line : lines)
    {
        const size_t found = text.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << text;
        at = found;
    }
}

// A collider belongs to the nearest rigidbody at or above its game object. Each removal therefore
// hands the fixtures one level further up, and adding a rigidbody takes them back.
TEST_F(Rigidbody2DFrameTest, RemovingARigidbodyMovesItsCollidersToAnAncestorsBodyThenTheGround)
{
    Nerra::GameObject& top = Object("Top", Vector3f(0, 0, 0));
    Rigidbody2D& outer = Add<Rigidbody2D>(top);
    Nerra::GameObject& middle = Object("Middle", Vector3f(1, 0, 0), &top);
    Add<BoxCollider2D>(middle);
    Rigidbody2D& inner = Add<Rigidbody2D>(middle);
    Nerra::GameObject& leaf = Object("Leaf", Vector3f(2, 0, 0), &middle);
    BoxCollider2D& leafBox = Add<BoxCollider2D>(leaf);
    BoxCollider2D& middleBox = *static_cast<BoxCollider2D*>(middle.GetComponentExact(ClassID::BoxCollider2D));
    ASSERT_EQ(leafBox.GetFixtures()[0]->GetBody(), inner.GetBody());
    ASSERT_EQ(middleBox.GetFixtures()[0]->GetBody(), inner.GetBody());

    DestroyObjectChecked(&inner);
    // Exactly one fixture: the move must neither lose the old one nor leave a second behind on
    // another body.
    ASSERT_EQ(leafBox.GetFixtures().size(), 1u);
    EXPECT_EQ(leafBox.GetFixtures()[0]->GetBody(), outer.GetBody());
    EXPECT_EQ(middleBox.GetFixtures()[0]->GetBody(), outer.GetBody());
    EXPECT_FLOAT_EQ(outer.GetBody()->GetMass(), 1);
    // Boxes of equal size at x = 1 and x = 2 put the centre at 1.5 in the frame of the outer body
    // at the origin. This shows that the shapes were placed anew for their new body.
    EXPECT_NEAR(outer.GetBody()->GetLocalCenter().x, 1.5f, 1e-5f);

    DestroyObjectChecked(&outer);
    EXPECT_EQ(leafBox.GetFixtures()[0]->GetBody(), GetPhysics2DGroundBody());
    // The shape must still cover the leaf's place in the world although its body is now the
    // ground's.
    EXPECT_TRUE(leafBox.OverlapPoint(Vector2f(2, 0)));

    // Deactivating the game object of a rigidbody drops the fixtures with the body.
    Rigidbody2D& again = Add<Rigidbody2D>(middle);
    ASSERT_EQ(leafBox.GetFixtures()[0]->GetBody(), again.GetBody());
    middle.Deactivate();
    EXPECT_EQ(again.GetBody(), nullptr);
    EXPECT_EQ(leafBox.GetFixtures().size(), 0u);
    EXPECT_EQ(middleBox.GetFixtures().size(), 0u);
    middle.Activate();
    // Activation makes a new body, so a b2Body pointer kept from before the deactivation must not
    // be used again.
    ASSERT_NE(again.GetBody(), nullptr);
    ASSERT_EQ(leafBox.GetFixtures().size(), 1u);
    EXPECT_EQ(leafBox.GetFixtures()[0]->GetBody(), again.GetBody());
}

TEST_F(Rigidbody2DFrameTest, RootMotionMovesAKinematicBodyAndSteersADynamicOneUnderItsShareOfGravity)
{
    GetPhysics2DWorld()->SetGravity(b2Vec2(0, -kGravity));
    Frames(2); // a frame delta of 0.02
    ASSERT_FLOAT_EQ(time->GetDeltaTime(), kStep);
    // Sends one animator step to the body and returns whether it was consumed. The message carries
    // the address of a local, so a receiver may use it only during SendMessage and must not keep
    // it.
    auto send = [](Rigidbody2D& body, const Vector3f& delta, float degrees, float weight) {
        AnimatorRootMotion motion{ delta, AxisAngleToQuaternion(Vector3f(0, 0, 1), degrees * kDegrees), weight,
            false };
        MessageData data(Messages::kOnAnimatorMoveBuiltin.parameterClassID, reinterpret_cast<intptr_t>(&motion));
        body.GetGameObject().SendMessage(Messages::kOnAnimatorMoveBuiltin, data);
        return motion.consumed;
    };

    Rigidbody2D& kinematic = Crate("Kinematic", Vector3f(1, 2, 0));
    kinematic.SetIsKinematic(true);
    // A kinematic body takes the motion at once, without a step: x goes from 1 to 1.5 and y from 2
    // to 2.25. The delta's z of 9 has no place in a 2D body.
    EXPECT_TRUE(send(kinematic, Vector3f(0.5f, 0.25f, 9), 30, 1));
    EXPECT_FLOAT_EQ(kinematic.GetBody()->GetPosition().x, 1.5f);
    EXPECT_FLOAT_EQ(kinematic.GetBody()->GetPosition().y, 2.25f);
    EXPECT_NEAR(kinematic.GetBody()->GetAngle(), 30 * kDegrees, 1e-5f);

    // Weight 1: the animation decides x, the fall goes on under gravity.
    Rigidbody2D& walker = Crate("Walker", Vector3f(0, 10, 0));
    walker.GetBody()->SetLinearVelocity(b2Vec2(0, -2));
    EXPECT_TRUE(send(walker, Vector3f(0.1f, 0.3f, 0), 90, 1));
    // The delta becomes the velocity that covers it in one step: 0.1 / 0.02 = 5. The vertical 0.3
    // would give 15, but at weight 1 it is ignored and the fall of -2 stays.
    EXPECT_NEAR(walker.GetVelocity().x, 0.1f / kStep, 1e-4f);
    EXPECT_NEAR(walker.GetVelocity().y, -2, 1e-5f);
    // The turn is a one-step move at the shortest angular velocity.
    EXPECT_NEAR(walker.GetAngularVelocity(), 0, 1e-4f) << "the saved velocity is reported";
    // A quarter turn in 0.02 s needs about 78.5 rad/s on the Box2D body. GetAngularVelocity hides
    // this passing value, so callers see the velocity from before the turn.
    EXPECT_NEAR(walker.GetBody()->GetAngularVelocity(), 90 * kDegrees / kStep, 1e-3f);
    PlayerLoop();
    // Damping must be off for this step: at 0.05 it would scale the turn by 1/1.001 and leave it
    // 0.0016 rad short, beyond the tolerance.
    EXPECT_NEAR(walker.GetBody()->GetAngle(), 90 * kDegrees, 1e-4f);
    // After the step both borrowed values are back. Otherwise the body would keep spinning, or
    // stay undamped for good.
    EXPECT_EQ(walker.GetBody()->GetAngularVelocity(), 0);
    EXPECT_EQ(walker.GetBody()->GetAngularDamping(), 0.05f);
    EXPECT_NEAR(walker.GetVelocity().y, -2 - kGravity * kStep, 1e-4f);

    // Weight 0: the animation decides both, and the force cancels gravity for the step.
    Rigidbody2D& lifted = Crate("Lifted", Vector3f(5, 10, 0));
    lifted.GetBody()->SetLinearVelocity(b2Vec2(0, -2));
    EXPECT_TRUE(send(lifted, Vector3f(0, 0, 0), 0, 0));
    // The animation's zero delta replaces the falling speed of -2 at once.
    EXPECT_EQ(lifted.GetVelocity().y, 0);
    PlayerLoop();
    // Without the cancelling force the step would leave a velocity of -kGravity · 0.02 here.
    EXPECT_NEAR(lifted.GetVelocity().y, 0, 1e-5f);

    // Nothing consumed twice; no body, nothing consumed.
    AnimatorRootMotion used{ Vector3f(1, 0, 0), Quaternionf::identity(), 1, true };
    MessageData usedData(Messages::kOnAnimatorMoveBuiltin.parameterClassID, reinterpret_cast<intptr_t>(&used));
    const float x = kinematic.GetBody()->GetPosition().x;
    // The motion is already marked as consumed, so its delta of 1 must not be applied a second
    // time.
    kinematic.GetGameObject().SendMessage(Messages::kOnAnimatorMoveBuiltin, usedData);
    EXPECT_EQ(kinematic.GetBody()->GetPosition().x, x);
}

TEST_F(Rigidbody2DFrameTest, ANonFinitePoseIsResetToTheOriginWithoutVelocitiesInThatStep)
{
    Rigidbody2D& body = Crate("Lost", Vector3f(3, 4, 0));
    body.GetBody()->SetLinearVelocity(b2Vec2(1, 1));
    // Only the angle is NaN and the position is finite, yet the whole pose is expected to be
    // reset, not just the bad part.
    body.GetBody()->SetTransform(b2Vec2(3, 4), std::numeric_limits<float>::quiet_NaN());
    // A single step is run directly, so the reset, the cleared velocities and the transform's
    // write must all happen within it.
    g_EngineStep(); // the player loop's step hook, once
    EXPECT_EQ(body.GetBody()->GetPosition().x, 0);
    EXPECT_EQ(body.GetBody()->GetPosition().y, 0);
    EXPECT_EQ(body.GetBody()->GetAngle(), 0);
    EXPECT_EQ(body.GetVelocity().x, 0);
    EXPECT_EQ(body.GetVelocity().y, 0);
    EXPECT_EQ(TransformOf(body).GetPosition().x, 0);
    EXPECT_EQ(TransformOf(body).GetPosition().y, 0);
}

TEST_F(Rigidbody2DFrameTest, AnXRotationSurvivesTheWriteBackButNotTheInterpolation)
{
    GetPhysics2DWorld()->SetGravity(b2Vec2(0, 0));
    for (const uint8_t mode : { uint8_t(0), uint8_t(1), uint8_t(2) })
    {
        SCOPED_TRACE(int(mode));
        Rigidbody2D& body = Crate("Tilted", Vector3f(0, 0, 0));
        body.m_Interpolate = mode;
        TransformOf(body).SetRotation(EulerToQuaternion(Vector3f(0.5f, 0, 0)));
        body.GetBody()->SetAngularVelocity(1);
        Frames(3);
        const Vector3f euler = QuaternionToEuler(TransformOf(body).GetRotation());
        // The plain write-back changes the turn about z and keeps the tilt about x, while modes 1
        // and 2 write a rotation about z alone and so lose the tilt.
        EXPECT_NEAR(euler.x, mode == 0 ? 0.5f : 0.0f, 1e-4f);
        // Three steps at 1 rad/s turn the body by about 0.06, so the low limit leaves room for a
        // shown pose that lags behind the body.
        EXPECT_GT(euler.z, 0.01f);
        DestroyGameObjectHierarchy(body.GetGameObject());
    }
}

TEST_F(Rigidbody2DFrameTest, InterpolationRunsFromTheStepsTimeToADeltaLaterAndStartsAtTheSecondStep)
{
    GetPhysics2DWorld()->SetGravity(b2Vec2(0, 0));
    // Frames of 0.01 s against steps of 0.02 s give frames that lie between two steps; at one step
    // a frame there would be nothing to interpolate.
    time->SetCaptureFramerate(100); // a fixed step every other frame
    Rigidbody2D& body = Crate("Glider", Vector3f(0, 0, 0));
    body.m_Interpolate = Rigidbody2D::kInterpolate;
    body.GetBody()->SetLinearVelocity(b2Vec2(1, 0));
    Transform& transform = TransformOf(body);
    std::vector<int> steps;
    std::vector<float> shown, bodyX, previousX;
    // The loop only records; the poses are judged afterwards, when it is known in which frames a
    // step ran.
    for (int frame = 0; frame < 8; ++frame)
    {
        PlayerLoop();
        steps.push_back(g_Steps);
        shown.push_back(transform.GetPosition().x);
        bodyX.push_back(body.GetBody()->GetPosition().x);
        previousX.push_back(body.m_PreviousPosition.x);
    }
    // Frame 0 steps once at time 0 (the body joins the list), frame 1 none, frame 2 the second step.
    ASSERT_EQ(steps[0], 1);
    EXPECT_EQ(shown[0], bodyX[0]) << "no history after the first step: the write-back's pose";
    for (size_t i = 1; i < steps.size(); ++i)
    {
        SCOPED_TRACE(i);
        // Interpolation needs a previous and a current pose, and a single step has not yet given
        // both.
        if (steps[i] < 2)
        {
            EXPECT_EQ(shown[i], bodyX[i]) << "not interpolated before the second step";
            continue;
        }
        // At the step's own time t = 0: the previous pose; half a step later, half way.
        const float t = steps[i] != steps[i - 1] ? 0.0f : 0.5f;
        // A step moves the body by 0.02, so with a previous x of 0.02 and a current one of 0.04
        // the frame of the step shows 0.02 and the next 0.03.
        EXPECT_NEAR(shown[i], previousX[i] + t * (bodyX[i] - previousX[i]), 1e-5f);
        // Ensures that the two poses differ; if they were equal, the check above would pass for
        // any t.
        EXPECT_GT(bodyX[i] - previousX[i], 0.015f);
    }
    // One fixed delta after the step or more: the current pose.
    for (const double later : { 0.02, 0.05 })
    {
        // The second value tests the upper limit: 0.05 s is 2.5 steps, and without a limit at 1
        // the object would be drawn 0.03 ahead of its body.
        time->SetTime(time->GetFixedTime() + later);
        GetIPhysics2D()->Interpolate();
        EXPECT_NEAR(transform.GetPosition().x, body.GetBody()->GetPosition().x, 1e-6f) << later;
    }
}

TEST_F(Rigidbody2DFrameTest, ASleepingBodyIsNeitherWrittenBackNorInterpolated)
{
    GetPhysics2DWorld()->SetGravity(b2Vec2(0, 0));
    for (const uint8_t mode : { uint8_t(0), uint8_t(1) })
    {
        Rigidbody2D& body = Crate("Sleeper", Vector3f(1, 1, 0));
        body.m_Interpolate = mode;
        Frames(3);
        // The body is put to sleep before it is moved, and SetTransform does not wake it, so body
        // and transform disagree on purpose.
        body.GetBody()->SetAwake(false);
        body.GetBody()->SetTransform(b2Vec2(6, 6), 0);
        Frames(3);
        // The transform still shows the old place, which proves that the body was skipped and not
        // merely written with an unchanged pose.
        EXPECT_EQ(TransformOf(body).GetPosition().x, 1) << int(mode);
        body.GetBody()->SetAwake(true);
        Frames(1);
        // Waking the body is enough to have it written again in the next frame; the skipped pose
        // is not lost.
        EXPECT_NEAR(TransformOf(body).GetPosition().x, 6, 1e-5f) << int(mode);
        DestroyGameObjectHierarchy(body.GetGameObject());
    }
}

// Writing a parent's transform carries its children along. If a child were written first, the
// parent's later write would add its own fall d to it and the child would end at 2d, off its body.
TEST_F(Rigidbody2DFrameTest, SixtyFourNestedBodiesWriteParentsFirstAndTheDeepestLast)
{
    std::vector<Nerra::GameObject*> chain;
    chain.push_back(&Object("Level0", Vector3f(0, 0, 0)));
    for (int i = 1; i < 64; ++i)
        chain.push_back(&Object(("Level" + std::to_string(i)).c_str(), Vector3f(float(i), 0, 0), chain.back()));
    // Bodies made deepest first, so that the order of creation cannot explain the order of writing.
    std::vector<Rigidbody2D*> bodies(64);
    for (int i = 63; i >= 0; --i)
        bodies[i] = &Add<Rigidbody2D>(*chain[i]);
    Physics2DManager& manager = *GetPhysics2DManagerPtr();
    // The manager keeps its bodies in one list per depth in the hierarchy; with a root at depth 0
    // the last of 64 levels is in list 63.
    ListElement& deepest = manager.GetDepthList(63);
    ASSERT_TRUE(deepest.IsInList());
    EXPECT_EQ(static_cast<ListNode<Rigidbody2D>*>(deepest.GetNext())->GetData(), bodies[63]);
    Frames(5);
    for (int i = 0; i < 64; ++i)
    {
        const Vector3f position = chain[i]->GetTransformPtr()->GetPosition();
        // All bodies fall alike, so each transform must match its own body; a wrong order would
        // add up the falls of the levels above.
        ASSERT_NEAR(position.y, bodies[i]->GetBody()->GetPosition().y, 1e-5f) << i;
        ASSERT_NEAR(position.x, float(i), 1e-5f) << i;
    }
    // Five steps drop a body by 0.006 · kGravity. Without this check a chain that did not move
    // would pass the loop.
    EXPECT_LT(bodies[63]->GetBody()->GetPosition().y, -0.01f);
}

namespace
{
    // Unlike the other fixture, this one gets its objects from a level file in a temporary folder,
    // so it has to set the base folder and undo the level itself.
    class Rigidbody2DLevelTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            PlayerTest::EnsureEngine();
            SetBaseFolder(m_Folder.Path());
        }
        // Runs even when an assertion ended the test early, so the objects are looked up by name
        // and removed until none is left. The base folder is cleared while m_Folder, destroyed
        // later with the fixture, still exists.
        void TearDown() override
        {
            for (const char* name : { "Floor2D", "Crate2D" })
                while (Nerra::GameObject* object = PlayerTest::FindGameObject(name))
                    DestroyObjectChecked(object);
            ResetLevelState(-1);
            ClearBaseFolder();
        }
        NerraTest::TemporaryFolder m_Folder;
    };
}

// The sample-data writer writes the class; a loaded rigidbody makes its body with the file's fields as they
// stand (awake mode 1 re-applies nothing) and its collider's fixture on it.
TEST_F(Rigidbody2DLevelTest, ALoadedRigidbodyMakesItsBodyFromTheFileAndStartsAsleep)
{
    {
        // The builder lives only in this block and is gone before the level is loaded.
        SampleData::FileBuilder level(GetPersistentManager(), "bodies2d");
        Nerra::GameObject* floor = level.MakeGameObject("Floor2D", nullptr);
        floor->AttachComponentSilently(*static_cast<Nerra::Component*>(level.Make(ClassID::BoxCollider2D)));
        Nerra::GameObject* crate = level.MakeGameObject("Crate2D", nullptr);
        crate->GetTransformPtr()->SetPosition(Vector3f(0, 4, 0));
        crate->AttachComponentSilently(*static_cast<Nerra::Component*>(level.Make(ClassID::BoxCollider2D)));
        auto* rigidbody = static_cast<Rigidbody2D*>(level.Make(ClassID::Rigidbody2D));
        // The mass differs from the default of 1, so the check after loading shows that it came
        // from the file.
        rigidbody->m_Mass = 3;
        rigidbody->m_SleepingMode = Rigidbody2D::kStartAsleep;
        rigidbody->m_LinearDrag = 0.5f;
        rigidbody->m_CollisionDetection = 1;
        rigidbody->m_Interpolate = 7; // out of range in the file
        crate->AttachComponentSilently(*rigidbody);
        std::string error;
        ASSERT_TRUE(level.Write(m_Folder.Join("bodies2d"), error)) << error;
    }
    ASSERT_TRUE(LoadLevelFilesNow("bodies2d", "", 1, kLevelLoadSingle));
    Nerra::GameObject* crate = PlayerTest::FindGameObject("Crate2D");
    ASSERT_NE(crate, nullptr);
    auto* rigidbody = static_cast<Rigidbody2D*>(crate->GetComponentExact(ClassID::Rigidbody2D));
    ASSERT_NE(rigidbody, nullptr);
    b2Body* body = rigidbody->GetBody();
    ASSERT_NE(body, nullptr);
    // No frame has run since the load, so the mass, damping and pose seen here are those the body
    // was made with.
    EXPECT_FLOAT_EQ(body->GetMass(), 3);
    EXPECT_EQ(rigidbody->m_Interpolate, 0) << "clamped on load";
    EXPECT_EQ(body->GetLinearDamping(), 0.5f);
    // Collision detection 1 corresponds to Box2D's bullet flag, which makes a fast body sweep
    // against other moving bodies too.
    EXPECT_TRUE(body->IsBullet());
    // Attaching the collider's fixture and setting the mass during the load must not wake the
    // body.
    EXPECT_TRUE(rigidbody->IsSleeping());
    EXPECT_EQ(body->GetPosition().y, 4);
    auto* box = static_cast<BoxCollider2D*>(crate->GetComponentExact(ClassID::BoxCollider2D));
    // A single fixture: loading must not make one for the collider and another when the
    // rigidbody's body appears, whichever of the two awakes first.
    ASSERT_EQ(box->GetFixtures().size(), 1u);
    EXPECT_EQ(box->GetFixtures()[0]->GetBody(), body);
    EXPECT_EQ(box->GetAttachedRigidbody(), rigidbody);
}

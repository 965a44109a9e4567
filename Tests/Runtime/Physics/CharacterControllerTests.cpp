// The character controller against the recording kit (descriptors, teleports, flags, hit dispatch, root
// motion, transfers) and on Bullet (walls, steps, slopes, ground, layers).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CharacterController.h"
#include "Runtime/Physics/ControllerManagerHolder.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/SerializedFileTestSupport.h"
#include "Tests/Common/SettingsTestSupport.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Kits/PhysicsKit/Fake/RecordingControllers.h"
#include "Tests/Kits/PhysicsKit/Fake/RecordingPhysicsKit.h"
#include "Tests/Runtime/Physics/PhysicsComponentTest.h"

using NerraTest::FakeCapsuleController;
using NerraTest::LogCapture;
using NerraTest::RecordingPhysicsKit;

namespace
{
    using ScopedPhysicsManager = NerraTest::ScopedSettingsManager<PhysicsManager, ManagerContext::kPhysicsManager>;

    // What the hit factory was handed, in order.
    struct SeenHit
    {
        CharacterController* controller;
        // Kept by value, so tests can look at a hit after the move that produced it has returned.
        ControllerHit hit;
    };
    // The factory is a plain function pointer and cannot carry state, so hits are gathered in this
    // one list. It outlives a single test, which is why SetUp clears it.
    std::vector<SeenHit>& SeenHits()
    {
        static std::vector<SeenHit> hits;
        return hits;
    }
    // Stands in for the factory that would make the managed hit object. Returning null does not
    // hold back the message: the tests still see it reach the recorder.
    MonoObject* RecordHit(CharacterController& controller, const ControllerHit& hit)
    {
        SeenHits().push_back({ &controller, hit });
        return nullptr;
    }

    // The recorder's reaction to a hit message; tests set it.
    void (*s_OnHit)(NerraTest::RecordingComponent&) = nullptr;
    // Passes on only the controller hit message, and only when a test has installed a reaction;
    // other messages are ignored.
    void OnRecorderMessage(NerraTest::RecordingComponent& self, int messageID, MessageData&)
    {
        if (messageID == Messages::kOnControllerColliderHit.messageID && s_OnHit)
            s_OnHit(self);
    }

    // The kit under test: the recording fake (true) or Bullet.
    class CharacterControllerTest : public NerraTest::PhysicsComponentTest
    {
    protected:
        // The base fixture comes first because it prepares the kit. The installed factory is saved
        // before it is replaced so that TearDown can put it back, and hits left from an earlier
        // test are dropped.
        void SetUp() override
        {
            PhysicsComponentTest::SetUp();
            previousFactory = GetManagedControllerHitFactory();
            SetManagedControllerHitFactory(&RecordHit);
            SeenHits().clear();
            s_OnHit = nullptr;
        }
        // The factory and reaction are global, so they are reset before the base fixture takes its
        // parts down.
        void TearDown() override
        {
            SetManagedControllerHitFactory(previousFactory);
            s_OnHit = nullptr;
            PhysicsComponentTest::TearDown();
        }
        // Registers the object with the fixture's list, through which it is later deleted. Passing
        // active = false lets a test set up components before activation creates anything in the
        // kit.
        Nerra::GameObject* Make(const char* name, const Vector3f& position = Vector3f(0, 0, 0), bool active = true)
        {
            Nerra::GameObject* gameObject = objects.Add(NerraTest::NewGameObject(name, active));
            NerraTest::TransformOf(*gameObject).SetPosition(position);
            return gameObject;
        }
        // A controller of the default size (radius 0.3, height 2); a new one fits itself to the renderers first.
        CharacterController* Character(const char* name, const Vector3f& position, bool active = true)
        {
            // On an active object the kit controller can already exist here, so the two setters
            // act as updates. On an inactive one they only set the values used at activation.
            CharacterController* controller = Add<CharacterController>(*Make(name, position, active));
            controller->SetRadius(0.3f);
            controller->SetHeight(2);
            return controller;
        }
        NerraTest::RecordingComponent* Listen(Nerra::GameObject& gameObject)
        {
            NerraTest::RecordingComponent* recorder = NerraTest::AddRecorder(gameObject);
            // The callback is set after the component was added, so the message mask is computed
            // again. Hits are queued only if some component takes the message, and the touch test
            // relies on that difference.
            recorder->onMessage = &OnRecorderMessage;
            gameObject.RecomputeMessageMask();
            return recorder;
        }
        static FakeCapsuleController& FakeOf(const CharacterController& controller)
        {
            // The cast result is dereferenced at once, so this is for the recording kit only, and
            // only while the controller exists. Fetch it again after a reload, since that replaces
            // the kit controller.
            return *dynamic_cast<FakeCapsuleController*>(controller.GetController());
        }
        // A static box with its centre and full size.
        BoxCollider* Block(const char* name, const Vector3f& center, const Vector3f& size)
        {
            Nerra::GameObject* gameObject = Make(name, center);
            // A new box collider is one unit along each side, so the scale is the full size:
            // centre 2.5 and width 1 give faces at x = 2 and x = 3.
            NerraTest::TransformOf(*gameObject).SetLocalScale(size);
            return Add<BoxCollider>(*gameObject);
        }

        ManagedControllerHitFactory previousFactory = nullptr;
    };

    // Compares by component with an absolute tolerance. The checks are not fatal, so one failure
    // still reports the other axes.
    void ExpectVec(const Vector3f& actual, const Vector3f& expected, float tolerance = 1e-5f)
    {
        EXPECT_NEAR(actual.x, expected.x, tolerance);
        EXPECT_NEAR(actual.y, expected.y, tolerance);
        EXPECT_NEAR(actual.z, expected.z, tolerance);
    }

    // A capsule of height 2 and radius 0.3 whose bottom rests on the floor top y = 0 with its skin between.
    constexpr float kRestY = 1 + 0.08f;

    class FakeControllerTest : public CharacterControllerTest
    {
    protected:
        // The skip has to follow the base SetUp, which settles which kit is in use. GTEST_SKIP
        // returns from this function and keeps the test body from running, while TearDown still
        // runs.
        void SetUp() override
        {
            CharacterControllerTest::SetUp();
            if (!Fake())
                GTEST_SKIP() << "the recording kit's answers";
        }
    };

    class BulletControllerEngineTest : public CharacterControllerTest
    {
    protected:
        void SetUp() override
        {
            CharacterControllerTest::SetUp();
            if (Fake())
                GTEST_SKIP() << "needs Bullet";
            // One unit thick and centred at -0.5, so its top is at y = 0, the level kRestY (1.08)
            // is measured from. GTEST_SKIP returns, so the floor is built for Bullet only.
            Block("Floor", Vector3f(0, -0.5f, 0), Vector3f(100, 1, 100));
        }
    };
}

// The parameter picks the kit, and the lambda supplies the readable suffix of the test name.
INSTANTIATE_TEST_SUITE_P(Kits, FakeControllerTest, ::testing::Values(true),
    [](const ::testing::TestParamInfo<bool>&) { return "Fake"; });
INSTANTIATE_TEST_SUITE_P(Kits, BulletControllerEngineTest, ::testing::Values(false),
    [](const ::testing::TestParamInfo<bool>&) { return "Bullet"; });

TEST_P(FakeControllerTest, TheDescriptorFollowsTheFieldsAndTheScale)
{
    // Inputs first, then what the kit descriptor should hold. The kit takes the slope limit as a
    // cosine and the height as the straight part of the capsule, without its two caps.
    struct Case
    {
        float slopeLimit;
        float kitSlope;
        Vector3f scale;
        float kitRadius, kitHeight;
    };
    // The cosine is floored at 0, so 180 degrees gives 0 and not -1. The radius grows with the
    // larger of |x| and |z|: 0.3 * 3 = 0.9 for scale (2, 1, -3). The height is 2 * |y| less twice
    // that radius: 2 - 1.8 = 0.2 there, and 1 - 0.6 = 0.4 for a y scale of 0.5.
    const Case cases[] = {
        { 45, 0.70710677f, Vector3f(1, 1, 1), 0.3f, 1.4f },
        { 90, 0, Vector3f(1, 0.5f, 1), 0.3f, 0.4f },
        { 180, 0, Vector3f(2, 1, -3), 0.9f, 0.2f },
        { 270, 0, Vector3f(1, 1, 1), 0.3f, 1.4f },
        { 0, 1, Vector3f(1, 1, 1), 0.3f, 1.4f },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.slopeLimit);
        // Created inactive so that scale, layer and fields are all in place before Activate makes
        // the kit controller. The descriptor then shows these values and not later updates.
        Nerra::GameObject* gameObject = Make("Walker", Vector3f(1, 2, 3), false);
        NerraTest::TransformOf(*gameObject).SetLocalScale(c.scale);
        gameObject->SetLayer(9);
        CharacterController* controller = Add<CharacterController>(*gameObject);
        controller->SetRadius(0.3f);
        controller->SetHeight(2);
        controller->SetSlopeLimit(c.slopeLimit);
        controller->SetCenter(Vector3f(0, 1, 0));
        controller->SetDetectCollisions(false);
        // The kit's call log keeps growing through the loop, so calls are counted from this mark
        // on.
        const size_t before = kit->calls.size();
        gameObject->Activate();
        ASSERT_NE(controller->GetController(), nullptr);
        const NxCapsuleControllerDesc& desc = FakeOf(*controller).desc;
        EXPECT_NEAR(desc.slopeLimit, c.kitSlope, 1e-6f);
        EXPECT_NEAR(desc.radius, c.kitRadius, 1e-6f);
        EXPECT_NEAR(desc.height, c.kitHeight, 1e-6f);
        EXPECT_DOUBLE_EQ(desc.position.x, 1);
        // The centre (0, 1, 0) is scaled with the object before it is added: with a y scale of 0.5
        // the capsule starts at 2.5. Its x and z are zero, so those axes match the object exactly.
        EXPECT_NEAR(desc.position.y, 2 + c.scale.y, 1e-6);
        EXPECT_DOUBLE_EQ(desc.position.z, 3);
        EXPECT_EQ(desc.upDirection, NX_Y);
        EXPECT_FLOAT_EQ(desc.skinWidth, 0.08f);
        EXPECT_FLOAT_EQ(desc.stepOffset, 0.3f);
        EXPECT_EQ(desc.callback, &GetControllerHitReport());
        EXPECT_EQ(desc.interactionFlag, 2u);
        EXPECT_EQ(desc.userData, controller);
        EXPECT_EQ(desc.climbingMode, CLIMB_CONSTRAINED);
        // The controller's shape is the collider's, with its user data and the layer as group.
        NxShape* shape = controller->GetShape();
        ASSERT_NE(shape, nullptr);
        EXPECT_EQ(shape, controller->GetController()->getActor()->getShapes()[0]);
        EXPECT_EQ(shape->userData, controller);
        EXPECT_EQ(shape->getGroup(), 9);
        // Collision detection was switched off before a controller existed. The setting is kept
        // and passed on once when the controller is made.
        EXPECT_EQ(CountCalls("controller.setCollision 0", before), 1u);
        EXPECT_EQ(CountCalls("createController", before), 1u);
        EXPECT_EQ(shape->getMaterial(), 0) << "no material, no trigger flags";
        EXPECT_EQ(CountCalls("setFlag", before), 0u);
    }
}

TEST_P(FakeControllerTest, LoadingAlwaysMakesAFreshEnabledControllerAndATriggerIsRefused)
{
    CharacterController* controller = Character("Loaded", Vector3f(0, 0, 0));
    NxController* first = controller->GetController();
    ASSERT_NE(first, nullptr);
    const size_t before = kit->calls.size();
    // A load rebuilds even a working controller, with one release and one creation, so the kit
    // object always matches the loaded fields. Pointers to the old kit controller are stale from
    // here on.
    controller->AwakeAfterLoad(0);
    EXPECT_EQ(CountCalls("releaseController", before), 1u);
    EXPECT_EQ(CountCalls("createController", before), 1u);
    ASSERT_NE(controller->GetController(), nullptr);
    EXPECT_TRUE(controller->GetEnabled());
    EXPECT_EQ(controller->GetMaterial().GetInstanceID(), 0);

    LogCapture log;
    const size_t beforeTrigger = kit->calls.size();
    controller->SetIsTrigger(true);
    EXPECT_FALSE(controller->GetIsTrigger());
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_TRUE(log.HasError("A Character Controller cannot be a trigger."));
    EXPECT_EQ(kit->calls.size(), beforeTrigger) << "the kit is not touched";
    // Asking for what is already the case is no error, so the log count stays at one.
    controller->SetIsTrigger(false);
    EXPECT_EQ(log.Count(), 1u);

    // Disabling releases it; enabling makes it again; an inactive object has none.
    controller->SetEnabled(false);
    EXPECT_EQ(controller->GetController(), nullptr);
    EXPECT_EQ(controller->GetShape(), nullptr);
    // Without a kit controller, Move reports no contact and returns 0.
    EXPECT_EQ(controller->Move(Vector3f(1, 0, 0)), 0u);
    controller->SetEnabled(true);
    EXPECT_NE(controller->GetController(), nullptr);
    controller->GetGameObject().Deactivate();
    EXPECT_EQ(controller->GetController(), nullptr);
}

TEST_P(FakeControllerTest, APositionChangeTeleportsAndStopsTheFallAndRotationAndScaleDoNotTurnIt)
{
    CharacterController* controller = Character("Teleported", Vector3f(0, 5, 0));
    Transform& transform = NerraTest::TransformOf(controller->GetGameObject());
    // The centre is set before the mark is taken, so whatever it sends to the kit is not counted
    // below.
    controller->SetCenter(Vector3f(0, 0.5f, 0));
    controller->SetVerticalSpeed(-3);
    size_t before = kit->calls.size();
    transform.SetPosition(Vector3f(4, 6, -1));
    // The kit gets the capsule centre and not the object position: 6 + 0.5 gives the y of 6.5.
    EXPECT_EQ(CountCalls("controller.setPosition (4,6.5,-1)", before), 1u);
    EXPECT_EQ(controller->GetVerticalSpeed(), 0);

    controller->SetVerticalSpeed(-3);
    before = kit->calls.size();
    // The tilt does swing the offset centre to another world position, yet nothing is sent to the
    // kit. The bounds below do follow it, through TransformPoint.
    transform.SetRotation(AxisAngleToQuaternion(Vector3f(1, 0, 0), 1.2f));
    EXPECT_EQ(kit->calls.size(), before) << "a rotation leaves the capsule upright";
    EXPECT_EQ(controller->GetVerticalSpeed(), -3);
    // Upright bounds: the centre point's box grown by the radius, whatever the rotation.
    const AABB bounds = controller->GetBounds();
    ExpectVec(bounds.m_Center, transform.TransformPoint(Vector3f(0, 0.5f, 0)));
    // Half of the straight part (1.4 / 2 = 0.7) plus the cap radius 0.3 gives the upright half
    // height of 1.
    ExpectVec(bounds.m_Extent, Vector3f(0.3f, 0.7f + 0.3f, 0.3f));

    before = kit->calls.size();
    // Halving y leaves the radius alone but shortens the straight part to 2 * 0.5 - 2 * 0.3 = 0.4.
    transform.SetLocalScale(Vector3f(1, 0.5f, 1));
    EXPECT_EQ(CountCalls("controller.setRadius 0.3", before), 1u);
    EXPECT_EQ(CountCalls("controller.setHeight 0.4", before), 1u);
    before = kit->calls.size();
    // The radius is part of the height sum, so changing it must send both values: 1 - 2 * 0.2 =
    // 0.6.
    controller->SetRadius(0.2f);
    EXPECT_EQ(CountCalls("controller.setRadius 0.2", before), 1u);
    EXPECT_EQ(CountCalls("controller.setHeight 0.6", before), 1u);
}

TEST_P(FakeControllerTest, AMoveMovesTheTransformWithTheLayersRowAndKeepsOrStopsTheFallByItsFlags)
{
    std::vector<uint32_t> matrix(32, 0xFFFFFFFFu);
    // Row 4 gets a pattern unlike the others, so the groups in the recorded move prove that the
    // controller's own layer picked the row.
    matrix[4] = 0x00F0F0F0u;
    const_cast<std::vector<uint32_t>&>((*manager)->GetLayerCollisionMatrix()) = matrix;
    CharacterController* controller = Character("Mover", Vector3f(1, 1, 1));
    controller->GetGameObject().SetLayer(4);
    controller->SetCenter(Vector3f(0, 1, 0));
    controller->SetMinMoveDistance(0.001f);
    // Makes the kit controller anew now that the layer, centre and minimum distance are set, so
    // the moves below run with them from the start.
    controller->AwakeAfterLoad(0);
    // A second component on the object, there to show that others are still told of the transform
    // change.
    NerraTest::RecordingComponent* recorder = NerraTest::AddRecorder(controller->GetGameObject());
    (void)recorder;
    struct Case
    {
        NxU32 flags;
        float speedBefore, speedAfter;
    };
    // Bit 4 means contact below. It stops a fall (-2 becomes 0), alone or with other bits, but
    // leaves a rise (1 stays 1). Contacts reported as 1 or 2 leave the falling speed as it was.
    const Case cases[] = { { 4, -2, 0 }, { 1, -2, -2 }, { 4 | 1, -2, 0 }, { 4, 1, 1 }, { 2, -2, -2 } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.flags);
        controller->SetVerticalSpeed(c.speedBefore);
        FakeOf(*controller).scriptedFlags = { c.flags };
        // Both logs are reset or marked for each case, so the counts of one below refer to this
        // move alone.
        NerraTest::ComponentEvents().clear();
        const size_t before = kit->calls.size();
        const Vector3f start = NerraTest::TransformOf(controller->GetGameObject()).GetPosition();
        EXPECT_EQ(controller->Move(Vector3f(0.5f, 0, -0.25f)), c.flags);
        EXPECT_EQ(controller->GetCollisionFlags(), c.flags);
        EXPECT_EQ(controller->GetVerticalSpeed(), c.speedAfter);
        EXPECT_EQ(CountCalls("controller.reportSceneChanged", before), 1u);
        EXPECT_EQ(CountCalls("controller.move (0.5,0,-0.25) groups=0xF0F0F0 minDist=0.001 sharpness=1 nomask", before),
            1u);
        EXPECT_EQ(CountCalls("controller.setPosition", before), 0u) << "its own move does not teleport it";
        // The fake travels the full requested distance, so the object moves by exactly that; the
        // centre offset of 1 must not leak into its position.
        ExpectVec(NerraTest::TransformOf(controller->GetGameObject()).GetPosition(), start + Vector3f(0.5f, 0, -0.25f));
        // The other components still hear of the change.
        size_t transformMessages = 0;
        for (const NerraTest::ComponentEvent& e : NerraTest::ComponentEvents())
            transformMessages += e.what == "OnTransformChanged";
        EXPECT_EQ(transformMessages, 1u);
    }
    // The class is still registered for transform changes, so the missing teleport above comes
    // from the controller disregarding its own move and not from having stopped listening.
    EXPECT_TRUE(GetMessageHandler().HasMessageCallback(ClassID::CharacterController,
        Messages::kOnTransformChanged.messageID));
}

TEST_P(FakeControllerTest, TouchedShapesReachTheHandlersInOrderAndOnlyWhenSomeComponentTakesThem)
{
    BoxCollider* a = Block("A", Vector3f(5, 0, 0), Vector3f(1, 1, 1));
    BoxCollider* b = Block("B", Vector3f(-5, 0, 0), Vector3f(1, 1, 1));
    CharacterController* controller = Character("Toucher", Vector3f(0, 0, 0));
    FakeCapsuleController& fake = FakeOf(*controller);
    // An entry holds the shape, contact point, normal, move direction and move length. The fake
    // reports the script during a move. The two entries differ in their values, so mixed-up hits
    // would be seen.
    fake.scriptedHits = { { a->GetShape(), NxExtendedVec3(4.5, 0.25, 0), NxVec3(-1, 0, 0), NxVec3(1, 0, 0), 2 },
        { b->GetShape(), NxExtendedVec3(-4.5, 0, 0.5), NxVec3(1, 0, 0), NxVec3(0, -1, 0), 0.5f } };

    // Nothing takes the message: nothing is queued.
    controller->Move(Vector3f(0.1f, 0, 0));
    EXPECT_TRUE(SeenHits().empty());
    EXPECT_EQ(GetControllerHitReport().QueuedCount(), 0u);

    NerraTest::RecordingComponent* recorder = Listen(controller->GetGameObject());
    NerraTest::ComponentEvents().clear();
    controller->Move(Vector3f(0.1f, 0, 0));
    // Fatal, because the entries are indexed right after.
    ASSERT_EQ(SeenHits().size(), 2u);
    EXPECT_EQ(SeenHits()[0].controller, controller);
    EXPECT_EQ(SeenHits()[0].hit.collider, a);
    ExpectVec(SeenHits()[0].hit.point, Vector3f(4.5f, 0.25f, 0));
    ExpectVec(SeenHits()[0].hit.normal, Vector3f(-1, 0, 0));
    ExpectVec(SeenHits()[0].hit.moveDirection, Vector3f(1, 0, 0));
    EXPECT_FLOAT_EQ(SeenHits()[0].hit.moveLength, 2);
    EXPECT_EQ(SeenHits()[1].hit.collider, b);
    EXPECT_FLOAT_EQ(SeenHits()[1].hit.moveLength, 0.5f);
    size_t messages = 0;
    // Filtering by the recorder's ID keeps messages delivered to other components out of the
    // count.
    for (const NerraTest::ComponentEvent& e : NerraTest::ComponentEvents())
        messages += e.what == "OnControllerColliderHit" && e.instanceID == recorder->GetInstanceID();
    EXPECT_EQ(messages, 2u);
    EXPECT_EQ(GetControllerHitReport().QueuedCount(), 0u);
}

namespace
{
    // The reaction is a plain function pointer, so its lambdas cannot capture. What they need is
    // kept in these variables, which a test must set before it moves.
    CharacterController* s_Inner = nullptr;
    int s_HandlerCalls = 0;
}

TEST_P(FakeControllerTest, AMoveFromAHandlerDispatchesOnlyItsOwnHitsAndTheOuterOneGoesOn)
{
    BoxCollider* a = Block("A", Vector3f(5, 0, 0), Vector3f(1, 1, 1));
    BoxCollider* b = Block("B", Vector3f(-5, 0, 0), Vector3f(1, 1, 1));
    BoxCollider* c = Block("C", Vector3f(0, 5, 0), Vector3f(1, 1, 1));
    CharacterController* controller = Character("Nested", Vector3f(0, 0, 0));
    Listen(controller->GetGameObject());
    FakeCapsuleController& fake = FakeOf(*controller);
    fake.scriptedHits = { { a->GetShape(), NxExtendedVec3(), NxVec3(), NxVec3(), 1 },
        { b->GetShape(), NxExtendedVec3(), NxVec3(), NxVec3(), 1 } };
    s_Inner = controller;
    s_HandlerCalls = 0;
    // Static so that the lambda can use it without capturing, and assigned separately because a
    // static's initializer would run only the first time.
    static BoxCollider* s_C;
    s_C = c;
    s_OnHit = [](NerraTest::RecordingComponent&) {
        // Only the first hit starts an inner move. Without this guard the inner move's own hit
        // would start another one, without end.
        if (++s_HandlerCalls != 1)
            return;
        FakeCapsuleController& inner = *dynamic_cast<FakeCapsuleController*>(s_Inner->GetController());
        // Replaces the script before the inner move, so that move reports only C. B, reported by
        // the outer move, is still waiting in the queue at this point.
        inner.scriptedHits = { { s_C->GetShape(), NxExtendedVec3(), NxVec3(), NxVec3(), 1 } };
        s_Inner->Move(Vector3f(0, 1, 0));
    };
    controller->Move(Vector3f(1, 0, 0));
    ASSERT_EQ(SeenHits().size(), 3u);
    EXPECT_EQ(SeenHits()[0].hit.collider, a);
    EXPECT_EQ(SeenHits()[1].hit.collider, c) << "the inner move's own hit";
    EXPECT_EQ(SeenHits()[2].hit.collider, b) << "then the outer move's remaining hit";
    // Both moves count: (1, 0, 0) from the outer and (0, 1, 0) from the inner. The outer move
    // finishes last and must not put the object back to where it was before the inner one.
    ExpectVec(NerraTest::TransformOf(controller->GetGameObject()).GetPosition(), Vector3f(1, 1, 0));
}

TEST_P(FakeControllerTest, DisablingTheControllerInAHandlerDropsTheRestAndLeavesTheTransform)
{
    BoxCollider* a = Block("A", Vector3f(5, 0, 0), Vector3f(1, 1, 1));
    BoxCollider* b = Block("B", Vector3f(-5, 0, 0), Vector3f(1, 1, 1));
    CharacterController* controller = Character("Disabled", Vector3f(0, 0, 0));
    Listen(controller->GetGameObject());
    FakeOf(*controller).scriptedHits = { { a->GetShape(), NxExtendedVec3(), NxVec3(), NxVec3(), 1 },
        { b->GetShape(), NxExtendedVec3(), NxVec3(), NxVec3(), 1 } };
    // Contact below together with a falling speed would normally reset the speed to 0. It stays at
    // -5 here because the controller is gone once the handlers have run.
    FakeOf(*controller).scriptedFlags = { 4 };
    controller->SetVerticalSpeed(-5);
    s_Inner = controller;
    // Disabling releases the kit controller in the middle of dispatch, so Move must check for it
    // again before it touches the queue, the speed or the transform.
    s_OnHit = [](NerraTest::RecordingComponent&) { s_Inner->SetEnabled(false); };
    const bool disallowed = GetDisallowImmediateDestroy();
    EXPECT_EQ(controller->Move(Vector3f(1, 0, 0)), 4u) << "the kit's flags";
    EXPECT_EQ(SeenHits().size(), 1u);
    EXPECT_EQ(GetDisallowImmediateDestroy(), disallowed) << "the destruction setting is restored";
    // The transform is written after the hits are handed out, so a controller lost in between
    // leaves the object at its start.
    ExpectVec(NerraTest::TransformOf(controller->GetGameObject()).GetPosition(), Vector3f(0, 0, 0));
    EXPECT_EQ(controller->GetVerticalSpeed(), -5);
    EXPECT_EQ(GetControllerHitReport().QueuedCount(), 0u);
}

TEST_P(FakeControllerTest, RootMotionFallsByGravityWeightedAndTurnsTheTransform)
{
    NerraTest::ScopedSettingsManager<TimeManager, ManagerContext::kTimeManager> time;
    // Fixes the step at 1 / 50 = 0.02 s, on which the expected numbers below depend; the ASSERT
    // stops the test if that step is not reached.
    time->SetCaptureFramerate(50);
    time->ResetTime();
    time->Update();
    time->Update();
    ASSERT_NEAR(time->GetDeltaTime(), 0.02f, 1e-6f);
    CharacterController* controller = Character("Animated", Vector3f(0, 0, 0));
    controller->SetVerticalSpeed(0);
    AnimatorRootMotion motion;
    motion.deltaPosition = Vector3f(0.2f, 0.1f, 0);
    // A unit quaternion (0.36 + 0.64 = 1), so it can be compared with the transform's rotation
    // without rescaling.
    motion.rotation = Quaternionf(0, 0.6f, 0, 0.8f);
    motion.gravityWeight = 0.5f;
    motion.consumed = false;
    const size_t before = kit->calls.size();
    // The message carries only the address of the record. The handler reads it and sets consumed
    // in place, so the record must live until SendMessage returns.
    MessageData data(Messages::kOnAnimatorMoveBuiltin.parameterClassID, reinterpret_cast<intptr_t>(&motion));
    controller->GetGameObject().SendMessage(Messages::kOnAnimatorMoveBuiltin, data);
    EXPECT_TRUE(motion.consumed);
    // Gravity is added to the speed in full, whatever the weight: -9.81 * 0.02 = -0.1962.
    EXPECT_NEAR(controller->GetVerticalSpeed(), -0.1962f, 1e-6f);
    // The weight blends the animated rise with the fall: 0.1 * 0.5 + (-0.1962 * 0.02) * 0.5 = 0.05
    // - 0.001962 = 0.048038. The sideways motion is not weighted.
    EXPECT_EQ(CountCalls("controller.move (0.2,0.048038,0)", before), 1u);
    const Quaternionf q = NerraTest::TransformOf(controller->GetGameObject()).GetRotation();
    EXPECT_NEAR(q.y, 0.6f, 1e-6f);
    EXPECT_NEAR(q.w, 0.8f, 1e-6f);
    // The move's velocity per second.
    ExpectVec(controller->GetVelocity(), Vector3f(0.2f, 0.048038f, 0) * 50.0f, 1e-3f);

    // A weight outside [0, 1] is clamped; a disabled controller leaves the record alone.
    motion.gravityWeight = 3;
    motion.consumed = false;
    // Starting from 0 again gives the same -0.1962 after the step. The weight of 3 counts as 1, so
    // the animated rise drops out and the move is -0.1962 * 0.02 = -0.003924.
    controller->SetVerticalSpeed(0);
    const size_t beforeHeavy = kit->calls.size();
    EXPECT_TRUE(controller->ApplyBuiltinAnimatorMove(motion));
    EXPECT_EQ(CountCalls("controller.move (0.2,-0.003924,0)", beforeHeavy), 1u);
    controller->SetEnabled(false);
    motion.consumed = false;
    // Returning false with consumed left unset tells the caller that the motion was not taken and
    // is still to be applied.
    EXPECT_FALSE(controller->ApplyBuiltinAnimatorMove(motion));
    EXPECT_FALSE(motion.consumed);
    time->SetCaptureFramerate(0);
}

TEST_P(FakeControllerTest, ValuesTheKitRefusesLeaveNoControllerWithAnErrorAndMovesDoNothing)
{
    // Inactive, so the bad skin width is already in place when activation first tries to make the
    // kit controller. The log capture is likewise set up before that attempt.
    CharacterController* controller = Character("Damaged", Vector3f(0, 0, 0), false);
    controller->SetSkinWidth(-1);
    LogCapture log;
    controller->GetGameObject().Activate();
    EXPECT_EQ(controller->GetController(), nullptr);
    EXPECT_EQ(controller->GetShape(), nullptr);
    EXPECT_TRUE(log.HasError("Could not create the character controller."));
    EXPECT_EQ(controller->Move(Vector3f(1, 0, 0)), 0u);
    ExpectVec(NerraTest::TransformOf(controller->GetGameObject()).GetPosition(), Vector3f(0, 0, 0));
    // The fields are the position change, an identity rotation, the full gravity weight and the
    // consumed mark.
    AnimatorRootMotion motion = { Vector3f(1, 0, 0), Quaternionf(0, 0, 0, 1), 1, false };
    EXPECT_TRUE(controller->ApplyBuiltinAnimatorMove(motion)) << "enabled, it takes the motion even without a kit controller";

    // Repaired, a new load makes it.
    controller->SetSkinWidth(0.08f);
    // Correcting the field is followed by a load, which builds the kit controller from the current
    // values.
    controller->AwakeAfterLoad(0);
    EXPECT_NE(controller->GetController(), nullptr);
}

TEST_P(FakeControllerTest, ContextDefaultsFitTheRenderersBoundsOrFallBack)
{
    CharacterController* controller = Character("Fitted", Vector3f(0, 0, 0));
    // The object was given no renderer, so the fallback applies. Its radius of 0.5 differs from
    // the 0.3 set by Character, which proves it was written.
    controller->ResetToContextDefaults();
    EXPECT_FLOAT_EQ(controller->GetRadius(), 0.5f);
    EXPECT_FLOAT_EQ(controller->GetHeight(), 2);
    // Reset has its own defaults and must undo the radius from the context defaults: 0.5 goes back
    // to 0.3.
    controller->Reset();
    EXPECT_FLOAT_EQ(controller->GetRadius(), 0.3f);
    EXPECT_FLOAT_EQ(controller->GetSkinWidth(), 0.08f);
    EXPECT_FLOAT_EQ(controller->GetSlopeLimit(), 45);
    EXPECT_FLOAT_EQ(controller->GetStepOffset(), 0.3f);
    EXPECT_FLOAT_EQ(controller->GetMinMoveDistance(), 0);
}

TEST_P(FakeControllerTest, TheHolderMakesTheManagerWithItsOwnAllocatorAndTheCleanUpReleasesIt)
{
    ASSERT_NE(NerraTest::CurrentFakeControllerManager(), nullptr);
    EXPECT_EQ(GetControllerManager(), NerraTest::CurrentFakeControllerManager());
    NxUserAllocator* allocator = NerraTest::LastControllerAllocator();
    ASSERT_NE(allocator, nullptr);
    // The cast checks the actual type of the allocator, to be sure the manager was not made with
    // some other one.
    EXPECT_NE(dynamic_cast<ControllerManagerAllocator*>(allocator), nullptr);
    void* block = allocator->malloc(64);
    // Growing a block may move it, so the old pointer is replaced by the result, and only that one
    // is freed.
    block = allocator->realloc(block, 4096);
    ASSERT_NE(block, nullptr);
    allocator->free(block);

    CharacterController* controller = Character("Left", Vector3f(0, 0, 0));
    ASSERT_NE(controller->GetController(), nullptr);
    // The counter runs on across tests, so the check below compares the difference and not a fixed
    // number.
    const int released = NerraTest::FakeControllerManagersReleased();
    // Objects go before the clean-up, so the controllers are released while the manager that made
    // them still exists.
    objects.DeleteAll();
    CleanupPhysics();
    EXPECT_EQ(NerraTest::FakeControllerManagersReleased(), released + 1);
    EXPECT_EQ(GetControllerManager(), nullptr);
}

TEST_P(FakeControllerTest, WriteReadWriteGivesTheSameBytesAndTheTypeTreeIsTheStoredLayout)
{
    CharacterController* controller = Character("Stored", Vector3f(0, 0, 0), false);
    // The values set here all differ from the defaults, so a field left out of the transfer would
    // not come back by chance.
    controller->SetHeight(3);
    controller->SetRadius(0.4f);
    controller->SetSlopeLimit(30);
    controller->SetStepOffset(0.2f);
    controller->SetSkinWidth(0.05f);
    controller->SetMinMoveDistance(0.01f);
    controller->SetCenter(Vector3f(1, 2, 3));
    dynamic_array<uint8_t> first, second;
    WriteObjectToBuffer(*controller, first);
    // Six single floats and the three of the centre make nine: 8 + 36 = 44 bytes.
    EXPECT_EQ(first.size(), 8u + 9 * 4) << "the component part, then nine floats";
    // Produced outside the fixture's list, so the test has to delete the copy itself.
    Object* copy = Object::Produce(ClassID::CharacterController, 0, kMemBaseObject, kCreateObjectDefault);
    ReadObjectFromBuffer(*copy, first);
    WriteObjectToBuffer(*copy, second);
    EXPECT_EQ(std::vector<uint8_t>(first.begin(), first.end()), std::vector<uint8_t>(second.begin(), second.end()));
    EXPECT_FLOAT_EQ(static_cast<CharacterController*>(copy)->GetMinMoveDistance(), 0.01f);
    DeleteObject(copy);

    TypeTree tree;
    GenerateTypeTree(*controller, tree);
    EXPECT_EQ(std::string(tree.typeName.c_str()), "CharacterController");
    EXPECT_EQ(tree.version, 2);
    std::string fields;
    std::vector<uint32_t> flags;
    for (const TypeTree& child : tree.children)
    {
        fields += std::string(child.fieldName.c_str()) + " ";
        flags.push_back(child.metaFlags);
    }
    EXPECT_EQ(fields, "m_GameObject m_Height m_Radius m_SlopeLimit m_StepOffset m_SkinWidth m_MinMoveDistance m_Center ");
    // The first entry belongs to m_GameObject, from the component part; only the controller's own
    // seven fields are compared.
    flags.erase(flags.begin());
    EXPECT_EQ(flags, (std::vector<uint32_t>{ 0x800, 0x800, 0x800, 0x800, 0x800, 0, 0 }));
    EXPECT_EQ(std::string(tree.children.back().typeName.c_str()), "Vector3f");
}

// ---- On Bullet ------------------------------------------------------------------------------------------

TEST_P(BulletControllerEngineTest, AWallStopsItAndADiagonalMoveSlidesAlongIt)
{
    // The wall's near face is at x = 2. The capsule stops short of it by radius and skin: 2 - 0.3
    // - 0.08 = 1.62, well before the requested x = 2.
    Block("Wall", Vector3f(2.5f, 2, 0), Vector3f(1, 4, 20));
    CharacterController* straight = Character("Straight", Vector3f(1, kRestY, 0));
    Transform& transform = NerraTest::TransformOf(straight->GetGameObject());
    const uint32_t flags = straight->Move(Vector3f(1, 0, 0));
    EXPECT_NEAR(transform.GetPosition().x, 2 - 0.3f - 0.08f, 0.01f);
    EXPECT_NEAR(transform.GetPosition().y, kRestY, 0.01f);
    // Bit 1 is the contact at the side, tested as a mask because standing on the floor may add
    // others.
    EXPECT_TRUE(flags & 1u);

    // Starts five units along z from the first controller so that the two do not meet.
    CharacterController* diagonal = Character("Diagonal", Vector3f(1, kRestY, -5));
    diagonal->Move(Vector3f(1, 0, 1));
    const Vector3f p = NerraTest::TransformOf(diagonal->GetGameObject()).GetPosition();
    EXPECT_NEAR(p.x, 2 - 0.3f - 0.08f, 0.01f);
    // The blocked x must not cost any of the z motion: the full unit from -5 to -4 remains.
    EXPECT_NEAR(p.z, -4, 0.01f);
}

TEST_P(BulletControllerEngineTest, ItClimbsALowStepAndNotAHighOneAndStandingHasTheBelowFlag)
{
    struct Case
    {
        float step;
        bool climbs;
        float z;
    };
    // The default step offset is 0.3, so 0.25 can be climbed and 0.4 cannot. The z values keep the
    // two lanes 20 units apart, since the first case's step stays in the scene.
    for (const Case& c : { Case{ 0.25f, true, -10 }, Case{ 0.4f, false, 10 } })
    {
        SCOPED_TRACE(c.step);
        // Stands on the floor and spans x = 2 to 6, with its top at the step height.
        Block("Step", Vector3f(4, c.step / 2, c.z), Vector3f(4, c.step, 3));
        CharacterController* controller = Character("Climber", Vector3f(1, kRestY, c.z));
        uint32_t flags = 0;
        // Thirty moves of 0.1 lead from x = 1 to about 4, well onto the step. The small downward
        // part keeps the capsule on the ground, and flags keeps the result of the last move.
        for (int i = 0; i < 30; ++i)
            flags = controller->Move(Vector3f(0.1f, -0.05f, 0));
        const Vector3f p = NerraTest::TransformOf(controller->GetGameObject()).GetPosition();
        if (c.climbs)
            EXPECT_NEAR(p.y, kRestY + c.step, 0.02f);
        else
        {
            EXPECT_NEAR(p.y, kRestY, 0.01f);
            EXPECT_NEAR(p.x, 2 - 0.3f - 0.08f, 0.01f);
        }
        EXPECT_TRUE(flags & 4u) << "standing on something";
    }
}

TEST_P(BulletControllerEngineTest, ItWalksUpAGentleRampAndNotASteepOne)
{
    struct Case
    {
        float degrees;
        bool climbs;
        float z;
    };
    // The two angles lie on either side of the default slope limit of 45 degrees.
    for (const Case& c : { Case{ 40, true, -10 }, Case{ 50, false, 10 } })
    {
        SCOPED_TRACE(c.degrees);
        const float a = c.degrees * 3.14159265f / 180;
        // Places the box so that the lower end of its top face is at (2, 0). From there the centre
        // is half the length (3) up the slope and half the thickness (0.5) down along the face's
        // normal, so the ramp rises from the floor without a lip.
        Nerra::GameObject* ramp = Make("Ramp", Vector3f(2 + 3 * std::cos(a) + 0.5f * std::sin(a),
                                                   3 * std::sin(a) - 0.5f * std::cos(a), c.z));
        Transform& rampTransform = NerraTest::TransformOf(*ramp);
        rampTransform.SetRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), a));
        rampTransform.SetLocalScale(Vector3f(6, 1, 4));
        Add<BoxCollider>(*ramp);
        CharacterController* controller = Character("Walker", Vector3f(1, kRestY, c.z));
        // Forty moves ask for 4 units of travel, with a downward part that holds the capsule to
        // the surface. The height bound below is loose, as the climb depends on how the slope
        // shortens the moves.
        for (int i = 0; i < 40; ++i)
            controller->Move(Vector3f(0.1f, -0.1f, 0));
        const Vector3f p = NerraTest::TransformOf(controller->GetGameObject()).GetPosition();
        if (c.climbs)
            EXPECT_GT(p.y, kRestY + 1.5f);
        else
        {
            EXPECT_NEAR(p.y, kRestY, 0.05f);
            // The steep ramp begins at x = 2, so staying below that means it was stopped at the
            // foot.
            EXPECT_LT(p.x, 2.0f);
        }
    }
}

TEST_P(BulletControllerEngineTest, ALayerWhoseRowLeavesOutTheWallsLayerWalksThroughIt)
{
    BoxCollider* wall = Block("Wall", Vector3f(2.5f, 2, 0), Vector3f(1, 4, 4));
    wall->GetGameObject().SetLayer(8);
    std::vector<uint32_t> matrix(32, 0xFFFFFFFFu);
    // All bits but the wall's. Only the controller's own row is changed and row 8 still includes
    // layer 3, so the result shows that the mover's row decides.
    matrix[3] = ~(1u << 8);
    const_cast<std::vector<uint32_t>&>((*manager)->GetLayerCollisionMatrix()) = matrix;
    CharacterController* ghost = Character("Ghost", Vector3f(1, kRestY, 0));
    ghost->GetGameObject().SetLayer(3);
    ghost->Move(Vector3f(3, 0, 0));
    // The full 3 units from x = 1, straight through the wall between 2 and 3; the tight tolerance
    // rules out any slowing by contact.
    EXPECT_NEAR(NerraTest::TransformOf(ghost->GetGameObject()).GetPosition().x, 4, 1e-4f);
    // The counterpart on its default layer, whose row is full. It stands at z = 1, still in front
    // of the wall's span from -2 to 2, and stops at 1.62.
    CharacterController* solid = Character("Solid", Vector3f(1, kRestY, 1));
    solid->Move(Vector3f(3, 0, 0));
    EXPECT_NEAR(NerraTest::TransformOf(solid->GetGameObject()).GetPosition().x, 2 - 0.3f - 0.08f, 0.01f);
}

// The 2D world around Box2D 2.4.1: start-up and shut-down of the module, the restitution threshold, sleeping
// with the tunables, the per-step translation limit, sensor touches found within the step, and the sensor
// pairs of kinematic bodies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Player/Hooks/PlayerLoopHooks.h"
#include "Tests/Common/ObjectModelTestSupport.h"
#include "Tests/Common/SettingsTestSupport.h"
#include "box2d/b2_body.h"
#include "box2d/b2_circle_shape.h"
#include "box2d/b2_fixture.h"
#include "box2d/b2_polygon_shape.h"
#include "box2d/b2_world.h"

namespace
{
    // Many expected numbers below rest on this step length, for instance 0.5 s of rest being 25
    // steps, or a speed of 5 moving a body by 0.1 per step.
    constexpr float kStep = 0.02f;

    class Physics2DWorldTest : public ::testing::Test
    {
    protected:
        // The module has to run before its world and manager can be fetched. Gravity is switched
        // off last, so bodies move by the velocity a test gives them, and tests that need a fall
        // set their own gravity.
        void SetUp() override
        {
            NerraTest::EnsureObjectModel();
            InitializePhysics2D();
            settings = std::make_unique<ScopedSettings>();
            settings->Install();
            (*settings)->Reset();
            world = GetPhysics2DWorld();
            manager = GetPhysics2DManagerPtr();
            world->SetGravity(b2Vec2(0, 0));
        }
        // The scoped settings go first, while the module is still up. The tunables are global and
        // are put back to their defaults so that a threshold or limit from one test does not reach
        // the next.
        void TearDown() override
        {
            settings.reset();
            SetPhysics2DTunables(Physics2DTunables());
            CleanupPhysics2D();
        }

        using ScopedSettings = NerraTest::ScopedSettingsManager<Physics2DSettings, ManagerContext::kPhysics2DSettings>;

        // Writing a field through Settings() does not by itself change the tunables. The tests
        // that alter a setting call this afterwards, before the steps or fixtures that should use
        // it.
        void Publish() { (*settings)->PublishTunables(); }
        Physics2DSettings& Settings() { return **settings; }

        // The body comes straight from the world and has no fixture yet, so it collides with
        // nothing until Box() or Ball() gives it a shape. The world owns it.
        b2Body* Body(b2BodyType type, float x, float y, float vx = 0, float vy = 0)
        {
            b2BodyDef def;
            def.type = type;
            def.position.Set(x, y);
            def.linearVelocity.Set(vx, vy);
            return world->CreateBody(&def);
        }
        // Fixtures are made through the module's CreateFixture2D and not on the body directly, so
        // that the module's own work, such as running the body mass rule, takes place. The shape
        // may live on the stack because Box2D clones it.
        b2Fixture* Box(b2Body& body, float halfWidth, float halfHeight, bool sensor = false, float restitution = 0)
        {
            b2PolygonShape box;
            box.SetAsBox(halfWidth, halfHeight);
            b2FixtureDef def;
            def.shape = &box;
            def.density = 1;
            def.isSensor = sensor;
            def.restitution = restitution;
            return CreateFixture2D(body, def);
        }
        b2Fixture* Ball(b2Body& body, float radius, float restitution)
        {
            b2CircleShape circle;
            circle.m_radius = radius;
            b2FixtureDef def;
            def.shape = &circle;
            def.density = 1;
            def.restitution = restitution;
            return CreateFixture2D(body, def);
        }
        // One fixed step of the world; the listener's records as they stand before delivery.
        void Step() { manager->StepWorld(kStep, 8, 3); }
        // Gives -1 when the listener has no record of the pair, which the tests read as "not
        // touching and nothing left to report".
        int State(const b2Fixture* a, const b2Fixture* b) const
        {
            const CollisionListener2D::PairRecord* record = GetCollisionListener2D().FindPair(a, b);
            return record ? record->state : -1;
        }

        std::unique_ptr<ScopedSettings> settings;
        b2World* world = nullptr;
        Physics2DManager* manager = nullptr;
    };
}

TEST(Physics2DModule, StartUpPublishesTheManagerTheWorldTheGroundAndBothHooksAndShutDownTakesThemBack)
{
    NerraTest::EnsureObjectModel();
    // The hooks are global. They are saved, then cleared, so that a non-null hook after the
    // start-up can only have come from the start-up, and they are restored at the end.
    const PlayerLoopHooks saved = GetPlayerLoopHooks();
    GetPlayerLoopHooks().physics2DStep = nullptr;
    GetPlayerLoopHooks().physics2DInterpolate = nullptr;
    InitializePhysics2D();
    ASSERT_NE(GetPhysics2DManagerPtr(), nullptr);
    EXPECT_EQ(GetIPhysics2D(), GetPhysics2DManagerPtr());
    b2World* world = GetPhysics2DWorld();
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->GetGravity().x, 0);
    EXPECT_EQ(world->GetGravity().y, -9.81f);
    // The single body is the ground, as the comparison with the head of the body list confirms.
    EXPECT_EQ(world->GetBodyCount(), 1);
    b2Body* ground = GetPhysics2DGroundBody();
    ASSERT_EQ(ground, world->GetBodyList());
    EXPECT_EQ(ground->GetType(), b2_staticBody);
    EXPECT_EQ(ground->GetPosition().x, 0);
    EXPECT_EQ(ground->GetAngle(), 0);
    EXPECT_EQ(ground->GetUserData().pointer, 0u);
    EXPECT_TRUE(GetPhysics2DManagerPtr()->GetTransformMessagesEnabled());
    EXPECT_TRUE(GetPhysics2DManagerPtr()->GetRebuildInterpolationList());
    EXPECT_NE(GetPlayerLoopHooks().physics2DStep, nullptr);
    EXPECT_NE(GetPlayerLoopHooks().physics2DInterpolate, nullptr);

    // The hook steps the published module's world.
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(0, 10);
    b2Body* body = world->CreateBody(&def);
    b2CircleShape circle;
    circle.m_radius = 0.5f;
    body->CreateFixture(&circle, 1);
    // The hook takes no step length as an argument, so a time manager with default values is
    // installed, and the expected position below uses its fixed delta.
    NerraTest::ScopedSettingsManager<TimeManager, ManagerContext::kTimeManager> time;
    time->Reset();
    GetPlayerLoopHooks().physics2DStep();
    // Box2D updates the velocity first and then moves the body with the new velocity, so one step
    // from rest falls g * dt * dt and not half of that. With a dt of 0.02 that would be 0.003924.
    EXPECT_FLOAT_EQ(body->GetPosition().y, 10 - 9.81f * time->GetFixedDeltaTime() * time->GetFixedDeltaTime());

    CleanupPhysics2D();
    EXPECT_EQ(GetPhysics2DManagerPtr(), nullptr);
    EXPECT_EQ(GetIPhysics2D(), nullptr);
    EXPECT_EQ(GetPhysics2DWorld(), nullptr);
    EXPECT_EQ(GetPlayerLoopHooks().physics2DStep, nullptr);
    EXPECT_EQ(GetPlayerLoopHooks().physics2DInterpolate, nullptr);
    GetPlayerLoopHooks() = saved;
}

// The ball hits at a speed of 0.5, between the two thresholds of 0.1 and 1.0. The last two cases
// change the threshold after the fixtures exist, and the value in force at the impact has to win.
TEST_F(Physics2DWorldTest, TheVelocityThresholdDecidesWhetherASlowBallBouncesEvenOnALiveContact)
{
    struct Case
    {
        float atCreation;
        float atImpact;
        bool bounces;
    };
    const Case cases[] = {
        { 1.0f, 1.0f, false },
        { 0.1f, 0.1f, true },
        { 1.0f, 0.1f, true },  // the contact takes the threshold in pre-solve
        { 0.1f, 1.0f, false },
    };
    for (const Case& c : cases)
    {
        Settings().m_VelocityThreshold = c.atCreation;
        Publish();
        b2Body* ground = Body(b2_staticBody, 0, -0.5f);
        Box(*ground, 5, 0.5f);
        // The ball's underside starts 0.02 above the floor and comes down 0.01 per step, so 20
        // steps leave ample time for the impact and its aftermath.
        b2Body* ball = Body(b2_dynamicBody, 0, 0.52f, 0, -0.5f);
        // Box2D uses the larger restitution of the two fixtures, so the ball's 1.0 counts although
        // the floor has 0. A bounce therefore returns nearly the full 0.5.
        Ball(*ball, 0.5f, 1.0f);
        Settings().m_VelocityThreshold = c.atImpact;
        Publish();
        for (int i = 0; i < 20; ++i)
            Step();
        if (c.bounces)
            EXPECT_GT(ball->GetLinearVelocity().y, 0.4f) << c.atCreation << " " << c.atImpact;
        else
            EXPECT_NEAR(ball->GetLinearVelocity().y, 0, 0.01f) << c.atCreation << " " << c.atImpact;
        // Both bodies are removed so that the next case does not meet the leftovers of this one.
        world->DestroyBody(ball);
        world->DestroyBody(ground);
    }
}

TEST_F(Physics2DWorldTest, ABodyAtRestSleepsOnceItHasRestedForTheTimeToSleep)
{
    struct Case
    {
        float timeToSleep;
        float speed;
        bool sleepingAllowed;
        int asleepAfter; // 0: never within 60 steps
    };
    // 0.5 s at 0.02 s per step is 25 steps. For 0.1 s five steps fall just short in float
    // arithmetic, so the sixth is needed. The 0.009 case moves, but more slowly than the default
    // linear tolerance of 0.01, and so counts as rest.
    const Case cases[] = {
        { 0.5f, 0, true, 25 },
        { 0.1f, 0, true, 6 }, // five steps rest 0.099999994 s
        { 0.1f, 0.009f, true, 6 },
        { 0.1f, 0.02f, true, 0 }, // above the linear tolerance
        { 0.1f, 0, false, 0 },
    };
    for (const Case& c : cases)
    {
        Settings().m_TimeToSleep = c.timeToSleep;
        Publish();
        b2Body* body = Body(b2_dynamicBody, 0, 0, c.speed, 0);
        body->SetSleepingAllowed(c.sleepingAllowed);
        Ball(*body, 0.5f, 0);
        int asleep = 0;
        // The loop stops at the first step that ends with the body asleep. If none does, the
        // variable stays 0, which matches the "never" entries of the table.
        for (int i = 1; i <= 60 && asleep == 0; ++i)
        {
            Step();
            if (!body->IsAwake())
                asleep = i;
        }
        EXPECT_EQ(asleep, c.asleepAfter) << c.timeToSleep << " " << c.speed << " " << c.sleepingAllowed;
        world->DestroyBody(body);
    }
}

// Compares three histories against one formula, so a world that has stepped with nothing to move
// must not treat its first moving body differently from a new world.
TEST_F(Physics2DWorldTest, StepsOverStaticBodiesOnlyLeaveABallThatMovesLaterToFallAndLandAsInAFreshWorld)
{
    struct Case
    {
        const char* name;
        int idleSteps;
        bool madeStaticThenDynamic;
    };
    const Case cases[] = {
        { "fresh", 0, false },
        { "thirty steps over the static bodies", 30, false },
        { "a static ball turned dynamic after thirty steps", 30, true },
    };
    const float g = 10;
    world->SetGravity(b2Vec2(0, -g));
    b2Body* floor = Body(b2_staticBody, 0, -0.5f);
    Box(*floor, 5, 0.5f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        b2Body* ball = nullptr;
        // The static ball has to exist during the idle steps. In the other cases the ball is made
        // after them, at the same height.
        if (c.madeStaticThenDynamic)
        {
            ball = Body(b2_staticBody, 0, 5);
            Ball(*ball, 0.5f, 0);
        }
        for (int i = 0; i < c.idleSteps; ++i)
            Step();
        if (c.madeStaticThenDynamic)
            ball->SetType(b2_dynamicBody);
        else
        {
            ball = Body(b2_dynamicBody, 0, 5);
            Ball(*ball, 0.5f, 0);
        }
        for (int n = 1; n <= 40; ++n)
        {
            Step();
            // With the velocity updated before the position, step n moves the ball by n * g * dt *
            // dt, and the sum is n(n + 1)/2 of these. Here g * dt * dt is 0.004, so the height is
            // 4.996 after one step, 4.988 after two and 1.72 after forty.
            const float expected = 5 - g * kStep * kStep * float(n * (n + 1)) / 2;
            if (expected < 0.7f)
                break;
            ASSERT_NEAR(ball->GetPosition().y, expected, 1e-4f) << "step " << n;
        }
        for (int i = 0; i < 100; ++i)
            Step();
        // The floor's top is at 0, so a resting ball of radius 0.5 has its centre near 0.5. The
        // tolerance leaves room for the polygon's skin and the solver's small allowed overlap.
        EXPECT_NEAR(ball->GetPosition().y, 0.5f, 0.02f);
        EXPECT_NEAR(ball->GetLinearVelocity().y, 0.0f, 0.05f);
        world->DestroyBody(ball);
    }
}

TEST_F(Physics2DWorldTest, TouchingBodiesSleepTogether)
{
    Settings().m_TimeToSleep = 0.1f;
    Publish();
    // Both boxes are one unit wide and their centres are one unit apart, so their faces meet at x
    // = 0.5.
    b2Body* resting = Body(b2_dynamicBody, 0, 0);
    Box(*resting, 0.5f, 0.5f)->SetFriction(0);
    // Its neighbour slides along its face without friction: the resting body gets no push, but the two
    // touch, and the moving one keeps both awake.
    b2Body* sliding = Body(b2_dynamicBody, 1.0f, 0, 0, 0.3f);
    Box(*sliding, 0.5f, 0.5f)->SetFriction(0);
    // Ten steps are 0.2 s, twice the time to sleep, so a body judged alone would be asleep by now.
    // The neighbour has slid just 0.06 and still touches.
    for (int i = 0; i < 10; ++i)
        Step();
    // Under the tolerance on its own: only the island keeps it awake.
    ASSERT_LT(resting->GetLinearVelocity().Length(), 0.001f);
    EXPECT_TRUE(resting->IsAwake());
    EXPECT_TRUE(sliding->IsAwake());
    sliding->SetLinearVelocity(b2Vec2(0, 0));
    int asleep = 0;
    for (int i = 1; i <= 10 && asleep == 0; ++i)
    {
        Step();
        EXPECT_EQ(resting->IsAwake(), sliding->IsAwake()) << i;
        if (!resting->IsAwake())
            asleep = i;
    }
    // The rest that the first body had already gathered does not shorten the wait. The body that
    // has rested least decides for the pair, so counting starts when the slider stops: six steps,
    // as for a lone body with 0.1 s.
    EXPECT_EQ(asleep, 6);
}

// A speed of 200 asks for 4 units per step, more than any of the limits. The smaller of the
// setting and Box2D's own limit of 2 units applies, which is why a setting of 100 still gives 2.
TEST_F(Physics2DWorldTest, TheMaximumTranslationHoldsABodyToItsDistancePerStepUnderTheLibrarysOwn)
{
    struct Case
    {
        float maxTranslation;
        float perStep;
    };
    for (const Case& c : { Case{ 1, 1 }, Case{ 0.5f, 0.5f }, Case{ 100, 2 } })
    {
        Settings().m_MaxTranslationSpeed = c.maxTranslation;
        Publish();
        b2Body* body = Body(b2_dynamicBody, 0, 0, 200, 0);
        Ball(*body, 0.1f, 0);
        for (int i = 1; i <= 3; ++i)
        {
            Step();
            EXPECT_NEAR(body->GetPosition().x, c.perStep * float(i), 1e-4f) << c.maxTranslation << " step " << i;
        }
        world->DestroyBody(body);
    }
}

TEST_F(Physics2DWorldTest, ASensorTouchThatBeginsWithinTheStepIsReportedInThatStepAndOnlyOnce)
{
    b2Body* trigger = Body(b2_staticBody, 0, 0);
    b2Fixture* sensor = Box(*trigger, 0.5f, 0.5f, true);
    // One unit per step: the first step ends inside the sensor.
    b2Body* body = Body(b2_dynamicBody, -1.0f, 0, 50, 0);
    // The box reaches from -1.1 to -0.9 at the start, clear of the sensor's edge at -0.5, so the
    // touch can only arise from the movement of the first step.
    b2Fixture* box = Box(*body, 0.1f, 0.1f);
    Step();
    ASSERT_NEAR(body->GetPosition().x, 0, 1e-4f);
    EXPECT_EQ(State(box, sensor), CollisionListener2D::kStateEntered);
    // Delivering the records between steps matters: the entered state has to be handed over before
    // the next step can record the exit.
    GetCollisionListener2D().ReportContacts();
    Step(); // at x = 1: the world would only now see the begin, and the end waits for the next step
    ASSERT_NE(GetCollisionListener2D().FindPair(box, sensor), nullptr);
    EXPECT_EQ(State(box, sensor), CollisionListener2D::kStateExited);
    GetCollisionListener2D().ReportContacts();
    // The body is now well past the sensor. This step gives Box2D the chance to bring its own
    // delayed end of the touch, which must not create a new record.
    Step();
    EXPECT_EQ(GetCollisionListener2D().FindPair(box, sensor), nullptr) << "the world's own late reports are dropped";
    EXPECT_EQ(GetCollisionListener2D().GetPairCount(), 0u);
}

// Box2D makes contacts only when at least one of the two bodies is dynamic, so it never pairs the
// kinematic body with the static sensor. The module has to find that touch itself, and its timing
// must match that of the dynamic body.
TEST_F(Physics2DWorldTest, AKinematicAndADynamicBodyCrossingAStaticSensorBeginAndEndInTheSameSteps)
{
    b2Body* trigger = Body(b2_staticBody, 0, 0);
    b2Fixture* sensor = Box(*trigger, 0.5f, 5, true);
    // The two bodies travel at y = 2 and y = -2. Both heights lie within the sensor, and the boxes
    // are too far apart to touch each other.
    b2Body* kinematic = Body(b2_kinematicBody, -3, 2, 5, 0);
    b2Fixture* kinematicBox = Box(*kinematic, 0.25f, 0.25f);
    b2Body* dynamic = Body(b2_dynamicBody, -3, -2, 5, 0);
    b2Fixture* dynamicBox = Box(*dynamic, 0.25f, 0.25f);
    dynamic->SetSleepingAllowed(false);
    kinematic->SetSleepingAllowed(false);
    std::vector<std::string> kinematicEvents, dynamicEvents;
    // Other states, including -1 for no record, add nothing, so each list holds just the
    // transitions and their step numbers.
    auto note = [&](std::vector<std::string>& events, int state, int step) {
        if (state == CollisionListener2D::kStateEntered)
            events.push_back("begin " + std::to_string(step));
        if (state == CollisionListener2D::kStateExited)
            events.push_back("end " + std::to_string(step));
    };
    for (int i = 1; i <= 80; ++i)
    {
        Step();
        note(kinematicEvents, State(kinematicBox, sensor), i);
        note(dynamicEvents, State(dynamicBox, sensor), i);
        // This has to come after the states are noted, since the delivery moves the records on.
        // Without it an entered state would not be consumed between steps.
        GetCollisionListener2D().ReportContacts();
    }
    ASSERT_EQ(kinematicEvents.size(), 2u);
    EXPECT_EQ(kinematicEvents, dynamicEvents);
    // x = -3 + 0.1 n; the boxes (with their skins of 0.01) overlap while -0.77 < x < 0.77.
    EXPECT_EQ(kinematicEvents[0], "begin 23");
    // Step 22 ends at -0.8 and step 23 at -0.7, the first inside the limit of 0.77, which is 0.5 +
    // 0.25 + 2 * 0.01. Step 37 ends at 0.7 and step 38 at 0.8, the first outside.
    EXPECT_EQ(kinematicEvents[1], "end 38");
}

TEST_F(Physics2DWorldTest, DestroyingABodyEndsItsSensorTouchesAndTwoStaticBodiesNeverPair)
{
    b2Body* trigger = Body(b2_staticBody, 0, 0);
    b2Fixture* sensor = Box(*trigger, 1, 1, true);
    b2Body* kinematic = Body(b2_kinematicBody, 0, 0.5f);
    b2Fixture* kinematicBox = Box(*kinematic, 0.25f, 0.25f);
    b2Body* dynamic = Body(b2_dynamicBody, 0, -0.5f);
    b2Fixture* dynamicBox = Box(*dynamic, 0.25f, 0.25f);
    b2Body* otherStatic = Body(b2_staticBody, 0.5f, 0);
    b2Fixture* staticBox = Box(*otherStatic, 0.25f, 0.25f);
    Step();
    EXPECT_EQ(State(kinematicBox, sensor), CollisionListener2D::kStateEntered);
    EXPECT_EQ(State(dynamicBox, sensor), CollisionListener2D::kStateEntered);
    // The static box overlaps the sensor, yet neither body can move, so no record is made.
    EXPECT_EQ(State(staticBox, sensor), -1);
    GetCollisionListener2D().ReportContacts();
    world->DestroyBody(kinematic);
    world->DestroyBody(dynamic);
    // The record stays after the bodies are gone, so that the exit can still be delivered. From
    // here the fixture pointers serve just to look up a record and must not be dereferenced by the
    // test.
    EXPECT_EQ(State(kinematicBox, sensor), CollisionListener2D::kStateExited);
    EXPECT_EQ(State(dynamicBox, sensor), CollisionListener2D::kStateExited);
    GetCollisionListener2D().ReportContacts();
    Step();
    EXPECT_EQ(GetCollisionListener2D().GetPairCount(), 0u);

    // A fixture destroyed through the module ends its touch too.
    b2Body* second = Body(b2_kinematicBody, 0, 0);
    b2Fixture* secondBox = Box(*second, 0.25f, 0.25f);
    Step();
    EXPECT_EQ(State(secondBox, sensor), CollisionListener2D::kStateEntered);
    GetCollisionListener2D().ReportContacts();
    DestroyFixture2D(*secondBox);
    // No step runs between the destruction and this check. The record is kept until the next
    // report and is dropped by it, which takes the count from 1 to 0.
    EXPECT_EQ(GetCollisionListener2D().GetPairCount(), 1u);
    GetCollisionListener2D().ReportContacts();
    EXPECT_EQ(GetCollisionListener2D().GetPairCount(), 0u);
}

TEST_F(Physics2DWorldTest, TheMassRuleFollowsEveryChangeOfFixturesTypeAndFixedRotation)
{
    // The lambda captures nothing, so its counter has to be static. It is set to 0 by hand because
    // a static keeps its value if the test runs more than once in the same process.
    static int s_Calls;
    s_Calls = 0;
    SetBodyMassRule([](b2Body& body) {
        ++s_Calls;
        b2MassData data{ 5, b2Vec2(0, 0), 0 };
        body.SetMassData(&data);
    });
    b2Body* body = Body(b2_dynamicBody, 0, 0);
    b2Fixture* box = Box(*body, 0.5f, 0.5f);
    EXPECT_EQ(body->GetMass(), 5);
    // Box2D ignores SetMassData on a body that is not dynamic, so the mass of 5 can only be
    // checked again after the change back. The rule still runs for both changes.
    SetBodyType2D(*body, b2_kinematicBody);
    SetBodyType2D(*body, b2_dynamicBody);
    EXPECT_EQ(body->GetMass(), 5) << "Box2D's own reset would give 1";
    SetFixedRotation2D(*body, true);
    EXPECT_EQ(body->GetMass(), 5);
    DestroyFixture2D(*box);
    // The five calls are the creation of the fixture, the change to kinematic, the change back to
    // dynamic, the fixed rotation and the destruction of the fixture. Creating the bare body does
    // not count.
    EXPECT_EQ(s_Calls, 5);
    // The rule is not tied to this body, so it is removed before other tests create fixtures that
    // expect Box2D's own mass.
    SetBodyMassRule(nullptr);
}

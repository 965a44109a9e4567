// 2D physics in the started engine: the class start-up publishes the module and both player-loop hooks, and
// the player loop steps the world only while the world is playing.
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Player/Hooks/PlayerLoopHooks.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Tests/Runtime/Player/PlayerTestEngine.h"
#include "box2d/b2_body.h"
#include "box2d/b2_circle_shape.h"
#include "box2d/b2_world.h"

namespace
{
    // Real time for the tests' time manager, in seconds, read through the function below: it
    // stands still between frames until a test assigns a later value. SetUp puts it back to 0
    // because it outlives each test.
    double g_Now = 0.0;
    double FakeNow() { return g_Now; }

    class Physics2DStartTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            PlayerTest::EnsureEngine();
            g_Now = 0.0;
            // Set before the new time manager is made, so that a time read while it is made is
            // already the scripted 0.
            TimeManager::SetRealTimeFunction(&FakeNow);
            time = PlayerTest::ReplaceTimeManager();
        }
        void TearDown() override
        {
            SetIsWorldPlaying(true);
            // The world belongs to the engine and outlives the test, so a body made directly in it
            // has to be taken out by hand.
            if (body != nullptr)
                GetPhysics2DWorld()->DestroyBody(body);
            // The context lets go of the manager before it is deleted and so never holds a
            // dangling pointer.
            SetManagerInContext(ManagerContext::kTimeManager, nullptr);
            DeleteObject(time);
            TimeManager::SetRealTimeFunction(nullptr);
        }

        b2Body* FallingBall()
        {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.position.Set(0, 100);
            body = GetPhysics2DWorld()->CreateBody(&def);
            b2CircleShape circle;
            circle.m_radius = 0.5f;
            body->CreateFixture(&circle, 1);
            return body;
        }

        TimeManager* time = nullptr;
        b2Body* body = nullptr;
        NerraTest::TemporaryFolder m_Folder;
    };
}

TEST_F(Physics2DStartTest, EngineStartUpPublishesTheModuleItsWorldAndBothHooks)
{
    ASSERT_NE(GetPhysics2DManagerPtr(), nullptr);
    EXPECT_EQ(GetIPhysics2D(), GetPhysics2DManagerPtr());
    ASSERT_NE(GetPhysics2DWorld(), nullptr);
    ASSERT_NE(GetPhysics2DGroundBody(), nullptr);
    EXPECT_EQ(GetPhysics2DGroundBody()->GetType(), b2_staticBody);
    EXPECT_NE(GetPlayerLoopHooks().physics2DStep, nullptr);
    EXPECT_NE(GetPlayerLoopHooks().physics2DInterpolate, nullptr);
}

TEST_F(Physics2DStartTest, ThePlayerLoopStepsTheWorldOnlyWhilePlaying)
{
    b2Body* ball = FallingBall();
    PlayerLoop();
    // The baseline is read after the first frame, so a step taken at time 0 is already part of it.
    const b2Vec2 position = ball->GetPosition();
    const float speed = ball->GetLinearVelocity().y;
    g_Now = 0.05; // two fixed steps of 0.02
    SetIsWorldPlaying(false);
    PlayerLoop();
    EXPECT_EQ(ball->GetPosition().y, position.y);
    EXPECT_EQ(ball->GetLinearVelocity().y, speed);

    SetIsWorldPlaying(true);
    g_Now = 0.1;
    // Read after the pause, so only fixed time gained by the next frame counts.
    const double before = time->GetFixedTime();
    PlayerLoop();
    // Adding 0.5 before the cut rounds to the nearest step: an advance of 0.0399999 gives 1.99999
    // and still counts as 2. With no step at all the speed check would pass without proving
    // anything, hence the assertion below.
    const int steps = int((time->GetFixedTime() - before) / 0.02 + 0.5);
    ASSERT_GE(steps, 1);
    // Each step adds g·h to the speed.
    EXPECT_NEAR(ball->GetLinearVelocity().y, speed - 9.81f * 0.02f * float(steps), 1e-4f);
    EXPECT_LT(ball->GetPosition().y, position.y);
}

TEST_F(Physics2DStartTest, TheSampleDataHoldsThe2DSettingsInItsMainData)
{
    const std::string data = m_Folder.Join("Data");
    std::string output;
    ASSERT_TRUE(PlayerTest::WriteSampleDataWithTool(data, output)) << output;
    std::vector<PersistentManager::FileObject> objects;
    ASSERT_TRUE(GetPersistentManager().GetFileObjects(data + "/mainData", objects));
    int settings = 0;
    for (const PersistentManager::FileObject& object : objects)
        settings += object.classID == ClassID::Physics2DSettings;
    // Exactly one: neither missing nor written twice.
    EXPECT_EQ(settings, 1);
}

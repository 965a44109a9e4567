/*
 * Drives a TimeManager frame by frame from a hand-moved clock and checks the scaled, fixed and
 * unscaled times it reports. The fixture puts FakeClock in as the real-time source, so a test
 * moves time with Frame and then drains the fixed loop with FixedSteps. Settle comes first where a
 * test needs measured time, because the first two updates after a reset do not follow the clock.
 * The last test goes back to the player clock instead. The real-time function is static, so
 * TearDown has to clear it for whatever runs next.
 */
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Platform/PlayerClock.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"

#include <string>
#include <vector>
#include "Tests/Common/ObjectModelTestSupport.h"
#include "Tests/Common/TestSupport.h"

namespace
{
    // Lives outside the fixture because the manager is given a plain function, which has no object
    // to read the time from.
    double s_Now = 0.0;
    double FakeClock() { return s_Now; }

    class TimeManagerTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            NerraTest::EnsureObjectModel();
            // Starting at 100 rather than 0 makes a manager that reported the raw clock fail the
            // checks that expect a time of 0.
            s_Now = 100.0;
            // Installed before the manager is built, so that a reading taken during its
            // construction also comes from the fake clock.
            TimeManager::SetRealTimeFunction(&FakeClock);
            time = NerraTest::NewObject<TimeManager>(kMemManager);
        }
        void TearDown() override
        {
            DeleteObject(time);
            TimeManager::SetRealTimeFunction(nullptr);
        }

        // A frame that took `seconds` of real time.
        void Frame(double seconds)
        {
            s_Now += seconds;
            time->Update();
        }
        // Calls StepFixedTime until it returns false and returns how many steps ran. During a step
        // the delta time has to equal the fixed delta; the call that returns false also has to
        // leave fixed-step mode.
        int FixedSteps()
        {
            int steps = 0;
            while (time->StepFixedTime())
            {
                EXPECT_TRUE(time->IsUsingFixedTimeStep());
                EXPECT_FLOAT_EQ(time->GetDeltaTime(), time->GetFixedDeltaTime());
                ++steps;
                // Keeps a loop that never catches up from hanging the run. It gives up at step
                // 1001, and the check after the loop then fails because the manager is still in a
                // fixed step.
                if (steps > 1000)
                    break;
            }
            EXPECT_FALSE(time->IsUsingFixedTimeStep());
            return steps;
        }
        // Past the reset frame and the bridging frame.
        void Settle()
        {
            // Both updates are followed by their fixed steps, so no step is still owed when the
            // test's own frame begins. With the default settings the second update adds 0.02 to
            // the game time, so tests compare against a time read after this.
            Frame(0.0);
            FixedSteps();
            Frame(0.0);
            FixedSteps();
        }

        TimeManager* time = nullptr;
    };
}

TEST_F(TimeManagerTest, TheFirstFramesAfterAResetDoNotMeasureRealTime)
{
    // Five real seconds pass, yet the reset frame leaves the time at 0. It still counts as a
    // frame.
    Frame(5.0);
    EXPECT_EQ(time->GetCurTime(), 0.0);
    EXPECT_EQ(time->GetFrameCount(), 1);
    // The first fixed step after a reset runs at the fixed time 0.
    ASSERT_TRUE(time->StepFixedTime());
    EXPECT_EQ(time->GetFixedTime(), 0.0);
    // The next fixed time would be 0.02, which lies past the current time of 0, so no second step
    // is due.
    EXPECT_FALSE(time->StepFixedTime());

    // The second frame ignores its five seconds too and adds 0.02, exactly one fixed step, so
    // fixed time and current time meet again.
    Frame(5.0);
    EXPECT_FLOAT_EQ(float(time->GetCurTime()), 0.02f);
    EXPECT_EQ(FixedSteps(), 1);
    EXPECT_FLOAT_EQ(float(time->GetFixedTime()), 0.02f);
}

TEST_F(TimeManagerTest, ALongFrameIsClampedAndTheFixedLoopCatchesUpInSixteenOrSeventeenSteps)
{
    Settle();
    const double before = time->GetCurTime();
    Frame(2.0);
    // The two real seconds are cut to the default maximum step.
    EXPECT_FLOAT_EQ(float(time->GetCurTime() - before), 0.33333334f);
    EXPECT_FLOAT_EQ(time->GetDeltaTime(), 0.33333334f);
    const int steps = FixedSteps();
    // 0.33333334 / 0.02 is about 16.67, so 16 or 17 steps fit, depending on the remainder carried
    // into the frame.
    EXPECT_TRUE(steps == 16 || steps == 17) << steps;
    // Together these two checks say that the loop stopped at the last step not past the current
    // time. From 0.02, sixteen steps reach 0.34, while the current time is about 0.353 and the
    // next step would be 0.36.
    EXPECT_LE(time->GetFixedTime(), time->GetCurTime());
    EXPECT_GT(time->GetFixedTime() + time->GetFixedDeltaTime(), time->GetCurTime());
    // Unscaled time keeps the real figure.
    EXPECT_NEAR(time->GetUnscaledDeltaTime(), 2.0, 1e-9);
}

TEST_F(TimeManagerTest, FrameAdvanceFollowsRealTimeScaleAndCaptureRate)
{
    struct Case
    {
        float scale;
        int captureRate;
        double realSeconds;
        float expectedAdvance;
    };
    // The limit applies to real seconds, before the scale: 0.25 at scale 2 passes whole and gives
    // 0.5, while 1.0 is cut to 0.33333334 and then doubled. At a capture rate of 30 the unscaled
    // frame is 1/30 whether 0 or 3 real seconds went by.
    const Case cases[] = {
        { 1.0f, 0, 0.05, 0.05f },
        { 0.5f, 0, 0.05, 0.025f },
        { 2.0f, 0, 0.25, 0.5f },          // within the maximum step before scaling
        { 2.0f, 0, 1.0, 0.6666667f },     // clamped, then scaled
        { 1.0f, 0, 0.0, 0.00001f },       // never a zero step
        { 0.0f, 0, 0.05, 0.0f },
        { 1.0f, 30, 3.0, 1.0f / 30.0f },  // real time is ignored
        { 2.0f, 30, 0.0, 2.0f / 30.0f },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " capture " << c.captureRate << " real " << c.realSeconds);
        // The rows share one manager, so each starts from a reset and gets past the unmeasured
        // frames before its own. Only the difference from `before` is checked, which drops
        // whatever Settle added.
        time->ResetTime();
        time->SetTimeScale(c.scale);
        Settle();
        time->SetCaptureFramerate(c.captureRate);
        const double before = time->GetCurTime();
        Frame(c.realSeconds);
        // The tolerance is a tenth of the smallest non-zero expectation, 0.00001, so a step of 0
        // in that row still fails.
        EXPECT_NEAR(time->GetCurTime() - before, c.expectedAdvance, 1e-6);
    }
}

// A capture rate steps the unscaled clock by one frame as well, at any time scale and whatever real time did;
// once the rate is cleared the unscaled clock goes on from where it stood by the real time since.
TEST_F(TimeManagerTest, ACaptureRateStepsTheUnscaledClockAndItGoesOnSmoothlyAfterwards)
{
    const struct
    {
        float scale;
        double realSeconds;
    } cases[] = { { 1.0f, 0.5 }, { 0.0f, 0.001 }, { 3.0f, 0.0 } };
    // The real frame lengths are longer than, shorter than and equal to nothing beside the 1/30
    // step, so following the real clock would show in every row.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " real " << c.realSeconds);
        time->ResetTime();
        time->SetTimeScale(c.scale);
        Settle();
        Frame(0.05);
        time->SetCaptureFramerate(30);
        const double start = time->GetRealtime();
        for (int i = 1; i <= 3; ++i)
        {
            Frame(c.realSeconds);
            EXPECT_NEAR(time->GetUnscaledDeltaTime(), 1.0 / 30.0, 1e-6) << "frame " << i;
            // Measured from `start`, so an error that builds up over the frames shows as well. In
            // the first row three frames give 0.1 although 1.5 real seconds passed.
            EXPECT_NEAR(time->GetRealtime() - start, i / 30.0, 1e-6) << "frame " << i;
            EXPECT_NEAR(time->GetDeltaTime(), c.scale / 30.0f, 1e-6) << "frame " << i;
        }
        time->SetCaptureFramerate(0);
        const double captured = time->GetRealtime();
        // The gap that opened during capture, 1.4 seconds in the first row, must not appear here:
        // the clock moves on by this frame's 0.04 alone.
        Frame(0.04);
        EXPECT_NEAR(time->GetUnscaledDeltaTime(), 0.04, 1e-6);
        EXPECT_NEAR(time->GetRealtime() - captured, 0.04, 1e-6);
    }
}

TEST_F(TimeManagerTest, TimeScaleZeroRunsOnlyTheFirstFixedStep)
{
    time->SetTimeScale(0.0f);
    Frame(0.5);
    // This is the step at fixed time 0 that follows a reset. The time then stays at 0, so the
    // later frames owe none.
    EXPECT_EQ(FixedSteps(), 1);
    for (int i = 0; i < 3; ++i)
    {
        Frame(0.5);
        EXPECT_EQ(FixedSteps(), 0);
    }
    EXPECT_EQ(time->GetCurTime(), 0.0);
    EXPECT_GT(time->GetRealtime(), 0.0);
}

TEST_F(TimeManagerTest, PauseAndLevelLoadBridgeTheTimeThatPassed)
{
    Settle();
    Frame(0.1);
    const double beforePause = time->GetCurTime();
    time->SetPause();
    // The 30 seconds spent paused are replaced by a single 0.02 step. The next frame is measured
    // again, which gives 0.02 + 0.1 = 0.12.
    Frame(30.0);
    EXPECT_NEAR(time->GetCurTime() - beforePause, 0.02, 1e-6);
    Frame(0.1);
    EXPECT_NEAR(time->GetCurTime() - beforePause, 0.12, 1e-6);

    time->DidFinishLoadingLevel();
    const double loaded = time->GetCurTime();
    EXPECT_NEAR(time->GetTimeSinceLevelLoad(), 0.0, 1e-9);
    // After a level load the first frame adds nothing and the second adds 0.02, the same pattern
    // as after a reset.
    Frame(10.0);
    EXPECT_EQ(time->GetCurTime(), loaded);
    Frame(10.0);
    EXPECT_NEAR(time->GetTimeSinceLevelLoad(), 0.02, 1e-6);
}

TEST_F(TimeManagerTest, TimeScaleOutsideTheRangeIsRefused)
{
    NerraTest::LogCapture log;
    // The upper bound itself is accepted without a log entry. A refused value keeps the previous
    // scale and logs one error.
    time->SetTimeScale(100.0f);
    EXPECT_EQ(time->GetTimeScale(), 100.0f);
    EXPECT_EQ(log.Count(), 0u);
    for (float bad : { 100.5f, -0.1f })
    {
        time->SetTimeScale(bad);
        EXPECT_EQ(time->GetTimeScale(), 100.0f);
    }
    EXPECT_EQ(log.Count(LogType_Error), 2u);
    EXPECT_TRUE(log.HasError("Time.timeScale is out of range. Needs to be between 0 and 100."));
}

TEST_F(TimeManagerTest, ConsistencyClampsTheFixedStepAndRaisesTheMaximum)
{
    struct Case
    {
        float fixed, maximum, expectedFixed, expectedMaximum;
    };
    // The fixed step is held between 0.0001 and 10, and the maximum is then raised to at least
    // that result. So 20 with a maximum of 0.5 ends as 10 and 10: the comparison uses the clamped
    // step.
    const Case cases[] = {
        { 0.0f, 0.00001f, 0.0001f, 0.0001f },
        { 20.0f, 0.5f, 10.0f, 10.0f },
        { 0.02f, 0.33333334f, 0.02f, 0.33333334f },
        { 0.5f, 0.1f, 0.5f, 0.5f },
    };
    for (const Case& c : cases)
    {
        time->SetFixedDeltaTime(c.fixed);
        time->SetMaximumDeltaTime(c.maximum);
        time->CheckConsistency();
        EXPECT_EQ(time->GetFixedDeltaTime(), c.expectedFixed);
        EXPECT_EQ(time->GetMaximumDeltaTime(), c.expectedMaximum);
    }
}

TEST_F(TimeManagerTest, SmoothedDeltaStartsAtTheDeltaAndTheInverseGuardsTinySteps)
{
    time->SetTime(0.1);
    EXPECT_FLOAT_EQ(time->GetSmoothDeltaTime(), 0.1f);
    EXPECT_FLOAT_EQ(time->GetActiveTime().inverseDeltaTime, 10.0f);
    // The delta is now 0.2, and the smoothed value has moved only part of the way there from 0.1.
    time->SetTime(0.3);
    EXPECT_GT(time->GetSmoothDeltaTime(), 0.1f);
    EXPECT_LT(time->GetSmoothDeltaTime(), 0.2f);
    // For a step this small the inverse is 1 instead of 1,000,000.
    EXPECT_EQ(CalcInvDeltaTime(0.000001f), 1.0f);
    EXPECT_FLOAT_EQ(CalcInvDeltaTime(0.5f), 2.0f);
}

TEST_F(TimeManagerTest, StoredStepsAndScaleRoundTrip)
{
    time->SetFixedDeltaTime(0.05f);
    time->SetMaximumDeltaTime(0.25f);
    time->SetTimeScale(0.5f);
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    WriteObjectToBuffer(*time, buffer);
    TimeManager* copy = NerraTest::NewObject<TimeManager>(kMemManager);
    ReadObjectFromBuffer(*copy, buffer);
    // The stored values already lie within the limits, so the consistency pass must leave them
    // exactly as written.
    copy->CheckConsistency();
    copy->AwakeAfterLoad(0);
    EXPECT_EQ(copy->GetFixedDeltaTime(), 0.05f);
    EXPECT_EQ(copy->GetMaximumDeltaTime(), 0.25f);
    EXPECT_EQ(copy->GetTimeScale(), 0.5f);

    TypeTree tree;
    GenerateTypeTree(*copy, tree);
    std::vector<std::string> names;
    for (const TypeTree& child : tree.children)
        names.push_back(std::string(child.fieldName.c_str()) + ":" + child.typeName.c_str());
    EXPECT_EQ(names, (std::vector<std::string>{ "Fixed Timestep:float", "Maximum Allowed Timestep:float",
        "m_TimeScale:float" }));
    for (const TypeTree& child : tree.children)
        EXPECT_NE(child.metaFlags & 0x800u, 0u);
    DeleteObject(copy);
}

// Without a clock of its own the manager reads the player clock: stepped, real time since start-up is the
// frames' steps and the unscaled clock keeps to it.
TEST_F(TimeManagerTest, TheDefaultRealTimeIsThePlayerClock)
{
    TimeManager::SetRealTimeFunction(nullptr);
    // A step of 0.04 equals one frame at the capture rate of 25, so ten frames bring both clocks
    // to 0.4.
    Nerra::SetPlayerClockStep(0.04);
    time->ResetTime();
    time->SetCaptureFramerate(25);
    EXPECT_EQ(time->GetRealtimeSinceStartup(), 0.0);
    for (int frame = 0; frame < 10; ++frame)
    {
        // The clock moves before the update, so that Update reads this frame's time and not the
        // last one's.
        Nerra::AdvancePlayerClock();
        time->Update();
    }
    EXPECT_NEAR(time->GetRealtimeSinceStartup(), 0.4, 1e-9);
    EXPECT_NEAR(time->GetRealtime(), 0.4, 1e-6);
    // The step is not part of the fixture, so it has to be put back here.
    Nerra::SetPlayerClockStep(0);
}

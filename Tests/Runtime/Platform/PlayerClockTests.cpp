#include "Runtime/Platform/Platform.h"
#include "Runtime/Platform/PlayerClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

using namespace Nerra;

namespace
{
    class PlayerClockTest : public ::testing::Test
    {
    protected:
        void TearDown() override { SetPlayerClockStep(0); }
    };
}

// Stepped, the clock stands still between frames, whatever real time passes, and each frame adds the step.
TEST_F(PlayerClockTest, ASteppedClockMovesOnlyByItsFrames)
{
    SetPlayerClockStep(0.25);
    EXPECT_EQ(GetPlayerClockStep(), 0.25);
    const double start = GetPlayerClockSeconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(GetPlayerClockSeconds(), start);
    for (int frame = 0; frame < 3; ++frame)
        AdvancePlayerClock();
    EXPECT_DOUBLE_EQ(GetPlayerClockSeconds(), start + 0.75);
    // A reader on another thread sees the same reading.
    double seen = -1;
    std::thread([&seen] { seen = GetPlayerClockSeconds(); }).join();
    EXPECT_EQ(seen, GetPlayerClockSeconds());
}

// Switching either way goes on from the reading it stands at: no jump back to the platform's clock or ahead.
TEST_F(PlayerClockTest, SwitchingKeepsTheReadingContinuous)
{
    const double before = GetPlayerClockSeconds();
    SetPlayerClockStep(10.0);
    const double stepped = GetPlayerClockSeconds();
    EXPECT_GE(stepped, before);
    for (int frame = 0; frame < 5; ++frame)
        AdvancePlayerClock();
    const double ahead = GetPlayerClockSeconds();
    EXPECT_DOUBLE_EQ(ahead, stepped + 50.0);

    const double realBefore = GetTimeSinceStartup();
    SetPlayerClockStep(0);
    const double back = GetPlayerClockSeconds();
    const double realAfter = GetTimeSinceStartup();
    EXPECT_GE(back, ahead);
    EXPECT_LE(back, ahead + (realAfter - realBefore));
    // Real again: it follows the platform's clock, and a frame does not step it.
    AdvancePlayerClock();
    const double later = GetPlayerClockSeconds();
    EXPECT_GE(later, back);
    EXPECT_LE(later, ahead + (GetTimeSinceStartup() - realBefore));
}

// A step that is no number above 0 leaves the clock on real time.
TEST_F(PlayerClockTest, AStepThatIsNoPositiveNumberMeansRealTime)
{
    const double cases[] = { 0.0, -0.5, std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<double>::infinity() };
    for (double step : cases)
    {
        SetPlayerClockStep(0.5);
        SetPlayerClockStep(step);
        EXPECT_EQ(GetPlayerClockStep(), 0.0) << step;
        const double realBefore = GetTimeSinceStartup();
        const double first = GetPlayerClockSeconds();
        AdvancePlayerClock();
        const double second = GetPlayerClockSeconds();
        EXPECT_GE(second, first) << step;
        EXPECT_LE(second - first, GetTimeSinceStartup() - realBefore) << step;
    }
}

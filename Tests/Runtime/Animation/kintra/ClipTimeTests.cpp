/*
 * Runs ComputeClipTime over a table of inputs and compares all three results: the returned time,
 * the normalized time and the cycle.
 */
#include "Runtime/Animation/kintra/ClipTime.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kintra::animation;

TEST(ClipTimeTest, NormalizedTimeMapsOntoTheClipRange)
{
    struct Case
    {
        const char* name;
        float t, start, stop, offset;
        bool loop, reverse;
        float time, normalized, cycle;
    };
    // Looping at 1.25 over the range 2 to 4 gives cycle 1 and fraction 0.25, so the time is 2 +
    // 0.25 * 2 = 2.5; reversed, the fraction is 0.75 and the time 3.5. Negative times split toward
    // zero: -2.5 gives cycle -2 and fraction -0.5, not -3 and 0.5.
    const Case cases[] = {
        {"clamped at the end", 1.7f, 2.0f, 4.0f, 0.0f, false, false, 4.0f, 1.0f, 1.0f},
        {"clamped at the start", -0.3f, 2.0f, 4.0f, 0.0f, false, false, 2.0f, 0.0f, -0.0f},
        {"clamped, reversed", 1.7f, 2.0f, 4.0f, 0.0f, false, true, 2.0f, 0.0f, 1.0f},
        {"looping", 1.25f, 2.0f, 4.0f, 0.0f, true, false, 2.5f, 0.25f, 1.0f},
        {"looping, reversed", 1.25f, 2.0f, 4.0f, 0.0f, true, true, 3.5f, 0.75f, 1.0f},
        {"offset ignored without looping", 0.4f, 0.0f, 1.0f, 0.5f, false, false, 0.4f, 0.4f, 0.0f},
        {"offset taken when looping", 0.4f, 0.0f, 1.0f, 0.75f, true, false, 0.15f, 0.15f, 1.0f},
        {"negative fraction keeps its sign", -0.25f, 2.0f, 4.0f, 0.0f, true, false, 1.5f, -0.25f, -0.0f},
        {"offset makes it negative", 0.25f, 0.0f, 2.0f, -0.5f, true, false, -0.5f, -0.25f, -0.0f},
        {"several cycles back", -2.5f, 0.0f, 1.0f, 0.0f, true, false, -0.5f, -0.5f, -2.0f},
        {"start equals stop", 0.6f, 3.0f, 3.0f, 0.0f, true, true, 3.0f, 0.4f, 0.0f},
        {"start equals stop, clamped", 7.0f, 3.0f, 3.0f, 0.0f, false, false, 3.0f, 1.0f, 7.0f},
    };
    for (const Case& c : cases)
    {
        // No case expects 99, so a result left unwritten fails.
        float normalized = 99.0f;
        float cycle = 99.0f;
        const float time = ComputeClipTime(c.t, c.start, c.stop, c.offset, c.loop, c.reverse, normalized, cycle);
        EXPECT_FLOAT_EQ(time, c.time) << c.name;
        EXPECT_FLOAT_EQ(normalized, c.normalized) << c.name;
        EXPECT_EQ(cycle, c.cycle) << c.name;
        // EXPECT_EQ takes -0.0 and 0.0 as equal, so the sign needs its own comparison.
        EXPECT_EQ(std::signbit(cycle), std::signbit(c.cycle)) << c.name;
    }
}

/*
 * Checks which points a rectangle contains: its minimum edges count as inside, its maximum edges
 * and NaN coordinates do not.
 */
#include "Runtime/Math/Rect.h"

#include <gtest/gtest.h>

#include <limits>

TEST(Bounds, RectContainsIsHalfOpen)
{
    // Spans x 10 to 15 and y 20 to 24.
    Rectf r(10, 20, 5, 4);
    const struct
    {
        float x, y;
        bool inside;
    } kCases[] = {
        { 10, 20, true }, { 14.99f, 23.99f, true }, { 15, 22, false }, { 12, 24, false }, { 9.99f, 22, false },
        { std::numeric_limits<float>::quiet_NaN(), 22, false }, { 12, std::numeric_limits<float>::quiet_NaN(), false },
    };
    for (const auto& c : kCases)
        EXPECT_EQ(r.Contains(c.x, c.y), c.inside) << c.x << " " << c.y;
}

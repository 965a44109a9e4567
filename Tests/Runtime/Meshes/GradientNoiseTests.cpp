#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Meshes/GradientNoise.h"

TEST(GradientNoise, ZeroAtEveryLatticePoint)
{
    const float kCoordinates[] = { 0, 1, 2, 17, 255, 256, 257, 1000, 65536, 16777216 };
    for (float x : kCoordinates)
        for (float y : kCoordinates)
        {
            EXPECT_EQ(GradientNoise2D(x, y), 0.0f) << x << ", " << y;
            EXPECT_EQ(GradientNoise2D(-x, y), 0.0f) << -x << ", " << y;
        }
}

TEST(GradientNoise, HandWorkedValues)
{
    // Each input has offsets and fades that floats hold exactly, so the results are exact.
    const struct
    {
        float x, y, want;
    } kCases[] = {
        // X = Y = 0: A = p[0] = 151, B = p[1] = 160; corner hashes 36, 86, 108, 128 (k = 4, 6, 12, 0).
        // Gradients 0.5, -0.5, 0 and -1 at fades 0.5: lerps 0 and -0.5, then -0.25.
        { 0.5f, 0.5f, -0.25f },
        // X = 1, Y = 3: A = 163, B = 140; hashes 137, 180, 117, 133 (k = 9, 4, 5, 5); gradients -0.5,
        // -0.75, -0.25, 0.75; u = fade(0.25) = 0.103515625, v = 0.5: -1377 / 4096.
        { 1.25f, 3.5f, -1377.0f / 4096.0f },
        // 300 folds to X = 44, Y = 2: A = 119, B = 37; hashes 92, 21, 44, 34 (k = 12, 5, 12, 2);
        // gradients 1, 0.25, 0, 0.5; u = fade(0.75) = 0.896484375, v = fade(0.25): 356643 / 1048576.
        { 300.75f, 2.25f, 356643.0f / 1048576.0f },
    };
    for (const auto& c : kCases)
        EXPECT_EQ(GradientNoise2D(c.x, c.y), c.want) << c.x << ", " << c.y;
}

TEST(GradientNoise, FoldsNegativeInputsAndRepeatsEvery256)
{
    const float kSamples[][2] = { { 0.5f, 0.5f }, { 1.25f, 3.5f }, { 12.375f, 0.0625f }, { 100.8125f, 7.5f },
        { 3.1f, 9.7f }, { 0.001f, 254.999f } };
    for (const auto& s : kSamples)
    {
        const float x = s[0], y = s[1];
        const float value = GradientNoise2D(x, y);
        EXPECT_EQ(GradientNoise2D(-x, y), value) << x << ", " << y;
        EXPECT_EQ(GradientNoise2D(x, -y), value) << x << ", " << y;
        EXPECT_EQ(GradientNoise2D(-x, -y), value) << x << ", " << y;
        EXPECT_GE(value, -1.0f);
        EXPECT_LE(value, 1.0f);
    }
    // Offsets that stay exact when 256 or 512 is added.
    const float kDyadic[][2] = { { 0.5f, 0.5f }, { 1.25f, 3.5f }, { 12.375f, 0.0625f }, { 100.8125f, 7.5f },
        { 255.75f, 128.25f } };
    for (const auto& s : kDyadic)
    {
        const float x = s[0], y = s[1];
        const float value = GradientNoise2D(x, y);
        EXPECT_EQ(GradientNoise2D(x + 256.0f, y), value) << x << ", " << y;
        EXPECT_EQ(GradientNoise2D(x, y + 256.0f), value) << x << ", " << y;
        EXPECT_EQ(GradientNoise2D(x + 512.0f, y + 256.0f), value) << x << ", " << y;
    }
    // The noise is not flat between the lattice points.
    EXPECT_NE(GradientNoise2D(0.5f, 0.5f), GradientNoise2D(1.5f, 0.5f));
}

TEST(GradientNoise, NonFiniteInputGivesNaN)
{
    EXPECT_TRUE(std::isnan(GradientNoise2D(std::nanf(""), 1.5f)));
    EXPECT_TRUE(std::isnan(GradientNoise2D(0.5f, INFINITY)));
}

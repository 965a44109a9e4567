/*
 * Pins the script random generator to exact numbers, so that a change to its seeding, its step or
 * the way draws become values is noticed. A seed fills a state of four words, each raw draw
 * advances that state, and the float, range and sphere calls are built on such draws. Tests
 * therefore seed again before each value they check.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "Runtime/Math/ScriptRandom.h"

namespace
{
    ScriptRandom Seeded(uint32_t seed)
    {
        ScriptRandom random;
        random.Seed(seed);
        return random;
    }
}

TEST(ScriptRandom, SeedingFillsTheFourWordsInTurn)
{
    const ScriptRandom random = Seeded(0);
    EXPECT_EQ(0u, random.x);
    EXPECT_EQ(1u, random.y);
    // Each word is the one before times 1812433253 plus 1: 0 gives 1, and 1 gives 1812433254.
    EXPECT_EQ(1812433254u, random.z);
    EXPECT_EQ(1900727103u, random.w); // 1812433253 * 1812433254 + 1 mod 2^32
}

TEST(ScriptRandom, FirstDrawsMatchTheGoldenTable)
{
    // Worked out once by hand from the seeding and xorshift steps.
    struct Case
    {
        uint32_t seed;
        uint32_t raw;
        uint32_t floatBits;
    };
    // The float is the low 23 bits of the raw draw over 8388607: for seed 0 they are 4900118,
    // which gives 0.58414.
    const Case cases[] = {
        { 0, 1900725526u, 0x3f158a2du },    // 0.584139645
        { 1, 3690984874u, 0x3f7feb56u },    // 0.999684691
        { 12345, 692788716u, 0x3f163bd9u }, // 0.586850703
    };
    for (const Case& c : cases)
    {
        // Drawing changes the state, so the raw and the float check each start from a fresh
        // generator.
        ScriptRandom raw = Seeded(c.seed);
        EXPECT_EQ(c.raw, raw.Draw()) << "seed " << c.seed;
        ScriptRandom drawn = Seeded(c.seed);
        EXPECT_EQ(c.floatBits, std::bit_cast<uint32_t>(drawn.DrawFloat())) << "seed " << c.seed;
    }
}

TEST(ScriptRandom, TheFloatDrawReachesBothEnds)
{
    // With x = 0 the draw is w ^ (w >> 19): 0x7FFFF0 gives 0x7FFFFF in the low 23 bits.
    ScriptRandom top = { 0, 0, 0, 0x7FFFF0u };
    EXPECT_EQ(1.0f, top.DrawFloat());
    ScriptRandom bottom = { 0, 0, 0, 0 };
    EXPECT_EQ(0.0f, bottom.DrawFloat());
}

TEST(ScriptRandom, GoldenRangesAndSpheresAfterASeed)
{
    ScriptRandom random = Seeded(12345);
    // The draw, 0.58685, weights the minimum: 0.58685 × -3 + 0.41315 × 5 is about 0.3052.
    EXPECT_FLOAT_EQ(0.305194378f, random.Range(-3.0f, 5.0f));
    random = Seeded(12345);
    // The raw draw 692788716 leaves 6 modulo 10: 10 + 6 here, and 20 - 6 with the bounds swapped.
    EXPECT_EQ(16, random.RangeInt(10, 20));
    random = Seeded(12345);
    EXPECT_EQ(14, random.RangeInt(20, 10));
    random = Seeded(12345);
    EXPECT_EQ(-1454694932, random.RangeInt(INT32_MIN, INT32_MAX));

    random = Seeded(12345);
    const Vector3f on = random.OnUnitSphere();
    EXPECT_NEAR(0.795117378f, on.x, 1e-6f);
    EXPECT_NEAR(0.581047535f, on.y, 1e-6f);
    EXPECT_NEAR(-0.173701406f, on.z, 1e-6f);
    random = Seeded(12345);
    const Vector3f inside = random.InsideUnitSphere();
    EXPECT_NEAR(0.644479215f, inside.x, 1e-6f);
    EXPECT_NEAR(0.470965743f, inside.y, 1e-6f);
    EXPECT_NEAR(-0.140792981f, inside.z, 1e-6f);
}

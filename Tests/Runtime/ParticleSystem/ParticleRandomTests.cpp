/*
 * Checks the particle random generator against fixed numbers and a second implementation, and the
 * choice of matrices between a module's space and the simulation's. HandXorshift supplies expected
 * draws; it and the generator under test must start from the same seed and be stepped in pace,
 * since each draw changes the state. The matrix test runs the four combinations of world and local
 * space through both lookup functions and compares the results with SameMatrix.
 */
#include "Runtime/ParticleSystem/ParticleRandom.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // xorshift128 written out again, so the shared generator is checked against the bare recurrence.
    struct HandXorshift
    {
        uint32_t x, y, z, w;
        // Each word is derived from the one before. Seed 0 gives 0, 1, 1812433254 and 1900727103,
        // so the added 1 keeps the state from being all zero, where the recurrence would stay at
        // 0.
        explicit HandXorshift(uint32_t s)
        {
            x = s;
            y = 1812433253u * x + 1u;
            z = 1812433253u * y + 1u;
            w = 1812433253u * z + 1u;
        }
        uint32_t Next()
        {
            // t needs the old x, so it is computed before the words move down.
            uint32_t t = x ^ (x << 11);
            x = y;
            y = z;
            z = w;
            w = w ^ (w >> 19) ^ t ^ (t >> 8);
            return w;
        }
    };

    bool SameMatrix(const Matrix4x4f& a, const Matrix4x4f& b, float tolerance = 1e-6f)
    {
        for (int i = 0; i < 16; ++i)
        {
            if (std::fabs(a[i] - b[i]) > tolerance)
                return false;
        }
        return true;
    }
}

TEST(ParticleRandom, SeedZeroAndFirstFloats)
{
    ParticleRandom random;
    random.Seed(0);
    EXPECT_EQ(random.x, 0u);
    EXPECT_EQ(random.y, 1u);
    EXPECT_EQ(random.z, 1812433254u);
    EXPECT_EQ(random.w, 1900727103u);
    EXPECT_NEAR(Random01(0), 0.58414f, 1e-5f);
    EXPECT_NEAR(Random01(1), 0.99968f, 1e-5f);
}

TEST(ParticleRandom, FirstFiveOutputsOfSeed12345)
{
    // Worked out by hand from the seeding and step rules (all modulo 2^32).
    const uint32_t expected[5] = { 692788716u, 3673367756u, 558115199u, 1391799970u, 589364589u };
    ParticleRandom random;
    random.Seed(12345u);
    EXPECT_EQ(random.y, 2003863422u);
    HandXorshift hand(12345u);
    for (int i = 0; i < 5; ++i)
    {
        const uint32_t drawn = random.Draw();
        EXPECT_EQ(drawn, expected[i]) << i;
        EXPECT_EQ(drawn, hand.Next()) << i;
    }
}

TEST(ParticleRandom, Random01IsTheFirstDrawsLow23BitsOver8388607)
{
    // The seeds include both ends of the 32-bit range.
    for (uint32_t seed : { 0u, 1u, 7u, 12345u, 0xFFFFFFFFu })
    {
        HandXorshift hand(seed);
        const uint32_t w = hand.Next();
        // The mask equals the divisor, so the result runs from 0 to 1 with both ends included.
        EXPECT_EQ(Random01(seed), float(w & 0x7FFFFFu) * (1.0f / 8388607.0f)) << seed;
    }
}

TEST(ParticleRandom, ModuleToSimulationMatrices)
{
    Matrix4x4f localToWorld;
    localToWorld.SetIdentity();
    localToWorld.Get(0, 3) = 2.0f;
    localToWorld.Get(1, 3) = -3.0f;
    // 90 degrees about z.
    localToWorld.Get(0, 0) = 0.0f;
    localToWorld.Get(0, 1) = -1.0f;
    localToWorld.Get(1, 0) = 1.0f;
    localToWorld.Get(1, 1) = 0.0f;
    Matrix4x4f inverse;
    ASSERT_TRUE(localToWorld.InvertAffine(inverse));

    struct Case
    {
        bool systemInWorld, moduleInWorld, converts;
        const Matrix4x4f* toSimulation;
        const Matrix4x4f* toModule;
    };
    const Matrix4x4f identity = Matrix4x4f::Identity();
    // Equal flags need no conversion and give the identity. Otherwise one direction takes
    // localToWorld and the other its inverse, swapped when the system is the local one.
    const Case cases[] = {
        { true, true, false, &identity, &identity },
        { false, false, false, &identity, &identity },
        { true, false, true, &localToWorld, &inverse },
        { false, true, true, &inverse, &localToWorld },
    };
    for (const Case& c : cases)
    {
        Matrix4x4f one, toSimulation, toModule;
        EXPECT_EQ(GetModuleToSimulationMatrix(c.systemInWorld, c.moduleInWorld, localToWorld, one), c.converts);
        EXPECT_TRUE(SameMatrix(one, *c.toSimulation));
        EXPECT_EQ(GetModuleSimulationMatrices(c.systemInWorld, c.moduleInWorld, localToWorld, toSimulation, toModule), c.converts);
        EXPECT_TRUE(SameMatrix(toSimulation, *c.toSimulation));
        EXPECT_TRUE(SameMatrix(toModule, *c.toModule));
    }
}

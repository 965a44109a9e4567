/*
 * Produces the scripts' random numbers from one shared xorshift state. The float, range and sphere
 * functions all go through Draw, so each call that draws shifts what later callers get, and the
 * same seed with the same calls repeats the sequence.
 */
#include "Runtime/Math/ScriptRandom.h"

#include <bit>
#include <cmath>
#include <ctime>

namespace
{
    constexpr uint32_t kSeedFactor = 1812433253u;
    constexpr float kInverseMantissa = std::bit_cast<float>(0x34000001u);
    constexpr float kTwoPi = 6.2831855f;
    constexpr float kOneThird = 0.33333334f;

    ScriptRandom MakeSeeded(uint32_t seed)
    {
        ScriptRandom random;
        random.Seed(seed);
        return random;
    }

    ScriptRandom s_Random = MakeSeeded(uint32_t(std::time(nullptr)));
}

void ScriptRandom::Seed(uint32_t seed)
{
    x = seed;
    // The + 1 keeps the state from being all zero, where xorshift would stick: seed 0 gives y = 1.
    y = x * kSeedFactor + 1u;
    z = y * kSeedFactor + 1u;
    w = z * kSeedFactor + 1u;
}

uint32_t ScriptRandom::Draw()
{
    const uint32_t t = x ^ (x << 11);
    x = y;
    y = z;
    z = w;
    w = w ^ (w >> 19) ^ t ^ (t >> 8);
    return w;
}

float ScriptRandom::DrawFloat()
{
    return float(Draw() & 0x7FFFFFu) * kInverseMantissa;
}

float ScriptRandom::Range(float min, float max)
{
    const float f = DrawFloat();
    // A draw of 0 gives max and 1 gives min; Range(2, 10) with f = 0.25 gives 8.
    return f * min + (1.0f - f) * max;
}

int ScriptRandom::RangeInt(int min, int max)
{
    // Unsigned differences hold spans too wide for int. (-5, 5) gives -5 to 4, and (5, 2) gives 5
    // down to 3.
    const uint32_t low = uint32_t(min);
    const uint32_t high = uint32_t(max);
    if (min < max)
        return int(low + Draw() % (high - low));
    if (min > max)
        return int(low - Draw() % (low - high));
    return min;
}

Vector3f ScriptRandom::OnUnitSphere()
{
    const float f1 = DrawFloat();
    const float f2 = DrawFloat();
    // Uniform z gives uniform area on a sphere.
    const float z = 1.0f - 2.0f * f1;
    const float angle = kTwoPi * (1.0f - f2);
    const float r = std::sqrt(1.0f - z * z);
    return Vector3f(r * std::cos(angle), r * std::sin(angle), z);
}

Vector3f ScriptRandom::InsideUnitSphere()
{
    const Vector3f point = OnUnitSphere();
    // Volume grows with the cube of the radius, so the cube root spreads points evenly: 0.125
    // gives 0.5.
    const float radius = std::pow(DrawFloat(), kOneThird);
    return Vector3f(point.x * radius, point.y * radius, point.z * radius);
}

ScriptRandom& GetScriptRandom()
{
    return s_Random;
}

// NerraEngine.Random: the generator and the one state every script shares.

#include "Runtime/ScriptBindings/RandomBindings.h"

#include <bit>
#include <cmath>
#include <ctime>

#include "Runtime/ScriptBindings/BindingSupport.h"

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
    return f * min + (1.0f - f) * max;
}

int ScriptRandom::RangeInt(int min, int max)
{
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
    const float z = 1.0f - 2.0f * f1;
    const float angle = kTwoPi * (1.0f - f2);
    const float r = std::sqrt(1.0f - z * z);
    return Vector3f(r * std::cos(angle), r * std::sin(angle), z);
}

Vector3f ScriptRandom::InsideUnitSphere()
{
    const Vector3f point = OnUnitSphere();
    const float radius = std::pow(DrawFloat(), kOneThird);
    return Vector3f(point.x * radius, point.y * radius, point.z * radius);
}

ScriptRandom& GetScriptRandom()
{
    return s_Random;
}

namespace
{
    void Random_set_seed(int seed)
    {
        s_Random.Seed(uint32_t(seed));
    }

    float Random_Range(float min, float max)
    {
        return s_Random.Range(min, max);
    }

    int Random_RandomRangeInt(int min, int max)
    {
        return s_Random.RangeInt(min, max);
    }

    float Random_get_value()
    {
        return s_Random.DrawFloat();
    }

    void Random_INTERNAL_get_insideUnitSphere(Vector3f* value)
    {
        *value = s_Random.InsideUnitSphere();
    }

    void Random_INTERNAL_get_onUnitSphere(Vector3f* value)
    {
        *value = s_Random.OnUnitSphere();
    }

    const InternalCallEntry kCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.Random::set_seed", Random_set_seed),
        NERRA_INTERNAL_CALL("NerraEngine.Random::Range", Random_Range),
        NERRA_INTERNAL_CALL("NerraEngine.Random::RandomRangeInt", Random_RandomRangeInt),
        NERRA_INTERNAL_CALL("NerraEngine.Random::get_value", Random_get_value),
        NERRA_INTERNAL_CALL("NerraEngine.Random::INTERNAL_get_insideUnitSphere", Random_INTERNAL_get_insideUnitSphere),
        NERRA_INTERNAL_CALL("NerraEngine.Random::INTERNAL_get_onUnitSphere", Random_INTERNAL_get_onUnitSphere),
    };
}

NERRA_INTERNAL_CALL_TABLE(kRandomBindings, kCalls);

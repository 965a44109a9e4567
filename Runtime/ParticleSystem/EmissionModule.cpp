/*
 * Turns a rate and a list of bursts into a whole number of particles for one step.
 * GetEmissionCount works out the fractional amount due, Accumulate splits it into whole particles
 * and a carried remainder, and CountBursts adds the bursts that fall in the step. EmissionState is
 * passed by value but holds references, so the carry reaches the caller's state.
 */
#include "Runtime/ParticleSystem/EmissionModule.h"

#include <algorithm>
#include <cmath>

namespace
{
    const float kMinIntervalAmount = 0.0001f;
    // The end of a burst window is exclusive; this keeps a burst set exactly at the duration from
    // being missed.
    const float kWrappedBurstSlack = 0.0001f;
    // The largest float below 2^32: a total from data beyond it saturates instead of overflowing.
    const float kMaxCount = 4294967040.0f;
}

void EmissionModule::Validate()
{
    rate.scalar = std::max(0.0f, rate.scalar);
    rate.BuildPolynomials();
    const int used = std::min<int>(burstCount, kMaxBursts);
    for (int i = 0; i < used; ++i)
        burstTimes[i] = std::max(0.0f, burstTimes[i]);
}

float EmissionModule::Rate(float t) const
{
    // The upper curve or constant, never below 0.
    return std::max(0.0f, rate.Evaluate(t, 1.0f));
}

uint32_t EmissionModule::Accumulate(EmissionState state, float amount, uint32_t& rateCount) const
{
    // The share of the step between two rate particles: an amount of 4 gives 0.25.
    state.emissionInterval = amount >= kMinIntervalAmount ? 1.0f / amount : 1.0f;
    const float total = amount + state.emissionAccumulator;
    uint32_t count;
    if (!(total > 0.0f))
        count = 0;  // also a NaN
    else if (total >= kMaxCount)
        count = uint32_t(kMaxCount);
    else
        count = uint32_t(total);
    // An amount of 2.3 on a carry of 0.4 emits 2 and leaves 0.7.
    state.emissionAccumulator = total - float(count);
    // A NaN, negative or saturated total leaves no usable fraction, so the carry restarts at 0.
    if (!(state.emissionAccumulator >= 0.0f) || state.emissionAccumulator >= 1.0f)
        state.emissionAccumulator = 0.0f;
    rateCount = count;
    return count;
}

uint32_t EmissionModule::GetEmissionCount(EmissionState state, uint32_t& rateCount, const Vector3f& emitterVelocity,
    float from, float to, float dt, float duration) const
{
    if (type == kDistance)
    {
        const float amount = Magnitude(emitterVelocity) * Rate(to / duration) * dt;
        return Accumulate(state, amount, rateCount);
    }
    const float a = std::max(0.0f, to);
    const float b = std::max(0.0f, from);
    const bool wrapped = a < b;
    // With a duration of 5, a step from 4.8 to 0.1 takes 0.1 s at the new cycle's rate and 0.2 s
    // at the rate of the cycle's end.
    const float first = wrapped ? a * Rate(a / duration) : 0.0f;
    const float end = wrapped ? duration : a;
    const float amount = first + (end - b) * Rate(end / duration);
    uint32_t count = Accumulate(state, amount, rateCount);
    if (wrapped)
    {
        count += CountBursts(0.0f, a);
        count += CountBursts(b, duration + kWrappedBurstSlack);
    }
    else
    {
        count += CountBursts(b, a);
    }
    return count;
}

uint32_t EmissionModule::CountBursts(float from, float to) const
{
    uint32_t count = 0;
    const int used = std::min<int>(burstCount, kMaxBursts);
    for (int i = 0; i < used; ++i)
    {
        if (from <= burstTimes[i] && burstTimes[i] < to)
            count += burstCounts[i];
    }
    return count;
}

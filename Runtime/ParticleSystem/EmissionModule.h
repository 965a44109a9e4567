#pragma once
// How many particles a system emits over an interval: at a rate per second of system time (or per unit
// of emitter travel) plus up to four bursts at fixed times of the cycle. Fractions carry over between
// intervals in the runtime state, which also keeps the spacing of the rate particles.

#include <cstdint>

#include "Runtime/Math/Vector3.h"
#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/ParticleSystemCommon.h"

// The part of the runtime state the emission count moves.
struct EmissionState
{
    float& emissionInterval;
    float& emissionAccumulator;
};

class EmissionModule : public ParticleSystemModule
{
public:
    enum { kMaxBursts = 4 };
    enum Type { kTime = 0, kDistance = 1 };

    int32_t type = kTime;
    MinMaxCurve rate;
    float burstTimes[kMaxBursts] = { 0.0f, 0.0f, 0.0f, 0.0f };
    uint16_t burstCounts[kMaxBursts] = { 30, 30, 30, 30 };
    uint8_t burstCount = 0;

    EmissionModule() : ParticleSystemModule(true) {}

    // New particles over (from, to] of a cycle of duration seconds (from > to when the cycle wrapped);
    // rateCount gets the rate particles among them, which come first.
    uint32_t GetEmissionCount(EmissionState state, uint32_t& rateCount, const Vector3f& emitterVelocity, float from,
        float to, float dt, float duration) const;
    // The counts of the bursts in use with from <= time < to.
    uint32_t CountBursts(float from, float to) const;

    void Validate();

    static const char* GetTypeString() { return "EmissionModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kCountNames[kMaxBursts] = { "cnt0", "cnt1", "cnt2", "cnt3" };
        static const char* const kTimeNames[kMaxBursts] = { "time0", "time1", "time2", "time3" };
        TransferEnabled(transfer);
        transfer.Transfer(type, "m_Type");
        transfer.Transfer(rate, "rate");
        for (int i = 0; i < kMaxBursts; ++i)
            transfer.Transfer(burstCounts[i], kCountNames[i]);
        for (int i = 0; i < kMaxBursts; ++i)
            transfer.Transfer(burstTimes[i], kTimeNames[i]);
        transfer.Transfer(burstCount, "m_BurstCount");
        transfer.Align();
        // The count indexes four slots: a larger stored value uses them all.
        if constexpr (TransferFunction::IsReading())
        {
            if (burstCount > kMaxBursts)
                burstCount = kMaxBursts;
        }
    }

private:
    float Rate(float t) const;
    uint32_t Accumulate(EmissionState state, float amount, uint32_t& rateCount) const;
};

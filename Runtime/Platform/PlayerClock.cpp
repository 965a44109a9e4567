/*
 * Serves one clock reading from either real time less an offset or a stored value that moves only
 * when advanced. A step of 0 selects real time, so the step doubles as the mode switch, and it is
 * written after the value its mode reads.
 */
#include "Runtime/Platform/PlayerClock.h"

#include "Runtime/Platform/Platform.h"

#include <atomic>
#include <cmath>
#include <mutex>

namespace Nerra
{
    namespace
    {
        // Writers hold the lock; readers of any thread go through the atomics alone.
        std::mutex s_Lock;
        std::atomic<double> s_Step{ 0.0 };
        std::atomic<double> s_Stepped{ 0.0 };
        // Real time minus the reading when the clock last returned to real time.
        std::atomic<double> s_RealOffset{ 0.0 };
    }

    double GetPlayerClockSeconds()
    {
        if (s_Step.load(std::memory_order_acquire) > 0.0)
            return s_Stepped.load(std::memory_order_acquire);
        return GetTimeSinceStartup() - s_RealOffset.load(std::memory_order_acquire);
    }

    void SetPlayerClockStep(double step)
    {
        // The negated comparison also catches NaN, which fails every ordering test; infinity needs
        // the second check.
        if (!(step > 0.0) || !std::isfinite(step))
            step = 0.0;
        // Taken in the old mode: at real time 40 and reading 12.5, leaving stepping stores offset
        // 27.5, and 40 - 27.5 continues at 12.5.
        const double now = GetPlayerClockSeconds();
        std::lock_guard<std::mutex> hold(s_Lock);
        const bool wasStepped = s_Step.load(std::memory_order_relaxed) > 0.0;
        if (step > 0.0 && !wasStepped)
            s_Stepped.store(now, std::memory_order_release);
        else if (step == 0.0 && wasStepped)
            s_RealOffset.store(GetTimeSinceStartup() - now, std::memory_order_release);
        // Stored last, so a reader that acquires the new step also sees the value stored above.
        s_Step.store(step, std::memory_order_release);
    }

    double GetPlayerClockStep()
    {
        return s_Step.load(std::memory_order_acquire);
    }

    void AdvancePlayerClock()
    {
        std::lock_guard<std::mutex> hold(s_Lock);
        const double step = s_Step.load(std::memory_order_relaxed);
        if (step > 0.0)
            s_Stepped.store(s_Stepped.load(std::memory_order_relaxed) + step, std::memory_order_release);
    }
}

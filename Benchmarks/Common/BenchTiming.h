#pragma once
// Wall-clock timing shared by the benchmarks that measure a baseline in the same run.

#include <chrono>

namespace NerraBench
{
    using Clock = std::chrono::steady_clock;

    inline double Seconds(Clock::time_point from, Clock::time_point to)
    {
        return std::chrono::duration<double>(to - from).count();
    }

    inline double Seconds(Clock::time_point since)
    {
        return Seconds(since, Clock::now());
    }
}

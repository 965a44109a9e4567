#include "Runtime/Serialize/LoadTiming.h"

#include <time.h>

namespace
{
    struct TimeBase
    {
        uint32_t numer;
        uint32_t denom;
    };

    // The monotonic clock counts nanoseconds: one tick is one nanosecond.
    TimeBase QueryTimeBase()
    {
        return {1, 1};
    }
}

uint64_t GetAbsoluteTimeTicks()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec) * 1000000000ull + uint64_t(now.tv_nsec);
}

uint64_t TicksToNanoseconds(uint64_t ticks)
{
    // Fetched once, on the first call.
    static const TimeBase timeBase = QueryTimeBase();
    return (ticks * timeBase.numer) / timeBase.denom;
}

#pragma once
// Absolute-time ticks of the monotonic clock and their conversion to nanoseconds (load and unload timing).

#include <cstdint>

// The current absolute time in ticks.
uint64_t GetAbsoluteTimeTicks();
// (ticks * numer) / denom in unsigned 64-bit arithmetic; the time base is fetched on the first call.
uint64_t TicksToNanoseconds(uint64_t ticks);

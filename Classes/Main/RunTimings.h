#pragma once
// The player's --timings: the start-up's phases as they pass (each the time since the process started) and, at
// the end, each frame's process CPU and wall time summed up (min, median, 95th percentile, max).
#include <cstdio>
#include <string>
#include <vector>

namespace Nerra
{
    // The nearest-rank percentile (0 < percent <= 100) of the values, which it sorts; 0 for none.
    double NearestRankPercentile(std::vector<double>& values, double percent);

    class RunTimings
    {
    public:
        // The clock readings of now, in microseconds: the process's CPU time, a steady wall clock.
        static long long CpuMicroseconds();
        static long long WallMicroseconds();
        // Wall microseconds from the process's start (the system's record of it) to now; -1 where it cannot
        // be read.
        static long long SinceProcessStart();

        explicit RunTimings(std::FILE* out, int expectedFrames = 0);

        // A start-up phase passed now: prints "Timings: <phase>: <ms> ms since the process started".
        void Phase(const char* phase);
        // A frame begins (the one before it has ended); the first call only starts the count.
        void FrameBegins();
        // "Timings: <n> frames: CPU ms min .. median .. p95 .. max ..; wall ms ..." over the frames ended.
        void PrintFrameSummary();

        size_t FramesMeasured() const { return m_CpuMs.size(); }

    private:
        std::FILE* m_Out;
        long long m_LastCpu = -1, m_LastWall = -1;
        std::vector<double> m_CpuMs, m_WallMs;
    };
}

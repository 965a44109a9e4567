/*
 * Measures a run's time in two ways: how long start-up has taken since the process started, and
 * how much CPU and wall time passes between frame starts. FrameBegins turns successive clock
 * readings into one sample per ended frame, and PrintFrameSummary reduces the samples to
 * percentiles. Phase needs no earlier call, since it takes the start from the system's record.
 */
#include "Classes/Main/RunTimings.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace Nerra
{
    // The rank is percent of the count, rounded up and held within 1 and the count. With 10
    // values, 50 gives rank 5 (the lower middle value), 95 gives 9.5 and so rank 10, and 0 is
    // raised to rank 1, the minimum.
    double NearestRankPercentile(std::vector<double>& values, double percent)
    {
        if (values.empty())
            return 0.0;
        std::sort(values.begin(), values.end());
        const double rank = std::ceil(percent / 100.0 * double(values.size()));
        const size_t index = size_t(std::clamp(rank, 1.0, double(values.size()))) - 1;
        return values[index];
    }

    long long RunTimings::CpuMicroseconds()
    {
        timespec now {};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return (long long)now.tv_sec * 1000000 + now.tv_nsec / 1000;
    }

    long long RunTimings::WallMicroseconds()
    {
        timespec now {};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return (long long)now.tv_sec * 1000000 + now.tv_nsec / 1000;
    }

    long long RunTimings::SinceProcessStart()
    {
        // The 22nd field of /proc/self/stat: the start in clock ticks after the boot, which CLOCK_BOOTTIME
        // counts from; the command name (the 2nd, in parentheses) may hold blanks.
        std::ifstream stat("/proc/self/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        // Searches from the end because the command name may itself hold a closing parenthesis. An
        // unreadable file leaves the text empty and ends in -1 here.
        const size_t close = text.rfind(')');
        if (close == std::string::npos)
            return -1;
        std::istringstream fields(text.substr(close + 1));
        std::string field;
        unsigned long long startTicks = 0;
        // The first field after the name is the 3rd, so counting starts there.
        for (int index = 3; index <= 22 && (fields >> field); ++index)
        {
            if (index == 22)
                startTicks = std::strtoull(field.c_str(), nullptr, 10);
        }
        const long ticksPerSecond = sysconf(_SC_CLK_TCK);
        if (startTicks == 0 || ticksPerSecond <= 0)
            return -1;
        timespec now {};
        clock_gettime(CLOCK_BOOTTIME, &now);
        const long long nowMicroseconds = (long long)now.tv_sec * 1000000 + now.tv_nsec / 1000;
        const long long startMicroseconds = (long long)(startTicks * 1000000ULL / (unsigned long long)ticksPerSecond);
        // Held at 0 so that a negative difference cannot be taken for the -1 that reports failure.
        return std::max(0LL, nowMicroseconds - startMicroseconds);
    }

    RunTimings::RunTimings(std::FILE* out, int expectedFrames)
        : m_Out(out)
    {
        // Room for the frames of the run, so that the count allocates nothing while they run.
        m_CpuMs.reserve(size_t(std::max(expectedFrames, 0)) + 1);
        m_WallMs.reserve(size_t(std::max(expectedFrames, 0)) + 1);
    }

    void RunTimings::Phase(const char* phase)
    {
        const long long since = SinceProcessStart();
        if (since < 0)
            std::fprintf(m_Out, "Timings: %s: the process's start cannot be read\n", phase);
        else
            std::fprintf(m_Out, "Timings: %s: %.1f ms since the process started\n", phase, double(since) / 1000.0);
        std::fflush(m_Out);
    }

    void RunTimings::FrameBegins()
    {
        // The initial -1 marks that no frame has begun, so n calls leave n - 1 samples. Wall
        // readings of 1000 and 17700 give 16.7 ms.
        const long long cpu = CpuMicroseconds(), wall = WallMicroseconds();
        if (m_LastCpu >= 0)
        {
            m_CpuMs.push_back(double(cpu - m_LastCpu) / 1000.0);
            m_WallMs.push_back(double(wall - m_LastWall) / 1000.0);
        }
        m_LastCpu = cpu;
        m_LastWall = wall;
    }

    void RunTimings::PrintFrameSummary()
    {
        const auto summary = [](std::vector<double>& values) {
            char text[160];
            std::snprintf(text, sizeof text, "min %.2f median %.2f p95 %.2f max %.2f",
                NearestRankPercentile(values, 0.0), NearestRankPercentile(values, 50.0),
                NearestRankPercentile(values, 95.0), NearestRankPercentile(values, 100.0));
            return std::string(text);
        };
        // Copies, because the percentile sorts in place and the members stay in frame order.
        std::vector<double> cpu = m_CpuMs, wall = m_WallMs;
        std::fprintf(m_Out, "Timings: %zu frames: CPU ms %s; wall ms %s\n", cpu.size(), summary(cpu).c_str(),
            summary(wall).c_str());
        std::fflush(m_Out);
    }
}

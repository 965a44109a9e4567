#pragma once
// Timing shared by the benchmarks that measure a baseline in the same run.

#include <chrono>
#include <cstdint>
#include <ctime>
#include <string>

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

    // CPU time of the calling thread.
    inline double ThreadCpuNanoseconds()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) * 1e9 + double(now.tv_nsec);
    }

    // CPU time of the whole process (its driver's threads too).
    inline double ProcessCpuNanoseconds()
    {
        timespec now{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return double(now.tv_sec) * 1e9 + double(now.tv_nsec);
    }

    // Nanoseconds per call over batches of the given size, the best of five rounds.
    template<class Call>
    double BestBatchNanoseconds(int batch, Call call)
    {
        double best = 0;
        for (int round = 0; round < 5; ++round)
        {
            const auto start = Clock::now();
            for (int i = 0; i < batch; ++i)
                call();
            const double ns = Seconds(start) * 1e9 / batch;
            if (round == 0 || ns < best)
                best = ns;
        }
        return best;
    }

    // Wall clock and the thread's CPU time since it was made. On a shared machine the wall clock also
    // counts the time the thread waited for a core; the CPU time does not.
    struct Stopwatch
    {
        Clock::time_point wall = Clock::now();
        double cpu = ThreadCpuNanoseconds();

        double WallNanoseconds() const { return Seconds(wall) * 1e9; }
        double CpuNanoseconds() const { return ThreadCpuNanoseconds() - cpu; }
    };

    // Runs ours and the baseline in alternate blocks of calls, so that neither gains from running later
    // (warmer caches, a settled clock) and the clock reads are spread over many calls; reports the thread
    // CPU time of both per unit ("ns_per_<unit>", "baseline_ns_per_<unit>") and the baseline over ours.
    template<class State, class Ours, class Baseline>
    void CompareInBlocks(State& state, int block, double unitsPerCall, const char* unit, const char* ratio,
        Ours ours, Baseline baseline)
    {
        double oursNs = 0.0, baselineNs = 0.0;
        for (auto _ : state)
        {
            Stopwatch first;
            for (int i = 0; i < block; ++i)
                ours();
            oursNs += first.CpuNanoseconds();
            Stopwatch second;
            for (int i = 0; i < block; ++i)
                baseline();
            baselineNs += second.CpuNanoseconds();
        }
        const double units = double(state.iterations()) * block * unitsPerCall;
        state.counters[std::string("ns_per_") + unit] = oursNs / units;
        state.counters[std::string("baseline_ns_per_") + unit] = baselineNs / units;
        state.counters[ratio] = oursNs > 0 ? baselineNs / oursNs : 0;
        state.SetItemsProcessed(int64_t(units));
    }
}

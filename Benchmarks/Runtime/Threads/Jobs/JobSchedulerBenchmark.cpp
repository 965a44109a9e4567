// Job throughput against the same work run serially on one core.
#include "Runtime/Platform/Platform.h"
#include "Runtime/Threads/Jobs/JobScheduler.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>
#include <vector>
#include "Benchmarks/Common/BenchTiming.h"

namespace
{
    using NerraBench::Seconds;
    // One job's input. Crunch only reads it, so the same array serves repeated passes and both the
    // parallel and the serial runs.
    struct Work
    {
        uint32_t seed;
        // Steps of the loop in Crunch, which set how long a job lasts.
        int rounds;
    };

    // Pure arithmetic on one number, with no shared data, so jobs can run in any order. Each round
    // needs the result of the one before, which keeps the loop serial. Seed 0 with one round gives
    // 1013904223, and zero rounds return the seed.
    intptr_t Crunch(void* data)
    {
        const Work* work = static_cast<const Work*>(data);
        uint32_t x = work->seed;
        for (int i = 0; i < work->rounds; ++i)
            x = (x * 1664525u + 1013904223u) ^ (x >> 7);
        return (intptr_t)x;
    }

    // Every work item as a job of one group, waited for.
    void RunAsGroup(JobScheduler& scheduler, std::vector<Work>& work, std::vector<intptr_t>& results)
    {
        const int jobCount = int(work.size());
        // The group is created for exactly the number of jobs added below.
        JobGroupID group = scheduler.CreateGroup(jobCount);
        // Job i has an input and a result slot of its own, so jobs don't contend for a value. Both
        // vectors must keep their storage until WaitGroup returns, as the jobs hold pointers into
        // them.
        for (int i = 0; i < jobCount; ++i)
            scheduler.AddJob(group, &Crunch, &work[i], &results[i]);
        scheduler.WaitGroup(group);
        benchmark::DoNotOptimize(results.data());
    }

    // Times the same 10000 jobs three ways, for the same number of iterations: through the
    // scheduler, in a plain loop, and over freshly started threads.
    void BM_JobGroupThroughput(benchmark::State& state)
    {
        const int jobCount = 10000;
        const int rounds = (int)state.range(0);
        CreateJobScheduler();
        JobScheduler* scheduler = GetJobScheduler();
        std::vector<Work> work(jobCount);
        for (int i = 0; i < jobCount; ++i)
            work[i] = Work{(uint32_t)i, rounds};
        std::vector<intptr_t> results(jobCount);

        auto start = std::chrono::steady_clock::now();
        for (auto _ : state)
        {
            RunAsGroup(*scheduler, work, results);
        }
        double ours = Seconds(start, std::chrono::steady_clock::now());

        // The iteration count is settled once the loop above has ended, so the serial run can
        // repeat it exactly.
        start = std::chrono::steady_clock::now();
        for (benchmark::IterationCount n = 0; n < state.iterations(); ++n)
        {
            for (int i = 0; i < jobCount; ++i)
                results[i] = Crunch(&work[i]);
            benchmark::DoNotOptimize(results.data());
        }
        double serial = Seconds(start, std::chrono::steady_clock::now());

        // What the machine gives at this moment: the same work split evenly over plain threads.
        start = std::chrono::steady_clock::now();
        for (benchmark::IterationCount n = 0; n < state.iterations(); ++n)
        {
            // One thread more than the scheduler has workers. The calling thread merely starts and
            // joins them.
            int threads = scheduler->GetWorkerCount() + 1;
            std::vector<std::thread> pool;
            // Thread t takes every threads-th item from t on: of 4 threads, thread 1 does items 1,
            // 5, 9 and so on. All items have equal rounds, so shares differ by one item at most. t
            // is captured by value because the loop goes on changing it.
            for (int t = 0; t < threads; ++t)
                pool.emplace_back([&, t] {
                    for (int i = t; i < jobCount; i += threads)
                        results[i] = Crunch(&work[i]);
                });
            // The threads use this block's variables, and destroying a thread not yet joined would
            // end the program. Starting and joining count in the measured time.
            for (std::thread& thread : pool)
                thread.join();
            benchmark::DoNotOptimize(results.data());
        }
        double split = Seconds(start, std::chrono::steady_clock::now());

        state.counters["cores"] = GetProcessorCount();
        state.counters["even_split_speedup"] = split > 0 ? serial / split : 0;
        state.counters["workers"] = scheduler->GetWorkerCount();
        state.counters["speedup_vs_serial"] = ours > 0 ? serial / ours : 0;
        state.SetItemsProcessed(state.iterations() * jobCount);
        DestroyJobScheduler();
    }
    // The argument is the rounds per job, from short jobs, where scheduling overhead weighs most,
    // to long ones.
    BENCHMARK(BM_JobGroupThroughput)->Arg(50)->Arg(500)->Arg(5000)->UseRealTime();

    // A frame's short burst of jobs, then the rest of the frame with nothing to do: the process's CPU
    // against the same jobs run serially. What is above 1 is the pool's cost, the idle workers' above all.
    void BM_JobIdleFrameCpu(benchmark::State& state)
    {
        const int rounds = 20000;
        CreateJobScheduler();
        JobScheduler* scheduler = GetJobScheduler();
        const int jobCount = scheduler->GetWorkerCount() + 1;
        std::vector<Work> work(jobCount);
        for (int i = 0; i < jobCount; ++i)
            work[i] = Work{(uint32_t)i, rounds};
        std::vector<intptr_t> results(jobCount);

        // Process time adds up all threads, so workers that spin while the main thread sleeps show
        // here, while sleeping itself costs next to nothing.
        const double cpuStart = NerraBench::ProcessCpuNanoseconds();
        for (auto _ : state)
        {
            RunAsGroup(*scheduler, work, results);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        const double ours = NerraBench::ProcessCpuNanoseconds() - cpuStart;

        // Thread time leaves out whatever the still living workers use during the serial run.
        const double serialStart = NerraBench::ThreadCpuNanoseconds();
        for (benchmark::IterationCount n = 0; n < state.iterations(); ++n)
        {
            for (int i = 0; i < jobCount; ++i)
                results[i] = Crunch(&work[i]);
            benchmark::DoNotOptimize(results.data());
        }
        const double serial = NerraBench::ThreadCpuNanoseconds() - serialStart;

        state.counters["workers"] = scheduler->GetWorkerCount();
        state.counters["cpu_vs_serial"] = serial > 0 ? ours / serial : 0;
        // Nanoseconds to microseconds per frame: an excess of 4,000,000 ns over 200 frames is 20
        // us.
        state.counters["idle_cpu_us_per_frame"] = (ours - serial) / 1e3 / (double)state.iterations();
        DestroyJobScheduler();
    }
    // The count is fixed because a frame sleeps for at least 2 ms, so 200 of them already take 0.4
    // s or more.
    BENCHMARK(BM_JobIdleFrameCpu)->Iterations(200)->UseRealTime();
}

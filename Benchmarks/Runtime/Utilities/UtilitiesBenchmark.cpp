// MemoryPool against malloc/free and FormatString against snprintf, each measured in the same run.
#include "Runtime/Utilities/MemoryPool.h"
#include "Runtime/Utilities/StringUtilities.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include "Benchmarks/Common/BenchTiming.h"

namespace
{
    using NerraBench::Seconds;

    void BM_MemoryPoolAllocateFree(benchmark::State& state)
    {
        // The vector is sized before the clock starts, so neither side is charged for growing it.
        const int blocks = 1000;
        const int blockSize = (int)state.range(0);
        // One pool serves all iterations, so its construction falls outside both timings.
        MemoryPool pool(false, "bench", blockSize, 0x8000, kMemPoolAlloc);
        std::vector<void*> held(blocks);

        auto start = std::chrono::steady_clock::now();
        for (auto _ : state)
        {
            for (int i = 0; i < blocks; ++i)
                held[i] = pool.Allocate();
            benchmark::DoNotOptimize(held.data());
            // Blocks go back newest first, in the same order as in the malloc loop, so both
            // allocators see the same pattern.
            for (int i = blocks - 1; i >= 0; --i)
                pool.Deallocate(held[i]);
        }
        double ours = Seconds(start, std::chrono::steady_clock::now());

        start = std::chrono::steady_clock::now();
        // Runs after the library's own timed loop has ended, so its reported time covers only the
        // pool; the final iteration count makes both sides do equal work.
        for (benchmark::IterationCount n = 0; n < state.iterations(); ++n)
        {
            for (int i = 0; i < blocks; ++i)
                held[i] = malloc((size_t)blockSize);
            benchmark::DoNotOptimize(held.data());
            for (int i = blocks - 1; i >= 0; --i)
                free(held[i]);
        }
        double baseline = Seconds(start, std::chrono::steady_clock::now());
        // Above 1 means the pool was faster: 30 ms for malloc against 10 ms for the pool gives 3.
        state.counters["malloc_over_pool"] = ours > 0 ? baseline / ours : 0;
        state.SetItemsProcessed(state.iterations() * blocks);
    }
    BENCHMARK(BM_MemoryPoolAllocateFree)->Arg(12)->Arg(24)->Arg(220);

    void BM_FormatString(benchmark::State& state)
    {
        const char* name = "NerraWorker";
        auto start = std::chrono::steady_clock::now();
        for (auto _ : state)
        {
            std::string text = FormatString("%s %d of %d at %.3f: %s", name, 42, 1000, 3.14159, "done");
            benchmark::DoNotOptimize(text.data());
        }
        double ours = Seconds(start, std::chrono::steady_clock::now());

        start = std::chrono::steady_clock::now();
        for (benchmark::IterationCount n = 0; n < state.iterations(); ++n)
        {
            // The output is 37 characters, well inside the buffer, so nothing is truncated.
            char buffer[256];
            snprintf(buffer, sizeof(buffer), "%s %d of %d at %.3f: %s", name, 42, 1000, 3.14159, "done");
            // Copied into a std::string so that the baseline also pays for producing an owned
            // string, as FormatString's caller does.
            std::string text(buffer);
            benchmark::DoNotOptimize(text.data());
        }
        double baseline = Seconds(start, std::chrono::steady_clock::now());
        // The inverse sense of the pool's counter: here a value below 1 means FormatString was
        // faster.
        state.counters["ours_over_snprintf_time"] = baseline > 0 ? ours / baseline : 0;
    }
    BENCHMARK(BM_FormatString);
}

// TLSF pool allocate/free against glibc malloc/free for the same pattern, measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "External/tlsf/tlsf.h"
#include "Benchmarks/Common/BenchTiming.h"

namespace
{
    using NerraBench::Seconds;

    // The pool lives inside memory, 1 MiB for 256 live blocks. The largest case, base 2000, asks
    // for 256 * 2000 + 64512 = 576512 bytes, which leaves room for the pool's own bookkeeping. A
    // larger batch or Arg needs that sum worked out again.
    void BM_TlsfAllocateFree(benchmark::State& state)
    {
        const int batch = 256;
        const size_t base = size_t(state.range(0));
        std::vector<char> memory(1 << 20);
        tlsf_t tlsf = tlsf_create(memory.data(), memory.size());
        void* held[batch];
        // 37 is odd, so i * 37 % 64 goes through all 64 steps before it repeats: i = 1 gives base
        // + 296, i = 2 gives base + 80, and the largest is base + 504.
        auto sizeAt = [&](int i) { return base + size_t((i * 37) % 64) * 8; };
        auto start = std::chrono::steady_clock::now();
        for (auto _ : state)
        {
            for (int i = 0; i < batch; ++i)
                held[i] = tlsf_malloc(tlsf, sizeAt(i));
            benchmark::DoNotOptimize(held);
            // Every other block first, then the rest: free neighbours merge.
            for (int i = 0; i < batch; i += 2)
                tlsf_free(tlsf, held[i]);
            for (int i = 1; i < batch; i += 2)
                tlsf_free(tlsf, held[i]);
        }
        const double ours = Seconds(start, std::chrono::steady_clock::now());
        start = std::chrono::steady_clock::now();
        // Runs after the timed loop has ended, when iterations() is final, so both sides do the
        // same number of rounds.
        for (benchmark::IterationCount n = 0; n < state.iterations(); ++n)
        {
            for (int i = 0; i < batch; ++i)
                held[i] = std::malloc(sizeAt(i));
            benchmark::DoNotOptimize(held);
            for (int i = 0; i < batch; i += 2)
                std::free(held[i]);
            for (int i = 1; i < batch; i += 2)
                std::free(held[i]);
        }
        const double baseline = Seconds(start, std::chrono::steady_clock::now());
        state.counters["ours_over_malloc_time"] = baseline > 0 ? ours / baseline : 0;
        state.SetItemsProcessed(state.iterations() * batch);
    }
    BENCHMARK(BM_TlsfAllocateFree)->Arg(16)->Arg(256)->Arg(2000);
}

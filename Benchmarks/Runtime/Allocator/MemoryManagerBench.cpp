// Label-routed allocation, temporary allocation and the replaced operator new against glibc
// malloc/free, each measured in the same run, on one thread and on eight.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/Thread.h"
#include "Benchmarks/Common/BenchTiming.h"

namespace
{
    constexpr int kBatch = 64;

    size_t SizeAt(int i, size_t base) { return base + size_t((i * 37) % 64) * 8; }

    // Our time over the malloc/free time for the same pattern; below 1 is faster than malloc.
    // batch blocks are taken, then all released.
    template<typename Allocate, typename Free>
    void CompareWithMalloc(benchmark::State& state, Allocate allocate, Free release, bool lifo, int batch = kBatch)
    {
        const size_t base = size_t(state.range(0));
        std::vector<void*> heldBlocks(size_t(batch), nullptr);
        void** held = heldBlocks.data();
        auto run = [&](auto alloc, auto dealloc) {
            for (int i = 0; i < batch; ++i)
                held[i] = alloc(SizeAt(i, base));
            benchmark::DoNotOptimize(held);
            if (lifo)
                for (int i = batch - 1; i >= 0; --i)
                    dealloc(held[i]);
            else
                for (int i = 0; i < batch; ++i)
                    dealloc(held[i]);
        };
        // Timed from the first iteration to the last, so that the waits of the threads for each
        // other at the loop's start and end (which the baseline has not) are left out.
        NerraBench::Stopwatch start;
        double ours = 0, oursCpu = 0;
        benchmark::IterationCount done = 0;
        for (auto _ : state)
        {
            if (done == 0)
                start = NerraBench::Stopwatch();
            run(allocate, release);
            if (++done == state.max_iterations)
            {
                ours = start.WallNanoseconds();
                oursCpu = start.CpuNanoseconds();
            }
        }
        start = NerraBench::Stopwatch();
        for (benchmark::IterationCount n = 0; n < state.iterations(); ++n)
            run([](size_t size) { return std::malloc(size); }, [](void* p) { std::free(p); });
        const double baseline = start.WallNanoseconds(), baselineCpu = start.CpuNanoseconds();
        state.counters["ours_over_malloc_time"] =
            benchmark::Counter(baseline > 0 ? ours / baseline : 0, benchmark::Counter::kAvgThreads);
        // The same with each thread's CPU time: the time a thread waited for a core is left out.
        state.counters["ours_over_malloc_cpu"] =
            benchmark::Counter(baselineCpu > 0 ? oursCpu / baselineCpu : 0, benchmark::Counter::kAvgThreads);
        state.SetItemsProcessed(state.iterations() * batch);
    }

    void BM_LabelRoutedAllocateFree(benchmark::State& state)
    {
        CompareWithMalloc(state, [](size_t size) { return AllocateMemory(size, kMemTexture); },
            [](void* p) { FreeMemory(p, kMemTexture); }, false);
    }
    BENCHMARK(BM_LabelRoutedAllocateFree)->Arg(16)->Arg(256)->Threads(1)->Threads(8)->UseRealTime();

    // Many blocks held at once, as a load makes them: past every thread cache, so small blocks come
    // from the heap's runs and go back to them.
    void BM_LabelRoutedBurst(benchmark::State& state)
    {
        CompareWithMalloc(state, [](size_t size) { return AllocateMemory(size, kMemTexture); },
            [](void* p) { FreeMemory(p, kMemTexture); }, false, 20000);
    }
    BENCHMARK(BM_LabelRoutedBurst)->Arg(16)->Arg(256)->Threads(1)->Threads(8)->UseRealTime();

    void BM_OperatorNewDelete(benchmark::State& state)
    {
        CompareWithMalloc(state, [](size_t size) { return ::operator new(size); }, [](void* p) { ::operator delete(p); },
            false);
    }
    BENCHMARK(BM_OperatorNewDelete)->Arg(16)->Arg(256)->Threads(1)->Threads(8)->UseRealTime();

    void BM_TempAlloc(benchmark::State& state)
    {
        // Benchmark threads other than the main one get their stacks as engine threads do.
        const bool ownStack = !Thread::CurrentThreadIsMainThread();
        if (ownStack)
            GetMemoryManager().ThreadInitialize(0);
        CompareWithMalloc(state, [](size_t size) { return AllocateMemory(size, kMemTempAlloc); },
            [](void* p) { FreeMemory(p, kMemTempAlloc); }, true);
        if (ownStack)
            GetMemoryManager().ThreadCleanup();
    }
    BENCHMARK(BM_TempAlloc)->Arg(16)->Arg(256)->Threads(1)->Threads(8)->UseRealTime();
}

// The main-thread queue with 1 000 pending items: a drain (every item ticked) against a loop adding the
// frame time to 1 000 floats, and a queuing whose duplicate scan runs through all of them against an add to
// a list under a monitor lock; managed loops alternated in the same run.

#include <benchmark/benchmark.h>

#include "Benchmarks/Common/BenchTiming.h"
#include "Benchmarks/Scripts/ScriptsBenchRuntime.h"

namespace
{
    ScriptingMethod* ProbeMethod(const char* name) { return ScriptProbeMethod("ThreadPoolingProbe", name); }

    void RunLoop(ScriptingMethod* loop, int count)
    {
        benchmark::DoNotOptimize(InvokeWithCount(loop, count));
    }

    void Compare(benchmark::State& state, const char* ours, const char* baseline, int count, const char* unit,
        const char* ratio)
    {
        ScriptingMethod* fill = ProbeMethod("Fill");
        ScriptingMethod* measured = ProbeMethod(ours);
        ScriptingMethod* against = ProbeMethod(baseline);
        if (fill == nullptr || measured == nullptr || against == nullptr || !EnsureBenchTimeManager())
            return state.SkipWithError("runtime or thread pooling probe not ready");
        benchmark::DoNotOptimize(ScriptingInvocation(fill).Invoke());
        // Both loops once before timing, so that neither pays for compiling its methods.
        RunLoop(measured, count);
        RunLoop(against, count);
        NerraBench::CompareInBlocks(state, 1, count, unit, ratio, [measured, count] { RunLoop(measured, count); },
            [against, count] { RunLoop(against, count); });
    }

    void DrainOfThousandPending(benchmark::State& state)
    {
        Compare(state, "Drain", "AddFrameTime", 100, "drain", "float_loop_over_drain");
    }

    void QueueWithThousandPending(benchmark::State& state)
    {
        Compare(state, "QueueDuplicate", "AddUnderLock", 1000, "queue", "locked_add_over_queue");
    }
}

BENCHMARK(DrainOfThousandPending);
BENCHMARK(QueueWithThousandPending);

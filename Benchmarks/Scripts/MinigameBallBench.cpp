// The ball game's per-frame hit test (30 balls x 5 touches x 10 path points, a new path array per touch and
// ball) against the same distance tests over one preallocated point array, in managed loops alternated in
// the same run; the heap growth over 100 frames.

#include <benchmark/benchmark.h>

#include "Benchmarks/Common/BenchTiming.h"
#include "Benchmarks/Scripts/ScriptsBenchRuntime.h"

namespace
{
    constexpr int kFramesPerLoop = 20;

    ScriptingMethod* ProbeMethod(const char* name) { return ScriptProbeMethod("MinigameBallProbe", name); }

    void HitTestAgainstPreallocatedPoints(benchmark::State& state)
    {
        ScriptingMethod* build = ProbeMethod("Build");
        ScriptingMethod* ours = ProbeMethod("HitTests");
        ScriptingMethod* baseline = ProbeMethod("PreallocatedTests");
        ScriptingMethod* allocation = ProbeMethod("HitTestAllocation");
        if (build == nullptr || ours == nullptr || baseline == nullptr || allocation == nullptr || !EnsureBenchTimeManager())
            return state.SkipWithError("runtime or ball probe not ready");
        if (!AnsweredTrue(ScriptingInvocation(build).Invoke()))
            return state.SkipWithError("the ball probe made no balls");
        const int hits = InvokeIntWithCount(ours, kFramesPerLoop);
        InvokeIntWithCount(baseline, kFramesPerLoop);
        MonoObject* grown = InvokeWithCount(allocation, 100);
        NerraBench::CompareInBlocks(state, 1, kFramesPerLoop, "frame", "preallocated_over_hit_test",
            [ours] { benchmark::DoNotOptimize(InvokeIntWithCount(ours, kFramesPerLoop)); },
            [baseline] { benchmark::DoNotOptimize(InvokeIntWithCount(baseline, kFramesPerLoop)); });
        state.counters["hits"] = double(hits);
        state.counters["heap_growth_bytes_per_100_frames"] = AnsweredLong(grown);
    }
}

BENCHMARK(HitTestAgainstPreallocatedPoints);

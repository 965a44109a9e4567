// An effect through the sounds manager on a warm pool of 8 sources against AudioSource.Play on one source, in
// managed loops alternated in the same run; the pool's size and the heap growth over 1000 effects.

#include <benchmark/benchmark.h>

#include "Benchmarks/Common/BenchTiming.h"
#include "Benchmarks/Scripts/ScriptsBenchRuntime.h"

namespace
{
    constexpr int kPlaysPerLoop = 200;

    ScriptingMethod* ProbeMethod(const char* name) { return ScriptProbeMethod("SoundsManagerProbe", name); }

    int RunLoop(ScriptingMethod* loop, int plays)
    {
        return InvokeIntWithCount(loop, plays);
    }

    void EffectAgainstDirectPlay(benchmark::State& state)
    {
        ScriptingMethod* build = ProbeMethod("Build");
        ScriptingMethod* ours = ProbeMethod("EffectPlays");
        ScriptingMethod* baseline = ProbeMethod("DirectPlays");
        ScriptingMethod* allocation = ProbeMethod("EffectAllocation");
        if (build == nullptr || ours == nullptr || baseline == nullptr || allocation == nullptr || !EnsureBenchTimeManager())
            return state.SkipWithError("runtime or sounds probe not ready");
        MonoObject* built = ScriptingInvocation(build).Invoke();
        if (!AnsweredTrue(built))
            return state.SkipWithError("the sounds manager made no source");
        const int pool = RunLoop(ours, kPlaysPerLoop);
        RunLoop(baseline, kPlaysPerLoop);
        MonoObject* grown = InvokeWithCount(allocation, 1000);
        NerraBench::CompareInBlocks(state, 1, kPlaysPerLoop, "play", "direct_over_effect",
            [ours] { benchmark::DoNotOptimize(RunLoop(ours, kPlaysPerLoop)); },
            [baseline] { benchmark::DoNotOptimize(RunLoop(baseline, kPlaysPerLoop)); });
        state.counters["pool_sources"] = double(pool);
        state.counters["heap_growth_bytes_per_1000_effects"] =
            AnsweredLong(grown);
    }
}

BENCHMARK(EffectAgainstDirectPlay);

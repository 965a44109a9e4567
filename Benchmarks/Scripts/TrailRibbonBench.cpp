// The trail ribbon's mesh build of 200 points against copying its 400 vertices into a fresh array per frame, in
// managed loops alternated in the same run.

#include <benchmark/benchmark.h>

#include "Benchmarks/Common/BenchTiming.h"
#include "Benchmarks/Scripts/ScriptsBenchRuntime.h"

namespace
{
    constexpr int kFramesPerLoop = 50;

    ScriptingMethod* ProbeMethod(const char* name) { return ScriptProbeMethod("TrailRibbonProbe", name); }

    void RibbonBuildAgainstFreshCopy(benchmark::State& state)
    {
        ScriptingMethod* build = ProbeMethod("Build");
        ScriptingMethod* ours = ProbeMethod("BuildFrames");
        ScriptingMethod* baseline = ProbeMethod("CopyFrames");
        if (build == nullptr || ours == nullptr || baseline == nullptr || !EnsureBenchTimeManager())
            return state.SkipWithError("runtime or trail probe not ready");
        MonoObject* built = ScriptingInvocation(build).Invoke();
        if (!AnsweredTrue(built))
            return state.SkipWithError("the ribbon did not build its points");
        CompareProbeLoops(state, ours, baseline, kFramesPerLoop, "frame", "copy_over_build");
    }
}

BENCHMARK(RibbonBuildAgainstFreshCopy);

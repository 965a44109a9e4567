// The camera-move runner's frame (one raise of its frame event) with 1, 8 and 64 running moves against a plain
// loop calling each move's Tick, in managed loops alternated in the same run.

#include <benchmark/benchmark.h>

#include "Benchmarks/Common/BenchTiming.h"
#include "Benchmarks/Scripts/ScriptsBenchRuntime.h"

namespace
{
    constexpr int kFramesPerLoop = 200;

    ScriptingMethod* ProbeMethod(const char* name) { return ScriptProbeMethod("CameraMoveRunnerProbe", name); }

    void RunnerFrameAgainstLoop(benchmark::State& state)
    {
        ScriptingMethod* build = ProbeMethod("Build");
        ScriptingMethod* ours = ProbeMethod("RunnerFrames");
        ScriptingMethod* baseline = ProbeMethod("LoopFrames");
        if (build == nullptr || ours == nullptr || baseline == nullptr || !EnsureBenchTimeManager())
            return state.SkipWithError("runtime or runner probe not ready");
        MonoObject* built = InvokeWithCount(build, int(state.range(0)));
        if (!AnsweredTrue(built))
            return state.SkipWithError("the runner does not run the moves");
        CompareProbeLoops(state, ours, baseline, kFramesPerLoop, "frame", "loop_over_runner");
    }
}

BENCHMARK(RunnerFrameAgainstLoop)->Arg(1)->Arg(8)->Arg(64);

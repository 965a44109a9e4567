// The home screen's tilt name test (HomeScreen.TextEquals over a model's five state names) against the
// framework's ordinal string comparison, in managed loops alternated in the same run.

#include <benchmark/benchmark.h>

#include "Benchmarks/Common/BenchTiming.h"
#include "Benchmarks/Scripts/ScriptsBenchRuntime.h"

namespace
{
    constexpr int kPassesPerLoop = 100000;

    void TiltNameTest(benchmark::State& state)
    {
        ScriptingMethod* ours = ScriptProbeMethod("TextEqualsProbe", "Ours");
        ScriptingMethod* baseline = ScriptProbeMethod("TextEqualsProbe", "Ordinal");
        if (ours == nullptr || baseline == nullptr)
            return state.SkipWithError("runtime or name probes not ready");
        CompareProbeLoops(state, ours, baseline, kPassesPerLoop, "pass", "ordinal_over_ours");
    }
}

BENCHMARK(TiltNameTest);

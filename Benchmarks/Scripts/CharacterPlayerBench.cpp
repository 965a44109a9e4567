// The per-frame updaters of ten fighters playing looping clips with an every-frame event against the
// same clip times moved on with the legacy component alone, in managed loops alternated in the same run.

#include <benchmark/benchmark.h>

#include "Benchmarks/Common/BenchTiming.h"
#include "Benchmarks/Scripts/ScriptsBenchRuntime.h"

namespace
{
    constexpr int kFramesPerLoop = 200;

    ScriptingMethod* ProbeMethod(const char* name) { return ScriptProbeMethod("CharacterPlayerProbe", name); }

    void FighterUpdatesAgainstLegacy(benchmark::State& state)
    {
        ScriptingMethod* build = ProbeMethod("Build");
        ScriptingMethod* ours = ProbeMethod("PlayerFrames");
        ScriptingMethod* baseline = ProbeMethod("LegacyFrames");
        if (build == nullptr || ours == nullptr || baseline == nullptr || !EnsureBenchTimeManager())
            return state.SkipWithError("runtime or player probe not ready");
        MonoObject* built = InvokeWithCount(build, int(state.range(0)));
        if (!AnsweredTrue(built))
            return state.SkipWithError("the fighters do not play");
        CompareProbeLoops(state, ours, baseline, kFramesPerLoop, "frame", "legacy_over_player");
    }
}

BENCHMARK(FighterUpdatesAgainstLegacy)->Arg(10);

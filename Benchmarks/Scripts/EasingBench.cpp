// EasingFunctions.Evaluate with one (type, direction) pair held and with two pairs in turn, each
// against calling the same curves' EaseOut directly, in managed loops alternated in the same run.

#include <benchmark/benchmark.h>

#include "Benchmarks/Common/BenchTiming.h"
#include "Benchmarks/Scripts/ScriptsBenchRuntime.h"

namespace
{
    constexpr int kCallsPerLoop = 100000;

    ScriptingMethod* ProbeMethod(const char* name) { return ScriptProbeMethod("EasingProbe", name); }

    void AgainstDirect(benchmark::State& state, const char* evaluate, const char* direct)
    {
        ScriptingMethod* ours = ProbeMethod(evaluate);
        ScriptingMethod* baseline = ProbeMethod(direct);
        if (ours == nullptr || baseline == nullptr)
            return state.SkipWithError("runtime or easing probes not ready");
        CompareProbeLoops(state, ours, baseline, kCallsPerLoop, "call", "direct_over_evaluate");
    }

    void EvaluateHeldPair(benchmark::State& state)
    {
        AgainstDirect(state, "HeldPair", "DirectHeld");
    }

    void EvaluateAlternatingPairs(benchmark::State& state)
    {
        AgainstDirect(state, "AlternatingPairs", "DirectAlternating");
    }
}

BENCHMARK(EvaluateHeldPair);
BENCHMARK(EvaluateAlternatingPairs);

// A panel update over 1,000 widgets that did not move against the same update with every widget's
// transform reporting a change: the cost of the movement check the change flag lets a still widget skip.
// Managed loops of the probe, alternated in the same run.

#include <benchmark/benchmark.h>

#include "Benchmarks/Common/BenchTiming.h"
#include "Benchmarks/Scripts/ScriptsBenchRuntime.h"

namespace
{
    ScriptingMethod* ProbeMethod(const char* name) { return ScriptProbeMethod("UIPanelProbe", name); }

    bool AnswersTrue(ScriptingMethod* method)
    {
        MonoObject* result = ScriptingInvocation(method).Invoke();
        return result != nullptr && *static_cast<bool*>(mono_object_unbox(result));
    }

    void PanelFrameOfStillWidgets(benchmark::State& state)
    {
        ScriptingMethod* build = ProbeMethod("BuildStill");
        ScriptingMethod* still = ProbeMethod("StillFrames");
        ScriptingMethod* flagged = ProbeMethod("FlaggedFrames");
        ScriptingMethod* noneMoved = ProbeMethod("NoneMoved");
        if (build == nullptr || still == nullptr || flagged == nullptr || noneMoved == nullptr ||
            !EnsureBenchTimeManager())
            return state.SkipWithError("runtime or UI panel probe not ready");
        if (!AnswersTrue(build))
            return state.SkipWithError("the panel could not be made");
        InvokeWithCount(still, 1);
        InvokeWithCount(flagged, 1);
        if (!AnswersTrue(noneMoved))
            return state.SkipWithError("the flagged frame did not check the widgets");
        NerraBench::CompareInBlocks(state, 1, 1, "frame", "flagged_over_still_frame",
            [still] { InvokeWithCount(still, 1); }, [flagged] { InvokeWithCount(flagged, 1); });
    }
}

BENCHMARK(PanelFrameOfStillWidgets);

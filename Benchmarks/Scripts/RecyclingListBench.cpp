// The recycling list scrolled one screen a frame through its 200 rows for 1000 frames, in both bounds modes,
// against the same 1000 frames with the list still (a frame: the direction tracking and the panel's update;
// the scrolled frames also park and fill the slots that leave and enter the view).

#include <benchmark/benchmark.h>

#include "Benchmarks/Common/BenchTiming.h"
#include "Benchmarks/Scripts/ScriptsBenchRuntime.h"

namespace
{
    ScriptingMethod* ProbeMethod(const char* name) { return ScriptProbeMethod("RecyclingListProbe", name); }

    void RecyclingListScrolledOneScreenAFrame(benchmark::State& state)
    {
        ScriptingMethod* build = ProbeMethod("Build");
        ScriptingMethod* scroll = ProbeMethod("ScrollFrames");
        ScriptingMethod* still = ProbeMethod("StillFrames");
        if (build == nullptr || scroll == nullptr || still == nullptr || !EnsureBenchTimeManager())
            return state.SkipWithError("runtime or recycling list probe not ready");
        if (!AnsweredTrue(InvokeWithCount(build, int(state.range(0)))))
            return state.SkipWithError("the list did not lay out");
        NerraBench::CompareInBlocks(state, 1, 1000, "frame", "still_over_scrolled_frame",
            [scroll] { InvokeWithCount(scroll, 1000); }, [still] { InvokeWithCount(still, 1000); });
    }
}

BENCHMARK(RecyclingListScrolledOneScreenAFrame)->Arg(0)->Arg(1);

// A frame of 500 UI widgets anchored on all four edges to one moving target against a frame of the same
// 500 widgets without anchors: the cost of the anchor pass (targets first, sides, layout) over the bare
// per-frame pass of an element. Managed loops of the probe, alternated in the same run.

#include <benchmark/benchmark.h>

#include "Benchmarks/Common/BenchTiming.h"
#include "Benchmarks/Scripts/ScriptsBenchRuntime.h"

namespace
{
    ScriptingMethod* ProbeMethod(const char* name) { return ScriptProbeMethod("UIAnchorProbe", name); }

    int RunFrames(ScriptingMethod* loop, int frames)
    {
        return InvokeIntWithCount(loop, frames);
    }

    void FrameOfAnchoredWidgets(benchmark::State& state)
    {
        ScriptingMethod* build = ProbeMethod("Build");
        ScriptingMethod* anchored = ProbeMethod("AnchoredFrames");
        ScriptingMethod* free = ProbeMethod("FreeFrames");
        ScriptingMethod* width = ProbeMethod("LastAnchoredWidth");
        if (build == nullptr || anchored == nullptr || free == nullptr || width == nullptr || !EnsureBenchTimeManager())
            return state.SkipWithError("runtime or UI anchor probe not ready");
        MonoObject* built = ScriptingInvocation(build).Invoke();
        if (!AnsweredTrue(built))
            return state.SkipWithError("the widgets could not be made");
        // Both once before timing, so that neither pays for compiling its methods.
        RunFrames(anchored, 1);
        RunFrames(free, 1);
        if (AnsweredInt(ScriptingInvocation(width).Invoke()) != 100 + 2 * 499)
            return state.SkipWithError("the anchored widgets were not laid out");
        NerraBench::CompareInBlocks(state, 1, 1, "frame", "free_over_anchored_frame",
            [anchored] { RunFrames(anchored, 1); }, [free] { RunFrames(free, 1); });
    }
}

BENCHMARK(FrameOfAnchoredWidgets);

// A frame of 500 UI widgets anchored on all four edges to one moving target against a frame of the same
// 500 widgets without anchors: the cost of the anchor pass (targets first, sides, layout) over the bare
// per-frame pass of an element. Managed loops of the probe, alternated in the same run.

#include <benchmark/benchmark.h>

#include "Benchmarks/Common/BenchTiming.h"
#include "Benchmarks/Scripts/ScriptsBenchRuntime.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/TimeManager.h"

namespace
{
    ScriptingMethod* ProbeMethod(const char* name)
    {
        MonoClass* probe = ScriptProbeClass("UIAnchorProbe");
        return probe ? StartScriptsBenchRuntime()->GetScriptingMethodRegistry().GetMethod(probe, name) : nullptr;
    }

    int RunFrames(ScriptingMethod* loop, int frames)
    {
        ScriptingInvocation invocation(loop);
        invocation.AddInt(frames);
        MonoObject* result = invocation.Invoke();
        return result ? *static_cast<int*>(mono_object_unbox(result)) : -1;
    }

    // The frame count the elements' stamps read.
    bool EnsureTimeManager()
    {
        if (GetManagerFromContext(ManagerContext::kTimeManager) != nullptr)
            return true;
        TimeManager* time = static_cast<TimeManager*>(ProduceObjectOfClass<TimeManager>(kMemManager, 0));
        if (time == nullptr)
            return false;
        time->AssignNewInstanceID();
        SetManagerInContext(ManagerContext::kTimeManager, time);
        return true;
    }

    void FrameOfAnchoredWidgets(benchmark::State& state)
    {
        ScriptingMethod* build = ProbeMethod("Build");
        ScriptingMethod* anchored = ProbeMethod("AnchoredFrames");
        ScriptingMethod* free = ProbeMethod("FreeFrames");
        ScriptingMethod* width = ProbeMethod("LastAnchoredWidth");
        if (build == nullptr || anchored == nullptr || free == nullptr || width == nullptr || !EnsureTimeManager())
            return state.SkipWithError("runtime or UI anchor probe not ready");
        MonoObject* built = ScriptingInvocation(build).Invoke();
        if (built == nullptr || !*static_cast<bool*>(mono_object_unbox(built)))
            return state.SkipWithError("the widgets could not be made");
        // Both once before timing, so that neither pays for compiling its methods.
        RunFrames(anchored, 1);
        RunFrames(free, 1);
        MonoObject* laidOut = ScriptingInvocation(width).Invoke();
        if (laidOut == nullptr || *static_cast<int*>(mono_object_unbox(laidOut)) != 100 + 2 * 499)
            return state.SkipWithError("the anchored widgets were not laid out");
        NerraBench::CompareInBlocks(state, 1, 1, "frame", "free_over_anchored_frame",
            [anchored] { RunFrames(anchored, 1); }, [free] { RunFrames(free, 1); });
    }
}

BENCHMARK(FrameOfAnchoredWidgets);

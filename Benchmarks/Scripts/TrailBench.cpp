// The trail's frame with 40 stored segments against handing its three arrays to the mesh alone, in
// managed loops alternated in the same run; and the heap growth over 1000 frames.

#include <benchmark/benchmark.h>

#include "Benchmarks/Common/BenchTiming.h"
#include "Benchmarks/Scripts/ScriptsBenchRuntime.h"
#include "Runtime/Misc/TimeManager.h"

namespace
{
    constexpr int kFramesPerLoop = 100;

    ScriptingMethod* ProbeMethod(const char* name) { return ScriptProbeMethod("TrailProbe", name); }

    int RunLoop(ScriptingMethod* loop, int frames)
    {
        return InvokeIntWithCount(loop, frames);
    }

    void TrailFrameAgainstMeshArrays(benchmark::State& state)
    {
        ScriptingMethod* build = ProbeMethod("Build");
        ScriptingMethod* ours = ProbeMethod("TrailFrames");
        ScriptingMethod* baseline = ProbeMethod("MeshFrames");
        ScriptingMethod* allocation = ProbeMethod("TrailFrameAllocation");
        if (build == nullptr || ours == nullptr || baseline == nullptr || allocation == nullptr || !EnsureBenchTimeManager())
            return state.SkipWithError("runtime or trail probe not ready");
        MonoObject* built = ScriptingInvocation(build).Invoke();
        if (!AnsweredTrue(built))
            return state.SkipWithError("the trail did not start");
        // Frames of 0.02 s fill the ring: a segment each, 0.77 s of them kept (40 with the newest expired one). The clock then stands, so no
        // segment is stored or expires while timing.
        auto* time = static_cast<TimeManager*>(GetManagerFromContext(ManagerContext::kTimeManager));
        time->SetCaptureFramerate(50);
        int stored = 0;
        for (int i = 0; i < 60; ++i)
        {
            time->Update();
            stored = RunLoop(ours, 1);
        }
        RunLoop(baseline, kFramesPerLoop);
        MonoObject* grown = InvokeWithCount(allocation, 1000);
        NerraBench::CompareInBlocks(state, 1, kFramesPerLoop, "frame", "mesh_arrays_over_trail",
            [ours] { benchmark::DoNotOptimize(RunLoop(ours, kFramesPerLoop)); },
            [baseline] { benchmark::DoNotOptimize(RunLoop(baseline, kFramesPerLoop)); });
        state.counters["stored_segments"] = double(stored);
        state.counters["heap_growth_bytes_per_1000_frames"] =
            AnsweredLong(grown);
    }
}

BENCHMARK(TrailFrameAgainstMeshArrays);

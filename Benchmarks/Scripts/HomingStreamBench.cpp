// The homing stream's frame over 100 live particles against a loop that only reads and writes the same
// particles back, in managed loops alternated in the same run; and the heap growth over 1000 frames.

#include <benchmark/benchmark.h>

#include "Benchmarks/Common/BenchTiming.h"
#include "Benchmarks/Scripts/ScriptsBenchRuntime.h"

namespace
{
    constexpr int kFramesPerLoop = 200;

    ScriptingMethod* ProbeMethod(const char* name) { return ScriptProbeMethod("HomingStreamProbe", name); }

    MonoObject* RunLoop(ScriptingMethod* loop, int frames) { return InvokeWithCount(loop, frames); }

    void StreamFrameAgainstReadWrite(benchmark::State& state)
    {
        ScriptingMethod* build = ProbeMethod("Build");
        ScriptingMethod* ours = ProbeMethod("StreamFrames");
        ScriptingMethod* baseline = ProbeMethod("ReadWriteFrames");
        ScriptingMethod* allocation = ProbeMethod("StreamFrameAllocation");
        if (build == nullptr || ours == nullptr || baseline == nullptr || allocation == nullptr || !EnsureBenchTimeManager())
            return state.SkipWithError("runtime or stream probe not ready");
        // Particle systems play only in a playing world.
        SetIsWorldPlaying(true);
        MonoObject* built = ScriptingInvocation(build).Invoke();
        if (!AnsweredTrue(built))
            return state.SkipWithError("the stream did not start over its particles");
        // Both loops once before timing, so that neither pays for compiling its methods.
        RunLoop(ours, kFramesPerLoop);
        RunLoop(baseline, kFramesPerLoop);
        MonoObject* grown = RunLoop(allocation, 1000);
        NerraBench::CompareInBlocks(state, 1, kFramesPerLoop, "frame", "readwrite_over_stream",
            [ours] { benchmark::DoNotOptimize(RunLoop(ours, kFramesPerLoop)); },
            [baseline] { benchmark::DoNotOptimize(RunLoop(baseline, kFramesPerLoop)); });
        state.counters["heap_growth_bytes_per_1000_frames"] =
            AnsweredLong(grown);
    }
}

BENCHMARK(StreamFrameAgainstReadWrite);

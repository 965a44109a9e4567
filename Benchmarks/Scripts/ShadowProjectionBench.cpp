// The blob shadows' projection update with 2, 8 and 32 casters and 4 receivers against a loop that only reads
// each caster's body bounds, in managed loops alternated in the same run; and the heap growth over 1000 frames.
// The system needs render textures: it runs over the benchmarks' ES 2 device, with the game's shadow shaders.

#include <benchmark/benchmark.h>

#include "Benchmarks/Common/BenchGLESDevice.h"
#include "Benchmarks/Common/BenchTiming.h"
#include "Benchmarks/Scripts/ScriptsBenchRuntime.h"

namespace
{
    constexpr int kFramesPerLoop = 100;

    ScriptingMethod* ProbeMethod(const char* name) { return ScriptProbeMethod("ShadowProjectionProbe", name); }

    void ProjectionAgainstBoundsReads(benchmark::State& state)
    {
        if (!NerraBench::GetES2Device().device)
            return state.SkipWithError("no OpenGL ES 2 device");
        ScriptingMethod* build = ProbeMethod("Build");
        ScriptingMethod* use = ProbeMethod("UseCasters");
        ScriptingMethod* ours = ProbeMethod("ProjectionFrames");
        ScriptingMethod* baseline = ProbeMethod("BoundsFrames");
        ScriptingMethod* allocation = ProbeMethod("ProjectionAllocation");
        if (build == nullptr || use == nullptr || ours == nullptr || baseline == nullptr || allocation == nullptr ||
            !EnsureBenchTimeManager() ||
            !EnsureBenchShaders({ "Scripts/Social/Shadows/Shaders/BlobCaster.shader",
                "Scripts/Social/Shadows/Shaders/BlobReceiver.shader" }))
            return state.SkipWithError("runtime, shaders or shadow probe not ready");
        MonoObject* built = ScriptingInvocation(build).Invoke();
        if (!AnsweredTrue(built))
            return state.SkipWithError("the shadow system did not become ready");
        if (InvokeIntWithCount(use, int(state.range(0))) != state.range(0))
            return state.SkipWithError("the casters were not registered");
        // Both loops once before timing, so that neither pays for compiling its methods.
        InvokeWithCount(ours, kFramesPerLoop);
        InvokeWithCount(baseline, kFramesPerLoop);
        MonoObject* grown = InvokeWithCount(allocation, 1000);
        NerraBench::CompareInBlocks(state, 1, kFramesPerLoop, "frame", "bounds_reads_over_projection",
            [ours] { benchmark::DoNotOptimize(InvokeWithCount(ours, kFramesPerLoop)); },
            [baseline] { benchmark::DoNotOptimize(InvokeWithCount(baseline, kFramesPerLoop)); });
        state.counters["heap_growth_bytes_per_1000_frames"] =
            AnsweredLong(grown);
    }
}

BENCHMARK(ProjectionAgainstBoundsReads)->Arg(2)->Arg(8)->Arg(32);

// A UI render batch of 16,000 vertices uploaded every frame with the lists' own arrays (their capacities agree)
// against the same upload through ToArray copies, in managed loops alternated in the same run. The batch needs
// the toolkit's shader: it runs over the benchmarks' ES 2 device.

#include <benchmark/benchmark.h>

#include "Benchmarks/Common/BenchGLESDevice.h"
#include "Benchmarks/Common/BenchTiming.h"
#include "Benchmarks/Scripts/ScriptsBenchRuntime.h"

namespace
{
    constexpr int kFramesPerLoop = 20;

    ScriptingMethod* ProbeMethod(const char* name) { return ScriptProbeMethod("UIUploadProbe", name); }

    void BatchUploadAgainstCopies(benchmark::State& state)
    {
        if (!NerraBench::GetES2Device().device)
            return state.SkipWithError("no OpenGL ES 2 device");
        ScriptingMethod* build = ProbeMethod("Build");
        ScriptingMethod* ours = ProbeMethod("BatchFrames");
        ScriptingMethod* baseline = ProbeMethod("CopyFrames");
        if (build == nullptr || ours == nullptr || baseline == nullptr || !EnsureBenchTimeManager() ||
            !EnsureBenchShaders({ "Scripts/UI/Shaders/UIToolkitTinted.shader" }))
            return state.SkipWithError("runtime, shader or upload probe not ready");
        MonoObject* built = ScriptingInvocation(build).Invoke();
        if (!AnsweredTrue(built))
            return state.SkipWithError("the batch did not take the lists' arrays");
        CompareProbeLoops(state, ours, baseline, kFramesPerLoop, "frame", "copies_over_batch");
    }
}

BENCHMARK(BatchUploadAgainstCopies);

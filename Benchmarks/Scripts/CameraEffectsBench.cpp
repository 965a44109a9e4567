// The glow, the occlusion (downscale 2) and the contrast adaptation on a 1280 x 720 source against one plain
// copy of the source in the same run, both warmed alike and each block waited for on the device: the effects
// touch a small multiple of the screen's pixels, so a frame costs a small multiple of the copy
// ("effect_over_copy"). Over the benchmarks' ES 2 device, with the shipped shaders.

#include <benchmark/benchmark.h>

#include "Benchmarks/Common/BenchGLESDevice.h"
#include "Benchmarks/Common/BenchTiming.h"
#include "Benchmarks/Scripts/ScriptsBenchRuntime.h"
#include "Runtime/Textures/TempRenderTexturePool.h"

namespace
{
    constexpr int kFramesPerLoop = 4;

    void EffectAgainstCopy(benchmark::State& state, const char* effectLoop)
    {
        if (!NerraBench::GetES2Device().device)
            return state.SkipWithError("no OpenGL ES 2 device");
        ScriptingMethod* build = ScriptProbeMethod("CameraEffectsProbe", "Build");
        ScriptingMethod* ours = ScriptProbeMethod("CameraEffectsProbe", effectLoop);
        ScriptingMethod* baseline = ScriptProbeMethod("CameraEffectsProbe", "CopyFrames");
        const char* folder = "Scripts/FirstPass/CameraEffects/Shaders/";
        std::vector<std::string> files;
        for (const char* name : { "GlowOverlayShrink", "GlowOverlayCone", "GlowOverlayBlend", "ScreenSpaceOcclusion",
                                  "ContrastLuminance", "ContrastReduce", "ContrastAdapt", "ContrastApply" })
            files.push_back(std::string(folder) + name + ".shader");
        if (build == nullptr || ours == nullptr || baseline == nullptr || !EnsureBenchTimeManager() ||
            !EnsureBenchShaders({ files[0].c_str(), files[1].c_str(), files[2].c_str(), files[3].c_str(),
                                  files[4].c_str(), files[5].c_str(), files[6].c_str(), files[7].c_str() }))
            return state.SkipWithError("runtime, shaders or probe not ready");
        // The player's pool of temporaries, which the effects draw through.
        if (GetTempRenderTexturePool() == nullptr)
            CreateTempRenderTexturePool();
        if (!AnsweredTrue(ScriptingInvocation(build).Invoke()))
            return state.SkipWithError("the effects were not made");
        auto finished = [](ScriptingMethod* loop) {
            benchmark::DoNotOptimize(InvokeWithCount(loop, kFramesPerLoop));
            Nerra::gGL.Finish();
        };
        // Both once before timing: methods compiled, programs linked, temporaries in the pool.
        finished(ours);
        finished(baseline);
        // Wall clock in alternate blocks: the device's drawing runs on the driver's threads, not this one.
        // The calling thread's CPU time beside it: the script and engine side of the frames.
        double oursNs = 0.0, copyNs = 0.0, oursCpuNs = 0.0, copyCpuNs = 0.0;
        for (auto _ : state)
        {
            NerraBench::Stopwatch first;
            finished(ours);
            oursNs += first.WallNanoseconds();
            oursCpuNs += first.CpuNanoseconds();
            NerraBench::Stopwatch second;
            finished(baseline);
            copyNs += second.WallNanoseconds();
            copyCpuNs += second.CpuNanoseconds();
        }
        const double frames = double(state.iterations()) * kFramesPerLoop;
        state.counters["ms_per_frame"] = oursNs / frames * 1e-6;
        state.counters["copy_ms_per_frame"] = copyNs / frames * 1e-6;
        state.counters["effect_over_copy"] = copyNs > 0 ? oursNs / copyNs : 0;
        state.counters["thread_cpu_effect_over_copy"] = copyCpuNs > 0 ? oursCpuNs / copyCpuNs : 0;
    }

    void GlowAgainstCopy(benchmark::State& state) { EffectAgainstCopy(state, "GlowFrames"); }
    void OcclusionAgainstCopy(benchmark::State& state) { EffectAgainstCopy(state, "OcclusionFrames"); }
    void ContrastAgainstCopy(benchmark::State& state) { EffectAgainstCopy(state, "ContrastFrames"); }
}

BENCHMARK(GlowAgainstCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(OcclusionAgainstCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(ContrastAgainstCopy)->Unit(benchmark::kMillisecond);

// Applying a pass state whose device states are cached for the key, against making the four device
// states on every apply.

#include <benchmark/benchmark.h>

#include "Benchmarks/Common/BenchGLESDevice.h"
#include "Benchmarks/Common/BenchTiming.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Prismal/PassState.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"

namespace
{
    using namespace Nerra;
    using Prismal::ParserValue;

    void BM_ApplyPassStateCachedAgainstMakingStates(benchmark::State& state)
    {
        if (!NerraBench::GetES2Device().device)
        {
            state.SkipWithError("no OpenGL ES context");
            return;
        }
        Prismal::InitializeGlobals();
        // An alpha-blended, stencilled pass whose source factor and cull mode come from the material.
        Prismal::PassState pass;
        const int srcBlend = InternPropertyName("_BenchSrcBlend");
        const int cull = InternPropertyName("_BenchCull");
        pass.srcBlend = ParserValue(0.0f, srcBlend);
        pass.dstBlend = ParserValue(kBlendOneMinusSrcAlpha);
        pass.srcBlendAlpha = ParserValue(kBlendOne);
        pass.colorMask = ParserValue(15);
        pass.depthTest = ParserValue(kFuncLEqual);
        pass.cull = ParserValue(0.0f, cull);
        pass.stencilFaces[Prismal::PassState::kStencilBothFaces].comparison = ParserValue(kFuncEqual);
        Prismal::PropertySheet sheet;
        sheet.SetFloat(srcBlend, kBlendSrcAlpha);
        sheet.SetFloat(cull, kCullOff);
        const uint32_t key = 0x1234u;
        Prismal::EnsurePassDeviceStates(pass, 0, Prismal::GetGlobalProperties());
        Prismal::EnsurePassDeviceStates(pass, key, &sheet);

        const int kRepeats = 64;
        NerraBench::Stopwatch ours;
        for (auto _ : state)
            for (int i = 0; i < kRepeats; ++i)
                benchmark::DoNotOptimize(Prismal::ApplyPassState(pass, key, &sheet, nullptr));
        const double oursNs = ours.CpuNanoseconds();

        // The same apply, but the cache is empty each time, so the four states are made again.
        NerraBench::Stopwatch baseline;
        for (benchmark::IterationCount n = 0; n < state.iterations(); ++n)
            for (int i = 0; i < kRepeats; ++i)
            {
                pass.deviceStates.clear();
                benchmark::DoNotOptimize(Prismal::ApplyPassState(pass, key, &sheet, nullptr));
            }
        const double baselineNs = baseline.CpuNanoseconds();
        state.counters["cached_over_making_time"] = baselineNs > 0 ? oursNs / baselineNs : 0;
        state.SetItemsProcessed(state.iterations() * kRepeats);
    }
    BENCHMARK(BM_ApplyPassStateCachedAgainstMakingStates);
}

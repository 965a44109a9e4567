// GetTextureGLName (the device's texture-id map) against std::unordered_map on the same keys, for hits
// and for misses, measured in the same run.
#include <benchmark/benchmark.h>

#include "Benchmarks/Common/BenchGLESDevice.h"
#include "Benchmarks/Common/BenchTiming.h"

#include <chrono>
#include <unordered_map>
#include <vector>

namespace
{
    using namespace Nerra;
    using NerraBench::Seconds;

    // The ES 3 device, or the ES 2 one without an ES 3 context.
    GfxDevice* GetDevice()
    {
        if (GfxDevice* device = NerraBench::GetES3Device().device.get())
            return device;
        return NerraBench::GetES2Device().device.get();
    }

    // Registers count textures; hit keys are registered ids, miss keys ids made but never registered.
    void BM_GetTextureGLName(benchmark::State& state, bool hits)
    {
        GfxDevice* device = GetDevice();
        if (device == nullptr)
        {
            state.SkipWithError("no OpenGL ES context");
            return;
        }
        const int count = int(state.range(0));
        std::vector<TextureID> registered, keys;
        std::unordered_map<uint32_t, uint32_t> baselineMap;
        for (int i = 0; i < count; ++i)
        {
            const TextureID id = device->CreateTextureID();
            device->RegisterNativeTexture(id, uint32_t(i + 1));
            baselineMap[id.m_ID] = uint32_t(i + 1);
            registered.push_back(id);
            keys.push_back(hits ? id : device->CreateTextureID());
        }
        const int kLookups = 1024;
        std::vector<TextureID> order;
        for (int i = 0; i < kLookups; ++i)
            order.push_back(keys[size_t(i * 7919) % keys.size()]);

        auto start = std::chrono::steady_clock::now();
        for (auto _ : state)
        {
            uint32_t sum = 0;
            for (const TextureID id : order)
                sum += device->GetTextureGLName(id);
            benchmark::DoNotOptimize(sum);
        }
        const double ours = Seconds(start, std::chrono::steady_clock::now());
        start = std::chrono::steady_clock::now();
        for (benchmark::IterationCount n = 0; n < state.iterations(); ++n)
        {
            uint32_t sum = 0;
            for (const TextureID id : order)
            {
                auto it = baselineMap.find(id.m_ID);
                sum += it == baselineMap.end() ? 0 : it->second;
            }
            benchmark::DoNotOptimize(sum);
        }
        const double baseline = Seconds(start, std::chrono::steady_clock::now());
        state.counters["ours_over_unordered_map_time"] = baseline > 0 ? ours / baseline : 0;
        state.SetItemsProcessed(state.iterations() * kLookups);
        for (const TextureID id : registered)
            device->DeleteTexture(id);
    }
    BENCHMARK_CAPTURE(BM_GetTextureGLName, hits, true)->Arg(64)->Arg(4096);
    BENCHMARK_CAPTURE(BM_GetTextureGLName, misses, false)->Arg(64)->Arg(4096);
}

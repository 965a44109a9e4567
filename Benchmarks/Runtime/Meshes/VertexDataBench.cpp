// Baking 10,000 position, normal and UV vertices through the vertex-baking routines against the
// general routine, and growing vertex data in place against the channel-by-channel copy, each pair
// measured in the same run.
#include <benchmark/benchmark.h>

#include "Benchmarks/Common/BenchTiming.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/GfxDevice/TransformVertices.h"
#include "Runtime/Meshes/VertexData.h"

#include <vector>

namespace
{
    using namespace Nerra;
    using NerraBench::Seconds;

    const int kVertices = 10000;
    const uint32_t kMask = (1u << kVertexChannelPosition) | (1u << kVertexChannelNormal) |
                           (1u << kVertexChannelTexCoord0);

    struct BakeSource
    {
        std::vector<float> vertices;   // position, normal, uv: 8 floats each
        TransformVerticesSources sources;
        std::vector<uint8_t> out;
        Matrix4x4f matrix;

        BakeSource() : vertices(size_t(kVertices) * 8), out(size_t(kVertices) * 32 + 16)
        {
            for (size_t i = 0; i < vertices.size(); ++i)
                vertices[i] = float(i % 97) * 0.01f;
            const uint8_t* base = reinterpret_cast<const uint8_t*>(vertices.data());
            for (int c : {0, 1, 3})
            {
                sources.data[c] = base + (c == 0 ? 0 : c == 1 ? 12 : 24);
                sources.stride[c] = 32;
            }
            matrix.SetTRS(Vector3f(1, 2, 3), Quaternionf(0.1f, 0.2f, 0.3f, 0.927f), Vector3f(2, 2, 2));
        }
    };

    double TimeBake(BakeSource& source, benchmark::IterationCount iterations, bool forceGeneral)
    {
        const auto start = NerraBench::Clock::now();
        for (benchmark::IterationCount n = 0; n < iterations; ++n)
        {
            benchmark::DoNotOptimize(
                TransformVertices(source.sources, source.out.data(), source.matrix, kVertices, forceGeneral));
            benchmark::ClobberMemory();
        }
        return Seconds(start);
    }

    void BM_TransformVerticesFastRoutines(benchmark::State& state)
    {
        BakeSource source;
        if (!UsesFastTransformVertices(source.sources, false))
            state.SkipWithError("the layout does not take the fast routines");
        const auto start = NerraBench::Clock::now();
        for (auto _ : state)
        {
            benchmark::DoNotOptimize(TransformVertices(source.sources, source.out.data(), source.matrix, kVertices, false));
            benchmark::ClobberMemory();
        }
        const double ours = Seconds(start);
        const double general = TimeBake(source, state.iterations(), true);
        state.counters["fast_over_general_time"] = general > 0 ? ours / general : 0;
        state.SetItemsProcessed(state.iterations() * kVertices);
    }
    BENCHMARK(BM_TransformVerticesFastRoutines)->Unit(benchmark::kMicrosecond);

    // Seconds per growth by one vertex and back in the given streams layout, over at most iterations
    // growths or half a second, whichever ends first (the copied layout is far slower than the in-place one).
    double TimeGrowEach(const StreamsLayout& streams, benchmark::IterationCount iterations)
    {
        VertexData data;
        data.Resize(kVertices, kMask, streams, kChannelsFloat);
        const auto start = NerraBench::Clock::now();
        benchmark::IterationCount n = 0;
        while (n < iterations && (n % 64 != 0 || Seconds(start) < 0.5))
        {
            data.Resize(kVertices + 1 + uint32_t(n & 1), kMask, streams, kChannelsFloat);
            benchmark::DoNotOptimize(data.GetDataPtr());
            ++n;
        }
        return n > 0 ? Seconds(start) / double(n) : 0;
    }

    // One stream keeps its records as it grows (reallocated in place); the skinned layout's second stream
    // moves with the count (copied channel by channel).
    void BM_VertexDataResizeInPlace(benchmark::State& state)
    {
        VertexData data;
        data.Resize(kVertices, kMask, kStreamsSingle, kChannelsFloat);
        const auto start = NerraBench::Clock::now();
        uint32_t n = 0;
        for (auto _ : state)
        {
            data.Resize(kVertices + 1 + (n++ & 1), kMask, kStreamsSingle, kChannelsFloat);
            benchmark::DoNotOptimize(data.GetDataPtr());
        }
        const double ours = state.iterations() > 0 ? Seconds(start) / double(state.iterations()) : 0;
        const double copied = TimeGrowEach(kStreamsSkinned, state.iterations());
        state.counters["in_place_over_channel_copy_time"] = copied > 0 ? ours / copied : 0;
    }
    BENCHMARK(BM_VertexDataResizeInPlace)->Unit(benchmark::kMicrosecond);
}

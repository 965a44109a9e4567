// Welding 65536 vertices (half of them duplicates) against a weld through std::unordered_map.
#include "Runtime/Utilities/WeldVertices.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <random>
#include <unordered_map>
#include <vector>
#include "Benchmarks/Common/BenchTiming.h"

namespace
{
    using NerraBench::Seconds;
    // The largest count whose indices, 0 to 65535, all fit in uint16_t.
    const int kVertexCount = 65536;

    struct PositionKey
    {
        Vector3f p;
        // Exact comparison without a tolerance: only points with equal coordinates are merged.
        bool operator==(const PositionKey& o) const { return p.x == o.p.x && p.y == o.p.y && p.z == o.p.z; }
    };

    struct PositionHash
    {
        size_t operator()(const PositionKey& k) const
        {
            // The floats are hashed by their bit patterns; memcpy reads them without breaking the
            // aliasing rules. It relies on the vector starting with three packed 32-bit floats.
            uint32_t bits[3];
            std::memcpy(bits, &k.p, sizeof(bits));
            return std::hash<uint64_t>()((uint64_t(bits[0]) << 32) ^ (uint64_t(bits[1]) << 16) ^ bits[2]);
        }
    };

    dynamic_array<Vector3f> MakeVertices()
    {
        // A grid of 32768 points, each present twice, shuffled.
        std::vector<Vector3f> points;
        for (int i = 0; i < kVertexCount / 2; ++i)
        {
            // x and y alone identify a point: i = 129 gives column 1, row 1, so (0.25, 0.5, 3). No
            // two values of i collide, which leaves exactly 32768 distinct positions.
            Vector3f p(float(i % 128) * 0.25f, float(i / 128) * 0.5f, float(i % 7));
            points.push_back(p);
            points.push_back(p);
        }
        // A fixed seed, so repeated runs of the same build weld the same order.
        std::mt19937 random(3);
        std::shuffle(points.begin(), points.end(), random);
        dynamic_array<Vector3f> vertices;
        vertices.assign(points.begin(), points.end());
        return vertices;
    }

    // Welds in place, keeping the first occurrence of each position. Vertices A, B, A give remap
    // 0, 1, 0 and shrink to A, B; indices 2, 1 then become 0, 1. Each index must be below the
    // original vertex count, since it is looked up in remap.
    void MapWeld(std::vector<Vector3f>& vertices, std::vector<uint16_t>& indices, std::vector<uint16_t>& remap)
    {
        std::unordered_map<PositionKey, uint16_t, PositionHash> kept;
        // Room for the worst case of no duplicates, so the map never rehashes while filling.
        kept.reserve(vertices.size());
        remap.resize(vertices.size());
        size_t count = 0;
        for (size_t i = 0; i < vertices.size(); ++i)
        {
            // For a position already present, emplace inserts nothing and returns the existing
            // entry, whose value is the kept vertex's new index.
            auto inserted = kept.emplace(PositionKey{ vertices[i] }, uint16_t(count));
            if (inserted.second)
                vertices[count++] = vertices[i];
            remap[i] = inserted.first->second;
        }
        vertices.resize(count);
        for (uint16_t& index : indices)
            index = remap[index];
    }


    void BM_WeldVertices65536(benchmark::State& state)
    {
        const dynamic_array<Vector3f> source = MakeVertices();
        dynamic_array<uint16_t> sourceIndices;
        // Indices run from 65535 down to 0, so every vertex is referenced once.
        for (int i = 0; i < kVertexCount; ++i)
            sourceIndices.push_back(uint16_t(kVertexCount - 1 - i));

        double ours = 0.0;
        for (auto _ : state)
        {
            // Fresh copies each time, because a weld rewrites its inputs; they are made before the
            // clock starts, so weld_ms leaves them out.
            dynamic_array<Vector3f> vertices = source;
            dynamic_array<uint16_t> indices = sourceIndices;
            dynamic_array<uint16_t> remap;
            auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(WeldVertices(vertices, indices, remap));
            ours += Seconds(start, std::chrono::steady_clock::now());
            benchmark::DoNotOptimize(indices.data());
        }

        double baseline = 0.0;
        for (benchmark::IterationCount n = 0; n < state.iterations(); ++n)
        {
            std::vector<Vector3f> vertices(source.begin(), source.end());
            std::vector<uint16_t> indices(sourceIndices.begin(), sourceIndices.end());
            std::vector<uint16_t> remap;
            auto start = std::chrono::steady_clock::now();
            MapWeld(vertices, indices, remap);
            baseline += Seconds(start, std::chrono::steady_clock::now());
            benchmark::DoNotOptimize(indices.data());
        }

        // Average milliseconds per weld: 0.5 s over 100 iterations gives 5.
        state.counters["weld_ms"] = ours * 1e3 / double(state.iterations());
        state.counters["unordered_map_ms"] = baseline * 1e3 / double(state.iterations());
        state.counters["speedup_vs_unordered_map"] = ours > 0 ? baseline / ours : 0;
        state.SetItemsProcessed(state.iterations() * kVertexCount);
    }
    BENCHMARK(BM_WeldVertices65536)->Unit(benchmark::kMillisecond);
}

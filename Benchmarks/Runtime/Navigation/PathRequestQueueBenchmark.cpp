// A long path search served by the request queue in slices of 100 iterations per update, against the same
// search run in one go on a query of the same size: the cost per A* iteration of slicing.
#include "Runtime/Navigation/PathRequestQueue.h"
#include "Tools/NavMeshBaker/NavMeshBaker.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>
#include "Benchmarks/Common/BenchTiming.h"

namespace
{
    using NerraBench::Seconds;

    // Three tiles of 1 x 1 quads with walls the search must wind round: every fifth column closed but for
    // one row, at the top and the bottom in turn.
    NavMeshBaker::Description Maze()
    {
        NavMeshBaker::Description d;
        d.tileWidth = 10;
        d.tileHeight = 10;
        for (int t = 0; t < 3; ++t)
        {
            NavMeshBaker::Tile tile;
            tile.x = t;
            NavMeshBaker::AddQuadGrid(tile, t * 10, 0, t * 10 + 10, 10, 1, 0.0f, [](int x, int z) {
                // False closes a cell. For x = 4, x / 5 is 0 and even, so rows 0 to 8 are closed
                // and row 9 is open; for x = 9 it is 1, so only row 0 is open. The limit at 29
                // keeps the last column free for the end point.
                return !(x % 5 == 4 && x < 29 && ((x / 5) % 2 == 0 ? z < 9 : z > 0));
            });
            d.tiles.push_back(tile);
        }
        return d;
    }

    // Owns the baked maze, a query for the unsliced search and the two end polygons that both
    // searches use.
    struct Mesh
    {
        Mesh()
        {
            std::vector<uint8_t> container;
            std::string error;
            if (!NavMeshBaker::BakeContainer(Maze(), container, error))
                std::fprintf(stderr, "bake failed: %s\n", error.c_str());
            mesh = dtAllocNavMesh();
            mesh->init(container.data(), container.size());
            query = dtAllocNavMeshQuery();
            // The node limit equals the one given to the queue in the benchmark, so that both
            // searches work under the same limit. Change them together.
            query->init(mesh, 4096);
            // The points are the centres of 1 x 1 quads, and the tiny search box touches only the
            // quad around each of them, so no neighbour can be picked instead.
            const float extents[3] = {0.01f, 0.1f, 0.01f};
            query->findNearestPoly(start, extents, &filter, &startRef, nullptr);
            query->findNearestPoly(end, extents, &filter, &endRef, nullptr);
        }
        ~Mesh()
        {
            // The query was initialised with the mesh and is freed before it.
            dtFreeNavMeshQuery(query);
            dtFreeNavMesh(mesh);
        }
        dtNavMesh* mesh = nullptr;
        dtNavMeshQuery* query = nullptr;
        dtQueryFilter filter;
        float start[3] = {0.5f, 0, 0.5f};
        float end[3] = {29.5f, 0, 0.5f};
        dtPolyRef startRef = 0, endRef = 0;
    };

    // Uses Detour's sliced interface with a limit so high that one update call finishes the
    // search. It reports the iterations actually done, which the benchmark later uses as its
    // divisor.
    int Unsliced(Mesh& m, dtPolyRef* path, int& iterations)
    {
        m.query->initSlicedFindPath(m.startRef, m.endRef, m.start, m.end, &m.filter);
        m.query->updateSlicedFindPath(1 << 30, &iterations);
        int count = 0;
        m.query->finalizeSlicedFindPath(path, &count, 256);
        return count;
    }

    // Hands one search to the queue and updates until the request has either succeeded or failed;
    // while it is in progress it is neither. At 100 iterations per update, a search of 250
    // iterations needs at least three updates.
    int Sliced(Mesh& m, PathRequestQueue& queue, dtPolyRef* path, int& updates)
    {
        const int handle = queue.Request(m.startRef, m.endRef, m.start, m.end, m.filter);
        updates = 0;
        while (!dtStatusSucceed(queue.GetRequestStatus(handle)) && !dtStatusFailed(queue.GetRequestStatus(handle)))
        {
            queue.Update(100);
            ++updates;
        }
        int count = 0;
        uint32_t counter = 0;
        queue.GetPathResult(handle, path, &count, &counter, 256);
        return count;
    }

    void BM_PathRequestQueueUpdateBudget100(benchmark::State& state)
    {
        // Declared before the queue, so it is destroyed after it, and the mesh handed to the queue
        // outlives the queue.
        Mesh m;
        PathRequestQueue queue;
        queue.Init(256, 4096, m.mesh);
        dtPolyRef path[256];
        int iterations = 0, updates = 0;
        // Both warmed once, untimed.
        const int unslicedCount = Unsliced(m, path, iterations);
        const int slicedCount = Sliced(m, queue, path, updates);
        if (unslicedCount != slicedCount || unslicedCount == 0)
            state.SkipWithError("the sliced and unsliced searches differ");

        auto t0 = std::chrono::steady_clock::now();
        for (auto _ : state)
            benchmark::DoNotOptimize(Sliced(m, queue, path, updates));
        const double sliced = Seconds(t0, std::chrono::steady_clock::now());

        t0 = std::chrono::steady_clock::now();
        // Repeats the baseline as often as the library ran the sliced search, so both totals cover
        // the same number of searches and can be divided by the same figure.
        for (benchmark::IterationCount n = 0; n < state.iterations(); ++n)
            benchmark::DoNotOptimize(Unsliced(m, path, iterations));
        const double unsliced = Seconds(t0, std::chrono::steady_clock::now());

        // This is the number of A* iterations over all searches: 1000 searches of 250 iterations
        // give 250000. The count comes from the unsliced search and serves both sides, so the
        // ratio of the two figures is that of the two times.
        const double perSearch = double(state.iterations()) * double(iterations);
        state.counters["astar_iterations"] = iterations;
        state.counters["updates_per_search"] = updates;
        state.counters["ns_per_iteration"] = sliced * 1e9 / perSearch;
        state.counters["baseline_ns_per_iteration"] = unsliced * 1e9 / perSearch;
        state.counters["ratio_to_unsliced"] = unsliced > 0 ? sliced / unsliced : 0;
    }
    BENCHMARK(BM_PathRequestQueueUpdateBudget100);
}

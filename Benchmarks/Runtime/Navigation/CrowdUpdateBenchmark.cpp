// The crowd update at 50, 200 and 800 agents on the process-wide scheduler (3 workers) against the same crowd
// forced to one slice, frames of both timed alternately in the same run.
#include "Runtime/Navigation/CrowdManager.h"
#include "Runtime/Threads/Jobs/JobScheduler.h"
#include "Tools/NavMeshBaker/NavMeshBaker.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>
#include "Benchmarks/Common/BenchTiming.h"

namespace
{
    using NerraBench::Seconds;

    // A 60 x 30 floor of 2 x 2 quads over three tiles.
    std::vector<uint8_t> BakeFloor()
    {
        NavMeshBaker::Description d;
        // Three tiles of 20 x 30 side by side along x give the floor, each with 10 x 15 quads, 450
        // in all.
        d.tileWidth = 20;
        d.tileHeight = 30;
        for (int t = 0; t < 3; ++t)
        {
            NavMeshBaker::Tile tile;
            tile.x = t;
            NavMeshBaker::AddQuadGrid(tile, t * 20, 0, t * 20 + 20, 30, 2);
            d.tiles.push_back(tile);
        }
        std::vector<uint8_t> container;
        std::string error;
        NavMeshBaker::BakeContainer(d, container, error);
        return container;
    }

    // A crowd with a navigation mesh of its own. Two scenes built from the same container with the
    // same number of agents start out alike and differ only in the single slice setting.
    struct Scene
    {
        Scene(const std::vector<uint8_t>& container, int agents, bool single)
        {
            mesh = dtAllocNavMesh();
            mesh->init(container.data(), container.size());
            crowd.Init(4, 100);
            crowd.SetNavMesh(mesh, 5.0f);
            crowd.SetForceSingleSlice(single);
            CrowdAgentParams p{};
            p.radius = 0.4f;
            p.height = 2;
            p.maxAcceleration = 8;
            p.maxSpeed = 3.5f;
            p.priority = 50;
            p.updateFlags = kCrowdObstacleAvoidance | kCrowdAutoBraking;
            p.layerMask = 0xffffffffu;
            const float extents[3] = {1, 1, 1};
            dtQueryFilter filter;
            for (int i = 0; i < agents; ++i)
            {
                // Agents fill rows of 59 along x, one unit apart, up to 29 rows. Agent 60 is in
                // column 1 of row 1 and stands at (1.5, 1.5). The last term shifts agents only
                // from number 1711 on, so it stays zero for the counts used here.
                const float pos[3] = {0.5f + float(i % 59), 0, 0.5f + float((i / 59) % 29) + 0.3f * float(i / (59 * 29))};
                int handle = -1;
                crowd.AddAgent(handle, pos, p);
                // The target is the start mirrored through (29.75, 14.75): agent 60 goes from
                // (1.5, 1.5) to (58, 28). All routes run through the middle of the floor, which
                // brings the agents close to one another and gives obstacle avoidance work to do.
                const float target[3] = {59.5f - pos[0], 0, 29.5f - pos[2]};
                dtPolyRef ref = 0;
                // A move request needs the polygon as well as the point, so the target is first
                // looked up within one unit on each axis, using the crowd's own query.
                crowd.GetNavMeshQuery()->findNearestPoly(target, extents, &filter, &ref, nullptr);
                crowd.RequestMoveTarget(handle, ref, target);
            }
        }
        ~Scene()
        {
            // The crowd was given the mesh, and as a member it is destroyed only after this body
            // has run. It is therefore purged while the mesh still exists.
            crowd.Purge();
            dtFreeNavMesh(mesh);
        }
        dtNavMesh* mesh = nullptr;
        CrowdManager crowd;
    };

    void BM_CrowdUpdateSlicedAgainstOneSlice(benchmark::State& state)
    {
        // The scheduler is shared by the process, so an existing one is replaced. Fixing it at
        // three workers keeps the setup the same whatever ran before.
        DestroyJobScheduler();
        CreateJobScheduler(3);
        const std::vector<uint8_t> container = BakeFloor();
        const int agents = int(state.range(0));
        Scene sliced(container, agents, false), single(container, agents, true);
        // Both warmed alike: searches served, agents under way.
        for (int i = 0; i < 20; ++i)
        {
            sliced.crowd.Update(1.0f / 30.0f, nullptr);
            single.crowd.Update(1.0f / 30.0f, nullptr);
        }
        double slicedTime = 0, singleTime = 0;
        int slices = 0;
        bool slicedFirst = true;
        for (auto _ : state)
        {
            // Each goes first every other frame, so that neither always finds the caches the other left.
            for (int turn = 0; turn < 2; ++turn)
            {
                // Turn 0 runs the sliced crowd when slicedFirst is true and the single one when it
                // is false; turn 1 runs the other. Both crowds advance exactly one frame per
                // iteration.
                const bool runSliced = (turn == 0) == slicedFirst;
                auto t0 = std::chrono::steady_clock::now();
                (runSliced ? sliced : single).crowd.Update(1.0f / 30.0f, nullptr);
                const double spent = Seconds(t0, std::chrono::steady_clock::now());
                if (runSliced)
                {
                    slicedTime += spent;
                    // The count is static and not tied to one crowd, so it is read right after the
                    // sliced update, before the other crowd can run.
                    slices = CrowdManager::GetLastSliceCount();
                }
                else
                    singleTime += spent;
            }
            slicedFirst = !slicedFirst;
        }
        state.counters["slices"] = slices;
        state.counters["us_per_update"] = slicedTime * 1e6 / double(state.iterations());
        state.counters["one_slice_us_per_update"] = singleTime * 1e6 / double(state.iterations());
        state.counters["ratio_to_one_slice"] = singleTime > 0 ? slicedTime / singleTime : 0;
        DestroyJobScheduler();
    }
    // With the 20 warm-up frames each crowd simulates 320 frames, about 10.7 seconds. At 3.5 units
    // a second an agent covers at most some 37 units, so those crossing the floor lengthwise,
    // nearly 60 units, are still moving at the end.
    BENCHMARK(BM_CrowdUpdateSlicedAgainstOneSlice)->Arg(50)->Arg(200)->Arg(800)->Iterations(300);
}

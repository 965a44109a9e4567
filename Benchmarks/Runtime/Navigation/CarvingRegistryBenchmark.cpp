// The carving registry's frame with 1, 5 and 20 moving carving boxes on a mesh of 18 tiles, against restoring
// every tile of the mesh from its container, both timed alternately in the same run.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Navigation/CarvingRegistry.h"
#include "Runtime/Navigation/NavMesh.h"
#include "Runtime/Navigation/NavMeshObstacle.h"
#include "Runtime/Navigation/NavMeshSettings.h"
#include "Tools/NavMeshBaker/NavMeshBaker.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>
#include "Benchmarks/Common/BenchObjectModel.h"
#include "Benchmarks/Common/BenchTiming.h"

namespace
{
    using NerraBench::Seconds;

    // A 60 x 30 floor of 2 x 2 quads in 10 x 10 tiles.
    NavMeshBaker::Description Floor()
    {
        // Six by three tiles of 10 units a side give the 60 x 30 floor, and each tile holds 5 x 5
        // quads. The tile's row along z goes into tile.y.
        NavMeshBaker::Description d;
        d.maxPolys = 1024;
        for (int tz = 0; tz < 3; ++tz)
            for (int tx = 0; tx < 6; ++tx)
            {
                NavMeshBaker::Tile tile;
                tile.x = tx;
                tile.y = tz;
                NavMeshBaker::AddQuadGrid(tile, tx * 10, tz * 10, tx * 10 + 10, tz * 10 + 10, 2);
                d.tiles.push_back(tile);
            }
        return d;
    }

    // Where box i stands at step t: circling the floor, each on its own track.
    Vector3f Track(int i, int t)
    {
        // Neighbouring boxes are 0.7 radians apart and each step turns them by 0.05, so a full
        // circle takes about 126 steps.
        const float angle = float(i) * 0.7f + float(t) * 0.05f;
        // There are five radii, from 4 to 12.8. Box 5 has the radius of box 0 again but stands 3.5
        // radians further round.
        const float radius = 4.0f + float(i % 5) * 2.2f;
        // The x axis is stretched by 2.2, so the widest track reaches 12.8 * 2.2 = 28.16 from the
        // centre and covers x from 1.84 to 58.16 and z from 2.2 to 27.8. Larger radii would carry
        // boxes off the floor.
        return Vector3f(30.0f + radius * std::cos(angle) * 2.2f, 0.5f, 15.0f + radius * std::sin(angle));
    }

    // Each iteration moves the boxes once, untimed, and then times one registry update and one
    // restore of all tiles. Both work on the mesh of the same asset.
    void BM_CarvingUpdateAgainstRestoringEveryTile(benchmark::State& state)
    {
        EnsureBenchGameObjectModel();
        NavMesh* asset = static_cast<NavMesh*>(ProduceObjectOfClass<NavMesh>(kMemNavigation, kCreateObjectDefault));
        asset->AssignNewInstanceID();
        std::string error;
        NavMeshBaker::BakeInto(Floor(), *asset, error);
        asset->Create();
        NavMeshSettings* settings =
            static_cast<NavMeshSettings*>(ProduceObjectOfClass<NavMeshSettings>(kMemManager, kCreateObjectDefault));
        settings->AssignNewInstanceID();
        settings->SetNavMesh(asset);
        // The context is shared by the whole process, so the manager found here is kept and put
        // back at the end.
        GameManager* previous = GetManagerFromContext(ManagerContext::kNavMeshSettings);
        SetManagerInContext(ManagerContext::kNavMeshSettings, settings);

        const int boxes = int(state.range(0));
        CarvingRegistry registry;
        std::vector<Nerra::GameObject*> objects;
        std::vector<NavMeshObstacle*> obstacles;
        for (int i = 0; i < boxes; ++i)
        {
            Nerra::GameObject* gameObject = NewBenchGameObject("Box", nullptr);
            gameObject->GetTransformPtr()->SetPosition(Track(i, 0));
            auto* obstacle = static_cast<NavMeshObstacle*>(
                AddComponentUnchecked(*gameObject, ClassID::NavMeshObstacle, nullptr, nullptr));
            obstacle->SetRadius(0.5f);
            obstacle->SetHeight(0.5f);
            obstacle->SetCarving(true);
            int handle = -1;
            // AddObstacle fills in the handle. It is passed on to the obstacle, and the teardown
            // reads it back from there instead of keeping a list of its own.
            registry.AddObstacle(*obstacle, handle);
            obstacle->SetCarvingHandle(handle);
            objects.push_back(gameObject);
            obstacles.push_back(obstacle);
        }
        dtNavMesh* mesh = asset->GetInternalNavMesh();
        auto moveAll = [&](int t) {
            for (int i = 0; i < boxes; ++i)
                objects[size_t(i)]->GetTransformPtr()->SetPosition(Track(i, t));
        };
        // Goes over every tile slot up to the mesh's maximum and restores it from the data the
        // asset holds. The cost therefore follows the size of the mesh and not the number of
        // boxes.
        auto restoreAll = [&] {
            for (int slot = 0; slot < mesh->getMaxTiles(); ++slot)
                RestoreTile(mesh, asset->GetMeshData(), asset->GetMeshDataSize(), slot);
        };
        // Both warmed alike.
        int step = 0;
        for (int i = 0; i < 10; ++i)
        {
            moveAll(++step);
            registry.Update();
            restoreAll();
        }
        registry.Update();

        double carveTime = 0, restoreTime = 0;
        int rebuilt = 0;
        bool carveFirst = true;
        for (auto _ : state)
        {
            // The boxes move before either clock is started, so setting transforms is in neither
            // figure. The step count runs on from the warm-up, and the first measured position is
            // step 11.
            moveAll(++step);
            for (int turn = 0; turn < 2; ++turn)
            {
                // With carveFirst true, turn 0 carves and turn 1 restores. With it false, turn 0
                // compares true with false and restores, and turn 1 compares false with false and
                // carves. Each side thus runs exactly once per iteration.
                const bool runCarve = (turn == 0) == carveFirst;
                if (!runCarve)
                {
                    auto t0 = std::chrono::steady_clock::now();
                    restoreAll();
                    restoreTime += Seconds(t0, std::chrono::steady_clock::now());
                    continue;
                }
                auto t0 = std::chrono::steady_clock::now();
                // The result of Update is counted so that the report shows how many updates did
                // real work. A share of 1.0 means that every measured update rebuilt something; a
                // lower one means the mean time includes idle updates.
                rebuilt += registry.Update() ? 1 : 0;
                carveTime += Seconds(t0, std::chrono::steady_clock::now());
            }
            carveFirst = !carveFirst;
        }
        state.counters["us_per_update"] = carveTime * 1e6 / double(state.iterations());
        state.counters["restore_all_us"] = restoreTime * 1e6 / double(state.iterations());
        state.counters["ratio_to_restore_all"] = restoreTime > 0 ? carveTime / restoreTime : 0;
        state.counters["updates_that_rebuilt"] = double(rebuilt) / double(state.iterations());

        for (NavMeshObstacle* obstacle : obstacles)
        {
            int handle = obstacle->GetCarvingHandle();
            // The registry was given these obstacles by reference, so they are taken out before
            // the game objects that own them are destroyed.
            registry.RemoveObstacle(handle);
        }
        for (Nerra::GameObject* gameObject : objects)
            DestroyObjectChecked(gameObject);
        // The previous manager goes back before the settings are deleted, so the context does not
        // point at a dead object. The mesh asset goes last because the settings were given it.
        SetManagerInContext(ManagerContext::kNavMeshSettings, previous);
        DestroyObjectChecked(settings);
        DestroyObjectChecked(asset);
    }
    // The fixed count gives every box number the same 200 steps. At 0.05 radians each that is 10
    // radians, more than one full lap.
    BENCHMARK(BM_CarvingUpdateAgainstRestoringEveryTile)->Arg(1)->Arg(5)->Arg(20)->Iterations(200);
}

// One detail patch baked at the 50000-vertex budget (8 x 8 cells of 255 billboard-grass objects, 12500 quads)
// into a new mesh, against a memcpy of the same mesh's vertex bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Benchmarks/Common/BenchObjectModel.h"
#include "Benchmarks/Common/BenchTiming.h"
#include "Runtime/Meshes/Mesh.h"
#include "Benchmarks/Runtime/Terrain/TerrainBenchData.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
    // Bakes the same patch mesh over and over and deletes it after each bake, so allocation and
    // release are part of the measured cost. Scene sets up a database with one grass prototype and
    // one patch, then bakes once in advance to get the vertex bytes that the memcpy side copies.
    // The prototype and the patch must be in the database before RebuildIfDirty, and the first
    // Build comes after that call.
    struct Scene
    {
        Scene()
        {
            EnsureBenchGameObjectModel();
            data = MakeBenchTerrainData(2, 0, Vector3f(100, 1, 100));
            texture = CreateTexture2DObject(kMemTexture, 0);
            texture->InitTexture(4, 4, 4, 0, 1, 0);
            DetailDatabase& details = data->GetDetailDatabase();
            DetailPrototype grass;
            grass.renderMode = 0;
            grass.prototypeTexture = PPtr<Texture2D>(texture);
            details.m_DetailPrototypes.push_back(grass);
            details.m_PatchCount = 1;
            details.m_PatchSamples = 8;
            DetailPatch patch;
            // Index 0 names the only prototype pushed above.
            patch.layerIndices = { 0 };
            // 64 cells of 255 ask for 16320 objects, more than the 12500 quads of 4 vertices that
            // fit in 50000, so the budget and not the density sets the size of the mesh.
            patch.numberOfObjects.assign(64, 255);
            details.m_Patches.push_back(patch);
            details.RebuildIfDirty();
            Mesh* mesh = Build();
            const Nerra::VertexData& vertices = mesh->GetVertexData();
            // The bytes are copied out because the mesh is deleted just below. The destination
            // gets its full size here, so the timed memcpy never allocates.
            source.assign(vertices.GetDataPtr(), vertices.GetDataPtr() + vertices.GetDataSize());
            destination.resize(source.size());
            DeleteObject(mesh);
        }
        ~Scene()
        {
            DeleteObject(data);
            DeleteObject(texture);
        }
        // Returns a newly baked mesh that the caller must delete. The database itself is left in
        // place, so this can be called repeatedly.
        Mesh* Build()
        {
            return data->GetDetailDatabase().BuildPatchMesh(0, 0, data->GetHeightmap().GetSize(), 0, 0, 1.0f);
        }

        TerrainData* data = nullptr;
        Texture2D* texture = nullptr;
        std::vector<uint8_t> source, destination;
    };

    void BM_DetailPatchAtTheVertexBudget(benchmark::State& state)
    {
        // Made and gone in each call: a static scene would go after the device at exit.
        Scene scene;
        NerraBench::CompareInBlocks(state, 1, 50000.0, "vertex", "memcpy_of_the_vertex_bytes",
            [&] {
                Mesh* mesh = scene.Build();
                benchmark::DoNotOptimize(mesh);
                DeleteObject(mesh);
            },
            [&] {
                std::memcpy(scene.destination.data(), scene.source.data(), scene.source.size());
                benchmark::DoNotOptimize(scene.destination.data());
                // Makes the compiler assume the copied bytes are read, so it cannot drop a memcpy
                // that the next one overwrites.
                benchmark::ClobberMemory();
            });
    }
    BENCHMARK(BM_DetailPatchAtTheVertexBudget)->Unit(benchmark::kMillisecond)->MinTime(1.0);
}

// 1,000 mesh renderers of one small quad mesh queued for one pass and drawn by the mesh batch routine (one
// dynamic batch a run), against one draw per renderer, in the same run.
#include <benchmark/benchmark.h>

#include "Benchmarks/Common/BenchGLESDevice.h"
#include "Benchmarks/Common/BenchObjectModel.h"
#include "Benchmarks/Common/BenchRendererGrid.h"
#include "Benchmarks/Common/BenchTiming.h"
#include "Runtime/Filters/Batching/DynamicBatchRenderer.h"
#include "Runtime/Filters/MeshRenderer.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Meshes/Mesh.h"

#include <vector>

namespace
{
    using namespace Nerra;
    using NerraBench::Seconds;

    const int kRenderers = 1000;

    // One quad mesh, the renderers that draw it at their cells, and a position program bound.
    struct Scene
    {
        Mesh* mesh = nullptr;
        // Made without game objects, so the Scene owns these directly and deletes each one itself.
        std::vector<MeshRenderer*> renderers;
        // Runs parallel to renderers: entry r is the cell matrix handed to the queue with renderer
        // r, in place of a transform.
        std::vector<Matrix4x4f> matrices;
        ChannelBindings bindings;
        GLuint program = 0;

        Scene()
        {
            EnsureBenchGameObjectModel();
            mesh = static_cast<Mesh*>(ProduceObjectOfClass<Mesh>(kMemBaseObject, 0));
            mesh->AssignNewInstanceID();
            mesh->Reset();
            const Vector3f quad[4] = {{0, 0, 0}, {0.04f, 0, 0}, {0.04f, 0.06f, 0}, {0, 0.06f, 0}};
            mesh->SetVertices(quad, 4);
            const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
            mesh->SetSubMeshCount(1);
            mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles, 0);
            for (int r = 0; r < kRenderers; ++r)
            {
                MeshRenderer* renderer =
                    static_cast<MeshRenderer*>(ProduceObjectOfClass<MeshRenderer>(kMemBaseObject, 0));
                renderer->AssignNewInstanceID();
                renderer->SetSharedMesh(mesh);
                renderers.push_back(renderer);
                matrices.push_back(NerraBench::GridCellMatrix(r));
            }
            bindings.Bind(kShaderChannelVertex, 1);
            program = NerraBench::MakePositionProgram();
            // Bound straight through GL and left bound while the Scene lives, so the draws need no
            // material or pass setup.
            gGL.UseProgram(program);
        }
        // Renderers go before the mesh they refer to. The program is unbound first because GL puts
        // off deleting a program that is still current.
        ~Scene()
        {
            for (MeshRenderer* renderer : renderers)
                DeleteObject(renderer);
            DeleteObject(mesh);
            gGL.UseProgram(0);
            gGL.DeleteProgram(program);
            // The program was changed by direct GL calls, so the device is told to drop the state
            // it has on record.
            GetGfxDevice().InvalidateState();
        }
    };

    void BM_MeshRenderersThroughTheBatchRoutine(benchmark::State& state)
    {
        GfxDeviceGLES20* device = NerraBench::GetES2Device().device.get();
        if (!device)
        {
            state.SkipWithError("no OpenGL ES context");
            return;
        }
        // Built only after the device check, because its constructor already makes GL calls.
        Scene scene;
        DynamicBatchRenderer queue;
        const auto start = std::chrono::steady_clock::now();
        for (auto _ : state)
        {
            // Every entry has the same mesh, submesh, bindings and last argument and differs only
            // in its matrix, which lets neighbours join one run.
            for (int r = 0; r < kRenderers; ++r)
                queue.Add(*scene.renderers[size_t(r)], 0, scene.bindings, scene.matrices[size_t(r)], 0);
            // Draws what is still queued before the frame ends; without it, entries could carry
            // over into the next iteration.
            queue.Flush();
            gGL.Finish();
        }
        const double ours = Seconds(start, std::chrono::steady_clock::now());
        // Times the same scene for the same number of iterations, outside the benchmark loop, so
        // the library's own time covers batching alone.
        const double baseline = NerraBench::TimePerRendererDraws(scene, 0, state.iterations());
        // Below 1 means batching is faster: 1 s against 4 s gives 0.25.
        state.counters["batched_over_per_renderer_draws_time"] = baseline > 0 ? ours / baseline : 0;
        state.SetItemsProcessed(state.iterations() * kRenderers);
    }
    BENCHMARK(BM_MeshRenderersThroughTheBatchRoutine)->Unit(benchmark::kMillisecond);
}

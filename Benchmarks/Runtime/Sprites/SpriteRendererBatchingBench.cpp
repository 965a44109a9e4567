// 1,000 sprite renderers of one small quad sprite queued for one pass and drawn by the sprite batch
// routine (runs of up to 2048 indices), against one draw per renderer, in the same run.
#include <benchmark/benchmark.h>

#include "Benchmarks/Common/BenchGLESDevice.h"
#include "Benchmarks/Common/BenchObjectModel.h"
#include "Benchmarks/Common/BenchRendererGrid.h"
#include "Benchmarks/Common/BenchTiming.h"
#include "Runtime/Filters/Batching/DynamicBatchRenderer.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Sprites/Sprite.h"
#include "Runtime/Sprites/SpriteRenderer.h"

#include <vector>

namespace
{
    using namespace Nerra;
    using NerraBench::Seconds;

    // Draws the same sprites in two ways and reports the batched time over the time of separate
    // draws. Scene creates the sprite, its renderers and their matrices and binds a program
    // directly in GL; its destructor takes all of that down again. The constructor already needs a
    // working context, so the benchmark checks the device before making a Scene. The batch items
    // pair renderer r with matrix r and are built before the clock starts.
    const int kRenderers = 1000;

    // One quad sprite, the renderers that draw it at their cells, and a position program bound.
    struct Scene
    {
        Sprite* sprite = nullptr;
        std::vector<SpriteRenderer*> renderers;
        std::vector<Matrix4x4f> matrices;
        ChannelBindings bindings;
        GLuint program = 0;

        Scene()
        {
            EnsureBenchGameObjectModel();
            sprite = static_cast<Sprite*>(ProduceObjectOfClass<Sprite>(kMemBaseObject, 0));
            sprite->AssignNewInstanceID();
            SpriteRenderData& data = sprite->GetRenderData();
            for (int corner = 0; corner < 4; ++corner)
            {
                SpriteVertex vertex;
                // Bit 0 of the corner picks x and bit 1 picks y: corner 1 is (0.04, 0), corner 2
                // is (0, 0.06) and corner 3 is (0.04, 0.06).
                vertex.pos = Vector3f(corner & 1 ? 0.04f : 0.0f, corner & 2 ? 0.06f : 0.0f, 0.0f);
                data.vertices.push_back(vertex);
            }
            // Two triangles that share the diagonal from corner 0 to corner 3. At 6 indices a
            // sprite, a run of 2048 indices holds at most 341 sprites, so 1000 renderers need at
            // least 3 runs.
            for (int index : {0, 1, 3, 0, 3, 2})
                data.indices.push_back(uint16_t(index));
            for (int r = 0; r < kRenderers; ++r)
            {
                SpriteRenderer* renderer =
                    static_cast<SpriteRenderer*>(ProduceObjectOfClass<SpriteRenderer>(kMemBaseObject, 0));
                renderer->AssignNewInstanceID();
                renderer->SetSprite(PPtr<Sprite>(sprite));
                renderers.push_back(renderer);
                // Pushed in step with renderers: both vectors must keep the same order, because
                // the items below index them with the same r.
                matrices.push_back(NerraBench::GridCellMatrix(r));
            }
            bindings.Bind(kShaderChannelVertex, 1);
            program = NerraBench::MakePositionProgram();
            gGL.UseProgram(program);
        }
        ~Scene()
        {
            // The renderers refer to the sprite, so they are deleted before it.
            for (SpriteRenderer* renderer : renderers)
                DeleteObject(renderer);
            DeleteObject(sprite);
            gGL.UseProgram(0);
            gGL.DeleteProgram(program);
            // The program was bound and unbound through gGL rather than through the device, so the
            // device's view of the GL state is invalidated before other code draws with it.
            GetGfxDevice().InvalidateState();
        }
    };

    void BM_SpriteRenderersThroughRenderMultiple(benchmark::State& state)
    {
        GfxDeviceGLES20* device = NerraBench::GetES2Device().device.get();
        if (!device)
        {
            state.SkipWithError("no OpenGL ES context");
            return;
        }
        Scene scene;
        std::vector<BatchItem> items;
        for (int r = 0; r < kRenderers; ++r)
            items.push_back({scene.matrices[size_t(r)], scene.renderers[size_t(r)], 0, 2});
        const auto start = std::chrono::steady_clock::now();
        for (auto _ : state)
        {
            SpriteRenderer::RenderMultiple(items.data(), kRenderers, scene.bindings);
            // GL may queue draws and return early. Finish waits until they are done, so the clock
            // covers the drawing and not just the submission.
            gGL.Finish();
        }
        const double ours = Seconds(start, std::chrono::steady_clock::now());
        // The baseline gets the iteration count the timed loop arrived at, so both totals stand
        // for the same number of frames. For example, 30 ms against 120 ms gives 0.25, a batched
        // frame at a quarter of the cost.
        const double baseline = NerraBench::TimePerRendererDraws(scene, 2, state.iterations());
        state.counters["batched_over_per_renderer_draws_time"] = baseline > 0 ? ours / baseline : 0;
        state.SetItemsProcessed(state.iterations() * kRenderers);
    }
    BENCHMARK(BM_SpriteRenderersThroughRenderMultiple)->Unit(benchmark::kMillisecond);
}

// Building a canvas's batched mesh from 120 four-vertex items (a 12 x 10 grid of quads apart from one
// another, two materials alternating, each item moved by its own matrix) against a memcpy of the items'
// vertex bytes. The counter "memcpy_over_build" is the baseline's time over ours.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Benchmarks/Common/BenchObjectModel.h"
#include "Benchmarks/Common/BenchTiming.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/UI/BatchedMesh.h"

namespace
{
    // Fills 12 columns and 10 rows.
    constexpr int kItems = 120;

    void BM_BatchedMeshBuildAgainstCopyingTheVertexBytes(benchmark::State& state)
    {
        EnsureBenchGameObjectModel();
        // Sized once and never resized, because the items below keep pointers into it.
        std::vector<UI::UIVertex> vertices(size_t(kItems) * 4);
        std::vector<UI::CanvasItem> items(kItems);
        for (int i = 0; i < kItems; ++i)
        {
            // Item 25 lands in column 1, row 2, at x = 20 and y = 40. Quads are 16 wide on a step
            // of 20, which leaves gaps of 4, so no two overlap.
            const float x = float(i % 12) * 20.0f;
            const float y = float(i / 12) * 20.0f;
            // The largest red value is 119 * 2 = 238, which still fits in a byte.
            const ColorRGBA32 tint(uint8_t(i * 2), 200, 100, 255);
            UI::UIVertex* quad = &vertices[size_t(i) * 4];
            quad[0] = UI::UIVertex{ Vector3f(0, 0, 0), tint, Vector2f(0, 0) };
            quad[1] = UI::UIVertex{ Vector3f(0, 16, 0), tint, Vector2f(0, 1) };
            quad[2] = UI::UIVertex{ Vector3f(16, 16, 0), tint, Vector2f(1, 1) };
            quad[3] = UI::UIVertex{ Vector3f(16, 0, 0), tint, Vector2f(1, 0) };
            UI::CanvasItem& item = items[size_t(i)];
            // Neighbours get materials 1 and 2 in turn, so batching in plain item order would
            // break at every item.
            item.material = 1 + i % 2;
            item.matrix.SetTranslate(Vector3f(x, y, 0.0f));
            item.vertices = quad;
            item.vertexCount = 4;
            item.color = ColorRGBA32(255, 128, 64, 200);
            item.boundsMin = Vector3f(0, 0, 0);
            item.boundsMax = Vector3f(16, 16, 0);
            // Computed from the bounds and the matrix, so it has to come after both are set.
            item.screenRect = UI::CanvasItemScreenRect(item.boundsMin, item.boundsMax, item.matrix);
        }
        const size_t bytes = vertices.size() * sizeof(UI::UIVertex);
        std::vector<uint8_t> copy(bytes);
        UI::BatchedMesh batched;
        size_t sink = 0;
        NerraBench::CompareInBlocks(state, 16, 1.0, "build", "memcpy_over_build",
            [&] {
                // The same BatchedMesh is rebuilt each time, so construction and the final Clear
                // stay outside the timing.
                batched.Build(items.data(), kItems, 0.75f, false, false);
                sink += batched.GetMesh()->GetVertexCount();
            },
            [&] {
                std::memcpy(copy.data(), vertices.data(), bytes);
                // Makes the compiler treat the copied bytes as read, so the memcpy has to be
                // carried out in full.
                benchmark::ClobberMemory();
                sink += copy[bytes / 2];
            });
        benchmark::DoNotOptimize(sink);
        // With no overlaps, drawing order between the materials doesn't matter and each can form
        // one batch. Another count means the timing was of different work.
        if (batched.GetBatchCount() != 2)
            state.SkipWithError("the grid should batch into two");
        batched.Clear();
    }
}

BENCHMARK(BM_BatchedMeshBuildAgainstCopyingTheVertexBytes);

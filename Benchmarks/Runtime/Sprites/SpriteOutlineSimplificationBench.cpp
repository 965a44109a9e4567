// Simplifying the outline of a 256 x 256 sprite (a wavy blob) at the 2D collider's detail, recomputing
// only the costs next to each removal against recomputing every point's cost in each pass, in the same
// run.
#include <benchmark/benchmark.h>

#include "Benchmarks/Common/BenchTiming.h"
#include "Runtime/Sprites/SpriteOutline.h"
#include "Runtime/Sprites/SpriteOutlineSimplification.h"

#include <cmath>
#include <vector>

namespace
{
    const int kSize = 256;
    const float kColliderTolerance = 0.75f;   // detail 0.25

    // The prepared outer outline of a blob whose radius waves around the centre.
    SpriteOutline PreparedBlobOutline()
    {
        std::vector<ColorRGBA32> pixels(size_t(kSize) * kSize);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
            {
                const float dx = x + 0.5f - kSize / 2.0f, dy = y + 0.5f - kSize / 2.0f;
                const float angle = std::atan2(dy, dx);
                const float radius = 90.0f + 18.0f * std::sin(7.0f * angle) + 6.0f * std::sin(23.0f * angle);
                pixels[size_t(x) + size_t(y) * kSize].a = dx * dx + dy * dy < radius * radius ? 255 : 0;
            }
        SpriteOutlineMask reference;
        BuildSpriteOutlineMask(pixels.data(), kSize, kSize, 200, 1, reference);
        SpriteOutlineMask working = reference;
        SpriteOutline outline;
        while (TraceNextSpriteOutline(working, reference, outline))
            if (outline.kind == SpriteOutline::kOuter && outline.area >= 4.0f)
                break;
        PrepareSpriteOutline(outline, kSize, kSize, 1.0f);
        return outline;
    }

    void BM_SpriteOutlineSimplification(benchmark::State& state)
    {
        SpriteOutline ours = PreparedBlobOutline();
        SpriteOutline baseline = ours;
        state.counters["prepared_points"] = double(ours.prepared.size());
        NerraBench::CompareInBlocks(state, 2, 1.0, "outline", "every_point_over_marked",
            [&] {
                SimplifySpriteOutline(ours, kColliderTolerance, 1, SpriteOutlineCostUpdate::kMarkedPoints);
                benchmark::DoNotOptimize(ours.points.data());
            },
            [&] {
                SimplifySpriteOutline(baseline, kColliderTolerance, 1, SpriteOutlineCostUpdate::kEveryPoint);
                benchmark::DoNotOptimize(baseline.points.data());
            });
        state.counters["simplified_points"] = double(ours.points.size());
    }
    BENCHMARK(BM_SpriteOutlineSimplification)->Unit(benchmark::kMillisecond);
}

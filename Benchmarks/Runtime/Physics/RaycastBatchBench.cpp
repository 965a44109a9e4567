// 10,000 short segments among 200 static box colliders on the Bullet kit: the ray-cast module's batch (one
// bounds query for all segments, then each segment against the shapes the bounds gathered) against a naive
// loop that ray-tests every box for every segment, in the same run.
#include <benchmark/benchmark.h>

#include "Benchmarks/Common/BenchObjectModel.h"
#include "Benchmarks/Common/BenchTiming.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/BaseClasses/RaycastHit.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/PhysicsManager.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
    constexpr int kBoxes = 200;
    constexpr int kSegments = 10000;

    // The boxes and segments that both sides share. It is filled once by the constructor, and
    // neither side changes the shapes or the segments, so repeated runs see the same input.
    struct Scene
    {
        std::vector<NxShape*> shapes;
        std::vector<BatchedRaycast> segments;
        // Sized in full up front, because the batch is handed a bare pointer and needs room for a
        // result for each segment.
        std::vector<BatchedRaycastResult> results = std::vector<BatchedRaycastResult>(kSegments);

        Scene()
        {
            EnsureBenchGameObjectModel();
            InitializePhysics();
            auto* manager = static_cast<PhysicsManager*>(
                Object::Produce(ClassID::PhysicsManager, 0, kMemManager, kCreateObjectDefault));
            manager->Reset();
            SetManagerInContext(ManagerContext::kPhysicsManager, manager);
            // A 20 x 10 grid of 1 m boxes, 3 m apart, on the ground plane.
            for (int i = 0; i < kBoxes; ++i)
            {
                Nerra::GameObject* gameObject = NewBenchGameObject("Box", nullptr, false);
                // Twenty boxes to a row: box 47 is column 7 of row 2, at (21, 0, 6).
                gameObject->GetTransformPtr()->SetPosition(Vector3f(float(i % 20) * 3.0f, 0.0f, float(i / 20) * 3.0f));
                auto* box = static_cast<BoxCollider*>(
                    ProduceAndAttachComponent(*gameObject, ClassID::BoxCollider, nullptr, nullptr, nullptr));
                // Activated only once the position is set and the collider attached; the shape is
                // asked for after that.
                gameObject->Activate();
                // A collider without a shape is left out. The count then falls short of 200 and
                // the benchmark reports an error instead of timing a smaller scene.
                if (box->GetShape() != nullptr)
                    shapes.push_back(box->GetShape());
            }
            // Segments of about a metre anywhere over the grid, from a fixed sequence: some end in a box.
            uint32_t seed = 12345;
            // The seed wraps modulo 2^32 at each step. Its top 24 bits are divided by 2^24, which
            // a float holds exactly, so the result is at least 0 and always below 1.
            auto next = [&seed] {
                seed = seed * 1664525u + 1013904223u;
                return float(seed >> 8) / float(1u << 24);
            };
            for (int i = 0; i < kSegments; ++i)
            {
                BatchedRaycast segment{};
                // The values in the braces are evaluated from left to right, so x, y and z always
                // take the same numbers of the sequence. The x and z ranges reach 1.5 m beyond the
                // outer box centres.
                const float start[3] = { next() * 60.0f - 1.5f, next() * 2.0f - 0.5f, next() * 30.0f - 1.5f };
                for (int axis = 0; axis < 3; ++axis)
                {
                    segment.start[axis] = start[axis];
                    // Moves each axis by -0.8 to just under 0.8 m, so a segment is at most about
                    // 1.39 m long.
                    segment.end[axis] = start[axis] + next() * 1.6f - 0.8f;
                }
                segments.push_back(segment);
            }
        }

        int Batch() { return GetIRaycast()->BatchIntersect(segments.data(), kSegments, results.data(), -1, true); }

        // Every box against every segment, the nearest hit kept.
        int Naive() const
        {
            int hits = 0;
            for (const BatchedRaycast& segment : segments)
            {
                NxVec3 from(segment.start[0], segment.start[1], segment.start[2]);
                NxVec3 to(segment.end[0], segment.end[1], segment.end[2]);
                NxVec3 along = to - from;
                const float length = along.magnitude();
                // A segment with almost no length has no direction. Skipping it avoids a division
                // by zero below and counts it as no hit.
                if (length <= 1e-6f)
                    continue;
                NxRay ray;
                ray.orig = from;
                // With a direction of length 1, distances along the ray are in metres and the
                // segment's length can serve as the limit.
                ray.dir = along * (1.0f / length);
                float nearest = length;
                bool hit = false;
                for (const NxShape* shape : shapes)
                {
                    NxRaycastHit found;
                    // The nearest hit so far is also the limit for the next box. With a hit at 0.9
                    // m, a box that would be hit at 1.0 m no longer counts.
                    if (shape->raycast(ray, nearest, 6, found, false) && found.distance <= nearest)
                    {
                        nearest = found.distance;
                        hit = true;
                    }
                }
                // Adds 0 or 1, so a segment that crosses several boxes still counts once.
                hits += hit;
            }
            return hits;
        }
    };

    void BM_BatchIntersectOf10000SegmentsAmong200Boxes(benchmark::State& state)
    {
        // Static because the library may call this function several times while it settles on an
        // iteration count; the scene is built on the first call only.
        static Scene scene;
        if (int(scene.shapes.size()) != kBoxes)
        {
            state.SkipWithError("the boxes got no shapes");
            return;
        }
        // An untimed first batch, as the naive loop also gets below, so neither side is timed
        // cold.
        int batchHits = scene.Batch();
        const auto start = NerraBench::Clock::now();
        for (auto _ : state)
        {
            batchHits = scene.Batch();
            benchmark::DoNotOptimize(batchHits);
        }
        const double ours = NerraBench::Seconds(start);
        int naiveHits = scene.Naive();
        const auto baselineStart = NerraBench::Clock::now();
        // Runs the naive loop as many times as the batch ran, so the two total times can be
        // divided directly.
        for (long long n = 0; n < state.iterations(); ++n)
        {
            naiveHits = scene.Naive();
            benchmark::DoNotOptimize(naiveHits);
        }
        const double baseline = NerraBench::Seconds(baselineStart);
        // Both sides count the segments that hit something, so the totals must agree for the times
        // to be comparable.
        if (batchHits != naiveHits)
            state.SkipWithError("the batch and the naive loop found different hits");
        state.counters["hits"] = batchHits;
        // Below 1 means the batch is faster: 0.1 would be a tenth of the naive loop's time.
        state.counters["batch_over_naive_time"] = baseline > 0 ? ours / baseline : 0;
        state.SetItemsProcessed(state.iterations() * kSegments);
    }
    BENCHMARK(BM_BatchIntersectOf10000SegmentsAmong200Boxes)->Unit(benchmark::kMillisecond);
}

// The forward light selection for 2,000 objects reached by eight lights each, against std::sort of the
// same importance pairs per object, in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "Benchmarks/Common/BenchObjectModel.h"
#include "Benchmarks/Common/BenchTiming.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/LightCulling.h"
#include "Runtime/Camera/Lighting/LightSelection.h"
#include "Runtime/Renderers/BaseRenderer.h"

namespace
{
    const int kObjects = 2000;
    const int kLights = 8;

    // Holds the lights, the objects and, for the baseline, the importance pairs worked out in
    // advance. The visible list keeps plain pointers to the lights in owned, which the destructor
    // deletes.
    struct Scene
    {
        std::vector<Light*> owned;
        VisibleLightList list;
        std::vector<TransformInfo> objects;
        std::vector<LightImportance> pairs;   // kLights per object
        int indices[kLights];

        Scene()
        {
            EnsureBenchGameObjectModel();
            for (int i = 0; i < kLights; ++i)
            {
                Light* light = static_cast<Light*>(ProduceObjectOfClass<Light>(kMemBaseObject, 0));
                light->AssignNewInstanceID();
                light->SetType(kLightTypePoint);
                light->SetRange(20.0f);
                // Intensities climb from 0.5 to 6.8 in steps of 0.9, so no two lights are equally
                // strong.
                light->SetIntensity(0.5f + 0.9f * float(i));
                owned.push_back(light);
                VisibleLight& visible = list.lights.emplace_back();
                visible.light = light;
                visible.type = kLightTypePoint;
                // All bits set, so no layer is masked out and every light can reach every object.
                visible.cullingMask = ~0u;
                visible.onScreen = true;
                indices[i] = i;
            }
            // All lights are point lights, so this is the one count to set, and it has to match
            // the length of the list.
            list.onScreenPointCount = kLights;
            dynamic_array<LightImportance> sorted(kMemTempAlloc);
            for (int o = 0; o < kObjects; ++o)
            {
                TransformInfo info;
                // A grid of 50 by 40 objects one unit apart on the ground plane; object 51 is at
                // (-24, 0, -19).
                const Vector3f center(float(o % 50) - 25.0f, 0.0f, float(o / 50) - 20.0f);
                info.worldMatrix.SetTranslate(center);
                info.worldAABB = AABB(center, Vector3f(0.5f, 0.5f, 0.5f));
                info.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
                info.invScale = 1.0f;
                objects.push_back(info);
                SortLightsByImportance(sorted, indices, kLights, list, center);
                // The pairs in light order, as the selection computes them before sorting.
                std::sort(sorted.begin(), sorted.end(),
                    [](const LightImportance& a, const LightImportance& b) { return a.index < b.index; });
                // Each object must add exactly eight pairs, since the baseline finds them by
                // position: object 3 owns entries 24 to 31.
                pairs.insert(pairs.end(), sorted.begin(), sorted.end());
            }
        }
        ~Scene()
        {
            for (Light* light : owned)
                DeleteObject(light);
        }
    };

    void BM_SelectForwardObjectLights(benchmark::State& state)
    {
        Scene scene;
        dynamic_array<uint8_t> buffer(kMemTempAlloc);
        std::vector<LightImportance> scratch(kLights);
        size_t checksum = 0;
        // The first lambda is the selection and the second the baseline; each handles all 2,000
        // objects per call, which is the item count passed in.
        NerraBench::CompareInBlocks(state, 1, double(kObjects), "object", "sort_over_selection",
            [&] {
                // Emptied at the start of each round, so the buffer holds one round's output and
                // doesn't grow without end.
                buffer.clear();
                for (const TransformInfo& object : scene.objects)
                    checksum += SelectForwardObjectLights(buffer, scene.indices, kLights, scene.list, object,
                        nullptr, false, false, false, 2, false, ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f));
                benchmark::DoNotOptimize(buffer.data());
            },
            [&] {
                for (int o = 0; o < kObjects; ++o)
                {
                    // Sorting happens on a copy. Sorting the stored pairs in place would hand
                    // every later round input that is already in order.
                    std::copy_n(scene.pairs.begin() + o * kLights, kLights, scratch.begin());
                    std::sort(scratch.begin(), scratch.end(),
                        [](const LightImportance& a, const LightImportance& b) { return a.importance > b.importance; });
                    // After the descending sort the first entry is the most important light.
                    // Adding its index to the checksum gives the sorted result a use.
                    checksum += size_t(scratch[0].index);
                }
                benchmark::DoNotOptimize(scratch.data());
            });
        // The checksum is consumed once at the end, which keeps the sums in both lambdas from
        // being discarded.
        benchmark::DoNotOptimize(checksum);
    }
    BENCHMARK(BM_SelectForwardObjectLights)->Unit(benchmark::kMillisecond);
}

// A directional light's caster culling and collection over 5,000 nodes against the camera's own plane
// culling of the same nodes; the shadow-caster key sort of 1,000 casters against std::sort of the same
// keys. Both in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "Benchmarks/Common/BenchObjectModel.h"
#include "Benchmarks/Common/BenchTiming.h"
#include "Runtime/Camera/Lighting/CameraUtil.h"
#include "Runtime/Camera/Lighting/CullingResults.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/RenderLoops/ShadowMap.h"
#include "Runtime/Renderers/BaseRenderer.h"

namespace
{
    const int kNodes = 5000;
    const int kCasters = 1000;

    // Casts shadows, carries no material (the collection walks its slots and finds none).
    class BenchCaster : public BaseRenderer
    {
    public:
        BenchCaster() : BaseRenderer(kRendererMesh) {}
        void UpdateTransformInfo() override {}
        int GetLayer() const override { return 0; }
        int GetMaterialCount() const override { return 0; }
        PPtr<Nerra::Material> GetMaterial(int) const override { return PPtr<Nerra::Material>(); }
        void Render(int, const Nerra::ChannelBindings&) override {}
    };

    struct Scene
    {
        // The nodes and the culling parameters keep raw pointers into these vectors, which are
        // sized once in the constructor. Resizing them later would leave those pointers dangling.
        std::vector<BenchCaster> renderers;
        std::vector<SceneNode> nodes;
        std::vector<AABB> bounds;
        SceneCullingParameters parameters;
        // Points at the parameters member beside it, so a copied or moved Scene would still refer
        // to the original's parameters.
        ShadowCullData data{};
        Light* light = nullptr;

        Scene() : renderers(kNodes), nodes(kNodes), bounds(kNodes)
        {
            EnsureBenchGameObjectModel();
            // A fixed seed repeats the same layout on every run of a given build.
            std::mt19937 random(3);
            std::uniform_real_distribution<float> spread(-60.0f, 60.0f);
            for (int i = 0; i < kNodes; ++i)
            {
                nodes[size_t(i)].renderer = &renderers[size_t(i)];
                // Positions spread over -60 to 60 in x, -12 to 12 in y and -120 to 0 in z. With a
                // 60 degree view ending at 100, some nodes fall inside the frustum and many
                // outside, so culling has both outcomes to handle.
                bounds[size_t(i)] = AABB(Vector3f(spread(random), spread(random) * 0.2f, spread(random) - 60.0f),
                    Vector3f(0.5f, 0.5f, 0.5f));
            }
            // A camera at the origin looking along -z.
            Matrix4x4f projection;
            projection.SetPerspective(60.0f, 1.0f, 0.3f, 100.0f);
            // With the camera at the origin looking along -z the view matrix is the identity, so
            // the projection alone takes world space to clip space.
            parameters.worldToClipMatrix = projection;
            ExtractProjectionPlanes(projection, parameters.planes);
            parameters.planeCount = 6;
            parameters.cullingMask = ~0u;
            parameters.renderers[kDynamicRenderers].nodes = nodes.data();
            parameters.renderers[kDynamicRenderers].bounds = bounds.data();
            parameters.renderers[kDynamicRenderers].count = kNodes;

            data.worldToClip = data.cameraWorldToClip = projection;
            projection.Invert(data.clipToWorld);
            ExtractProjectionPlanes(projection, data.shadowCullPlanes);
            ExtractProjectionPlanes(projection, data.cameraFrustumPlanes);
            data.shadowDistance = 50.0f;
            data.projectionNear = 0.3f;
            data.projectionFar = 100.0f;
            // The shadow distance as a fraction of the far distance: 50 / 100. Change it together
            // with those two values.
            data.farPlaneScale = 0.5f;
            // Only the shadow planes are shifted, by the same 50 as the shadow distance;
            // cameraFrustumPlanes, taken from the same matrix, keeps the full range.
            data.shadowCullPlanes[5].distance -= 50.0f;
            data.sceneCullParameters = &parameters;

            light = static_cast<Light*>(ProduceObjectOfClass<Light>(kMemBaseObject, 0));
            light->AssignNewInstanceID();
            light->SetType(kLightTypeDirectional);
        }
        ~Scene() { DeleteObject(light); }
    };

    // Output buffers for culling. The vectors own the memory and each IndexList points into its
    // own vector with room for the full count, so even a pass that keeps every node fits.
    struct Lists
    {
        explicit Lists(int count)
        {
            for (int l = 0; l < kCullingListCount; ++l)
            {
                storage[l].resize(size_t(count));
                lists[l].indices = storage[l].data();
                lists[l].capacity = count;
            }
        }
        void Clear()
        {
            // Resets the counts only; the storage stays, so the measured blocks do not allocate
            // index memory again.
            for (IndexList& list : lists)
                list.count = 0;
        }
        std::vector<int> storage[kCullingListCount];
        IndexList lists[kCullingListCount];
    };

    void BM_CullAndCollectShadowCasters(benchmark::State& state)
    {
        Scene scene;
        Lists casterLists(kNodes), cameraLists(kNodes);
        dynamic_array<ShadowCaster> casters(kMemTempAlloc);
        dynamic_array<ShadowCasterPart> parts(kMemTempAlloc);
        casters.reserve(64);
        parts.reserve(64);
        // Both sides add their result counts here, and the sum is handed to DoNotOptimize, so the
        // culling results remain in use.
        size_t checksum = 0;
        NerraBench::CompareInBlocks(state, 4, double(kNodes), "node", "planes_over_casters",
            [&] {
                casterLists.Clear();
                casters.clear();
                parts.clear();
                // Made anew for each run, so no bounds carry over from the previous one.
                MinMaxAABB casterBounds;
                // Fills the index lists that the collection on the next line reads, so the two
                // calls cannot be swapped.
                CullShadowCasters(*scene.light, scene.data, false, casterLists.lists);
                CollectShadowCasters(*scene.light, scene.data, casterLists.lists, casterBounds, casters, parts);
                checksum += size_t(casterLists.lists[kDynamicRenderers].count);
            },
            [&] {
                cameraLists.Clear();
                CullNodesByPlanes(scene.parameters, cameraLists.lists);
                checksum += size_t(cameraLists.lists[kDynamicRenderers].count);
            });
        benchmark::DoNotOptimize(checksum);
    }
    BENCHMARK(BM_CullAndCollectShadowCasters)->Unit(benchmark::kMicrosecond);

    void BM_SortShadowCasterKeys(benchmark::State& state)
    {
        std::mt19937 random(11);
        std::vector<ShadowCasterSortKey> source(kCasters);
        // The second field takes just 16 values, so about 62 of the 1,000 casters share each one.
        // Braced initialisation evaluates left to right, which fixes the order of the two random
        // draws.
        for (int i = 0; i < kCasters; ++i)
            source[size_t(i)] = { uint32_t(random()), uint32_t(random() % 16), i, i };
        std::vector<ShadowCasterSortKey> ours(source), plain(source);
        std::vector<uint64_t> plainKeys(kCasters);
        NerraBench::CompareInBlocks(state, 8, double(kCasters), "key", "std_sort_over_ours",
            [&] {
                // The sort works in place, so the unsorted keys are restored first; otherwise
                // every later run would sort input already in order.
                std::copy(source.begin(), source.end(), ours.begin());
                SortShadowCasterKeys(ours.data(), kCasters);
                benchmark::DoNotOptimize(ours.data());
            },
            [&] {
                // Packs both keys into one integer that orders by material first and sort key
                // second: (2, 9) becomes 0x0000000200000009 and sorts before (3, 0). The cast must
                // come before the shift, since shifting a 32-bit value by 32 is undefined. The
                // packing is repeated for each run and counts towards this side's time.
                for (int i = 0; i < kCasters; ++i)
                    plainKeys[size_t(i)] = (uint64_t(source[size_t(i)].materialKey) << 32) | source[size_t(i)].sortKey;
                std::sort(plainKeys.begin(), plainKeys.end());
                benchmark::DoNotOptimize(plainKeys.data());
            });
    }
    BENCHMARK(BM_SortShadowCasterKeys)->Unit(benchmark::kMicrosecond);
}

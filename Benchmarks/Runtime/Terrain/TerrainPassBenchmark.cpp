// A camera's frame of a 1025 x 1025 terrain (6 levels) seen at a slant, so that patches of several levels
// render: the steady frame (level selection, balancing, renderers, draws; nothing refilled) against the same
// frame after the terrain gave up its buffers (every rendered patch refills its vertices and indices), in
// alternate blocks of the same run.
#include <benchmark/benchmark.h>

#include <cmath>

#include "Benchmarks/Common/BenchGLESDevice.h"
#include "Benchmarks/Common/BenchObjectModel.h"
#include "Benchmarks/Common/BenchShader.h"
#include "Benchmarks/Common/BenchTiming.h"
#include "Benchmarks/Runtime/Terrain/TerrainBenchData.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Renderers/CullingScene.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Terrain/PatchIndexStrips.h"
#include "Runtime/Terrain/PatchQuadtree.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Transform/Transform.h"

namespace
{
    using namespace Nerra;

    // Renders whole camera frames of a wavy terrain and compares frames that reuse the patch
    // buffers with frames that must fill them again. Scene builds the height data by hand, then a
    // camera and a terrain object; Frame drives culling and rendering through global registries,
    // so it needs no scene pointer. Two untimed frames come first, and the count of rendered
    // patches is taken from what they leave behind. A refilled frame also leaves its buffers
    // filled, so a steady frame after it has nothing to rebuild.
    constexpr int kLevels = 6;
    // 64 patches of 16 quads along a side, plus the sample that closes the last quad: 16 * 64 + 1
    // = 1025.
    constexpr int kSamples = 16 * (1 << kLevels) + 1;

    const char* const kShader =
        "Shader \"Bench/TerrainFlat\" {\nSubShader { Pass { Cull Off Program \"vp\" {\nSubProgram \"gles \" { \"!!GLES\n"
        "#ifdef VERTEX\nattribute vec4 _glesVertex;\nuniform highp mat4 glstate_matrix_mvp;\n"
        "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
        "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n\" }\n"
        "} } }\nFallback Off\n}\n";

    // A smooth wave around 8000, the value at (0, 0), that stays within 4000 and 12000. The patch
    // height ranges given in Scene rely on these limits, so the two must change together.
    int16_t Sample(int x, int z)
    {
        return int16_t(8000 + 4000 * std::sin(float(x) * 0.05f) * std::cos(float(z) * 0.04f));
    }

    // Owns the objects of the view. Members start as null and are filled in the order in which
    // later ones need earlier ones: shader before material, data before terrain.
    struct Scene
    {
        Shader* shader = nullptr;
        Material* material = nullptr;
        TerrainData* data = nullptr;
        GameObject* eye = nullptr;
        GameObject* ground = nullptr;
        Terrain* terrain = nullptr;

        Scene()
        {
            shader = NewBenchShader(kShader);
            material = Material::CreateMaterial(shader, 0);
            CreatePatchIndexCache();
            data = MakeBenchTerrainData(kSamples, kLevels, Vector3f(1, 60, 1));
            Heightmap& map = data->GetHeightmap();
            // Samples are stored with x as the slow index: sample (2, 5) is at 2 * 1025 + 5 =
            // 2055.
            for (int x = 0; x < kSamples; ++x)
                for (int z = 0; z < kSamples; ++z)
                    map.GetHeights()[size_t(x) * kSamples + size_t(z)] = Sample(x, z);
            // Errors grow with the level; heights span the whole patch range.
            for (int level = 0; level <= kLevels; ++level)
                for (int i = 0; i < (1 << (2 * (kLevels - level))); ++i)
                {
                    // Entries are appended level by level from the finest: 4096 patches at level 0
                    // with error 0, down to a single patch at level 6 with error 1.5, 5461 in all.
                    // Code that indexes these arrays depends on that order.
                    map.GetPrecomputedError().push_back(0.25f * float(level));
                    // Two entries per patch, lowest then highest, as fractions of 32766: about
                    // 0.122 and 0.366. The same wide range for every patch means none is given
                    // bounds smaller than its samples.
                    map.GetMinMaxPatchHeights().push_back(4000.0f / 32766.0f);
                    map.GetMinMaxPatchHeights().push_back(12000.0f / 32766.0f);
                }
            // Comes after heights, errors and ranges are all filled in, so that the check sees
            // them complete.
            map.CheckData(0);

            eye = NewBenchGameObject("Eye", nullptr);
            // Halfway along x, near the z = 0 edge and tilted down by 0.35 radians, about 20
            // degrees. Patches therefore lie from close by to about 1000 away, which brings
            // several levels into one view. The far plane of 1500 lies beyond the most distant
            // corner.
            eye->GetTransformPtr()->SetPosition(Vector3f(512, 60, 40));
            eye->GetTransformPtr()->SetRotation(AxisAngleToQuaternion(Vector3f(1, 0, 0), 0.35f));
            Camera* camera = static_cast<Camera*>(AddComponentUnchecked(*eye, ClassID::Camera, nullptr, nullptr));
            camera->SetFar(1500.0f);
            camera->SetClearFlags(Camera::kSolidColor);
            // The level selection reads a full-size viewport; the surface itself is small.
            GetCameraRegistry().SetWindowRect(Rectf(0, 0, 1024, 768));

            ground = NewBenchGameObject("Terrain", nullptr);
            terrain = static_cast<Terrain*>(AddComponentUnchecked(*ground, ClassID::Terrain, nullptr, nullptr));
            terrain->SetTerrainData(PPtr<TerrainData>(data));
            terrain->SetMaterialOverride(PPtr<Material>(material));
            terrain->SetPixelError(5.0f);
        }
        ~Scene()
        {
            // The game objects go first, then the renderer update list is processed, and only then
            // are the data, material and shader that the terrain used deleted.
            DestroyObjectChecked(ground);
            DestroyObjectChecked(eye);
            UpdateRenderersInUpdateList();
            DeleteObject(data);
            DeleteObject(material);
            DeleteObject(shader);
        }
        // One complete frame. The calls must keep this order: the culling frame opens, renderers
        // are prepared, cameras render, and the culling frame closes. The final Finish brings the
        // GPU's work into the measured time.
        static void Frame()
        {
            CullingSceneFrameStart();
            PrepareRenderersForRender();
            GetCameraRegistry().RenderCameras();
            CullingSceneFrameEnd();
            gGL.Finish();
        }
        // Counts the patches in the rendered state for the first camera entry. That entry has to
        // exist already, so a frame must have been rendered before this is called.
        int Rendered() const
        {
            int count = 0;
            for (const PatchNode& node : terrain->GetEntry().cameraRenderers[0].quadtree->GetNodes())
                count += node.state == kPatchRendered;
            return count;
        }
    };

    void BM_TerrainPassSteadyAgainstRefilled(benchmark::State& state)
    {
        if (!NerraBench::GetES2Device().device)
        {
            state.SkipWithError("no OpenGL ES context");
            return;
        }
        Scene scene;
        // The first frames build the quadtree's renderers and fill the buffers, which would
        // otherwise be charged to the first steady block.
        Scene::Frame();
        Scene::Frame();
        const int rendered = scene.Rendered();
        NerraBench::CompareInBlocks(state, 4, 1.0, "frame", "refilled_over_steady_frame",
            [] { Scene::Frame(); },
            [] {
                // Only the buffers are given up; the scene and the camera stay as they are, so
                // both sides draw the same view.
                GetITerrainManager()->ReleaseTerrainBuffers();
                Scene::Frame();
            });
        state.counters["rendered_patches"] = rendered;
    }
    BENCHMARK(BM_TerrainPassSteadyAgainstRefilled)->Unit(benchmark::kMillisecond)->MinTime(1.0);
}

// A camera's frame of 2,000 mesh renderers that share one material (equal states, no pass set up between
// them) against the same renderers with a material each (every pass set up), in the same run.
#include <benchmark/benchmark.h>

#include "Benchmarks/Common/BenchGLESDevice.h"
#include "Benchmarks/Common/BenchObjectModel.h"
#include "Benchmarks/Common/BenchShader.h"
#include "Benchmarks/Common/BenchTiming.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Filters/MeshRenderer.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/CullingScene.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Transform/Transform.h"

#include <string>
#include <vector>

namespace
{
    using namespace Nerra;
    using NerraBench::Seconds;

    // The grid laid out in Scene's constructor has 40 columns, so this count gives exactly 50
    // rows. A larger count adds rows above the present top one at y = 0.96.
    const int kRenderers = 2000;

    // One pass with a single matrix multiply and a constant colour, so shading costs little beside
    // the per-renderer work being compared. Culling is off, so the quads' winding does not matter.
    const char* const kShader =
        "Shader \"Bench/Flat\" {\nProperties { _Color (\"Color\", Color) = (1,1,1,1) }\n"
        "SubShader { Pass { Cull Off Program \"vp\" {\nSubProgram \"gles \" { \"!!GLES\n"
        "#ifdef VERTEX\nattribute vec4 _glesVertex;\nuniform highp mat4 glstate_matrix_mvp;\n"
        "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
        "#ifdef FRAGMENT\nuniform lowp vec4 _Color;\nvoid main() { gl_FragColor = _Color; }\n#endif\n\" }\n"
        "} } }\nFallback Off\n}\n";

    // A camera over a grid of small quads, drawn with one shared material or a material each.
    struct Scene
    {
        Shader* shader = nullptr;
        Mesh* mesh = nullptr;
        // Holds the camera's object first and then the quads, so it is one longer than materials
        // and renderers, and its indices do not line up with theirs.
        std::vector<GameObject*> objects;
        std::vector<Material*> materials;
        // Not owned: each renderer is a component of an entry in objects, so the destructor does
        // not delete it by itself.
        std::vector<MeshRenderer*> renderers;

        // Leaves every material slot unassigned; UseMaterials has to run before the first Frame.
        Scene()
        {
            shader = NewBenchShader(kShader);
            mesh = static_cast<Mesh*>(Object::Produce(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
            mesh->Reset();
            const Vector3f quad[4] = {{0, 0, 0}, {0.04f, 0, 0}, {0.04f, 0.06f, 0}, {0, 0.06f, 0}};
            mesh->SetVertices(quad, 4);
            const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
            mesh->SetSubMeshCount(1);
            mesh->SetIndices(indices, 6, 0, 0, 0);
            mesh->RecalculateBounds();

            GameObject* eye = NewBenchGameObject("Eye", nullptr);
            objects.push_back(eye);
            eye->GetTransformPtr()->SetPosition(Vector3f(0, 0, -5));
            Camera* camera = static_cast<Camera*>(AddComponentUnchecked(*eye, ClassID::Camera, nullptr, nullptr));
            camera->SetOrthographic(true);
            camera->SetOrthographicSize(1.0f);
            camera->SetClearFlags(Camera::kSolidColor);
            // The orthographic size of 1 spans two units over 8 pixels, or 0.25 unit a pixel. A
            // quad of 0.04 by 0.06 then covers about 0.16 by 0.24 pixel, which keeps fill cost out
            // of the result.
            GetCameraRegistry().SetWindowRect(Rectf(0, 0, 8, 8));

            for (int r = 0; r < kRenderers; ++r)
            {
                GameObject* gameObject = NewBenchGameObject("Quad", nullptr);
                objects.push_back(gameObject);
                // Column is r % 40 and row is r / 40. Renderer 41 lands at (-0.95, -0.96) and
                // renderer 1999 at (0.95, 0.96), so the origins stay within -1 to 1 on both axes.
                gameObject->GetTransformPtr()->SetPosition(
                    Vector3f(float(r % 40) * 0.05f - 1.0f, float(r / 40) * 0.04f - 1.0f, 0));
                MeshRenderer* renderer = static_cast<MeshRenderer*>(
                    AddComponentUnchecked(*gameObject, ClassID::MeshRenderer, nullptr, nullptr));
                renderer->SetSharedMesh(mesh);
                renderer->SetMaterialCount(1);
                renderers.push_back(renderer);
                // A material is made for each renderer even though the shared case uses only the
                // first, so both cases run with the same set of live objects.
                materials.push_back(Material::CreateMaterial(shader, 0));
            }
        }
        // Tears down users before what they use: the objects with their renderers, then the
        // materials, then the mesh and the shader.
        ~Scene()
        {
            for (GameObject* gameObject : objects)
                DestroyObjectChecked(gameObject);
            UpdateRenderersInUpdateList();
            for (Material* material : materials)
                DeleteObject(material);
            DeleteObject(mesh);
            DeleteObject(shader);
        }
        // Every renderer with the first material, or each with its own.
        void UseMaterials(bool shared)
        {
            for (size_t r = 0; r < renderers.size(); ++r)
                renderers[r]->SetMaterial(PPtr<Material>(materials[shared ? 0 : r]), 0);
        }
        // Takes nothing from the Scene; cameras and renderers are reached through engine-wide
        // state. The calls must keep this order, with rendering between the start and end of the
        // culling frame.
        static void Frame()
        {
            CullingSceneFrameStart();
            PrepareRenderersForRender();
            GetCameraRegistry().RenderCameras();
            CullingSceneFrameEnd();
            // Waits until GL has completed the submitted commands, so a frame's time includes
            // their execution and not just their queueing.
            gGL.Finish();
        }
    };

    double TimeFrames(Scene& scene, bool shared, long long frames)
    {
        scene.UseMaterials(shared);
        // One untimed frame after the switch keeps first-use costs of the new assignment out of
        // the measurement.
        Scene::Frame();
        const auto start = NerraBench::Clock::now();
        for (long long n = 0; n < frames; ++n)
            Scene::Frame();
        return Seconds(start);
    }

    void BM_RenderLoopFrameOfRenderersSharingAMaterial(benchmark::State& state)
    {
        if (!NerraBench::GetES2Device().device)
        {
            state.SkipWithError("no OpenGL ES context");
            return;
        }
        Scene scene;
        scene.UseMaterials(true);
        Scene::Frame();
        const auto start = NerraBench::Clock::now();
        for (auto _ : state)
            Scene::Frame();
        const double ours = Seconds(start);
        // Runs after the benchmark loop, when the iteration count is final, so both sides draw the
        // same number of frames and their total times can be divided directly.
        const double baseline = TimeFrames(scene, false, state.iterations());
        // Below 1 means sharing is faster: 2 s against 5 s gives 0.4. A baseline of zero reports 0
        // instead of dividing.
        state.counters["shared_over_own_material_frame_time"] = baseline > 0 ? ours / baseline : 0;
        state.SetItemsProcessed(state.iterations() * kRenderers);
    }
    BENCHMARK(BM_RenderLoopFrameOfRenderersSharingAMaterial)->Unit(benchmark::kMillisecond);
}

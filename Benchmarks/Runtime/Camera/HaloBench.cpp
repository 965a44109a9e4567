// 3,000 halos drawn by the halo manager (one dynamic-buffer chunk, one draw) against the same halos drawn as
// 3,000 immediate-mode quads with the same pass, in the same run, on the ES 2 device.
#include <benchmark/benchmark.h>

#include "Benchmarks/Common/BenchGLESDevice.h"
#include "Benchmarks/Common/BenchObjectModel.h"
#include "Benchmarks/Common/BenchShader.h"
#include "Benchmarks/Common/BenchTiming.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Camera/Lighting/CullingResults.h"
#include "Runtime/Camera/Halo.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Transform/Transform.h"

#include <vector>

namespace
{
    using namespace Nerra;
    using NerraBench::Seconds;

    // The grid below is 60 wide, so 3,000 halos fill exactly 50 rows.
    constexpr int kHalos = 3000;

    // The halo pass: vertex colour times the falloff's alpha, added.
    const char* const kHaloShader =
        "Shader \"Hidden/Internal-Halo\" {\nSubShader { Pass { ZWrite Off Cull Off Blend One One\n"
        "Program \"vp\" {\nSubProgram \"gles \" { \"!!GLES\n#ifdef VERTEX\nattribute vec4 _glesVertex;\n"
        "attribute vec4 _glesColor;\nattribute vec4 _glesMultiTexCoord0;\nuniform highp mat4 glstate_matrix_mvp;\n"
        "varying lowp vec4 tint;\nvarying mediump vec2 uv;\nvoid main() { gl_Position = glstate_matrix_mvp * "
        "_glesVertex; tint = _glesColor; uv = _glesMultiTexCoord0.xy; }\n#endif\n#ifdef FRAGMENT\n"
        "uniform sampler2D _HaloFalloff;\nvarying lowp vec4 tint;\nvarying mediump vec2 uv;\n"
        "void main() { gl_FragColor = tint * texture2D(_HaloFalloff, uv).a; }\n#endif\n\" }\n} } }\n"
        "Fallback Off\n}\n";

    // A camera looking along +z at a grid of small halos 20 units away.
    struct Scene
    {
        Shader* shader = nullptr;
        ScriptMapper* mapper = nullptr;
        // The managers found in the context are kept here and put back by the destructor, so the
        // scene leaves the global context as it was.
        GameManager* previousMapper = nullptr;
        HaloManager* halos = nullptr;
        GameManager* previousHalos = nullptr;
        GameObject* eye = nullptr;
        Camera* camera = nullptr;

        Scene()
        {
            shader = NewBenchShader(kHaloShader);
            mapper = static_cast<ScriptMapper*>(
                Object::Produce(ClassID::ScriptMapper, 0, kMemBaseObject, kCreateObjectDefault));
            mapper->GetShaders().m_ObjectToName.emplace(PPtr<Shader>(shader), "Hidden/Internal-Halo");
            // The entry above goes straight into the map, so the name index has to be rebuilt
            // before the shader can be found by name.
            mapper->GetShaders().RebuildNameIndex();
            previousMapper = GetManagerFromContext(ManagerContext::kScriptMapper);
            SetManagerInContext(ManagerContext::kScriptMapper, mapper);

            eye = NewBenchGameObject("Eye", nullptr);
            camera = static_cast<Camera*>(AddComponentUnchecked(*eye, ClassID::Camera, nullptr, nullptr));
            camera->SetClearFlags(Camera::kDontClear);
            // A window of 8 x 8 pixels keeps the filling cost low, so the timings mostly show the
            // work per halo.
            GetCameraRegistry().SetWindowRect(Rectf(0, 0, 8, 8));
            GetCameraRegistry().SetCurrentCamera(camera);

            halos = static_cast<HaloManager*>(
                Object::Produce(ClassID::HaloManager, 0, kMemManager, kCreateObjectDefault));
            previousHalos = GetManagerFromContext(ManagerContext::kHaloManager);
            SetManagerInContext(ManagerContext::kHaloManager, halos);
            for (int i = 0; i < kHalos; ++i)
            {
                const int handle = halos->AddHalo();
                // Sixty columns and fifty rows 0.3 apart, roughly centred on the view axis: x runs
                // from -9 to 8.7 and y from -7.5 to 7.2. Halo 61 sits at (-8.7, -7.2, 20).
                const Vector3f position(float(i % 60) * 0.3f - 9.0f, float(i / 60) * 0.3f - 7.5f, 20.0f);
                halos->UpdateHalo(handle, position, ColorRGBA32(40, 30, 20, 255), 0.1f, 1);
            }
        }
        ~Scene()
        {
            // Each manager is taken out of the context before it is deleted, so the context never
            // points at a dead object. The camera likewise stops being current before its game
            // object goes, and the halo material is deleted before the shader it uses.
            SetManagerInContext(ManagerContext::kHaloManager, previousHalos);
            DeleteObject(halos);
            GetCameraRegistry().SetCurrentCamera(nullptr);
            DestroyObjectChecked(eye);
            if (Material* material = GetHaloMaterial())
                DeleteObject(material);
            SetManagerInContext(ManagerContext::kScriptMapper, previousMapper);
            DeleteObject(mapper);
            DeleteObject(shader);
        }

        // The same quads, one immediate-mode quad each, with the halo pass set once.
        void DrawImmediate()
        {
            GfxDevice& device = GetGfxDevice();
            Material* material = GetHaloMaterial();
            const Matrix4x4f& worldToCamera = camera->GetWorldToCameraMatrix();
            // The centres are moved into view space by hand below, so the device must not apply
            // the camera's view a second time.
            device.SetViewMatrix(Matrix4x4f::Identity().GetPtr());
            material->SetPassWithShader(0, material->GetShader(), 0);
            for (const HaloEntry& entry : halos->GetEntries())
            {
                // Adding the corner offsets in view space makes every quad face the camera without
                // any rotation.
                const Vector3f p = worldToCamera.MultiplyPoint3(entry.position);
                const float r = entry.size;
                // Each row is the x and y direction of a corner, then its texture coordinate. For
                // a centre at x = 2, y = 3 and size 0.1, the second row gives the vertex (2.1,
                // 2.9) with coordinate (1, 0).
                const float corners[4][4] = { { -1, -1, 0, 0 }, { 1, -1, 1, 0 }, { 1, 1, 1, 1 }, { -1, 1, 0, 1 } };
                device.ImmediateBegin(kPrimitiveQuads);
                for (const auto& corner : corners)
                {
                    // Colour and texture coordinate are set before the vertex, because in
                    // immediate mode a vertex takes the values current at that moment. The bytes
                    // are scaled to 0..1, so 40 becomes about 0.157.
                    device.ImmediateColor(entry.color.r / 255.0f, entry.color.g / 255.0f, entry.color.b / 255.0f,
                        entry.color.a / 255.0f);
                    device.ImmediateTexCoordAll(corner[2], corner[3], 0);
                    device.ImmediateVertex(p.x + corner[0] * r, p.y + corner[1] * r, p.z);
                }
                device.ImmediateEnd();
            }
            // Puts the camera's view back, so that drawing after this doesn't run with the
            // identity.
            device.SetViewMatrix(camera->GetWorldToCameraMatrix().GetPtr());
        }
    };

    void BM_HaloManagerRenderOf3000Halos(benchmark::State& state)
    {
        // The device has to exist before the scene, whose constructor already builds a shader.
        if (!NerraBench::GetES2Device().device)
        {
            state.SkipWithError("no OpenGL ES context");
            return;
        }
        Scene scene;
        // DrawImmediate uses this material without a check of its own, so a missing one has to end
        // the benchmark here.
        if (GetHaloMaterial() == nullptr)
        {
            state.SkipWithError("the halo shader did not build");
            return;
        }
        GfxDevice& device = GetGfxDevice();
        device.BeginFrame();
        // Runs once for both sides: the camera's target and matrices are set up here and not
        // inside either timed loop.
        scene.camera->SetupRender(Camera::kRenderFlagSetRenderTarget);
        CameraCullingResults results;
        // One untimed draw, finished on the GPU, keeps first-use costs out of the loop.
        scene.halos->Render(results);
        gGL.Finish();
        const auto start = NerraBench::Clock::now();
        for (auto _ : state)
        {
            scene.halos->Render(results);
            // Waits until the GPU is done. Without it the loop would time only the queuing of
            // commands, and work left over could spill into the other measurement.
            gGL.Finish();
        }
        const double ours = Seconds(start);
        // The baseline gets the same untimed first draw, so neither side pays for a cold start.
        scene.DrawImmediate();
        gGL.Finish();
        const auto baselineStart = NerraBench::Clock::now();
        for (long long n = 0; n < state.iterations(); ++n)
        {
            scene.DrawImmediate();
            gGL.Finish();
        }
        const double baseline = Seconds(baselineStart);
        device.EndFrame();
        // This is ours over the baseline, so below 1 means the halo manager is faster; 0.05 would
        // be a twentieth of the time.
        state.counters["halo_manager_over_immediate_quads_time"] = baseline > 0 ? ours / baseline : 0;
        state.SetItemsProcessed(state.iterations() * kHalos);
    }
    BENCHMARK(BM_HaloManagerRenderOf3000Halos)->Unit(benchmark::kMillisecond);
}

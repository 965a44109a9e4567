// The pre-pass light pass of a 512 x 512 view lit by 64 small point lights drawn as their sphere volumes,
// against the same lights drawn as full-screen quads (every pixel shaded for every light), in the same run.
#include <benchmark/benchmark.h>

#include "Benchmarks/Common/BenchGLESDevice.h"
#include "Benchmarks/Common/BenchObjectModel.h"
#include "Benchmarks/Common/BenchTiming.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Camera/Lighting/CameraUtil.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/LightCulling.h"
#include "Runtime/Camera/RenderLoops/PrePassLighting.h"
#include "Runtime/Camera/RenderLoops/PrePassRenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/ResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempRenderTexturePool.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/SampleData/PrimitiveMeshes.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "Tools/BuildPaths/BuildPaths.h"

namespace
{
    using namespace Nerra;
    using NerraBench::Seconds;

    // The lights are laid out eight to a row, so 64 of them fill a square grid; another count
    // would break the symmetry.
    constexpr int kLights = 64;
    constexpr int kViewSize = 512;
    constexpr float kWallDistance = 10.0f;

    // The colour is a constant, as the wall is drawn for the depth and stencil values it leaves
    // behind.
    const char* const kWallShader =
        "Shader \"Bench/Wall\" {\nSubShader { Pass { Cull Off Program \"vp\" {\nSubProgram \"gles3 \" { \"!!GLES3#version 300 es\n"
        "#ifdef VERTEX\nin vec4 _glesVertex;\nuniform highp mat4 glstate_matrix_mvp;\n"
        "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
        "#ifdef FRAGMENT\nout lowp vec4 color;\nvoid main() { color = vec4(0.5, 0.5, 1.0, 0.0); }\n#endif\n\" }\n"
        "} } }\nFallback Off\n}\n";

    // Reads the whole file unchanged in binary mode. A file that can't be opened gives an empty
    // string and no error, so success is judged by the caller when it hands the text to the
    // shader.
    std::string ReadShader(const char* name)
    {
        std::ifstream in(NerraBuild::SourcePath(std::string("Runtime/Shaders/Builtin/") + name), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // A camera looking along +z at a wall 10 units away that fills its view; 64 point lights of range 0.6
    // on the wall in an 8 x 8 grid (each about a twentieth of the view high).
    struct Scene
    {
        // Game objects and assets are kept apart because they are destroyed in different ways, and
        // the game objects go first.
        std::vector<GameObject*> objects;
        std::vector<Object*> assets;
        ScriptMapper* mapper = nullptr;
        Camera* camera = nullptr;
        Material* wall = nullptr;
        RenderTexture* target = nullptr;
        RenderTexture* normals = nullptr;
        RenderLoop* loop = nullptr;
        // Both lists refer to the same 64 lights and differ only in the screen rectangle and the
        // two plane flags, so any difference in time comes from how the lights are drawn.
        VisibleLightList volumes;
        VisibleLightList quads;
        LayerStencilTable layers;
        // Set as the constructor's last step. Each early return leaves it false, and the
        // destructor still runs then, so it has to cope with members that are still null.
        bool ready = false;

        Scene()
        {
            EnsureBenchGameObjectModel();
            Prismal::InitializeGlobals();
            Material::InitializeClass();
            Shader::InitializeShaders();
            InitializeBuiltinTextures();
            // The pool and the persistent manager are global and may be there already, so each is
            // made only when absent.
            if (GetTempRenderTexturePool() == nullptr)
                CreateTempRenderTexturePool();
            if (GetPersistentManagerPtr() == nullptr)
                InitPathNamePersistentManager();

            mapper = static_cast<ScriptMapper*>(
                Object::Produce(ClassID::ScriptMapper, 0, kMemBaseObject, kCreateObjectDefault));
            // Recorded as soon as it exists, so that an early return further down still gets it
            // deleted. The shaders below follow the same rule.
            assets.push_back(mapper);
            SetManagerInContext(ManagerContext::kScriptMapper, mapper);
            // The light shader, and the default material's shader (it marks the volumes in the stencil).
            for (const auto& [source, name] : { std::pair{ "Internal-PrePassLighting.shader", "Hidden/Internal-PrePassLighting" },
                     std::pair{ "Diffuse.shader", "Diffuse" } })
            {
                Shader* shader = static_cast<Shader*>(Object::Produce(ClassID::Shader, 0, kMemBaseObject, kCreateObjectDefault));
                shader->Reset();
                assets.push_back(shader);
                if (!shader->SetScriptText(ReadShader(source)))
                    return;
                mapper->GetShaders().m_ObjectToName.emplace(PPtr<Shader>(shader), name);
            }
            // Rebuilt once after both shaders are entered, as the entries were put directly into
            // the map.
            mapper->GetShaders().RebuildNameIndex();
            Shader* wallShader = static_cast<Shader*>(Object::Produce(ClassID::Shader, 0, kMemBaseObject, kCreateObjectDefault));
            wallShader->Reset();
            assets.push_back(wallShader);
            if (!wallShader->SetScriptText(kWallShader))
                return;
            wall = Material::CreateMaterial(wallShader, 0);
            // Assets are deleted from front to back, so putting the material first makes it go
            // before the shader it was created from.
            assets.insert(assets.begin(), wall);

            // The light volumes under their rows of the built-in resources.
            BuiltinResources& table = GetBuiltinResources();
            // Starts from an empty table, so the rows registered below are the only ones in it.
            table.Clear();
            table.SetResourceFile("bench default resources");
            for (const SampleData::BuiltinMeshRecord& record : SampleData::kBuiltinMeshes)
            {
                // Keeps the records 10211 to 10213, both ends included, and skips the other
                // built-in meshes.
                if (record.local < 10211 || record.local > 10213)
                    continue;
                // The mesh is produced under the very id that the persistent manager gives for
                // this file and record, which ties the table row registered below to the mesh
                // already in memory.
                const int id = GetPersistentManager().GetInstanceIDFromPathAndFileID(table.GetResourceFile(), record.local);
                Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID::Mesh, id, kMemBaseObject, kCreateObjectDefault));
                mesh->Reset();
                mesh->SetName(record.name);
                SampleData::FillMesh(*mesh, record.make());
                assets.push_back(mesh);
                table.RegisterResource(record.local, record.name, "Mesh");
            }
            // Sorted once, after the last row has been added.
            table.SortRecords();

            GameObject* eye = NewBenchGameObject("Eye", nullptr);
            objects.push_back(eye);
            camera = static_cast<Camera*>(AddComponentUnchecked(*eye, ClassID::Camera, nullptr, nullptr));
            // The wall's half height below is worked out from half this angle, so the two have to
            // change together.
            camera->SetFov(60.0f);
            camera->SetNear(0.3f);
            camera->SetFar(100.0f);
            target = RenderTexture::EnsureCreated(GetTempRenderTexturePool()->GetTemporary(kViewSize, kViewSize, 2, 0, 0, 0, 1));
            normals = RenderTexture::EnsureCreated(GetTempRenderTexturePool()->GetTemporary(kViewSize, kViewSize, 0, 0, 0, 0, 1));
            // Either texture may be unavailable, and everything from here on uses both.
            if (target == nullptr || normals == nullptr)
                return;
            // The target has to be attached before SetupRender, which sets the render target, and
            // the loop is then created from the camera in that state.
            camera->SetTargetTexture(target);
            GetCameraRegistry().SetWindowRect(Rectf(0, 0, kViewSize, kViewSize));
            GetCameraRegistry().SetCurrentCamera(camera);
            camera->SetupRender(Camera::kRenderFlagSetRenderTarget);
            loop = CreateRenderLoop(*camera);
            PrepareRenderLoop(*loop);

            // Half the height the camera sees at the wall: 10 * tan(30 degrees), about 5.77.
            const float halfHeight = kWallDistance * std::tan(30.0f * 3.14159265f / 180.0f);
            for (int i = 0; i < kLights; ++i)
            {
                GameObject* gameObject = NewBenchGameObject("Lamp", nullptr);
                objects.push_back(gameObject);
                // Column and row are shifted by 3.5 to centre the grid, then spaced a quarter of
                // the half height apart, about 1.44. Light 0 is at about (-5.05, -5.05) and light
                // 9 at about (-3.61, -3.61). With a range of 0.6 the spheres are 1.2 wide, so
                // neighbours don't overlap.
                const Vector3f position((float(i % 8) - 3.5f) / 4.0f * halfHeight, (float(i / 8) - 3.5f) / 4.0f * halfHeight,
                    kWallDistance);
                gameObject->GetTransformPtr()->SetPosition(position);
                Light* light = static_cast<Light*>(AddComponentUnchecked(*gameObject, ClassID::Light, nullptr, nullptr));
                light->SetType(kLightTypePoint);
                light->SetRange(0.6f);
                VisibleLight visible;
                visible.light = light;
                visible.type = kLightTypePoint;
                visible.onScreen = true;
                visible.cullingMask = ~0u;
                const Vector3f screen = camera->WorldToViewportPoint(position);
                // The viewport is 1 high and covers twice the half height, so a sphere 1.2 across
                // takes 1.2 / 11.55, about 0.104. The view is square, so the width is the same.
                const float size = 0.6f / halfHeight;
                visible.screenRect = Rectf(screen.x - size * 0.5f, screen.y - size * 0.5f, size, size);
                volumes.lights.push_back(visible);
                // The first list already has its copy, so these changes reach only the second. A
                // light marked as crossing both planes and covering the whole view can't be drawn
                // as a volume and becomes a full-screen quad.
                visible.crossesNearPlane = visible.crossesFarPlane = true;
                visible.screenRect = Rectf(0, 0, 1, 1);
                quads.lights.push_back(visible);
            }
            // All lights are point lights, so this count must equal the length of each list.
            volumes.onScreenPointCount = quads.onScreenPointCount = kLights;
            ready = true;
        }
        ~Scene()
        {
            // Users go before what they use: the loop before the camera, the camera's and the
            // device's hold on the target before the pool is released, and the game objects before
            // the shaders and meshes. The null checks cover a constructor that stopped early.
            if (loop != nullptr)
                DeleteRenderLoop(loop);
            GetCameraRegistry().SetCurrentCamera(nullptr);
            if (camera != nullptr)
                camera->SetTargetTexture(nullptr);
            RenderTexture::SetActive(nullptr);
            for (GameObject* gameObject : objects)
                DestroyObjectChecked(gameObject);
            ReleaseAllTempRenderTextures();
            SetManagerInContext(ManagerContext::kScriptMapper, nullptr);
            for (Object* asset : assets)
                DeleteObject(asset);
            GetBuiltinResources().Clear();
        }

        // The wall: depth at its distance and the geometry stencil bit over the whole view.
        void DrawWall()
        {
            GfxDevice& device = GetGfxDevice();
            RenderTexture::SetActive(target);
            const float black[4] = { 0, 0, 0, 0 };
            // Resets depth to the far value and the stencil to 0, so that marks from the previous
            // frame don't carry over.
            device.Clear(kGfxClearAll, black, 1.0f, 0);
            if (wall->SetPass(0) == nullptr)
                return;
            // The depth and stencil states come after SetPass, so the pass can't replace them.
            GfxDepthState depth;
            device.SetDepthState(device.CreateDepthState(depth));
            GfxStencilState stencil;
            stencil.stencilEnable = true;
            // Replace writes the reference value wherever the wall passes, which marks those
            // pixels as geometry for the light pass.
            stencil.stencilPassOpFront = stencil.stencilPassOpBack = kStencilOpReplace;
            device.SetStencilState(device.CreateStencilState(stencil), kPrePassStencilGeometry);
            device.SetViewMatrix(loop->worldToCamera.GetPtr());
            device.SetProjectionMatrix(camera->GetProjectionMatrix());
            device.SetWorldMatrix(Matrix4x4f::Identity().GetPtr());
            device.ImmediateBegin(kPrimitiveQuads);
            // The quad reaches 20 units each way, while the view ends at about 5.77, so no pixel
            // is left without wall.
            const float w = 2.0f * kWallDistance;
            for (const auto& corner : { Vector3f(-w, -w, kWallDistance), Vector3f(-w, w, kWallDistance),
                     Vector3f(w, w, kWallDistance), Vector3f(w, -w, kWallDistance) })
                device.ImmediateVertex(corner.x, corner.y, corner.z);
            device.ImmediateEnd();
        }

        // One complete frame: the wall, the light pass, then a wait for the GPU. The wall is drawn
        // anew each time so that every light pass meets the same depth and stencil. Its cost is in
        // both measurements and pulls the ratio a little towards 1.
        void Frame(const VisibleLightList& lights)
        {
            DrawWall();
            RenderTexture* lightBuffer = nullptr;
            RenderTexture* shadow = nullptr;
            RenderPrePassLights(*loop, lights, target, normals->GetTextureID(), normals, lightBuffer, Vector4f(0, 0, 0, 0),
                layers, MinMaxAABB(), shadow);
            // The light pass hands back a texture from the pool through this pointer. It has to be
            // returned every frame, or each frame would take another one.
            if (lightBuffer != nullptr)
                GetTempRenderTexturePool()->ReleaseTemporary(lightBuffer);
            gGL.Finish();
        }
    };

    // Draws one untimed frame with the given lights, then returns the total seconds for the
    // requested number; the caller divides by that number.
    double TimeFrames(Scene& scene, const VisibleLightList& lights, long long frames)
    {
        scene.Frame(lights);
        const auto start = NerraBench::Clock::now();
        for (long long n = 0; n < frames; ++n)
            scene.Frame(lights);
        return Seconds(start);
    }

    void BM_PrePassLightsSmallPointLightsAsVolumes(benchmark::State& state)
    {
        // The scene builds shaders and textures, so the device must be there first.
        if (!NerraBench::GetES3Device().device)
        {
            state.SkipWithError("no OpenGL ES 3 context");
            return;
        }
        Scene scene;
        // A scene that is not ready may have no loop or target, and Frame uses both without
        // checking.
        if (!scene.ready)
        {
            state.SkipWithError("the scene could not be made");
            return;
        }
        // Takes first-use costs, such as the first light buffer, out of the timed loop.
        scene.Frame(scene.volumes);
        const auto start = NerraBench::Clock::now();
        for (auto _ : state)
            scene.Frame(scene.volumes);
        // Stored as time per frame and not as a total, because the baseline below may draw fewer
        // frames.
        const double ours = Seconds(start) / double(state.iterations());
        // Full-screen quads cost tens of times more: a few frames give their frame time.
        const long long baselineFrames = std::min<long long>(state.iterations(), 20);
        // With 500 iterations the baseline draws 20 frames, with 3 it draws 3. Dividing by its own
        // count keeps the ratio meaningful.
        const double baseline = TimeFrames(scene, scene.quads, baselineFrames) / double(baselineFrames);
        // Below 1 means the volumes are cheaper; 0.1 would be a tenth of the frame time of the
        // quads.
        state.counters["volumes_over_full_screen_quads_frame_time"] = baseline > 0 ? ours / baseline : 0;
        state.SetItemsProcessed(state.iterations() * kLights);
    }
    BENCHMARK(BM_PrePassLightsSmallPointLightsAsVolumes)->Unit(benchmark::kMillisecond);
}

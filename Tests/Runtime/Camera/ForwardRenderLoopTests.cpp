// Cameras drawing their visible renderers through the render loop on the ES 2 (false) and ES 3 (true)
// devices, checked by the pixels read back: a lit cube (directional and point light), a blended quad,
// clear flags, camera order and viewports, render textures, queues and batching.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Nerra/HeadlessGLContext.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Camera/Lighting/CullingResults.h"
#include "Runtime/Camera/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Graphics/LightAttenuation.h"
#include "Runtime/Camera/Lighting/LightmapSettings.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/Lighting/RenderSettings.h"
#include "Runtime/Camera/RenderLoops/ShadowKeywords.h"
#include "Runtime/Camera/RenderLoops/VertexLitRenderLoop.h"
#include "Runtime/Filters/LineRenderer.h"
#include "Runtime/Filters/SkinnedMeshRenderer.h"
#include "Runtime/Filters/TrailRenderer.h"
#include "Runtime/Filters/MeshRenderer.h"
#include "Runtime/Sprites/Sprite.h"
#include "Runtime/Sprites/SpriteRenderer.h"
#include "Runtime/GfxDevice/GfxDeviceGLES.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Renderers/CullingScene.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/Prismal/RuntimeShader.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TempRenderTexturePool.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/SettingsTestSupport.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/Camera/CameraFrameTestSupport.h"
#include "Tests/Runtime/Camera/LitSceneTestSupport.h"
#include "Tests/Runtime/Filters/SkinnedMeshTestSupport.h"
#include "Tests/Runtime/GfxDevice/HeadlessDeviceTestSupport.h"
#include "Tests/Runtime/Meshes/MeshTestSupport.h"
#include "Tests/Runtime/Shaders/Prismal/ShaderTestSupport.h"
#include "Tests/Runtime/Sprites/SpriteTestSupport.h"

using Nerra::Material;

namespace
{
    using ScopedRenderSettings = NerraTest::ScopedSettingsManager<RenderSettings, ManagerContext::kRenderSettings>;

    // The screen is 32 pixels square and the test camera shows 4 world units, so a unit is 8
    // pixels and the world origin is at pixel 16. For example x = -1 falls on column 16 - 8 = 8,
    // and y = 1.5 on row 16 + 12 = 28.
    constexpr int kSize = NerraTest::LitScene::kSize;
    using NerraTest::FlatShader;

    // The parameter picks the device: false for ES 2, true for ES 3. Every test gets its own
    // context, device, settings and scene, because the render loop works on global state: the
    // device, the camera registry, the shader keywords and the culling scene.
    class ForwardRenderLoopTest : public ::testing::TestWithParam<bool>
    {
    protected:
        void SetUp() override
        {
            NerraTest::EnsureGameObjectModel();
            std::string error;
            // The context comes first, since the device makes its GL calls in it. The device is
            // then made current before the shader globals and the material resources are set up on
            // it.
            ASSERT_TRUE(Nerra::CreateHeadlessGLContext(context, kSize, kSize, GetParam(), error)) << error;
            // Checks that the driver gave the version asked for; otherwise both runs could test
            // the same device.
            ASSERT_EQ(context.majorVersion, GetParam() ? 3 : 2);
            device.reset(GetParam() ? Nerra::CreateGfxDeviceGLES30() : Nerra::CreateGfxDeviceGLES20());
            Nerra::SetGfxDevice(device.get());
            Prismal::InitializeGlobals();
            device->BeginFrame();
            ASSERT_NO_FATAL_FAILURE(NerraTest::InitializeMaterialResources(files));
            settings = std::make_unique<ScopedRenderSettings>();
            (*settings)->SetAmbientLight(ColorRGBAf(0.25f, 0.25f, 0.25f, 1.0f));
            // The scoped settings stand in for the global managers until TearDown resets them.
            // Tests change them freely, so each starts from the reset values.
            quality = std::make_unique<NerraTest::ScopedQualitySettings>();
            (*quality)->Reset();
            GetCameraRegistry().SetWindowRect(Rectf(0, 0, kSize, kSize));
            GetCameraRegistry().SetCurrentCamera(nullptr);
            cube = MakeCubeMesh();
            quad = MakeQuadMesh();
            UpdateRenderersInUpdateList();
        }
        void TearDown() override
        {
            // A render texture that is still active must not be deleted further down.
            RenderTexture::SetActive(nullptr);
            // The list holds instance ids, not pointers: an object that has already gone, for
            // example together with its parent, is not found and is skipped.
            for (int id : made)
            {
                if (Object* gameObject = Object::FindLoadedObject(id))
                    DestroyObjectChecked(gameObject);
            }
            // The destroyed renderers are flushed from the update list and then from the culling
            // scene. This comes before the loop over the objects list, which deletes the meshes
            // and materials those renderers drew with.
            UpdateRenderersInUpdateList();
            if (CullingScene* scene = GetCullingScene())
                scene->ProcessPendingRemovals();
            CullingSceneFrameEnd();
            // Runs from front to back. MakeMaterial puts each material at the front and its shader
            // at the back, so materials go before their shaders.
            for (Object* object : objects)
                DestroyObjectChecked(object);
            settings.reset();
            quality.reset();
            NerraTest::ReleaseMaterialResources(files);
            GetCameraRegistry().SetWindowRect(Rectf(0, 0, 128, 128));
            GetCameraRegistry().SetCurrentCamera(nullptr);
            // Enabled keywords are global and would pick other shader variants in the next test.
            g_ShaderKeywords.Clear();
            // Takes apart what SetUp built, in reverse: the shader globals while the device is
            // still current, then the device, and last the context the device needs.
            Prismal::CleanupGlobals();
            Nerra::SetGfxDevice(nullptr);
            device.reset();
            Nerra::DestroyHeadlessGLContext(context);
        }

        // A cube of side 1 around the origin, 24 vertices with face normals and texture coordinates.
        Mesh* MakeCubeMesh()
        {
            Mesh* mesh = NerraTest::NewObject<Mesh>();
            objects.push_back(mesh);
            NerraTest::FillCubeMesh(*mesh);
            return mesh;
        }
        // A unit quad in the xy plane.
        Mesh* MakeQuadMesh()
        {
            Mesh* mesh = NerraTest::NewObject<Mesh>();
            objects.push_back(mesh);
            NerraTest::FillQuadMesh(*mesh);
            return mesh;
        }

        // Game objects are recorded by id, so a test may destroy one early or hang it under a
        // parent without upsetting TearDown.
        Nerra::GameObject& NewObject(const char* name)
        {
            Nerra::GameObject* gameObject = NerraTest::NewGameObject(name, true);
            made.push_back(gameObject->GetInstanceID());
            return *gameObject;
        }
        // An orthographic camera at z = -10 looking along +z over x and y in [-2, 2].
        Camera& MakeCamera(const char* name, uint32_t clearFlags, const ColorRGBAf& background, float depth = 0.0f)
        {
            Nerra::GameObject& gameObject = NewObject(name);
            // With the camera at z = -10, an object at z = 0 has a view depth of 10. A smaller z
            // is nearer to the camera.
            NerraTest::TransformOf(gameObject).SetPosition(Vector3f(0, 0, -10));
            Camera* camera = static_cast<Camera*>(AddComponentUnchecked(gameObject, ClassID::Camera, nullptr, nullptr));
            camera->SetOrthographic(true);
            // The size is half the visible height, so 2 gives the 4 units the pixel positions are
            // worked out from. The window is square, so the width is the same.
            camera->SetOrthographicSize(2.0f);
            camera->SetNear(0.3f);
            camera->SetFar(100.0f);
            camera->SetClearFlags(clearFlags);
            camera->SetBackgroundColor(background);
            camera->SetDepth(depth);
            return *camera;
        }
        // Builds a shader from its source text and a material on it. The colour goes into _Color,
        // which the test shaders output or light.
        Material& MakeMaterial(const std::string& text, const ColorRGBAf& color)
        {
            Shader* shader = NerraTest::NewObject<Shader>();
            // EXPECT is used because ASSERT cannot return from a function that has a result. A
            // broken shader is reported, and the test goes on with it.
            EXPECT_TRUE(shader->SetScriptText(text));
            objects.push_back(shader);
            Material* material = Material::CreateMaterial(shader, 0);
            // Inserted at the front, so that TearDown deletes the material before the shader
            // pushed to the back above.
            objects.insert(objects.begin(), material);
            material->SetColor(InternPropertyName("_Color"), color);
            return *material;
        }
        // Makes a game object with a mesh renderer that has one material slot. Tests that need
        // more slots, a layer or a lightmap change the returned renderer before the frame.
        MeshRenderer& MakeRenderer(const char* name, Mesh& mesh, Material& material, const Vector3f& position,
            const Quaternionf& rotation, const Vector3f& scale)
        {
            Nerra::GameObject& gameObject = NewObject(name);
            Transform& transform = NerraTest::TransformOf(gameObject);
            transform.SetPosition(position);
            transform.SetRotation(rotation);
            transform.SetLocalScale(scale);
            MeshRenderer* renderer =
                static_cast<MeshRenderer*>(AddComponentUnchecked(gameObject, ClassID::MeshRenderer, nullptr, nullptr));
            renderer->SetSharedMesh(&mesh);
            renderer->SetMaterialCount(1);
            renderer->SetMaterial(PPtr<Material>(&material), 0);
            return *renderer;
        }
        Light& MakeLight(const char* name, int type, const Vector3f& position, const Quaternionf& rotation,
            const ColorRGBAf& color, float intensity, float range)
        {
            Nerra::GameObject& gameObject = NewObject(name);
            Transform& transform = NerraTest::TransformOf(gameObject);
            transform.SetPosition(position);
            transform.SetRotation(rotation);
            Light* light = static_cast<Light*>(AddComponentUnchecked(gameObject, ClassID::Light, nullptr, nullptr));
            light->SetType(type);
            light->SetColor(color);
            light->SetIntensity(intensity);
            light->SetRange(range);
            light->SetRenderMode(kLightRenderImportant);
            return *light;
        }

        // One frame as the player loop renders it.
        void Frame()
        {
            NerraTest::RenderCamerasFrame(*device);
        }
    public:
        // Public because the Probe objects in the tests call it through a pointer to the fixture.
        // It reads one pixel back from the device, with y counted from the bottom, and may be used
        // in the middle of a frame.
        std::vector<uint8_t> Pixel(int x, int y)
        {
            std::vector<uint8_t> rgba(4);
            device->CaptureScreenshot(x, y, 1, 1, rgba.data());
            return rgba;
        }
        // Compares red, green and blue and leaves alpha out. The bytes widen to int before the
        // subtraction, so a difference may be negative. The default tolerance of 3 steps takes up
        // rounding, and the message shows both colours.
        void ExpectPixel(int x, int y, int r, int g, int b, const char* what, int tolerance = 3)
        {
            const std::vector<uint8_t> rgba = Pixel(x, y);
            EXPECT_TRUE(std::abs(rgba[0] - r) <= tolerance && std::abs(rgba[1] - g) <= tolerance &&
                        std::abs(rgba[2] - b) <= tolerance)
                << what << " at (" << x << ", " << y << "): " << int(rgba[0]) << " " << int(rgba[1]) << " "
                << int(rgba[2]) << ", expected " << r << " " << g << " " << b;
        }

    protected:
        Nerra::HeadlessGLContext context;
        std::unique_ptr<Nerra::GfxDeviceGLES> device;
        std::unique_ptr<NerraTest::PersistentManagerFixture> files;
        std::unique_ptr<ScopedRenderSettings> settings;
        std::unique_ptr<NerraTest::ScopedQualitySettings> quality;
        // Game objects by id, destroyed before the objects list.
        std::vector<int> made;
        // Assets in the order in which they must be deleted: users such as materials at the front,
        // the shaders and meshes they use at the back.
        std::vector<Object*> objects;
        Mesh* cube = nullptr;
        Mesh* quad = nullptr;
    };
}

// Each TEST_P of the fixture runs once with false and once with true.
INSTANTIATE_TEST_SUITE_P(Devices, ForwardRenderLoopTest, ::testing::Bool(), NerraTest::DeviceName);

TEST_P(ForwardRenderLoopTest, ALitCubeShowsItsLitAndUnlitFacesThePointLightAddedAndTheQuadBlendedOverThem)
{
    namespace Scene = NerraTest::LitScene;
    // The opaque black background makes the expected colours depend on the scene alone.
    MakeCamera("Main", Camera::kSolidColor, ColorRGBAf(0, 0, 0, 1));
    // The cube, the lights, the glass and the expected pixels all take their values from the
    // LitScene constants, so a change there moves the scene and its expectations together.
    Material& lit = MakeMaterial(NerraTest::BuiltinShaderSource("Lit.shader"), Scene::kAlbedo);
    const float scale = Scene::kCubeScale;
    MakeRenderer("Cube", *cube, lit, Vector3f(0, 0, 0), Scene::CubeRotation(), Vector3f(scale, scale, scale));
    MakeLight("Sun", kLightTypeDirectional, Scene::kSunPosition, Scene::SunRotation(), ColorRGBAf(1, 1, 1, 1),
        Scene::kSunIntensity, 10.0f);
    MakeLight("Lamp", kLightTypePoint, Scene::kLampPosition, Quaternionf(0, 0, 0, 1), Scene::kLampColor, 1.0f,
        Scene::kLampRange);
    // The third argument turns blending on; the glass is in the Transparent queue and is drawn
    // after the lit cube.
    Material& glass = MakeMaterial(FlatShader("Test/Glass", "Transparent", true), Scene::kGlassColor);
    MakeRenderer("Glass", *quad, glass, Scene::kGlassPosition, Quaternionf(0, 0, 0, 1), Vector3f(1, 1, 1));
    Frame();
    // The scene's own list of pixels and colours is passed through this lambda, which does the
    // reading and comparing with the current device.
    Scene::ExpectPixels([this](int x, int y, int r, int g, int b, const char* what, int tolerance) {
        ExpectPixel(x, y, r, g, b, what, tolerance);
    });
}

namespace
{
    // Two render objects that differ in one field, and the pass words of their entries.
    struct OrderCase
    {
        const char* name;
        // Changes two otherwise equal objects so that one step of the comparison decides. Several
        // cases also set a later field the other way round, to show that the earlier step wins.
        void (*differ)(RenderObjectData& first, RenderObjectData& second, uint32_t& firstWord, uint32_t& secondWord);
        // The expected answer when the first entry is compared with the second; the test also asks
        // the other way round and expects the opposite.
        bool opaqueFirstBeforeSecond;
        bool transparentFirstBeforeSecond;
    };
}

TEST(ForwardPassOrder, EachStepOfBothPhasesDecidesByItsFieldAndDirection)
{
    // The rows follow the steps of the comparison. Where the two expected values differ, the
    // opaque and the transparent order disagree about that step, as they do for the distance.
    const OrderCase cases[] = {
        {"sorting layer", [](RenderObjectData& a, RenderObjectData& b, uint32_t&, uint32_t&) {
             // The lower layer goes first although its queue of 3000 is the higher one, so the
             // layer is compared before the queue.
             a.sortingLayerValue = 1; b.sortingLayerValue = 2; a.queue = 3000; }, true, true},
        {"sorting order", [](RenderObjectData& a, RenderObjectData& b, uint32_t&, uint32_t&) {
             // The lower sorting order draws first: -1 comes before 5.
             a.sortingOrder = 5; b.sortingOrder = -1; }, false, false},
        {"queue", [](RenderObjectData& a, RenderObjectData& b, uint32_t&, uint32_t&) {
             // Queue 2000 goes before 2001 even though the distances would suggest otherwise to
             // the transparent phase, where -100 sorts before 0.
             a.queue = 2001; b.queue = 2000; a.sortDistance = -100; }, false, false},
        {"distance before first pass when transparent", [](RenderObjectData& a, RenderObjectData& b, uint32_t& wa, uint32_t&) {
             // The sort distance is negated depth, so -1 is near and -9 is far. The transparent
             // phase puts the far object first and ignores the bit. The opaque phase looks at the
             // bit first, and the first entry has it.
             a.sortDistance = -1; b.sortDistance = -9; wa |= kForwardFirstPassBit; }, true, false},
        {"first pass", [](RenderObjectData&, RenderObjectData&, uint32_t&, uint32_t& wb) {
             // The entry whose word has the first-pass bit goes first in both phases once the
             // distances are equal.
             wb |= kForwardFirstPassBit; }, false, false},
        {"lightmap index", [](RenderObjectData& a, RenderObjectData& b, uint32_t&, uint32_t&) {
             // The lower lightmap index goes first, which keeps objects with the same lightmap
             // together.
             a.lightmapIndex = 3; b.lightmapIndex = 1; }, false, false},
        {"static batch key descending", [](RenderObjectData& a, RenderObjectData& b, uint32_t&, uint32_t&) {
             // The higher key 7 goes before 2. The material index 9 on the same object would place
             // it last, so the key is compared before the material index.
             a.staticBatchKey = 7; b.staticBatchKey = 2; a.materialIndex = 9; }, true, true},
        {"material index without a key", [](RenderObjectData& a, RenderObjectData& b, uint32_t&, uint32_t&) {
             // Neither object has a batch key here, so the lower material index decides and the
             // second entry goes first.
             a.materialIndex = 2; b.materialIndex = 1; }, false, false},
        {"material index ignored with a key", [](RenderObjectData& a, RenderObjectData& b, uint32_t&, uint32_t& wb) {
             // With a shared non-zero key the material index is skipped: 2 against 1 would put the
             // second entry first. The pass index decides instead, 0 against 1, and the first
             // entry wins.
             a.staticBatchKey = b.staticBatchKey = 4; a.materialIndex = 2; b.materialIndex = 1; wb |= 1; }, true, true},
        {"pass index", [](RenderObjectData&, RenderObjectData&, uint32_t& wa, uint32_t&) { wa |= 2; }, false, false},
        {"distance when opaque, nearest first", [](RenderObjectData& a, RenderObjectData& b, uint32_t&, uint32_t&) {
             // Depth 9 against depth 1: the opaque phase takes the near object first, the
             // transparent phase the far one.
             a.sortDistance = -9; b.sortDistance = -1; }, false, true},
        {"object index last", [](RenderObjectData&, RenderObjectData&, uint32_t&, uint32_t&) {}, true, true},
    };
    for (const OrderCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both objects are freshly made and equal, so a difference can only come from the case's
        // function.
        RenderObjectDataContainer objects(2);
        uint32_t firstWord = 0, secondWord = 0;
        c.differ(objects[0], objects[1], firstWord, secondWord);
        // An entry is the index of its object and the pass word. The indices differ in every case,
        // which leaves the object index as the last tie-break.
        const ForwardPassEntry first{0, firstWord}, second{1, secondWord};
        EXPECT_EQ(ForwardOpaqueLess(objects, first, second), c.opaqueFirstBeforeSecond);
        // Exactly one of the two directions must hold. An order that said yes or no to both would
        // not be a strict one for these entries, and sorting needs that.
        EXPECT_EQ(ForwardOpaqueLess(objects, second, first), !c.opaqueFirstBeforeSecond);
        EXPECT_EQ(ForwardTransparentLess(objects, first, second), c.transparentFirstBeforeSecond);
        EXPECT_EQ(ForwardTransparentLess(objects, second, first), !c.transparentFirstBeforeSecond);
    }
}

TEST(ForwardPassFilter, ForwardObjectsTakeTheirModesAndVertexLitFallbacksTheirLightmapKind)
{
    using namespace Prismal;
    // The inputs of the filter: the light mode of a pass, whether the shader is drawn through its
    // vertex-lit fallback, whether the object is lightmapped, whether lightmaps are RGBM-encoded,
    // and whether the object has pixel lights.
    struct Case
    {
        int mode;
        bool fallback, lightmapped, rgbm, pixelLights, wanted;
    };
    // A forward object takes Always and ForwardBase passes, and ForwardAdd only with pixel lights.
    // A fallback takes Always and exactly one vertex mode: Vertex without a lightmap, VertexLM
    // with a plain one and VertexLMRGBM with an RGBM one. Pixel lights do not let a fallback use
    // ForwardBase. Shadow caster and pre-pass modes are refused here.
    const Case cases[] = {
        {kLightModeAlways, false, false, false, false, true},
        {kLightModeForwardBase, false, true, false, false, true},
        {kLightModeForwardAdd, false, false, false, false, false},
        {kLightModeForwardAdd, false, false, false, true, true},
        {kLightModeVertex, false, false, false, true, false},
        {kLightModeShadowCaster, false, false, false, true, false},
        {kLightModeAlways, true, true, true, false, true},
        {kLightModeVertex, true, false, false, false, true},
        {kLightModeVertex, true, true, false, false, false},
        {kLightModeVertexLM, true, true, false, false, true},
        {kLightModeVertexLM, true, true, true, false, false},
        {kLightModeVertexLMRGBM, true, true, true, false, true},
        {kLightModeVertexLMRGBM, true, false, true, false, false},
        {kLightModeForwardBase, true, false, false, true, false},
        {kLightModePrePassBase, false, false, false, false, false},
    };
    for (const Case& c : cases)
    {
        // The trace is built from the inputs, so a failing row can be recognised without counting.
        SCOPED_TRACE(std::string(GetLightModeName(c.mode)) + (c.fallback ? " fallback" : "") +
                     (c.lightmapped ? " lightmapped" : "") + (c.rgbm ? " rgbm" : ""));
        EXPECT_EQ(ForwardPassWanted(c.mode, c.fallback, c.lightmapped, c.rgbm, c.pixelLights), c.wanted);
    }
}

TEST(ShadowKeywords, EachLightGetsItsKeywordsAndNoShadowsLeavesOnlyTheOffKeyword)
{
    NerraTest::EnsureGameObjectModel();
    NerraTest::ScopedQualitySettings quality;
    quality->Reset();
    Nerra::GraphicsCaps& caps = Nerra::GetGraphicsCaps();
    // The device capabilities are global and changed below; this copy is put back at the end.
    const Nerra::GraphicsCaps saved = caps;
    // The shadow type is 1 for hard and 2 for soft; the light type is 0 for spot, 1 for
    // directional and 2 for point. The on list must be complete, since keywords missing from it
    // are checked to be off.
    struct Case
    {
        const char* name;
        int lightType, shadowType;
        bool screenSpace, soft, native;
        int projection;
        std::vector<ShadowKeyword> on;
    };
    // The rows show which inputs count for which light. Split spheres come only with the
    // directional rows of projection 1. The point row has neither the native nor the split-sphere
    // keyword, although both inputs are set. The spot row drops the soft keyword because soft
    // shadows are off, but keeps the native one.
    const Case cases[] = {
        {"hard directional, stable fit", 1, 1, false, true, false, 1, {kShadowKeywordDepth, kShadowKeywordSplitSpheres}},
        {"hard directional, close fit", 1, 1, false, true, false, 0, {kShadowKeywordDepth}},
        {"soft point", 2, 2, false, true, true, 1, {kShadowKeywordCube, kShadowKeywordSoft}},
        {"soft spot, soft shadows off", 0, 2, false, false, true, 1, {kShadowKeywordDepth, kShadowKeywordNative}},
        {"screen-space directional", 1, 2, true, true, true, 1,
            {kShadowKeywordScreen, kShadowKeywordSoft, kShadowKeywordSplitSpheres, kShadowKeywordNative}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        caps.hasNativeShadowMap = c.native;
        // Set on every quality level, so the result does not depend on which level is current.
        for (QualitySetting& level : quality->GetQualitySettings())
            level.shadowProjection = c.projection;
        // Clears what the case before left on and switches the off keyword on. That keyword is in
        // no on list, so the loop below also checks that SetShadowKeywords turns it off again.
        SetNoShadowKeywords();
        SetShadowKeywords(c.lightType, c.shadowType, c.screenSpace, c.soft);
        // Goes over every keyword, so one too many fails as well as one missing.
        for (int k = 0; k < kShadowKeywordCount; ++k)
        {
            const bool expected = std::find(c.on.begin(), c.on.end(), ShadowKeyword(k)) != c.on.end();
            EXPECT_EQ(g_ShaderKeywords.IsEnabled(GetShadowKeywordIndex(ShadowKeyword(k))), expected) << "keyword " << k;
        }
    }
    // After the last case several keywords are still on; this call must leave the off keyword
    // alone.
    SetNoShadowKeywords();
    for (int k = 0; k < kShadowKeywordCount; ++k)
        EXPECT_EQ(g_ShaderKeywords.IsEnabled(GetShadowKeywordIndex(ShadowKeyword(k))), k == kShadowKeywordOff);
    // The names are registered in order.
    for (int k = 1; k < kShadowKeywordCount; ++k)
        EXPECT_EQ(GetShadowKeywordIndex(ShadowKeyword(k)), GetShadowKeywordIndex(ShadowKeyword(k - 1)) + 1);
    EXPECT_EQ(GetShaderKeywordIndex("SHADOWS_NATIVE"), GetShadowKeywordIndex(kShadowKeywordNative));

    // Soft shadows need the device, a shadows setting of 2 and a shadow distance.
    QualitySetting& current = quality->GetQualitySettings()[size_t(quality->GetCurrentIndex())];
    // Starts with all three conditions met and then breaks one at a time, putting it back before
    // the next. A false result can therefore come only from the condition just changed.
    caps.hasSoftShadows = true;
    current.shadows = 2;
    current.shadowDistance = 40.0f;
    EXPECT_TRUE(AreSoftShadowsEnabled());
    current.shadowDistance = 0.0f;
    EXPECT_FALSE(AreSoftShadowsEnabled());
    current.shadowDistance = 40.0f;
    current.shadows = 1;
    EXPECT_FALSE(AreSoftShadowsEnabled());
    current.shadows = 2;
    caps.hasSoftShadows = false;
    EXPECT_FALSE(AreSoftShadowsEnabled());
    // Puts the saved capabilities back and clears the keywords, because this test has no fixture
    // to do so.
    caps = saved;
    g_ShaderKeywords.Clear();
}

TEST_P(ForwardRenderLoopTest, ClearFlagsDepthOrderAndViewportsComposeTheCamerasOfAFrame)
{
    // Each camera sees only its own layer.
    struct Layered
    {
        // Also names the camera and the renderer made for it.
        const char* name;
        uint32_t clearFlags;
        ColorRGBAf background;
        Rectf viewport;
        int layer;   // -1: draws nothing
        ColorRGBAf color;
        Vector3f position, scale;
    };
    // The frame builds up in this order. Red covers everything, then the right half becomes green.
    // The depth clear lets blue at z = 0 show although the red wall at z = -1 is nearer, over y
    // from -2 to 0. White at z = 1 covers x from -2 to 0, but the blue depth hides its lower half.
    // The white and magenta backgrounds must not appear, since those cameras clear no colour.
    const Layered cameras[] = {
        // A near red wall over everything.
        {"Wall", Camera::kSolidColor, ColorRGBAf(0, 0, 0, 1), Rectf(0, 0, 1, 1), 8, ColorRGBAf(1, 0, 0, 1),
            Vector3f(0, 0, -1), Vector3f(4, 4, 1)},
        // The right half cleared green.
        {"Green", Camera::kSolidColor, ColorRGBAf(0, 1, 0, 1), Rectf(0.5f, 0, 0.5f, 1), -1, ColorRGBAf(), Vector3f(),
            Vector3f()},
        // Depth cleared: a blue quad behind the wall shows over the bottom half.
        {"Depth", Camera::kDepthOnly, ColorRGBAf(1, 1, 1, 1), Rectf(0, 0, 1, 1), 9, ColorRGBAf(0, 0, 1, 1),
            Vector3f(0, -1, 0), Vector3f(4, 2, 1)},
        // Nothing cleared: a white quad further back shows only where the blue one left the depth clear.
        {"Keep", Camera::kDontClear, ColorRGBAf(1, 0, 1, 1), Rectf(0, 0, 1, 1), 10, ColorRGBAf(1, 1, 1, 1),
            Vector3f(-1, 0, 1), Vector3f(2, 4, 1)},
    };
    // Depths 0, 1, 2 and 3 make the cameras render in the order of the array.
    float depth = 0.0f;
    for (const Layered& c : cameras)
    {
        Camera& camera = MakeCamera(c.name, c.clearFlags, c.background, depth++);
        camera.SetNormalizedViewportRect(c.viewport);
        // A mask of 0 sees no layer, so the green camera contributes its clear and nothing else.
        camera.SetCullingMask(c.layer >= 0 ? 1u << c.layer : 0u);
        if (c.layer < 0)
            continue;
        Material& material = MakeMaterial(FlatShader("Test/Flat", "Geometry", false), c.color);
        MeshRenderer& renderer = MakeRenderer(c.name, *quad, material, c.position, Quaternionf(0, 0, 0, 1), c.scale);
        // Layer and mask use the same number; without this every quad would stay on the default
        // layer, which none of these cameras sees.
        renderer.GetGameObject().SetLayer(uint32_t(c.layer));
    }
    Frame();
    // Pixel (4, 28) is x = -1.5, y = 1.5. Blue ends at y = 0, so the depth here is still clear and
    // white passes.
    ExpectPixel(4, 28, 255, 255, 255, "top left: the kept frame takes the white quad over the wall");
    ExpectPixel(28, 28, 0, 255, 0, "top right: the green clear of the right half");
    ExpectPixel(4, 4, 0, 0, 255, "bottom left: the blue quad is nearer than the white one");
    ExpectPixel(28, 4, 0, 0, 255, "bottom right: the blue quad over the green");
}

TEST_P(ForwardRenderLoopTest, ARenderTextureCameraDrawsFirstAndTheScreenCameraSamplesIt)
{
    RenderTexture* texture = NerraTest::NewObject<RenderTexture>();
    // Goes to the front now, and the material that samples it is inserted ahead of it later.
    // TearDown therefore deletes the material before the texture.
    objects.insert(objects.begin(), texture);
    texture->SetWidth(8);
    texture->SetHeight(8);
    ASSERT_TRUE(texture->Create());
    // Its depth is higher than the screen camera's, but off-screen cameras go first.
    Camera& offscreen = MakeCamera("Offscreen", Camera::kSolidColor, ColorRGBAf(1, 1, 0, 1), 5.0f);
    // The camera sees no layer, so the texture is filled by the yellow clear alone.
    offscreen.SetCullingMask(0);
    offscreen.SetTargetTexture(texture);
    Camera& screen = MakeCamera("Screen", Camera::kSolidColor, ColorRGBAf(0, 0, 0, 1), 0.0f);
    screen.SetCullingMask(1u << 11);
    Material& shown = MakeMaterial(NerraTest::BuiltinShaderSource("Diffuse.shader"), ColorRGBAf(1, 1, 1, 1));
    // If the screen camera went first, it would sample the texture before the yellow clear had
    // reached it.
    shown.SetTexture(InternPropertyName("_MainTex"), texture);
    // The quad is 2 units wide around x = -1 and so fills columns 0 to 15. Column 8 is in its
    // middle, and column 24 lies outside.
    MeshRenderer& screenQuad =
        MakeRenderer("Picture", *quad, shown, Vector3f(-1, 0, 0), Quaternionf(0, 0, 0, 1), Vector3f(2, 2, 1));
    screenQuad.GetGameObject().SetLayer(11);
    Frame();
    ExpectPixel(8, 16, 255, 255, 0, "the quad shows the texture's yellow");
    ExpectPixel(24, 16, 0, 0, 0, "beside it the screen's black");
    // Detaches the camera while both objects are still alive.
    offscreen.SetTargetTexture(nullptr);
}

TEST_P(ForwardRenderLoopTest, RenderObjectsRunBetweenQueuesOncePerPhaseAndNeverFrom5000)
{
    MakeCamera("Main", Camera::kSolidColor, ColorRGBAf(0, 0, 0, 1));
    // Geometry is queue 2000 and Transparent+100 is 3100, so a render object at 3000 falls between
    // the two materials.
    Material& opaque = MakeMaterial(FlatShader("Test/Opaque", "Geometry", false), ColorRGBAf(1, 0, 0, 1));
    Material& glass = MakeMaterial(FlatShader("Test/Glass", "Transparent+100", true), ColorRGBAf(0, 0, 1, 1));
    MakeRenderer("Cube", *cube, opaque, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), Vector3f(2, 2, 2));
    MakeRenderer("Glass", *quad, glass, Vector3f(0, 0, -5), Quaternionf(0, 0, 0, 1), Vector3f(1, 1, 1));

    // Each notes the centre pixel when it runs.
    struct Probe : CustomRenderObject
    {
        // The probe is no member of the fixture, so it needs a pointer to it to read pixels.
        ForwardRenderLoopTest* test = nullptr;
        std::vector<std::string>* log = nullptr;
        std::string name;
        void RenderForCamera(Camera&) override
        {
            // Pixel (16, 16) is the world origin, covered by both the cube and the glass. Red and
            // blue are logged: red tells whether the cube has been drawn, blue whether the glass
            // has.
            const std::vector<uint8_t> rgba = test->Pixel(16, 16);
            log->push_back(name + ":" + std::to_string(rgba[0]) + "," + std::to_string(rgba[2]));
        }
    };
    std::vector<std::string> log;
    Probe early, middle, never;
    early.test = middle.test = never.test = this;
    early.log = middle.log = never.log = &log;
    early.name = "1000";
    middle.name = "3000";
    never.name = "5000";
    CameraRegistry& registry = GetCameraRegistry();
    // The registry calls the probes during the frame, so they must stay alive until they are
    // removed below.
    registry.AddRenderObject(1000, early);
    registry.AddRenderObject(3000, middle);
    registry.AddRenderObject(5000, never);
    Frame();
    // The probes are local variables. They are taken out before the test ends, or the registry
    // would go on using them.
    registry.RemoveRenderObject(early);
    registry.RemoveRenderObject(middle);
    registry.RemoveRenderObject(never);
    // Before the cube nothing is drawn; at 3000 the cube is and the queue-3100 glass is not.
    EXPECT_EQ(log, (std::vector<std::string>{ "1000:0,0", "3000:255,0" }));
    // The unlit pixel read after the frame shows that the glass was drawn after the probe at 3000
    // had found it missing.
    ExpectPixel(16, 16, 0, 0, 255, "the glass at last");

    // Queues 2500 and 2501 fall into the two lists.
    opaque.SetCustomRenderQueue(2500);
    // 2500 is the last queue of the first list and 2501 the first of the second, so the two
    // materials test both sides of the limit.
    glass.SetCustomRenderQueue(2501);
    Camera& camera = *GetCurrentCamera();
    CameraCullingResults results;
    // The lists can be inspected without drawing: cull for the visible nodes, prepare to empty the
    // loop's lists, then build to fill them. Building needs the culling results, and without the
    // prepare step the objects of the last frame would still be there.
    camera.Cull(results);
    RenderLoop& loop = camera.GetRenderLoop();
    PrepareRenderLoop(loop);
    BuildRenderObjects(loop, results);
    ASSERT_EQ(loop.objects[0].size(), 1u);
    ASSERT_EQ(loop.objects[1].size(), 1u);
    EXPECT_EQ(loop.objects[0][0].material, &opaque);
    EXPECT_EQ(loop.objects[0][0].queue, 2500);
    EXPECT_EQ(loop.objects[1][0].material, &glass);
    EXPECT_EQ(loop.objects[1][0].queue, 2501);
}

TEST_P(ForwardRenderLoopTest, RenderObjectsTakeEachSlotWithTheDefaultMaterialForAnEmptyOneAndSkipAZeroScale)
{
    Camera& camera = MakeCamera("Main", Camera::kSolidColor, ColorRGBAf(0, 0, 0, 1));
    Material& first = MakeMaterial(FlatShader("Test/First", "Geometry", false), ColorRGBAf(1, 0, 0, 1));
    Material& second = MakeMaterial(FlatShader("Test/Second", "Geometry+5", false), ColorRGBAf(0, 1, 0, 1));
    MeshRenderer& three = MakeRenderer("Three", *cube, first, Vector3f(1, 1, 0), Quaternionf(0, 0, 0, 1), Vector3f(1, 1, 1));
    // Three slots: the first keeps its material, the second gets its own and the third stays
    // empty. Each slot becomes a render object, so the one cube gives three.
    three.SetMaterialCount(3);
    three.SetMaterial(PPtr<Material>(&second), 1);
    three.SetMaterial(PPtr<Material>(), 2);
    // With a scale of 0 this renderer has nothing to draw, but it is still part of the scene.
    MakeRenderer("Flat", *cube, first, Vector3f(-1, -1, 0), Quaternionf(0, 0, 0, 1), Vector3f(0, 0, 0));
    // No frame runs in this test, so the new renderers are brought up to date by hand before
    // culling.
    UpdateRenderersInUpdateList();
    CameraCullingResults results;
    camera.Cull(results);
    // Both renderers pass culling. The flattened one is therefore dropped by BuildRenderObjects
    // and not by the camera.
    ASSERT_EQ(results.visibleNodes.size(), 2u);
    RenderLoop& loop = camera.GetRenderLoop();
    PrepareRenderLoop(loop);
    BuildRenderObjects(loop, results);
    ASSERT_EQ(loop.objects[0].size(), 3u) << "the flattened renderer draws nothing";
    EXPECT_TRUE(loop.objects[1].empty());
    // The empty slot is drawn with the default material and is not skipped.
    Material* const expected[3] = { &first, &second, Material::GetDefaultMaterial() };
    // Geometry+5 is 2000 + 5. The default material's queue is read from its shader, so the test
    // holds no number for it.
    const int queues[3] = { 2000, 2005, Material::GetDefaultMaterial()->GetShader()->GetRuntimeShader()->m_Queue };
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        // The objects stand in slot order here, as the lists have not been sorted yet.
        const RenderObjectData& object = loop.objects[0][size_t(i)];
        EXPECT_EQ(object.material, expected[i]);
        EXPECT_EQ(object.materialIndex, i);
        EXPECT_EQ(object.subsetIndex, three.GetSubsetIndex(i));
        EXPECT_EQ(object.queue, queues[i]);
        // The sub-shader has not been chosen at this stage; -1 marks that.
        EXPECT_EQ(object.subShaderIndex, -1);
        EXPECT_EQ(object.shader, expected[i]->GetShader());
        // Perspective sorting is off for an orthographic camera: the view depth is the sort distance.
        EXPECT_FLOAT_EQ(object.viewDepth, 10.0f);
        // The camera is at z = -10 and the cube at z = 0, a depth of 10. With perspective sorting
        // the cube's offset of (1, 1) would count too, giving sqrt(102), about 10.1. The distance
        // is negated, so a smaller value means further away.
        EXPECT_FLOAT_EQ(object.sortDistance, -10.0f);
    }
    // The lists are emptied, not freed, for the next render.
    const size_t capacity = loop.objects[0].capacity();
    // Keeping the memory lets later frames fill the lists without a new allocation.
    PrepareRenderLoop(loop);
    EXPECT_TRUE(loop.objects[0].empty());
    EXPECT_EQ(loop.objects[0].capacity(), capacity);
}

TEST_P(ForwardRenderLoopTest, TwoEqualOpaqueCubesAreOneBatchAndTheListsDoNotGrowAfterTheFirstFrame)
{
    MakeCamera("Main", Camera::kSolidColor, ColorRGBAf(0, 0, 0, 1));
    Material& material = MakeMaterial(NerraTest::BuiltinShaderSource("Lit.shader"), ColorRGBAf(1, 1, 1, 1));
    MakeRenderer("Left", *cube, material, Vector3f(-1, 0, 0), Quaternionf(0, 0, 0, 1), Vector3f(1, 1, 1));
    MakeRenderer("Right", *cube, material, Vector3f(1, 0, 0), Quaternionf(0, 0, 0, 1), Vector3f(1, 1, 1));
    // The batching switch is read from the build settings, so the test installs its own and leaves
    // the global ones alone.
    NerraTest::ScopedSettingsManager<BuildSettings, ManagerContext::kBuildSettings> build;
    build->enableDynamicBatching = true;
    // The first frame warms up the lists and caches; counting starts with the second.
    Frame();
    // A reference to the live counters, not a copy: after each reset and frame the same name shows
    // the new values.
    const Nerra::GfxDeviceStats::DrawStats& stats = device->GetFrameStats().GetDrawStats();
    device->ResetFrameStats();
    Frame();
    // The cubes share mesh, material and render state, so one batch takes in both calls and sends
    // a single draw.
    EXPECT_EQ(stats.batches, 1);
    EXPECT_EQ(stats.batchedCalls, 2) << "both cubes in it";
    EXPECT_EQ(stats.calls, 1) << "one draw for both cubes";
    // Without dynamic batching in the build settings each cube is drawn alone.
    build->enableDynamicBatching = false;
    device->ResetFrameStats();
    Frame();
    // The same scene now gives no batch and a draw per cube, which shows that the numbers above
    // came from dynamic batching.
    EXPECT_EQ(stats.batches, 0);
    EXPECT_EQ(stats.calls, 2);
    build->enableDynamicBatching = true;
    // Ambient only: both cubes' facing sides are a quarter grey.
    ExpectPixel(8, 16, 64, 64, 64, "left cube");
    // There is no light, so white times the ambient of 0.25 gives 0.25 x 255 = 63.75, rounded to
    // 64. Both cubes are checked because a wrong batch could lose or misplace one of them.
    ExpectPixel(24, 16, 64, 64, 64, "right cube");

    Camera& camera = *GetCurrentCamera();
    RenderLoop& loop = camera.GetRenderLoop();
    // Taken after the frames above; three more frames of the same scene must not need a larger
    // list.
    const size_t capacity = loop.objects[0].capacity();
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_EQ(loop.objects[0].capacity(), capacity);
}

TEST_P(ForwardRenderLoopTest, TheCameraShaderValuesDescribeTimeProjectionAndScreen)
{
    TimeManager* time =
        static_cast<TimeManager*>(Object::Produce(ClassID::TimeManager, 0, kMemBaseObject, kCreateObjectDefault));
    time->Reset();
    // The manager in the context is remembered and put back at the end, as the fixture does not
    // handle this one.
    GameManager* previous = GetManagerFromContext(ManagerContext::kTimeManager);
    SetManagerInContext(ManagerContext::kTimeManager, time);
    // Two calls are needed for a time step: the first sets the start, and the second moves on to
    // 10.
    time->SetTime(9.0);
    time->SetTime(10.0);
    Camera& camera = MakeCamera("Main", Camera::kSolidColor, ColorRGBAf(0, 0, 0, 1));
    // Fills the built-in shader values from the camera without drawing, so they can be read from
    // the device afterwards.
    camera.SetupRender(0);
    // Looks up a vector by its shader name and reads its present value. An unknown name fails the
    // test and then reads index 0.
    auto builtin = [this](const char* name) {
        int index = 0;
        EXPECT_TRUE(Nerra::GetBuiltinVectorParamIndex(name, index)) << name;
        return device->GetBuiltinParamValues().GetVectorParam(index);
    };
    const Vector4f t = builtin("_Time");
    // The four parts are the time over 20, the time, twice and three times the time: 10 gives 0.5,
    // 10, 20 and 30.
    EXPECT_FLOAT_EQ(t.x, 0.5f);
    EXPECT_FLOAT_EQ(t.y, 10.0f);
    EXPECT_FLOAT_EQ(t.z, 20.0f);
    EXPECT_FLOAT_EQ(t.w, 30.0f);
    const Vector4f delta = builtin("nerra_DeltaTime");
    // The two set times are 1 apart, yet the expected step is 0.2; y holds its inverse, 1 / 0.2 =
    // 5.
    EXPECT_FLOAT_EQ(delta.x, 0.2f);
    EXPECT_FLOAT_EQ(delta.y, 5.0f);
    const Vector4f sine = builtin("_SinTime");
    // The fourth part is the sine of the full time and the first that of an eighth of it.
    EXPECT_FLOAT_EQ(sine.w, std::sin(10.0f));
    EXPECT_FLOAT_EQ(sine.x, std::sin(10.0f / 8.0f));
    const Vector4f z = builtin("_ZBufferParams");
    // With near 0.3 and far 100 these are 1 - far / near, about -332.3, and far / near, about
    // 333.3; w is 1 / near. The near value is widened from float, as 0.3 has no exact form and a
    // double literal would differ slightly.
    EXPECT_FLOAT_EQ(z.x, float(1.0 - 100.0 / double(0.3f)));
    EXPECT_FLOAT_EQ(z.y, float(100.0 / double(0.3f)));
    EXPECT_FLOAT_EQ(z.w, 1.0f / 0.3f);
    const Vector4f projection = builtin("_ProjectionParams");
    // Near plane, far plane and 1 / far, in this order.
    EXPECT_FLOAT_EQ(projection.y, 0.3f);
    EXPECT_FLOAT_EQ(projection.z, 100.0f);
    EXPECT_FLOAT_EQ(projection.w, 0.01f);
    const Vector4f screen = builtin("_ScreenParams");
    EXPECT_FLOAT_EQ(screen.x, 32.0f);
    // The third part is 1 + 1 / width, which for 32 pixels is 1.03125.
    EXPECT_FLOAT_EQ(screen.z, 1.0f + 1.0f / 32.0f);
    const Vector4f position = builtin("_WorldSpaceCameraPos");
    EXPECT_FLOAT_EQ(position.z, -10.0f);
    const Vector4f grey = builtin("nerra_ColorSpaceGrey");
    EXPECT_FLOAT_EQ(grey.x, 0.5f);
    EXPECT_FLOAT_EQ(grey.w, 0.5f);
    // The old manager goes back before the test's own is deleted, so the context never points at a
    // deleted object.
    SetManagerInContext(ManagerContext::kTimeManager, previous);
    DeleteObject(time);
}

TEST_P(ForwardRenderLoopTest, AStandaloneRenderOfADisabledCameraDrawsAndPutsTheDeviceStateBack)
{
    Camera& camera = MakeCamera("Script camera", Camera::kSolidColor, ColorRGBAf(0, 0, 0, 1));
    Material& material = MakeMaterial(FlatShader("Test/Tagged", "Geometry", false), ColorRGBAf(0, 1, 0, 1));
    // Without a RenderType tag.
    Material& tagless = MakeMaterial(
        std::string(FlatShader("Test/Tagless", "Geometry", false)).replace(
            FlatShader("Test/Tagless", "Geometry", false).find(" \"RenderType\"=\"Opaque\""), 23, ""),
        ColorRGBAf(1, 0, 0, 1));
    // The two quads fill the left and the right half of the screen, so a pixel in each half tells
    // which material was drawn.
    MakeRenderer("Tagged", *quad, material, Vector3f(-1, 0, 0), Quaternionf(0, 0, 0, 1), Vector3f(2, 4, 1));
    MakeRenderer("Tagless", *quad, tagless, Vector3f(1, 0, 0), Quaternionf(0, 0, 0, 1), Vector3f(2, 4, 1));
    // A disabled camera is left out of the ordinary frame; what appears below comes from
    // StandaloneRender alone.
    camera.SetEnabled(false);
    UpdateRenderersInUpdateList();

    const float grey[4] = { 0.5f, 0.5f, 0.5f, 1 };
    // An unusual viewport and world matrix are set so that restored values can be told from
    // defaults. The grey clear is none of the colours expected later, so an undrawn pixel would be
    // noticed.
    device->SetViewport(1, 2, 3, 4);
    device->Clear(Nerra::kGfxClearAll, grey, 1.0f, 0);
    Matrix4x4f world;
    world.SetTranslate(Vector3f(7, 8, 9));
    device->SetWorldMatrix(world.GetPtr());
    camera.StandaloneRender(Camera::kRenderFlagSetRenderTarget, nullptr, std::string());
    int viewport[4];
    device->GetViewport(viewport);
    EXPECT_EQ(viewport[0], 1);
    EXPECT_EQ(viewport[3], 4);
    // The matrix is stored by columns, so element 12 is the x part of the translation (7, 8, 9).
    EXPECT_EQ(device->GetWorldMatrix()[12], 7.0f);
    ExpectPixel(8, 16, 0, 255, 0, "the tagged quad");
    ExpectPixel(24, 16, 255, 0, 0, "the tagless quad");

    // With a replacement shader by "RenderType", the tagless material is left out.
    std::string white = FlatShader("Test/Replacement", "Geometry", false);
    // The text holds a fragment output for each device: gl_FragColor for ES 2 and color for ES 3.
    // In both the last 6 characters, _Color, are replaced by a constant white, so the material's
    // green cannot show through.
    for (const char* drawn : { "gl_FragColor = _Color", "color = _Color" })
        white.replace(white.find(drawn), std::string(drawn).size(), std::string(drawn).substr(0, std::string(drawn).size() - 6) + "vec4(1.0)");
    Shader* replacement = NerraTest::NewObject<Shader>();
    objects.push_back(replacement);
    ASSERT_TRUE(replacement->SetScriptText(white));
    // Objects are matched by the value of the RenderType tag. The tagged material has the same
    // value as the replacement shader and is drawn with it; the other has no tag to match.
    camera.StandaloneRender(Camera::kRenderFlagSetRenderTarget, replacement, "RenderType");
    ExpectPixel(8, 16, 255, 255, 255, "the tagged quad with the replacement's white");
    // The black is this render's own clear, which also shows that the red quad of the render
    // before is gone.
    ExpectPixel(24, 16, 0, 0, 0, "no tagless quad");
}

TEST_P(ForwardRenderLoopTest, TheDepthShadersBuildOnTheDeviceAndADepthTextureModeMakesTheDepthTexture)
{
    Shader* depthShaders[2] = {};
    const char* const sources[2] = { "Camera-DepthTexture.shader", "Camera-DepthNormalTexture.shader" };
    const char* const names[2] = { "Hidden/Camera-DepthTexture", "Hidden/Camera-DepthNormalTexture" };
    // The camera finds its depth shaders by name through the script mapper. The test installs a
    // mapper that holds them, as the context may have none that does.
    ScriptMapper* mapper =
        static_cast<ScriptMapper*>(Object::Produce(ClassID::ScriptMapper, 0, kMemBaseObject, kCreateObjectDefault));
    GameManager* previous = GetManagerFromContext(ManagerContext::kScriptMapper);
    SetManagerInContext(ManagerContext::kScriptMapper, mapper);
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(sources[i]);
        depthShaders[i] = NerraTest::NewObject<Shader>();
        objects.push_back(depthShaders[i]);
        // The text is compiled on the current device, so a shader that works on only one of the
        // two fails here before the camera uses it.
        ASSERT_TRUE(depthShaders[i]->SetScriptText(NerraTest::BuiltinShaderSource(sources[i])));
        EXPECT_EQ(depthShaders[i]->GetShaderName(), names[i]);
        EXPECT_TRUE(depthShaders[i]->IsSupported());
        mapper->GetShaders().m_ObjectToName.emplace(PPtr<Shader>(depthShaders[i]), names[i]);
    }
    // The shaders were put straight into the map; the lookup by name sees them only after this.
    mapper->GetShaders().RebuildNameIndex();

    Camera& camera = MakeCamera("Main", Camera::kSolidColor, ColorRGBAf(0, 0, 0, 1));
    Material& lit = MakeMaterial(NerraTest::BuiltinShaderSource("Lit.shader"), ColorRGBAf(1, 1, 1, 1));
    MakeRenderer("Cube", *cube, lit, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), Vector3f(2, 2, 2));
    // What the camera holds while its render loop draws.
    static RenderTexture* depthSeen;
    // Static, because the hook is passed as a plain function and cannot capture variables of the
    // test.
    static RenderTexture* normalsSeen;
    struct Hook
    {
        // Notes the textures from inside the render: the camera gives them back afterwards, so the
        // test could not read them after the frame.
        static void Render(NerraTest::RecordingComponent& watcher)
        {
            const Camera& drawn = *static_cast<Camera*>(watcher.GetGameObject().GetComponentExact(ClassID::Camera));
            depthSeen = drawn.GetDepthTexture();
            normalsSeen = drawn.GetDepthNormalsTexture();
        }
    };
    NerraTest::WatchPostRender(camera.GetGameObject(), &Hook::Render);
    // A pool that already exists is used and left alone; the test destroys only a pool it made
    // itself.
    const bool ownPool = GetTempRenderTexturePool() == nullptr;
    if (ownPool)
        CreateTempRenderTexturePool();
    struct Case
    {
        uint32_t mode;
        bool depth, normals;
    };
    // Without this render texture format the camera makes neither texture, and the expectations
    // below turn to null for every mode.
    const bool depthFormat = Nerra::GetGraphicsCaps().supportsRenderTextureFormat[1];
    // The mode is a set of bits: 1 asks for depth, 2 for depth with normals, and 3 for both.
    for (const Case& c : { Case{ 0, false, false }, Case{ 1, true, false }, Case{ 2, false, true }, Case{ 3, true, true } })
    {
        SCOPED_TRACE(c.mode);
        // Static values outlive the case and the run on the other device, so they are cleared for
        // a hook that might not run.
        depthSeen = normalsSeen = nullptr;
        camera.SetDepthTextureMode(c.mode);
        Frame();
        EXPECT_EQ(depthSeen != nullptr, c.depth && depthFormat);
        EXPECT_EQ(normalsSeen != nullptr, c.normals && depthFormat);
        for (RenderTexture* texture : { depthSeen, normalsSeen })
        {
            if (texture == nullptr)
                continue;
            // The textures match the size of the camera's target, 32 by 32.
            EXPECT_EQ(texture->GetWidth(), kSize);
            EXPECT_EQ(texture->GetHeight(), kSize);
            EXPECT_EQ(texture->GetFilterMode(), 0);
        }
        // Back to the pool once the camera has rendered.
        EXPECT_EQ(camera.GetDepthTexture(), nullptr);
        EXPECT_EQ(camera.GetDepthNormalsTexture(), nullptr);
    }
    if (ownPool)
        DestroyTempRenderTexturePool();
    SetManagerInContext(ManagerContext::kScriptMapper, previous);
    DeleteObject(mapper);
}

TEST_P(ForwardRenderLoopTest, ALineATrailASpriteASkinnedBarAStaticBatchAndAMeshOfOneFrameDrawAtTheirPixels)
{
    namespace Mixed = NerraTest::MixedScene;
    MakeCamera("Main", Camera::kSolidColor, ColorRGBAf(0, 0, 0, 1));
    Material& yellow = MakeMaterial(FlatShader("Test/Line", "Geometry", false), ColorRGBAf(1, 1, 0, 1));
    Material& red = MakeMaterial(FlatShader("Test/Mesh", "Geometry", false), ColorRGBAf(1, 0, 0, 1));
    MakeRenderer("Box", *quad, red, Mixed::kBoxPosition, Quaternionf(0, 0, 0, 1), Mixed::kBoxScale);
    Nerra::GameObject& holder = NewObject("Line");
    auto& line = *static_cast<LineRenderer*>(AddComponentUnchecked(holder, ClassID::LineRenderer, nullptr, nullptr));
    const Vector3f points[2] = { Mixed::kLineStart, Mixed::kLineEnd };
    line.SetPositions(points, 2);
    line.SetWidth(Mixed::kLineWidth, Mixed::kLineWidth);
    // The two points are world positions, so the holder's own transform does not move the line.
    line.SetUseWorldSpace(true);
    line.SetMaterialCount(1);
    // Each kind of renderer has its own flat colour where their pixels need telling apart, so a
    // failing pixel points at the renderer it belongs to.
    line.SetMaterial(PPtr<Material>(&yellow), 0);
    Sprite* sprite = NerraTest::NewObject<Sprite>();
    objects.push_back(sprite);
    NerraTest::MakeQuadSprite(*sprite, GetBuiltinWhiteTexture(), 6);
    Material& sprites = MakeMaterial(NerraTest::BuiltinShaderSource("Sprites-Default.shader"), ColorRGBAf(1, 1, 1, 1));
    Nerra::GameObject& shown = NewObject("Sprite");
    NerraTest::TransformOf(shown).SetPosition(Mixed::kSpritePosition);
    auto& spriteRenderer =
        *static_cast<SpriteRenderer*>(AddComponentUnchecked(shown, ClassID::SpriteRenderer, nullptr, nullptr));
    spriteRenderer.SetMaterialCount(1);
    spriteRenderer.SetMaterial(PPtr<Material>(&sprites), 0);
    spriteRenderer.SetSprite(PPtr<Sprite>(sprite));
    // A two-bone bar on a root at (-1.75, 0.5), its second bone turned up: skinned in the frame that
    // culling first finds it visible.
    Material& white = MakeMaterial(FlatShader("Test/Skinned", "Geometry", false), ColorRGBAf(1, 1, 1, 1));
    Mesh* bar = NerraTest::NewObject<Mesh>();
    objects.push_back(bar);
    NerraTest::MakeBarMesh(*bar);
    Nerra::GameObject& root = NewObject("Bar");
    NerraTest::TransformOf(root).SetPosition(Mixed::kBarPosition);
    Transform* bones[2];
    for (int i = 0; i < 2; ++i)
    {
        bones[i] = NewObject(i == 0 ? "Bone 0" : "Bone 1").GetTransformPtr();
        // The parent is set before the local position, which is then relative to the bar's root.
        // The bones stand at x = 0 and x = 0.5 along the bar.
        bones[i]->SetParent(&NerraTest::TransformOf(root));
        bones[i]->SetLocalPosition(Vector3f(0.5f * float(i), 0, 0));
    }
    // Turning the second bone alone bends the bar; without skinning it would stay straight and
    // miss its expected pixels.
    bones[1]->SetLocalRotation(NerraTest::QuarterTurn());
    auto& skinned =
        *static_cast<SkinnedMeshRenderer*>(AddComponentUnchecked(root, ClassID::SkinnedMeshRenderer, nullptr, nullptr));
    dynamic_array<PPtr<Transform>> bonePointers(kMemTempAlloc);
    for (Transform* bone : bones)
        bonePointers.push_back(PPtr<Transform>(bone));
    skinned.SetBones(bonePointers);
    skinned.SetMesh(bar);
    skinned.SetQuality(4);
    skinned.SetMaterialCount(1);
    skinned.SetMaterial(PPtr<Material>(&white), 0);
    // A trail from (-1.75, -1.75) to (1.75, -1.75), its two points recorded by the renderer update list.
    Material& green = MakeMaterial(FlatShader("Test/Trail", "Geometry", false), ColorRGBAf(0, 1, 0, 1));
    Nerra::GameObject& mover = NewObject("Trail");
    NerraTest::TransformOf(mover).SetPosition(Mixed::kTrailStart);
    auto& trail = *static_cast<TrailRenderer*>(AddComponentUnchecked(mover, ClassID::TrailRenderer, nullptr, nullptr));
    // The long time keeps the first point from running out before the frame is drawn.
    trail.SetTime(100.0f);
    trail.SetStartWidth(Mixed::kTrailWidth);
    trail.SetEndWidth(Mixed::kTrailWidth);
    trail.SetMaterialCount(1);
    trail.SetMaterial(PPtr<Material>(&green), 0);
    // Records the first trail point at the start. Only after the move does the second call record
    // the end, so the order of these three steps makes the trail.
    UpdateRenderersInUpdateList();
    NerraTest::TransformOf(mover).SetPosition(Mixed::kTrailEnd);
    UpdateRenderersInUpdateList();
    ASSERT_EQ(trail.GetPositions().size(), 2u);
    // Two renderers on the submeshes of one combined mesh (quads at x -0.5 and 0.5, y in [-0.25, 0.25], in
    // world space): one static batch.
    Mesh* combined = NerraTest::NewObject<Mesh>();
    objects.push_back(combined);
    NerraTest::MakeTwoQuads(*combined);
    Material& blue = MakeMaterial(FlatShader("Test/Batch", "Geometry", false), ColorRGBAf(0, 0, 1, 1));
    // Both parts use the same transform and pick their quad by submesh index, since the offset
    // between the quads is already in the combined mesh's vertices. The shared mesh gives them the
    // same static batch key, which lets them be drawn together.
    for (int i = 0; i < 2; ++i)
    {
        MeshRenderer& part =
            MakeRenderer("Part", *combined, blue, Mixed::kBatchPosition, Quaternionf(0, 0, 0, 1), Vector3f(1, 1, 1));
        part.SetSubsetIndex(0, i);
        ASSERT_EQ(part.GetStaticBatchKey(), combined->GetInstanceID());
    }
    // The bar is not yet waiting for skinning, so the pose seen below must have been worked out
    // within the frame.
    ASSERT_FALSE(skinned.IsInSkinnedList());
    device->ResetFrameStats();
    Frame();
    // Only the two combined quads form a batch, with two calls in it. Dynamic batching does not
    // join the other renderers to it.
    EXPECT_EQ(device->GetFrameStats().GetDrawStats().batches, 1) << "the static batch";
    EXPECT_EQ(device->GetFrameStats().GetDrawStats().batchedCalls, 2);
    NerraTest::MixedScene::ExpectPixels([this](int x, int y, int r, int g, int b, const char* what, int tolerance) {
        ExpectPixel(x, y, r, g, b, what, tolerance);
    });
}

TEST_P(ForwardRenderLoopTest, AShaderWithOnlyVertexLitPassesDrawsItsVertexPassOrItsLightmappedOne)
{
    MakeCamera("Main", Camera::kSolidColor, ColorRGBAf(0, 0, 0, 1));
    // Two passes by light mode, each of its own colour.
    std::string text = FlatShader("Test/VertexLit", "Geometry", false);
    // Cuts out the pass, from its opening up to the brace that closes the sub-shader. The pass
    // itself has inner braces, so the cut goes by the text that follows the sub-shader.
    const std::string pass = text.substr(text.find("Pass {"), text.rfind("}\nFallback") - text.find("Pass {"));
    std::string vertex = pass, lightmapped = pass;
    // The 6 replaced characters are the opening of the pass, which gets its light mode tag
    // inserted right after the brace.
    vertex.replace(0, 6, "Pass { Tags { \"LightMode\"=\"Vertex\" } ");
    lightmapped.replace(0, 6, "Pass { Tags { \"LightMode\"=\"VertexLM\" } ");
    // Both fragment outputs are changed, 21 characters for the ES 2 form and 14 for the ES 3 one.
    // Swapping red and blue turns the material's red (1, 0, 0) into blue (0, 0, 1), so the colour
    // tells which pass ran.
    lightmapped.replace(lightmapped.find("gl_FragColor = _Color"), 21, "gl_FragColor = _Color.bgra");
    lightmapped.replace(lightmapped.find("color = _Color"), 14, "color = _Color.bgra");
    text.replace(text.find("Pass {"), pass.size(), vertex + " " + lightmapped);
    Material& material = MakeMaterial(text, ColorRGBAf(1, 0, 0, 1));
    const Prismal::RuntimeShader* runtime = material.GetShader()->GetRuntimeShader();
    ASSERT_NE(runtime, nullptr);
    // This makes the test meaningful: with a forward sub-shader the vertex passes would not be
    // used as a fallback.
    ASSERT_EQ(runtime->m_PathSubShaders[Prismal::kRenderPathForward], -1) << "no forward sub-shader";
    MeshRenderer& renderer =
        MakeRenderer("Vertex lit", *quad, material, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), Vector3f(2, 2, 1));
    Frame();
    ExpectPixel(16, 16, 255, 0, 0, "the vertex pass");
    // Giving the renderer a lightmap index is enough to switch from the Vertex pass to the
    // VertexLM one.
    renderer.SetLightmapIndex(0);
    Frame();
    ExpectPixel(16, 16, 0, 0, 255, "the lightmapped pass");
}

namespace
{
    using ScopedLightmapSettings = NerraTest::ScopedSettingsManager<LightmapSettings, ManagerContext::kLightmapSettings>;

    // The same scene set-up with cameras on the vertex-lit path.
    class VertexLitRenderLoopTest : public ForwardRenderLoopTest
    {
    protected:
        Camera& MakeVertexLitCamera()
        {
            Camera& camera = MakeCamera("Vertex-lit", Camera::kSolidColor, ColorRGBAf(0, 0, 0, 1));
            // The path is set on the camera; the shaders and renderers are made in the same way as
            // for the forward tests.
            camera.SetRenderingPath(kRenderPathVertexLit);
            return camera;
        }
        // A lit cube turned 45 degrees about y and the sun along -x, as in the forward scene.
        MeshRenderer& MakeLitCube(Material& material, const Vector3f& position)
        {
            namespace Scene = NerraTest::LitScene;
            // One scale for all three axes keeps the normals of the turned cube at unit
            // proportions.
            const float scale = Scene::kCubeScale;
            return MakeRenderer("Cube", *cube, material, position, Scene::CubeRotation(), Vector3f(scale, scale, scale));
        }
        void MakeSun()
        {
            namespace Scene = NerraTest::LitScene;
            MakeLight("Sun", kLightTypeDirectional, Scene::kSunPosition, Scene::SunRotation(), ColorRGBAf(1, 1, 1, 1),
                Scene::kSunIntensity, 10.0f);
        }
        // A 4 by 4 texture of one colour, so the texture coordinates and the filter do not affect
        // what is sampled.
        Texture2D& MakeSolidTexture(const ColorRGBAf& colour)
        {
            Texture2D* texture = NerraTest::NewObject<Texture2D>();
            texture->Reset();
            // At the front of the list; a material made after it is placed ahead of it and deleted
            // first.
            objects.insert(objects.begin(), texture);
            EXPECT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, 0));
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                    texture->SetPixel(0, x, y, colour);
            // Sends the pixels set above to the device; until then they are only in the texture's
            // own memory.
            texture->Apply(false, false);
            return *texture;
        }
        // The vertex pass of the vertex-lit shader: (ambient / 2 + the lights' n.l) doubled by the texture stage.
        static int Lit(float albedo, float nDotL)
        {
            namespace Scene = NerraTest::LitScene;
            // A face turned away has a negative n.l, which the clamp makes 0, so it keeps the
            // ambient part alone.
            const float light = std::clamp(nDotL, 0.0f, 1.0f) * Scene::kSunIntensity * albedo;
            // With an albedo of 1 and no light this is 2 x (0.25 x 0.5) = 0.25, a byte of 64. The
            // halved ambient and the doubling cancel out, while the light counts twice.
            return Scene::ToByte(2.0f * (albedo * Scene::kAmbient * 0.5f + light));
        }
    };
}

// The derived suite needs its own instantiation; the one of the base class does not cover its
// tests.
INSTANTIATE_TEST_SUITE_P(Devices, VertexLitRenderLoopTest, ::testing::Bool(), NerraTest::DeviceName);

TEST_P(VertexLitRenderLoopTest, ALitCubeShowsThePerVertexLightingOfItsFaces)
{
    namespace Scene = NerraTest::LitScene;
    MakeVertexLitCamera();
    Material& material = MakeMaterial(NerraTest::BuiltinShaderSource("VertexLit.shader"), Scene::kAlbedo);
    MakeLitCube(material, Vector3f(0, 0, 0));
    MakeSun();
    Frame();
    // The cosine and sine of 45 degrees, by which the cube is turned.
    const float h = std::sqrt(0.5f);
    const ColorRGBAf& a = Scene::kAlbedo;
    // The +x face looks towards (1, 0, -1): n.l = h with the light towards +x; the -z face turns away.
    ExpectPixel(26, 16, Lit(a.r, h), Lit(a.g, h), Lit(a.b, h), "the lit face");
    // An n.l of 0 leaves only the ambient part, so this face shows that the sun does not light
    // both sides.
    ExpectPixel(6, 16, Lit(a.r, 0), Lit(a.g, 0), Lit(a.b, 0), "the face turned from the sun");
    ExpectPixel(1, 1, 0, 0, 0, "the background");
}

TEST_P(VertexLitRenderLoopTest, ASpotLightFallsOffWithDistanceAndLightsNothingOutsideItsCone)
{
    namespace Scene = NerraTest::LitScene;
    MakeVertexLitCamera();
    Material& material = MakeMaterial(NerraTest::BuiltinShaderSource("VertexLit.shader"), Scene::kAlbedo);
    // Quads of side 0.5 facing the camera (normal -z), lit by a spot at (0, 0, -4) shining along +z, range 10,
    // cone of 90 degrees: the spot term clamps to 1 where cos(angle to the axis) > cos 22.5 and to 0 below cos 45.
    const Vector3f side(0.5f, 0.5f, 1.0f);
    // The three quads differ in distance and angle from the spot. At 8 pixels a unit their centres
    // fall on (8, 16), (24, 16) and (16, 28), where they are read below.
    MakeRenderer("Near", *quad, material, Vector3f(-1, 0, 0), Quaternionf(0, 0, 0, 1), side);
    MakeRenderer("Far", *quad, material, Vector3f(1, 0, 2), Quaternionf(0, 0, 0, 1), side);
    // Only half a unit in front of the light but 1.5 above its axis: close enough to be bright if
    // the cone were ignored.
    MakeRenderer("Aside", *quad, material, Vector3f(0, 1.5f, -3.5f), Quaternionf(0, 0, 0, 1), side);
    Light& spot = MakeLight("Spot", kLightTypeSpot, Vector3f(0, 0, -4), Quaternionf(0, 0, 0, 1), ColorRGBAf(1, 1, 1, 1),
        1.0f, 10.0f);
    // The angle is the full opening, so the cone ends 45 degrees from the axis.
    spot.SetSpotAngle(90.0f);
    Frame();
    // (ambient / 2 + attenuation x n.l) x albedo, doubled by the texture stage; attenuation 1 / (1 + 25 d2 / 100).
    // Near: d2 = 17, 1 / 5.25 = 0.1905, n.l = 4 / sqrt(17) = 0.9701: 2 x 0.3098 x albedo = 126 95 63.
    // Far: d2 = 37, 1 / 10.25 = 0.0976, n.l = 6 / sqrt(37) = 0.9864: 2 x 0.2212 x albedo = 90 68 45.
    // Aside: cos(angle to the axis) = 0.5 / sqrt(2.5) = 0.32, outside the cone: ambient only, 51 38 26.
    ExpectPixel(8, 16, 126, 95, 63, "the near quad");
    ExpectPixel(24, 16, 90, 68, 45, "the far quad");
    ExpectPixel(16, 28, 51, 38, 26, "the quad outside the cone");
}

TEST_P(VertexLitRenderLoopTest, ALightmapIndexPastTheListDrawsTheVertexPassAndAListedOneTheLightmappedPass)
{
    namespace Scene = NerraTest::LitScene;
    MakeVertexLitCamera();
    ScopedLightmapSettings lightmaps;
    // The list has one lightmap, so index 0 is listed and index 1 lies just past the end.
    LightmapData data;
    data.m_Lightmap = &MakeSolidTexture(ColorRGBAf(1, 0, 0, 1));
    lightmaps->SetLightmaps({ data });
    // White, so the lightmapped pass shows the lightmap's own red.
    Material& material = MakeMaterial(NerraTest::BuiltinShaderSource("VertexLit.shader"), ColorRGBAf(1, 1, 1, 1));
    const float scale = 0.25f;
    // A side of 0.25 covers 2 pixels; at x = -1 these are columns 7 and 8, so the pixel read at 8
    // is inside.
    MeshRenderer& listed =
        MakeRenderer("Listed", *cube, material, Vector3f(-1, 0, 0), Quaternionf(0, 0, 0, 1), Vector3f(scale, scale, scale));
    MeshRenderer& past =
        MakeRenderer("Past", *cube, material, Vector3f(1, 0, 0), Quaternionf(0, 0, 0, 1), Vector3f(scale, scale, scale));
    listed.SetLightmapIndex(0);
    // The index alone does not make the renderer lightmapped: with no lightmap behind it the plain
    // vertex pass is drawn and the cube does not disappear.
    past.SetLightmapIndex(1);
    Frame();
    // x = -1 and x = 1 are pixel columns 8 and 24.
    ExpectPixel(8, 16, 255, 0, 0, "the lightmapped pass with the red lightmap");
    // With no light in the scene this is 2 x 0.25 x 0.5 = 0.25, a byte of 64.
    const int unlit = Scene::ToByte(2.0f * Scene::kAmbient * 0.5f);
    ExpectPixel(24, 16, unlit, unlit, unlit, "the vertex pass (ambient only)");
}

TEST_P(VertexLitRenderLoopTest, AShaderWithOnlyAForwardSubShaderDrawsNothing)
{
    MakeVertexLitCamera();
    // The forward loop falls back to vertex-lit passes, but the vertex-lit loop has no fallback in
    // the other direction.
    Material& lit = MakeMaterial(NerraTest::BuiltinShaderSource("Lit.shader"), ColorRGBAf(1, 1, 1, 1));
    MakeLitCube(lit, Vector3f(0, 0, 0));
    MakeSun();
    Frame();
    // Columns 6 and 26 fall on the two visible faces of the same cube in the lit test, and 16 on
    // its middle, so black here means that it was not drawn.
    for (int x : { 6, 16, 26 })
        ExpectPixel(x, 16, 0, 0, 0, "nothing drawn");
}

TEST_P(VertexLitRenderLoopTest, TheTransparentPhaseDrawsBackToFrontWithinAQueue)
{
    MakeVertexLitCamera();
    // Blended vertex-lit quads: half red far, half green near; the near one blends last.
    std::string text = FlatShader("Test/VertexLitGlass", "Transparent", true);
    // The flat shader's pass has no mode for this loop's vertex passes, so the tag is added to its
    // opening.
    text.replace(text.find("Pass {"), 6, "Pass { Tags { \"LightMode\"=\"Vertex\" } ");
    Material& red = MakeMaterial(text, ColorRGBAf(1, 0, 0, 0.5f));
    Material& green = MakeMaterial(text, ColorRGBAf(0, 1, 0, 0.5f));
    // The near quad is made first, so drawing in the order of creation would blend the wrong way
    // round.
    MakeRenderer("Near", *quad, green, Vector3f(0, 0, -2), Quaternionf(0, 0, 0, 1), Vector3f(2, 2, 1));
    MakeRenderer("Far", *quad, red, Vector3f(0, 0, 2), Quaternionf(0, 0, 0, 1), Vector3f(2, 2, 1));
    Frame();
    // Red at half strength over black gives (128, 0, 0). Green over that halves the red and adds
    // its own half: (64, 128, 0). The other order would leave red as the stronger part.
    ExpectPixel(16, 16, 64, 128, 0, "green over red over black");
}

TEST_P(VertexLitRenderLoopTest, ARenderObjectAtQueue3000RunsAfterTheOpaqueCubeAndBeforeAQueue3100Quad)
{
    MakeVertexLitCamera();
    // Tags the flat shader's pass as a Vertex pass. It takes the text by value, so the caller's
    // string is not changed.
    auto vertexPass = [](std::string text) {
        text.replace(text.find("Pass {"), 6, "Pass { Tags { \"LightMode\"=\"Vertex\" } ");
        return text;
    };
    Material& opaque = MakeMaterial(vertexPass(FlatShader("Test/VertexOpaque", "Geometry", false)), ColorRGBAf(1, 0, 0, 1));
    Material& glass =
        MakeMaterial(vertexPass(FlatShader("Test/VertexGlass", "Transparent+100", true)), ColorRGBAf(0, 0, 1, 1));
    // The cube's front is at z = -1 and the glass at z = -5, so the glass passes the depth test
    // and covers the centre pixel.
    MakeRenderer("Cube", *cube, opaque, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), Vector3f(2, 2, 2));
    MakeRenderer("Glass", *quad, glass, Vector3f(0, 0, -5), Quaternionf(0, 0, 0, 1), Vector3f(1, 1, 1));
    struct Probe : CustomRenderObject
    {
        ForwardRenderLoopTest* test = nullptr;
        std::vector<std::string>* log = nullptr;
        std::string name;
        void RenderForCamera(Camera&) override
        {
            // Reads the centre pixel in the middle of the frame and logs red and blue, which show
            // whether the cube and the glass have been drawn.
            const std::vector<uint8_t> rgba = test->Pixel(16, 16);
            log->push_back(name + ":" + std::to_string(rgba[0]) + "," + std::to_string(rgba[2]));
        }
    };
    std::vector<std::string> log;
    Probe middle, never;
    middle.test = never.test = this;
    middle.log = never.log = &log;
    middle.name = "3000";
    never.name = "5000";
    CameraRegistry& registry = GetCameraRegistry();
    // Queue 3000 lies between the cube's 2000 and the glass's 3100. The object at 5000 must leave
    // no log line.
    registry.AddRenderObject(3000, middle);
    registry.AddRenderObject(5000, never);
    Frame();
    // As local variables the probes must leave the registry before the test ends.
    registry.RemoveRenderObject(middle);
    registry.RemoveRenderObject(never);
    // Red without blue: the cube is already drawn, and the glass is still to come.
    EXPECT_EQ(log, (std::vector<std::string>{ "3000:255,0" }));
    ExpectPixel(16, 16, 0, 0, 255, "the glass at last");
}

TEST(VertexLitPassOrder, EachStepOfBothPhasesDecidesByItsFieldAndDirection)
{
    // The two expected values are for the first entry against the second, one for each phase.
    struct OrderCase
    {
        const char* name;
        void (*differ)(RenderObjectData& first, RenderObjectData& second, uint32_t& firstWord, uint32_t& secondWord);
        bool opaqueFirstBeforeSecond;
        bool transparentFirstBeforeSecond;
    };
    // The steps are those of the forward order except for the batch key, which runs the other way.
    // The two loops have separate comparison functions, so a change to one order needs its own
    // look at the other.
    const OrderCase cases[] = {
        {"sorting layer", [](RenderObjectData& a, RenderObjectData& b, uint32_t&, uint32_t&) {
             // Layer 1 wins although queue 3000 would send it behind the other object.
             a.sortingLayerValue = 1; b.sortingLayerValue = 2; a.queue = 3000; }, true, true},
        {"sorting order", [](RenderObjectData& a, RenderObjectData& b, uint32_t&, uint32_t&) {
             a.sortingOrder = 5; b.sortingOrder = -1; }, false, false},
        {"queue", [](RenderObjectData& a, RenderObjectData& b, uint32_t&, uint32_t&) {
             a.queue = 2001; b.queue = 2000; a.sortDistance = -100; }, false, false},
        {"distance before first pass when transparent", [](RenderObjectData& a, RenderObjectData& b, uint32_t& wa, uint32_t&) {
             // The far object at -9 goes first when transparent, whatever the bit says; when
             // opaque the first-pass bit is looked at before the distance.
             a.sortDistance = -1; b.sortDistance = -9; wa |= kVertexLitFirstPassBit; }, true, false},
        {"first pass", [](RenderObjectData&, RenderObjectData&, uint32_t&, uint32_t& wb) {
             wb |= kVertexLitFirstPassBit; }, false, false},
        {"lightmap index", [](RenderObjectData& a, RenderObjectData& b, uint32_t&, uint32_t&) {
             a.lightmapIndex = 3; b.lightmapIndex = 1; }, false, false},
        {"static batch key ascending", [](RenderObjectData& a, RenderObjectData& b, uint32_t&, uint32_t&) {
             // The lower key 3 goes before 5, where the forward loop would take the higher one
             // first. The material indices 0 and 9 point the other way and are not reached.
             a.staticBatchKey = 5; b.staticBatchKey = 3; a.materialIndex = 0; b.materialIndex = 9; }, false, false},
        {"material index without a key", [](RenderObjectData& a, RenderObjectData& b, uint32_t&, uint32_t&) {
             a.materialIndex = 2; b.materialIndex = 1; }, false, false},
        {"material index ignored with a key", [](RenderObjectData& a, RenderObjectData& b, uint32_t&, uint32_t& wb) {
             // The equal keys make the material index drop out, so pass 0 of the first entry goes
             // before pass 1 of the second.
             a.staticBatchKey = b.staticBatchKey = 4; a.materialIndex = 2; b.materialIndex = 1; wb |= 1; }, true, true},
        {"pass index", [](RenderObjectData&, RenderObjectData&, uint32_t& wa, uint32_t&) { wa |= 2; }, false, false},
        {"distance when opaque, nearest first", [](RenderObjectData& a, RenderObjectData& b, uint32_t&, uint32_t&) {
             // Nearest first when opaque, furthest first when transparent, as the distances are
             // negated depths.
             a.sortDistance = -9; b.sortDistance = -1; }, false, true},
        {"object index last", [](RenderObjectData&, RenderObjectData&, uint32_t&, uint32_t&) {}, true, true},
    };
    for (const OrderCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        RenderObjectDataContainer objects(2);
        uint32_t firstWord = 0, secondWord = 0;
        c.differ(objects[0], objects[1], firstWord, secondWord);
        const VertexLitPassEntry first{0, firstWord}, second{1, secondWord};
        EXPECT_EQ(VertexLitOpaqueLess(objects, first, second), c.opaqueFirstBeforeSecond);
        // The swapped question must give the opposite answer, also for two objects that differ in
        // nothing but their index.
        EXPECT_EQ(VertexLitOpaqueLess(objects, second, first), !c.opaqueFirstBeforeSecond);
        EXPECT_EQ(VertexLitTransparentLess(objects, first, second), c.transparentFirstBeforeSecond);
        EXPECT_EQ(VertexLitTransparentLess(objects, second, first), !c.transparentFirstBeforeSecond);
    }
}

TEST(VertexLitPassFilter, AlwaysPassesAndTheVertexModesFollowLightmappingAndRGBM)
{
    using namespace Prismal;
    // Unlike the forward filter, this one has no inputs for a fallback or for pixel lights.
    struct Case
    {
        int mode;
        bool lightmapped, rgbm, wanted;
    };
    // Always passes whatever the other inputs are. Of the vertex modes one fits each kind of
    // object: Vertex without a lightmap, VertexLM with a plain lightmap, VertexLMRGBM with an RGBM
    // one. A VertexLM pass is refused both for an RGBM lightmap and for an object without one, and
    // the forward and shadow modes are not drawn by this loop.
    const Case cases[] = {
        {kLightModeAlways, true, true, true},       {kLightModeVertex, false, false, true},
        {kLightModeVertex, true, false, false},     {kLightModeVertexLM, true, false, true},
        {kLightModeVertexLM, true, true, false},    {kLightModeVertexLM, false, false, false},
        {kLightModeVertexLMRGBM, true, true, true}, {kLightModeVertexLMRGBM, true, false, false},
        {kLightModeForwardBase, false, false, false}, {kLightModeShadowCaster, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(VertexLitPassWanted(c.mode, c.lightmapped, c.rgbm), c.wanted);
    }
}

// Shadows drawn in real player-loop frames on the ES 2 (false) and ES 3 (true) devices, checked by the
// pixels read back: a cube over a ground slab under a directional, a spot and a point light, with hard and
// soft shadows, half strength, the shadow distance and a device without video memory to spare.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Nerra/HeadlessGLContext.h"
#include "Kits/Occlusion/OcclusionKit.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Camera/Lighting/CullingResults.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/SceneSettings.h"
#include "Runtime/Camera/Lighting/RenderSettings.h"
#include "Runtime/Camera/RenderLoops/ShadowMap.h"
#include "Runtime/Filters/MeshRenderer.h"
#include "Runtime/Filters/SkinnedMeshRenderer.h"
#include "Runtime/GfxDevice/GfxDeviceGLES.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/CullingScene.h"
#include "Runtime/Renderers/SceneNode.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempRenderTexturePool.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/SettingsTestSupport.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/Camera/CameraFrameTestSupport.h"
#include "Tests/Runtime/Camera/LitSceneTestSupport.h"
#include "Tests/Runtime/GfxDevice/HeadlessDeviceTestSupport.h"
#include "Tests/Runtime/Shaders/Prismal/ShaderTestSupport.h"

using Nerra::Material;

namespace
{
    using ScopedRenderSettings = NerraTest::ScopedSettingsManager<RenderSettings, ManagerContext::kRenderSettings>;
    using ScopedSceneSettings = NerraTest::ScopedSettingsManager<SceneSettings, ManagerContext::kSceneSettings>;

    // The context, the window rectangle and the pixel reads share this size, so a camera pixel is
    // a framebuffer pixel.
    constexpr int kSize = 64;
    // Ambient and sun together stay under 1, so no ground colour is clamped: red is 0.8 * 0.25 *
    // 255 = 51 in shadow and about 142 in the sun. That gap of 91 is what the pixel tolerances are
    // measured against.
    constexpr float kAmbient = 0.25f;
    constexpr float kSunIntensity = 0.5f;
    const ColorRGBAf kAlbedo(0.8f, 0.6f, 0.4f, 1.0f);
    // Shining along (1, -2, 0): the cube at (0, 1, -3) throws its shadow onto x in [-0.25, 1.25].
    const Vector3f kLightDirection = Normalize(Vector3f(1, -2, 0));
    // The unit cube spans y from 0.5 to 1.5 and the light moves 0.5 in x for each unit it falls.
    // The shadow's left edge is thus -0.5 + 0.25 = -0.25 and its right edge 0.5 + 0.75 = 1.25.
    const Vector3f kCubePosition(0, 1, -3);
    // Near the right end of the shadow, and beyond the cube's own side at x = 0.5, so the cube
    // does not hide this ground point from the camera.
    const Vector3f kInShadow(0.9f, 0, -3);
    const Vector3f kOutside(-2.5f, 0, -3);
    // A ray from here to kInShadow passes x = 0.175 at the height of the cube's centre, so the
    // same ground point is shadowed for the spot and point lights as for the sun.
    const Vector3f kLocalLightPosition(-2, 4, -3);

    // Kept at file scope because the override is a plain function with no access to the fixture.
    // TearDown puts it back to 512.
    float g_VideoMemoryMB = 512.0f;
    void OverrideVideoMemory(Nerra::GraphicsCaps& caps) { caps.videoMemoryMB = g_VideoMemoryMB; }

    // Turns local +z onto the direction, by the angle between them about their cross product. The
    // direction must have unit length, since the dot product is used as the cosine. For
    // kLightDirection the dot product is 0, which gives 90 degrees.
    Quaternionf RotationTowards(const Vector3f& direction)
    {
        const Vector3f forward(0, 0, 1);
        const Vector3f axis = Cross(forward, direction);
        const float length = Magnitude(axis);
        // A direction along +z gives an axis of no length, and dividing by it would fill the
        // quaternion with NaN.
        if (length < 1e-6f)
            return Quaternionf(0, 0, 0, 1);
        // Rounding can push the dot product of unit vectors just past 1, where acos returns NaN,
        // hence the clamp.
        return AxisAngleToQuaternion(axis / length, std::acos(std::clamp(Dot(forward, direction), -1.0f, 1.0f)));
    }

    // Adding 0.5 before the cut rounds to the nearest byte: 0.2 gives 51.5 and so 51.
    int ToByte(float value) { return int(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f); }

    // Gives each test its own context, device, settings and mesh. The Make functions build the
    // scene, Frame draws it and ExpectPixel compares the ground colour at a world point with
    // Ground's prediction. What a test creates is recorded in made or objects, from which TearDown
    // destroys it.
    class ShadowTest : public ::testing::TestWithParam<bool>
    {
    protected:
        void SetUp() override
        {
            NerraTest::EnsureGameObjectModel();
            std::string error;
            // The context comes first because the device created below works through it. A failed
            // assertion here keeps the test body from running.
            ASSERT_TRUE(Nerra::CreateHeadlessGLContext(context, kSize, kSize, GetParam(), error)) << error;
            Nerra::SetGraphicsCapsOverride(OverrideVideoMemory);
            device.reset(GetParam() ? Nerra::CreateGfxDeviceGLES30() : Nerra::CreateGfxDeviceGLES20());
            Nerra::SetGfxDevice(device.get());
            Prismal::InitializeGlobals();
            device->BeginFrame();
            // A fatal assertion inside a helper just returns from the helper, so this wrapper is
            // needed to stop SetUp as well.
            ASSERT_NO_FATAL_FAILURE(NerraTest::InitializeMaterialResources(files));
            // The pool is shared by the whole process; remembering who made it keeps TearDown from
            // destroying one that was there before.
            ownPool = GetTempRenderTexturePool() == nullptr;
            if (ownPool)
                CreateTempRenderTexturePool();
            settings = std::make_unique<ScopedRenderSettings>();
            (*settings)->SetAmbientLight(ColorRGBAf(kAmbient, kAmbient, kAmbient, 1.0f));
            quality = std::make_unique<NerraTest::ScopedQualitySettings>();
            (*quality)->Reset();
            // A reference into the settings, so the assignments change the level in use.
            QualitySetting& level = Quality();
            level.shadows = 2;
            // The ground around the main cube is about 9 from the camera and the place tested
            // behind the far cube about 23, so 15 separates them.
            level.shadowDistance = 15.0f;
            // Mode 1 is the stable fit that the cascade and fade tests start from; they switch to
            // 0 for the close fit.
            level.shadowProjection = 1;
            level.pixelLightCount = 4;
            // The highest of the four levels, which a light with a stored resolution of -1 takes
            // over.
            level.shadowResolution = 3;
            GetCameraRegistry().SetWindowRect(Rectf(0, 0, kSize, kSize));
            GetCameraRegistry().SetCurrentCamera(nullptr);
            cube = NerraTest::NewObject<Mesh>();
            objects.push_back(cube);
            NerraTest::FillCubeMesh(*cube);
            UpdateRenderersInUpdateList();
        }
        void TearDown() override
        {
            // Done before the pool is released, so that no pooled texture is still the active
            // target.
            RenderTexture::SetActive(nullptr);
            // Objects are looked up by id because a test may already have destroyed some, as the
            // shadows-off test does with its lights; a stored pointer would dangle.
            for (int id : made)
            {
                if (Object* gameObject = Object::FindLoadedObject(id))
                    DestroyObjectChecked(gameObject);
            }
            UpdateRenderersInUpdateList();
            // Occlusion data leaves with its settings.
            sceneSettings.reset();
            // Runs after the game objects are gone, so the nodes they left waiting for removal are
            // taken out before the next test uses the scene.
            if (CullingScene* scene = GetCullingScene())
            {
                scene->ProcessPendingRemovals();
                scene->ScheduleOcclusionRebuild();
                scene->BeginCulling();
            }
            CullingSceneFrameEnd();
            // The renderers went first, so the mesh and material destroyed here are no longer in
            // use. The material sits at the front of the list and goes before its shader.
            for (Object* object : objects)
                DestroyObjectChecked(object);
            if (ownPool)
            {
                ReleaseAllTempRenderTextures();
                DestroyTempRenderTexturePool();
            }
            settings.reset();
            quality.reset();
            NerraTest::ReleaseMaterialResources(files);
            GetCameraRegistry().SetWindowRect(Rectf(0, 0, 128, 128));
            GetCameraRegistry().SetCurrentCamera(nullptr);
            g_ShaderKeywords.Clear();
            Prismal::CleanupGlobals();
            // The global pointer is cleared before the device it points to is destroyed, and the
            // device goes before the context it draws with.
            Nerra::SetGfxDevice(nullptr);
            device.reset();
            Nerra::SetGraphicsCapsOverride(nullptr);
            g_VideoMemoryMB = 512.0f;
            Nerra::DestroyHeadlessGLContext(context);
            // Left empty so that a test may tear down and set up again.
            made.clear();
            objects.clear();
            cube = nullptr;
            // LitMaterial tests this pointer to decide whether to build the material, so a stale
            // value would be handed out after a second SetUp.
            lit = nullptr;
            camera = nullptr;
            ground = caster = nullptr;
        }

        // Returns the current level itself, not a copy, so a test can change a setting between two
        // calls that depend on it.
        QualitySetting& Quality()
        {
            return (*quality)->GetQualitySettings()[size_t((*quality)->GetCurrentIndex())];
        }
        Nerra::GameObject& NewObject(const char* name)
        {
            Nerra::GameObject* gameObject = NerraTest::NewGameObject(name, true);
            // Recording the id here lets TearDown find the object whether or not the test destroys
            // it.
            made.push_back(gameObject->GetInstanceID());
            return *gameObject;
        }
        // A perspective camera at (0, 6, -10) looking down towards (0, 0, 4).
        Camera& MakeCamera()
        {
            Nerra::GameObject& gameObject = NewObject("Main");
            Transform& transform = NerraTest::TransformOf(gameObject);
            transform.SetPosition(Vector3f(0, 6, -10));
            // The offset from (0, 6, -10) to (0, 0, 4) is (0, -6, 14), which tilts the camera
            // about 23 degrees down.
            transform.SetRotation(RotationTowards(Normalize(Vector3f(0, -6, 14))));
            Camera* made = static_cast<Camera*>(AddComponentUnchecked(gameObject, ClassID::Camera, nullptr, nullptr));
            made->SetFov(60.0f);
            made->SetNear(0.3f);
            made->SetFar(100.0f);
            made->SetClearFlags(Camera::kSolidColor);
            // Black differs from the darkest ground colour, whose red is 51, so a point that no
            // geometry covers can't pass for shadow.
            made->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
            camera = made;
            return *made;
        }
        // Built on first use and then shared by the boxes of a test, so they have the same albedo
        // and Ground holds for each of them.
        Material& LitMaterial()
        {
            if (lit == nullptr)
            {
                Shader* shader = NerraTest::NewObject<Shader>();
                // A fatal assertion can't be used in a function that returns a reference, so a
                // failed compile is reported and the code goes on.
                EXPECT_TRUE(shader->SetScriptText(NerraTest::BuiltinShaderSource("Lit.shader")));
                objects.push_back(shader);
                lit = Material::CreateMaterial(shader, 0);
                // Put in front of the shader pushed just before, because TearDown destroys from
                // the front.
                objects.insert(objects.begin(), lit);
                lit->SetColor(InternPropertyName("_Color"), kAlbedo);
            }
            return *lit;
        }
        MeshRenderer& MakeBox(const char* name, const Vector3f& position, const Vector3f& scale)
        {
            Nerra::GameObject& gameObject = NewObject(name);
            Transform& transform = NerraTest::TransformOf(gameObject);
            transform.SetPosition(position);
            transform.SetLocalScale(scale);
            MeshRenderer* renderer =
                static_cast<MeshRenderer*>(AddComponentUnchecked(gameObject, ClassID::MeshRenderer, nullptr, nullptr));
            renderer->SetSharedMesh(cube);
            // The slot count is set first so that slot 0 exists when the material is assigned.
            renderer->SetMaterialCount(1);
            renderer->SetMaterial(PPtr<Material>(&LitMaterial()), 0);
            return *renderer;
        }
        // The ground slab (top face at y = 0) and the cube over it.
        void MakeScene()
        {
            MakeCamera();
            // Centred at -0.05 with a height of 0.1, the slab's top is at 0. It covers x from -15
            // to 15 and z from -15 to 35, the same box the cascade test passes as receivers.
            ground = &MakeBox("Ground", Vector3f(0, -0.05f, 10), Vector3f(30, 0.1f, 50));
            caster = &MakeBox("Cube", kCubePosition, Vector3f(1, 1, 1));
        }
        Light& MakeLight(int type, const Vector3f& position, const Vector3f& direction, float intensity, float range,
            int shadowType)
        {
            Nerra::GameObject& gameObject = NewObject("Light");
            Transform& transform = NerraTest::TransformOf(gameObject);
            transform.SetPosition(position);
            transform.SetRotation(RotationTowards(direction));
            Light* light = static_cast<Light*>(AddComponentUnchecked(gameObject, ClassID::Light, nullptr, nullptr));
            light->SetType(type);
            light->SetColor(ColorRGBAf(1, 1, 1, 1));
            light->SetIntensity(intensity);
            light->SetRange(range);
            // Half of 90 degrees is 45 on either side of the axis. From kLocalLightPosition,
            // kInShadow is about 9 degrees off the axis and kOutside about 34, so a spot reaches
            // both.
            light->SetSpotAngle(90.0f);
            light->SetRenderMode(kLightRenderImportant);
            // 0 is no shadow, 1 a hard one and 2 a soft one.
            light->GetShadowSettings().m_Type = shadowType;
            return *light;
        }

        void Frame()
        {
            NerraTest::RenderCamerasFrame(*device);
        }
        // The pixel a point on the ground lands on.
        std::vector<int> PixelOf(const Vector3f& world) { return NerraTest::ScreenPixelOf(*camera, world); }
        // Reads the framebuffer as it is now, so a value needed after another Frame has to be
        // stored first.
        std::vector<uint8_t> Pixel(const Vector3f& world) { return NerraTest::ReadPixelAt(*device, *camera, world); }
        // Ground colour under the light's diffuse term (0 for ambient only).
        static std::vector<int> Ground(float diffuse)
        {
            // Albedo times the sum of ambient and diffuse, per channel. The three albedo values
            // differ, so swapped channels would show up as well.
            return { ToByte(kAlbedo.r * (kAmbient + diffuse)), ToByte(kAlbedo.g * (kAmbient + diffuse)),
                ToByte(kAlbedo.b * (kAmbient + diffuse)) };
        }
        void ExpectPixel(const Vector3f& world, const std::vector<int>& rgb, const char* what, int tolerance = 3)
        {
            NerraTest::ExpectPixelNear(Pixel(world), rgb, what, tolerance);
        }

        Nerra::HeadlessGLContext context;
        std::unique_ptr<Nerra::GfxDeviceGLES> device;
        std::unique_ptr<NerraTest::PersistentManagerFixture> files;
        std::unique_ptr<ScopedRenderSettings> settings;
        std::unique_ptr<ScopedSceneSettings> sceneSettings;
        std::unique_ptr<NerraTest::ScopedQualitySettings> quality;
        std::vector<int> made;
        std::vector<Object*> objects;
        bool ownPool = false;
        Mesh* cube = nullptr;
        Material* lit = nullptr;
        Camera* camera = nullptr;
        MeshRenderer* ground = nullptr;
        MeshRenderer* caster = nullptr;
    };

    // The Lambert factor of flat ground is 2 / sqrt(5), about 0.894, which times 0.5 gives 0.447.
    // The definition has to follow kLightDirection, as constants of one source file that need
    // run-time set-up are initialised in order.
    const float kSunDiffuse = kSunIntensity * Dot(Vector3f(0, 1, 0), -kLightDirection);
}

INSTANTIATE_TEST_SUITE_P(Devices, ShadowTest, ::testing::Bool(), NerraTest::DeviceName);

TEST_P(ShadowTest, ADirectionalHardShadowDarkensToAmbientInsideAndNotOutsideOrBeyondTheShadowDistance)
{
    MakeScene();
    // A second cube far beyond the shadow distance: its shadow's place stays lit.
    MakeBox("Far", Vector3f(0, 1, 12), Vector3f(1, 1, 1));
    MakeLight(kLightTypeDirectional, Vector3f(0, 10, 0), kLightDirection, kSunIntensity, 10.0f, 1);
    Frame();
    ExpectPixel(kInShadow, Ground(0.0f), "inside the shadow");
    ExpectPixel(kOutside, Ground(kSunDiffuse), "outside the shadow");
    // The far cube would throw its shadow here just as the near one does at kInShadow, so the lit
    // colour shows the distance limit at work and not a lack of casters.
    ExpectPixel(Vector3f(0.9f, 0, 12), Ground(kSunDiffuse), "beyond the shadow distance");
    // Confirms that casters were drawn into a map, so the dark pixel has a shadow behind it.
    EXPECT_GT(device->GetFrameStats().GetDrawStats().shadowCasters, 0);
}

TEST_P(ShadowTest, HalfStrengthHalvesTheDarkening)
{
    MakeScene();
    Light& sun = MakeLight(kLightTypeDirectional, Vector3f(0, 10, 0), kLightDirection, kSunIntensity, 10.0f, 1);
    sun.GetShadowSettings().m_Strength = 0.5f;
    Frame();
    // Half of the sun's 0.447 remains: red is 0.8 * (0.25 + 0.224) * 255, about 97, between 51 in
    // full shadow and 142 in full light.
    ExpectPixel(kInShadow, Ground(0.5f * kSunDiffuse), "half-strength shadow");
    ExpectPixel(kOutside, Ground(kSunDiffuse), "outside the shadow");
}

TEST_P(ShadowTest, ASoftShadowEdgeLiesBetweenTheShadowAndTheLitValuesOnES3)
{
    if (!GetParam())
        GTEST_SKIP() << "the ES 2 device allows no soft shadows";
    MakeScene();
    MakeLight(kLightTypeDirectional, Vector3f(0, 10, 0), kLightDirection, kSunIntensity, 10.0f, 2);
    Frame();
    ExpectPixel(kInShadow, Ground(0.0f), "inside the soft shadow");
    // Red has the largest albedo and so the widest gap between shadow and light, which leaves the
    // most room for a value in between.
    const int shadow = Ground(0.0f)[0];
    const int litValue = Ground(kSunDiffuse)[0];
    // Along the ground across the shadow's far edge at x = 1.25.
    const std::vector<int> from = PixelOf(Vector3f(0.9f, 0, -3));
    const std::vector<int> to = PixelOf(Vector3f(1.7f, 0, -3));
    bool between = false;
    std::vector<uint8_t> rgba(4);
    // Both ends have the same height and depth and the camera has no roll, so one pixel row covers
    // the walk. If the end were left of the start, the loop would not run and the test would fail.
    for (int x = from[0]; x <= to[0]; ++x)
    {
        device->CaptureScreenshot(x, from[1], 1, 1, rgba.data());
        // The margin of 3 matches the pixel tolerance: a red value counts from 55 to 138, so a
        // slightly inexact shadow or lit pixel is not taken for a soft edge.
        between |= rgba[0] > shadow + 3 && rgba[0] < litValue - 3;
    }
    EXPECT_TRUE(between) << "no pixel between " << shadow << " and " << litValue;
}

TEST_P(ShadowTest, ASpotLightsShadowLeavesOnlyTheAmbientLightUntilTheCubeStopsCasting)
{
    MakeScene();
    MakeLight(kLightTypeSpot, kLocalLightPosition, kLightDirection, 1.0f, 10.0f, 1);
    Frame();
    ExpectPixel(kInShadow, Ground(0.0f), "inside the spot's shadow");
    // Stored before the next frame overwrites it.
    const std::vector<uint8_t> shadowed = Pixel(kInShadow);
    caster->SetCastShadows(false);
    Frame();
    // A spot's brightness depends on its falloff, so no exact colour is predicted; 20 steps of red
    // is far more than the tolerance.
    EXPECT_GT(Pixel(kInShadow)[0], shadowed[0] + 20) << "the spot lights the ground once the cube casts nothing";
}

TEST_P(ShadowTest, ALightWhoseShadowsAreOffCastsNoneAndDrawsNoShadowMap)
{
    MakeScene();
    const struct
    {
        int type;
        const char* what;
    } lights[] = { { kLightTypeDirectional, "directional" }, { kLightTypeSpot, "spot" }, { kLightTypePoint, "point" } };
    for (const auto& l : lights)
    {
        SCOPED_TRACE(l.what);
        const bool directional = l.type == kLightTypeDirectional;
        Light& light = MakeLight(l.type, directional ? Vector3f(0, 10, 0) : kLocalLightPosition, kLightDirection,
            directional ? kSunIntensity : 1.0f, 12.0f, 0);
        // The previous round left the cube not casting, so this has to be turned on again before
        // the first frame.
        caster->SetCastShadows(true);
        Frame();
        EXPECT_EQ(device->GetFrameStats().GetDrawStats().shadowCasters, 0);
        const std::vector<uint8_t> withCaster = Pixel(kInShadow);
        // The sun's colour can be calculated exactly. The spot and point lights are judged by
        // comparing the two frames below.
        if (directional)
            ExpectPixel(kInShadow, Ground(kSunDiffuse), "where the shadow would fall");
        // The ground reads the same whether the cube may cast or not.
        caster->SetCastShadows(false);
        Frame();
        const std::vector<uint8_t> without = Pixel(kInShadow);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(withCaster[size_t(c)], without[size_t(c)], 1) << "channel " << c;
        // The next round must have its own light alone in the scene. TearDown finds no object for
        // this id and passes over it.
        DestroyObjectChecked(&light.GetGameObject());
    }
}

TEST_P(ShadowTest, AfterARestartOfTheShaderSystemTheShadowMapStillReachesTheLitShader)
{
    // A second start in the same process: the clean-up gives every property name a new id.
    TearDown();
    // Works because TearDown empties the members. The test framework calls TearDown once more at
    // the end, and it then cleans up what this second SetUp made.
    SetUp();
    MakeScene();
    MakeLight(kLightTypeSpot, kLocalLightPosition, kLightDirection, 1.0f, 10.0f, 1);
    Frame();
    ExpectPixel(kInShadow, Ground(0.0f), "inside the spot's shadow");
    const std::vector<uint8_t> shadowed = Pixel(kInShadow);
    // Without this a light that did not work at all would also leave kInShadow at the ambient
    // colour and pass the check above.
    EXPECT_GT(Pixel(kOutside)[0], shadowed[0] + 20) << "the spot lights the ground beside the shadow";
    caster->SetCastShadows(false);
    Frame();
    EXPECT_GT(Pixel(kInShadow)[0], shadowed[0] + 20) << "the spot lights the ground once the cube casts nothing";
}

TEST_P(ShadowTest, APointLightsCubeMapShadowLeavesOnlyTheAmbientLightUntilTheCubeStopsCasting)
{
    MakeScene();
    // A point light shines in all directions, so the direction passed here has no bearing on the
    // result; MakeLight simply takes one.
    MakeLight(kLightTypePoint, kLocalLightPosition, kLightDirection, 1.0f, 12.0f, 1);
    Frame();
    ExpectPixel(kInShadow, Ground(0.0f), "inside the point light's shadow");
    const std::vector<uint8_t> shadowed = Pixel(kInShadow);
    caster->SetCastShadows(false);
    Frame();
    EXPECT_GT(Pixel(kInShadow)[0], shadowed[0] + 20) << "the point light reaches the ground once the cube casts nothing";
}

TEST_P(ShadowTest, WithoutVideoMemoryNoMapIsMadeAndTheFrameIsUnshadowed)
{
    // A device whose memory is unknown reports 0 MB: every map shrinks below 5 pixels.
    Nerra::GetGraphicsCaps().videoMemoryMB = 0.0f;
    MakeScene();
    MakeLight(kLightTypeDirectional, Vector3f(0, 10, 0), kLightDirection, kSunIntensity, 10.0f, 1);
    // Taken before the frame, so that an equal count afterwards means the frame created no
    // temporary texture, not even a small one.
    const int created = GetTempRenderTexturePool()->GetCreatedCount();
    Frame();
    // The light itself must still be drawn: the failed map costs the shadow and not the sun's
    // diffuse term.
    ExpectPixel(kInShadow, Ground(kSunDiffuse), "where the shadow would fall");
    EXPECT_EQ(GetTempRenderTexturePool()->GetCreatedCount(), created);
    EXPECT_EQ(device->GetFrameStats().GetDrawStats().shadowCasters, 0);
}

TEST_P(ShadowTest, FadeDataOfFullStrengthStartsAtZeroAndTheSphereOffsetFollowsTheFieldOfView)
{
    Camera& main = MakeCamera();
    Vector4f data, centre;
    EXPECT_TRUE(CalculateShadowFadeParams(main, 1.0f, data, centre));
    // The first component is one minus the strength, the light left in full shadow: 0 at strength
    // 1 and 0.75 at strength 0.25.
    EXPECT_EQ(data.x, 0.0f);
    // The second is the camera's far distance over the shadow distance, 100 / 15.
    EXPECT_FLOAT_EQ(data.y, 100.0f / 15.0f);
    EXPECT_FLOAT_EQ(data.z, 1.0f / 3.0f);
    EXPECT_EQ(centre.w, 1.0f);
    CalculateShadowFadeParams(main, 0.25f, data, centre);
    EXPECT_FLOAT_EQ(data.x, 0.75f);
    // Switches to the close fit. The call then returns false and the centre's w becomes 0, both
    // telling that the fade does not go by a sphere.
    Quality().shadowProjection = 0;
    EXPECT_FALSE(CalculateShadowFadeParams(main, 1.0f, data, centre));
    // Together with z = 1/3 this makes a ramp over the last 3 units: d / 3 - 4 is 0 at a distance
    // of 12 and 1 at 15.
    EXPECT_FLOAT_EQ(data.w, -(15.0f - 3.0f) / 3.0f);
    EXPECT_EQ(centre.w, 0.0f);

    // 180 and 0 degrees are the ends of the range, where the offset has to come out as 0 and 0.4
    // and not as infinity or NaN.
    main.SetFov(180.0f);
    EXPECT_EQ(CalculateShadowSphereOffset(main), 0.0f);
    main.SetFov(0.0f);
    EXPECT_FLOAT_EQ(CalculateShadowSphereOffset(main), 0.4f);
}

TEST_P(ShadowTest, AnObliqueProjectionIsRebuiltFromThePlainOneAndANearFarClipBoundsTheShadowDistance)
{
    Camera& main = MakeCamera();
    SceneCullingParameters parameters;
    // Owned by the test through a raw pointer and given back by DestroyShadowCullData at the end.
    ShadowCullData* data = CreateShadowCullData();
    SetupShadowCullData(main, main.GetPosition(), ShaderReplaceData(), &parameters, *data);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(data->worldToClip[i], data->cameraWorldToClip[i]) << "a plain camera keeps its own matrix";
    EXPECT_EQ(data->shadowDistance, 15.0f);

    Matrix4x4f plain;
    // Taken before a custom matrix is set, to have an ordinary projection to skew.
    main.CalculateProjection(main.GetNear(), main.GetFar(), plain);
    Matrix4x4f oblique = plain;
    // Non-zero entries in the depth row's x and y columns make depth depend on the screen
    // position, which is what tilts the near plane.
    oblique.Get(2, 0) = 0.4f;
    oblique.Get(2, 1) = 0.3f;
    main.SetProjectionMatrix(oblique);
    main.SetFar(10.0f);
    SetupShadowCullData(main, main.GetPosition(), ShaderReplaceData(), &parameters, *data);
    // Calculated again because the far distance went from 100 to 10 after the first call; the old
    // matrix would not match.
    main.CalculateProjection(main.GetNear(), main.GetFar(), plain);
    const Matrix4x4f expected = plain * main.GetWorldToCameraMatrix();
    bool differs = false;
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_NEAR(data->worldToClip[i], expected[i], 1e-4f) << i;
        // Guards against a pass without effect: if the camera's own matrix were equal to the plain
        // one, the loop would prove nothing.
        differs |= std::fabs(data->worldToClip[i] - data->cameraWorldToClip[i]) > 1e-3f;
    }
    EXPECT_TRUE(differs) << "the oblique matrix is replaced for shadow work";
    EXPECT_EQ(data->shadowDistance, 10.0f) << "the far clip is nearer than the quality's distance";
    DestroyShadowCullData(data);
}

TEST_P(ShadowTest, ACasterOutsideTheViewBecomesVisibleAndItsShadowFallsIntoTheView)
{
    MakeScene();
    // High up and off to the side: out of the camera's view, its shadow lands on x in [-1.75, -0.25].
    MeshRenderer& above = MakeBox("Above", Vector3f(-6, 10, -3), Vector3f(1, 1, 1));
    MakeLight(kLightTypeDirectional, Vector3f(0, 10, 0), kLightDirection, kSunIntensity, 10.0f, 1);
    Frame();
    // At x from -6.5 to -5.5 and y from 9.5 to 10.5, this cube's shadow runs from -6.5 + 4.75 =
    // -1.75 to -5.5 + 5.25 = -0.25. The main cube's shadow begins at -0.25, so darkness at x = -1
    // comes from this one.
    EXPECT_TRUE(above.IsVisibleInScene()) << "a caster found for a light is told it became visible";
    ExpectPixel(Vector3f(-1.0f, 0, -3), Ground(0.0f), "the off-screen caster's shadow");
    ExpectPixel(kOutside, Ground(kSunDiffuse), "outside both shadows");
}

TEST_P(ShadowTest, FourStableCascadesGrowAlongTheViewAndCloseFitSkipsACascadeThatMissesTheReceivers)
{
    Camera& main = MakeCamera();
    // Four are asked for, yet SetupShadowSplits is expected to settle on one, which is why the
    // count is set by hand further down.
    Quality().shadowCascades = 4;
    SceneCullingParameters parameters;
    ShadowCullData* cameraData = CreateShadowCullData();
    SetupShadowCullData(main, main.GetPosition(), ShaderReplaceData(), &parameters, *cameraData);
    ShadowMapCullData data;
    InitShadowMapCullData(*cameraData, data);
    DestroyShadowCullData(cameraData);
    SetupShadowSplits(data, kLightTypeDirectional);
    EXPECT_EQ(data.splitCount, 1) << "both OpenGL ES devices draw one cascade";
    // Entry 1 ends the single cascade, and the entry after it lies a tenth further out.
    EXPECT_NEAR(data.splitDistances[2], data.splitDistances[1] * 1.1f, 1e-4f);

    // The four-cascade path, driven directly.
    data.splitCount = 4;
    // Relies on the near and shadow distances set up above. From 0.3 to 15 the cascades end at
    // 1.28, 3.24, 7.16 and 15, so each is twice as long as the one before and the spheres have to
    // grow.
    CalculateShadowSplitDistances(data.projectionNear, data.shadowDistance, 4, data.splitDistances, data.splitFractions);
    Matrix4x4f lightToWorld;
    lightToWorld.SetTR(Vector3f(0, 10, 0), RotationTowards(kLightDirection));
    const MinMaxAABB receivers(Vector3f(-15, -0.1f, -15), Vector3f(15, 0, 35));
    const MinMaxAABB casterBox(Vector3f(-0.5f, 0.5f, -3.5f), Vector3f(0.5f, 1.5f, -2.5f));
    ShadowCascadeInfo cascades[4];
    float lastRadius = 0.0f;
    for (int i = 0; i < 4; ++i)
    {
        FitShadowCascade(i, data, lightToWorld, receivers, casterBox, 1024, 1024, cascades[i]);
        // Still the stable fit, in which a cascade is kept even when its slice misses the
        // receivers; the first one does, as the close fit shows below.
        ASSERT_TRUE(cascades[i].enabled) << i;
        EXPECT_GT(cascades[i].sphereRadius, lastRadius) << i;
        lastRadius = cascades[i].sphereRadius;
        // The stored w is the squared radius, so a point's squared distance can be compared with
        // it without a square root.
        EXPECT_FLOAT_EQ(data.splitSpheres[i].w, cascades[i].sphereRadius * cascades[i].sphereRadius);
        // The sphere's centre lands inside the cascade's part of the map, in depth too.
        const Vector3f& c = cascades[i].sphereCenter;
        const Matrix4x4f& m = cascades[i].shadowMatrix;
        for (int row = 0; row < 3; ++row)
        {
            // Multiplies one row of the matrix with the point (c, 1). A directional light's
            // projection is parallel, so no division by w follows.
            const float v = m.Get(row, 0) * c.x + m.Get(row, 1) * c.y + m.Get(row, 2) * c.z + m.Get(row, 3);
            EXPECT_GT(v, 0.0f) << i << " row " << row;
            EXPECT_LT(v, 1.0f) << i << " row " << row;
        }
    }

    // Casters beside a cascade's sphere lose its bit.
    ShadowCaster near{}, away{};
    // The casters hold pointers to these boxes, so both must stay alive until the culling is done.
    const AABB nearBox(cascades[0].sphereCenter, Vector3f(0.5f, 0.5f, 0.5f));
    const AABB awayBox(Vector3f(1000, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
    near.worldAABB = &nearBox;
    away.worldAABB = &awayBox;
    dynamic_array<ShadowCaster> casters(kMemTempAlloc);
    casters.push_back(near);
    casters.push_back(away);
    CullCastersPerSplit(casters, cascades, 4, lightToWorld, Normalize(kLightDirection), data);
    // Bit i stands for cascade i. Only bit 0 is checked, since the box is placed at the centre of
    // the first sphere and nothing is known here about the others.
    EXPECT_NE(casters[0].splitMask & 1u, 0u);
    EXPECT_EQ(casters[1].splitMask, 0u);

    // The data stays as it was; the setting alone makes the following calls fit closely to the
    // receivers.
    Quality().shadowProjection = 0;
    const MinMaxAABB elsewhere(Vector3f(500, 0, 500), Vector3f(510, 1, 510));
    ShadowCascadeInfo missed;
    FitShadowCascade(0, data, lightToWorld, elsewhere, casterBox, 1024, 1024, missed);
    EXPECT_FALSE(missed.enabled) << "the cascade's slice does not meet the receivers";
    // The first cascade reaches 1.3 along the view from a camera 6 above the ground: only receivers round the
    // camera meet it.
    ShadowCascadeInfo ground;
    FitShadowCascade(0, data, lightToWorld, receivers, casterBox, 1024, 1024, ground);
    // At 1.28 along the view the lower edge of the frustum is about 1.2 below the camera, at y =
    // 4.8, well above the slab's top at 0.
    EXPECT_FALSE(ground.enabled);
    const MinMaxAABB around(Vector3f(-50, -50, -50), Vector3f(50, 50, 50));
    ShadowCascadeInfo met;
    FitShadowCascade(0, data, lightToWorld, around, casterBox, 1024, 1024, met);
    EXPECT_TRUE(met.enabled);
    // The last cascade runs from 7.16 to 15, where the lower edge of the view is 6.6 to 13.9 below
    // the camera. The ground is 6 below it, so the slice meets the slab.
    FitShadowCascade(3, data, lightToWorld, receivers, casterBox, 1024, 1024, met);
    EXPECT_TRUE(met.enabled) << "the last cascade reaches the ground";
}

TEST_P(ShadowTest, AStoredResolutionOutsideTheFourLevelsIsClampedAndMinusOneFollowsTheQuality)
{
    Light& light = MakeLight(kLightTypeSpot, kLocalLightPosition, kLightDirection, 1.0f, 10.0f, 1);
    const struct
    {
        // -1 has to be recognised before the clamp, which would otherwise turn it into 0 as it
        // does with -5. It yields 3 here because SetUp chose that level.
        int stored, used;
    } cases[] = { { 7, 3 }, { 1000000, 3 }, { -5, 0 }, { -2147483647, 0 }, { 2, 2 }, { -1, 3 } };
    for (const auto& c : cases)
    {
        light.GetShadowSettings().m_Resolution = c.stored;
        EXPECT_EQ(light.GetShadowResolution(), c.used) << c.stored;
    }
}

TEST_P(ShadowTest, CollectionTakesTheLitShadersCasterPassAndSkipsNodesWhoseRendererWentAway)
{
    MakeScene();
    Light& light = MakeLight(kLightTypeSpot, kLocalLightPosition, kLightDirection, 1.0f, 10.0f, 1);
    // A renderer destroyed from its became-visible message leaves its node empty or pending removal.
    SceneNode nodes[3];
    // The three nodes each stand for one state: no renderer, a valid renderer awaiting removal,
    // and an ordinary node. They share one box, so the state alone decides which is collected.
    nodes[0].renderer = nullptr;
    nodes[1].renderer = caster;
    nodes[1].removalPending = true;
    nodes[2].renderer = caster;
    const AABB box(kCubePosition, Vector3f(0.5f, 0.5f, 0.5f));
    const AABB bounds[3] = { box, box, box };
    // Holds pointers to the local arrays, which therefore have to outlive the collection call.
    SceneCullingParameters parameters;
    parameters.renderers[kDynamicRenderers].nodes = nodes;
    parameters.renderers[kDynamicRenderers].bounds = bounds;
    parameters.renderers[kDynamicRenderers].count = 3;
    ShadowCullData data{};
    data.sceneCullParameters = &parameters;
    // The lists name nodes by their index, and all three are listed as if they had passed culling,
    // so the rejection has to happen during collection.
    int indices[3] = { 0, 1, 2 };
    IndexList lists[kCullingListCount];
    lists[kDynamicRenderers].indices = indices;
    lists[kDynamicRenderers].count = 3;
    lists[kDynamicRenderers].capacity = 3;
    MinMaxAABB casterBounds;
    dynamic_array<ShadowCaster> casters(kMemTempAlloc);
    dynamic_array<ShadowCasterPart> parts(kMemTempAlloc);
    CollectShadowCasters(light, data, lists, casterBounds, casters, parts);
    ASSERT_EQ(casters.size(), 1u);
    EXPECT_EQ(casters[0].node, &nodes[2]);
    // A spot has a single split, so its caster carries just the first bit.
    EXPECT_EQ(casters[0].splitMask, 1u);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].material, lit);
    EXPECT_FALSE(casterBounds.IsValid()) << "only directional casters grow the caster bounds";
}

TEST_P(ShadowTest, ACasterInsideAHiddenRegionCastsNoShadowWhileTheCamerasOcclusionQueryAnswers)
{
    MakeScene();
    // Three cubes in a row, each throwing its shadow onto the ground 0.9 to its right: the first is a static
    // object of the data, the second (dynamic) lies inside the hidden region, the third (dynamic) outside it.
    caster->GetGameObject().SetName("Hidden");
    MeshRenderer& listed = MakeBox("Static", Vector3f(-3, 1, -3), Vector3f(1, 1, 1));
    MakeBox("Dynamic", Vector3f(3, 1, -3), Vector3f(1, 1, 1));
    MakeLight(kLightTypeDirectional, Vector3f(0, 10, 0), kLightDirection, kSunIntensity, 10.0f, 1);
    // Static, hidden and dynamic in that order, each at its cube's x plus 0.9: -3, 0 and 3 give
    // -2.1, 0.9 and 3.9.
    const Vector3f shadowOf[3] = { Vector3f(-2.1f, 0, -3), kInShadow, Vector3f(3.9f, 0, -3) };
    const std::vector<int> shadowed = Ground(0.0f);
    const std::vector<int> unshadowed = Ground(kSunDiffuse);

    // Of the three cases only the first may drop the hidden cube's shadow. The other two carry the
    // same region but lack a query to apply it: the camera asks for none, or the data's version is
    // refused.
    const struct
    {
        const char* what;
        uint32_t version;
        bool cameraUsesOcclusion;
        bool hiddenCasts;
    } cases[] = {
        { "the query answers", Occlusion::kVersionCurrent, true, false },
        { "the camera culls without occlusion", Occlusion::kVersionCurrent, false, true },
        { "the query refuses the data", Occlusion::kVersionUnusable, true, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Assigning alone would construct the new scope before the old one ended, and their set-up
        // and restoring would overlap.
        sceneSettings.reset();
        sceneSettings = std::make_unique<ScopedSceneSettings>();
        (*sceneSettings)->GetPVSObjectsArray().push_back(PPtr<Renderer>(&listed));
        Occlusion::BakeInput bake;
        bake.version = c.version;
        // Object 0 is the first entry of the settings' object array, the static cube, and the box
        // is that cube's bounds around (-3, 1, -3).
        bake.objects = { { 0, { { -3.5f, 0.5f, -3.5f }, { -2.5f, 1.5f, -2.5f } } } };
        // The bounds of the hidden cube grown by 0.1 on each side, so it lies wholly inside; the
        // cube at x = 3 is far outside.
        bake.hidden = { { { -0.6f, 0.4f, -3.6f }, { 0.6f, 1.6f, -2.4f } } };
        bake.secondListCapacity = 1;
        const std::vector<uint8_t> bytes = Occlusion::BakeData(bake);
        ASSERT_TRUE((*sceneSettings)->SetOcclusionBytes(bytes.data(), bytes.size()));
        (*sceneSettings)->AwakeAfterLoad(1);
        camera->SetOcclusionCulling(c.cameraUsesOcclusion);
        // The data goes in at the first on-screen camera; the frame after culls with it.
        Frame();
        Frame();
        // These two hold in all three cases, the refused version included, so a shadow that stays
        // is due to the query and not to data that never arrived.
        ASSERT_EQ(GetCullingScene()->GetStaticCount(), 1);
        ASSERT_NE(GetCullingScene()->GetOcclusionData(), nullptr);
        ExpectPixel(shadowOf[0], shadowed, "the static cube's shadow");
        ExpectPixel(shadowOf[1], c.hiddenCasts ? shadowed : unshadowed, "the hidden cube's shadow");
        ExpectPixel(shadowOf[2], shadowed, "the dynamic cube's shadow");
    }
}

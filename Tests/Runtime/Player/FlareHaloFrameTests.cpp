// Lens flares and halos of levels written by the serialized-file writer, drawn by real player-loop frames on
// the ES 2 and ES 3 devices and read back: a point light's three-element flare fading in and
// out at 0.1 s frames, its elements along the line through the screen centre, ignored layers, cameras
// without a flare layer, the ray-cast query; halos of a Halo component and of a light drawn in one draw
// between an opaque and a transparent object, their near fade, culled layers and halos behind the camera.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Nerra/HeadlessGLContext.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Camera/Lighting/Flare.h"
#include "Runtime/Camera/Halo.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/RenderSettings.h"
#include "Runtime/Files/File.h"
#include "Runtime/Filters/MeshFilter.h"
#include "Runtime/Filters/MeshRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Player/Hooks/PlayerLoopHooks.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Renderers/CullingScene.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Common/RecordingRaycast.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/Camera/LitSceneTestSupport.h"
#include "Tests/Runtime/Player/LoadedLevelTestSupport.h"
#include "Tests/Runtime/Player/PlayerTestEngine.h"
#include "Tests/Runtime/Shaders/Prismal/ShaderTestSupport.h"
#include "Tools/SampleData/SampleDataWriter.h"

namespace
{
    // Each test writes its level under this one name, and it is also the name the persistent
    // manager keys the stream by, so UnloadLevel has to release the stream before a second level
    // is written in the same test.
    const char* const kLevel = "glow";
    // Context, window rectangle and read-back share this size. The pixel coordinates expected
    // below are worked out for 32 x 32 and a 60 degree view, so a change here moves all of them.
    constexpr int kSize = 32;

    // What the frame drew, taken once its cameras have rendered.
    struct FrameCapture
    {
        // Four bytes a pixel, 4096 in all. The read-back writes straight through data(), so the
        // vector must have its full size before a frame runs.
        std::vector<uint8_t> pixels = std::vector<uint8_t>(kSize * kSize * 4);
        int calls = 0;
    };
    // Global because the hook is a plain function without a context argument. It is never cleared,
    // so it holds the last captured frame, even across tests: run at least one frame before
    // reading pixels or calls.
    FrameCapture s_Frame;
    // Installed as the canvas overlay hook, so it runs inside PlayerLoop while the frame's result
    // can still be read. Anything drawn after the hook is in neither the count nor the pixels.
    void CaptureFrame()
    {
        Nerra::GfxDevice& device = Nerra::GetGfxDevice();
        s_Frame.calls = device.GetFrameStats().GetDrawStats().calls;
        device.CaptureScreenshot(0, 0, kSize, kSize, s_Frame.pixels.data());
    }

    // The lookup by exact class ID is what makes the static_cast valid; T has to provide kClassID.
    // An unknown object name gives null, so callers check the result before using it.
    template<class T>
    T* ComponentOn(const char* name)
    {
        Nerra::GameObject* gameObject = PlayerTest::FindGameObject(name);
        return gameObject != nullptr ? static_cast<T*>(gameObject->GetComponentExact(T::kClassID)) : nullptr;
    }

    // Options of the flare level.
    struct FlareLevel
    {
        // The defaults give the level in which the flare shows fully; a test changes one option to
        // take the flare away.
        int lampLayer = 0;
        bool flareLayer = true;
        // A 1 m box collider (no renderer) half-way between the camera and the light.
        bool wall = false;
    };

    // Test bodies are members of this fixture, so that the ES 2 and ES 3 fixtures can run the same
    // code. A body writes a level, loads it, runs frames of 0.1 s and then compares fades and
    // captured pixels. SetUp swaps the time manager, the script mapper, the device and the overlay
    // hook for the test's own, and TearDown puts the engine back.
    class FlareHaloFrameTest : public ::testing::Test
    {
    public:
        void APointLightsFlareFadesInOverFourFramesAndOutOverSevenAlongTheLineThroughTheCentre();
        void TheOcclusionRayIsCastTowardsTheLightAndAHitFadesTheFlareOut();
        void ALightOnLayerOneOrTwoNeverFlaresAndACameraWithoutAFlareLayerDrawsNone();
        void HalosDrawInOneCallBetweenTheOpaqueAndTheTransparentObjectsAndFadeNearTheCamera();
        void ABoxColliderBetweenTheCameraAndTheLightHidesTheFlareUntilItIsDisabled();

    protected:
        // Asked from SetUp and not from a constructor, where the call could not reach the derived
        // fixture's answer.
        virtual bool UsesES3() const = 0;

        void SetUp() override
        {
            PlayerTest::EnsureEngine();
            // Saved before the first assertion that can fail: googletest runs TearDown even after
            // a failed SetUp, and TearDown writes this value back.
            m_Overlay = GetPlayerLoopHooks().canvasOverlay;
            std::string error;
            ASSERT_TRUE(Nerra::CreateHeadlessGLContext(m_Context, kSize, kSize, UsesES3(), error)) << error;
            ASSERT_EQ(m_Context.majorVersion, UsesES3() ? 3 : 2);
            {
                NerraTest::LogCapture quiet;
                // The context made above must exist by now, as the device works on it; TearDown
                // takes the two down in the opposite order.
                m_Device.reset(UsesES3() ? Nerra::CreateGfxDeviceGLES30() : Nerra::CreateGfxDeviceGLES20());
            }
            Nerra::SetGfxDevice(m_Device.get());
            SetBaseFolder(m_Folder.Path());
            // The camera fills the window rectangle, so this makes one rendered pixel one captured
            // pixel.
            GetCameraRegistry().SetWindowRect(Rectf(0, 0, kSize, kSize));
            GetPlayerLoopHooks().canvasOverlay = &CaptureFrame;
            // 0.1 s frames.
            m_PreviousTime = IdOf(GetManagerFromContext(ManagerContext::kTimeManager));
            // A separate time manager keeps the fixed frame step away from the tests that run
            // later in this process.
            m_Time = static_cast<TimeManager*>(
                Object::Produce(ClassID::TimeManager, 0, kMemBaseObject, kCreateObjectDefault));
            m_Time->Reset();
            m_Time->AwakeAfterLoad(0);
            // Ten frames a second of game time, however long a frame really takes. The expected
            // fades depend on it: 0.3 a frame in and 0.15 a frame out.
            m_Time->SetCaptureFramerate(10);
            SetManagerInContext(ManagerContext::kTimeManager, m_Time);
            // The built-in flare and halo shaders, found by name as the player finds them.
            m_PreviousMapper = IdOf(GetManagerFromContext(ManagerContext::kScriptMapper));
            m_Mapper = static_cast<ScriptMapper*>(
                Object::Produce(ClassID::ScriptMapper, 0, kMemBaseObject, kCreateObjectDefault));
            SetManagerInContext(ManagerContext::kScriptMapper, m_Mapper);
            const struct
            {
                const char* source;
                const char* name;
            } builtins[] = { { "Internal-Flare.shader", "Hidden/Internal-Flare" },
                { "Internal-Halo.shader", "Hidden/Internal-Halo" } };
            for (const auto& builtin : builtins)
            {
                // Made anew for each test, because a shader is compiled for the device that is
                // current, and each test has its own device.
                Shader* shader = NerraTest::NewObject<Shader>();
                // Kept through level loads, as built-in resources are.
                shader->SetHideFlags(13);
                m_Shaders.push_back(shader);
                ASSERT_TRUE(shader->SetScriptText(NerraTest::BuiltinShaderSource(builtin.source))) << builtin.source;
                ASSERT_EQ(shader->GetShaderName(), builtin.name);
                ASSERT_TRUE(shader->IsSupported()) << builtin.name;
                // Entries go straight into the mapper's table, so lookups by name need the
                // RebuildNameIndex call after the loop.
                m_Mapper->GetShaders().m_ObjectToName.emplace(PPtr<Shader>(shader), builtin.name);
            }
            m_Mapper->GetShaders().RebuildNameIndex();
            // A manager left by an earlier test of this process made its material without these shaders.
            CleanupFlareManager();
        }
        // The managers in place before the test are held by identifier: a level load in the test may have
        // destroyed them.
        static int IdOf(GameManager* manager) { return manager != nullptr ? manager->GetInstanceID() : 0; }
        // Gives null for identifier 0 and for a manager that has been destroyed since, so TearDown
        // never puts a dangling pointer back into the context.
        static GameManager* Alive(int id)
        {
            return id != 0 ? dynamic_cast<GameManager*>(Object::FindLoadedObject(id)) : nullptr;
        }
        void TearDown() override
        {
            // Only the hook these tests set goes back; the engine's own stay.
            GetPlayerLoopHooks().canvasOverlay = m_Overlay;
            // Runs while the device and the test's managers are still in place, since the level's
            // textures and meshes hold device resources. It also covers a test that stopped
            // half-way at a failed assertion.
            UnloadLevel();
            CleanupFlareManager();
            // Materials go before the shaders they refer to: first the flare manager's and the
            // halo material, then the test's own, and the shaders last.
            if (Nerra::Material* material = GetHaloMaterial())
                DeleteObject(material);
            for (Nerra::Material* material : m_Materials)
                DeleteObject(material);
            for (Shader* shader : m_Shaders)
                DeleteObject(shader);
            // The context gets its earlier manager back before the test's one is deleted, so it
            // never points to a deleted object. The time manager below follows the same order.
            SetManagerInContext(ManagerContext::kScriptMapper, Alive(m_PreviousMapper));
            DeleteObject(m_Mapper);
            SetManagerInContext(ManagerContext::kTimeManager, Alive(m_PreviousTime));
            DeleteObject(m_Time);
            GetCameraRegistry().SetWindowRect(Rectf(0, 0, 128, 128));
            GetCameraRegistry().SetCurrentCamera(nullptr);
            ClearBaseFolder();
            // The global pointer is cleared before the device dies, and the device dies before its
            // context, as releasing GL objects needs a live context.
            Nerra::SetGfxDevice(nullptr);
            m_Device.reset();
            Nerra::DestroyHeadlessGLContext(m_Context);
            // Capabilities are global and were filled in for this test's device; the reset keeps
            // an ES 3 answer from reaching a later ES 2 test.
            Nerra::GetGraphicsCaps() = Nerra::GraphicsCaps();
        }

        // Everything the loaded level made goes, its managers with it.
        void UnloadLevel()
        {
            // Game objects go first and take their components with them. The inner loop repeats
            // the search until the name is gone, which also handles several objects of one name.
            for (const std::string& name : m_Names)
            {
                while (Nerra::GameObject* object = PlayerTest::FindGameObject(name))
                    DestroyObjectChecked(object);
            }
            CullingSceneFrameEnd();
            // The level's managers go with the level state.
            for (int id : m_LoadedIDs)
            {
                // What is left here are assets such as textures, meshes and flares. Components
                // destroyed with their game objects are no longer found and are skipped; managers
                // are left to ResetLevelState, which would otherwise meet deleted ones.
                Object* object = Object::FindLoadedObject(id);
                if (object != nullptr && !object->IsDerivedFromClassID(ClassID::GameManager))
                    DeleteObject(object);
            }
            // With the lists emptied a second call finds nothing to destroy, so a test may unload
            // between two levels and TearDown may still unload again.
            m_LoadedIDs.clear();
            ResetLevelState(-1);
            GetPersistentManager().UnloadStream(kLevel);
            m_Names.clear();
            m_LevelObjects = 0;
        }

        // Recording the name is what lets UnloadLevel find the object after the load, so a level's
        // game objects should be made through here.
        Nerra::GameObject* AddObject(SampleData::FileBuilder& level, const char* name, const Vector3f& position)
        {
            m_Names.push_back(name);
            Nerra::GameObject* gameObject = level.MakeGameObject(name, nullptr);
            gameObject->GetTransformPtr()->SetPosition(position);
            return gameObject;
        }
        // A white 4 x 4 texture.
        Texture2D* AddWhiteTexture(SampleData::FileBuilder& level)
        {
            // White leaves the tint unchanged: each pixel of a flare element or halo shows its
            // plain colour, and expected values need no texture lookup.
            Texture2D* texture = static_cast<Texture2D*>(level.Make(ClassID::Texture2D));
            EXPECT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, 0));
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                    texture->SetPixel(0, x, y, ColorRGBAf(1, 1, 1, 1));
            return texture;
        }
        // A perspective camera at the origin looking along +z (60 degrees), clearing to black.
        void AddCamera(SampleData::FileBuilder& level, bool flareLayer)
        {
            Nerra::GameObject* eye = AddObject(level, "Eye", Vector3f(0, 0, 0));
            Camera* camera = static_cast<Camera*>(level.Make(ClassID::Camera));
            camera->SetFov(60.0f);
            camera->SetNear(0.3f);
            camera->SetFar(100.0f);
            camera->SetClearFlags(Camera::kSolidColor);
            camera->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
            eye->AttachComponentSilently(*camera);
            // The flare layer is attached to the camera's own game object; the tests look for it
            // there by class ID.
            if (flareLayer)
                eye->AttachComponentSilently(*static_cast<Behaviour*>(level.Make(ClassID::FlareLayer)));
        }
        // Writes the file and notes how many objects it holds. Load must be called next, and it
        // relies on that count.
        void WriteAndLoad(SampleData::FileBuilder& level)
        {
            m_LevelObjects = int(level.GetObjects().size());
            std::string error;
            ASSERT_TRUE(level.Write(m_Folder.Join(kLevel), error)) << error;
        }
        void Load()
        {
            NerraTest::LogCapture quiet;
            // The load detaches the level's objects from the file: their identifiers are taken first.
            for (int local = 1; local <= m_LevelObjects; ++local)
                m_LoadedIDs.push_back(GetPersistentManager().GetInstanceIDFromPathAndFileID(kLevel, local));
            ASSERT_TRUE(LoadLevelFilesNow(kLevel, "", 1, kLevelLoadSingle));
        }

        // A red point light at (4, 2, 10) with a flare of three elements (layout 0, white atlas): at the light
        // in the light's colour (zoomed and faded), half-way to the centre in green, at the centre in blue
        // (not zoomed).
        void WriteFlareLevel(const FlareLevel& options)
        {
            // Each element has a colour channel of its own, red, green or blue, so a single pixel
            // tells which element was drawn there.
            NerraTest::LogCapture quiet;
            SampleData::FileBuilder level(GetPersistentManager(), kLevel);
            level.Make(ClassID::RenderSettings);
            AddCamera(level, options.flareLayer);
            Flare* flare = static_cast<Flare*>(level.Make(ClassID::Flare));
            flare->SetTexture(AddWhiteTexture(level));
            FlareElement atLight;
            atLight.m_Size = 10.0f;
            atLight.m_Color = ColorRGBAf(1, 1, 1, 1);
            FlareElement halfway;
            // The position runs along the line from the light, at 0, to the screen centre, at 1.
            halfway.m_Position = 0.5f;
            halfway.m_Size = 10.0f;
            halfway.m_Color = ColorRGBAf(0, 1, 0, 1);
            halfway.m_UseLightColor = false;
            // Copied from the half-way element, so it also ignores the light's colour; otherwise
            // the red light would turn its blue to black.
            FlareElement centre = halfway;
            centre.m_Position = 1.0f;
            centre.m_Color = ColorRGBAf(0, 0, 1, 1);
            // Without zoom the element keeps covering the centre pixel during a fade, so that
            // pixel's blue value measures the fade directly.
            centre.m_Zoom = false;
            flare->SetElements({ atLight, halfway, centre });
            Nerra::GameObject* lamp = AddObject(level, "Lamp", Vector3f(4, 2, 10));
            lamp->SetLayer(options.lampLayer);
            Light* light = static_cast<Light*>(level.Make(ClassID::Light));
            light->SetColor(ColorRGBAf(1, 0, 0, 1));
            light->SetFlare(flare);
            lamp->AttachComponentSilently(*light);
            if (options.wall)
            {
                // Exactly half of the lamp's (4, 2, 10), so the line from the camera to the light
                // runs through the middle of the box.
                Nerra::GameObject* wall = AddObject(level, "Wall", Vector3f(2, 1, 5));
                wall->AttachComponentSilently(*static_cast<Nerra::Component*>(level.Make(ClassID::BoxCollider)));
            }
            WriteAndLoad(level);
        }

        // Rows count from the bottom, as GL reads them back: a light above the view axis lands at
        // a y over 16. Alpha is dropped.
        std::vector<uint8_t> Pixel(int x, int y) const
        {
            const uint8_t* at = s_Frame.pixels.data() + (size_t(y) * kSize + size_t(x)) * 4;
            return { at[0], at[1], at[2] };
        }
        // The default tolerance of 3 out of 255 absorbs rounding in blending and in the frame
        // buffer, which may differ between devices.
        void ExpectPixel(int x, int y, int r, int g, int b, const char* what, int tolerance = 3) const
        {
            const std::vector<uint8_t> rgb = Pixel(x, y);
            EXPECT_TRUE(std::abs(rgb[0] - r) <= tolerance && std::abs(rgb[1] - g) <= tolerance &&
                        std::abs(rgb[2] - b) <= tolerance)
                << what << " at (" << x << ", " << y << "): " << int(rgb[0]) << " " << int(rgb[1]) << " "
                << int(rgb[2]) << ", expected " << r << " " << g << " " << b;
        }
        // Each turn advances game time by 0.1 s and replaces the captured frame, so the
        // expectations after it see the last frame alone.
        static void Frames(int count)
        {
            for (int i = 0; i < count; ++i)
                PlayerLoop();
        }
        // A missing camera or light gives -1, which no real fade equals; a test expecting 0
        // therefore cannot pass merely because its objects failed to load.
        float LampFade() const
        {
            Camera* camera = ComponentOn<Camera>("Eye");
            Light* light = ComponentOn<Light>("Lamp");
            return camera != nullptr && light != nullptr ? GetFlareManager().GetFade(*camera, light->GetFlareID()) : -1;
        }

        NerraTest::TemporaryFolder m_Folder;
        Nerra::HeadlessGLContext m_Context;
        std::unique_ptr<Nerra::GfxDevice> m_Device;
        // Identifier of the manager to restore, 0 for none; m_PreviousMapper works the same way.
        int m_PreviousTime = 0;
        decltype(PlayerLoopHooks::canvasOverlay) m_Overlay = nullptr;
        TimeManager* m_Time = nullptr;
        int m_PreviousMapper = 0;
        ScriptMapper* m_Mapper = nullptr;
        // Holds the built-in shaders and those a test makes. TearDown deletes them, as their hide
        // flags keep level loads from doing so.
        std::vector<Shader*> m_Shaders;
        // The halo test relies on the order here: index 0 is the wall's material and index 1 the
        // pane's.
        std::vector<Nerra::Material*> m_Materials;
        std::vector<std::string> m_Names;
        int m_LevelObjects = 0;
        std::vector<int> m_LoadedIDs;
    };

}

namespace
{
    class FlareHaloFrameES2 : public FlareHaloFrameTest
    {
        bool UsesES3() const override { return false; }
    };
    class FlareHaloFrameES3 : public FlareHaloFrameTest
    {
        bool UsesES3() const override { return true; }
    };
}


void FlareHaloFrameTest::APointLightsFlareFadesInOverFourFramesAndOutOverSevenAlongTheLineThroughTheCentre()
{
    // An ASSERT inside a helper leaves only that helper. This wrapper ends the test as well, so it
    // does not go on with a half-made level.
    ASSERT_NO_FATAL_FAILURE(WriteFlareLevel(FlareLevel()));
    ASSERT_NO_FATAL_FAILURE(Load());
    Light* light = ComponentOn<Light>("Lamp");
    ASSERT_NE(light, nullptr);
    ASSERT_NE(light->GetFlareID(), -1);
    ASSERT_NE(GetFlareManager().GetMaterial(), nullptr);
    // Steps of 0.3, with the fourth held at 1 where the plain sum would be 1.2.
    const float in[] = { 0.3f, 0.6f, 0.9f, 1.0f };
    for (float fade : in)
    {
        SCOPED_TRACE(fade);
        Frames(1);
        EXPECT_NEAR(LampFade(), fade, 1e-5f);
        // The centre element keeps its size and shows the fade in its colour (from the second frame: the
        // first frame after the load samples the level's textures as black).
        if (fade > 0.5f)
            ExpectPixel(15, 15, 0, 0, int(255 * fade + 0.5f), "the centre element");
    }
    // The light's place on screen: 4 / (10 * tan 30°) = 0.693 of the half width, so x = 16 + 16 *
    // 0.693 = 27.1; y is 16 + 16 * 0.346 = 21.5. The half-way element halves both offsets, to
    // (21.5, 18.8).
    ExpectPixel(27, 21, 255, 0, 0, "the element at the light, in the light's colour");
    ExpectPixel(21, 18, 0, 255, 0, "the element half-way to the centre");
    ExpectPixel(15, 15, 0, 0, 255, "the element at the centre");
    // To the right of the centre but below the line the elements lie on, so it catches elements
    // placed off that line or drawn too large.
    ExpectPixel(24, 14, 0, 0, 0, "between the elements");
    ExpectPixel(4, 28, 0, 0, 0, "the background");

    // Out of the view: half the speed out.
    light->GetGameObject().GetTransformPtr()->SetPosition(Vector3f(40, 0, 10));
    // Steps of 0.15 down from 1. The centre element stays at the screen's centre wherever the
    // light is, so its pixel still shows the fade with the light out of view.
    const float out[] = { 0.85f, 0.7f, 0.55f, 0.4f, 0.25f, 0.1f };
    for (float fade : out)
    {
        SCOPED_TRACE(fade);
        Frames(1);
        EXPECT_NEAR(LampFade(), fade, 1e-5f);
        ExpectPixel(15, 15, 0, 0, int(255 * fade + 0.5f), "the centre element fading");
    }
    Frames(1);
    // The seventh step would go from 0.1 to -0.05 and is held at 0, which is why an exact
    // comparison works here.
    EXPECT_EQ(LampFade(), 0.0f);
    ExpectPixel(15, 15, 0, 0, 0, "no flare seven frames after the light left");
    ExpectPixel(27, 21, 0, 0, 0, "nothing where the light was");
}

void FlareHaloFrameTest::TheOcclusionRayIsCastTowardsTheLightAndAHitFadesTheFlareOut()
{
    ASSERT_NO_FATAL_FAILURE(WriteFlareLevel(FlareLevel()));
    ASSERT_NO_FATAL_FAILURE(Load());
    // Created after the load, so the recorded queries are those of the frames below and nothing
    // earlier.
    NerraTest::RecordingRaycast raycast;
    Frames(4);
    EXPECT_EQ(LampFade(), 1.0f);
    // One query a frame for one camera and one light.
    ASSERT_EQ(raycast.queries.size(), 4u);
    const NerraTest::RaycastQuery& query = raycast.queries.back();
    const Vector3f towards(4, 2, 10);
    EXPECT_NEAR(Magnitude(query.ray.origin), 0.0f, 1e-6f);
    // The camera sits at the origin, so the ray's direction is the light's position normalized and
    // its length the distance to it, √120 or about 10.95. A collider beyond the light thus stays
    // out of the query.
    EXPECT_NEAR(Magnitude(query.ray.direction - Normalize(towards)), 0.0f, 1e-5f);
    EXPECT_NEAR(query.length, Magnitude(towards), 1e-4f);
    // All layers but 1 and 2, whose bits add up to 6. They are the same layers on which a light
    // gets no flare.
    EXPECT_EQ(query.layerMask, int(~6u));
    ExpectPixel(15, 15, 0, 0, 255, "visible while nothing is hit");
    raycast.hit = true;
    // From 1, six steps of 0.15 leave 0.1; the next one ends at 0.
    Frames(6);
    EXPECT_NEAR(LampFade(), 0.1f, 1e-5f);
    Frames(1);
    EXPECT_EQ(LampFade(), 0.0f);
    ExpectPixel(15, 15, 0, 0, 0, "hidden behind a collider");
}

void FlareHaloFrameTest::ABoxColliderBetweenTheCameraAndTheLightHidesTheFlareUntilItIsDisabled()
{
    // The engine's own ray-cast module over the started physics kit answers the occlusion query.
    ASSERT_NE(GetIRaycast(), nullptr);
    FlareLevel options;
    options.wall = true;
    ASSERT_NO_FATAL_FAILURE(WriteFlareLevel(options));
    ASSERT_NO_FATAL_FAILURE(Load());
    auto* wall = ComponentOn<BoxCollider>("Wall");
    ASSERT_NE(wall, nullptr);
    ASSERT_NE(wall->GetShape(), nullptr);
    // Four frames would bring an unblocked flare to full strength, so a fade still at 0 means that
    // the box blocked it from the first frame.
    Frames(4);
    EXPECT_EQ(LampFade(), 0.0f);
    ExpectPixel(15, 15, 0, 0, 0, "no flare while the box stands in the way");
    wall->SetEnabled(false);
    // Disabling the collider drops its physics shape straight away, so the very next frame's ray
    // passes and the fade needs just the usual four frames.
    EXPECT_EQ(wall->GetShape(), nullptr);
    Frames(4);
    EXPECT_EQ(LampFade(), 1.0f);
    ExpectPixel(15, 15, 0, 0, 255, "the flare once the box's collider is off");
    wall->SetEnabled(true);
    // Seven frames, as fading out takes 1 / 0.15 = 6.7 steps.
    Frames(7);
    EXPECT_EQ(LampFade(), 0.0f);
    ExpectPixel(15, 15, 0, 0, 0, "hidden again by the box");
}

void FlareHaloFrameTest::ALightOnLayerOneOrTwoNeverFlaresAndACameraWithoutAFlareLayerDrawsNone()
{
    struct Case
    {
        const char* name;
        FlareLevel level;
    };
    // Each case differs from the default level in one option, so that option alone explains a
    // missing flare.
    Case layerOne{ "layer 1", {} }, layerTwo{ "layer 2", {} }, noLayer{ "no flare layer", {} };
    layerOne.level.lampLayer = 1;
    layerTwo.level.lampLayer = 2;
    noLayer.level.flareLayer = false;
    for (const Case& c : { layerOne, layerTwo, noLayer })
    {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(WriteFlareLevel(c.level));
        ASSERT_NO_FATAL_FAILURE(Load());
        ASSERT_NE(ComponentOn<Light>("Lamp"), nullptr);
        Frames(4);
        EXPECT_EQ(LampFade(), 0.0f);
        ExpectPixel(15, 15, 0, 0, 0, "no centre element");
        ExpectPixel(27, 21, 0, 0, 0, "no element at the light");
        // In the two layer cases the camera is registered with the flare manager and still draws
        // nothing, so it is the light's layer that stops the flare. In the third case the camera
        // is not registered at all.
        EXPECT_EQ(GetFlareManager().HasCamera(*ComponentOn<Camera>("Eye")), c.level.flareLayer);
        // The next turn writes the same level name again, so the stream and the objects of this
        // one have to go first.
        UnloadLevel();
    }
    // Disabling the flare layer of a camera that drew flares stops them at once.
    ASSERT_NO_FATAL_FAILURE(WriteFlareLevel(FlareLevel()));
    ASSERT_NO_FATAL_FAILURE(Load());
    Frames(4);
    ExpectPixel(15, 15, 0, 0, 255, "the centre element");
    Nerra::GameObject* eye = PlayerTest::FindGameObject("Eye");
    ASSERT_NE(eye, nullptr);
    static_cast<Behaviour*>(eye->GetComponentExact(ClassID::FlareLayer))->SetEnabled(false);
    // One frame is enough: the flare does not fade out over seven frames here, as it does when the
    // light is hidden.
    Frames(1);
    ExpectPixel(15, 15, 0, 0, 0, "no flares without an enabled flare layer");
}

void FlareHaloFrameTest::HalosDrawInOneCallBetweenTheOpaqueAndTheTransparentObjectsAndFadeNearTheCamera()
{
    {
        // The scope ends the builder's life before the level is loaded.
        NerraTest::LogCapture quiet;
        SampleData::FileBuilder level(GetPersistentManager(), kLevel);
        RenderSettings* settings = static_cast<RenderSettings*>(level.Make(ClassID::RenderSettings));
        // A white falloff: every pixel of a halo's square shows its colour.
        settings->SetHaloTexture(AddWhiteTexture(level));
        level.Make(ClassID::HaloManager);
        // No flare layer, so flares add nothing to the draw calls counted below.
        AddCamera(level, false);
        Mesh* quad = static_cast<Mesh*>(level.Make(ClassID::Mesh));
        NerraTest::FillQuadMesh(*quad);
        struct Flat
        {
            const char* name;
            const char* queue;
            bool blended;
            ColorRGBAf color;
            Vector3f position;
            float scale;
        };
        // A red wall behind the green halo, a half-transparent blue pane in front of part of it.
        const Flat flats[] = {
            { "Wall", "Geometry", false, ColorRGBAf(1, 0, 0, 1), Vector3f(-2, 0, 12), 4.0f },
            { "Pane", "Transparent", true, ColorRGBAf(0, 0, 1, 0.5f), Vector3f(-1.5f, 0, 8), 1.0f },
        };
        for (const Flat& flat : flats)
        {
            Shader* shader = NerraTest::NewObject<Shader>();
            // Shader and material must survive the level load, since they are given to the loaded
            // renderers only after it.
            shader->SetHideFlags(13);
            m_Shaders.push_back(shader);
            ASSERT_TRUE(shader->SetScriptText(
                NerraTest::FlatShader((std::string("Test/") + flat.name).c_str(), flat.queue, flat.blended)));
            Nerra::Material* material = Nerra::Material::CreateMaterial(shader, 13);
            m_Materials.push_back(material);
            material->SetColor(InternPropertyName("_Color"), flat.color);
            Nerra::GameObject* holder = AddObject(level, flat.name, flat.position);
            holder->GetTransformPtr()->SetLocalScale(Vector3f(flat.scale, flat.scale, 1));
            MeshFilter* filter = static_cast<MeshFilter*>(level.Make(ClassID::MeshFilter));
            filter->SetSharedMesh(quad);
            holder->AttachComponentSilently(*filter);
            MeshRenderer* renderer = static_cast<MeshRenderer*>(level.Make(ClassID::MeshRenderer));
            // One empty slot, written to the file as such and filled after the load.
            renderer->SetMaterialCount(1);
            holder->AttachComponentSilently(*renderer);
        }
        Nerra::GameObject* glow = AddObject(level, "Glow", Vector3f(-2, 0, 10));
        Halo* halo = static_cast<Halo*>(level.Make(ClassID::Halo));
        halo->SetColor(ColorRGBA32(0, 200, 0, 255));
        halo->SetSize(1.0f);
        glow->AttachComponentSilently(*halo);
        // A white light of range 4: halo strength 0.5 makes a grey halo of radius 2.
        Nerra::GameObject* bulb = AddObject(level, "Bulb", Vector3f(2, 0, 10));
        Light* light = static_cast<Light*>(level.Make(ClassID::Light));
        light->SetRange(4.0f);
        light->SetDrawHalo(true);
        bulb->AttachComponentSilently(*light);
        WriteAndLoad(level);
    }
    ASSERT_NO_FATAL_FAILURE(Load());
    // The flat materials are made in code.
    const char* const flatNames[] = { "Wall", "Pane" };
    // Relies on m_Materials having been filled in the order of flatNames, as the flats array lists
    // them.
    for (int i = 0; i < 2; ++i)
    {
        MeshRenderer* renderer = ComponentOn<MeshRenderer>(flatNames[i]);
        ASSERT_NE(renderer, nullptr);
        renderer->SetMaterial(PPtr<Nerra::Material>(m_Materials[size_t(i)]), 0);
    }
    ASSERT_NE(GetHaloManager(), nullptr);
    Halo* halo = ComponentOn<Halo>("Glow");
    Light* light = ComponentOn<Light>("Bulb");
    ASSERT_NE(halo, nullptr);
    ASSERT_NE(light, nullptr);
    // The level makes the halo before the light, and the handles follow that order: 1 for the
    // component, 2 for the light. Swapping the two in the level would swap the handles.
    EXPECT_EQ(halo->GetHandle(), 1);
    EXPECT_EQ(light->GetHaloID(), 2);

    // The first frame after the load samples the level's textures (the falloff) as black.
    Frames(2);
    // Kept for comparison with a frame without halos; the wall and the pane are drawn in both.
    const int withHalos = s_Frame.calls;
    // The halo square spans x 7.7 to 13.2 and y 13.2 to 18.8; the wall covers it, the pane x 9.1 to 12.5 and
    // y 14.3 to 17.7. The pane blends over wall and halo: the halo drew first.
    ExpectPixel(8, 12, 255, 0, 0, "the wall alone");
    // Row 12 lies below the halo's lower edge at 13.2, row 16 inside it. Green is added while the
    // wall's red stays at 255.
    ExpectPixel(8, 16, 255, 200, 0, "the halo over the wall");
    // Half of (255, 200, 0) plus half of the pane's blue is (128, 100, 128). Had the pane been
    // drawn first, green would stay near 200.
    ExpectPixel(11, 16, 128, 100, 128, "the pane over the halo and the wall");
    // The light's halo: x 16 to 27.1, y 10.5 to 21.5.
    ExpectPixel(24, 16, 128, 128, 128, "the light's halo");
    ExpectPixel(24, 26, 0, 0, 0, "above the light's halo");
    // Both halos in one draw.
    halo->SetEnabled(false);
    light->SetDrawHalo(false);
    EXPECT_TRUE(GetHaloManager()->GetEntries().empty());
    Frames(1);
    EXPECT_EQ(withHalos - s_Frame.calls, 1);
    ExpectPixel(8, 16, 255, 0, 0, "no halo over the wall");
    ExpectPixel(24, 16, 0, 0, 0, "no halo of the light");
    // The light's halo stays off from here on, so the pixel read below shows this halo alone.
    halo->SetEnabled(true);

    // Before the camera at radius 1 on the line of sight: pixel (16, 26) lies inside its square at depths 1
    // to 2 and outside everything else.
    Transform& glow = *halo->GetGameObject().GetTransformPtr();
    struct Case
    {
        const char* name;
        Vector3f position;
        int green;
    };
    // In view space the camera looks along -z, so a halo at depth 1.5 has p.z = -1.5. With r = 1
    // the strength rises from 0 at depth 1 to full at depth 2; half-way f is 128, and 200 * 129 >>
    // 8 gives 100.
    const Case cases[] = {
        { "at p.z = -r, as background", Vector3f(0, 0, 1), 0 },
        { "half-way, at (f + 1) / 256 of its colour", Vector3f(0, 0, 1.5f), (200 * 129) >> 8 },
        { "at p.z = -2r, at full colour", Vector3f(0, 0, 2), 200 },
        { "behind the camera, not at all", Vector3f(0, 0, -2), 0 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        glow.SetPosition(c.position);
        Frames(1);
        ExpectPixel(16, 26, 0, c.green, 0, c.name);
    }
    // On a layer the camera culls.
    glow.SetPosition(Vector3f(0, 0, 2));
    halo->GetGameObject().SetLayer(5);
    halo->SetSize(1.0f);
    Camera* camera = ComponentOn<Camera>("Eye");
    ASSERT_NE(camera, nullptr);
    // Clears bit 5, the layer the halo was just moved to. Restoring the mask afterwards brings the
    // same halo back in the next frame, so the layer change did not unregister it.
    camera->SetCullingMask(~(1u << 5));
    Frames(1);
    ExpectPixel(16, 26, 0, 0, 0, "a halo on a culled layer");
    camera->SetCullingMask(~0u);
    Frames(1);
    ExpectPixel(16, 26, 0, 200, 0, "the same halo seen");
}

// Each body is registered once for either device, as googletest ties a test to one fixture. A new
// body needs both lines, or it goes untested on one of the devices.
TEST_F(FlareHaloFrameES2, APointLightsFlareFadesInOverFourFramesAndOutOverSevenAlongTheLineThroughTheCentre) { APointLightsFlareFadesInOverFourFramesAndOutOverSevenAlongTheLineThroughTheCentre(); }
TEST_F(FlareHaloFrameES3, APointLightsFlareFadesInOverFourFramesAndOutOverSevenAlongTheLineThroughTheCentre) { APointLightsFlareFadesInOverFourFramesAndOutOverSevenAlongTheLineThroughTheCentre(); }
TEST_F(FlareHaloFrameES2, TheOcclusionRayIsCastTowardsTheLightAndAHitFadesTheFlareOut) { TheOcclusionRayIsCastTowardsTheLightAndAHitFadesTheFlareOut(); }
TEST_F(FlareHaloFrameES3, TheOcclusionRayIsCastTowardsTheLightAndAHitFadesTheFlareOut) { TheOcclusionRayIsCastTowardsTheLightAndAHitFadesTheFlareOut(); }
TEST_F(FlareHaloFrameES2, ALightOnLayerOneOrTwoNeverFlaresAndACameraWithoutAFlareLayerDrawsNone) { ALightOnLayerOneOrTwoNeverFlaresAndACameraWithoutAFlareLayerDrawsNone(); }
TEST_F(FlareHaloFrameES3, ALightOnLayerOneOrTwoNeverFlaresAndACameraWithoutAFlareLayerDrawsNone) { ALightOnLayerOneOrTwoNeverFlaresAndACameraWithoutAFlareLayerDrawsNone(); }
TEST_F(FlareHaloFrameES2, HalosDrawInOneCallBetweenTheOpaqueAndTheTransparentObjectsAndFadeNearTheCamera) { HalosDrawInOneCallBetweenTheOpaqueAndTheTransparentObjectsAndFadeNearTheCamera(); }
TEST_F(FlareHaloFrameES3, HalosDrawInOneCallBetweenTheOpaqueAndTheTransparentObjectsAndFadeNearTheCamera) { HalosDrawInOneCallBetweenTheOpaqueAndTheTransparentObjectsAndFadeNearTheCamera(); }
TEST_F(FlareHaloFrameES2, ABoxColliderBetweenTheCameraAndTheLightHidesTheFlareUntilItIsDisabled) { ABoxColliderBetweenTheCameraAndTheLightHidesTheFlareUntilItIsDisabled(); }
TEST_F(FlareHaloFrameES3, ABoxColliderBetweenTheCameraAndTheLightHidesTheFlareUntilItIsDisabled) { ABoxColliderBetweenTheCameraAndTheLightHidesTheFlareUntilItIsDisabled(); }

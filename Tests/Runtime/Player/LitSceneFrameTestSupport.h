/*
 * Builds a small level, loads it as the player would, runs player-loop frames on a headless GL
 * context and compares pixels of the result. The Add helpers create objects in a FileBuilder,
 * Write stores them, Load brings them back as new instances, and Frame runs PlayerLoop, during
 * which the canvasOverlay hook calls CaptureFrame to copy the screen into s_Frame for ExpectPixel.
 * Write, Load and Frame must run in that order. The fixture swaps the device, hook and window size
 * of the running engine, so TearDown has to undo its set-up in a careful order.
 */
#pragma once
// Levels written by the serialized-file writer, loaded and drawn in player-loop frames on the ES 2 (false)
// and ES 3 (true) devices, checked by the pixels of the frame as the player drew it.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>
#include "Classes/Nerra/HeadlessGLContext.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/Lighting/RenderSettings.h"
#include "Runtime/Files/File.h"
#include "Runtime/Filters/LineRenderer.h"
#include "Runtime/Filters/MeshFilter.h"
#include "Runtime/Filters/MeshRenderer.h"
#include "Runtime/Filters/SkinnedMeshRenderer.h"
#include "Runtime/Filters/TrailRenderer.h"
#include "Runtime/GfxDevice/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Renderers/CullingScene.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Prismal/GrabPasses.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Sprites/Sprite.h"
#include "Runtime/Sprites/SpriteRenderer.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempRenderTexturePool.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Common/SettingsTestSupport.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/Camera/LitSceneTestSupport.h"
#include "Tests/Runtime/Filters/SkinnedMeshTestSupport.h"
#include "Tests/Runtime/Meshes/MeshTestSupport.h"
#include "Tests/Runtime/Player/LoadedLevelTestSupport.h"
#include "Tests/Runtime/Player/PlayerTestEngine.h"
#include "Tests/Runtime/Shaders/Prismal/ShaderTestSupport.h"
#include "Tests/Runtime/Sprites/SpriteTestSupport.h"
#include "Tools/SampleData/SampleDataWriter.h"

namespace PlayerTest
{
    namespace Scene = NerraTest::LitScene;
    // The one name used for the builder, the file that Write makes and the level that Load asks
    // for; these have to agree.
    inline const char* const kLevel = "litscene";
    // Width and height of the GL context, the camera window and the captured frame alike, so a
    // frame pixel is a screen pixel.
    inline constexpr int kSize = Scene::kSize;

    // The frame as the player drew it, read before it is presented.
    inline std::vector<uint8_t> s_Frame;
    // The draw statistics as they stood at the moment of capture, copied so that they can still be
    // read after the frame is over.
    inline Nerra::GfxDeviceStats::DrawStats s_FrameDraws;
    // Installed as a plain function pointer, with no way to receive the fixture, which is why its
    // results go into variables at namespace scope.
    inline void CaptureFrame()
    {
        s_FrameDraws = Nerra::GetGfxDevice().GetFrameStats().GetDrawStats();
        s_Frame.assign(size_t(kSize * kSize * 4), 0);
        // A camera may have left a render texture active. Without this the read-back could take
        // that texture's pixels instead of the screen's.
        RenderTexture::SetActive(nullptr);
        Nerra::GetGfxDevice().CaptureScreenshot(0, 0, kSize, kSize, s_Frame.data());
    }

    // The ES 2 (false) or ES 3 (true) device; plain fixtures, as the player's memory manager leaves the
    // parameterised registry's records unreachable at exit.
    class LitSceneFrameTest : public ::testing::Test
    {
    protected:
        // Supplied by the class that DEVICE_FRAME_TEST generates. It is called from SetUp and not
        // from a constructor, where the override would not be in effect yet.
        virtual bool UsesES3() const = 0;
        void SetUp() override
        {
            PlayerTest::EnsureEngine();
            SetBaseFolder(m_Folder.Path());
            std::string error;
            // The context comes before the device, since a GL device needs a current context to be
            // created on.
            ASSERT_TRUE(Nerra::CreateHeadlessGLContext(m_Context, kSize, kSize, UsesES3(), error)) << error;
            {
                // The capture covers just the creation of the device; its scope ends before the
                // rest of the set-up.
                NerraTest::LogCapture quiet;
                m_Device.reset(UsesES3() ? Nerra::CreateGfxDeviceGLES30() : Nerra::CreateGfxDeviceGLES20());
            }
            // The device has to be the global one before graphics start on it, because the globals
            // and built-in textures made next belong to the current device.
            Nerra::SetGfxDevice(m_Device.get());
            StartGraphicsOnDevice();
            m_Quality = std::make_unique<NerraTest::ScopedQualitySettings>();
            (*m_Quality)->Reset();
            GetCameraRegistry().SetWindowRect(Rectf(0, 0, kSize, kSize));
            // The previous hook is kept, not assumed to be null, and TearDown puts it back.
            m_Overlay = GetPlayerLoopHooks().canvasOverlay;
            GetPlayerLoopHooks().canvasOverlay = &CaptureFrame;
        }
        // Undoes SetUp from the outside in. The hook goes back first so that nothing more is
        // captured, then the level and the shader globals are released while their device still
        // exists, and only then does the device go.
        void TearDown() override
        {
            GetPlayerLoopHooks().canvasOverlay = m_Overlay;
            ReleaseLevelFromDevice();
            GetCameraRegistry().SetWindowRect(Rectf(0, 0, 128, 128));
            m_Quality.reset();
            Prismal::CleanupGlobals();
            // The global pointer does not own the device, so it is cleared before m_Device frees
            // it; otherwise it would dangle.
            Nerra::SetGfxDevice(nullptr);
            m_Device.reset();
            // Device-less again, as the test engine left them.
            Prismal::InitializeGlobals();
            // The context outlives the device, whose GL objects can only be deleted while it
            // exists.
            Nerra::DestroyHeadlessGLContext(m_Context);
            ClearBaseFolder();
        }

        // The player makes its device before the engine's graphics start: the shader system's globals
        // (whose built-in values live in the device) and the built-in textures (the point lights'
        // falloff among them) belong to it. The test engine started without one: they start again here.
        static void StartGraphicsOnDevice()
        {
            Prismal::CleanupGlobals();
            Prismal::InitializeGlobals();
            InitializeBuiltinTextures();
        }
        // The level goes, and nothing made on the device outlives it; the shader system's globals stay.
        void ReleaseLevelFromDevice()
        {
            // The level may own the active render texture, so the screen becomes the target before
            // the level is unloaded.
            RenderTexture::SetActive(nullptr);
            m_Level.Unload();
            Prismal::ReleaseGrabTextures();
            UpdateTempRenderTextures(0);
            CleanupBuiltinTextures();
            // The current camera may have been one of the unloaded level's; clearing it keeps the
            // registry from holding a dead pointer.
            GetCameraRegistry().SetCurrentCamera(nullptr);
        }

        // An orthographic camera at z = -10 looking along +z over x and y in [-2, 2].
        Camera* AddCamera(SampleData::FileBuilder& level, const char* name, uint32_t clearFlags,
            const ColorRGBAf& background, float depth)
        {
            // Like the other helpers, this configures the builder's object, not the one that will
            // be drawn. Changes made through the returned pointer count only until Write.
            Nerra::GameObject* gameObject = level.MakeGameObject(name, nullptr);
            gameObject->GetTransformPtr()->SetPosition(Vector3f(0, 0, -10));
            Camera* camera = static_cast<Camera*>(level.Make(ClassID::Camera));
            camera->SetOrthographic(true);
            // The size is half the view's height, so 2 gives 4 units; the square window makes the
            // width the same, and one unit covers kSize / 4 pixels.
            camera->SetOrthographicSize(2.0f);
            // With the camera at z = -10 the planes lie at z = -9.7 and z = 90, so objects near
            // the origin are well inside.
            camera->SetNear(0.3f);
            camera->SetFar(100.0f);
            camera->SetClearFlags(clearFlags);
            camera->SetBackgroundColor(background);
            camera->SetDepth(depth);
            gameObject->AttachComponentSilently(*camera);
            return camera;
        }
        Shader* AddShader(SampleData::FileBuilder& level, const std::string& text)
        {
            Shader* shader = static_cast<Shader*>(level.Make(ClassID::Shader));
            shader->SetScript(text);
            return shader;
        }
        // A stored material holds its values in its saved properties.
        Nerra::Material* AddMaterial(SampleData::FileBuilder& level, Shader* shader, const ColorRGBAf& color,
            Texture* texture = nullptr)
        {
            Nerra::Material* material = static_cast<Nerra::Material*>(level.Make(ClassID::Material));
            material->SetShader(shader);
            Nerra::NerraPropertySheet& saved = material->GetSavedProperties();
            // The interned property name is turned into the key type of the saved map; the value
            // is put straight into what gets serialized.
            saved.m_Colors[Prismal::SavedPropertyName(InternPropertyName("_Color"))] = color;
            // Without a texture no _MainTex entry is stored at all, rather than one holding a null
            // reference.
            if (texture != nullptr)
                saved.m_TexEnvs[Prismal::SavedPropertyName(InternPropertyName("_MainTex"))].m_Texture =
                    PPtr<Texture>(texture);
            return material;
        }
        Nerra::GameObject* AddRenderer(SampleData::FileBuilder& level, const char* name, Mesh* mesh,
            Nerra::Material* material, const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
        {
            Nerra::GameObject* gameObject = level.MakeGameObject(name, nullptr);
            Transform* transform = gameObject->GetTransformPtr();
            transform->SetPosition(position);
            transform->SetRotation(rotation);
            transform->SetLocalScale(scale);
            // The filter names the mesh and the renderer the material; both have to sit on the
            // same game object for the mesh to be drawn.
            MeshFilter* filter = static_cast<MeshFilter*>(level.Make(ClassID::MeshFilter));
            filter->SetSharedMesh(mesh);
            gameObject->AttachComponentSilently(*filter);
            MeshRenderer* renderer = static_cast<MeshRenderer*>(level.Make(ClassID::MeshRenderer));
            // The slot must exist before a material can be put at index 0.
            renderer->SetMaterialCount(1);
            renderer->SetMaterial(PPtr<Nerra::Material>(material), 0);
            gameObject->AttachComponentSilently(*renderer);
            // The game object is returned so that a test can still set its layer, which a camera's
            // culling mask selects on.
            return gameObject;
        }
        Light* AddLight(SampleData::FileBuilder& level, const char* name, int type, const Vector3f& position,
            const Quaternionf& rotation, const ColorRGBAf& color, float intensity, float range)
        {
            Nerra::GameObject* gameObject = level.MakeGameObject(name, nullptr);
            gameObject->GetTransformPtr()->SetPosition(position);
            gameObject->GetTransformPtr()->SetRotation(rotation);
            Light* light = static_cast<Light*>(level.Make(ClassID::Light));
            light->SetType(type);
            light->SetColor(color);
            light->SetIntensity(intensity);
            light->SetRange(range);
            // The render mode is fixed here instead of being a parameter; a test that needs
            // another one can set it on the returned light before Write.
            light->SetRenderMode(kLightRenderImportant);
            gameObject->AttachComponentSilently(*light);
            return light;
        }
        // Takes a plain function pointer, so fill can be a free function or a lambda without
        // captures.
        Mesh* AddMesh(SampleData::FileBuilder& level, void (*fill)(Mesh&))
        {
            Mesh* mesh = static_cast<Mesh*>(level.Make(ClassID::Mesh));
            fill(*mesh);
            return mesh;
        }
        // A 4 x 4 texture of one colour.
        Texture2D* AddTexture(SampleData::FileBuilder& level, uint8_t r, uint8_t g, uint8_t b)
        {
            Texture2D* texture = static_cast<Texture2D*>(level.Make(ClassID::Texture2D));
            // EXPECT and not ASSERT, because ASSERT can only be used in functions that return
            // void.
            EXPECT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, 0));
            uint8_t* texels = texture->GetRawImageData();
            for (int i = 0; i < 16; ++i)
            {
                // Four bytes per texel in the order red, green, blue, alpha: texel 5 takes bytes
                // 20 to 23, and the 16 texels fill 64 bytes.
                texels[i * 4 + 0] = r;
                texels[i * 4 + 1] = g;
                texels[i * 4 + 2] = b;
                texels[i * 4 + 3] = 255;
            }
            return texture;
        }

        // Writes the level into the test's folder; Load loads it as the player loads a level.
        void Write(SampleData::FileBuilder& level)
        {
            // Objects are serialized at this point, so later changes to the builder's objects do
            // not reach the file. A failure ends only this helper; tests wrap the call in
            // ASSERT_NO_FATAL_FAILURE.
            std::string error;
            ASSERT_TRUE(level.Write(m_Folder.Join(kLevel), error)) << error;
        }
        // The frames read the fixture's quality levels, not the loaded level's.
        void Load()
        {
            ASSERT_TRUE(m_Level.Load(kLevel));
            // Comes after the load so that it has the last word over any quality settings the load
            // put in place.
            m_Quality->Install();
        }
        template<class T>
        T* Loaded(const char* gameObjectName)
        {
            return m_Level.Component<T>(gameObjectName);
        }

        void Frame()
        {
            // Emptied first, so a loop that never reaches the hook leaves the size at 0 and fails
            // below instead of passing on the frame before.
            s_Frame.clear();
            PlayerLoop();
            ASSERT_EQ(s_Frame.size(), size_t(kSize * kSize * 4)) << "the frame was drawn";
        }
        // Compares red, green and blue, each within the tolerance, and leaves alpha out. An
        // expected 204 with a tolerance of 3 accepts 201 to 207. Rows count up from the bottom of
        // the picture, so a large y is near the top, and both coordinates must lie in 0 to kSize -
        // 1.
        void ExpectPixel(int x, int y, int r, int g, int b, const char* what, int tolerance = 3) const
        {
            ASSERT_EQ(s_Frame.size(), size_t(kSize * kSize * 4));
            const uint8_t* rgba = &s_Frame[size_t((y * kSize + x) * 4)];
            EXPECT_TRUE(std::abs(rgba[0] - r) <= tolerance && std::abs(rgba[1] - g) <= tolerance &&
                        std::abs(rgba[2] - b) <= tolerance)
                << what << " at (" << x << ", " << y << "): " << int(rgba[0]) << " " << int(rgba[1]) << " "
                << int(rgba[2]) << ", expected " << r << " " << g << " " << b;
        }

        // Declared first and so destroyed last, after the members that may still use files in it.
        NerraTest::TemporaryFolder m_Folder;
        Nerra::HeadlessGLContext m_Context;
        // The owner of the device; the engine's global only borrows it.
        std::unique_ptr<Nerra::GfxDeviceGLES> m_Device;
        std::unique_ptr<NerraTest::ScopedQualitySettings> m_Quality;
        PlayerTest::LoadedLevel m_Level;
        decltype(PlayerLoopHooks::canvasOverlay) m_Overlay = nullptr;
    };
}


// Each case runs on both devices, in that order, in one process: suites <name>OnES2 and <name>OnES3, on a
// fixture derived from LitSceneFrameTest.
#define DEVICE_FRAME_TEST(fixture, name) \
    namespace \
    { \
        template<bool ES3> \
        class name##Case : public fixture \
        { \
        protected: \
            bool UsesES3() const override { return ES3; } \
            void Body(); \
        }; \
        using name##OnES2 = name##Case<false>; \
        using name##OnES3 = name##Case<true>; \
    } \
    TEST_F(name##OnES2, Frames) { Body(); } \
    TEST_F(name##OnES3, Frames) { Body(); } \
    template<bool ES3> \
    void name##Case<ES3>::Body()

// The form for tests that need no fixture of their own. The generated class derives from a fixture
// that does not depend on the ES3 parameter, so a test body can call AddCamera or Frame without
// writing this->. Each of the two suites runs the body with its own SetUp and TearDown.
#define LIT_SCENE_FRAME_TEST(name) DEVICE_FRAME_TEST(PlayerTest::LitSceneFrameTest, name)

// Levels written by the serialized-file writer, loaded and drawn in player-loop frames on the ES 2 (false)
// and ES 3 (true) devices, checked by the pixels of the frame: the lit scene (a sun, a point light, a
// textured lit cube, a blended quad), cameras composed by depth, viewports, clear flags and a render
// texture, and one frame of a skinned bar, a line, a trail, a sprite, a static batch and a mesh.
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
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Camera/RenderSettings.h"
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
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Prismal/GrabPasses.h"
#include "Runtime/Shaders/Prismal/PropertySheet.h"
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

namespace
{
    namespace Scene = NerraTest::LitScene;
    const char* const kLevel = "litscene";
    constexpr int kSize = Scene::kSize;

    // The frame as the player drew it, read before it is presented.
    std::vector<uint8_t> s_Frame;
    Nerra::GfxDeviceStats::DrawStats s_FrameDraws;
    void CaptureFrame()
    {
        s_FrameDraws = Nerra::GetGfxDevice().GetFrameStats().GetDrawStats();
        s_Frame.assign(size_t(kSize * kSize * 4), 0);
        RenderTexture::SetActive(nullptr);
        Nerra::GetGfxDevice().CaptureScreenshot(0, 0, kSize, kSize, s_Frame.data());
    }

    // The ES 2 (false) or ES 3 (true) device; plain fixtures, as the player's memory manager leaves the
    // parameterised registry's records unreachable at exit.
    class LitSceneFrameTest : public ::testing::Test
    {
    protected:
        virtual bool UsesES3() const = 0;
        void SetUp() override
        {
            PlayerTest::EnsureEngine();
            SetBaseFolder(m_Folder.Path());
            std::string error;
            ASSERT_TRUE(Nerra::CreateHeadlessGLContext(m_Context, kSize, kSize, UsesES3(), error)) << error;
            {
                NerraTest::LogCapture quiet;
                m_Device.reset(UsesES3() ? Nerra::CreateGfxDeviceGLES30() : Nerra::CreateGfxDeviceGLES20());
            }
            Nerra::SetGfxDevice(m_Device.get());
            // The player makes its device before the engine's graphics start: the shader system's globals
            // (whose built-in values live in the device) and the built-in textures (the point lights'
            // falloff among them) belong to it. The test engine started without one: they start again here.
            Prismal::CleanupGlobals();
            Prismal::InitializeGlobals();
            InitializeBuiltinTextures();
            m_Quality = std::make_unique<NerraTest::ScopedQualitySettings>();
            (*m_Quality)->Reset();
            GetCameraRegistry().SetWindowRect(Rectf(0, 0, kSize, kSize));
            m_Overlay = GetPlayerLoopHooks().canvasOverlay;
            GetPlayerLoopHooks().canvasOverlay = &CaptureFrame;
        }
        void TearDown() override
        {
            GetPlayerLoopHooks().canvasOverlay = m_Overlay;
            RenderTexture::SetActive(nullptr);
            m_Level.Unload();
            // Nothing made on this device outlives it.
            Prismal::ReleaseGrabTextures();
            UpdateTempRenderTextures(0);
            CleanupBuiltinTextures();
            GetCameraRegistry().SetCurrentCamera(nullptr);
            GetCameraRegistry().SetWindowRect(Rectf(0, 0, 128, 128));
            m_Quality.reset();
            Prismal::CleanupGlobals();
            Nerra::SetGfxDevice(nullptr);
            m_Device.reset();
            // Device-less again, as the test engine left them.
            Prismal::InitializeGlobals();
            Nerra::DestroyHeadlessGLContext(m_Context);
            ClearBaseFolder();
        }

        // An orthographic camera at z = -10 looking along +z over x and y in [-2, 2].
        Camera* AddCamera(SampleData::FileBuilder& level, const char* name, uint32_t clearFlags,
            const ColorRGBAf& background, float depth)
        {
            Nerra::GameObject* gameObject = level.MakeGameObject(name, nullptr);
            gameObject->GetTransformPtr()->SetPosition(Vector3f(0, 0, -10));
            Camera* camera = static_cast<Camera*>(level.Make(ClassID::Camera));
            camera->SetOrthographic(true);
            camera->SetOrthographicSize(2.0f);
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
            saved.m_Colors[Prismal::SavedPropertyName(InternPropertyName("_Color"))] = color;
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
            MeshFilter* filter = static_cast<MeshFilter*>(level.Make(ClassID::MeshFilter));
            filter->SetSharedMesh(mesh);
            gameObject->AttachComponentSilently(*filter);
            MeshRenderer* renderer = static_cast<MeshRenderer*>(level.Make(ClassID::MeshRenderer));
            renderer->SetMaterialCount(1);
            renderer->SetMaterial(PPtr<Nerra::Material>(material), 0);
            gameObject->AttachComponentSilently(*renderer);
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
            light->SetRenderMode(kLightRenderImportant);
            gameObject->AttachComponentSilently(*light);
            return light;
        }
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
            EXPECT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, 0));
            uint8_t* texels = texture->GetRawImageData();
            for (int i = 0; i < 16; ++i)
            {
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
            std::string error;
            ASSERT_TRUE(level.Write(m_Folder.Join(kLevel), error)) << error;
        }
        void Load() { ASSERT_TRUE(m_Level.Load(kLevel)); }
        template<class T>
        T* Loaded(const char* gameObjectName)
        {
            return m_Level.Component<T>(gameObjectName);
        }

        void Frame()
        {
            s_Frame.clear();
            PlayerLoop();
            ASSERT_EQ(s_Frame.size(), size_t(kSize * kSize * 4)) << "the frame was drawn";
        }
        void ExpectPixel(int x, int y, int r, int g, int b, const char* what, int tolerance = 3) const
        {
            ASSERT_EQ(s_Frame.size(), size_t(kSize * kSize * 4));
            const uint8_t* rgba = &s_Frame[size_t((y * kSize + x) * 4)];
            EXPECT_TRUE(std::abs(rgba[0] - r) <= tolerance && std::abs(rgba[1] - g) <= tolerance &&
                        std::abs(rgba[2] - b) <= tolerance)
                << what << " at (" << x << ", " << y << "): " << int(rgba[0]) << " " << int(rgba[1]) << " "
                << int(rgba[2]) << ", expected " << r << " " << g << " " << b;
        }

        NerraTest::TemporaryFolder m_Folder;
        Nerra::HeadlessGLContext m_Context;
        std::unique_ptr<Nerra::GfxDeviceGLES> m_Device;
        std::unique_ptr<NerraTest::ScopedQualitySettings> m_Quality;
        PlayerTest::LoadedLevel m_Level;
        decltype(PlayerLoopHooks::canvasOverlay) m_Overlay = nullptr;
    };
}

// Each case runs on both devices, in that order, in one process: suites <name>OnES2 and <name>OnES3.
#define LIT_SCENE_FRAME_TEST(name) \
    namespace \
    { \
        template<bool ES3> \
        class name##Case : public LitSceneFrameTest \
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

LIT_SCENE_FRAME_TEST(ALoadedLitLevelShowsItsFacesThePointLightAndTheBlendedQuad)
{
    {
        NerraTest::LogCapture quiet;
        SampleData::FileBuilder level(GetPersistentManager(), kLevel);
        RenderSettings* settings = static_cast<RenderSettings*>(level.Make(ClassID::RenderSettings));
        settings->SetAmbientLight(ColorRGBAf(Scene::kAmbient, Scene::kAmbient, Scene::kAmbient, 1.0f));
        AddCamera(level, "Main", Camera::kSolidColor, ColorRGBAf(0, 0, 0, 1), 0.0f);
        // The albedo comes from the texture (0.8, 0.6 and 0.4 are whole bytes).
        Texture2D* albedo = AddTexture(level, 204, 153, 102);
        Nerra::Material* lit = AddMaterial(level, AddShader(level, NerraTest::BuiltinShaderSource("Lit.shader")),
            ColorRGBAf(1, 1, 1, 1), albedo);
        const float scale = Scene::kCubeScale;
        AddRenderer(level, "Cube", AddMesh(level, &NerraTest::FillCubeMesh), lit, Vector3f(0, 0, 0),
            Scene::CubeRotation(), Vector3f(scale, scale, scale));
        AddLight(level, "Sun", kLightTypeDirectional, Scene::kSunPosition, Scene::SunRotation(), ColorRGBAf(1, 1, 1, 1),
            Scene::kSunIntensity, 10.0f);
        AddLight(level, "Lamp", kLightTypePoint, Scene::kLampPosition, Quaternionf(0, 0, 0, 1), Scene::kLampColor,
            1.0f, Scene::kLampRange);
        Nerra::Material* glass = AddMaterial(level,
            AddShader(level, NerraTest::FlatShader("Test/Glass", "Transparent", true)), Scene::kGlassColor);
        AddRenderer(level, "Glass", AddMesh(level, &NerraTest::FillQuadMesh), glass, Scene::kGlassPosition,
            Quaternionf(0, 0, 0, 1), Vector3f(1, 1, 1));
        ASSERT_NO_FATAL_FAILURE(Write(level));
    }
    ASSERT_NO_FATAL_FAILURE(Load());
    Camera* camera = Loaded<Camera>("Main");
    ASSERT_NE(camera, nullptr);
    size_t capacities[2] = {};
    for (int frame = 0; frame < 3; ++frame)
    {
        SCOPED_TRACE(frame);
        ASSERT_NO_FATAL_FAILURE(Frame());
        Scene::ExpectPixels([this](int x, int y, int r, int g, int b, const char* what, int tolerance) {
            ExpectPixel(x, y, r, g, b, what, tolerance);
        });
        // The opaque and the transparent lists keep what the first frame gave them and grow no further.
        const RenderLoop& loop = camera->GetRenderLoop();
        for (int list = 0; list < 2; ++list)
        {
            if (frame == 0)
                capacities[list] = loop.objects[list].capacity();
            EXPECT_NE(capacities[list], 0u) << list;
            EXPECT_EQ(loop.objects[list].capacity(), capacities[list]) << list;
        }
    }
}

namespace
{
    // An unlit shader showing its texture.
    std::string TexturedShader()
    {
        std::string text = NerraTest::FlatShader("Test/Textured", "Geometry", false);
        const std::pair<const char*, const char*> edits[] = {
            { "_Color (\"Color\", Color) = (1,1,1,1)", "_MainTex (\"Base\", 2D) = \"white\" {}" },
            { "attribute vec4 _glesVertex;\n", "attribute vec4 _glesVertex;\nattribute vec4 _glesMultiTexCoord0;\nvarying mediump vec2 uv;\n" },
            { "gl_Position = glstate_matrix_mvp * _glesVertex; }", "gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }" },
            { "uniform lowp vec4 _Color;\nvoid main() { gl_FragColor = _Color; }", "uniform sampler2D _MainTex;\nvarying mediump vec2 uv;\nvoid main() { gl_FragColor = texture2D(_MainTex, uv); }" },
            { "in vec4 _glesVertex;\n", "in vec4 _glesVertex;\nin vec4 _glesMultiTexCoord0;\nout mediump vec2 uv;\n" },
            { "gl_Position = glstate_matrix_mvp * _glesVertex; }", "gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }" },
            { "uniform lowp vec4 _Color;\nout lowp vec4 color;\nvoid main() { color = _Color; }", "uniform sampler2D _MainTex;\nin mediump vec2 uv;\nout lowp vec4 color;\nvoid main() { color = texture(_MainTex, uv); }" },
        };
        size_t from = 0;
        for (const auto& [find, replace] : edits)
        {
            const size_t at = text.find(find, from);
            EXPECT_NE(at, std::string::npos) << find;
            if (at == std::string::npos)
                continue;
            text.replace(at, std::string(find).size(), replace);
            from = at + std::string(replace).size();
        }
        return text;
    }

    // A unit quad in the xy plane with texture coordinates.
    void FillTexturedQuadMesh(Mesh& mesh)
    {
        NerraTest::FillQuadMesh(mesh);
        const Vector2f uvs[4] = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } };
        mesh.SetUv(0, uvs, 4);
    }
}

LIT_SCENE_FRAME_TEST(CamerasOfALoadedLevelComposeByDepthViewportsClearFlagsAndARenderTexture)
{
    {
        NerraTest::LogCapture quiet;
        SampleData::FileBuilder level(GetPersistentManager(), kLevel);
        Mesh* quad = AddMesh(level, &FillTexturedQuadMesh);
        Shader* flat = AddShader(level, NerraTest::FlatShader("Test/Flat", "Geometry", false));
        // Drawn first as an off-screen camera although its depth is the highest: the texture's yellow.
        RenderTexture* texture = static_cast<RenderTexture*>(level.Make(ClassID::RenderTexture));
        texture->SetWidth(8);
        texture->SetHeight(8);
        Camera* offscreen = AddCamera(level, "Offscreen", Camera::kSolidColor, ColorRGBAf(1, 1, 0, 1), 5.0f);
        offscreen->SetCullingMask(0);
        offscreen->SetTargetTexture(texture);
        struct Layered
        {
            const char* name;
            uint32_t clearFlags;
            ColorRGBAf background;
            Rectf viewport;
            int layer;   // -1: draws nothing
            ColorRGBAf color;
            Vector3f position, scale;
        };
        const Layered cameras[] = {
            // A near red wall over everything.
            {"Wall", Camera::kSolidColor, ColorRGBAf(0, 0, 0, 1), Rectf(0, 0, 1, 1), 8, ColorRGBAf(1, 0, 0, 1),
                Vector3f(0, 0, -1), Vector3f(4, 4, 1)},
            // The right half cleared green.
            {"Green", Camera::kSolidColor, ColorRGBAf(0, 1, 0, 1), Rectf(0.5f, 0, 0.5f, 1), -1, ColorRGBAf(),
                Vector3f(), Vector3f()},
            // Depth cleared: a blue quad behind the wall shows over the bottom half.
            {"Depth", Camera::kDepthOnly, ColorRGBAf(1, 1, 1, 1), Rectf(0, 0, 1, 1), 9, ColorRGBAf(0, 0, 1, 1),
                Vector3f(0, -1, 0), Vector3f(4, 2, 1)},
            // Nothing cleared: the render texture on a quad further back shows only where the blue one left
            // the depth clear.
            {"Keep", Camera::kDontClear, ColorRGBAf(1, 0, 1, 1), Rectf(0, 0, 1, 1), 10, ColorRGBAf(), Vector3f(-1, 0, 1),
                Vector3f(2, 4, 1)},
        };
        // Written in the opposite order of their depths.
        for (int i = 3; i >= 0; --i)
        {
            const Layered& c = cameras[i];
            Camera* camera = AddCamera(level, c.name, c.clearFlags, c.background, float(i));
            camera->SetNormalizedViewportRect(c.viewport);
            camera->SetCullingMask(c.layer >= 0 ? 1u << c.layer : 0u);
            if (c.layer < 0)
                continue;
            Nerra::Material* material = c.layer == 10
                ? AddMaterial(level, AddShader(level, TexturedShader()), ColorRGBAf(1, 1, 1, 1), texture)
                : AddMaterial(level, flat, c.color);
            Nerra::GameObject* shown = AddRenderer(level, (std::string(c.name) + " quad").c_str(), quad, material,
                c.position, Quaternionf(0, 0, 0, 1), c.scale);
            shown->SetLayer(uint32_t(c.layer));
        }
        ASSERT_NO_FATAL_FAILURE(Write(level));
    }
    ASSERT_NO_FATAL_FAILURE(Load());
    for (int frame = 0; frame < 2; ++frame)
    {
        SCOPED_TRACE(frame);
        ASSERT_NO_FATAL_FAILURE(Frame());
        ExpectPixel(4, 28, 255, 255, 0, "top left: the kept frame takes the render texture over the wall");
        ExpectPixel(28, 28, 0, 255, 0, "top right: the green clear of the right half");
        ExpectPixel(4, 4, 0, 0, 255, "bottom left: the blue quad is nearer than the textured one");
        ExpectPixel(28, 4, 0, 0, 255, "bottom right: the blue quad over the green");
        ExpectPixel(15, 28, 255, 255, 0, "the textured quad's last column");
    }
}

LIT_SCENE_FRAME_TEST(ACameraThatDoesNotClearKeepsItsRenderTexturesContentsFromTheFrameBefore)
{
    {
        NerraTest::LogCapture quiet;
        SampleData::FileBuilder level(GetPersistentManager(), kLevel);
        RenderTexture* texture = static_cast<RenderTexture*>(level.Make(ClassID::RenderTexture));
        texture->SetWidth(8);
        texture->SetHeight(8);
        // The screen camera only clears; the painter draws its quad into the texture, clearing nothing.
        AddCamera(level, "Screen", Camera::kSolidColor, ColorRGBAf(0, 0, 0, 1), 0.0f)->SetCullingMask(0);
        Camera* painter = AddCamera(level, "Painter", Camera::kDontClear, ColorRGBAf(1, 1, 1, 1), 1.0f);
        painter->SetCullingMask(1u << 12);
        painter->SetTargetTexture(texture);
        // Nothing clears the texture's depth either: the brush draws without a depth test.
        std::string brushShader = NerraTest::FlatShader("Test/Brush", "Geometry", false);
        brushShader.replace(brushShader.find("Cull Off "), 9, "Cull Off ZTest Always ");
        Nerra::Material* magenta = AddMaterial(level, AddShader(level, brushShader), ColorRGBAf(1, 0, 1, 1));
        Nerra::GameObject* quad = AddRenderer(level, "Brush", AddMesh(level, &NerraTest::FillQuadMesh), magenta,
            Vector3f(-1, 0, 0), Quaternionf(0, 0, 0, 1), Vector3f(2, 4, 1));
        quad->SetLayer(12);
        ASSERT_NO_FATAL_FAILURE(Write(level));
    }
    ASSERT_NO_FATAL_FAILURE(Load());
    MeshRenderer* brush = Loaded<MeshRenderer>("Brush");
    Camera* painter = Loaded<Camera>("Painter");
    ASSERT_NE(painter, nullptr);
    RenderTexture* texture = painter->GetTargetTexture();
    ASSERT_NE(brush, nullptr);
    ASSERT_NE(texture, nullptr);
    auto texel = [&](int x) {
        RenderTexture::SetActive(texture);
        std::vector<uint8_t> rgba(4);
        m_Device->CaptureScreenshot(x, 4, 1, 1, rgba.data());
        RenderTexture::SetActive(nullptr);
        return std::vector<uint8_t>(rgba.begin(), rgba.begin() + 3);
    };
    ASSERT_NO_FATAL_FAILURE(Frame());
    EXPECT_EQ(texel(1), (std::vector<uint8_t>{ 255, 0, 255 })) << "the brush's first place";
    // Moved to the right half: the left half keeps what the frame before drew.
    brush->GetGameObject().GetTransformPtr()->SetPosition(Vector3f(1, 0, 0));
    ASSERT_NO_FATAL_FAILURE(Frame());
    EXPECT_EQ(texel(1), (std::vector<uint8_t>{ 255, 0, 255 })) << "the frame before's brush";
    EXPECT_EQ(texel(6), (std::vector<uint8_t>{ 255, 0, 255 })) << "the brush's second place";
}

LIT_SCENE_FRAME_TEST(ASkinnedBarALineATrailASpriteAStaticBatchAndAMeshOfALoadedLevelDrawInOneFrame)
{
    // The bar stands outside the view in the first frame and is moved into it for the second.
    namespace Mixed = NerraTest::MixedScene;
    const Vector3f barOutside(40, 0.5f, 0);
    {
        NerraTest::LogCapture quiet;
        SampleData::FileBuilder level(GetPersistentManager(), kLevel);
        AddCamera(level, "Main", Camera::kSolidColor, ColorRGBAf(0, 0, 0, 1), 0.0f);
        auto flat = [&](const char* name, const ColorRGBAf& color) {
            return AddMaterial(level, AddShader(level, NerraTest::FlatShader(name, "Geometry", false)), color);
        };
        AddRenderer(level, "Box", AddMesh(level, &NerraTest::FillQuadMesh), flat("Test/Mesh", ColorRGBAf(1, 0, 0, 1)),
            Mixed::kBoxPosition, Quaternionf(0, 0, 0, 1), Mixed::kBoxScale);

        Nerra::GameObject* holder = level.MakeGameObject("Line", nullptr);
        LineRenderer* line = static_cast<LineRenderer*>(level.Make(ClassID::LineRenderer));
        const Vector3f points[2] = { Mixed::kLineStart, Mixed::kLineEnd };
        line->SetPositions(points, 2);
        line->SetWidth(Mixed::kLineWidth, Mixed::kLineWidth);
        line->SetUseWorldSpace(true);
        line->SetMaterialCount(1);
        line->SetMaterial(PPtr<Nerra::Material>(flat("Test/Line", ColorRGBAf(1, 1, 0, 1))), 0);
        holder->AttachComponentSilently(*line);

        Sprite* sprite = static_cast<Sprite*>(level.Make(ClassID::Sprite));
        NerraTest::MakeQuadSprite(*sprite, AddTexture(level, 255, 255, 255), 6);
        Nerra::GameObject* shown = level.MakeGameObject("Sprite", nullptr);
        shown->GetTransformPtr()->SetPosition(Mixed::kSpritePosition);
        SpriteRenderer* spriteRenderer = static_cast<SpriteRenderer*>(level.Make(ClassID::SpriteRenderer));
        spriteRenderer->SetMaterialCount(1);
        spriteRenderer->SetMaterial(PPtr<Nerra::Material>(AddMaterial(level,
                                        AddShader(level, NerraTest::BuiltinShaderSource("Sprites-Default.shader")),
                                        ColorRGBAf(1, 1, 1, 1))),
            0);
        spriteRenderer->SetSprite(PPtr<Sprite>(sprite));
        shown->AttachComponentSilently(*spriteRenderer);

        // A two-bone bar, its second bone turned up.
        Mesh* bar = AddMesh(level, [](Mesh& mesh) { NerraTest::MakeBarMesh(mesh); });
        Nerra::GameObject* root = level.MakeGameObject("Bar", nullptr);
        root->GetTransformPtr()->SetPosition(barOutside);
        dynamic_array<PPtr<Transform>> bones(kMemTempAlloc);
        for (int i = 0; i < 2; ++i)
        {
            Transform* bone = level.MakeGameObject(i == 0 ? "Bone 0" : "Bone 1", root->GetTransformPtr())->GetTransformPtr();
            bone->SetLocalPosition(Vector3f(0.5f * float(i), 0, 0));
            if (i == 1)
                bone->SetLocalRotation(NerraTest::QuarterTurn());
            bones.push_back(PPtr<Transform>(bone));
        }
        SkinnedMeshRenderer* skinned = static_cast<SkinnedMeshRenderer*>(level.Make(ClassID::SkinnedMeshRenderer));
        skinned->SetBones(bones);
        skinned->SetMesh(bar);
        skinned->SetQuality(4);
        skinned->SetMaterialCount(1);
        skinned->SetMaterial(PPtr<Nerra::Material>(flat("Test/Skinned", ColorRGBAf(1, 1, 1, 1))), 0);
        root->AttachComponentSilently(*skinned);

        Nerra::GameObject* mover = level.MakeGameObject("Trail", nullptr);
        mover->GetTransformPtr()->SetPosition(Mixed::kTrailStart);
        TrailRenderer* trail = static_cast<TrailRenderer*>(level.Make(ClassID::TrailRenderer));
        trail->SetTime(100.0f);
        trail->SetStartWidth(Mixed::kTrailWidth);
        trail->SetEndWidth(Mixed::kTrailWidth);
        trail->SetMaterialCount(1);
        trail->SetMaterial(PPtr<Nerra::Material>(flat("Test/Trail", ColorRGBAf(0, 1, 0, 1))), 0);
        mover->AttachComponentSilently(*trail);

        // Two renderers on the submeshes of one combined mesh (quads at x -0.5 and 0.5, y in [-0.25, 0.25]).
        Mesh* combined = AddMesh(level, &NerraTest::MakeTwoQuads);
        Nerra::Material* blue = flat("Test/Batch", ColorRGBAf(0, 0, 1, 1));
        for (int i = 0; i < 2; ++i)
        {
            Nerra::GameObject* part = AddRenderer(level, i == 0 ? "Part 0" : "Part 1", combined, blue,
                Mixed::kBatchPosition, Quaternionf(0, 0, 0, 1), Vector3f(1, 1, 1));
            static_cast<MeshRenderer*>(part->GetComponentExact(ClassID::MeshRenderer))->SetSubsetIndex(0, i);
        }
        ASSERT_NO_FATAL_FAILURE(Write(level));
    }
    ASSERT_NO_FATAL_FAILURE(Load());
    SkinnedMeshRenderer* skinned = Loaded<SkinnedMeshRenderer>("Bar");
    TrailRenderer* trail = Loaded<TrailRenderer>("Trail");
    ASSERT_NE(skinned, nullptr);
    ASSERT_NE(trail, nullptr);
    for (const char* part : { "Part 0", "Part 1" })
    {
        MeshRenderer* renderer = Loaded<MeshRenderer>(part);
        ASSERT_NE(renderer, nullptr);
        EXPECT_NE(renderer->GetStaticBatchKey(), 0) << part << " is part of the combined mesh";
    }

    // A loaded trail records a point once its transform moves: the first frame records its start; the bar
    // is culled and not skinned.
    trail->GetGameObject().GetTransformPtr()->SetPosition(Mixed::kTrailStart);
    ASSERT_NO_FATAL_FAILURE(Frame());
    ASSERT_EQ(trail->GetPositions().size(), 1u);
    EXPECT_FALSE(skinned->IsInSkinnedList());
    ExpectPixel(4, 20, 0, 0, 0, "the bar is outside the view");
    trail->GetGameObject().GetTransformPtr()->SetPosition(Mixed::kTrailEnd);
    skinned->GetGameObject().GetTransformPtr()->SetPosition(Mixed::kBarPosition);

    ASSERT_NO_FATAL_FAILURE(Frame());
    ASSERT_EQ(trail->GetPositions().size(), 2u);
    EXPECT_EQ(s_FrameDraws.batches, 1) << "the static batch";
    EXPECT_EQ(s_FrameDraws.batchedCalls, 2);
    Mixed::ExpectPixels([this](int x, int y, int r, int g, int b, const char* what, int tolerance) {
        ExpectPixel(x, y, r, g, b, what, tolerance);
    });
}

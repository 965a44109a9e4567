// Levels written by the serialized-file writer, loaded and drawn in player-loop frames on the ES 2 (false)
// and ES 3 (true) devices, checked by the pixels of the frame: the lit scene (a sun, a point light, a
// textured lit cube, a blended quad), and cameras composed by depth, viewports, clear flags and a render
// texture.
#include "Tests/Runtime/Player/LitSceneFrameTestSupport.h"

using namespace PlayerTest;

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
    for (int frame = 0; frame < 2; ++frame)
    {
        SCOPED_TRACE(frame);
        ASSERT_NO_FATAL_FAILURE(Frame());
        Scene::ExpectPixels([this](int x, int y, int r, int g, int b, const char* what, int tolerance) {
            ExpectPixel(x, y, r, g, b, what, tolerance);
        });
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

// The render state of a pass as cameras draw it in the player's frames on the ES 2 and ES 3 devices: the
// shell's application runs the player loop and presents each frame to its screen, as the player does.
// Fixed-function and programmable passes with three blends, in the opaque and the transparent queue, drawn
// over a known clear colour into a render texture and into the back buffer; and scenes whose every pass
// culls, masks colours or tests the stencil alike, so that each frame starts with the state the frame before
// ended with, drawn at the screen's size and at half of it. Checked against hand-computed pixels in the
// texture and on the screen, frame after frame.
#include "Tests/Runtime/Player/LitSceneFrameTestSupport.h"

#include "Classes/Nerra/DisplayManager.h"
#include "Classes/Nerra/ShellGlue.h"
#include "Classes/NerraAppController.h"
#include "Classes/NerraApplication.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Platform/Displays.h"

#include <array>

using namespace PlayerTest;

namespace
{
    // The clear colour of both cameras: 51 51 102.
    const ColorRGBAf kClear(0.2f, 0.2f, 0.4f, 1.0f);

    struct BlendCase
    {
        const char* blend;
        ColorRGBAf color;
        int expected[3];   // over the clear colour
    };
    const BlendCase kBlends[] = {
        // 0.5 x source + 0.5 x (0.2, 0.2, 0.4).
        {"Blend SrcAlpha OneMinusSrcAlpha", ColorRGBAf(1.0f, 1.0f, 0.0f, 0.5f), {153, 153, 51}},
        // Source + (0.2, 0.2, 0.4).
        {"Blend One One", ColorRGBAf(0.4f, 0.2f, 0.0f, 1.0f), {153, 102, 102}},
        // Source x (0.2, 0.2, 0.4): 0.2, 0.12, 0.2.
        {"Blend Zero SrcColor", ColorRGBAf(1.0f, 0.6f, 0.5f, 1.0f), {51, 31, 51}},
    };
    const char* const kQueues[] = { "Geometry", "Transparent" };

    // A fixed-function pass in the material's colour with the given state.
    std::string FixedFunctionShader(const std::string& name, const char* queue, const std::string& state)
    {
        return "Shader \"" + name + "\" {\nProperties { _Color (\"Color\", Color) = (1,1,1,1) }\n" +
               "SubShader { Tags { \"Queue\"=\"" + queue + "\" }\n" +
               "Pass { Lighting Off Fog { Mode Off } ZWrite On ZTest LEqual " + state + " Color [_Color] } }\n" +
               "Fallback Off\n}\n";
    }

    // The same pass with a vertex and a fragment program.
    std::string ProgrammableShader(const std::string& name, const char* queue, const std::string& state)
    {
        std::string text = NerraTest::FlatShader(name.c_str(), queue, false);
        const std::string pass = "Pass { Cull Off ";
        text.replace(text.find(pass), pass.size(), "Pass { ZWrite On ZTest LEqual " + state + " ");
        return text;
    }

    // A quad of side 1 in the scene and the colour its middle pixel shows.
    struct SceneQuad
    {
        std::string name, shader;
        ColorRGBAf color;
        Vector3f position;
        bool turnedAway;   // its back towards the cameras
        std::array<int, 3> expected;
    };

    // The pixel in the middle of a quad on a 32 x 32 target seeing x and y in [-2, 2].
    int PixelOf(float coordinate) { return int((coordinate + 2.0f) * 8.0f); }

    // A column per blend, a row per queue (opaque on top).
    std::vector<SceneQuad> BlendScene(bool programmable)
    {
        std::vector<SceneQuad> quads;
        for (int b = 0; b < 3; ++b)
            for (int q = 0; q < 2; ++q)
            {
                const std::string name = "Test/Blend" + std::to_string(b) + kQueues[q];
                const std::string state = std::string("Cull Off ") + kBlends[b].blend;
                const int* e = kBlends[b].expected;
                quads.push_back({ name,
                    programmable ? ProgrammableShader(name, kQueues[q], state)
                                 : FixedFunctionShader(name, kQueues[q], state),
                    kBlends[b].color, Vector3f(-1.25f + 1.25f * float(b), q == 0 ? 1.0f : -1.0f, 0), false,
                    { e[0], e[1], e[2] } });
            }
        return quads;
    }

    void ExpectNear(const uint8_t* rgba, const std::array<int, 3>& rgb, const std::string& what)
    {
        EXPECT_TRUE(std::abs(rgba[0] - rgb[0]) <= 2 && std::abs(rgba[1] - rgb[1]) <= 2 &&
                    std::abs(rgba[2] - rgb[2]) <= 2)
            << what << ": " << int(rgba[0]) << " " << int(rgba[1]) << " " << int(rgba[2]) << ", expected " << rgb[0]
            << " " << rgb[1] << " " << rgb[2];
    }

    // The shell's application on a 32 x 32 screen, its device on ES 3 or on ES 2 as the player settings allow,
    // its frames running the player loop; the fixture's level helpers write and load the scene.
    class PassStateFrameTest : public PlayerTest::LitSceneFrameTest
    {
    protected:
        void SetUp() override
        {
            PlayerTest::EnsureEngine();
            SetBaseFolder(m_Folder.Path());
            m_Settings = std::make_unique<NerraTest::ScopedPlayerSettings>();
            (*m_Settings)->defaultScreenOrientation = 0;
            (*m_Settings)->targetGlesGraphics = UsesES3() ? -1 : 1;
            m_Quality = std::make_unique<NerraTest::ScopedQualitySettings>();
            (*m_Quality)->Reset();
            Nerra::ScreenManagerIPhone::ResetPlatformState();
            // The shell starts nothing of the engine but its frames: the test engine is running already.
            m_EngineCalls = Nerra::GetShellEngineCalls();
            Nerra::ShellEngineCalls calls;
            calls.playerLoop = &PlayerLoop;
            Nerra::SetShellEngineCalls(calls);
            Nerra::NerraApplicationOptions options;
            options.screenWidth = float(kSize);
            options.screenHeight = float(kSize);
            options.screenScale = 1.0f;
            m_App = std::make_unique<Nerra::NerraApplication>(std::make_unique<Nerra::NerraAppController>(), options);
            std::string error;
            {
                NerraTest::LogCapture quiet;
                ASSERT_TRUE(m_App->launch(error)) << error;
                m_App->turn();
            }
            ASSERT_TRUE(Nerra::IsGfxDevice());
            ASSERT_EQ(Screen().surface.context->API(), UsesES3() ? 3 : 2);
            StartGraphicsOnDevice();
        }
        void TearDown() override
        {
            ReleaseLevelFromDevice();
            Prismal::CleanupGlobals();
            {
                NerraTest::LogCapture quiet;
                m_App.reset();
            }
            Prismal::InitializeGlobals();
            Nerra::SetShellEngineCalls(m_EngineCalls);
            GetCameraRegistry().SetWindowRect(Rectf(0, 0, 128, 128));
            m_Quality.reset();
            m_Settings.reset();
            ClearBaseFolder();
        }

        Nerra::DisplayConnection& Screen() { return *m_App->controller().mainDisplay(); }

        // The engine draws at this size with these samples from the next frame on; the shell resolves the
        // samples and scales the frame up to the screen.
        void SetRendering(int size, int samples)
        {
            NerraTest::LogCapture quiet;
            (*m_Quality)->GetQualitySettings()[size_t((*m_Quality)->GetCurrentIndex())].antiAliasing = samples;
            Nerra::SetDisplayRenderingResolution(Nerra::UIScreen::mainScreen(), size, size);
            m_App->turn();
            m_App->turn();
            // Mesa offers ES 2 no multisample surfaces.
            EXPECT_EQ(Screen().surface.msaaSamples, UsesES3() ? samples : 0);
        }

        // Both cameras see every quad: the off-screen one draws first into its texture, the screen one after.
        void WriteScene(const std::vector<SceneQuad>& quads)
        {
            NerraTest::LogCapture quiet;
            SampleData::FileBuilder level(GetPersistentManager(), kLevel);
            Mesh* mesh = AddMesh(level, &NerraTest::FillQuadMesh);
            AddCamera(level, "Screen", Camera::kSolidColor, kClear, 0.0f);
            RenderTexture* texture = static_cast<RenderTexture*>(level.Make(ClassID::RenderTexture));
            texture->SetWidth(kSize);
            texture->SetHeight(kSize);
            Camera* offscreen = AddCamera(level, "Offscreen", Camera::kSolidColor, kClear, 1.0f);
            offscreen->SetTargetTexture(texture);
            for (const SceneQuad& quad : quads)
            {
                Nerra::Material* material = AddMaterial(level, AddShader(level, quad.shader), quad.color);
                AddRenderer(level, quad.name.c_str(), mesh, material, quad.position,
                    quad.turnedAway ? Quaternionf(0, 1, 0, 0) : Quaternionf(0, 0, 0, 1), Vector3f(1, 1, 1));
            }
            ASSERT_NO_FATAL_FAILURE(Write(level));
        }

        // Turns of the application until one more frame reached the screen.
        void PresentedFrame()
        {
            const int before = Screen().surface.layer->presentCount();
            for (int turn = 0; turn < 8 && Screen().surface.layer->presentCount() == before; ++turn)
                m_App->turn();
            ASSERT_GT(Screen().surface.layer->presentCount(), before) << "a frame was presented";
        }

        // Every quad of the last frame, in the off-screen camera's texture and on the screen.
        void ExpectQuads(const std::vector<SceneQuad>& quads)
        {
            Camera* offscreen = Loaded<Camera>("Offscreen");
            ASSERT_NE(offscreen, nullptr);
            RenderTexture* texture = offscreen->GetTargetTexture();
            ASSERT_NE(texture, nullptr);
            std::vector<uint8_t> texels(size_t(kSize * kSize * 4));
            RenderTexture::SetActive(texture);
            Nerra::GetGfxDevice().CaptureScreenshot(0, 0, kSize, kSize, texels.data());
            RenderTexture::SetActive(nullptr);
            std::vector<uint8_t> screen;
            int w = 0, h = 0;
            ASSERT_TRUE(Screen().surface.layer->readPresentedPixels(screen, w, h));
            ASSERT_EQ(w, kSize);
            ASSERT_EQ(h, kSize);
            for (const SceneQuad& quad : quads)
            {
                const size_t at = size_t((PixelOf(quad.position.y) * kSize + PixelOf(quad.position.x)) * 4);
                ExpectNear(&texels[at], quad.expected, quad.name + ", render texture");
                ExpectNear(&screen[at], quad.expected, quad.name + ", screen");
            }
            ExpectNear(&screen[size_t((16 * kSize + 1) * 4)], { 51, 51, 102 }, "the clear colour beside the quads");
        }

        void RunFrames(const std::vector<SceneQuad>& quads)
        {
            ASSERT_NO_FATAL_FAILURE(WriteScene(quads));
            ASSERT_NO_FATAL_FAILURE(Load());
            // The first frames too: the screen shows each after the one before was presented.
            for (int frame = 0; frame < 3; ++frame)
            {
                SCOPED_TRACE(frame);
                ASSERT_NO_FATAL_FAILURE(PresentedFrame());
                ExpectQuads(quads);
            }
        }

        std::unique_ptr<Nerra::NerraApplication> m_App;
        std::unique_ptr<NerraTest::ScopedPlayerSettings> m_Settings;
        Nerra::ShellEngineCalls m_EngineCalls;
    };
}

#define PASS_STATE_FRAME_TEST(name) DEVICE_FRAME_TEST(PassStateFrameTest, name)

PASS_STATE_FRAME_TEST(FixedFunctionPassesBlendInATextureAndOnTheScreenInEveryPresentedFrame)
{
    RunFrames(BlendScene(false));
}

PASS_STATE_FRAME_TEST(ProgrammablePassesBlendInATextureAndOnTheScreenInEveryPresentedFrame)
{
    RunFrames(BlendScene(true));
}

// Every pass of a scene culls or masks alike: the frame ends with the state the next one starts with, and the
// screen's copy of the frame must cover it whatever that state is.
PASS_STATE_FRAME_TEST(CullingAndColourMasksHoldInEveryPresentedFrame)
{
    struct StateCase
    {
        const char* state;
        // A white quad facing the cameras at x = -1 and one turned away at x = 1.
        std::array<int, 3> facing, turned;
    };
    const StateCase cases[] = {
        {"Cull Back", {255, 255, 255}, {51, 51, 102}},
        {"Cull Front", {51, 51, 102}, {255, 255, 255}},
        // Only green written over (51, 51, 102).
        {"Cull Off ColorMask G", {51, 255, 102}, {51, 255, 102}},
        {"Cull Off ColorMask RB", {255, 51, 255}, {255, 51, 255}},
        // The stencil test left on after the frame's last draw.
        {"Cull Off Stencil { Ref 1 Comp NotEqual Pass Replace }", {255, 255, 255}, {255, 255, 255}},
    };
    // At the screen's size the frame is copied to the screen; at half of it, scaled up first; with samples,
    // resolved first.
    const std::pair<int, int> renderings[] = { { kSize, 0 }, { kSize / 2, 0 }, { kSize, 4 } };
    for (const auto& [size, samples] : renderings)
    {
        SetRendering(size, samples);
        for (const StateCase& c : cases)
            for (bool programmable : { false, true })
            {
                SCOPED_TRACE(std::string(c.state) + (programmable ? ", programmable" : ", fixed-function") +
                             ", drawn at " + std::to_string(size) + " with " + std::to_string(samples) +
                             " samples");
                const std::string name = std::string("Test/") + c.state;
                const std::string shader = programmable ? ProgrammableShader(name, "Geometry", c.state)
                                                        : FixedFunctionShader(name, "Geometry", c.state);
                const std::vector<SceneQuad> quads = {
                    { "Facing", shader, ColorRGBAf(1, 1, 1, 1), Vector3f(-1, 0, 0), false, c.facing },
                    { "Turned", shader, ColorRGBAf(1, 1, 1, 1), Vector3f(1, 0, 0), true, c.turned },
                };
                ASSERT_NO_FATAL_FAILURE(RunFrames(quads));
                m_Level.Unload();
            }
    }
}


// Where the context has a framebuffer blit (Mesa's ES 2 contexts are of a later version), the screen gets the
// frame by the blit, and shows what the old present showed (ES 2: the texture copy), pixel for pixel: at the
// screen's size, scaled up, and with the stencil test left on by the frame's last pass.
PASS_STATE_FRAME_TEST(TheBlitPresentsTheFramePixelForPixelAsTheTextureCopyDoes)
{
    const std::string state = "Cull Off Stencil { Ref 1 Comp NotEqual Pass Replace }";
    std::vector<SceneQuad> quads = BlendScene(false);
    quads.push_back({ "Test/Stencil", FixedFunctionShader("Test/Stencil", "Transparent", state),
                      ColorRGBAf(1, 1, 1, 1), Vector3f(1.25f, 0, 0), false, { 255, 255, 255 } });
    ASSERT_NO_FATAL_FAILURE(WriteScene(quads));
    ASSERT_NO_FATAL_FAILURE(Load());
    auto presented = [&](bool before) {
        Nerra::EAGLContext::setPresentAsBefore(before);
        PresentedFrame();
        Nerra::EAGLContext::setPresentAsBefore(false);
        std::vector<uint8_t> screen;
        int w = 0, h = 0;
        EXPECT_TRUE(Screen().surface.layer->readPresentedPixels(screen, w, h));
        EXPECT_EQ(w * h, kSize * kSize);
        return screen;
    };
    for (int size : { kSize, kSize / 2 })
    {
        SCOPED_TRACE("drawn at " + std::to_string(size));
        SetRendering(size, 0);
        const std::vector<uint8_t> blit = presented(false);
        EXPECT_FALSE(Screen().surface.context->presentsByCopy());
        const std::vector<uint8_t> copy = presented(true);
        ASSERT_EQ(blit.size(), copy.size());
        int differing = 0;
        for (size_t i = 0; i < blit.size(); i += 4)
            differing += blit[i] != copy[i] || blit[i + 1] != copy[i + 1] || blit[i + 2] != copy[i + 2];
        EXPECT_EQ(differing, 0);
        ExpectQuads(quads);
    }
}

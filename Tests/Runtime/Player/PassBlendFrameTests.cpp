// The blend of a pass as cameras draw it in the player's frames on the ES 2 and ES 3 devices: the shell's
// application runs the player loop and presents each frame to its screen, as the player does. Fixed-function
// and programmable passes with three blends, in the opaque and the transparent queue, drawn over a known
// clear colour into a render texture and into the back buffer, checked against hand-computed pixels in the
// texture and on the screen, frame after frame.
#include "Tests/Runtime/Player/LitSceneFrameTestSupport.h"

#include "Classes/Nerra/DisplayManager.h"
#include "Classes/Nerra/ShellGlue.h"
#include "Classes/NerraAppController.h"
#include "Classes/NerraApplication.h"
#include "Runtime/Graphics/ScreenManager.h"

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

    // A fixed-function pass in the material's colour.
    std::string FixedFunctionShader(const std::string& name, const char* queue, const char* blend)
    {
        return "Shader \"" + name + "\" {\nProperties { _Color (\"Color\", Color) = (1,1,1,1) }\n" +
               "SubShader { Tags { \"Queue\"=\"" + queue + "\" }\n" +
               "Pass { Lighting Off Fog { Mode Off } Cull Off ZWrite On ZTest LEqual " + blend +
               " Color [_Color] } }\nFallback Off\n}\n";
    }

    // The same pass with a vertex and a fragment program.
    std::string ProgrammableShader(const std::string& name, const char* queue, const char* blend)
    {
        std::string text = NerraTest::FlatShader(name.c_str(), queue, false);
        text.replace(text.find("Cull Off "), 9, std::string("Cull Off ZWrite On ZTest LEqual ") + blend + " ");
        return text;
    }

    // Quad centres: a column per blend, a row per queue (opaque on top).
    Vector3f QuadPosition(int blend, int queue)
    {
        return Vector3f(-1.25f + 1.25f * float(blend), queue == 0 ? 1.0f : -1.0f, 0);
    }
    // The pixel in the middle of that quad on a 32 x 32 target seeing x and y in [-2, 2].
    int PixelX(int blend) { return 6 + 10 * blend; }
    int PixelY(int queue) { return queue == 0 ? 24 : 8; }

    void ExpectNear(const uint8_t* rgba, const int* rgb, const std::string& what)
    {
        EXPECT_TRUE(std::abs(rgba[0] - rgb[0]) <= 2 && std::abs(rgba[1] - rgb[1]) <= 2 &&
                    std::abs(rgba[2] - rgb[2]) <= 2)
            << what << ": " << int(rgba[0]) << " " << int(rgba[1]) << " " << int(rgba[2]) << ", expected " << rgb[0]
            << " " << rgb[1] << " " << rgb[2];
    }

    // The shell's application on a 32 x 32 screen, its device on ES 3 or on ES 2 as the player settings allow,
    // its frames running the player loop; the fixture's level helpers write and load the scene.
    class PassBlendFrameTest : public PlayerTest::LitSceneFrameTest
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
            // The shader system's globals and the built-in textures belong to the device the shell made.
            Prismal::CleanupGlobals();
            Prismal::InitializeGlobals();
            InitializeBuiltinTextures();
        }
        void TearDown() override
        {
            RenderTexture::SetActive(nullptr);
            m_Level.Unload();
            Prismal::ReleaseGrabTextures();
            UpdateTempRenderTextures(0);
            CleanupBuiltinTextures();
            GetCameraRegistry().SetCurrentCamera(nullptr);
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

        // Both cameras see every quad: the off-screen one draws first into its texture, the screen one after.
        void WriteScene(bool programmable)
        {
            NerraTest::LogCapture quiet;
            SampleData::FileBuilder level(GetPersistentManager(), kLevel);
            Mesh* quad = AddMesh(level, &NerraTest::FillQuadMesh);
            AddCamera(level, "Screen", Camera::kSolidColor, kClear, 0.0f);
            RenderTexture* texture = static_cast<RenderTexture*>(level.Make(ClassID::RenderTexture));
            texture->SetWidth(kSize);
            texture->SetHeight(kSize);
            Camera* offscreen = AddCamera(level, "Offscreen", Camera::kSolidColor, kClear, 1.0f);
            offscreen->SetTargetTexture(texture);
            for (int b = 0; b < 3; ++b)
                for (int q = 0; q < 2; ++q)
                {
                    const std::string name = "Test/Blend" + std::to_string(b) + kQueues[q];
                    const std::string text = programmable ? ProgrammableShader(name, kQueues[q], kBlends[b].blend)
                                                          : FixedFunctionShader(name, kQueues[q], kBlends[b].blend);
                    Nerra::Material* material = AddMaterial(level, AddShader(level, text), kBlends[b].color);
                    AddRenderer(level, name.c_str(), quad, material, QuadPosition(b, q), Quaternionf(0, 0, 0, 1),
                        Vector3f(1, 1, 1));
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
        void ExpectBlendedQuads()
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
            for (int b = 0; b < 3; ++b)
                for (int q = 0; q < 2; ++q)
                {
                    const std::string what = std::string(kBlends[b].blend) + ", queue " + kQueues[q];
                    const size_t at = size_t((PixelY(q) * kSize + PixelX(b)) * 4);
                    ExpectNear(&texels[at], kBlends[b].expected, what + ", render texture");
                    ExpectNear(&screen[at], kBlends[b].expected, what + ", screen");
                }
            const int clear[3] = {51, 51, 102};
            ExpectNear(&screen[size_t((16 * kSize + 1) * 4)], clear, "the clear colour between the quads");
        }

        void RunFrames(bool programmable)
        {
            ASSERT_NO_FATAL_FAILURE(WriteScene(programmable));
            ASSERT_NO_FATAL_FAILURE(Load());
            // The first frames too: the screen shows each after the one before was presented.
            for (int frame = 0; frame < 3; ++frame)
            {
                SCOPED_TRACE(frame);
                ASSERT_NO_FATAL_FAILURE(PresentedFrame());
                ExpectBlendedQuads();
            }
        }

        std::unique_ptr<Nerra::NerraApplication> m_App;
        std::unique_ptr<NerraTest::ScopedPlayerSettings> m_Settings;
        Nerra::ShellEngineCalls m_EngineCalls;
    };
}

#define PASS_BLEND_FRAME_TEST(name) DEVICE_FRAME_TEST(PassBlendFrameTest, name)

PASS_BLEND_FRAME_TEST(FixedFunctionPassesBlendInATextureAndOnTheScreenInEveryPresentedFrame)
{
    RunFrames(false);
}

PASS_BLEND_FRAME_TEST(ProgrammablePassesBlendInATextureAndOnTheScreenInEveryPresentedFrame)
{
    RunFrames(true);
}

/*
 * Runs the app controller and its shell in-process and checks what reaches the screen, the engine
 * and the notification lists. Most tests go through a fixture: it prepares settings and a player
 * loop that clears to known colours, a launch builds the application, and the test then steps it
 * with turns of the run loop and reads back presented pixels, frame counts and surface fields. The
 * launch queues the engine start, so the first turn has to come before checks on a running engine.
 * At the default rate a frame falls on each second refresh, which is why tests take two turns
 * after a change. Player loop, run loop, screens, shell flags and engine call table are shared by
 * the process, so tests put them into a known state or compare with a count taken first.
 */
#include "Classes/Nerra/DisplayManager.h"
#include "Classes/Nerra/NotificationCenter.h"
#include "Classes/Nerra/ShellAssert.h"
#include "Classes/Nerra/ShellGlue.h"
#include "Classes/NerraAppController.h"
#include "Classes/NerraApplication.h"
#include "Classes/PluginBase/RenderPluginDelegate.h"
#include "Classes/RunLoop.h"
#include "Classes/Services/FullScreenMovie.h"
#include "Classes/Services/Notifications.h"
#include "Classes/Services/WebView.h"
#include "Classes/UI/NerraView.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/GfxDevice/RenderSurfacesGLES30.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/ScriptBindings/InternalCallTable.h"
#include "Runtime/ScriptBindings/ScriptRecords.h"
#include "Tools/BuildPaths/BuildPaths.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/ObjectModelTestSupport.h"
#include "Tests/Common/SettingsTestSupport.h"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <GLES2/gl2.h>
#include <GLES3/gl3.h>

#include <memory>
#include <string>
#include <vector>

using namespace Nerra;

namespace
{
    // Eight bits a channel without alpha; ClearHalves divides by 255 for the device and clears
    // with an alpha of 1.
    struct Colour
    {
        uint8_t r, g, b;
    };

    // Frames of the test's player loop: each clears the back buffer, its left half with one colour and
    // its right half with another.
    std::vector<Colour> g_FrameColours;
    // Serves both as the count the tests compare and as the index into g_FrameColours, so it has
    // to be zero when a test launches. Both player loops raise it after clearing and before
    // presenting, and therefore it also counts frames that never reach the screen.
    int g_FramesRun = 0;

    // Two scissored clears of the back buffer. The right half is w - w / 2 wide rather than w / 2,
    // so an odd width leaves no uncleared column: 41 gives 20 and 21.
    void ClearHalves(const Colour& left, const Colour& right)
    {
        GfxDevice& device = GetGfxDevice();
        RenderSurfaceBase* color = device.GetBackBufferColorSurface();
        // The back buffer is bound anew in each frame, because its surfaces are replaced when the
        // display's surface is rebuilt.
        device.SetRenderTargets(1, &color, device.GetBackBufferDepthSurface(), 0, -1);
        const int w = color->width, h = color->height;
        const float l[4] = {left.r / 255.f, left.g / 255.f, left.b / 255.f, 1.f};
        device.SetScissorRect(0, 0, w / 2, h);
        device.Clear(kGfxClearAll, l, 1.f, 0);
        const float r[4] = {right.r / 255.f, right.g / 255.f, right.b / 255.f, 1.f};
        device.SetScissorRect(w / 2, 0, w - w / 2, h);
        device.Clear(kGfxClearAll, r, 1.f, 0);
        // Without this the scissor of the right half would stay set and confine later clears and
        // draws to it.
        device.DisableScissor();
    }

    // Clears both halves with one colour, picked by the frame's number. The last colour repeats
    // once the list runs out: with {red, green}, frame 0 is red and frames 1, 2 and later are
    // green.
    void TestPlayerLoop()
    {
        GfxDevice& device = GetGfxDevice();
        device.BeginFrame();
        // The empty case must be taken first, since size() - 1 would wrap around to a huge index
        // on an empty list.
        const Colour c = g_FrameColours.empty() ? Colour{0, 0, 0}
                                                : g_FrameColours[std::min<size_t>(g_FramesRun, g_FrameColours.size() - 1)];
        ClearHalves(c, c);
        ++g_FramesRun;
        device.EndFrame();
        device.PresentFrame();
    }

    // Ignores g_FrameColours and draws red on the left and blue on the right, so that a scaled
    // image reveals where its middle ended up.
    void SplitPlayerLoop()
    {
        GfxDevice& device = GetGfxDevice();
        device.BeginFrame();
        ClearHalves(Colour{255, 0, 0}, Colour{0, 0, 255});
        ++g_FramesRun;
        device.EndFrame();
        device.PresentFrame();
    }

    // Prepares the state but does not launch, so that a test can still change settings which are
    // read at launch or at the engine start. Such changes belong before Launch or before the first
    // turn.
    class AppControllerTest : public ::testing::Test
    {
    protected:
        // The two settings objects come first because SetAntiAliasing writes through quality. The
        // screen manager's platform state and the frame counters are static and would otherwise
        // carry over from the test before.
        void SetUp() override
        {
            settings = std::make_unique<NerraTest::ScopedPlayerSettings>();
            (*settings)->defaultScreenOrientation = 0;   // portrait
            (*settings)->targetGlesGraphics = -1;        // ES 3 may be tried
            quality = std::make_unique<NerraTest::ScopedQualitySettings>();
            (*quality)->Reset();
            SetAntiAliasing(0);
            ScreenManagerIPhone::ResetPlatformState();
            g_FrameColours.clear();
            g_FramesRun = 0;
            SetPlayerLoopFunction(&TestPlayerLoop);
        }

        // The application goes first, while its player loop and settings still exist. Leaving this
        // to the members' destructors would destroy quality, then settings, then app, and the
        // application would outlive the settings.
        void TearDown() override
        {
            app.reset();
            SetPlayerLoopFunction(nullptr);
            quality.reset();
            settings.reset();
        }

        // The current quality level's anti-aliasing, which the surface takes its samples from.
        void SetAntiAliasing(int samples)
        {
            (*quality)->GetQualitySettings()[size_t((*quality)->GetCurrentIndex())].antiAliasing = samples;
        }

        // Sizes are in points: 40x64 at a scale of 2 becomes a surface of 80x128 pixels. When this
        // returns the engine has not started yet. The assertion leaves only this function when it
        // fails, which is also why it must return void.
        void Launch(float w = 40.f, float h = 64.f, float scale = 1.f)
        {
            NerraApplicationOptions options;
            options.screenWidth = w;
            options.screenHeight = h;
            options.screenScale = scale;
            app = std::make_unique<NerraApplication>(std::make_unique<NerraAppController>(), options);
            std::string error;
            ASSERT_TRUE(app->launch(error)) << error;
        }

        // Dereferences app, so it may be called only between Launch and the reset of app; main()
        // and presents() go through it and share that condition.
        NerraAppController& controller() { return app->controller(); }
        DisplayConnection& main() { return *controller().mainDisplay(); }
        // Counts images handed to the main screen's layer, unlike g_FramesRun, which counts frames
        // drawn. The difference between the two is how the tests recognise frames that were held
        // back.
        int presents() { return main().surface.layer->presentCount(); }

        // Reads back what reached the main screen.
        std::vector<uint8_t> Screen(int& w, int& h)
        {
            // Both dimensions are results here: the caller passes zeros and gets the size of the
            // presented image.
            std::vector<uint8_t> pixels;
            EXPECT_TRUE(main().surface.layer->readPresentedPixels(pixels, w, h));
            return pixels;
        }

        // Expects tightly packed rows of four bytes a pixel. For w = 40, the pixel 20,30 starts at
        // (30 * 40 + 20) * 4 = 4880. A tolerance of 2 absorbs rounding between float and 8-bit
        // colours, and alpha is not compared.
        static void ExpectPixel(const std::vector<uint8_t>& rgba, int w, int x, int y, Colour c)
        {
            const uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            EXPECT_NEAR(p[0], c.r, 2) << "at " << x << "," << y;
            EXPECT_NEAR(p[1], c.g, 2) << "at " << x << "," << y;
            EXPECT_NEAR(p[2], c.b, 2) << "at " << x << "," << y;
        }

        // Null until Launch, or until a test builds an application with a controller of its own.
        std::unique_ptr<NerraApplication> app;
        std::unique_ptr<NerraTest::ScopedPlayerSettings> settings;
        std::unique_ptr<NerraTest::ScopedQualitySettings> quality;
    };
}

TEST_F(AppControllerTest, StartsOnTheNextTurnAndNeverPresentsTheFirstFrame)
{
    // The first frame is red and the second green, so the green pixel checked below proves which
    // of the two was presented, where a count alone could not.
    g_FrameColours = {{255, 0, 0}, {0, 255, 0}};
    testing::internal::CaptureStdout();
    Launch();
    const std::string launchOutput = testing::internal::GetCapturedStdout();
    EXPECT_EQ(launchOutput, "-> applicationDidFinishLaunching()\n-> applicationDidBecomeActive()\n");
    EXPECT_FALSE(GetShellFlags().started);
    EXPECT_EQ(controller().nerraDisplayLink(), nullptr);
    // The single pending entry is the engine start, queued by the launch. This is why no display
    // link exists yet.
    EXPECT_EQ(NSRunLoop::currentRunLoop().pendingCount(), 1u);

    testing::internal::CaptureStdout();
    app->turn();
    const std::string startOutput = testing::internal::GetCapturedStdout();
    EXPECT_NE(startOutput.find("Requesting Resolution: 40x64\n"), std::string::npos) << startOutput;
    EXPECT_TRUE(GetShellFlags().started);
    ASSERT_NE(controller().nerraDisplayLink(), nullptr);
    // An interval of 2 means a frame on every second refresh, which is 30 a second on a 60 Hz
    // display.
    EXPECT_EQ(controller().nerraDisplayLink()->frameInterval(), 2);   // default target rate: 30

    // Two frames ran (the game view's first, then the repaint); only the second reached the screen.
    EXPECT_EQ(g_FramesRun, 2);
    EXPECT_EQ(presents(), 1);
    int w = 0, h = 0;
    std::vector<uint8_t> screen = Screen(w, h);
    ASSERT_EQ(w, 40);
    ASSERT_EQ(h, 64);
    ExpectPixel(screen, w, 20, 30, Colour{0, 255, 0});

    // The rendering size equals the layer: no target framebuffer, the engine draws into the system one.
    const NerraRenderingSurface& s = main().surface;
    EXPECT_EQ(s.targetFB, 0u);
    EXPECT_EQ(s.msaaFB, 0u);
    EXPECT_EQ(s.systemColorBuffer, nullptr);
    EXPECT_EQ(s.systemDepthBuffer, nullptr);
    // Looks up the framebuffer by the pair of buffers the engine draws into; with no target and no
    // multisampling it must be the layer's own.
    EXPECT_EQ(GetFramebufferForSystemGLES30(s.nerraColorBuffer, s.nerraDepthBuffer, 0).name, s.systemFB);
    EXPECT_TRUE(s.allowScreenshot);

    // The display link fires every second refresh.
    app->turn();
    // The first turn falls between two firings of the link and adds no frame; the second adds
    // frame 3, which is presented as well.
    EXPECT_EQ(g_FramesRun, 2);
    app->turn();
    EXPECT_EQ(g_FramesRun, 3);
    EXPECT_EQ(presents(), 2);
}

TEST_F(AppControllerTest, TheFirstRenderingSizeIsTheTargetResolutionsAndSamplesTheQualityLevels)
{
    (*settings)->targetResolution = 5;
    // Eight samples are set before the launch to show the upper limit: the query below answers 4,
    // while a setting of 2 comes back unchanged.
    SetAntiAliasing(8);
    Launch(40.f, 64.f);
    testing::internal::CaptureStdout();
    app->turn();
    const std::string output = testing::internal::GetCapturedStdout();
    // The screen is 40x64, so a request for 320x480 can only come from the target resolution
    // setting.
    EXPECT_NE(output.find("Requesting Resolution: 320x480\n"), std::string::npos) << output;
    // The argument is a fallback for when there are no quality levels. With a level present the 0
    // has no effect and the level's value decides.
    EXPECT_EQ(ShellAntiAliasingSamples(0), 4);
    SetAntiAliasing(2);
    EXPECT_EQ(ShellAntiAliasingSamples(0), 2);
    // Without quality levels the caller's default holds.
    (*quality)->GetQualitySettings().clear();
    EXPECT_EQ(ShellAntiAliasingSamples(1), 1);
    (*quality)->Reset();
}

TEST_F(AppControllerTest, HalfSizeTargetIsBlittedUpToTheScreen)
{
    // The screen has exactly twice the size requested below, so a target column x covers the
    // screen columns 2x and 2x + 1.
    Launch(64.f, 96.f);
    app->turn();
    // Swapped after the start, so the frames that follow the new request show the split picture.
    SetPlayerLoopFunction(&SplitPlayerLoop);
    testing::internal::CaptureStdout();
    SetDisplayRenderingResolution(UIScreen::mainScreen(), 32, 48);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Requesting Resolution: 32x48\n");

    const int before = presents();
    // The request is taken up by the running loop rather than by the call itself, and at an
    // interval of 2 it takes two turns to be sure of a frame.
    app->turn();
    app->turn();
    ASSERT_GT(presents(), before);
    const NerraRenderingSurface& s = main().surface;
    EXPECT_EQ(s.systemW, 64u);
    EXPECT_EQ(s.systemH, 96u);
    EXPECT_EQ(s.targetW, 32u);
    EXPECT_EQ(s.targetH, 48u);
    EXPECT_NE(s.targetFB, 0u);
    EXPECT_NE(s.targetColorRT, 0u);
    ASSERT_NE(s.systemColorBuffer, nullptr);
    EXPECT_EQ(s.systemColorBuffer->width, 64);
    EXPECT_EQ(s.nerraColorBuffer->width, 32);
    // The engine's texture id is not the GL name; the map has to lead from the one to the other,
    // or the blit would sample a different texture.
    EXPECT_EQ(TextureIdMap::QueryNativeTexture(s.nerraColorBuffer->textureID), s.targetColorRT);
    EXPECT_EQ(GetScreenManager().GetWidth(), 32);
    EXPECT_EQ(GetScreenManager().GetHeight(), 48);

    int w = 0, h = 0;
    std::vector<uint8_t> screen = Screen(w, h);
    ASSERT_EQ(w, 64);
    ASSERT_EQ(h, 96);
    // The 32-wide target's halves cover the 64-wide screen's halves.
    ExpectPixel(screen, w, 2, 10, Colour{255, 0, 0});
    // The seam lies at x = 32. Columns 29 and 35 are close enough to catch a picture that is
    // shifted or not scaled, yet far enough away that a filtering blit does not mix red and blue
    // there.
    ExpectPixel(screen, w, 29, 50, Colour{255, 0, 0});
    ExpectPixel(screen, w, 35, 50, Colour{0, 0, 255});
    ExpectPixel(screen, w, 62, 90, Colour{0, 0, 255});
    EXPECT_EQ(GetScreenManager().GetLowerResBlitTexture().GetDataWidth(), 32);
    // The blit texture has an id of the device's own, mapped to the target texture.
    const TextureID blitID = GetScreenManager().GetLowerResBlitTexture().GetTextureID();
    EXPECT_GT(blitID.m_ID, 10u);
    EXPECT_EQ(GetGfxDevice().GetTextureGLName(blitID), s.targetColorRT);
}

TEST_F(AppControllerTest, FourSamplesResolveOnAnES3Context)
{
    g_FrameColours = {{10, 200, 90}};
    Launch();
    app->turn();
    // What follows holds for an ES 3 context only, so the test stops here when it got another one.
    ASSERT_EQ(main().surface.context->API(), 3);
    EXPECT_EQ(GetGfxDevice().GetRenderer(), kGfxRendererOpenGLES30);
    EXPECT_TRUE(g_GLESMultisampleSupported && g_GLESDiscardSupported && g_GLESPackedDepthStencilSupported);

    // Set after the start on purpose: the running surface has to notice the new sample count and
    // rebuild itself.
    SetAntiAliasing(4);
    const int before = presents();
    app->turn();
    app->turn();
    ASSERT_GT(presents(), before);
    const NerraRenderingSurface& s = main().surface;
    EXPECT_EQ(s.msaaSamples, 4);
    ASSERT_NE(s.msaaFB, 0u);
    EXPECT_EQ(s.depthFormat, 0x88F0u);
    // With multisampling on, the engine must draw into the multisampled framebuffer, not into the
    // one that is presented.
    EXPECT_EQ(GetFramebufferForSystemGLES30(s.nerraColorBuffer, s.nerraDepthBuffer, 0).name, s.msaaFB);
    EXPECT_EQ(s.nerraColorBuffer->samples, 4);

    // GL queries answer for whatever context is current, and the names checked below belong to the
    // surface's context.
    EAGLContextScope scope(s.context);
    GLint samples = 0;
    glBindRenderbuffer(GL_RENDERBUFFER, s.depthRB);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &samples);
    // GL may allocate more samples than were asked for, so an exact comparison could fail on some
    // drivers.
    EXPECT_GE(samples, 4);
    glBindFramebuffer(GL_FRAMEBUFFER, s.msaaFB);
    GLint depthName = 0, stencilName = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME,
                                          &depthName);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &stencilName);
    // Depth and stencil must name the same renderbuffer, since the surface keeps both in one
    // packed buffer.
    EXPECT_EQ(static_cast<GLuint>(depthName), s.depthRB);
    EXPECT_EQ(static_cast<GLuint>(stencilName), s.depthRB);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    int w = 0, h = 0;
    std::vector<uint8_t> screen = Screen(w, h);
    // Averaging four equal samples gives the same colour again, so a correct resolve shows the
    // clear colour unchanged. Two points near opposite corners make sure that the whole area was
    // resolved.
    ExpectPixel(screen, w, 5, 5, Colour{10, 200, 90});
    ExpectPixel(screen, w, 35, 60, Colour{10, 200, 90});
}

TEST_F(AppControllerTest, WithES3DisallowedTheContextIsES2)
{
    (*settings)->targetGlesGraphics = 1;
    g_FrameColours = {{200, 100, 50}};
    Launch();
    app->turn();
    ASSERT_EQ(main().surface.context->API(), 2);
    EXPECT_EQ(GetGfxDevice().GetRenderer(), kGfxRendererOpenGLES20);
    // Mesa has no Apple multisample extension: the request for samples leaves the surface single-sampled.
    EXPECT_EQ(g_GLESMultisampleSupported, ShellIsGLExtensionSupported("GL_APPLE_framebuffer_multisample"));
    SetAntiAliasing(4);
    app->turn();
    app->turn();
    // Where the extension exists, the sample count is left unchecked and the test goes on to the
    // pixel.
    if (!g_GLESMultisampleSupported)
    {
        EXPECT_EQ(main().surface.msaaSamples, 0);
        EXPECT_EQ(main().surface.msaaFB, 0u);
    }
    int w = 0, h = 0;
    std::vector<uint8_t> screen = Screen(w, h);
    ExpectPixel(screen, w, 20, 30, Colour{200, 100, 50});
}

TEST_F(AppControllerTest, OrientationChangeSwapsTheSizeAndRebuildsTheSurface)
{
    Launch(40.f, 64.f);
    app->turn();
    EXPECT_EQ(main().surface.systemW, 40u);
    EXPECT_EQ(main().surface.systemH, 64u);
    EXPECT_EQ(GetScreenManager().GetScreenOrientation(), kPortrait);

    // The observers below hold a reference to this local, so both must be removed before it goes
    // out of scope.
    std::vector<std::string> seen;
    NotificationCenter& center = NotificationCenter::defaultCenter();
    const int willToken = center.addObserver(kNerraViewWillRotate, [&](const Nerra::Notification& n) { seen.push_back(n.name); });
    const int didToken = center.addObserver(kNerraViewDidRotate, [&](const Nerra::Notification& n) { seen.push_back(n.name); });

    // This only states a wish; the view rotates and the surface is rebuilt during the turns that
    // follow.
    GetScreenManager().SetRequestedOrientation(kLandscapeLeft);
    app->turn();
    app->turn();
    center.removeObserver(willToken);
    center.removeObserver(didToken);

    // The same rotation is checked in each place that keeps its own copy: view, surface, screen
    // manager and status bar. 40x64 has to become 64x40 in all of those that hold a size.
    EXPECT_EQ(controller().nerraView()->contentOrientation(), kLandscapeLeft);
    EXPECT_EQ(main().surface.systemW, 64u);
    EXPECT_EQ(main().surface.systemH, 40u);
    EXPECT_EQ(main().surface.targetW, 64u);
    EXPECT_EQ(main().surface.targetH, 40u);
    EXPECT_EQ(GetScreenManager().GetScreenOrientation(), kLandscapeLeft);
    EXPECT_EQ(GetScreenManager().GetWidth(), 64);
    EXPECT_EQ(GetScreenManager().GetHeight(), 40);
    EXPECT_EQ(controller().statusBarOrientation(), kLandscapeLeft);
    // Guards the two index accesses below. The order matters to listeners: the first notification
    // comes before the change and the second after it.
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0], kNerraViewWillRotate);
    EXPECT_EQ(seen[1], kNerraViewDidRotate);

    int w = 0, h = 0;
    // The pixels are of no interest here; the call is made for the size of the image that was
    // presented after the rotation.
    Screen(w, h);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 40);
}

TEST_F(AppControllerTest, TheSurfaceSizeIsTheCameraWindowAndAResizeResetsOnlyImplicitScreenAspects)
{
    NerraTest::EnsureGameObjectModel();
    Launch(40.f, 64.f);
    app->turn();
    const Rectf window = GetCameraRegistry().GetWindowRect();
    EXPECT_EQ(window.width, 40.f);
    EXPECT_EQ(window.height, 64.f);

    // A camera is a component, so it gets a game object of its own. Destroying that object at the
    // end takes the camera with it.
    auto makeCamera = [](const char* name) {
        Nerra::GameObject* gameObject = NerraTest::NewGameObject(name);
        return static_cast<Camera*>(AddComponentUnchecked(*gameObject, ClassID::Camera, nullptr, nullptr));
    };
    Camera* implicit = makeCamera("Implicit");
    Camera* fixed = makeCamera("Fixed");
    // An aspect set by hand is a choice the resize has to respect, so it must still be 2.0 after
    // the rotation.
    fixed->SetAspect(2.0f);
    Camera* offscreen = makeCamera("Offscreen");
    RenderTexture* texture = NerraTest::NewObject<RenderTexture>();
    texture->SetWidth(8);
    texture->SetHeight(8);
    offscreen->SetTargetTexture(texture);
    // Makes the aspect implicit again, now taken from the 8x8 texture, which gives 1.0. This
    // camera thus differs from the first one only in its target, and a resize that reset every
    // implicit aspect from the screen would turn 1.0 into 1.6.
    offscreen->ResetAspect();
    // 40 / 64 is 0.625 before the rotation; 64 / 40 is 1.6 after it.
    EXPECT_FLOAT_EQ(implicit->GetAspect(), 40.f / 64.f);

    GetScreenManager().SetRequestedOrientation(kLandscapeLeft);
    app->turn();
    app->turn();
    EXPECT_EQ(GetCameraRegistry().GetWindowRect().width, 64.f);
    EXPECT_EQ(GetCameraRegistry().GetWindowRect().height, 40.f);
    EXPECT_FLOAT_EQ(implicit->GetAspect(), 64.f / 40.f);
    EXPECT_FLOAT_EQ(fixed->GetAspect(), 2.0f);
    EXPECT_FLOAT_EQ(offscreen->GetAspect(), 1.0f);
    // The rebuilt surface's buffers are the screen cameras' target.
    EXPECT_EQ(implicit->GetTargetColorSurface(0), GetGfxDevice().GetBackBufferColorSurface());
    EXPECT_EQ(implicit->GetTargetDepthSurface(), GetGfxDevice().GetBackBufferDepthSurface());
    // The cameras go before the texture, because one of them still has it as its target.
    for (Camera* camera : { implicit, fixed, offscreen })
        DestroyObjectChecked(camera->GetGameObjectPtr());
    DestroyObjectChecked(texture);
}

namespace
{
    // What the controller tells the engine about focus and pause, in order.
    std::vector<std::string> g_FocusAndPause;

    // Takes the place of the engine's focus call and passes nothing on; the test needs only the
    // order of the entries.
    void RecordFocus(bool focused)
    {
        g_FocusAndPause.push_back(focused ? "focus" : "no focus");
    }

    // Stores the state as well as noting it, so that code which reads the player's pause while
    // this stands in still sees the right value.
    void RecordPauseState(int state)
    {
        StorePlayerPause(state);
        g_FocusAndPause.push_back("pause " + std::to_string(state));
    }
}

// Losing the focus is told before the pause, getting it back after the resume; before the start neither.
TEST_F(AppControllerTest, TheFocusIsToldBeforeThePauseAndAfterTheResume)
{
    Launch();
    // The call table is shared by the process, so a copy is kept and put back at the end. Starting
    // from that copy leaves the other calls as they were.
    const ShellEngineCalls saved = GetShellEngineCalls();
    ShellEngineCalls calls = saved;
    calls.setPause = &RecordPauseState;
    calls.setFocus = &RecordFocus;
    SetShellEngineCalls(calls);
    g_FocusAndPause.clear();
    // The engine has not started, so this resign leaves the list empty. The start in the next turn
    // adds nothing either: the first entry expected is the "pause 0" of the activation that
    // follows it.
    app->setActive(false);
    EXPECT_TRUE(g_FocusAndPause.empty());
    app->turn();
    app->setActive(true);
    app->setActive(false);
    app->setActive(true);
    // Read in pairs: activation gives "pause 0" and "focus", resigning gives "no focus" and "pause
    // 2", and the second activation repeats the first pair.
    EXPECT_EQ(g_FocusAndPause,
        (std::vector<std::string>{ "pause 0", "focus", "no focus", "pause 2", "pause 0", "focus" }));
    SetShellEngineCalls(saved);
    StorePlayerPause(0);
}

TEST_F(AppControllerTest, ResigningPausesAndStopsFramesUntilActiveAgain)
{
    Launch();
    // Resigning before the engine started changes only the flag; the start still happens.
    testing::internal::CaptureStdout();
    app->setActive(false);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "-> applicationWillResignActive()\n");
    EXPECT_EQ(GetPlayerPause(), 0);
    EXPECT_EQ(g_FramesRun, 0);
    app->turn();
    EXPECT_TRUE(GetShellFlags().started);
    // Started while resigned: frames run but nothing is presented.
    EXPECT_EQ(presents(), 0);
    app->setActive(true);
    EXPECT_EQ(GetPlayerPause(), 0);
    // Two turns guarantee at least one regular frame, so the counts saved next come from a loop
    // that really runs and presents.
    app->turn();
    app->turn();
    const int framesActive = g_FramesRun;
    const int presentsActive = presents();
    EXPECT_GT(presentsActive, 0);

    app->setActive(false);
    EXPECT_EQ(GetPlayerPause(), 2);
    EXPECT_EQ(g_FramesRun, framesActive + 1);   // one last frame regardless of the pause
    EXPECT_TRUE(GetShellFlags().resigned);
    // Four refreshes would bring two frames at an interval of 2, so an unchanged count shows that
    // frames have stopped and are not just between two firings.
    for (int i = 0; i < 4; ++i)
        app->turn();
    EXPECT_EQ(g_FramesRun, framesActive + 1);

    app->setActive(true);
    EXPECT_EQ(GetPlayerPause(), 0);
    app->turn();
    app->turn();
    // The exact number is left open, because resuming may run a frame outside the display link's
    // rhythm.
    EXPECT_GT(g_FramesRun, framesActive + 1);
    EXPECT_GT(presents(), presentsActive);

    testing::internal::CaptureStdout();
    app->terminate();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "-> applicationWillTerminate()\n");
    EXPECT_TRUE(app->isTerminated());
}

TEST_F(AppControllerTest, FocusLostAndRegainedBeforeTheFirstTurnStartsOnce)
{
    Launch();
    // Each round asks for activation before the engine has started. Queuing one start per round
    // would leave several entries on the run loop, and the engine would start more than once.
    for (int i = 0; i < 3; ++i)
    {
        app->setActive(false);
        app->setActive(true);
    }
    EXPECT_EQ(NSRunLoop::currentRunLoop().pendingCount(), 1u);
    EXPECT_EQ(GetPlayerPause(), 0);
    app->turn();
    EXPECT_TRUE(GetShellFlags().started);
    // One start: the game view's first frame and the repaint, one display link, nothing left to run.
    EXPECT_EQ(g_FramesRun, 2);
    EXPECT_EQ(NSRunLoop::currentRunLoop().pendingCount(), 0u);
    CADisplayLink* link = controller().nerraDisplayLink();
    // Two turns bring one frame, from 2 to 3. A second display link left running would show up
    // here as an extra frame.
    app->turn();
    app->turn();
    EXPECT_EQ(controller().nerraDisplayLink(), link);
    EXPECT_EQ(g_FramesRun, 3);
}

namespace
{
    // Outlives a single test, so a test that uses it sets it to zero after installing the counter.
    int g_PreferenceSyncs = 0;
    // Replaces the real synchronisation in the call table, so nothing is written while the count
    // is taken.
    void CountPreferenceSync() { ++g_PreferenceSyncs; }
}

TEST_F(AppControllerTest, BeforeTheStartResignAndActivateTouchNeitherPauseNorPreferences)
{
    Launch();
    const ShellEngineCalls saved = GetShellEngineCalls();
    ShellEngineCalls calls = saved;
    calls.syncPreferences = &CountPreferenceSync;
    SetShellEngineCalls(calls);
    g_PreferenceSyncs = 0;

    app->setActive(false);
    app->setActive(true);
    EXPECT_EQ(g_PreferenceSyncs, 0);
    EXPECT_EQ(GetPlayerPause(), 0);
    // A resign before the start must leave no mark that could hold frames back once the engine
    // runs.
    EXPECT_FALSE(GetShellFlags().resigned);

    // Once started, the same pair pauses and resumes, syncing each time.
    app->turn();
    ASSERT_TRUE(GetShellFlags().started);
    app->setActive(false);
    EXPECT_EQ(GetPlayerPause(), 2);
    // One synchronisation belongs to the resign and one to the activation, hence 1 here and 2
    // below.
    EXPECT_EQ(g_PreferenceSyncs, 1);
    app->setActive(true);
    EXPECT_EQ(GetPlayerPause(), 0);
    EXPECT_EQ(g_PreferenceSyncs, 2);
    SetShellEngineCalls(saved);
}

namespace
{
    // A plug-in's delegate that listens to the application's life.
    class LifeRecorder : public RenderPluginDelegate
    {
    public:
        // The second list names the handlers this delegate takes part in, matching the three
        // overrides below; the first list stays empty.
        LifeRecorder() : RenderPluginDelegate({}, {kHandlerDidBecomeActive, kHandlerWillResignActive, kHandlerWillTerminate}) {}
        void didBecomeActive(const Nerra::Notification&) override { log.push_back("didBecomeActive"); }
        void willResignActive(const Nerra::Notification&) override { log.push_back("willResignActive"); }
        void willTerminate(const Nerra::Notification&) override { log.push_back("willTerminate"); }
        std::vector<std::string> log;
    };

    // Hands the controller a delegate that is its own member, so the test can read the log through
    // the controller and needs no separate owner.
    class PluginAppController : public NerraAppController
    {
    public:
        void shouldAttachRenderDelegate() override { setRenderDelegate(&delegate); }
        LifeRecorder delegate;
    };
}

// The application's own notifications reach the render delegate attached at graphics start-up; the
// notification it was launched for reaches the list.
TEST_F(AppControllerTest, TheApplicationsLifeReachesTheRenderDelegate)
{
    // The steps of Launch are repeated here because Launch always builds a plain controller.
    NerraApplicationOptions options;
    options.screenWidth = 40.f;
    options.screenHeight = 64.f;
    options.screenScale = 1.f;
    auto owned = std::make_unique<PluginAppController>();
    // Taken before the pointer is moved into the application. The move changes the owner but not
    // the object's address, so the reference stays valid while app lives.
    PluginAppController& plugin = *owned;
    app = std::make_unique<NerraApplication>(std::move(owned), options);
    std::string error;
    ASSERT_TRUE(app->launch(error)) << error;
    app->turn();
    ASSERT_EQ(plugin.renderDelegate(), &plugin.delegate);
    app->setActive(false);
    app->setActive(true);
    app->terminate();
    // The log begins with the resign: the activation during the launch came before the delegate
    // was attached in the first turn.
    EXPECT_EQ(plugin.delegate.log,
              (std::vector<std::string>{"willResignActive", "didBecomeActive", "willTerminate"}));
}

TEST_F(AppControllerTest, LaunchOptionsNotificationsReachTheLists)
{
    // The lists are shared by the process and may hold entries of other tests, so the checks
    // compare with these counts rather than with 1.
    const int local = GetLocalNotificationCount();
    const int remote = GetRemoteNotificationCount();
    NerraLaunchOptions options;
    options.localNotification = Kit::MakeOther();
    options.remoteNotification = Kit::MakeDictionary({});
    std::string error;
    // The controller is driven directly here, without an application object, so the test itself
    // provides graphics and a main screen before the controller exists.
    ASSERT_TRUE(InitializeShellGraphics(false, error)) << error;
    UIScreen screen(40.f, 64.f, 1.f);
    UIScreen::resetScreens();
    UIScreen::setMainScreen(&screen);
    {
        // The inner scope ends the controller before its screen and graphics are taken away.
        NerraAppController controller;
        testing::internal::CaptureStdout();
        EXPECT_TRUE(controller.applicationDidFinishLaunchingWithOptions(options));
        testing::internal::GetCapturedStdout();
    }
    // Drops the registration while the local screen still exists, so no pointer to it stays behind
    // after the test.
    UIScreen::resetScreens();
    ShutdownShellGraphics();
    // Checked after the controller has gone, which shows that the lists do not depend on its
    // lifetime.
    EXPECT_EQ(GetLocalNotificationCount(), local + 1);
    EXPECT_EQ(GetRemoteNotificationCount(), remote + 1);
    ClearRemoteNotifications();
}

TEST_F(AppControllerTest, SecondDisplayConnectsOnDemandAndTakesItsResolutionAfterPresent)
{
    Launch();
    app->turn();
    EXPECT_EQ(GetDisplayCount(), 1);
    // Takes up any change reported so far, so that the same query after the connect answers for
    // that connect.
    ShellTakeDisplaysUpdated();

    UIScreen external(32.f, 24.f, 1.f);
    UIScreen::connect(&external);
    EXPECT_EQ(GetDisplayCount(), 2);
    EXPECT_TRUE(IsDisplayAvailable(&external));
    EXPECT_TRUE(ShellTakeDisplaysUpdated());
    DisplayConnection* display = DisplayManager::Instance()->display(&external);
    ASSERT_NE(display, nullptr);
    // Connecting only registers the display. Its window, view and surface come into being when
    // render buffers are first asked for.
    EXPECT_EQ(display->view, nullptr);

    RenderSurfaceHandle color = nullptr, depth = nullptr;
    GetDisplayRenderBuffers(&external, &color, &depth);
    ASSERT_NE(display->view, nullptr);
    ASSERT_NE(display->window, nullptr);
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(color, display->surface.nerraColorBuffer);
    // A common share group lets the second display's context use textures and buffers made in the
    // main one.
    EXPECT_EQ(display->surface.context->sharegroup(), main().surface.context->sharegroup());
    int w = 0, h = 0;
    GetDisplaySystemResolution(&external, &w, &h);
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 24);
    // Creating the second surface needs its own context, and the main one must be current again
    // afterwards, or the engine would go on drawing into the wrong one.
    EXPECT_EQ(EAGLContext::currentContext(), main().surface.context);

    SetDisplayRenderingResolution(&external, 16, 12);
    // The request is noted but not carried out: the surface still has its 32 pixels until the
    // turns below, so buffers are not replaced under a frame that uses them.
    EXPECT_TRUE(display->needRecreateSurface);
    EXPECT_EQ(display->surface.targetW, 32u);
    app->turn();
    app->turn();
    EXPECT_GT(display->surface.layer->presentCount(), 0);
    EXPECT_FALSE(display->needRecreateSurface);
    EXPECT_EQ(display->surface.targetW, 16u);
    EXPECT_EQ(display->surface.targetH, 12u);
    EXPECT_EQ(display->requestedRenderingSize.width, 16.f);
    EXPECT_EQ(display->requestedRenderingSize.height, 12.f);
    EXPECT_NE(display->surface.targetFB, 0u);

    // The screen is a local object, so it has to be disconnected before the test returns.
    UIScreen::disconnect(&external);
    EXPECT_EQ(GetDisplayCount(), 1);
    EXPECT_FALSE(IsDisplayAvailable(&external));
    EXPECT_TRUE(ShellTakeDisplaysUpdated());
    // The loop goes on after the display has gone, which shows that nothing in a frame still
    // reaches for its surface.
    app->turn();
    app->turn();
}

// Cameras that draw into a display that goes away return to the back buffer; the others keep their target.
TEST_F(AppControllerTest, ADisconnectedDisplaysCamerasReturnToTheBackBuffer)
{
    NerraTest::EnsureObjectModel();
    Launch();
    app->turn();
    UIScreen external(32.f, 24.f, 1.f);
    UIScreen::connect(&external);
    RenderSurfaceHandle color = nullptr, depth = nullptr;
    GetDisplayRenderBuffers(&external, &color, &depth);
    ASSERT_NE(color, nullptr);
    ASSERT_NE(depth, nullptr);
    RenderSurfaceHandle otherColor = nullptr, otherDepth = nullptr;
    UIScreen second(16.f, 16.f, 1.f);
    // A second external display stays connected throughout, so that the test can tell cameras of
    // the lost display from cameras of one that remains.
    UIScreen::connect(&second);
    GetDisplayRenderBuffers(&second, &otherColor, &otherDepth);

    GfxDevice& device = GetGfxDevice();
    // One camera setup; detached is true when the camera is expected to return to the back buffer.
    struct Case
    {
        const char* name;
        std::vector<RenderSurfaceBase*> colors;
        RenderSurfaceBase* depth;
        bool detached;
    };
    // A single matching buffer, in any colour slot or as depth, is enough to send the whole camera
    // back. The last two rows use nothing of the lost display and must stay as they are.
    const Case cases[] = {
        {"both buffers", {color}, depth, true},
        {"its colour buffer as the second target", {otherColor, color}, otherDepth, true},
        {"its depth buffer only", {otherColor}, depth, true},
        {"another display", {otherColor}, otherDepth, false},
        {"the back buffer", {device.GetBackBufferColorSurface()}, device.GetBackBufferDepthSurface(), false},
    };
    std::vector<Camera*> cameras;
    for (const Case& c : cases)
    {
        // This camera has no game object, so it is deleted directly at the end rather than through
        // an owner.
        Camera* camera = NerraTest::NewObject<Camera>();
        camera->SetTargetBuffers(nullptr, int(c.colors.size()), c.colors.data(), c.depth, nullptr);
        cameras.push_back(camera);
    }

    UIScreen::disconnect(&external);
    for (size_t i = 0; i < cameras.size(); ++i)
    {
        const Case& c = cases[i];
        Camera& camera = *cameras[i];
        if (c.detached)
        {
            // A camera that had two colour targets must drop to one, with its second slot empty;
            // otherwise the row with two colours would keep a pointer to a buffer that is gone.
            EXPECT_EQ(camera.GetTargetColorSurfaceCount(), 1) << c.name;
            EXPECT_EQ(camera.GetTargetColorSurface(0), device.GetBackBufferColorSurface()) << c.name;
            EXPECT_EQ(camera.GetTargetColorSurface(1), nullptr) << c.name;
            EXPECT_EQ(camera.GetTargetDepthSurface(), device.GetBackBufferDepthSurface()) << c.name;
        }
        else
        {
            EXPECT_EQ(camera.GetTargetColorSurface(0), c.colors[0]) << c.name;
            EXPECT_EQ(camera.GetTargetDepthSurface(), c.depth) << c.name;
        }
    }
    // Deleted before the second display is disconnected, while the buffers of the remaining
    // cameras still exist.
    for (Camera* camera : cameras)
        DeleteObject(camera);
    UIScreen::disconnect(&second);
    app->turn();
}

// The movie's touch catcher and the web view go into the shell's own window and the movie is presented on
// its root controller; a touch that lands on them is theirs, the others reach the game.
TEST_F(AppControllerTest, TheServicesViewsAreInTheShellsWindowAndTakeTheirTouches)
{
    Kit::UIApplication& kit = Kit::UIApplication::sharedApplication();
    // The kit application and the movie settings are shared objects, so both are reset before the
    // launch registers its window and root controller there.
    kit.reset();
    Kit::GetMediaPlayerSettings() = Kit::MediaPlayerSettings();
    Launch(320.f, 480.f);
    app->turn();
    ResetTouchSlots();
    ASSERT_NE(controller().window(), nullptr);
    EXPECT_EQ(&kit.keyWindow(), &controller().window()->serviceViews());
    EXPECT_EQ(&kit.rootViewController(), static_cast<Kit::UIViewController*>(controller().rootViewController()));

    // Sends a left press and release at one point through the shell's own event entry. Both must
    // be accepted whoever takes the touch, so the result says nothing about the receiver; the
    // callers check that separately.
    auto tap = [&](int x, int y) {
        SDL_Event event = {};
        event.type = SDL_MOUSEBUTTONDOWN;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = x;
        event.button.y = y;
        event.button.clicks = 1;
        ASSERT_TRUE(DispatchSDLTouchEvent(&event, controller().nerraView()));
        event.type = SDL_MOUSEBUTTONUP;
        ASSERT_TRUE(DispatchSDLTouchEvent(&event, controller().nerraView()));
    };
    // Advances the input by one update and then counts records by index until GetTouch finds no
    // more. Each call therefore moves the input on, and calling it twice does not give the same
    // answer twice.
    auto gameTouches = [] {
        ShellUpdateInput();
        int count = 0;
        TouchRecord record;
        while (GetTouch(count, record))
            ++count;
        return count;
    };

    const Nerra::ColorRGBA32 black{0, 0, 0, 255};
    ASSERT_TRUE(PlayFullScreenMovie("file://" + NerraBuild::Path("build") + "/Movies/intro.mp4", black, 2, 0));
    // The movie starts from the run loop, so it is not expected to play before this step.
    NSRunLoop::currentRunLoop().runOnce();
    ASSERT_TRUE(MoviePlayerContext::isPlaying());
    EXPECT_EQ(controller().rootViewController()->presentCount, 1);
    ASSERT_EQ(controller().window()->serviceViews().subviews().size(), 1u);
    // The tap hits the touch catcher: it ends the movie, removes the catcher and must not show up
    // as a touch in the game.
    tap(100, 300);
    EXPECT_FALSE(MoviePlayerContext::isPlaying());
    EXPECT_TRUE(controller().window()->serviceViews().subviews().empty());
    EXPECT_EQ(gameTouches(), 0);
    // The same point as before, now with nothing on top of it, so the game gets the touch.
    tap(100, 300);
    EXPECT_EQ(gameTouches(), 1);

    {
        // Set by hand as the state while a page is open; closing the page is expected to bring it
        // back to 0.
        SetPlayerPause(2);
        WebViewController web;
        web.load("https://example.invalid/page");
        ASSERT_EQ(controller().window()->serviceViews().subviews().size(), 2u);
        tap(160, 200);   // on the page: nothing happens
        EXPECT_EQ(controller().window()->serviceViews().subviews().size(), 2u);
        // With a height of 480 this point lies 16 above the bottom edge, where the close button
        // is, while the tap at 200 lands on the page.
        tap(160, 464);   // the close button
        EXPECT_TRUE(controller().window()->serviceViews().subviews().empty());
        EXPECT_EQ(GetPlayerPause(), 0);
        // gameTouches makes an update too, so two updates pass before the touches are counted.
        ShellUpdateInput();
        EXPECT_EQ(gameTouches(), 0);
    }
    NSRunLoop::currentRunLoop().runOnce();
    // The window goes with the application; the services are not left with it as their key window.
    const Kit::UIView* services = &controller().window()->serviceViews();
    // From here on services is only compared as an address and must not be dereferenced. The reset
    // in TearDown then finds app already empty.
    app.reset();
    EXPECT_NE(&kit.keyWindow(), services);
}

TEST_F(AppControllerTest, ReleasingSystemBuffersKeepsDepthWhileATargetUsesIt)
{
    Launch(64.f, 96.f);
    app->turn();
    // A size different from the screen's is what creates a separate target, and only then do
    // system and target share the depth buffer.
    SetDisplayRenderingResolution(UIScreen::mainScreen(), 32, 48);
    app->turn();
    app->turn();
    NerraRenderingSurface& s = main().surface;
    ASSERT_NE(s.targetFB, 0u);
    const uint32_t depth = s.depthRB;
    ASSERT_NE(depth, 0u);
    // The target still exists, so the depth buffer has to survive although the system's
    // framebuffer and colour buffer are gone.
    ReleaseSystemBuffers(&s);
    EXPECT_EQ(s.systemFB, 0u);
    EXPECT_EQ(s.systemColorRB, 0u);
    EXPECT_EQ(s.depthRB, depth);
    ReleaseTargetBuffers(&s);
    EXPECT_EQ(s.targetFB, 0u);
    // The second call finds the system's own buffers already released and now, with no target
    // left, frees the depth buffer too.
    ReleaseSystemBuffers(&s);
    EXPECT_EQ(s.depthRB, 0u);
}

TEST(AppControllerDisplayLink, FrameIntervalAtCreationAndAfterAChange)
{
    NerraAppController controller;
    // A target frame rate and the interval expected when the link is created with it.
    struct Case
    {
        int rate;
        int atCreation;
    };
    // For positive rates the values follow 60 / rate in whole numbers with a minimum of 1: 20
    // gives 3, 45 gives 1, and 120 would give 0 and is raised to 1. Without a rate, at -1 or 0,
    // creation assumes 30 and gives 2.
    for (const Case& c : {Case{-1, 2}, Case{0, 2}, Case{30, 2}, Case{60, 1}, Case{45, 1}, Case{20, 3}, Case{120, 1}})
    {
        SetPlayerLoopFunction(nullptr);
        NerraAppController fresh;
        // The flags are cleared for each rate, so that every controller creates its link as if the
        // engine had not started.
        GetShellFlags() = ShellFlags();
        // Set before the link exists: only the creation rule applies.
        SetApplicationTargetFrameRate(c.rate);
        fresh.createDisplayLink();
        EXPECT_EQ(fresh.nerraDisplayLink()->frameInterval(), c.atCreation) << "rate " << c.rate;
    }
    struct Change
    {
        int rate;
        int interval;
    };
    NerraAppController changing;
    SetApplicationTargetFrameRate(30);
    changing.createDisplayLink();
    // On an existing link -1 and 0 give 1 instead of 2; the positive rates follow the same rule as
    // at creation.
    for (const Change& c : {Change{-1, 1}, Change{0, 1}, Change{120, 1}, Change{20, 3}, Change{45, 1}, Change{30, 2}})
    {
        SetApplicationTargetFrameRate(c.rate);
        EXPECT_EQ(changing.nerraDisplayLink()->frameInterval(), c.interval) << "rate " << c.rate;
    }
    // The rate and the run loop are shared by the process, so both are put back for the tests that
    // follow.
    SetApplicationTargetFrameRate(-1);
    NSRunLoop::currentRunLoop().reset();
}

TEST(AppControllerNotifications, OpenURLPostsOnlyTheGivenValues)
{
    NerraAppController controller;
    std::vector<Nerra::Notification> seen;
    const int token = NotificationCenter::defaultCenter().addObserver(
        kNerraOnOpenURL, [&](const Nerra::Notification& n) { seen.push_back(n); });
    // A null argument must leave its key out instead of storing an empty value. Each notification
    // therefore has two entries: the URL and the one value that was given.
    EXPECT_TRUE(controller.applicationOpenURL("nerra://x", "com.example", nullptr));
    EXPECT_TRUE(controller.applicationOpenURL("nerra://y", nullptr, "note"));
    NotificationCenter::defaultCenter().removeObserver(token);
    // Must hold before the two entries are indexed below.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].object, &controller);
    EXPECT_EQ(seen[0].userInfo.size(), 2u);
    EXPECT_EQ(seen[0].userInfo.at("url"), "nerra://x");
    EXPECT_EQ(seen[0].userInfo.at("sourceApplication"), "com.example");
    EXPECT_EQ(seen[1].userInfo.size(), 2u);
    EXPECT_EQ(seen[1].userInfo.at("annotation"), "note");
    EXPECT_EQ(controller.applicationSupportedInterfaceOrientationsForWindow(), 30u);
}

TEST(AppControllerNotifications, ForwardedNotificationsCarryTheirObject)
{
    NerraAppController controller;
    // Ties a notification name to the controller method that posts it and to the object passed in.
    struct Case
    {
        const char* name;
        void (NerraAppController::*send)(const Kit::NSObjectRef&);
        Kit::NSObjectRef object;
    };
    const Case cases[] = {
        {kNerraDidReceiveLocalNotification, &NerraAppController::applicationDidReceiveLocalNotification,
         Kit::MakeOther()},
        {kNerraDidReceiveRemoteNotification, &NerraAppController::applicationDidReceiveRemoteNotification,
         Kit::MakeDictionary({})},
        {kNerraDidRegisterForRemoteNotificationsWithDeviceToken,
         &NerraAppController::applicationDidRegisterForRemoteNotificationsWithDeviceToken, Kit::MakeData({1, 2})},
        {kNerraDidFailToRegisterForRemoteNotificationsWithError,
         &NerraAppController::applicationDidFailToRegisterForRemoteNotificationsWithError, Kit::MakeString("")},
    };
    for (const Case& c : cases)
    {
        // Both start as null, so a notification that never arrives fails the comparisons below.
        const void* received = nullptr;
        const void* sender = nullptr;
        const int token = NotificationCenter::defaultCenter().addObserver(c.name, [&](const Nerra::Notification& n) {
            received = n.payload;
            sender = n.object;
        });
        (controller.*c.send)(c.object);
        // The observer refers to variables of this pass of the loop and has to go before they do.
        NotificationCenter::defaultCenter().removeObserver(token);
        // Compares addresses: listeners get the very object that was received, not a copy.
        EXPECT_EQ(received, c.object.get()) << c.name;
        EXPECT_EQ(sender, &controller) << c.name;
    }
}

// What the controller receives reaches the lists and the registration state that scripts read.
TEST(AppControllerNotifications, ReceivedNotificationsTokensAndErrorsReachTheStore)
{
    NerraAppController controller;
    const int local = GetLocalNotificationCount();
    const int remote = GetRemoteNotificationCount();
    controller.applicationDidReceiveLocalNotification(Kit::MakeOther());
    EXPECT_EQ(GetLocalNotificationCount(), local + 1);

    // The nesting is that of a push payload, in which the text to show sits under "alert" inside
    // "aps".
    const Kit::NSObjectRef aps = Kit::MakeDictionary({{Kit::MakeString("alert"), Kit::MakeString("Round two")}});
    controller.applicationDidReceiveRemoteNotification(Kit::MakeDictionary({{Kit::MakeString("aps"), aps}}));
    ASSERT_EQ(GetRemoteNotificationCount(), remote + 1);
    // New entries go to the end, so the old count is the index of the one just received. The copy
    // belongs to the caller.
    std::unique_ptr<RemoteNotificationRecord> record(CopyRemoteNotification(remote));
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(GetRemoteNotificationAlertBody(*record), "Round two");
    // Releases what the record holds, while the memory of the record itself is freed by the
    // unique_ptr afterwards; it must therefore come before the end of the scope.
    DestroyRemoteNotificationRecord(*record);

    controller.applicationDidRegisterForRemoteNotificationsWithDeviceToken(Kit::MakeData({0xAB, 0xCD, 0xEF}));
    size_t length = 0;
    const uint8_t* token = GetRemoteNotificationDeviceToken(length);
    ASSERT_NE(token, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(token, token + length), (std::vector<uint8_t>{0xAB, 0xCD, 0xEF}));
    controller.applicationDidFailToRegisterForRemoteNotificationsWithError(Kit::MakeString("no network"));
    EXPECT_STREQ(GetRemoteNotificationRegistrationError(), "no network");
    // A null error still has to leave a readable text for scripts, and it replaces the text of the
    // failure before it.
    controller.applicationDidFailToRegisterForRemoteNotificationsWithError(nullptr);
    EXPECT_STREQ(GetRemoteNotificationRegistrationError(), "unknown error");
    ClearRemoteNotifications();
}

namespace
{
    class NoRootController : public NerraAppController
    {
    public:
        // Fills in the root view from a view that this controller, which was never launched, does
        // not have yet.
        void createViewHierarchyImpl() override { _rootView = _nerraView; }
    };
}

TEST(AppControllerViewHierarchy, MissingPiecesFailTheirAssertions)
{
    NoRootController controller;
    try
    {
        controller.createViewHierarchy();
        // Reached only if nothing was thrown. FAIL records the failure and returns, so the handler
        // below does not catch it.
        FAIL() << "no assertion";
    }
    catch (const ShellAssertionFailure& failure)
    {
        EXPECT_STREQ(failure.what(), "_nerraView should be inited at this point");
    }
}

namespace
{
    // An engine internal call by its full name, as the script runtime binds it.
    template<class Function>
    Function* InternalCall(const char* name)
    {
        // Walks the tables in order and takes the first entry with the same name. The cast cannot
        // check the signature, so the Function given by the caller has to match the bound function
        // exactly.
        for (const InternalCallTable* table : GetInternalCallTables())
            for (const InternalCallEntry& entry : table->Entries())
                if (std::string(entry.name) == name)
                    return reinterpret_cast<Function*>(const_cast<void*>(entry.function));
        // ADD_FAILURE does not leave the function, so null is returned and callers have to test
        // the pointer before they call it.
        ADD_FAILURE() << name << " is not an internal call";
        return nullptr;
    }
}

TEST_F(AppControllerTest, ScriptsReadTheMainDisplaysSizeAndSurfacesAndZerosForAnUnknownOne)
{
    Launch(40.f, 64.f, 2.f);
    app->turn();
    // The first parameter is the native display pointer that a script holds; here it is the
    // address of a UIScreen.
    auto* systemExt = InternalCall<void(void*, int*, int*)>("NerraEngine.Display::GetSystemExtImpl");
    auto* renderingExt = InternalCall<void(void*, int*, int*)>("NerraEngine.Display::GetRenderingExtImpl");
    auto* buffers = InternalCall<void(void*, ScriptRecords::RenderBuffer*, ScriptRecords::RenderBuffer*)>(
        "NerraEngine.Display::GetRenderingBuffersImpl");
    auto* setResolution = InternalCall<void(void*, int, int)>("NerraEngine.Display::SetRenderingResolutionImpl");
    ASSERT_TRUE(systemExt && renderingExt && buffers && setResolution);

    UIScreen* screen = UIScreen::mainScreen();
    int w = 0, h = 0;
    systemExt(screen, &w, &h);
    EXPECT_EQ(w, 80);
    EXPECT_EQ(h, 128);
    // Cleared so that the second query cannot pass on values left over from the first.
    w = h = 0;
    renderingExt(screen, &w, &h);
    EXPECT_EQ(w, 80);
    EXPECT_EQ(h, 128);
    // The ids 11 and 12 are markers: the call must write the buffer pointers and leave the ids
    // alone.
    ScriptRecords::RenderBuffer color{11, nullptr}, depth{12, nullptr};
    buffers(screen, &color, &depth);
    EXPECT_EQ(color.bufferPtr, main().surface.nerraColorBuffer);
    EXPECT_EQ(depth.bufferPtr, main().surface.nerraDepthBuffer);
    EXPECT_NE(color.bufferPtr, nullptr);
    EXPECT_NE(depth.bufferPtr, nullptr);
    EXPECT_EQ(color.renderTextureInstanceId, 11);
    EXPECT_EQ(depth.renderTextureInstanceId, 12);

    // An address the display manager does not know: zeros, and nothing changes.
    int bogus = 0;
    // Starts from 7 to show that zeros are really written for an unknown display and that the
    // arguments are not just left untouched.
    w = h = 7;
    systemExt(&bogus, &w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    // Begins with a pointer that is not null, so the null expected below proves a write. One
    // record stands in for both colour and depth.
    ScriptRecords::RenderBuffer none{3, &bogus};
    buffers(&bogus, &none, &none);
    EXPECT_EQ(none.bufferPtr, nullptr);
    EXPECT_EQ(none.renderTextureInstanceId, 3);
    setResolution(&bogus, 8, 8);
    EXPECT_EQ(main().surface.targetW, 80u);

    // The main display's rendering resolution goes to the shell's request for the next frame.
    setResolution(screen, 40, 64);
    // 40x64 counts in pixels here, half of the native 80x128 in each direction, and it takes
    // effect with the next frame, which needs up to two turns.
    app->turn();
    app->turn();
    EXPECT_EQ(main().surface.targetW, 40u);
    EXPECT_EQ(main().surface.targetH, 64u);
}

#include "Classes/Nerra/DisplayManager.h"
#include "Classes/Nerra/ShellGlue.h"
#include "Classes/NerraAppController.h"
#include "Classes/NerraApplication.h"
#include "Classes/UI/NerraView.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Classes/Nerra/GlesHelper.h"
#include "Tests/Common/SettingsTestSupport.h"
#include "Tests/Common/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <GLES2/gl2.h>

#include <cstdlib>
#include <dlfcn.h>
#include <memory>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

using namespace Nerra;

namespace
{
    // The GL driver stays loaded until the process ends: it keeps blocks from a headless display
    // before this window, and once unloaded the leak check could no longer match them to the
    // driver's suppressions.
    const bool s_DriverPinned = [] {
        for (const char* library :
            { "libEGL_mesa.so.0", "libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so" })
            dlopen(library, RTLD_LAZY | RTLD_NODELETE);
        return true;
    }();

    // One X server for every window test of this process: the GL driver keeps state of the first server it
    // talked to, so each test reuses it. Skips the test when there is no Xvfb.
    NerraTest::VirtualDisplay* SharedDisplay()
    {
        static NerraTest::VirtualDisplay display;
        static const bool started = [] {
            const std::string xvfb = NerraTest::FindXvfb();
            return !xvfb.empty() && display.Start(xvfb, "320x480x24");
        }();
        if (!started)
            return nullptr;
        setenv("DISPLAY", display.Name().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        return &display;
    }

    // A windowed application of the size in points (scale 1) after its first turns; null when it did not
    // launch, with the reason.
    std::unique_ptr<NerraApplication> LaunchWindowed(float width, float height, std::string& error)
    {
        NerraApplicationOptions options;
        options.windowed = true;
        options.screenWidth = width;
        options.screenHeight = height;
        options.screenScale = 1.f;
        auto app = std::make_unique<NerraApplication>(std::make_unique<NerraAppController>(), options);
        if (!app->launch(error))
            return nullptr;
        for (int i = 0; i < 6; ++i)
            app->turn();
        return app;
    }

    // A frame that draws one white triangle with a slanted edge over black into the back buffer.
    void TriangleFrame()
    {
        GfxDeviceGLES& device = GetGfxDeviceGLES();
        device.BeginFrame();
        RenderSurfaceBase* colors[1] = {device.GetBackBufferColorSurface()};
        device.SetRenderTargets(1, colors, device.GetBackBufferDepthSurface(), 0, -1);
        const float black[4] = {0.f, 0.f, 0.f, 1.f};
        device.Clear(kGfxClearAll, black, 1.f, 0);
        static GLuint program = 0;
        if (program == 0)
        {
            const char* vertex = "attribute vec2 p; void main() { gl_Position = vec4(p, 0.0, 1.0); }";
            const char* fragment = "precision mediump float; void main() { gl_FragColor = vec4(1.0); }";
            program = glCreateProgram();
            for (const auto& [kind, text] : { std::pair{GL_VERTEX_SHADER, vertex}, {GL_FRAGMENT_SHADER, fragment} })
            {
                GLuint shader = glCreateShader(kind);
                glShaderSource(shader, 1, &text, nullptr);
                glCompileShader(shader);
                glAttachShader(program, shader);
                glDeleteShader(shader);
            }
            glBindAttribLocation(program, 0, "p");
            glLinkProgram(program);
        }
        const float corners[] = {-1.f, -1.f, 1.f, -1.f, -1.f, 0.7f};
        glUseProgram(program);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, corners);
        glEnableVertexAttribArray(0);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glDisableVertexAttribArray(0);
        glUseProgram(0);
        device.EndFrame();
        device.PresentFrame();
    }

    // The red channel of every pixel that reached the window, top row first.
    std::vector<int> WindowRed(const std::string& displayName, uintptr_t window, int w, int h)
    {
        std::vector<int> red;
        Display* display = XOpenDisplay(displayName.c_str());
        if (display == nullptr)
            return red;
        XImage* image = XGetImage(display, Window(window), 0, 0, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
        if (image != nullptr)
        {
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    red.push_back(int((XGetPixel(image, x, y) & image->red_mask) * 255 / image->red_mask));
            XDestroyImage(image);
        }
        XCloseDisplay(display);
        return red;
    }
}

TEST(Window, OpensAnSDLWindowAndPresentsFramesToIt)
{
    NerraTest::VirtualDisplay* display = SharedDisplay();
    if (display == nullptr && NerraTest::DisplayRequired())
        FAIL() << "no Xvfb could be started, and CI=true needs one";
    if (display == nullptr)
        GTEST_SKIP() << "no Xvfb could be started";

    NerraTest::ScopedPlayerSettings settings;
    settings->defaultScreenOrientation = 0;
    ScreenManagerIPhone::ResetPlatformState();
    SetDefaultClearColor(0.f, 0.5f, 1.f, 1.f);
    {
        std::string error;
        std::unique_ptr<NerraApplication> launched = LaunchWindowed(80.f, 120.f, error);
        ASSERT_NE(launched, nullptr) << error;
        NerraApplication& app = *launched;
        NerraAppController& controller = app.controller();
        ASSERT_NE(controller.window(), nullptr);
        EXPECT_NE(controller.window()->sdlWindow(), nullptr);
        EXPECT_NE(controller.window()->nativeWindow(), 0u);
        int w = 0, h = 0;
        SDL_GetWindowSize(static_cast<SDL_Window*>(controller.window()->sdlWindow()), &w, &h);
        EXPECT_EQ(w, 80);
        EXPECT_EQ(h, 120);
        CAEAGLLayer* layer = controller.mainDisplay()->surface.layer;
        EXPECT_TRUE(layer->presentsToWindow());
        EXPECT_GE(layer->presentCount(), 2);

        SDL_Event quit;
        SDL_zero(quit);
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
        app.turn();
        EXPECT_TRUE(app.isTerminated());
    }
    SetDefaultClearColor(0.f, 0.f, 0.f, 1.f);
}

// The quality level's four samples render into a multisample buffer that is resolved into the window: the
// triangle's slanted edge reaches the window with coverage shades between black and white.
TEST(Window, FourSamplesOfTheQualityLevelResolveIntoTheWindow)
{
    NerraTest::VirtualDisplay* display = SharedDisplay();
    if (display == nullptr && NerraTest::DisplayRequired())
        FAIL() << "no Xvfb could be started, and CI=true needs one";
    if (display == nullptr)
        GTEST_SKIP() << "no Xvfb could be started";

    NerraTest::ScopedPlayerSettings settings;
    settings->defaultScreenOrientation = 0;
    settings->targetGlesGraphics = -1;
    NerraTest::ScopedQualitySettings quality;
    quality->Reset();
    quality->GetQualitySettings()[size_t(quality->GetCurrentIndex())].antiAliasing = 4;
    ScreenManagerIPhone::ResetPlatformState();
    SetPlayerLoopFunction(&TriangleFrame);
    {
        std::string error;
        std::unique_ptr<NerraApplication> app = LaunchWindowed(64.f, 64.f, error);
        ASSERT_NE(app, nullptr) << error;
        NerraAppController& controller = app->controller();
        const NerraRenderingSurface& surface = controller.mainDisplay()->surface;
        ASSERT_TRUE(surface.layer->presentsToWindow());
        ASSERT_EQ(surface.context->API(), 3);
        EXPECT_EQ(surface.msaaSamples, 4);
        EXPECT_NE(surface.msaaFB, 0u);
        EXPECT_EQ(surface.nerraColorBuffer->samples, 4);

        const std::vector<int> red = WindowRed(display->Name(), controller.window()->nativeWindow(), 64, 64);
        ASSERT_EQ(red.size(), 64u * 64u);
        EXPECT_GE(red[63 * 64 + 2], 250) << "inside the triangle (bottom left)";
        EXPECT_LE(red[0 * 64 + 62], 5) << "outside it (top right)";
        int shades = 0;
        for (int value : red)
            shades += value > 20 && value < 235;
        EXPECT_GE(shades, 20) << "the slanted edge has coverage shades";
    }
    SetPlayerLoopFunction(nullptr);
}

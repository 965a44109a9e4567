#include "Classes/Nerra/DisplayManager.h"
#include "Classes/Nerra/ShellGlue.h"
#include "Classes/NerraAppController.h"
#include "Classes/NerraApplication.h"
#include "Classes/UI/NerraView.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Tests/Common/SettingsTestSupport.h"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <csignal>
#include <cstdlib>
#include <dlfcn.h>
#include <memory>
#include <string>
#include <sys/stat.h>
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

    std::string FindXvfb()
    {
        const char* path = std::getenv("PATH");
        std::string dirs = path ? path : "/usr/bin:/bin";
        size_t start = 0;
        while (start <= dirs.size())
        {
            const size_t end = dirs.find(':', start);
            const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
            const std::string candidate = (dir.empty() ? "." : dir) + "/Xvfb";
            if (access(candidate.c_str(), X_OK) == 0)
                return candidate;
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
        return std::string();
    }

    bool Exists(const std::string& path)
    {
        struct stat info;
        return stat(path.c_str(), &info) == 0;
    }

    // A private X server for the test, stopped when the test ends.
    class VirtualDisplay
    {
    public:
        bool Start(const std::string& program)
        {
            int number = 90 + static_cast<int>(getpid() % 400);
            while (Exists("/tmp/.X11-unix/X" + std::to_string(number)) || Exists("/tmp/.X" + std::to_string(number) + "-lock"))
                ++number;
            m_Name = ":" + std::to_string(number);
            m_Pid = fork();
            if (m_Pid == 0)
            {
                execl(program.c_str(), program.c_str(), m_Name.c_str(), "-screen", "0", "320x480x24", "-nolisten",
                      "tcp", static_cast<char*>(nullptr));
                _exit(127);
            }
            if (m_Pid < 0)
                return false;
            const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
            for (int i = 0; i < 400 && !Exists(socket); ++i)
            {
                int status = 0;
                if (waitpid(m_Pid, &status, WNOHANG) == m_Pid)
                {
                    m_Pid = -1;
                    return false;
                }
                usleep(25000);
            }
            return Exists(socket);
        }

        ~VirtualDisplay()
        {
            if (m_Pid > 0)
            {
                kill(m_Pid, SIGTERM);
                int status = 0;
                waitpid(m_Pid, &status, 0);
            }
        }

        const std::string& Name() const { return m_Name; }

    private:
        pid_t m_Pid = -1;
        std::string m_Name;
    };
}

TEST(Window, OpensAnSDLWindowAndPresentsFramesToIt)
{
    const std::string xvfb = FindXvfb();
    if (xvfb.empty())
        GTEST_SKIP() << "Xvfb is not installed";
    VirtualDisplay display;
    ASSERT_TRUE(display.Start(xvfb)) << "Xvfb did not start";
    setenv("DISPLAY", display.Name().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);

    NerraTest::ScopedPlayerSettings settings;
    settings->defaultScreenOrientation = 0;
    ScreenManagerIPhone::ResetPlatformState();
    SetDefaultClearColor(0.f, 0.5f, 1.f, 1.f);
    {
        NerraApplicationOptions options;
        options.windowed = true;
        options.screenWidth = 80.f;
        options.screenHeight = 120.f;
        options.screenScale = 1.f;
        NerraApplication app(std::make_unique<NerraAppController>(), options);
        std::string error;
        ASSERT_TRUE(app.launch(error)) << error;
        for (int i = 0; i < 6; ++i)
            app.turn();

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

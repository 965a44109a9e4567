#include "Classes/NerraApplication.h"

#include "Classes/NerraAppController.h"
#include "Classes/Nerra/NotificationCenter.h"
#include "Classes/Nerra/ShellGlue.h"
#include "Classes/RunLoop.h"
#include "Classes/UI/AlertLayer.h"
#include "Classes/UI/Keyboard.h"
#include "Classes/UI/NerraView.h"
#include "Classes/UI/SplashScreen.h"
#include "Runtime/Graphics/ScreenManager.h"

#include <SDL2/SDL.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>
#include <vector>

namespace Nerra
{
    namespace
    {
        std::atomic<bool> g_SignalledQuit{false};

        void OnQuitSignal(int) { g_SignalledQuit = true; }

        // The window's Return, Enter and Escape keys, as the engine numbers them, to an alert that shows.
        bool SendSDLKeyToAlerts(const SDL_Event& event)
        {
            const SDL_Keycode key = event.key.keysym.sym;
            const int code = key == SDLK_RETURN ? 13 : key == SDLK_KP_ENTER ? 271 : key == SDLK_ESCAPE ? 27 : 0;
            return code != 0 && SendKeyToAlerts(code, event.type == SDL_KEYDOWN);
        }
    }

    NerraApplication::NerraApplication(std::unique_ptr<NerraAppController> controller,
                                       const NerraApplicationOptions& options)
        : m_Controller(std::move(controller)), m_Options(options)
    {
    }

    NerraApplication::~NerraApplication()
    {
        m_Controller.reset();
        NSRunLoop::currentRunLoop().reset();
        UIScreen::resetScreens();
        delete m_MainScreen;
        ShutdownShellGraphics();
    }

    bool NerraApplication::launch(std::string& error)
    {
        if (!InitializeShellGraphics(m_Options.windowed, error))
            return false;
        m_MainScreen = new UIScreen(m_Options.screenWidth, m_Options.screenHeight, m_Options.screenScale,
                                    m_Options.windowed);
        UIScreen::resetScreens();
        UIScreen::setMainScreen(m_MainScreen);
        SetMainBundlePath(m_Options.bundlePath);
        m_Controller->applicationDidFinishLaunchingWithOptions(NerraLaunchOptions());
        ApplyBundleOrientations();
        PostApplicationNotification(UIApplicationDidFinishLaunchingNotification);
        m_Launched = true;
        setActive(true);
        return true;
    }

    void NerraApplication::ApplyBundleOrientations()
    {
        // The build writes the player settings' orientations into the bundle's Info.plist: the one the game
        // starts in, or with auto rotation those it may turn to.
        const int requested = ShellGetRequestedOrientation();
        std::vector<std::string> names;
        for (int orientation = 1; orientation <= 4; ++orientation)
        {
            const bool listed = requested >= 1 && requested <= 4
                ? orientation == requested
                : requested == kAutoRotation && ShellIsOrientationEnabled(ScreenManagerOrientationMaskBit(orientation));
            if (listed)
                names.push_back(InterfaceOrientationName(orientation));
        }
        if (!names.empty())
            SetSupportedInterfaceOrientations(names);
    }

    void NerraApplication::setActive(bool active)
    {
        if (!m_Launched || m_Terminated || active == m_Active)
            return;
        m_Active = active;
        if (active)
        {
            m_Controller->applicationDidBecomeActive();
            PostApplicationNotification(UIApplicationDidBecomeActiveNotification);
        }
        else
        {
            m_Controller->applicationWillResignActive();
            PostApplicationNotification(UIApplicationWillResignActiveNotification);
        }
    }

    void NerraApplication::terminate()
    {
        if (m_Terminated)
            return;
        m_Terminated = true;
        if (m_Launched)
        {
            m_Controller->applicationWillTerminate();
            PostApplicationNotification(UIApplicationWillTerminateNotification);
        }
    }

    void NerraApplication::PostApplicationNotification(const char* name)
    {
        NotificationCenter::defaultCenter().post(name, this);
    }

    void NerraApplication::PollWindowEvents()
    {
        if (!IsShellWindowed())
            return;
        SDL_Event event;
        while (SDL_PollEvent(&event))
        {
            if (DispatchSDLTouchEvent(&event, m_Controller->nerraView()))
                continue;
            if ((event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) && SendSDLKeyToAlerts(event))
                continue;
            if (event.type == SDL_TEXTINPUT || event.type == SDL_KEYDOWN)
                HandleSDLKeyboardEvent(&event);
            if (event.type == SDL_QUIT)
                terminate();
            else if (event.type == SDL_WINDOWEVENT)
            {
                if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                    setActive(true);
                else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                    setActive(false);
                else if (event.window.event == SDL_WINDOWEVENT_CLOSE)
                    terminate();
            }
        }
    }

    void NerraApplication::turn()
    {
        if (m_Terminated)
            return;
        if (g_SignalledQuit.exchange(false))
        {
            terminate();
            return;
        }
        PollWindowEvents();
        if (m_Terminated)
            return;
        if (m_Options.beforeFrame)
        {
            const CADisplayLink* link = m_Controller->nerraDisplayLink();
            const int next = (link ? link->fireCount() : 0) + 1;
            if (next != m_LastFrameAnnounced)
            {
                m_LastFrameAnnounced = next;
                m_Options.beforeFrame(next);
            }
            // The hook may have ended the run: no frame after the clean-up.
            if (m_Terminated)
                return;
        }
        NSRunLoop::currentRunLoop().runOnce();
    }

    int NerraApplication::run(int frames)
    {
        using clock = std::chrono::steady_clock;
        const auto refresh = std::chrono::microseconds(16667);
        auto next = clock::now();
        while (!m_Terminated)
        {
            turn();
            CADisplayLink* link = m_Controller->nerraDisplayLink();
            if (frames > 0 && link && link->fireCount() >= frames)
                terminate();
            if (!m_Options.paced)
                continue;
            next += refresh;
            std::this_thread::sleep_until(next);
            if (clock::now() > next + refresh * 4)
                next = clock::now();
        }
        return 0;
    }

    void NerraApplication::InstallSignalHandlers()
    {
        std::signal(SIGINT, OnQuitSignal);
        std::signal(SIGTERM, OnQuitSignal);
    }
}

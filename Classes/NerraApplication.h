#pragma once
// The application around the app controller: the main screen, the graphics platform (headless EGL, or a
// window with SDL2), the life-cycle events of the OS (focus, quit, signals) and the main run loop.

#include <functional>
#include <memory>
#include <string>

namespace Nerra
{
    class NerraAppController;
    class UIScreen;

    struct NerraApplicationOptions
    {
        bool windowed = false;        // a real window (--window); headless otherwise
        float screenWidth = 320.f;    // main screen bounds in points
        float screenHeight = 568.f;
        float screenScale = 2.f;
        std::string bundlePath;       // the folder of launch images and Data/
        // Called once before each frame of the display link with that frame's number, from 1; a terminate()
        // from it ends the run before that frame.
        std::function<void(int frame)> beforeFrame;
        // Turns held to the screen's refresh; off, each turn follows the last at once (a headless run on a
        // stepped player clock, where nothing follows real time).
        bool paced = true;
    };

    class NerraApplication
    {
    public:
        // Owns the controller; it goes before the main screen and the graphics platform close.
        NerraApplication(std::unique_ptr<NerraAppController> controller, const NerraApplicationOptions& options);
        ~NerraApplication();
        NerraApplication(const NerraApplication&) = delete;
        NerraApplication& operator=(const NerraApplication&) = delete;

        // Opens the graphics platform and the main screen, then finishes launching and becomes active.
        bool launch(std::string& error);
        // One turn of the main run loop: OS events, then scheduled calls and one screen refresh.
        void turn();
        // Turns at the screen's refresh rate (unpaced: as fast as they run) until terminated, or until the
        // display link fired frames times (0: no limit); then terminates. Answers the exit status.
        int run(int frames);

        // The OS's events.
        void setActive(bool active);   // focus gained or lost
        void terminate();              // a quit event or a signal
        bool isActive() const { return m_Active; }
        bool isTerminated() const { return m_Terminated; }
        UIScreen* mainScreen() const { return m_MainScreen; }
        NerraAppController& controller() const { return *m_Controller; }

        // SIGINT and SIGTERM end the run loop at its next turn.
        static void InstallSignalHandlers();

    private:
        void PollWindowEvents();
        // Once launched: the bundle's supported orientations from the player settings.
        void ApplyBundleOrientations();
        // The application's own notifications, posted after the delegate handled the event.
        void PostApplicationNotification(const char* name);

        std::unique_ptr<NerraAppController> m_Controller;
        NerraApplicationOptions m_Options;
        UIScreen* m_MainScreen = nullptr;
        bool m_Launched = false;
        bool m_Active = false;
        bool m_Terminated = false;
        int m_LastFrameAnnounced = 0;
    };
}

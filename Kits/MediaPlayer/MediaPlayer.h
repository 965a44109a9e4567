#pragma once
// Local stand-in for the system movie player. There is no movie decoder here: unless a test gives the
// player one, a movie ends as soon as it starts playing.

#include <functional>
#include <memory>
#include <string>

namespace Kit
{
    class UIViewController;

    class MPMoviePlayerController
    {
    public:
        explicit MPMoviePlayerController(std::string url) : m_URL(std::move(url)) {}
        const std::string& contentURL() const { return m_URL; }

        float backgroundColor[4] = {0, 0, 0, 1};
        int controlStyle = 1;
        int scalingMode = 1;

        // Observers of MPMoviePlayerPlaybackDidFinishNotification, MPMoviePlayerDidExitFullscreenNotification
        // and the audio route change.
        std::function<void()> onPlaybackDidFinish;
        std::function<void()> onDidExitFullscreen;
        std::function<void()> onAudioRouteChange;

        void play();
        void pause();
        void stop();
        bool isPlaying() const { return m_Playing; }
        int playCount = 0, pauseCount = 0, stopCount = 0;

        // What a decoder would report: the end of the movie, an exit from full screen, a route change.
        void reachEnd();
        void exitFullscreen();
        void changeAudioRoute();

    private:
        std::string m_URL;
        bool m_Playing = false;
    };

    class MPMoviePlayerViewController
    {
    public:
        explicit MPMoviePlayerViewController(const std::string& url) : m_Player(std::make_unique<MPMoviePlayerController>(url)) {}
        virtual ~MPMoviePlayerViewController() = default;
        MPMoviePlayerController* moviePlayer() { return m_Player.get(); }
        virtual void viewDidDisappear() {}

    private:
        std::unique_ptr<MPMoviePlayerController> m_Player;
    };

    // Presents the controller over the root controller and starts its movie; dismissing tells the top
    // controller that its view disappeared.
    void presentMoviePlayerViewControllerAnimated(UIViewController& root, MPMoviePlayerViewController* controller);
    void dismissMoviePlayerViewControllerAnimated(UIViewController& root);

    struct MediaPlayerSettings
    {
        bool controllersCanBeCreated = true;
        bool decoderAvailable = false;
        MPMoviePlayerController* lastPlayer = nullptr;   // the player of the controller created last
    };
    MediaPlayerSettings& GetMediaPlayerSettings();
}

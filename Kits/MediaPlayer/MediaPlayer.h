#pragma once
// Local stand-in for the system movie player, over the media kit's decoder: the movie's clock and sound
// run in an AVPlayer, its pictures come from an AVAssetReader, and whoever draws the view asks for the
// picture of the clock's time. A movie that cannot be opened or decoded ends at once with the reason.

#include "Kits/AVFoundation/AVFoundation.h"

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
        ~MPMoviePlayerController();
        const std::string& contentURL() const { return m_URL; }

        float backgroundColor[4] = {0, 0, 0, 1};
        int controlStyle = 1;   // 0 none, 1 embedded, 2 full screen
        int scalingMode = 1;    // 0 none, 1 aspect fit, 2 aspect fill, 3 fill

        // Observers of MPMoviePlayerPlaybackDidFinishNotification, MPMoviePlayerDidExitFullscreenNotification
        // and the audio route change.
        std::function<void()> onPlaybackDidFinish;
        std::function<void()> onDidExitFullscreen;
        std::function<void()> onAudioRouteChange;

        // The first play opens the movie; one that cannot be played finishes inside the call.
        void play();
        void pause();
        void stop();
        bool isPlaying() const { return m_Playing; }
        int playCount = 0, pauseCount = 0, stopCount = 0;
        // Why the movie finished early (empty when it played to its end or was ended).
        const std::string& playbackError() const { return m_Error; }

        // The picture of the clock's time (null before the first); valid until the next call. Render thread.
        const VideoFrame* currentFrame();
        double currentPlaybackTime() const;
        void setCurrentPlaybackTime(double seconds);
        double duration() const;

        // The end of the movie (the player's end notification), an exit from full screen, a route change.
        void reachEnd();
        void exitFullscreen();
        void changeAudioRoute();

    private:
        bool open();

        std::string m_URL;
        bool m_Playing = false, m_Opened = false;
        std::string m_Error;
        AVURLAssetRef m_Asset;
        std::unique_ptr<AVPlayer> m_Player;
        std::unique_ptr<AVAssetReader> m_Reader;
        VideoFrame m_Shown, m_Next;
        bool m_HasNext = false;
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
        MPMoviePlayerController* lastPlayer = nullptr;   // the player of the controller created last
    };
    MediaPlayerSettings& GetMediaPlayerSettings();
}

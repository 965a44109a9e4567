#include "Kits/MediaPlayer/MediaPlayer.h"

#include "Kits/UIKit/UIKit.h"

namespace Kit
{
    MediaPlayerSettings& GetMediaPlayerSettings()
    {
        static MediaPlayerSettings settings;
        return settings;
    }

    void MPMoviePlayerController::play()
    {
        ++playCount;
        m_Playing = true;
        if (!GetMediaPlayerSettings().decoderAvailable)
            reachEnd();
    }

    void MPMoviePlayerController::pause()
    {
        ++pauseCount;
        m_Playing = false;
    }

    void MPMoviePlayerController::stop()
    {
        ++stopCount;
        m_Playing = false;
    }

    void MPMoviePlayerController::reachEnd()
    {
        m_Playing = false;
        if (onPlaybackDidFinish)
            onPlaybackDidFinish();
    }

    void MPMoviePlayerController::exitFullscreen()
    {
        if (onDidExitFullscreen)
            onDidExitFullscreen();
    }

    void MPMoviePlayerController::changeAudioRoute()
    {
        m_Playing = false;
        if (onAudioRouteChange)
            onAudioRouteChange();
    }

    void presentMoviePlayerViewControllerAnimated(UIViewController& root, MPMoviePlayerViewController* controller)
    {
        root.present(controller);
        if (controller->moviePlayer())
            controller->moviePlayer()->play();
    }

    void dismissMoviePlayerViewControllerAnimated(UIViewController& root)
    {
        if (root.presented.empty())
            return;
        auto* top = static_cast<MPMoviePlayerViewController*>(root.presented.back());
        root.dismiss();
        top->viewDidDisappear();
    }
}

/*
 * Plays one movie file by running an AVPlayer for clock and sound beside an AVAssetReader for
 * pictures. The first play() builds both through open(); the drawing side then calls
 * currentFrame(), which reads pictures forward until it has caught up with the player's clock.
 * Every seek must move player and reader together and drop the picture read ahead, or the two
 * drift apart. Endings, failed opens included, go through reachEnd() to the observer.
 */
#include "Kits/MediaPlayer/MediaPlayer.h"

#include "Kits/UIKit/UIKit.h"

#include <algorithm>

namespace Kit
{
    MediaPlayerSettings& GetMediaPlayerSettings()
    {
        static MediaPlayerSettings settings;
        return settings;
    }

    MPMoviePlayerController::~MPMoviePlayerController() = default;

    // Tries only once: m_Opened is set before any work, so later calls just repeat the first
    // result, told by whether m_Player exists. A failed movie stays failed for the life of the
    // controller.
    bool MPMoviePlayerController::open()
    {
        if (m_Opened)
            return m_Player != nullptr;
        m_Opened = true;
        std::string error;
        m_Asset = AVURLAsset::URLAssetWithURL(m_URL, error);
        if (m_Asset && !m_Asset->isFileURL())
            error = "only movie files play full screen: " + m_URL;
        else if (m_Asset && !m_Asset->hasVideoTrack)
            error = "the movie has no video track";
        else if (m_Asset)
            m_Reader = AVAssetReader::Create(m_Asset, error);
        // Covers each failure above, since none of them leaves a reader, and also a reader that
        // refuses to start. A refusal brings no text of its own, hence the general message.
        if (!m_Reader || !m_Reader->startReading())
        {
            m_Error = error.empty() ? "the movie cannot be read" : error;
            m_Reader.reset();
            return false;
        }
        auto item = std::make_shared<AVPlayerItem>();
        item->asset = m_Asset;
        item->status = 1;
        m_Player = std::make_unique<AVPlayer>(item);
        // The callback holds a bare this, which works because the controller owns the player.
        m_Player->onDidPlayToEndTime = [this] { reachEnd(); };
        return true;
    }

    void MPMoviePlayerController::play()
    {
        ++playCount;
        if (!open())
        {
            reachEnd();
            return;
        }
        m_Playing = true;
        m_Player->play();
    }

    void MPMoviePlayerController::pause()
    {
        ++pauseCount;
        m_Playing = false;
        if (m_Player)
            m_Player->pause();
    }

    // Rewinds both sources to 0/1 second but keeps m_Player and m_Reader, so a later play() starts
    // from the beginning without opening again.
    void MPMoviePlayerController::stop()
    {
        ++stopCount;
        m_Playing = false;
        if (m_Player)
        {
            m_Player->pause();
            m_Player->seekToTime({0, 1});
        }
        if (m_Reader)
            m_Reader->seek({0, 1});
        m_HasNext = false;
    }

    double MPMoviePlayerController::currentPlaybackTime() const
    {
        return m_Player ? m_Player->currentTime().seconds() : 0;
    }

    void MPMoviePlayerController::setCurrentPlaybackTime(double seconds)
    {
        // Negative times clamp to the start. The time is held in 600ths of a second, so 1.5
        // becomes 900/600.
        const CMTime time = CMTimeMakeWithSeconds(std::max(seconds, 0.0), 600);
        if (m_Player)
            m_Player->seekToTime(time);
        if (m_Reader)
            m_Reader->seek(time);
        m_HasNext = false;
        // An empty m_Shown makes currentFrame() take the first picture read after the seek, even
        // if its time lies ahead of the clock.
        m_Shown = VideoFrame();
    }

    double MPMoviePlayerController::duration() const
    {
        return m_Asset && m_Asset->duration.valid ? m_Asset->duration.seconds() : 0;
    }

    const VideoFrame* MPMoviePlayerController::currentFrame()
    {
        if (!m_Reader)
            return m_Shown.bgra.empty() ? nullptr : &m_Shown;
        const CMTime now = m_Player ? m_Player->currentTime() : CMTime{0, 1};
        // The last picture whose time has come: one read ahead waits for its time.
        for (;;)
        {
            if (!m_HasNext)
            {
                const VideoFrame* next = m_Reader->copyNextSampleBuffer();
                if (!next)
                    break;
                m_Next = *next;
                m_HasNext = true;
            }
            // With pictures at 0, 0.04 and 0.08 s and the clock at 0.05, the loop shows 0,
            // replaces it with 0.04 and keeps 0.08 in m_Next for a later call.
            if (now < m_Next.presentationTime && !m_Shown.bgra.empty())
                break;
            std::swap(m_Shown, m_Next);
            m_HasNext = false;
        }
        const std::string failure = m_Reader->takeError();
        if (!failure.empty() && m_Error.empty())
            m_Error = failure;
        return m_Shown.bgra.empty() ? nullptr : &m_Shown;
    }

    void MPMoviePlayerController::reachEnd()
    {
        // Cleared before the callback, so the observer sees isPlaying() as false and may call
        // play() again from inside it.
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
        // Taken before dismiss() changes the stack. The cast is unchecked: the top controller must
        // be a movie controller.
        auto* top = static_cast<MPMoviePlayerViewController*>(root.presented.back());
        root.dismiss();
        top->viewDidDisappear();
    }
}

/*
 * Plays a video from a URL, either through a view or as a texture that the caller polls for the
 * current frame. Loading is asynchronous: once the asset's values arrive, the item and player are
 * set up, and the delegate is told when both the asset and the item are ready; play is refused
 * until then. In texture mode a separate reader decodes the pictures, and each poll moves it up to
 * the player's clock. Reader, sampling state and frame timestamps depend on one another, so
 * starting, seeking and unloading have to handle them together.
 */
#include "Classes/Services/VideoPlayer.h"

#include "Classes/Services/FullScreenMovie.h"
#include "Runtime/Utilities/Log.h"

namespace Nerra
{
    namespace
    {
        // Not tied to one player, so a route change reaches any player that is polled for its
        // texture.
        bool g_AudioRouteChanged = false;
        const Kit::CMTime kZero{0, 1};
    }

    VideoPlayer::VideoPlayer() { m_Duration = m_CurTime = m_CurFrameTimestamp = m_LastFrameTimestamp = kZero; }

    // The flag goes down before the cleanup, so a load completion that arrives later returns
    // without touching the destroyed object.
    VideoPlayer::~VideoPlayer()
    {
        *m_Alive = false;
        cleanupCVTextureCache();
        cleanupAssetReader();
        cleanupPlayer();
    }

    bool VideoPlayer::CanPlayToTexture(const std::string& url) { return url.rfind("file://", 0) == 0; }

    void VideoPlayer::reportErrorWithString(const std::string& text, const char* category)
    {
        PrintConsole("[%s]Error: %s\n", category, text.c_str());
    }

    // True means only that loading has begun. Later failures are logged, and the delegate's
    // onPlayerReady then does not come from this load.
    bool VideoPlayer::loadVideo(const std::string& url)
    {
        std::string error;
        Kit::AVURLAssetRef asset = Kit::AVURLAsset::URLAssetWithURL(url, error);
        if (!asset)
        {
            reportErrorWithString(error, "prepareAsset");
            return false;
        }
        // The keys load asynchronously; their completion reaches the main thread on a later turn.
        std::weak_ptr<bool> alive = m_Alive;
        // The bare this pointer is usable only behind the check of alive; asset is captured by
        // value so that it still exists when the completion runs.
        asset->loadValuesAsynchronously([this, alive, asset](const std::string& failure) {
            auto live = alive.lock();
            if (!live || !*live)
                return;
            if (!failure.empty())
                reportErrorWithString(failure, "prepareAsset");
            else
                prepareAsset(asset);
        });
        return true;
    }

    void VideoPlayer::prepareAsset(const Kit::AVURLAssetRef& asset)
    {
        if (!asset->playable)
        {
            reportErrorWithString("Item cannot be played", "prepareAsset");
            return;
        }
        m_PlayerItem = std::make_shared<Kit::AVPlayerItem>();
        m_PlayerItem->asset = asset;
        // observeValue takes status 1 as ready and 2 as failed. Asset and status must both be set
        // before the call below, which reads them.
        m_PlayerItem->status = 1;
        observeValue(1);
        // The player is made once and reused by later loads. A new player already has this item
        // and ends in the seek to zero; an existing one has its item replaced.
        if (!m_Player)
        {
            ConnectMovieSoundToEngine();
            m_Player = std::make_shared<Kit::AVPlayer>(m_PlayerItem);
            m_Player->allowsExternalPlayback = false;
            m_Player->onDidPlayToEndTime = [this] { playerItemDidReachEnd(); };
            // Comes after m_Player is assigned, since context 2 looks at its current item. On a
            // first load the delegate is called from inside this line.
            observeValue(2);
        }
        if (m_Player->currentItem() != m_PlayerItem)
        {
            m_Player->replaceCurrentItemWithPlayerItem(m_PlayerItem);
            observeValue(2);
        }
        else
            m_Player->seekToTime(kZero);
    }

    // Context 1 reports the item's status, context 2 the player's current item.
    void VideoPlayer::observeValue(int context)
    {
        if (context == 2)
        {
            if (m_Player && m_Player->currentItem())
                m_ItemReady = true;
        }
        else if (context == 1 && m_PlayerItem)
        {
            if (m_PlayerItem->status == 2)
                reportErrorWithString("The item failed", "prepareAsset");
            else if (m_PlayerItem->status == 1)
            {
                const Kit::AVURLAsset& asset = *m_PlayerItem->asset;
                if (asset.hasVideoTrack)
                    m_VideoSize = {asset.naturalWidth, asset.naturalHeight};
                m_Duration = asset.duration;
                m_AssetReady = true;
            }
        }
        else
            return;
        // The two conditions may be met in either order. m_PlayerReady limits the announcement to
        // one until unloadPlayer clears it.
        if (m_ItemReady && m_AssetReady && !m_PlayerReady)
        {
            m_PlayerReady = true;
            if (delegate)
                delegate->onPlayerReady();
        }
    }

    // With a view, the view shows the picture and no reader is made. Without one, a reader that
    // cannot be made is only logged: the player still starts, and curFrameTexture answers 0.
    bool VideoPlayer::play(VideoPlayerView* view)
    {
        if (!m_PlayerReady)
            return false;
        if (view)
            view->player = m_Player;
        else
            prepareReader();
        m_CurFrameTimestamp = m_LastFrameTimestamp = kZero;
        m_Player->play();
        return true;
    }

    void VideoPlayer::prepareReader()
    {
        if (!m_PlayerReady)
            return;
        cleanupAssetReader();
        const Kit::AVURLAssetRef& asset = m_PlayerItem->asset;
        if (!asset->isFileURL())
        {
            reportErrorWithString("non-file url. no video to texture.", "prepareReader");
            return;
        }
        if (!asset->hasVideoTrack)
        {
            reportErrorWithString("canAddOutput returned false", "prepareReader");
            return;
        }
        std::string error;
        std::unique_ptr<Kit::AVAssetReader> reader = Kit::AVAssetReader::Create(asset, error);
        if (!reader)
        {
            reportErrorWithString(error, "prepareReader");
            return;
        }
        if (!reader->startReading())
        {
            reportErrorWithString("The reader could not start", "prepareReader");
            return;
        }
        // Stored only after reading has started, so a failure above leaves m_Reader null, the old
        // one having been cancelled already.
        m_Reader = std::move(reader);
        // Releases the sampling of an earlier play, so that each init is matched by a release.
        cleanupCVTextureCache();
        CMVideoSamplingInit(&m_VideoSampling);
        m_HasSampling = true;
    }

    // m_PlayerReady is set only while a player exists, so m_Player needs no test of its own here.
    bool VideoPlayer::isPlaying() const { return m_PlayerReady && m_Player->rate() != 0; }

    void VideoPlayer::pause()
    {
        if (m_PlayerReady && m_Player->rate() != 0)
            m_Player->pause();
    }

    void VideoPlayer::resume()
    {
        if (m_PlayerReady && m_Player->rate() == 0)
            m_Player->play();
    }

    void VideoPlayer::seekToTimestamp(Kit::CMTime time)
    {
        if (m_Player)
            m_Player->seekToTime(time);
        // The reader reads on from the frame at that time, backwards too.
        if (m_Reader)
            m_Reader->seek(time);
        // Both stamps must follow the seek. After going from 10 s back to 2 s, old stamps would
        // keep the polling from reading any frame until the clock passed 10 s again.
        m_CurFrameTimestamp = m_LastFrameTimestamp = time;
    }

    uint32_t VideoPlayer::curFrameTexture()
    {
        if (!m_Reader)
            return 0;
        const uint32_t current = m_HasSampling ? CMVideoSamplingCurrentTexture(&m_VideoSampling) : 0;
        const Kit::CMTime time = m_Player ? m_Player->currentTime() : kZero;
        if (g_AudioRouteChanged && m_Player && m_Player->rate() == 0)
            m_Player->setRate(1);
        // An unchanged clock needs no new frame, so repeated polls at the same time return the
        // same texture. Status 1 means the reader is still reading.
        if (time == m_CurTime || m_Reader->status != 1)
            return current;
        m_CurTime = time;
        // Reads on until a frame lies after the clock, skipping those in between. With frames
        // every 0.04 s and the clock at 0.10, it reads 0, 0.04 and 0.08 and stops at 0.12; a poll
        // at 0.11 then reads nothing.
        while (m_Reader->status == 1 && !(m_CurTime < m_CurFrameTimestamp))
        {
            m_SampleBuffer = m_Reader->copyNextSampleBuffer();
            // Fetched before the null check, because a missing buffer can mean a failure or just
            // the end of the stream, and only the failure is logged.
            const std::string failure = m_Reader->takeError();
            if (!failure.empty())
                reportErrorWithString(failure, "prepareReader");
            if (!m_SampleBuffer)
            {
                cleanupCVTextureCache();
                return 0;
            }
            m_CurFrameTimestamp = m_SampleBuffer->presentationTime;
        }
        // Uploads a frame once: when the loop read nothing new, the two stamps are equal and the
        // current texture is returned.
        if (m_LastFrameTimestamp < m_CurFrameTimestamp)
        {
            m_LastFrameTimestamp = m_CurFrameTimestamp;
            if (!m_HasSampling)
            {
                // Sought back after the end released the textures.
                CMVideoSamplingInit(&m_VideoSampling);
                m_HasSampling = true;
            }
            // The frame's own size: a stream may change its picture size on the way.
            return CMVideoSamplingSampleFrame(&m_VideoSampling, m_SampleBuffer->bgra.data(), m_SampleBuffer->width,
                                              m_SampleBuffer->height);
        }
        return current;
    }

    bool VideoPlayer::setAudioVolume(float volume)
    {
        if (!m_PlayerReady)
            return false;
        // Cleared first so that repeated calls leave one entry per audio track instead of piling
        // up.
        m_PlayerItem->audioMix.clear();
        for (int track : m_PlayerItem->asset->audioTrackIDs)
            m_PlayerItem->audioMix.emplace_back(track, volume);
        m_Player->setVolume(volume);
        return true;
    }

    void VideoPlayer::playerItemDidReachEnd()
    {
        if (delegate)
            delegate->onPlayerDidFinishPlayingVideo();
    }

    void VideoPlayer::audioRouteChanged() { g_AudioRouteChanged = true; }

    void VideoPlayer::cleanupCVTextureCache()
    {
        m_SampleBuffer = nullptr;
        // The flag makes a repeated call harmless: the textures are released once per init.
        if (m_HasSampling)
        {
            CMVideoSamplingRelease(&m_VideoSampling);
            m_HasSampling = false;
        }
    }

    void VideoPlayer::cleanupAssetReader()
    {
        if (m_Reader)
            m_Reader->cancelReading();
        m_Reader.reset();
    }

    void VideoPlayer::cleanupPlayer()
    {
        if (m_Player)
        {
            // play may have handed this player to a view as well, so it is stopped explicitly and
            // not just let go.
            m_Player->pause();
            m_Player.reset();
        }
        m_PlayerItem.reset();
    }

    void VideoPlayer::unloadPlayer()
    {
        cleanupCVTextureCache();
        cleanupAssetReader();
        cleanupPlayer();
        m_VideoSize = {};
        m_Duration = m_CurTime = m_CurFrameTimestamp = m_LastFrameTimestamp = kZero;
        // Clearing all three flags lets the next load announce readiness again and makes play
        // refuse until then.
        m_PlayerReady = m_AssetReady = m_ItemReady = false;
    }
}

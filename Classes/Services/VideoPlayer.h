/*
 * Plays a video from a URL through one private play call, where a view selects playback on screen
 * and null selects GL textures. An AVPlayer serves the playback and an asset reader supplies
 * sample frames, with separate flags for the asset, the item and the player as a whole. Callers
 * poll readyToPlay or listen through the delegate, and seeks of each kind end in seekToTimestamp.
 */
#pragma once
// Video playback into a view or into GL textures the engine can draw.

#include "Classes/Nerra/CMVideoSampling.h"
#include "Kits/AVFoundation/AVFoundation.h"
#include "Kits/UIKit/UIKit.h"

#include <memory>
#include <string>

namespace Nerra
{
    class VideoPlayerDelegate
    {
    public:
        virtual ~VideoPlayerDelegate() = default;
        virtual void onPlayerReady() = 0;
        virtual void onPlayerDidFinishPlayingVideo() = 0;
    };

    class VideoPlayerView : public Kit::UIView
    {
    public:
        // Drops just the view's own reference; the player lives on while another shared pointer
        // holds it.
        ~VideoPlayerView() override { player = nullptr; }
        std::shared_ptr<Kit::AVPlayer> player;
    };

    class VideoPlayer
    {
    public:
        VideoPlayer();
        ~VideoPlayer();
        VideoPlayer(const VideoPlayer&) = delete;
        VideoPlayer& operator=(const VideoPlayer&) = delete;

        // Not owned: whoever sets it keeps the object alive, or clears the pointer first.
        VideoPlayerDelegate* delegate = nullptr;

        static bool CanPlayToTexture(const std::string& url);
        bool loadVideo(const std::string& url);
        // A null view here is the same request as playToTexture.
        bool playToView(VideoPlayerView* view) { return play(view); }
        bool playToTexture() { return play(nullptr); }
        bool isPlaying() const;
        void pause();
        void resume();
        void rewind() { seekToTimestamp(Kit::CMTime{0, 1}); }
        void seekTo(float seconds) { seekToTimestamp(Kit::CMTimeMakeWithSeconds(seconds, 1)); }
        void seekToTimestamp(Kit::CMTime time);
        uint32_t curFrameTexture();
        bool setAudioVolume(float volume);
        bool readyToPlay() const { return m_PlayerReady; }
        Kit::CGSize videoSize() const { return m_VideoSize; }
        Kit::CMTime duration() const { return m_Duration; }
        // Gives 0 while the duration is not valid, so 0 does not prove an empty video.
        float durationSeconds() const { return m_Duration.valid ? float(m_Duration.seconds()) : 0.f; }
        void unloadPlayer();

        // Notifications and observations.
        void playerItemDidReachEnd();
        static void audioRouteChanged();
        void observeValue(int context);

        // What the player holds, for tests and drawing.
        Kit::AVPlayer* player() const { return m_Player.get(); }
        Kit::AVAssetReader* reader() const { return m_Reader.get(); }

    private:
        bool play(VideoPlayerView* view);
        void prepareAsset(const Kit::AVURLAssetRef& asset);
        void prepareReader();
        void cleanupCVTextureCache();
        void cleanupAssetReader();
        void cleanupPlayer();
        static void reportErrorWithString(const std::string& text, const char* category);

        std::shared_ptr<Kit::AVPlayerItem> m_PlayerItem;
        std::shared_ptr<Kit::AVPlayer> m_Player;
        std::unique_ptr<Kit::AVAssetReader> m_Reader;
        // A plain pointer, so destroying this member does not release the frame.
        const Kit::VideoFrame* m_SampleBuffer = nullptr;
        CMVideoSampling m_VideoSampling{};
        bool m_HasSampling = false;
        Kit::CMTime m_Duration, m_CurTime, m_CurFrameTimestamp, m_LastFrameTimestamp;
        Kit::CGSize m_VideoSize;
        bool m_PlayerReady = false, m_AssetReady = false, m_ItemReady = false;
        // Shared, so a copy of the pointer stays readable after the player itself is gone.
        std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true);
    };
}

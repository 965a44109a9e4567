#pragma once
// Local stand-in for the media framework the video player uses, over FFmpeg (MediaDecoder): assets opened
// from files, a player whose clock runs while it plays and whose sound goes to the sound kit's output, and a
// reader that decodes the first video track into BGRA frames ahead of its caller.

#include "Kits/AVFoundation/MediaDecoder.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace FMOD
{
    class System;
}

namespace Kit
{
    struct CMTime
    {
        int64_t value = 0;
        int32_t timescale = 1;
        bool valid = true;
        double seconds() const { return timescale ? double(value) / timescale : 0; }
        bool operator==(const CMTime& o) const { return value * int64_t(o.timescale) == o.value * int64_t(timescale); }
        bool operator<(const CMTime& o) const { return value * int64_t(o.timescale) < o.value * int64_t(timescale); }
    };
    inline CMTime CMTimeMakeWithSeconds(double seconds, int32_t timescale)
    {
        return {int64_t(std::llround(seconds * timescale)), timescale, true};
    }

    struct VideoFrame
    {
        CMTime presentationTime;
        int width = 0, height = 0;
        std::vector<uint8_t> bgra;   // width x height x 4 (and maybe some padding)
    };

    struct AVURLAsset;
    typedef std::shared_ptr<AVURLAsset> AVURLAssetRef;

    // The media at a URL: a file is opened and its headers read at once; any other URL is only remembered
    // (loading its keys asks the network, off the calling thread).
    struct AVURLAsset : std::enable_shared_from_this<AVURLAsset>
    {
        // Null, with the reason, for a file that is missing, unreadable or not media.
        static AVURLAssetRef URLAssetWithURL(const std::string& url, std::string& error);
        // Loads "tracks" and "playable" on a thread of its own; the completion runs on the main queue with
        // the failure's text (empty when the keys loaded).
        void loadValuesAsynchronously(std::function<void(const std::string& error)> completion);

        std::string url;
        bool isFileURL() const { return url.rfind("file://", 0) == 0; }
        std::string path() const;   // the file of a file URL, or the URL as FFmpeg takes it
        bool playable = false;
        bool hasVideoTrack = false;
        float naturalWidth = 0, naturalHeight = 0;
        CMTime duration{0, 1, false};
        std::vector<int> audioTrackIDs;
        MediaInfo info;

    private:
        void takeInfo(const MediaInfo& media);
    };

    struct AVPlayerItem
    {
        AVURLAssetRef asset;
        int status = 0;   // 1 ready, 2 failed
        // The audio mix: (track id, volume) for each audio track.
        std::vector<std::pair<int, float>> audioMix;
        float volume() const { return audioMix.empty() ? 1.f : audioMix.front().second; }
        CMTime duration() const { return asset ? asset->duration : CMTime{0, 1, false}; }
    };

    // Plays an item: its clock runs from where it was seeked to while the rate is not 0 and stops at the
    // item's duration, where the end notification goes to the main queue once. Its sound plays through the
    // output set with SetMovieAudioOutput.
    class AVPlayer
    {
    public:
        explicit AVPlayer(std::shared_ptr<AVPlayerItem> item);
        ~AVPlayer();
        AVPlayer(const AVPlayer&) = delete;
        AVPlayer& operator=(const AVPlayer&) = delete;

        const std::shared_ptr<AVPlayerItem>& currentItem() const { return m_Item; }
        void replaceCurrentItemWithPlayerItem(std::shared_ptr<AVPlayerItem> item);
        float rate() const { return m_Rate; }
        void setRate(float rate);
        void play() { setRate(1); }
        void pause() { setRate(0); }
        CMTime currentTime() const;
        void seekToTime(CMTime time);
        bool allowsExternalPlayback = true;
        // AVPlayerItemDidPlayToEndTimeNotification, on the main queue.
        std::function<void()> onDidPlayToEndTime;
        // The sound's volume now (the item's audio mix is read when the sound starts).
        void setVolume(float volume);
        // What went wrong with the sound, once (empty when nothing did).
        std::string takeAudioError();

        struct Sound;
        struct EndWatch;

    private:
        double clockSeconds() const;
        void restartSound();
        void watchEnd();

        std::shared_ptr<AVPlayerItem> m_Item;
        float m_Rate = 0;
        double m_Base = 0;   // seconds at m_Since
        double m_Since = 0;  // on the media clock
        std::unique_ptr<Sound> m_Sound;
        std::shared_ptr<EndWatch> m_EndWatch;
        std::string m_AudioError;
    };

    // The clock, in seconds, the players' time runs by; null returns to the steady clock. A clock that stands
    // still between the application's frames holds the players' time and their ends with it.
    void SetMediaClock(double (*clock)());
    double MediaClockSeconds();
    // With a clock of the application's own, each time it moved (main thread): the players it took past their
    // ends tell the main queue.
    void CheckMediaEnds();

    // The engine's sound output the players' sound is mixed into (null: movies play silently). Setting another
    // one stops the players' sound on the old one for good. Main thread.
    void SetMovieAudioOutput(FMOD::System* system);

    // Reads the first video track's frames in presentation order, decoded on a thread of its own.
    class AVAssetReader
    {
    public:
        // Null, with the reason, when the asset's video cannot be decoded.
        static std::unique_ptr<AVAssetReader> Create(AVURLAssetRef asset, std::string& error);
        ~AVAssetReader();
        int status = 0;   // 1 reading, 2 completed, 3 failed, 4 cancelled
        bool startReading();
        void cancelReading();
        // Reading again from the frame shown at time.
        void seek(CMTime time);
        // The next frame, or null at the end (the reader then completes); valid until the next call.
        const VideoFrame* copyNextSampleBuffer();
        int framesRead = 0;
        // A decoding failure met on the way, once (empty when there was none).
        std::string takeError();

    private:
        explicit AVAssetReader(AVURLAssetRef asset) : m_Asset(std::move(asset)) {}
        AVURLAssetRef m_Asset;
        std::unique_ptr<MediaDecoder> m_Decoder;
        VideoFrame m_Frame;
    };
}

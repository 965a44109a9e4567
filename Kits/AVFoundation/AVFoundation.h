#pragma once
// Local stand-in for the media framework the video player uses: assets whose tracks and frames a test
// describes, a player whose clock the test moves, and a frame reader over the asset's frames.

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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
        std::vector<uint8_t> bgra;   // width x height x 4
    };

    // What a test says about the media at a URL.
    struct AVURLAsset
    {
        std::string url;
        bool isFileURL() const { return url.rfind("file://", 0) == 0; }
        bool keysFail = false;
        bool playable = true;
        bool itemFails = false;
        bool hasVideoTrack = true;
        float naturalWidth = 0, naturalHeight = 0;
        CMTime duration;
        std::vector<int> audioTrackIDs;
        std::vector<VideoFrame> frames;
        bool readerFails = false;
    };
    typedef std::shared_ptr<AVURLAsset> AVURLAssetRef;

    struct AVPlayerItem
    {
        AVURLAssetRef asset;
        int status = 0;   // 1 ready, 2 failed
        // The audio mix: (track id, volume) for each audio track.
        std::vector<std::pair<int, float>> audioMix;
    };

    struct AVPlayer
    {
        std::shared_ptr<AVPlayerItem> currentItem;
        float rate = 0;
        CMTime currentTime;
        bool allowsExternalPlayback = true;
        void play() { rate = 1; }
        void pause() { rate = 0; }
        void seekToTime(CMTime time) { currentTime = time; }
    };

    class AVAssetReader
    {
    public:
        explicit AVAssetReader(AVURLAssetRef asset) : m_Asset(std::move(asset)) {}
        int status = 0;   // 1 reading, 2 completed, 3 failed, 4 cancelled
        bool startReading()
        {
            if (m_Asset->readerFails)
            {
                status = 3;
                return false;
            }
            status = 1;
            return true;
        }
        void cancelReading() { status = 4; }
        // The next frame, or null at the end (the reader then completes).
        const VideoFrame* copyNextSampleBuffer()
        {
            if (status != 1)
                return nullptr;
            if (m_Next >= m_Asset->frames.size())
            {
                status = 2;
                return nullptr;
            }
            ++framesRead;
            return &m_Asset->frames[m_Next++];
        }
        int framesRead = 0;

    private:
        AVURLAssetRef m_Asset;
        size_t m_Next = 0;
    };

    // The assets the test has described, by URL; an unknown URL gives no asset.
    struct MediaLibrary
    {
        std::vector<AVURLAssetRef> assets;
        AVURLAssetRef URLAssetWithURL(const std::string& url) const
        {
            for (const AVURLAssetRef& asset : assets)
                if (asset->url == url)
                    return asset;
            return nullptr;
        }
    };
    MediaLibrary& GetMediaLibrary();
}

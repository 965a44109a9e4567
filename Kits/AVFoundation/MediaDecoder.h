#pragma once
// Movie files through FFmpeg: libavformat demuxes, libavcodec decodes, libswscale turns pictures into BGRA
// and libswresample turns sound into interleaved floats at the output's rate. A decoder reads either the
// first video track or the audio tracks' first stream, ahead of its reader, on a thread of its own.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Kit
{
    // The largest picture a movie may have; a header that claims more is refused before anything is decoded.
    constexpr int kMaxMovieDimension = 8192;

    struct MediaInfo
    {
        bool hasVideo = false;
        int width = 0, height = 0;
        int videoTrackID = 0;            // the container's stream index plus one
        std::vector<int> audioTrackIDs;
        double durationSeconds = 0;      // negative when the container does not say
        double frameRate = 0;
        std::string videoCodec, audioCodec;
    };

    struct DecodedFrame
    {
        int64_t ptsValue = 0;            // presentation time in the stream's time base
        int32_t ptsTimescale = 1;
        int width = 0, height = 0;
        std::vector<uint8_t> bgra;       // width x height x 4, then a few bytes of padding
    };

    class MediaDecoder
    {
    public:
        enum class Kind
        {
            Video,
            Audio,
        };
        // Opens a file (its path) or bytes in memory and reads its streams' headers. Null, with the reason,
        // when the data is missing, unreadable, not media, or a picture claims more than kMaxMovieDimension.
        static std::unique_ptr<MediaDecoder> OpenFile(const std::string& path, std::string& error);
        // A URL of the network (http, https), read with the network protocols only.
        static std::unique_ptr<MediaDecoder> OpenURL(const std::string& url, std::string& error);
        static std::unique_ptr<MediaDecoder> OpenMemory(const uint8_t* data, size_t size, std::string& error);
        ~MediaDecoder();
        MediaDecoder(const MediaDecoder&) = delete;
        MediaDecoder& operator=(const MediaDecoder&) = delete;

        const MediaInfo& info() const { return m_Info; }

        // Opens the decoder of the kind's stream (audio resampled to rate and channels); false with the reason
        // when there is no such stream or FFmpeg has no decoder for it.
        bool openDecoder(Kind kind, std::string& error, int audioRate = 0, int audioChannels = 0);
        // Decodes on the calling thread: the next picture, or false at the end or on failure.
        bool decodeVideoFrame(DecodedFrame& frame);
        // Decodes on the calling thread up to the next packet's worth of sound into out; false at the end.
        bool decodeAudio(std::vector<float>& out);

        // From here on the decoder's own thread decodes ahead; the calls below are for the reader's thread.
        void start();
        // The next picture in presentation order; waits for the thread. False at the end or on failure.
        bool nextVideoFrame(DecodedFrame& frame);
        // Interleaved samples decoded so far, at most frames of them; the rest of out is silence. Never waits.
        size_t readAudio(float* out, size_t frames);
        // Drops what was decoded ahead and decodes again from the picture or sound at seconds.
        void seek(double seconds);
        bool atEnd() const;
        // What went wrong while decoding, once; empty when nothing did.
        std::string takeError();

    private:
        MediaDecoder();
        static std::unique_ptr<MediaDecoder> OpenPath(const std::string& path, const char* protocols, std::string& error);
        bool open(std::string& error);
        bool readPacket();
        bool receive();
        bool convertVideo(DecodedFrame& frame);
        void convertAudio(std::vector<float>& out);
        void run();
        void doSeek(double seconds);

        struct FF;
        std::unique_ptr<FF> m_FF;
        MediaInfo m_Info;
        Kind m_Kind = Kind::Video;
        int m_Stream = -1;
        int m_AudioRate = 0, m_AudioChannels = 0;
        bool m_Drained = false, m_Ended = false;
        double m_LastTime = -1;          // of the last picture or sound decoded
        double m_DropBefore = -1;        // after a seek: pictures and sound that end before it are skipped

        std::thread m_Thread;
        mutable std::mutex m_Lock;
        std::condition_variable m_Wake;
        std::deque<DecodedFrame> m_Frames;
        std::deque<float> m_Samples;
        bool m_Stop = false, m_ThreadEnded = false;
        bool m_SeekPending = false;
        double m_SeekTo = 0;
        uint64_t m_Generation = 0;
        std::string m_Error;
        bool m_ErrorTaken = false;
    };

    // Writes a movie: H.264 video (MPEG-4 Part 2 where libavcodec has no x264), and AAC sound when audioRate
    // is not 0, in an MP4 file whose index comes first. Frames are RGBA, width x height x 4; sound is interleaved floats of audioChannels channels.
    class MovieWriter
    {
    public:
        MovieWriter();
        ~MovieWriter();
        bool open(const std::string& path, int width, int height, int framesPerSecond, int audioRate,
                  int audioChannels, std::string& error);
        bool writeVideoFrame(const uint8_t* rgba, std::string& error);
        bool writeAudio(const float* samples, size_t frames, std::string& error);
        bool finish(std::string& error);

    private:
        struct FF;
        std::unique_ptr<FF> m_FF;
    };
}

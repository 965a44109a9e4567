/*
 * Turns a file, a URL or a block of memory into queued BGRA pictures or interleaved float sound,
 * and encodes RGBA pictures and float sound into an MP4. A decoder serves one stream: it is
 * opened, given its kind by openDecoder, then started, after which its thread reads, decodes and
 * converts while callers meet it at the queues under m_Lock. A seek empties the queues and raises
 * m_Generation, so work begun before it is thrown away. The first error is kept for takeError. The
 * writer has no thread of its own: open, then pictures and sound, then finish, each encoding
 * within the call.
 */
#include "Kits/AVFoundation/MediaDecoder.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace Kit
{
    namespace
    {
        std::string ErrorText(int code)
        {
            char text[AV_ERROR_MAX_STRING_SIZE] = {};
            av_strerror(code, text, sizeof(text));
            return text;
        }

        // Bytes in memory as libavformat's input.
        struct MemoryInput
        {
            std::vector<uint8_t> bytes;
            // Stays between 0 and bytes.size(), which SeekMemory enforces, so the unsigned
            // subtraction in ReadMemory can't wrap.
            size_t at = 0;
        };

        // Gives as much as is left, up to size: 10000 bytes read 4096 at a time come as 4096, 4096
        // and 1808. After that it must answer AVERROR_EOF, because libavformat does not take 0 for
        // the end.
        int ReadMemory(void* opaque, uint8_t* buffer, int size)
        {
            MemoryInput& in = *static_cast<MemoryInput*>(opaque);
            const size_t left = in.bytes.size() - in.at;
            if (left == 0)
                return AVERROR_EOF;
            const size_t n = std::min(left, size_t(size));
            std::memcpy(buffer, in.bytes.data() + in.at, n);
            in.at += n;
            return int(n);
        }

        int64_t SeekMemory(void* opaque, int64_t offset, int whence)
        {
            MemoryInput& in = *static_cast<MemoryInput*>(opaque);
            // A question about the size, not a move: the position stays where it is.
            if (whence & AVSEEK_SIZE)
                return int64_t(in.bytes.size());
            int64_t base = 0;
            // AVSEEK_FORCE may be added to the origin as a flag and means nothing for memory, so
            // it is masked off before the origin is compared.
            switch (whence & ~AVSEEK_FORCE)
            {
            case SEEK_SET: base = 0; break;
            case SEEK_CUR: base = int64_t(in.at); break;
            case SEEK_END: base = int64_t(in.bytes.size()); break;
            default: return -1;
            }
            const int64_t to = base + offset;
            // The end itself is a valid place, where the next read answers AVERROR_EOF. A refused
            // seek leaves the position unchanged.
            if (to < 0 || to > int64_t(in.bytes.size()))
                return -1;
            in.at = size_t(to);
            return to;
        }

        // FFmpeg's own messages stay quiet: every failure is reported by the caller with its reason.
        void QuietLogging()
        {
            // The static's initialiser runs once, even with several threads making decoders or
            // writers. The level is libavutil's own and so holds for the whole process.
            static const bool quiet = [] {
                av_log_set_level(AV_LOG_QUIET);
                return true;
            }();
            (void)quiet;
        }

        // Bounds the memory held ahead of the caller: a 1920 x 1080 picture takes 8294400 bytes
        // and the padding, so three take about 25 MB.
        constexpr size_t kQueuedFrames = 3;
        constexpr size_t kPicturePadding = 64;
        // At 48000 Hz and 2 channels this is 48000 floats. The limit is tested before decoding, so
        // the queue may pass it by one decoded frame.
        constexpr double kQueuedAudioSeconds = 0.5;
    }

    struct MediaDecoder::FF
    {
        AVFormatContext* format = nullptr;
        AVIOContext* io = nullptr;
        std::unique_ptr<MemoryInput> memory;
        AVCodecContext* codec = nullptr;
        AVPacket* packet = nullptr;
        AVFrame* frame = nullptr;
        SwsContext* scale = nullptr;
        SwrContext* resample = nullptr;
        int inFormat = -1, inRate = 0, inChannels = 0;   // what the resampler was made for
        // Set by the destructor on one thread and polled by libavformat on another, hence atomic.
        std::atomic<bool> interrupt{false};

        // Copes with a decoder that was only partly opened, since these calls accept null. Closing
        // the format leaves a caller's own io alone, so it is freed separately, through io->buffer
        // because libavformat may have replaced the buffer first given. The memory's bytes go
        // after this body, when nothing reads them any more.
        ~FF()
        {
            sws_freeContext(scale);
            swr_free(&resample);
            av_frame_free(&frame);
            av_packet_free(&packet);
            avcodec_free_context(&codec);
            avformat_close_input(&format);
            if (io)
            {
                av_freep(&io->buffer);
                avio_context_free(&io);
            }
        }
    };

    MediaDecoder::MediaDecoder() : m_FF(std::make_unique<FF>()) { QuietLogging(); }

    // m_Stop is set under the lock so that the thread can't miss it between testing its condition
    // and going to sleep. The interrupt ends a read that is waiting on the network, which would
    // otherwise hold up the join. The join must come before m_FF is destroyed, because the thread
    // uses it throughout.
    MediaDecoder::~MediaDecoder()
    {
        {
            std::lock_guard<std::mutex> hold(m_Lock);
            m_Stop = true;
        }
        m_FF->interrupt = true;
        m_Wake.notify_all();
        if (m_Thread.joinable())
            m_Thread.join();
    }

    std::unique_ptr<MediaDecoder> MediaDecoder::OpenFile(const std::string& path, std::string& error)
    {
        // A file plays from the file only: no playlist inside it may reach other files or the network.
        return OpenPath(path, "file", error);
    }

    std::unique_ptr<MediaDecoder> MediaDecoder::OpenURL(const std::string& url, std::string& error)
    {
        if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0)
        {
            error = "cannot open " + url + ": only http and https URLs are read";
            return nullptr;
        }
        // tcp and tls are listed too, because http and https open them underneath.
        return OpenPath(url, "http,https,tcp,tls", error);
    }

    std::unique_ptr<MediaDecoder> MediaDecoder::OpenPath(const std::string& path, const char* protocols,
                                                         std::string& error)
    {
        std::unique_ptr<MediaDecoder> decoder(new MediaDecoder());
        AVDictionary* options = nullptr;
        av_dict_set(&options, "protocol_whitelist", protocols, 0);
        // A peer that stops answering ends the read rather than holding it.
        av_dict_set(&options, "rw_timeout", "10000000", 0);
        AVFormatContext* format = avformat_alloc_context();
        // Set before opening, so that it covers the open as well. libavformat polls it during
        // blocking work and gives up on a nonzero answer. The flag lives in the heap-allocated FF,
        // so its address holds however the decoder's pointer is moved.
        format->interrupt_callback = {[](void* flag) { return int(static_cast<std::atomic<bool>*>(flag)->load()); },
                                      &decoder->m_FF->interrupt};
        const int opened = avformat_open_input(&format, path.c_str(), nullptr, &options);
        // avformat_open_input leaves the options it did not use in the dictionary, so it is freed
        // on success and failure alike.
        av_dict_free(&options);
        if (opened < 0)
        {
            error = "cannot open " + path + ": " + ErrorText(opened);
            return nullptr;
        }
        // Stored only after success: on failure avformat_open_input has already freed the context,
        // and ~FF must not close it again.
        decoder->m_FF->format = format;
        if (!decoder->open(error))
            return nullptr;
        return decoder;
    }

    std::unique_ptr<MediaDecoder> MediaDecoder::OpenMemory(const uint8_t* data, size_t size, std::string& error)
    {
        std::unique_ptr<MediaDecoder> decoder(new MediaDecoder());
        FF& ff = *decoder->m_FF;
        ff.memory = std::make_unique<MemoryInput>();
        // A copy, so the caller may release its data as soon as this returns.
        ff.memory->bytes.assign(data, data + size);
        const int bufferSize = 4096;
        uint8_t* buffer = static_cast<uint8_t*>(av_malloc(bufferSize));
        ff.io = avio_alloc_context(buffer, bufferSize, 0, ff.memory.get(), ReadMemory, nullptr, SeekMemory);
        AVFormatContext* format = avformat_alloc_context();
        format->pb = ff.io;
        // Tells libavformat that pb belongs to the caller; ~FF frees it.
        format->flags |= AVFMT_FLAG_CUSTOM_IO;
        AVDictionary* options = nullptr;
        av_dict_set(&options, "protocol_whitelist", "", 0);
        const int opened = avformat_open_input(&format, nullptr, nullptr, &options);
        av_dict_free(&options);
        if (opened < 0)
        {
            error = "cannot open the movie: " + ErrorText(opened);
            return nullptr;
        }
        ff.format = format;
        if (!decoder->open(error))
            return nullptr;
        return decoder;
    }

    // Fills m_Info from the container without choosing a stream to decode. It fails when a picture
    // is too large, when the streams can't be probed, or when there is neither video nor sound.
    bool MediaDecoder::open(std::string& error)
    {
        AVFormatContext* format = m_FF->format;
        // A picture size is checked before any frame is read, and again once the streams are probed.
        auto checkSizes = [&]() {
            for (unsigned i = 0; i < format->nb_streams; ++i)
            {
                const AVCodecParameters* p = format->streams[i]->codecpar;
                // A size of 0 passes, since it may not be known before probing; the loop over the
                // streams below then leaves such a video out. Exactly kMaxMovieDimension is still
                // allowed.
                if (p->codec_type == AVMEDIA_TYPE_VIDEO &&
                    (p->width > kMaxMovieDimension || p->height > kMaxMovieDimension || p->width < 0 || p->height < 0))
                {
                    error = "the movie's picture of " + std::to_string(p->width) + " x " + std::to_string(p->height) +
                            " is larger than " + std::to_string(kMaxMovieDimension) + " x " +
                            std::to_string(kMaxMovieDimension);
                    return false;
                }
            }
            return true;
        };
        if (!checkSizes())
            return false;
        const int found = avformat_find_stream_info(format, nullptr);
        if (found < 0)
        {
            error = "cannot read the movie's streams: " + ErrorText(found);
            return false;
        }
        if (!checkSizes())
            return false;
        for (unsigned i = 0; i < format->nb_streams; ++i)
        {
            const AVStream* stream = format->streams[i];
            const AVCodecParameters* p = stream->codecpar;
            // Takes the first video stream with a real size. Attached pictures such as cover art
            // are left out, so a song with a cover counts as sound only.
            if (p->codec_type == AVMEDIA_TYPE_VIDEO && !m_Info.hasVideo && p->width > 0 && p->height > 0 &&
                !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
            {
                m_Info.hasVideo = true;
                m_Info.width = p->width;
                m_Info.height = p->height;
                // Track IDs are the stream index plus one, so stream 0 is track 1; openDecoder
                // takes the one off again.
                m_Info.videoTrackID = int(i) + 1;
                m_Info.videoCodec = avcodec_get_name(p->codec_id);
                // The average rate is preferred and the container's guess is second. A zero
                // denominator means an unknown rate, kept as 0, which the timing code tests before
                // dividing.
                const AVRational rate = stream->avg_frame_rate.num ? stream->avg_frame_rate : stream->r_frame_rate;
                m_Info.frameRate = rate.den ? av_q2d(rate) : 0;
            }
            else if (p->codec_type == AVMEDIA_TYPE_AUDIO)
            {
                if (m_Info.audioTrackIDs.empty())
                    m_Info.audioCodec = avcodec_get_name(p->codec_id);
                m_Info.audioTrackIDs.push_back(int(i) + 1);
            }
        }
        if (!m_Info.hasVideo && m_Info.audioTrackIDs.empty())
        {
            error = "the file holds no video or sound";
            return false;
        }
        // libavformat counts in millionths of a second here: 2500000 is 2.5 s. An unknown duration
        // becomes -1, which also turns off the check for a file cut short.
        m_Info.durationSeconds = format->duration == AV_NOPTS_VALUE ? -1 : double(format->duration) / AV_TIME_BASE;
        return true;
    }

    // Ties the decoder to one stream: the video track, or the first sound track. It comes before
    // start, which does nothing without a codec.
    bool MediaDecoder::openDecoder(Kind kind, std::string& error, int audioRate, int audioChannels)
    {
        m_Kind = kind;
        const int index = kind == Kind::Video ? m_Info.videoTrackID - 1
                                              : (m_Info.audioTrackIDs.empty() ? -1 : m_Info.audioTrackIDs[0] - 1);
        if (index < 0)
        {
            error = kind == Kind::Video ? "the movie has no video track" : "the movie has no sound track";
            return false;
        }
        m_Stream = index;
        const AVCodecParameters* p = m_FF->format->streams[index]->codecpar;
        const AVCodec* codec = avcodec_find_decoder(p->codec_id);
        if (!codec)
        {
            error = std::string("no decoder for the ") + avcodec_get_name(p->codec_id) + " stream";
            return false;
        }
        m_FF->codec = avcodec_alloc_context3(codec);
        int status = avcodec_parameters_to_context(m_FF->codec, p);
        if (status >= 0)
        {
            // The codec needs the unit of the packets' timestamps to handle them correctly, and it
            // must be known before avcodec_open2.
            m_FF->codec->pkt_timebase = m_FF->format->streams[index]->time_base;
            // Decoding stays on the thread that calls the codec, which after start is the
            // decoder's own.
            m_FF->codec->thread_count = 1;
            status = avcodec_open2(m_FF->codec, codec, nullptr);
        }
        if (status < 0)
        {
            error = std::string("cannot open the ") + codec->name + " decoder: " + ErrorText(status);
            return false;
        }
        // Other streams are not read at all.
        for (unsigned i = 0; i < m_FF->format->nb_streams; ++i)
            m_FF->format->streams[i]->discard = int(i) == index ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
        m_FF->packet = av_packet_alloc();
        m_FF->frame = av_frame_alloc();
        if (kind == Kind::Audio)
        {
            // Rates and channel counts of 0 or less fall back to 48000 Hz and stereo. Everything
            // convertAudio appends is in this format.
            m_AudioRate = audioRate > 0 ? audioRate : 48000;
            m_AudioChannels = audioChannels > 0 ? audioChannels : 2;
        }
        return true;
    }

    bool MediaDecoder::readPacket()
    {
        // Sends the next packet of the stream, or the end once there are no more.
        while (!m_Drained)
        {
            // Packets of other streams can still turn up, so the stream index is tested as well
            // and the loop reads on.
            const int status = av_read_frame(m_FF->format, m_FF->packet);
            if (status < 0)
            {
                // A read broken off by the destructor's interrupt is not reported as a fault of
                // the movie.
                if (status != AVERROR_EOF && !m_FF->interrupt)
                {
                    std::lock_guard<std::mutex> hold(m_Lock);
                    if (m_Error.empty())
                        m_Error = "the movie could not be read to its end: " + ErrorText(status);
                }
                m_Drained = true;
                // The null packet tells the codec that no more will come, so that it gives out the
                // frames it still holds back. Answering true makes receive ask for them; the next
                // call here finds m_Drained and answers false.
                avcodec_send_packet(m_FF->codec, nullptr);
                return true;
            }
            if (m_FF->packet->stream_index != m_Stream)
            {
                av_packet_unref(m_FF->packet);
                continue;
            }
            const int sent = avcodec_send_packet(m_FF->codec, m_FF->packet);
            // The codec took its own reference, so the packet is emptied for the next read whether
            // or not the send worked.
            av_packet_unref(m_FF->packet);
            // One bad packet is noted but does not stop the movie; reading goes on with the next
            // one.
            if (sent < 0 && sent != AVERROR(EAGAIN))
            {
                std::lock_guard<std::mutex> hold(m_Lock);
                if (m_Error.empty())
                    m_Error = "a packet of the movie could not be decoded: " + ErrorText(sent);
            }
            return true;
        }
        return false;
    }

    bool MediaDecoder::receive()
    {
        // The next decoded frame into m_FF->frame; false at the end.
        for (;;)
        {
            // Stays set until doSeek clears it, so asking again after the end answers at once.
            if (m_Ended)
                return false;
            const int status = avcodec_receive_frame(m_FF->codec, m_FF->frame);
            if (status >= 0)
                return true;
            // EAGAIN means the codec wants more input, and one packet may not be enough for a
            // frame, hence the loop. Any other failure, or the codec's own end, finishes the
            // stream.
            if (status == AVERROR(EAGAIN) && readPacket())
                continue;
            m_Ended = true;
            // A file cut short ends without an error of FFmpeg's: its last picture or sound is long before
            // the duration its index claims.
            const double frame = m_Info.frameRate > 0 ? 1.0 / m_Info.frameRate : 0.1;
            // Three frames of slack allow for rounding in the container. At 25 frames a second a
            // 10 s movie whose last time is 9.96 passes, as 9.96 + 0.12 is not below 10, while one
            // that stops at 5 s is reported. An unknown rate gives 0.3 s of slack.
            if (m_Info.durationSeconds > 0 && m_LastTime >= 0 && m_LastTime + 3 * frame < m_Info.durationSeconds)
            {
                std::lock_guard<std::mutex> hold(m_Lock);
                if (m_Error.empty())
                {
                    char text[160];
                    std::snprintf(text, sizeof(text), "the movie ends at %.2f s of its %.2f s: the file is cut short",
                                  m_LastTime, m_Info.durationSeconds);
                    m_Error = text;
                }
            }
            return false;
        }
    }

    // Copies the decoded frame into a tightly packed BGRA picture at its own size, with its time
    // counted from the start of the stream.
    bool MediaDecoder::convertVideo(DecodedFrame& out)
    {
        AVFrame* frame = m_FF->frame;
        // Checked for each picture, since a stream may change its size after the headers were
        // read.
        if (frame->width <= 0 || frame->height <= 0 || frame->width > kMaxMovieDimension ||
            frame->height > kMaxMovieDimension)
            return false;
        // Returns the same context while size and format stay the same and replaces it when they
        // change, so the result must be stored back each time.
        m_FF->scale = sws_getCachedContext(m_FF->scale, frame->width, frame->height, AVPixelFormat(frame->format),
                                           frame->width, frame->height, AV_PIX_FMT_BGRA, SWS_POINT, nullptr,
                                           nullptr, nullptr);
        if (!m_FF->scale)
            return false;
        out.width = frame->width;
        out.height = frame->height;
        // libswscale's vector code may write a little past a row that is not a multiple of its width.
        out.bgra.resize(size_t(frame->width) * frame->height * 4 + kPicturePadding);
        uint8_t* planes[4] = {out.bgra.data(), nullptr, nullptr, nullptr};
        // Rows follow each other without gaps: 1280 pixels make a stride of 5120 bytes. The extra
        // padding lies only after the last row.
        int strides[4] = {frame->width * 4, 0, 0, 0};
        sws_scale(m_FF->scale, frame->data, frame->linesize, 0, frame->height, planes, strides);
        const AVRational base = m_FF->format->streams[m_Stream]->time_base;
        int64_t pts = frame->best_effort_timestamp;
        if (pts == AV_NOPTS_VALUE)
            pts = 0;
        const int64_t start = m_FF->format->streams[m_Stream]->start_time;
        // Makes the stream's first picture fall at 0: with a start of 1000 and a base of 1/12800,
        // a stamp of 1512 becomes 512/12800, or 0.04 s.
        if (start != AV_NOPTS_VALUE)
            pts -= start;
        // The stream's own clock: its time base as value and timescale, reduced to fit 32 bits.
        if (base.den > 0 && base.num > 0)
        {
            // Keeps the time exact instead of rounding it to seconds: stamp 2 on a base of
            // 1001/30000 becomes 2002/30000.
            out.ptsValue = pts * base.num;
            out.ptsTimescale = base.den;
        }
        else
        {
            out.ptsValue = av_rescale_q(pts, base, AVRational{1, 90000});
            out.ptsTimescale = 90000;
        }
        return true;
    }

    // Runs until a picture converts and reaches the last seek's target, so one call may decode
    // many frames. A false answer means the end, or a decoder not opened for video.
    bool MediaDecoder::decodeVideoFrame(DecodedFrame& frame)
    {
        if (m_Kind != Kind::Video || !m_FF->codec)
            return false;
        while (receive())
        {
            const bool converted = convertVideo(frame);
            // The picture was copied into the caller's buffer, so the codec's own can be given
            // back.
            av_frame_unref(m_FF->frame);
            if (!converted)
            {
                std::lock_guard<std::mutex> hold(m_Lock);
                if (m_Error.empty())
                    m_Error = "a picture of the movie could not be converted";
                continue;
            }
            m_LastTime = double(frame.ptsValue) / frame.ptsTimescale;
            if (m_DropBefore >= 0)
            {
                // A picture is dropped only if it is over by the target. After a seek to 1.02 at
                // 25 frames a second, the one at 0.96 ends at 1.00 and goes, while the one at 1.00
                // ends at 1.04 and is returned, as it is the one on show at 1.02.
                const double frameEnd = double(frame.ptsValue) / frame.ptsTimescale +
                                        (m_Info.frameRate > 0 ? 1.0 / m_Info.frameRate : 0.0);
                if (frameEnd <= m_DropBefore)
                    continue;
                // The first picture kept ends the dropping, so later ones are not compared.
                m_DropBefore = -1;
            }
            return true;
        }
        return false;
    }

    // Resamples the current frame to m_AudioRate and m_AudioChannels and appends it to out,
    // keeping what is already there.
    void MediaDecoder::convertAudio(std::vector<float>& out)
    {
        AVFrame* frame = m_FF->frame;
        // A stream may change its sound's format on the way: the resampler is made again for it.
        if (m_FF->resample && (frame->format != m_FF->inFormat || frame->sample_rate != m_FF->inRate ||
                               frame->ch_layout.nb_channels != m_FF->inChannels))
            swr_free(&m_FF->resample);
        // A frame without samples or without a usable format adds nothing and is no error.
        if (frame->sample_rate <= 0 || frame->nb_samples <= 0 || frame->ch_layout.nb_channels <= 0)
            return;
        if (!m_FF->resample)
        {
            m_FF->inFormat = frame->format;
            m_FF->inRate = frame->sample_rate;
            m_FF->inChannels = frame->ch_layout.nb_channels;
            AVChannelLayout layout;
            av_channel_layout_default(&layout, m_AudioChannels);
            AVChannelLayout inLayout;
            if (frame->ch_layout.nb_channels > 0)
                av_channel_layout_copy(&inLayout, &frame->ch_layout);
            else
                av_channel_layout_default(&inLayout, 1);
            if (swr_alloc_set_opts2(&m_FF->resample, &layout, AV_SAMPLE_FMT_FLT, m_AudioRate, &inLayout,
                                    AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr) < 0 ||
                swr_init(m_FF->resample) < 0)
                swr_free(&m_FF->resample);
            av_channel_layout_uninit(&layout);
            av_channel_layout_uninit(&inLayout);
            // A failed set-up left the pointer null, so the next frame tries again; this one's
            // sound is skipped.
            if (!m_FF->resample)
            {
                std::lock_guard<std::mutex> hold(m_Lock);
                if (m_Error.empty())
                    m_Error = "the movie's sound cannot be resampled";
                return;
            }
        }
        // An upper bound per channel that includes samples the resampler still holds. For 1024
        // samples going from 44100 to 48000 Hz, the frame alone comes to about 1115.
        const int capacity = swr_get_out_samples(m_FF->resample, frame->nb_samples);
        if (capacity <= 0)
            return;
        const size_t at = out.size();
        out.resize(at + size_t(capacity) * m_AudioChannels);
        uint8_t* planes[1] = {reinterpret_cast<uint8_t*>(out.data() + at)};
        const int made = swr_convert(m_FF->resample, planes, capacity, const_cast<const uint8_t**>(frame->extended_data),
                                     frame->nb_samples);
        // Cuts the room reserved down to what was made. A failed conversion is negative and counts
        // as 0, which leaves out as it was.
        out.resize(at + size_t(std::max(made, 0)) * m_AudioChannels);
    }

    // Handles one decoded frame for each call, apart from those dropped after a seek. True with
    // nothing appended is possible, when the resampler keeps the samples back, and does not mean
    // the end.
    bool MediaDecoder::decodeAudio(std::vector<float>& out)
    {
        if (m_Kind != Kind::Audio || !m_FF->codec)
            return false;
        while (receive())
        {
            const AVRational base = m_FF->format->streams[m_Stream]->time_base;
            const int64_t pts = m_FF->frame->best_effort_timestamp;
            // The time at which the frame's sound stops: stamp 48000 on a base of 1/48000 with
            // 1024 samples at 48000 Hz gives about 1.021 s.
            const double end = pts == AV_NOPTS_VALUE ? 0 : av_q2d(base) * pts +
                               double(m_FF->frame->nb_samples) / std::max(m_FF->frame->sample_rate, 1);
            m_LastTime = end;
            if (m_DropBefore >= 0)
            {
                // Frames are kept or dropped whole, so after a seek the sound may begin up to one
                // frame before the target.
                if (end <= m_DropBefore)
                {
                    av_frame_unref(m_FF->frame);
                    continue;
                }
                m_DropBefore = -1;
            }
            convertAudio(out);
            av_frame_unref(m_FF->frame);
            return true;
        }
        return false;
    }

    // Runs on the decoder's thread, or on the caller's while there is none, so that the FFmpeg
    // state is not used by two threads at once.
    void MediaDecoder::doSeek(double seconds)
    {
        const int64_t target = int64_t(std::max(seconds, 0.0) * AV_TIME_BASE);
        // Stream -1 makes the target count in AV_TIME_BASE units, so 2.5 s is 2500000. Going
        // backward lands on a key frame at or before it, and m_DropBefore then discards what lies
        // between.
        av_seek_frame(m_FF->format, -1, target, AVSEEK_FLAG_BACKWARD);
        // Drops frames from the old position and also takes the codec out of its drained state,
        // without which it would accept no packets after an end.
        if (m_FF->codec)
            avcodec_flush_buffers(m_FF->codec);
        // The resampler may hold samples from before the seek, which would be heard at the new
        // place. convertAudio makes another.
        if (m_FF->resample)
            swr_free(&m_FF->resample);
        m_Drained = m_Ended = false;
        m_DropBefore = seconds;
        m_LastTime = seconds;
    }

    // A second call does nothing. The thread outlives the end of the stream, so a seek needs no
    // new start.
    void MediaDecoder::start()
    {
        if (!m_Thread.joinable() && m_FF->codec)
            m_Thread = std::thread([this] { run(); });
    }

    // Keeps the queue filled. It holds the lock while it tests or changes shared state and lets go
    // of it while seeking or decoding, so that a caller of readAudio does not wait for a whole
    // frame to be decoded.
    void MediaDecoder::run()
    {
        std::vector<float> sound;
        std::unique_lock<std::mutex> hold(m_Lock);
        for (;;)
        {
            // Stopping and seeking wake it whatever the queue holds. After the end it sleeps until
            // one of them comes; otherwise it works while there is room in the queue.
            m_Wake.wait(hold, [&] {
                if (m_Stop || m_SeekPending)
                    return true;
                if (m_ThreadEnded)
                    return false;
                return m_Kind == Kind::Video ? m_Frames.size() < kQueuedFrames
                                             : m_Samples.size() < size_t(kQueuedAudioSeconds * m_AudioRate * m_AudioChannels);
            });
            if (m_Stop)
                return;
            if (m_SeekPending)
            {
                // Cleared before the lock is released, so a newer seek that arrives during doSeek
                // sets it again and is carried out on the next round.
                m_SeekPending = false;
                const double to = m_SeekTo;
                hold.unlock();
                doSeek(to);
                hold.lock();
                m_ThreadEnded = false;
                continue;
            }
            // Remembered so that a seek during the decoding can be noticed: if it was 3 and seek
            // has made it 4, the result is thrown away instead of entering the emptied queue.
            const uint64_t generation = m_Generation;
            hold.unlock();
            bool more;
            DecodedFrame frame;
            sound.clear();
            if (m_Kind == Kind::Video)
                more = decodeVideoFrame(frame);
            else
                more = decodeAudio(sound);
            hold.lock();
            if (generation != m_Generation)
                continue;   // a seek came while decoding: what was decoded belongs before it
            if (!more)
                m_ThreadEnded = true;
            else if (m_Kind == Kind::Video)
                m_Frames.push_back(std::move(frame));
            else
                m_Samples.insert(m_Samples.end(), sound.begin(), sound.end());
            m_Wake.notify_all();
        }
    }

    // Waits for a picture, for the end or for the decoder to stop. start must have been called,
    // since only the thread fills the queue or marks the end. Pictures still queued at the end are
    // handed out before it answers false.
    bool MediaDecoder::nextVideoFrame(DecodedFrame& frame)
    {
        std::unique_lock<std::mutex> hold(m_Lock);
        m_Wake.wait(hold, [&] { return !m_Frames.empty() || (m_ThreadEnded && !m_SeekPending) || m_Stop; });
        if (m_Frames.empty())
            return false;
        frame = std::move(m_Frames.front());
        m_Frames.pop_front();
        // A place in the queue is free, so the thread may decode again.
        m_Wake.notify_all();
        return true;
    }

    // Does not wait for sound to be decoded, which suits a mixer's callback. out must have room
    // for frames times the channel count. Asked for 512 stereo frames with 300 ready, it copies
    // 600 floats, writes 424 zeros and returns 300.
    size_t MediaDecoder::readAudio(float* out, size_t frames)
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        const size_t channels = size_t(std::max(m_AudioChannels, 1));
        const size_t have = std::min(frames, m_Samples.size() / channels);
        std::copy_n(m_Samples.begin(), have * channels, out);
        m_Samples.erase(m_Samples.begin(), m_Samples.begin() + ptrdiff_t(have * channels));
        std::fill(out + have * channels, out + frames * channels, 0.f);
        if (have)
            m_Wake.notify_all();
        return have;
    }

    // The queues are emptied at once, so that nothing from the old position is left in them. When
    // several seeks come before the thread gets to them, only the last is carried out.
    void MediaDecoder::seek(double seconds)
    {
        {
            std::lock_guard<std::mutex> hold(m_Lock);
            m_Frames.clear();
            m_Samples.clear();
            ++m_Generation;
            m_SeekPending = true;
            m_SeekTo = seconds;
        }
        m_Wake.notify_all();
        // Before start there is no thread to carry out the request, so it is done here and the
        // mark is taken back.
        if (!m_Thread.joinable())
        {
            m_SeekPending = false;
            doSeek(seconds);
        }
    }

    // True only when the thread has reached the end and the queues are used up; a seek still
    // waiting makes it false.
    bool MediaDecoder::atEnd() const
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        return m_ThreadEnded && !m_SeekPending && m_Frames.empty() && m_Samples.empty();
    }

    // Gives the first error out once. m_Error is not cleared, so later failures find it filled and
    // are not recorded.
    std::string MediaDecoder::takeError()
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        if (m_ErrorTaken || m_Error.empty())
            return {};
        m_ErrorTaken = true;
        return m_Error;
    }

    // ---- Writing ----

    struct MovieWriter::FF
    {
        AVFormatContext* format = nullptr;
        AVCodecContext* video = nullptr;
        AVCodecContext* audio = nullptr;
        // Both streams belong to format and are freed with it.
        AVStream* videoStream = nullptr;
        AVStream* audioStream = nullptr;
        AVFrame* picture = nullptr;
        AVFrame* sound = nullptr;
        AVPacket* packet = nullptr;
        SwsContext* scale = nullptr;
        int width = 0, height = 0, channels = 0;
        // Timestamps in each codec's own unit: pictures count in frames, sound in samples. After
        // two sound frames of 1024, nextSample is 2048.
        int64_t nextPicture = 0, nextSample = 0;
        std::vector<float> pending;   // interleaved sound not yet a whole encoder frame
        bool headerWritten = false, finished = false;

        // Also clears up after a failed open or a writer dropped before finish; in those cases the
        // file is closed here, without a trailer. After a complete finish pb is already null.
        ~FF()
        {
            sws_freeContext(scale);
            av_packet_free(&packet);
            av_frame_free(&picture);
            av_frame_free(&sound);
            avcodec_free_context(&video);
            avcodec_free_context(&audio);
            if (format)
            {
                if (format->pb)
                    avio_closep(&format->pb);
                avformat_free_context(format);
            }
        }

        // Writes each packet the codec has ready. EAGAIN means it wants more input and is the
        // usual way out; AVERROR_EOF comes after the codec was sent a null frame.
        bool drain(AVCodecContext* codec, AVStream* stream, std::string& error)
        {
            for (;;)
            {
                const int status = avcodec_receive_packet(codec, packet);
                if (status == AVERROR(EAGAIN) || status == AVERROR_EOF)
                    return true;
                if (status < 0)
                {
                    error = "cannot encode the movie: " + ErrorText(status);
                    return false;
                }
                // The muxer may choose another time base when the header is written. With a codec
                // base of 1/30 and a stream base of 1/15360, picture 3 becomes 1536.
                av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
                packet->stream_index = stream->index;
                // Takes over the packet's data and leaves it blank, so it can be filled again
                // without an unref. Packets may be held back inside to keep sound and pictures in
                // time order.
                const int written = av_interleaved_write_frame(format, packet);
                if (written < 0)
                {
                    error = "cannot write the movie: " + ErrorText(written);
                    return false;
                }
            }
        }

        // Encodes one block. The frame's buffers were made for frame_size samples, so frames must
        // not be more than that.
        bool encodeSound(const float* interleaved, int frames, std::string& error)
        {
            // The encoder may still refer to the last block's buffers; then this gives the frame
            // new ones instead of overwriting them.
            if (av_frame_make_writable(sound) < 0)
                return false;
            sound->nb_samples = frames;
            // Splits interleaved sound into one plane per channel, as the encoder wants it: stereo
            // L0 R0 L1 R1 becomes L0 L1 and R0 R1.
            for (int c = 0; c < channels; ++c)
            {
                float* plane = reinterpret_cast<float*>(sound->data[c]);
                for (int i = 0; i < frames; ++i)
                    plane[i] = interleaved[size_t(i) * channels + c];
            }
            sound->pts = nextSample;
            nextSample += frames;
            const int sent = avcodec_send_frame(audio, sound);
            if (sent < 0)
            {
                error = "cannot encode the movie's sound: " + ErrorText(sent);
                return false;
            }
            return drain(audio, audioStream, error);
        }
    };

    MovieWriter::MovieWriter() : m_FF(std::make_unique<FF>()) { QuietLogging(); }
    MovieWriter::~MovieWriter() = default;

    bool MovieWriter::open(const std::string& path, int width, int height, int framesPerSecond, int audioRate,
                           int audioChannels, std::string& error)
    {
        FF& ff = *m_FF;
        // Sizes must be even because YUV 4:2:0 stores colour at half the width and half the
        // height.
        if (width <= 0 || height <= 0 || width % 2 || height % 2 || framesPerSecond <= 0)
        {
            error = "a movie needs an even width and height and a frame rate";
            return false;
        }
        // The format is named outright, so the path's extension does not choose it.
        if (avformat_alloc_output_context2(&ff.format, nullptr, "mp4", path.c_str()) < 0 || !ff.format)
        {
            error = "cannot make an MP4 file";
            return false;
        }
        // H.264 where libavcodec has x264, else MPEG-4 Part 2.
        const AVCodec* videoCodec = avcodec_find_encoder_by_name("libx264");
        const bool h264 = videoCodec != nullptr;
        if (!videoCodec)
            videoCodec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
        if (!videoCodec)
        {
            error = "libavcodec has no H.264 or MPEG-4 encoder";
            return false;
        }
        ff.width = width;
        ff.height = height;
        ff.video = avcodec_alloc_context3(videoCodec);
        ff.video->width = width;
        ff.video->height = height;
        // One tick for each picture, so picture 45 at 30 frames a second is shown at 1.5 s.
        ff.video->time_base = AVRational{1, framesPerSecond};
        ff.video->framerate = AVRational{framesPerSecond, 1};
        ff.video->pix_fmt = AV_PIX_FMT_YUV420P;
        ff.video->gop_size = framesPerSecond;
        // Without B-frames, packets leave the encoder in the order the pictures are shown.
        ff.video->max_b_frames = 0;
        ff.video->thread_count = 1;
        // A fine quantiser: flat colours come back as they went in.
        AVDictionary* codecOptions = nullptr;
        if (h264)
        {
            av_dict_set(&codecOptions, "preset", "fast", 0);
            av_dict_set(&codecOptions, "crf", "10", 0);
        }
        else
        {
            // global_quality counts as a fixed quantiser only with this flag; it is given in
            // lambda units, hence the factor.
            ff.video->flags |= AV_CODEC_FLAG_QSCALE;
            ff.video->global_quality = FF_QP2LAMBDA * 2;
        }
        // MP4 keeps the codec's headers once for the whole file, so the encoder must hand them
        // over separately. The flag has to be set before avcodec_open2.
        if (ff.format->oformat->flags & AVFMT_GLOBALHEADER)
            ff.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        int status = avcodec_open2(ff.video, videoCodec, &codecOptions);
        av_dict_free(&codecOptions);
        if (status < 0)
        {
            error = std::string("cannot open the ") + videoCodec->name + " encoder: " + ErrorText(status);
            return false;
        }
        ff.videoStream = avformat_new_stream(ff.format, nullptr);
        // Done after the codec is opened, because only then are those headers there to copy.
        avcodec_parameters_from_context(ff.videoStream->codecpar, ff.video);
        ff.videoStream->time_base = ff.video->time_base;
        // A rate of 0 or less makes a movie without a sound track, and writeAudio then refuses.
        if (audioRate > 0)
        {
            const AVCodec* audioCodec = avcodec_find_encoder(AV_CODEC_ID_AAC);
            if (!audioCodec)
            {
                error = "libavcodec has no AAC encoder";
                return false;
            }
            ff.channels = audioChannels > 0 ? audioChannels : 1;
            ff.audio = avcodec_alloc_context3(audioCodec);
            ff.audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
            ff.audio->sample_rate = audioRate;
            av_channel_layout_default(&ff.audio->ch_layout, ff.channels);
            ff.audio->bit_rate = 128000;
            ff.audio->time_base = AVRational{1, audioRate};
            if (ff.format->oformat->flags & AVFMT_GLOBALHEADER)
                ff.audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
            status = avcodec_open2(ff.audio, audioCodec, nullptr);
            if (status < 0)
            {
                error = "cannot open the AAC encoder: " + ErrorText(status);
                return false;
            }
            ff.audioStream = avformat_new_stream(ff.format, nullptr);
            avcodec_parameters_from_context(ff.audioStream->codecpar, ff.audio);
            ff.audioStream->time_base = ff.audio->time_base;
            ff.sound = av_frame_alloc();
            ff.sound->format = AV_SAMPLE_FMT_FLTP;
            ff.sound->sample_rate = audioRate;
            av_channel_layout_copy(&ff.sound->ch_layout, &ff.audio->ch_layout);
            // The encoder sets frame_size when it opens; writeAudio and finish hand it blocks of
            // just this length.
            ff.sound->nb_samples = ff.audio->frame_size;
            if (av_frame_get_buffer(ff.sound, 0) < 0)
            {
                error = "out of memory for the movie's sound";
                return false;
            }
        }
        status = avio_open(&ff.format->pb, path.c_str(), AVIO_FLAG_WRITE);
        if (status < 0)
        {
            error = "cannot write " + path + ": " + ErrorText(status);
            return false;
        }
        AVDictionary* options = nullptr;
        // Moves the index to the front of the file when the trailer is written, so playback can
        // begin before the whole file has been fetched.
        av_dict_set(&options, "movflags", "+faststart", 0);
        // Both streams must exist by now, since the header describes them and none can be added
        // later.
        status = avformat_write_header(ff.format, &options);
        av_dict_free(&options);
        if (status < 0)
        {
            error = "cannot write the movie's header: " + ErrorText(status);
            return false;
        }
        ff.headerWritten = true;
        ff.picture = av_frame_alloc();
        ff.picture->format = AV_PIX_FMT_YUV420P;
        ff.picture->width = width;
        ff.picture->height = height;
        ff.packet = av_packet_alloc();
        if (av_frame_get_buffer(ff.picture, 0) < 0)
        {
            error = "out of memory for the movie's pictures";
            return false;
        }
        ff.scale = sws_getContext(width, height, AV_PIX_FMT_RGBA, width, height, AV_PIX_FMT_YUV420P,
                                  SWS_BILINEAR | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
        return ff.scale != nullptr;
    }

    // rgba must hold height rows of width * 4 bytes without gaps. Each call is the next picture in
    // time; there is no way to skip one.
    bool MovieWriter::writeVideoFrame(const uint8_t* rgba, std::string& error)
    {
        FF& ff = *m_FF;
        if (!ff.headerWritten || ff.finished || av_frame_make_writable(ff.picture) < 0)
        {
            error = "the movie is not open";
            return false;
        }
        const uint8_t* planes[1] = {rgba};
        const int strides[1] = {ff.width * 4};
        sws_scale(ff.scale, planes, strides, 0, ff.height, ff.picture->data, ff.picture->linesize);
        // The number goes up even if the send then fails, so a timestamp is not used twice.
        ff.picture->pts = ff.nextPicture++;
        const int sent = avcodec_send_frame(ff.video, ff.picture);
        if (sent < 0)
        {
            error = "cannot encode the movie: " + ErrorText(sent);
            return false;
        }
        return ff.drain(ff.video, ff.videoStream, error);
    }

    // frames counts samples per channel. Sound is gathered until it fills whole encoder blocks:
    // 1500 mono frames with a block of 1024 encode one block and leave 476 in pending for the next
    // call.
    bool MovieWriter::writeAudio(const float* samples, size_t frames, std::string& error)
    {
        FF& ff = *m_FF;
        if (!ff.audio || ff.finished)
        {
            error = "the movie has no sound track";
            return false;
        }
        ff.pending.insert(ff.pending.end(), samples, samples + frames * ff.channels);
        const size_t block = size_t(ff.audio->frame_size) * ff.channels;
        size_t at = 0;
        for (; ff.pending.size() - at >= block; at += block)
            if (!ff.encodeSound(ff.pending.data() + at, ff.audio->frame_size, error))
                return false;
        // Removed in one go after the loop, which saves moving the rest down for each block.
        ff.pending.erase(ff.pending.begin(), ff.pending.begin() + ptrdiff_t(at));
        return true;
    }

    bool MovieWriter::finish(std::string& error)
    {
        FF& ff = *m_FF;
        if (!ff.headerWritten || ff.finished)
        {
            error = "the movie is not open";
            return false;
        }
        // Set before any work, so that even after a failure nothing more can be written and finish
        // can't run twice.
        ff.finished = true;
        if (ff.audio)
        {
            if (!ff.pending.empty())
            {
                // Silence fills up the last block: 476 mono samples with a block of 1024 get 548
                // zeros, so the sound track may run slightly past its samples.
                ff.pending.resize(size_t(ff.audio->frame_size) * ff.channels, 0.f);
                if (!ff.encodeSound(ff.pending.data(), ff.audio->frame_size, error))
                    return false;
            }
            // A null frame makes the encoder release what it still holds, and drain then runs
            // until AVERROR_EOF. The same is done for the pictures below.
            avcodec_send_frame(ff.audio, nullptr);
            if (!ff.drain(ff.audio, ff.audioStream, error))
                return false;
        }
        avcodec_send_frame(ff.video, nullptr);
        if (!ff.drain(ff.video, ff.videoStream, error))
            return false;
        // Comes after both encoders are emptied, because it writes the index of all packets.
        const int status = av_write_trailer(ff.format);
        if (status < 0)
        {
            error = "cannot finish the movie: " + ErrorText(status);
            return false;
        }
        // Data still buffered is written out here, so a full disk may first show at this point. It
        // also sets pb to null, which keeps ~FF from closing it again.
        if (avio_closep(&ff.format->pb) < 0)
        {
            error = "cannot close the movie";
            return false;
        }
        return true;
    }
}

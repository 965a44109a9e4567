// A movie's 1136 x 640 frames decoded by the media kit, turned into BGRA and uploaded into the video
// sampling's textures, against libavcodec's decoding of the same frames alone: the conversion and the upload
// are what the first adds (goal: at most 1.30 times the decoding alone).
#include "Classes/Nerra/CMVideoSampling.h"
#include "Classes/Nerra/HeadlessGLContext.h"
#include "Kits/AVFoundation/MediaDecoder.h"

#include "Benchmarks/Common/BenchTiming.h"

#include <benchmark/benchmark.h>

// The FFmpeg headers have no C++ linkage guard, so without this block the calls would be
// name-mangled and fail to link.
extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <GLES2/gl2.h>

#include <cmath>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace
{
    // kFrames is both the movie's length and the block size of the comparison, so a block of calls
    // covers about one pass, with its return to the start.
    constexpr int kWidth = 1136, kHeight = 640, kFrames = 30;

    // A moving picture of gradients and bars, so that every frame has something to decode.
    std::string WriteBenchMovie()
    {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char folder[] = "/tmp/nerra-movie-bench-XXXXXX";
        if (!mkdtemp(folder))
            return {};
        const std::string path = std::string(folder) + "/bench.mp4";
        Kit::MovieWriter writer;
        std::string error;
        if (!writer.open(path, kWidth, kHeight, 30, 0, 0, error))
            return {};
        std::vector<uint8_t> picture(size_t(kWidth) * kHeight * 4);
        for (int f = 0; f < kFrames; ++f)
        {
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x)
                {
                    uint8_t* p = &picture[(size_t(y) * kWidth + x) * 4];
                    // The casts wrap at 256, which keeps the gradients moving: x = 250 in frame 1
                    // gives 257, stored as 1.
                    p[0] = uint8_t(x + f * 7);
                    p[1] = uint8_t(y * 2 + f * 3);
                    // Bars 64 pixels wide move left by 16 pixels a frame: at x = 60, frame 0 gives
                    // 60 / 64 = 0 and 20, frame 1 gives 76 / 64 = 1 and 230.
                    p[2] = ((x + f * 16) / 64) % 2 ? 230 : 20;
                    p[3] = 255;
                }
            if (!writer.writeVideoFrame(picture.data(), error))
                return {};
        }
        return writer.finish(error) ? path : std::string();
    }

    // libavcodec alone: demux and decode, looping at the end.
    struct PlainDecoder
    {
        AVFormatContext* format = nullptr;
        AVCodecContext* codec = nullptr;
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        int stream = -1;

        explicit PlainDecoder(const std::string& path)
        {
            avformat_open_input(&format, path.c_str(), nullptr, nullptr);
            avformat_find_stream_info(format, nullptr);
            stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
            const AVCodec* decoder = avcodec_find_decoder(format->streams[stream]->codecpar->codec_id);
            codec = avcodec_alloc_context3(decoder);
            avcodec_parameters_to_context(codec, format->streams[stream]->codecpar);
            // CompareInBlocks counts only the calling thread's CPU time, so decoding on worker
            // threads would go uncounted. This must be set before avcodec_open2.
            codec->thread_count = 1;
            avcodec_open2(codec, decoder, nullptr);
        }
        ~PlainDecoder()
        {
            av_frame_free(&frame);
            av_packet_free(&packet);
            avcodec_free_context(&codec);
            avformat_close_input(&format);
        }
        void next()
        {
            for (;;)
            {
                // Asking for a frame before sending more data empties the decoder first, so a
                // packet is sent only when it needs input.
                if (avcodec_receive_frame(codec, frame) >= 0)
                {
                    benchmark::DoNotOptimize(frame->data[0][0]);
                    av_frame_unref(frame);
                    return;
                }
                if (av_read_frame(format, packet) < 0)
                {
                    av_seek_frame(format, -1, 0, AVSEEK_FLAG_BACKWARD);
                    // The decoder still holds state from the end of the movie, which must go
                    // before packets from the start arrive.
                    avcodec_flush_buffers(codec);
                    continue;
                }
                if (packet->stream_index == stream)
                    avcodec_send_packet(codec, packet);
                // Each packet read holds a reference, released here for other streams' packets
                // too; the decoder keeps its own for what it was sent.
                av_packet_unref(packet);
            }
        }
    };

    void BM_DecodeAndUploadMovieFrame(benchmark::State& state)
    {
        const std::string path = WriteBenchMovie();
        Nerra::HeadlessGLContext gl;
        std::string error;
        if (path.empty() || !Nerra::CreateHeadlessGLContext(gl, 8, 8, false, error))
        {
            state.SkipWithError("no movie or no GL context");
            return;
        }
        std::unique_ptr<Kit::MediaDecoder> decoder = Kit::MediaDecoder::OpenFile(path, error);
        if (!decoder || !decoder->openDecoder(Kit::MediaDecoder::Kind::Video, error))
        {
            state.SkipWithError(error.c_str());
            return;
        }
        Nerra::CMVideoSampling sampling;
        Nerra::CMVideoSamplingInit(&sampling);
        Kit::DecodedFrame frame;
        // When no frame comes, this rewinds and decodes again, so it loops as PlainDecoder::next
        // does and both sides pay for their seeks.
        auto ours = [&] {
            if (!decoder->decodeVideoFrame(frame))
            {
                decoder->seek(0);
                decoder->decodeVideoFrame(frame);
            }
            Nerra::CMVideoSamplingSampleFrame(&sampling, frame.bgra.data(), frame.width, frame.height);
        };
        PlainDecoder plain(path);
        auto baseline = [&] { plain.next(); };
        // An untimed pass of both, so that first-use costs stay out of the figures.
        for (int i = 0; i < kFrames; ++i)
        {
            ours();
            baseline();
        }
        // Waits for the warm-up's queued GL work, which could otherwise run on into the timed
        // blocks.
        glFinish();
        NerraBench::CompareInBlocks(state, kFrames, 1.0, "frame", "decode_alone_over_ours", ours, baseline);
        glFinish();
        const double oursNs = state.counters["ns_per_frame"], plainNs = state.counters["baseline_ns_per_frame"];
        // The goal's direction, the inverse of the ratio above: 2.6 ms against 2.0 ms gives 1.3
        // here and about 0.77 there. A zero baseline reports 0.
        state.counters["ours_over_decode_alone"] = plainNs > 0 ? oursNs / plainNs : 0;
        // The sampling's textures belong to the GL context, so they are released before it is
        // destroyed.
        Nerra::CMVideoSamplingRelease(&sampling);
        decoder.reset();
        Nerra::DestroyHeadlessGLContext(gl);
        std::remove(path.c_str());
    }
    // One iteration is 30 calls of each side, so the library's own time column covers both; the
    // per-frame figures are in the counters.
    BENCHMARK(BM_DecodeAndUploadMovieFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0);
}

// The mixer's block: 32 looping stereo float channels mixed by the kit's mixer thread into capture, against
// the least that mixing them asks, a gain multiply-add of the same samples into one buffer on this thread.
#include "Kits/SoundKit/SoundKit.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Benchmarks/Common/BenchTiming.h"

namespace
{
    using NerraBench::Clock;
    using NerraBench::Seconds;

    constexpr int kChannels = 32;
    constexpr unsigned int kBlock = 1024;
    constexpr int kBlocksPerRound = 50;
    // One second at the 44100 Hz given to createSound, after which a channel loops.
    constexpr int kFrames = 44100;

    void BM_MixBlocks(benchmark::State& state)
    {
        // The device is a local, so it is installed before the system is created and taken out
        // again after the system is released; otherwise a pointer to it would outlive this
        // function.
        const FMOD::CaptureDevice::Driver drivers[] = { { "bench", FMOD::kSpeakerStereo } };
        FMOD::CaptureDevice capture(drivers, 1);
        FMOD::InstallCaptureDevice(&capture);
        FMOD::System* system = nullptr;
        FMOD::System_Create(&system);
        system->setDSPBufferSize(kBlock, 4);
        system->init(kChannels, 0, nullptr);
        std::vector<std::vector<float>> sources(kChannels);
        for (int c = 0; c < kChannels; ++c)
        {
            sources[c].resize(size_t(kFrames) * 2);
            // i counts floats, not frames: left and right are interleaved, so a source holds 2 *
            // 44100 values.
            for (size_t i = 0; i < sources[c].size(); ++i)
                sources[c][i] = float(std::sin(0.001 * double(i) * double(c + 1)));
            FMOD::CreateSoundInfo info;
            // The length is in bytes: 88200 floats * 4 = 352800. Raw memory has no header, so
            // channels, rate and format have to be given here too.
            info.length = unsigned(sources[c].size() * sizeof(float));
            info.channels = 2;
            info.defaultFrequency = 44100;
            info.format = FMOD::kFormatPcmFloat;
            FMOD::Sound* sound = nullptr;
            system->createSound(sources[c].data(), FMOD::FMOD_OPENMEMORY | FMOD::FMOD_OPENRAW | FMOD::FMOD_LOOP_NORMAL,
                                &info, &sound);
            FMOD::Channel channel;
            system->playSound(sound, false, &channel);
            // Must stay equal to the 0.5f gain in the plain loop, or the two sides mix different
            // work.
            channel.setVolume(0.5f);
        }
        capture.Advance(kBlocksPerRound);  // warm both sides alike
        capture.Clear();

        auto start = Clock::now();
        for (auto _ : state)
        {
            capture.Advance(kBlocksPerRound);
            benchmark::DoNotOptimize(capture.Samples()[0]);
            capture.Clear();
        }
        const double ours = Seconds(start, Clock::now());

        std::vector<float> out(size_t(kBlock) * 2);
        size_t position = 0;
        // position lives outside the lambda, so each call goes on where the last one stopped, as a
        // looping channel does.
        auto plain = [&] {
            for (int b = 0; b < kBlocksPerRound; ++b)
            {
                // The channels add into out, so it has to be zeroed for each block.
                std::fill(out.begin(), out.end(), 0.0f);
                for (int c = 0; c < kChannels; ++c)
                {
                    const float* in = sources[c].data();
                    for (unsigned int i = 0; i < kBlock; ++i)
                    {
                        // Wraps in the middle of a block: from position 43008, i = 1092 reaches
                        // 44100 and reads frame 0 again. The index is in frames, hence the
                        // doubling below.
                        const size_t at = (position + i) % kFrames;
                        out[2 * i] += in[2 * at] * 0.5f;
                        out[2 * i + 1] += in[2 * at + 1] * 0.5f;
                    }
                }
                position = (position + kBlock) % kFrames;
                benchmark::DoNotOptimize(out.data());
            }
        };
        // An untimed round, the counterpart of the warming Advance above.
        plain();
        start = Clock::now();
        for (benchmark::IterationCount n = 0; n < state.iterations(); ++n)
            plain();
        const double baseline = Seconds(start, Clock::now());

        // Each iteration is 50 blocks on either side, so both times are divided by the same count.
        const double blocks = double(state.iterations()) * kBlocksPerRound;
        state.counters["ns_per_block"] = ours * 1e9 / blocks;
        state.counters["plain_mix_ns_per_block"] = baseline * 1e9 / blocks;
        state.counters["ratio_vs_plain_mix"] = baseline > 0 ? ours / baseline : 0;
        system->release();
        FMOD::InstallCaptureDevice(nullptr);
    }
    BENCHMARK(BM_MixBlocks)->Unit(benchmark::kMicrosecond);
}

// Clip sampling: 600 forward frames of a 200-curve streamed clip against seeking from the start for
// every frame, and 200 dense curves against a plain lerp loop over the same frames.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Benchmarks/Common/BenchTiming.h"
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Animation/kintra/Clip.h"

using namespace kintra;
using namespace kintra::animation;

namespace
{
    using NerraBench::Seconds;

    constexpr uint32_t kCurves = 200;
    constexpr int kFrames = 600;
    // 600 frames at this step run from 0 s to 599 / 60 = 9.983 s, just inside the 10 s that the
    // stream covers.
    constexpr float kStep = 1.0f / 60.0f;

    // The stream mixes integers and floats in one array of words. memcpy keeps the float's bits
    // without breaking the aliasing rules; a plain conversion would turn 0.5 into 0.
    void PushFloat(std::vector<uint32_t>& words, float value)
    {
        uint32_t word;
        std::memcpy(&word, &value, 4);
        words.push_back(word);
    }

    // Every curve keyed every 1/30 s over 10 s, then the closing block.
    std::vector<uint32_t> StreamWords()
    {
        std::vector<uint32_t> words;
        // 301 blocks, at 0 s to 10 s. Each has a time, a key count and 200 keys of 5 words, so
        // 1002 words; with the closing pair the stream is 301 * 1002 + 2 = 301604 words long.
        for (int block = 0; block <= 300; ++block)
        {
            PushFloat(words, float(block) / 30.0f);
            words.push_back(kCurves);
            for (uint32_t c = 0; c < kCurves; ++c)
            {
                words.push_back(c);
                PushFloat(words, 0.01f * float(c));
                PushFloat(words, -0.5f);
                PushFloat(words, 1.0f);
                PushFloat(words, float(block) + float(c));
            }
        }
        // A block with no keys at infinity: no finite sample time reaches it, so a reader going
        // forward meets a later block before the data ends.
        PushFloat(words, std::numeric_limits<float>::infinity());
        words.push_back(0);
        return words;
    }

    struct SamplingSetup
    {
        // clip holds raw pointers into words and samples. A copied setup would still point into
        // the first one's vectors, and resizing either vector after construction would leave its
        // pointer dangling.
        memory::KintraAllocator allocator{kMemAnimation};
        std::vector<uint32_t> words = StreamWords();
        std::vector<float> samples;
        Clip clip{};
        std::vector<float> output = std::vector<float>(kCurves);

        SamplingSetup()
        {
            clip.m_StreamedClip.dataSize = uint32_t(words.size());
            clip.m_StreamedClip.data = words.data();
            clip.m_StreamedClip.curveCount = kCurves;
            samples.resize(size_t(kFrames + 1) * kCurves);
            // 200 curves is not a multiple of 97, so the same curve differs from one frame to the
            // next and the lerp has real work to do.
            for (size_t i = 0; i < samples.size(); ++i)
                samples[i] = float(i % 97) * 0.25f;
            clip.m_DenseClip.m_FrameCount = kFrames + 1;
            clip.m_DenseClip.m_CurveCount = kCurves;
            // Half the playback rate, so odd playback frames fall midway between two samples:
            // frame 1 is at position 0.5. The last, frame 599, is at 299.5, well short of the 601
            // stored frames.
            clip.m_DenseClip.m_SampleRate = 30.0f;
            clip.m_DenseClip.m_BeginTime = 0.0f;
            clip.m_DenseClip.m_SampleArraySize = uint32_t(samples.size());
            clip.m_DenseClip.m_SampleArray = samples.data();
        }
    };

    void BM_StreamedForwardPlayback(benchmark::State& state)
    {
        SamplingSetup setup;
        StreamedClipMemory memory;
        CreateStreamedClipMemory(&setup.clip, memory, setup.allocator);
        auto start = NerraBench::Clock::now();
        for (auto _ : state)
        {
            // Rewinds once for each iteration. Within the 600 frames the memory keeps its read
            // position, so each sample goes on from the one before.
            memory.m_Time = -std::numeric_limits<float>::infinity();
            memory.m_ReadByteOffset = 0;
            for (int frame = 0; frame < kFrames; ++frame)
                SampleStreamedClip(setup.clip.m_StreamedClip, memory, float(frame) * kStep, setup.output.data());
            benchmark::DoNotOptimize(setup.output.data());
            benchmark::ClobberMemory();
        }
        const double ours = Seconds(start);

        // The baseline forgets the read position every frame and scans from the first block.
        start = NerraBench::Clock::now();
        for (benchmark::IterationCount n = 0; n < state.iterations(); ++n)
        {
            // The cost grows with the frame: frame 599 has to pass blocks 0 to 299 again, where
            // forward playback meets a new block on about every second frame.
            for (int frame = 0; frame < kFrames; ++frame)
            {
                memory.m_Time = -std::numeric_limits<float>::infinity();
                memory.m_ReadByteOffset = 0;
                SampleStreamedClip(setup.clip.m_StreamedClip, memory, float(frame) * kStep, setup.output.data());
            }
            benchmark::DoNotOptimize(setup.output.data());
            benchmark::ClobberMemory();
        }
        const double baseline = Seconds(start);
        // Released after both loops, since the baseline uses the same memory, and with the
        // allocator that created it.
        DestroyStreamedClipMemory(memory, setup.allocator);

        const double frames = double(state.iterations()) * kFrames;
        state.counters["us_per_frame"] = ours * 1e6 / frames;
        state.counters["baseline_us_per_frame"] = baseline * 1e6 / frames;
        state.counters["speedup_vs_seek_from_start"] = ours > 0 ? baseline / ours : 0;
    }
    BENCHMARK(BM_StreamedForwardPlayback);

    void BM_DenseSampling(benchmark::State& state)
    {
        SamplingSetup setup;
        const DenseClip& dense = setup.clip.m_DenseClip;
        auto start = NerraBench::Clock::now();
        for (auto _ : state)
        {
            for (int frame = 0; frame < kFrames; ++frame)
                SampleDenseClip(dense, float(frame) * kStep, setup.output.data());
            benchmark::DoNotOptimize(setup.output.data());
            benchmark::ClobberMemory();
        }
        const double ours = Seconds(start);

        // The same frames and fraction computed inline, then one lerp per curve.
        start = NerraBench::Clock::now();
        for (benchmark::IterationCount n = 0; n < state.iterations(); ++n)
        {
            for (int frame = 0; frame < kFrames; ++frame)
            {
                const float position = float(frame) * kStep * dense.m_SampleRate;
                const int a = int(position);
                // Stops at the last stored frame, so that frameB stays inside the array: a = 600
                // would give b = 600 and not 601.
                const int b = a + 1 < dense.m_FrameCount ? a + 1 : dense.m_FrameCount - 1;
                const float f = position - float(a);
                // Samples are stored frame by frame, so frame a starts at a * 200 and its curves
                // lie side by side.
                const float* frameA = setup.samples.data() + size_t(a) * kCurves;
                const float* frameB = setup.samples.data() + size_t(b) * kCurves;
                for (uint32_t c = 0; c < kCurves; ++c)
                    setup.output[c] = frameA[c] + f * (frameB[c] - frameA[c]);
            }
            benchmark::DoNotOptimize(setup.output.data());
            benchmark::ClobberMemory();
        }
        const double baseline = Seconds(start);

        const double frames = double(state.iterations()) * kFrames;
        state.counters["us_per_frame"] = ours * 1e6 / frames;
        state.counters["baseline_us_per_frame"] = baseline * 1e6 / frames;
        // Ours over the baseline, so below 1 is faster than the plain loop; the streamed
        // benchmark's speedup is the other way round.
        state.counters["ratio_to_plain_lerp"] = baseline > 0 ? ours / baseline : 0;
    }
    BENCHMARK(BM_DenseSampling);
}

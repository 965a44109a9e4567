// 1024 x 1024 blits through the specialised routines against the generic routines forced for the same pair,
// and a same-format copy against memcpy of the same bytes. Figures from one run, printed as ratios.
#include "Runtime/Textures/Image/Blitter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>
#include "Benchmarks/Common/BenchTiming.h"

namespace
{
    using NerraBench::Seconds;
    // Side of the square source in pixels. The halving benchmark writes to a destination of half
    // this side, 512.
    const int kSize = 1024;

    // Sizes the caller's vector and returns a surface pointing into it. The vector has to outlive
    // the surface and must not be resized meanwhile. Rows are packed without padding: 1024 x 1024
    // at 4 bytes a pixel gives a pitch of 4096 and 4,194,304 bytes.
    BlitSurface Surface(const PixelFormat& format, int width, int height, std::vector<uint8_t>& pixels)
    {
        pixels.resize(size_t(width) * height * format.BytesPerPixel());
        BlitSurface s;
        s.width = width;
        s.height = height;
        s.pitch = width * format.BytesPerPixel();
        s.format = format;
        s.pixels = pixels.data();
        return s;
    }

    // Slots count from 1, so Slot(7) is element 6 of the standard formats. Slot 0 is not valid.
    const PixelFormat& Slot(int slot)
    {
        return StandardPixelFormats()[slot - 1];
    }

    // Labels for the three counters. The pointers are kept as given, and the callers pass string
    // literals.
    struct CounterNames
    {
        const char* ours;
        const char* baseline;
        // Above 1 when ours is the faster.
        const char* ratio;
    };

    // Runs ours then the baseline once per iteration, each timed on its own (their outputs kept), and
    // prints the milliseconds of each per iteration and the baseline's time over ours.
    template <class Ours, class Baseline>
    void Alternate(benchmark::State& state, Ours ours, Baseline baseline, std::vector<uint8_t>& oursOut,
                   std::vector<uint8_t>& baselineOut, const CounterNames& names)
    {
        double oursSeconds = 0.0, baselineSeconds = 0.0;
        for (auto _ : state)
        {
            // Taking turns within an iteration lets a change in the machine's speed fall on both
            // sides alike, which keeps the ratio steadier than two separate loops would.
            auto start = NerraBench::Clock::now();
            ours();
            oursSeconds += Seconds(start);
            benchmark::DoNotOptimize(oursOut.data());
            start = NerraBench::Clock::now();
            baseline();
            baselineSeconds += Seconds(start);
            benchmark::DoNotOptimize(baselineOut.data());
        }
        const double n = double(state.iterations());
        // Seconds become milliseconds per iteration: 0.5 s over 100 iterations is 5 ms.
        state.counters[names.ours] = oursSeconds * 1e3 / n;
        state.counters[names.baseline] = baselineSeconds * 1e3 / n;
        state.counters[names.ratio] = oursSeconds > 0 ? baselineSeconds / oursSeconds : 0;
    }

    // Both sides read one source and write to destinations of their own with equal size and
    // format. The generic converter is set up before the timing starts, so its setup is not
    // charged to the baseline.
    void Compare(benchmark::State& state, const PixelFormat& to, const PixelFormat& from, int destinationSize,
                 BlitMode mode, int kind)
    {
        std::vector<uint8_t> sourcePixels, a, b;
        const BlitSurface src = Surface(from, kSize, kSize, sourcePixels);
        // Fills the source with a repeatable, varied pattern, after Surface has given the vector
        // its size. Byte 0 is 0, and byte 1 is 2654435761 >> 13 = 324027, whose low eight bits are
        // 187.
        for (size_t i = 0; i < sourcePixels.size(); ++i)
            sourcePixels[i] = uint8_t(i * 2654435761u >> 13);
        const BlitSurface dstA = Surface(to, destinationSize, destinationSize, a);
        const BlitSurface dstB = Surface(to, destinationSize, destinationSize, b);
        BlitConverter generic;
        SetupGenericConverter(generic, to, from, kind);

        Alternate(
            state, [&] { Blit(dstA, src, mode); }, [&] { RunConverter(generic, dstB, src); }, a, b,
            {"specialised_ms", "generic_ms", "speedup_vs_generic"});
    }

    void BM_RGB565ToARGB8888(benchmark::State& state)
    {
        // The destination format comes first and the source second, here and in the benchmarks
        // below.
        Compare(state, Slot(7), Slot(3), kSize, kBlitCopy, kConvertFormat);
    }
    void BM_ARGB4444ToARGB8888(benchmark::State& state)
    {
        Compare(state, Slot(7), Slot(6), kSize, kBlitCopy, kConvertFormat);
    }
    void BM_ARGB8888ToRGB565(benchmark::State& state)
    {
        Compare(state, Slot(3), Slot(7), kSize, kBlitCopy, kConvertFormat);
    }
    void BM_BilinearHalvingARGB8888(benchmark::State& state)
    {
        // The mode given to Blit and the kind given to the generic converter have to name the same
        // filter, or the two sides would do different work.
        Compare(state, Slot(7), Slot(7), kSize / 2, kBlitScaleBilinear, kConvertBilinear);
    }

    void BM_SameFormatCopy(benchmark::State& state)
    {
        std::vector<uint8_t> sourcePixels, a, b;
        const BlitSurface src = Surface(Slot(7), kSize, kSize, sourcePixels);
        const BlitSurface dst = Surface(Slot(7), kSize, kSize, a);
        // The memcpy target matches the blit's destination in size, and since rows have no padding
        // one call covers the whole image.
        b.resize(a.size());
        Alternate(
            state, [&] { Blit(dst, src, kBlitCopy); },
            [&] { std::memcpy(b.data(), sourcePixels.data(), b.size()); }, a, b,
            {"blit_ms", "memcpy_ms", "speed_vs_memcpy"});
    }

    BENCHMARK(BM_RGB565ToARGB8888)->Unit(benchmark::kMillisecond);
    BENCHMARK(BM_ARGB4444ToARGB8888)->Unit(benchmark::kMillisecond);
    BENCHMARK(BM_ARGB8888ToRGB565)->Unit(benchmark::kMillisecond);
    BENCHMARK(BM_BilinearHalvingARGB8888)->Unit(benchmark::kMillisecond);
    BENCHMARK(BM_SameFormatCopy)->Unit(benchmark::kMillisecond);
}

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
    const int kSize = 1024;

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

    const PixelFormat& Slot(int slot)
    {
        return StandardPixelFormats()[slot - 1];
    }

    void Compare(benchmark::State& state, const PixelFormat& to, const PixelFormat& from, int destinationSize,
                 BlitMode mode, int kind)
    {
        std::vector<uint8_t> sourcePixels, a, b;
        const BlitSurface src = Surface(from, kSize, kSize, sourcePixels);
        for (size_t i = 0; i < sourcePixels.size(); ++i)
            sourcePixels[i] = uint8_t(i * 2654435761u >> 13);
        const BlitSurface dstA = Surface(to, destinationSize, destinationSize, a);
        const BlitSurface dstB = Surface(to, destinationSize, destinationSize, b);
        BlitConverter generic;
        SetupGenericConverter(generic, to, from, kind);

        double ours = 0.0, baseline = 0.0;
        for (auto _ : state)
        {
            auto start = NerraBench::Clock::now();
            Blit(dstA, src, mode);
            ours += Seconds(start);
            benchmark::DoNotOptimize(a.data());
            start = NerraBench::Clock::now();
            RunConverter(generic, dstB, src);
            baseline += Seconds(start);
            benchmark::DoNotOptimize(b.data());
        }
        const double n = double(state.iterations());
        state.counters["specialised_ms"] = ours * 1e3 / n;
        state.counters["generic_ms"] = baseline * 1e3 / n;
        state.counters["speedup_vs_generic"] = ours > 0 ? baseline / ours : 0;
    }

    void BM_RGB565ToARGB8888(benchmark::State& state)
    {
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
        Compare(state, Slot(7), Slot(7), kSize / 2, kBlitScaleBilinear, kConvertBilinear);
    }

    void BM_SameFormatCopy(benchmark::State& state)
    {
        std::vector<uint8_t> sourcePixels, a, b;
        const BlitSurface src = Surface(Slot(7), kSize, kSize, sourcePixels);
        const BlitSurface dst = Surface(Slot(7), kSize, kSize, a);
        b.resize(a.size());
        double ours = 0.0, baseline = 0.0;
        for (auto _ : state)
        {
            auto start = NerraBench::Clock::now();
            Blit(dst, src, kBlitCopy);
            ours += Seconds(start);
            benchmark::DoNotOptimize(a.data());
            start = NerraBench::Clock::now();
            std::memcpy(b.data(), sourcePixels.data(), b.size());
            baseline += Seconds(start);
            benchmark::DoNotOptimize(b.data());
        }
        const double n = double(state.iterations());
        state.counters["blit_ms"] = ours * 1e3 / n;
        state.counters["memcpy_ms"] = baseline * 1e3 / n;
        state.counters["speed_vs_memcpy"] = ours > 0 ? baseline / ours : 0;
    }

    BENCHMARK(BM_RGB565ToARGB8888)->Unit(benchmark::kMillisecond);
    BENCHMARK(BM_ARGB4444ToARGB8888)->Unit(benchmark::kMillisecond);
    BENCHMARK(BM_ARGB8888ToRGB565)->Unit(benchmark::kMillisecond);
    BENCHMARK(BM_BilinearHalvingARGB8888)->Unit(benchmark::kMillisecond);
    BENCHMARK(BM_SameFormatCopy)->Unit(benchmark::kMillisecond);
}

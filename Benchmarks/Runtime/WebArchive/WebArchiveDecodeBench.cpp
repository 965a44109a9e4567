// LZMA archive decoding through a memory stream, against `xz --format=lzma -d` on the same data in the same run.
#include "Runtime/WebArchive/WebArchiveStreams.h"
#include "Tools/WebArchiveWriter/WebArchiveWriter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include "Benchmarks/Common/BenchTiming.h"

namespace
{
    using NerraBench::Seconds;
    // Compressed bytes handed to the stream per Feed call.
    const size_t kChunk = 131072;

    struct Sample
    {
        std::vector<uint8_t> uncompressed;
        std::vector<uint8_t> lzma;
        std::string path;

        Sample()
        {
            uncompressed = NerraTools::MakeTestData(24 << 20, 42);
            lzma = NerraTools::CompressLzma(uncompressed, 8388608, 6);
            // A writable array, because mkstemp replaces the X characters with the name it
            // actually created; path is therefore copied only afterwards.
            char name[] = "/tmp/nerra-bench-XXXXXX";
            const int fd = mkstemp(name);
            path = name;
            FILE* file = fdopen(fd, "wb");
            std::fwrite(lzma.data(), 1, lzma.size(), file);
            // Flushes the data and closes the descriptor too, so xz later finds the complete file.
            std::fclose(file);
        }
        ~Sample() { unlink(path.c_str()); }
    };

    Sample& GetSample()
    {
        // Built on the first call and shared from then on; the temporary file is removed when the
        // static is destroyed at normal exit.
        static Sample sample;
        return sample;
    }


    // Starts a new stream per call, so no decoder state carries over and its setup and teardown
    // count towards the measured time.
    void DecodeWithStream(const Sample& sample)
    {
        Nerra::CompressedFileStreamMemory stream;
        for (size_t at = 0; at < sample.lzma.size(); at += kChunk)
            stream.Feed(sample.lzma.data() + at, std::min(kChunk, sample.lzma.size() - at));
        // A short or failed decode stops the process, so that its time is never reported as a
        // result.
        if (stream.GetProcessedSize() != sample.uncompressed.size() || !stream.errorText.empty())
            std::abort();
        benchmark::DoNotOptimize(stream.GetBlocks().blocks.data());
    }

    void DecodeWithXz(const Sample& sample)
    {
        // Reads the file and discards the output; the measured time also includes starting the
        // shell and xz.
        const std::string command = "xz --format=lzma -d -c '" + sample.path + "' > /dev/null";
        if (std::system(command.c_str()) != 0)
            std::abort();
    }

    void BM_LzmaArchiveDecode(benchmark::State& state)
    {
        // Fetched before the loop, so generating and compressing the data is not timed.
        const Sample& sample = GetSample();
        double ours = 0, xz = 0;
        for (auto _ : state)
        {
            auto start = std::chrono::steady_clock::now();
            DecodeWithStream(sample);
            ours += Seconds(start);
            start = std::chrono::steady_clock::now();
            DecodeWithXz(sample);
            xz += Seconds(start);
            state.SetIterationTime(ours + xz);
        }
        // Uncompressed megabytes (10^6 bytes) over all iterations: 25165824 bytes five times is
        // about 125.8. With 1.0 s for the stream and 1.5 s for xz, that gives 125.8 and 83.9 MB/s
        // and a ratio of 1.5, where above 1 means the stream is faster.
        const double megabytes = double(sample.uncompressed.size()) * double(state.iterations()) / 1e6;
        state.counters["ours_MBps"] = megabytes / ours;
        state.counters["xz_MBps"] = megabytes / xz;
        state.counters["ratio_ours_to_xz"] = xz / ours;
        std::printf("LZMA archive decode: ours %.1f MB/s, xz --format=lzma -d %.1f MB/s, ratio %.2f\n",
                    megabytes / ours, megabytes / xz, xz / ours);
    }
}

BENCHMARK(BM_LzmaArchiveDecode)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

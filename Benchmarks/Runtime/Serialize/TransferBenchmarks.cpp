// Read and write transfer throughput of an array-heavy object against memcpy of the same bytes.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Serialize/SerializeUtility.h"

namespace
{
    // A small record of mixed field widths, transferred field by field, so its array cannot be
    // treated as one run of equal scalars. The fields take 4 + 4 + 4 + 2 + 1 = 15 bytes, and Align
    // comes after them, before the next element.
    struct Vertex
    {
        float x = 0, y = 0, z = 0;
        uint16_t bone = 0;
        uint8_t weight = 0;
        static const char* GetTypeString() { return "Vertex"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(x, "x");
            transfer.Transfer(y, "y");
            transfer.Transfer(z, "z");
            transfer.Transfer(bone, "bone");
            transfer.Transfer(weight, "weight");
            transfer.Align();
        }
    };

    // Mixes flat scalar arrays with arrays of structs and strings. One Transfer serves reading and
    // writing, so the order of its calls is the stream's layout for both; a field added here
    // changes the byte count that every benchmark reports.
    struct HeavyObject
    {
        std::string m_Name;
        dynamic_array<float> m_Samples;
        std::vector<int32_t> m_Indices;
        std::vector<Vertex> m_Vertices;
        std::vector<std::string> m_Names;

        static const char* GetTypeString() { return "HeavyObject"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(m_Name, "m_Name");
            transfer.Transfer(m_Samples, "m_Samples");
            transfer.Transfer(m_Indices, "m_Indices");
            transfer.Transfer(m_Vertices, "m_Vertices");
            transfer.Transfer(m_Names, "m_Names");
        }
    };

    HeavyObject MakeHeavyObject()
    {
        HeavyObject o;
        o.m_Name = "heavy";
        // 1,048,576 floats are 4 MiB and the 524,288 indices below another 2 MiB, so flat arrays
        // make up most of the stream.
        o.m_Samples.resize_initialized(1 << 20);
        for (size_t i = 0; i < o.m_Samples.size(); ++i)
            o.m_Samples[i] = float(i) * 0.5f;
        o.m_Indices.resize(1 << 19);
        for (size_t i = 0; i < o.m_Indices.size(); ++i)
            o.m_Indices[i] = int32_t(i * 3);
        o.m_Vertices.resize(1 << 16);
        // 65,536 vertices use each uint16_t value once, while the weight wraps at 256: i = 300
        // gives bone 300 and weight 44.
        for (size_t i = 0; i < o.m_Vertices.size(); ++i)
            o.m_Vertices[i] = {float(i), 1, 2, uint16_t(i), uint8_t(i)};
        for (int i = 0; i < 4096; ++i)
            o.m_Names.push_back("name" + std::to_string(i));
        return o;
    }

    // Seconds per memcpy of size bytes, the best of several runs.
    double MemcpySeconds(size_t size)
    {
        // Both vectors are filled here, so their pages are already touched and no first-touch page
        // faults fall into the timed copy.
        std::vector<uint8_t> from(size, 1), to(size);
        double best = 1e9;
        for (int i = 0; i < 10; ++i)
        {
            const auto start = std::chrono::steady_clock::now();
            std::memcpy(to.data(), from.data(), size);
            // Together with ClobberMemory this makes the copied bytes count as observed; without
            // them the compiler could drop the memcpy.
            benchmark::DoNotOptimize(to.data());
            benchmark::ClobberMemory();
            best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        return best;
    }

    // Takes the total seconds of all runs, but the bytes of one. With 8,000,000 bytes, 10 runs and
    // 0.02 s, ours is 4,000 MB/s; a memcpy of 0.001 s is 8,000 MB/s, so the ratio is 0.5. Ours is
    // a mean and memcpy a best of ten, so noise tends to lower the ratio.
    void Report(benchmark::State& state, size_t bytes, double oursSeconds, size_t runs)
    {
        const double oursMBs = double(bytes) * double(runs) / oursSeconds / 1e6;
        const double memcpyMBs = double(bytes) / MemcpySeconds(bytes) / 1e6;
        state.counters["ours_MB/s"] = oursMBs;
        state.counters["memcpy_MB/s"] = memcpyMBs;
        state.counters["ratio_to_memcpy"] = oursMBs / memcpyMBs;
        state.SetBytesProcessed(int64_t(bytes) * int64_t(runs));
    }

    // The transfer alone: the buffer already has room for the whole stream, so no block lock grows it.
    void BM_WriteTransfer(benchmark::State& state)
    {
        HeavyObject object = MakeHeavyObject();
        dynamic_array<uint8_t> buffer;
        // This untimed write also fixes the size that every later pass is checked against.
        WriteDataToBuffer(object, buffer);
        const size_t size = buffer.size();
        double seconds = 0;
        size_t runs = 0;
        for (auto _ : state)
        {
            const auto start = std::chrono::steady_clock::now();
            // Provider and transfer are built anew in each pass, inside the timed span, so their
            // setup counts towards the result.
            MemoryCacheWriter provider(buffer);
            BinaryWriteTransfer transfer(0, kNoBuildTarget);
            transfer.GetCachedWriter().InitWrite(provider);
            object.Transfer(transfer);
            // Finishing the writer belongs to the write, so it comes before the clock is read.
            transfer.GetCachedWriter().CompleteWriting();
            benchmark::DoNotOptimize(buffer.data());
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            ++runs;
        }
        // The passes share one buffer. If a pass left it longer or shorter than the first write
        // did, the byte count given to Report would not match the work timed.
        if (buffer.size() != size)
            state.SkipWithError("stream size changed");
        Report(state, size, seconds, runs);
    }

    // WriteDataToBuffer as callers use it: the buffer starts empty and grows by doubling.
    void BM_WriteTransferIntoEmptyBuffer(benchmark::State& state)
    {
        HeavyObject object = MakeHeavyObject();
        dynamic_array<uint8_t> buffer;
        double seconds = 0;
        size_t runs = 0;
        for (auto _ : state)
        {
            const auto start = std::chrono::steady_clock::now();
            WriteDataToBuffer(object, buffer);
            benchmark::DoNotOptimize(buffer.data());
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            ++runs;
        }
        // The size is read after the loop because nothing is written before it; until the first
        // pass the buffer is empty.
        Report(state, buffer.size(), seconds, runs);
    }

    // Reads into the same object each time, so its arrays keep their storage.
    void BM_ReadTransfer(benchmark::State& state)
    {
        HeavyObject object = MakeHeavyObject();
        dynamic_array<uint8_t> buffer;
        WriteDataToBuffer(object, buffer);
        HeavyObject copy;
        // An untimed read first, so that the allocations for copy's arrays do not fall into the
        // first timed pass.
        ReadDataFromBuffer(copy, buffer);
        double seconds = 0;
        size_t runs = 0;
        for (auto _ : state)
        {
            const auto start = std::chrono::steady_clock::now();
            ReadDataFromBuffer(copy, buffer);
            benchmark::DoNotOptimize(copy.m_Samples.data());
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            ++runs;
        }
        Report(state, buffer.size(), seconds, runs);
    }
}

// The unit affects the library's own time columns; the MB/s counters and the ratio are computed in
// Report and do not change with it.
BENCHMARK(BM_WriteTransfer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteTransferIntoEmptyBuffer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadTransfer)->Unit(benchmark::kMillisecond);

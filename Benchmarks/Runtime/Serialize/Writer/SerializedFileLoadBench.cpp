// Loading whole serialized files (100,000 small objects; a few large arrays, about 50 MB each) against
// reading the same file's bytes into memory through the reader the load uses (see RawReadOnce). Both run
// once untimed first, so each finds the file in the page cache and the heap warm; prints the fastest round
// of each, the load's bandwidth and its ratio to the raw read's.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/ObjectModelRuntime.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Files/File.h"
#include "Runtime/BaseClasses/AwakeQueue.h"
#include "Runtime/Serialize/FileCache.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/Writer/SerializedFileWriter.h"

namespace
{
    class BenchAsset : public EditorExtension
    {
    public:
        static constexpr int kClassID = 200;
        explicit BenchAsset(MemoryLabel label) : EditorExtension(label) {}
        int GetClassID() const override { return kClassID; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(m_Name, "m_Name");
            transfer.Transfer(m_Reference, "m_Reference");
            transfer.Transfer(m_Values, "m_Values");
        }
        void VirtualTransferWrite(BinaryWriteTransfer& transfer) override { Transfer(transfer); }
        void VirtualTransferRead(BinaryReadTransfer& transfer) override { Transfer(transfer); }

        std::string m_Name;
        PPtr<Object> m_Reference;
        // Object data lives as long as its object: a heap label, not temporary scratch.
        dynamic_array<float> m_Values{ kMemDefault };
    };

    std::string MakeFile(const char* name, int objects, size_t floatsPerObject)
    {
        static bool initialized = false;
        if (!initialized)
        {
            initialized = true;
            InitializeObjectModelRuntime();
            Object::RegisterClass(ClassID::Object, -1, "Object", int(sizeof(Object)), nullptr, true);
            Object::RegisterClass(ClassID::EditorExtension, ClassID::Object, "EditorExtension",
                int(sizeof(EditorExtension)), nullptr, true);
            Object::RegisterClass(BenchAsset::kClassID, ClassID::EditorExtension, "BenchAsset", int(sizeof(BenchAsset)),
                &ProduceObjectOfClass<BenchAsset>, false);
        }
        // Written once per run into a folder of its own: a file of an older build, or of another run at
        // the same time, is never loaded.
        static const struct Folder
        {
            std::string path;
            Folder()
            {
                char pattern[] = "/tmp/nerra-bench-load-XXXXXX";
                path = mkdtemp(pattern) ? pattern : "";
            }
            ~Folder()
            {
                if (!path.empty())
                    std::filesystem::remove_all(path);
            }
        } folder;
        if (folder.path.empty())
            return std::string();
        const std::string path = folder.path + "/" + name;
        if (IsFileCreated(path))
            return path;
        PathNamePersistentManager manager(2);
        SerializedFileWriter writer;
        writer.BeginReferences(manager, path);
        BenchAsset asset(kMemBaseObject);
        asset.m_Values.resize_initialized(floatsPerObject, 1.5f);
        for (int i = 1; i <= objects; ++i)
        {
            asset.m_Name = "object " + std::to_string(i);
            asset.m_Reference = PPtr<Object>(manager.GetInstanceIDFromPathAndFileID(path, i % objects + 1));
            writer.AddObject(i, asset);
        }
        writer.EndReferences();
        writer.WriteToFile(path);
        return path;
    }

    // Whether every object of the load came back with its data: a load that skipped work would not.
    bool HoldsTheWrittenData(const AwakeQueue& queue, int objects, size_t floatsPerObject)
    {
        int seen = 0;
        for (int q = 0; q < AwakeQueue::kQueueCount; ++q)
            for (const AwakeQueue::Item& item : queue.GetQueue(q))
            {
                const BenchAsset& asset = *static_cast<const BenchAsset*>(item.object);
                if (item.classID != BenchAsset::kClassID || asset.m_Values.size() != floatsPerObject ||
                    asset.m_Values[0] != 1.5f || asset.m_Values[floatsPerObject - 1] != 1.5f ||
                    asset.m_Name.compare(0, 7, "object ") != 0)
                    return false;
                ++seen;
            }
        return seen == objects;
    }

    // The file's bytes through the reader the load opens, with its direct reads of a megabyte at a time
    // (one read of the whole file is slower: its copy runs far past the caches), into a block of the heap
    // the load's objects take their data from, made for the round as the load makes its objects.
    double RawReadOnce(const std::string& path, size_t length)
    {
        const auto t0 = std::chrono::steady_clock::now();
        uint8_t* buffer = static_cast<uint8_t*>(AllocateMemory(length, kMemDefault, 16));
        {
            FileCacherRead cache(path, kSerializedFileCacheSize, kSerializedFileCacheCount);
            constexpr size_t kPiece = 1 << 20;
            for (size_t position = 0; position < length; position += kPiece)
                cache.DirectRead(buffer + position, position, std::min(kPiece, length - position));
        }
        benchmark::DoNotOptimize(buffer);
        benchmark::ClobberMemory();
        FreeMemory(buffer, kMemDefault);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }

    // One whole load; false when it did not bring back the written objects. The objects are deleted.
    bool LoadOnce(const std::string& path, int objects, size_t floatsPerObject, double* seconds)
    {
        const auto t0 = std::chrono::steady_clock::now();
        PathNamePersistentManager manager(kSerializedFileCacheCount);
        manager.LoadFileCompletelyThreaded(path, nullptr, nullptr, -1, true, nullptr);
        AwakeQueue queue(kMemTempAlloc);
        manager.ExtractAwakeQueue(queue);
        *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const bool whole = HoldsTheWrittenData(queue, objects, floatsPerObject);
        for (int q = 0; q < AwakeQueue::kQueueCount; ++q)
            for (const AwakeQueue::Item& item : queue.GetQueue(q))
                DeleteObject(item.object);
        return whole;
    }

    void LoadWhole(benchmark::State& state, const std::string& path, int objects, size_t floatsPerObject)
    {
        if (path.empty() || !IsFileCreated(path))
        {
            state.SkipWithError("the file to load could not be written");
            return;
        }
        const size_t length = GetFileLength(path);
        // The fastest of each side's rounds: on a loaded machine a round may lose its core for a while.
        double rawSeconds = 1e30, loadSeconds = 1e30, unused = 0;
        RawReadOnce(path, length);
        if (!LoadOnce(path, objects, floatsPerObject, &unused))
        {
            state.SkipWithError("the load did not bring back the written objects");
            return;
        }
        for (auto _ : state)
        {
            rawSeconds = std::min(rawSeconds, RawReadOnce(path, length));
            double seconds = 0;
            if (!LoadOnce(path, objects, floatsPerObject, &seconds))
                state.SkipWithError("the load did not bring back the written objects");
            loadSeconds = std::min(loadSeconds, seconds);
            state.SetIterationTime(seconds);
        }
        const double mb = double(length) / (1024.0 * 1024.0);
        state.counters["load_MBps"] = mb / loadSeconds;
        state.counters["raw_read_MBps"] = mb / rawSeconds;
        state.counters["load_to_raw_ratio"] = rawSeconds / loadSeconds;
        std::printf("%s: load %.0f MB/s, raw read %.0f MB/s, ratio %.3f\n", path.c_str(), mb / loadSeconds,
            mb / rawSeconds, rawSeconds / loadSeconds);
    }

    void BM_LoadSmallObjects(benchmark::State& state)
    {
        LoadWhole(state, MakeFile("small-objects", 100000, 120), 100000, 120);
    }
    BENCHMARK(BM_LoadSmallObjects)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

    void BM_LoadLargeArrays(benchmark::State& state)
    {
        LoadWhole(state, MakeFile("large-arrays", 5, 2621440), 5, 2621440);
    }
    BENCHMARK(BM_LoadLargeArrays)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
}

#pragma once
// Feeds a downloading web archive to its stream on a decompression thread, in chunks of 131072 bytes.

#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/WebArchive/WebArchiveFormat.h"

#include <atomic>
#include <memory>
#include <string>

namespace Nerra
{
    constexpr size_t kWebArchiveChunkSize = 131072;
    // Chunks of one loader waiting for its thread; the downloading side waits beyond that.
    constexpr int kMaxChunksInFlight = 9;
    // Spare chunks kept for all loaders together.
    constexpr int kMaxPooledChunks = 4;

    class WebArchiveLoader;

    struct WebArchiveLoaderLink
    {
        WebArchiveLoaderLink* previous = nullptr;
        WebArchiveLoaderLink* next = nullptr;
        WebArchiveLoader* loader = nullptr;
    };

    class WebArchiveLoader
    {
    public:
        // cacheUrl null or empty: the archive is kept in memory; else it is written into the download cache.
        WebArchiveLoader(const char* cacheUrl, int cacheVersion, uint32_t crc);
        WebArchiveLoader(const WebArchiveLoader&) = delete;
        WebArchiveLoader& operator=(const WebArchiveLoader&) = delete;

        void Retain();
        // Destroys the loader when the last reference goes.
        void Release();

        // Appends downloaded bytes (main thread); final marks the end of the download.
        void FeedData(const uint8_t* data, size_t length, bool final);
        bool IsDone() const;
        // The per-frame step (main thread).
        void Update();
        // Waits for the thread to end by itself, then updates once. Only after the download has finished.
        void BlockUntilLoaded();

        bool HasFailed() const { return failed.load(std::memory_order_acquire); }
        // Valid once HasFailed answers true.
        const std::string& GetError() const { return errorText; }
        bool IsHeaderParsed() const { return headerParsed.load(std::memory_order_acquire); }
        // Only once the header is parsed.
        const WebArchiveHeader& GetHeader() const { return header; }
        bool IsCached() const { return !cacheUrl.empty(); }
        bool IsFinished() const { return finished.load(std::memory_order_acquire); }
        Thread& GetThread() { return thread; }
        int GetReadyLevels() const { return readyLevels; }
        bool AreLevelsReady() const { return levelsReady; }
        int GetInFlightChunks() const { return inFlightChunks.load(); }
        // The most chunks that were ever waiting at once for this loader.
        int GetPeakInFlightChunks() const { return peakInFlightChunks.load(); }
        // The stream, under the global loader mutex (see LockWebArchiveLoaders).
        FileStream* GetStream() const { return stream.get(); }

    private:
        friend void UpdateWebArchiveLoaders();
        friend void ShutdownWebArchiveLoaders();

        struct Chunk
        {
            size_t size;
            uint8_t* data;
        };

        ~WebArchiveLoader();

        static void* ThreadEntry(void* self);
        void Loop();
        void EndOfDownload();
        void Finish();
        bool Process(const uint8_t* data, size_t length);
        void CreateStream();
        void Fail(const std::string& text);
        // Counts the levels whose data is available (the main thread's part of Update).
        void AdvanceReadyLevels();
        void CompleteIfMemoryStream();

        uint8_t* GetChunk();
        void ReleaseChunk(uint8_t* chunk);
        void Unlist();

        WebArchiveLoaderLink link;
        std::atomic<int> inFlightChunks{0};
        std::atomic<int> peakInFlightChunks{0};
        std::string cacheUrl;
        int cacheVersion = 0;
        int readyLevels = 0;
        int referenceCount = 0;
        uint32_t crc = 0;
        bool levelsReady = false;
        std::atomic<bool> headerParsed{false};
        std::atomic<bool> stopRequested{false};
        std::atomic<bool> downloadComplete{false};
        std::atomic<bool> finished{false};
        std::atomic<bool> failed{false};
        std::string errorText;
        WebArchiveHeader header;
        Thread thread;
        std::unique_ptr<FileStream> stream;

        // A ring of queued chunks: never more than the chunks in flight.
        Chunk queue[kMaxChunksInFlight + 1] = {};
        int queueFirst = 0;
        int queueCount = 0;
        Mutex queueMutex;
    };

    // The per-frame step of every listed loader; the player loop calls it once per frame.
    void UpdateWebArchiveLoaders();
    // Stops every listed loader's thread; run once at shutdown.
    void ShutdownWebArchiveLoaders();
    // The global loader mutex (recursive): guards the loader list, reference counts and stream creation.
    Mutex& GetWebArchiveLoaderMutex();
    // Spare chunks kept in the pool at the moment.
    int GetPooledWebArchiveChunkCount();
}

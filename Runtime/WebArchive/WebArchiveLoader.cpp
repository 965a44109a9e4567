/*
 * Loads a web archive on a worker thread while its download is still running. FeedData packs
 * incoming bytes into chunks and queues them; the thread's Loop takes them out, and Process parses
 * the header, creates a stream and feeds it. Update then compares the stream's processed size with
 * the header's level table to decide which levels are ready. The queue has its own mutex, while
 * the global loader mutex guards the loader list, reference counts and replacement of the stream.
 * Final data has to be fed before waiting for a load, since the thread otherwise keeps polling for
 * more.
 */
#include "Runtime/WebArchive/WebArchiveLoader.h"

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Utilities/RuntimeInitializeCallbacks.h"
#include "Runtime/WebArchive/WebArchiveDiskCache.h"
#include "Runtime/WebArchive/WebArchiveStreams.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Nerra
{
    namespace
    {
        // Pause between polls, both for a free chunk slot in GetChunk and for new data in Loop.
        const double kWaitStep = 0.05;

        // Spare chunks shared by all loaders, used as a stack whose top is freeCount. Slots at or
        // above freeCount hold stale pointers.
        struct ChunkPool
        {
            Mutex mutex;
            int freeCount = 0;
            uint8_t* freeChunks[kMaxPooledChunks] = {};

            ~ChunkPool()
            {
                for (int i = 0; i < freeCount; ++i)
                    FreeMemory(freeChunks[i], kMemFile);
            }
        };

        ChunkPool& GetChunkPool()
        {
            static ChunkPool pool;
            return pool;
        }

        // The circular list of loaders that still get per-frame updates, and the global loader mutex.
        struct LoaderList
        {
            Mutex mutex;
            WebArchiveLoaderLink head;
            // An empty list is the head linked to itself, so linking and unlinking need no special
            // case at the ends.
            LoaderList() { head.previous = head.next = &head; }
        };

        LoaderList& GetLoaderList()
        {
            static LoaderList list;
            return list;
        }
    }

    namespace
    {
        void FreePooledChunks()
        {
            ChunkPool& pool = GetChunkPool();
            MutexAutoLock lock(pool.mutex);
            while (pool.freeCount > 0)
                FreeMemory(pool.freeChunks[--pool.freeCount], kMemFile);
        }

        // At shutdown: stop the loaders' threads, then free the spare chunks and the shared dictionary.
        void CleanupWebArchives()
        {
            // The threads must be joined first, because a running thread still returns chunks to
            // the pool.
            ShutdownWebArchiveLoaders();
            FreePooledChunks();
            FreeSharedLzmaDictionary();
        }

        RuntimeInitCleanupRegistration s_WebArchiveCleanup =
            AddRuntimeInitCleanupCallback(s_WebArchiveCleanup, nullptr, &CleanupWebArchives, 0);
    }

    Mutex& GetWebArchiveLoaderMutex()
    {
        return GetLoaderList().mutex;
    }

    int GetPooledWebArchiveChunkCount()
    {
        ChunkPool& pool = GetChunkPool();
        MutexAutoLock lock(pool.mutex);
        return pool.freeCount;
    }

    // A null url leaves cacheUrl empty, which selects memory streams. The cache settings and the
    // crc are set before the thread starts because the thread reads them in CreateStream.
    WebArchiveLoader::WebArchiveLoader(const char* url, int version, uint32_t expectedCrc)
    {
        if (url != nullptr)
            cacheUrl = url;
        cacheVersion = version;
        crc = expectedCrc;
        link.loader = this;
        if (!thread.Run(&WebArchiveLoader::ThreadEntry, this))
        {
            // No thread will ever take chunks: fail at once so nothing waits for it.
            errorText = "Couldn't start the web archive thread.";
            finished.store(true, std::memory_order_release);
            failed.store(true, std::memory_order_release);
        }
        LoaderList& list = GetLoaderList();
        MutexAutoLock lock(list.mutex);
        link.previous = list.head.previous;
        link.next = &list.head;
        list.head.previous->next = &link;
        list.head.previous = &link;
    }

    WebArchiveLoader::~WebArchiveLoader()
    {
        // The flag must be set before the join: Loop and a waiting GetChunk poll it to leave.
        stopRequested.store(true, std::memory_order_release);
        thread.WaitForExit(true);
        {
            // The stream is destroyed after the join, when the thread can no longer feed it, and
            // under the mutex that Update holds while using it.
            MutexAutoLock lock(GetWebArchiveLoaderMutex());
            stream.reset();
        }
        {
            MutexAutoLock lock(queueMutex);
            while (queueCount > 0)
            {
                // Chunks still queued go back to the shared pool, as no thread is left to take
                // them.
                ReleaseChunk(queue[queueFirst].data);
                queueFirst = (queueFirst + 1) % (kMaxChunksInFlight + 1);
                --queueCount;
            }
        }
        Unlist();
    }

    void WebArchiveLoader::Unlist()
    {
        MutexAutoLock lock(GetWebArchiveLoaderMutex());
        // A null link means already unlisted, so repeated calls do nothing. This happens when all
        // levels became ready, or shutdown emptied the list, before the destructor runs.
        if (link.next == nullptr)
            return;
        link.previous->next = link.next;
        link.next->previous = link.previous;
        link.previous = link.next = nullptr;
    }

    void WebArchiveLoader::Retain()
    {
        MutexAutoLock lock(GetWebArchiveLoaderMutex());
        ++referenceCount;
    }

    void WebArchiveLoader::Release()
    {
        bool destroy;
        {
            MutexAutoLock lock(GetWebArchiveLoaderMutex());
            destroy = --referenceCount <= 0;
        }
        // Deletion waits until the mutex is released. The destructor joins the thread, which may
        // itself need this mutex in CreateStream, so deleting under the lock could deadlock.
        if (destroy)
            delete this;
    }

    // Takes one of the kMaxChunksInFlight slots, then a pooled or new chunk. A slot covers a chunk
    // from here until ReleaseChunk, whether it is being filled, queued or processed, which bounds
    // memory when the download outruns the thread. Null means that the loader failed, is stopping
    // or got no memory; no slot is held then.
    uint8_t* WebArchiveLoader::GetChunk()
    {
        // Counting first and giving the slot back when over the limit keeps two callers from both
        // taking the last one.
        int count = ++inFlightChunks;
        while (count > kMaxChunksInFlight)
        {
            --inFlightChunks;
            if (HasFailed() || stopRequested.load(std::memory_order_acquire))
                return nullptr;
            Thread::Sleep(kWaitStep);
            count = ++inFlightChunks;
        }
        int peak = peakInFlightChunks.load();
        // A failed exchange reloads peak, so the loop ends once this count is stored or a value at
        // least as high is there.
        while (count > peak && !peakInFlightChunks.compare_exchange_weak(peak, count))
        {
        }

        ChunkPool& pool = GetChunkPool();
        {
            MutexAutoLock lock(pool.mutex);
            if (pool.freeCount > 0)
                return pool.freeChunks[--pool.freeCount];
        }
        uint8_t* chunk = static_cast<uint8_t*>(AllocateMemoryWithOptions(kWebArchiveChunkSize, 16, kMemFile,
                                                                          kAllocateOptionNone));
        if (chunk == nullptr)
            --inFlightChunks;
        return chunk;
    }

    void WebArchiveLoader::ReleaseChunk(uint8_t* chunk)
    {
        // Frees the slot taken in GetChunk, so a feeder waiting there can go on.
        --inFlightChunks;
        ChunkPool& pool = GetChunkPool();
        MutexAutoLock lock(pool.mutex);
        if (pool.freeCount >= kMaxPooledChunks)
            FreeMemory(chunk, kMemFile);
        else
            pool.freeChunks[pool.freeCount++] = chunk;
    }

    // Appends bytes in order, topping up the last queued chunk before taking a new one. Calls must
    // not overlap, since the last chunk is out of the queue while it is filled. It can block in
    // GetChunk until the thread releases a chunk.
    void WebArchiveLoader::FeedData(const uint8_t* data, size_t length, bool final)
    {
        const int ringSize = kMaxChunksInFlight + 1;
        while (length > 0)
        {
            Chunk chunk{0, nullptr};
            {
                MutexAutoLock lock(queueMutex);
                if (queueCount > 0)
                {
                    // Index of the newest chunk, wrapping at the end of the ring: with queueFirst
                    // at the last slot and two chunks queued, it is slot 0.
                    const int last = (queueFirst + queueCount - 1) % ringSize;
                    if (queue[last].size < kWebArchiveChunkSize)
                    {
                        chunk = queue[last];
                        // Removing the partial chunk gives this call sole ownership, so the copy
                        // below can run without the lock.
                        --queueCount;
                    }
                }
            }
            if (chunk.data == nullptr)
            {
                // The queue lock is not held here; otherwise a wait for a slot would keep the
                // thread from emptying the queue.
                chunk.data = GetChunk();
                if (chunk.data == nullptr)
                    break; // the loader failed: the rest is dropped
            }
            // With 10 bytes of room and 30 to add, 10 go into this chunk and 20 into the next.
            const size_t piece = std::min(kWebArchiveChunkSize - chunk.size, length);
            std::memcpy(chunk.data + chunk.size, data, piece);
            chunk.size += piece;
            data += piece;
            length -= piece;
            MutexAutoLock lock(queueMutex);
            // The slot is computed afresh because the thread may have advanced queueFirst during
            // the copy. The ring cannot overflow, as it has one slot more than there can be chunks
            // in flight.
            queue[(queueFirst + queueCount) % ringSize] = chunk;
            ++queueCount;
        }
        // Set after the last chunk is queued, so a thread that sees the flag also finds all the
        // data. Bytes fed later could go unprocessed, since the thread may have ended.
        if (final)
            downloadComplete.store(true, std::memory_order_release);
    }

    void* WebArchiveLoader::ThreadEntry(void* self)
    {
        static_cast<WebArchiveLoader*>(self)->Loop();
        return nullptr;
    }

    void WebArchiveLoader::Loop()
    {
        const int ringSize = kMaxChunksInFlight + 1;
        while (!stopRequested.load(std::memory_order_acquire))
        {
            // Read before looking at the queue. Were it read after finding the queue empty, a
            // final chunk queued in between would be missed and the download ended too early.
            const bool complete = downloadComplete.load(std::memory_order_acquire);
            for (;;)
            {
                Chunk chunk;
                {
                    MutexAutoLock lock(queueMutex);
                    if (queueCount == 0)
                    {
                        if (complete)
                        {
                            EndOfDownload();
                            return;
                        }
                        break;
                    }
                    chunk = queue[queueFirst];
                    if (!complete && chunk.size < kWebArchiveChunkSize)
                        break; // partial chunks wait until they are full or the download is over
                    queueFirst = (queueFirst + 1) % ringSize;
                    --queueCount;
                }
                // Processing runs without the queue lock, so FeedData can keep queuing meanwhile.
                const bool ok = Process(chunk.data, chunk.size);
                // The chunk is returned before the result is tested, so a failure does not leak it
                // or its slot.
                ReleaseChunk(chunk.data);
                if (!ok)
                    return;
                if (stopRequested.load(std::memory_order_acquire))
                    break;
            }
            Thread::Sleep(kWaitStep);
        }
        // Reached only through a stop request; the end of the data and processing errors return
        // above.
        CompleteIfMemoryStream();
    }

    void WebArchiveLoader::CompleteIfMemoryStream()
    {
        // A disk-cache stream is left to its destructor, which removes its temporary folder.
        if (stream && stream->IsMemoryStream())
            stream->Complete();
    }

    void WebArchiveLoader::EndOfDownload()
    {
        if (!stream)
            return;
        // Success needs exactly the announced size: 900 processed bytes of 1000 take the error
        // branch.
        if (stream->GetProcessedSize() == stream->GetTotalSize() || HasFailed())
            Finish();
        else
        {
            errorText = "Bad file length.";
            // failed is set before finished, so whoever sees a finished loader also sees that it
            // failed.
            failed.store(true, std::memory_order_release);
            finished.store(true, std::memory_order_release);
            CompleteIfMemoryStream();
        }
    }

    void WebArchiveLoader::Finish()
    {
        // Complete comes first because it can still leave an error in the stream, which is then
        // taken over unless an earlier failure is already recorded.
        stream->Complete();
        if (!stream->errorText.empty() && !HasFailed())
        {
            errorText = stream->errorText;
            failed.store(true, std::memory_order_release);
        }
        // Set last: with an expected crc, IsDone waits for this flag, and by then any error from
        // completing is visible.
        finished.store(true, std::memory_order_release);
    }

    void WebArchiveLoader::Fail(const std::string& text)
    {
        // The text is written before the flag so that a thread that sees the failure can read the
        // reason.
        errorText = text;
        failed.store(true, std::memory_order_release);
    }

    // Handles one chunk on the loader thread; false means that the error is recorded and the
    // thread should end.
    bool WebArchiveLoader::Process(const uint8_t* data, size_t length)
    {
        if (!IsHeaderParsed())
        {
            // Needing more bytes is an error too: chunks arrive here full or as the last one, so
            // the header has to fit into the first chunk.
            if (ParseWebArchiveHeader(header, data, data + length) != kWebArchiveParsed)
            {
                Fail("Invalid Nerra Web File (Can't parse header).");
                stopRequested.store(true, std::memory_order_release);
                return false;
            }
            // A plain archive without a complete file size beyond its header has no usable length.
            if (!header.compressed && header.completeFileSize < header.headerSize)
            {
                Fail("Bad file length.");
                finished.store(true, std::memory_order_release);
                stopRequested.store(true, std::memory_order_release);
                return false;
            }
            // Only the data after the header goes to the stream. If nothing follows it in this
            // chunk, the stream is created but not fed yet.
            data += header.headerSize;
            length -= header.headerSize;
            headerParsed.store(true, std::memory_order_release);
        }

        bool createdNow = false;
        if (!stream)
        {
            CreateStream();
            createdNow = true;
        }

        if (length > 0)
        {
            stream->Feed(data, length);
            if (!stream->errorText.empty())
            {
                // Falling back works only while the stream's first data is still at hand, since
                // earlier chunks have been released and could not be replayed.
                if (createdNow && !cacheUrl.empty())
                {
                    // The cache stream failed on its first data: keep the archive in memory instead.
                    stream->Complete();
                    {
                        MutexAutoLock lock(GetWebArchiveLoaderMutex());
                        stream.reset();
                        // The empty url makes the next CreateStream choose a memory stream, which
                        // then receives the same bytes again.
                        cacheUrl.clear();
                    }
                    CreateStream();
                    stream->Feed(data, length);
                    if (stream->errorText.empty())
                        return true;
                }
                Fail(stream->errorText);
                stream->Complete();
                return false;
            }
        }
        return true;
    }

    // Chooses one of four streams by compression and cache url. The mutex keeps Update from seeing
    // the pointer while it changes.
    void WebArchiveLoader::CreateStream()
    {
        MutexAutoLock lock(GetWebArchiveLoaderMutex());
        if (header.compressed)
        {
            if (!cacheUrl.empty())
                stream = std::make_unique<CompressedFileStreamDiskCache>(cacheUrl, cacheVersion);
            else
                stream = std::make_unique<CompressedFileStreamMemory>();
        }
        else
        {
            std::unique_ptr<UncompressedFileStream> plain;
            if (!cacheUrl.empty())
                plain = std::make_unique<UncompressedFileStreamDiskCache>(cacheUrl, cacheVersion);
            else
                plain = std::make_unique<UncompressedFileStream>();
            // The stream counts data without the header: a 5000 byte file with a 60 byte header
            // leaves 4940. Process has already rejected sizes that would wrap below zero here.
            plain->SetExpectedSize(header.completeFileSize - header.headerSize);
            stream = std::move(plain);
        }
        stream->expectedCrc = crc;
    }

    // A failure counts as done, so callers must check for it separately. Without an expected crc
    // the required levels suffice, even during the download; with one, the stream must also have
    // been completed. levelsReady changes only in Update, so that has to keep running.
    bool WebArchiveLoader::IsDone() const
    {
        if (HasFailed())
            return true;
        if (crc == 0)
            return levelsReady;
        return IsFinished() && levelsReady;
    }

    void WebArchiveLoader::Update()
    {
        MutexAutoLock lock(GetWebArchiveLoaderMutex());
        if (HasFailed() || !stream)
            return;
        AdvanceReadyLevels();
        // A finished archive gets no more data: required levels that are not ready now never will be.
        // (An empty level table never counts as loaded.)
        if (IsFinished() && !levelsReady && !header.levelEnds.empty())
            Fail("Bad file length.");
    }

    // Expects the loader mutex held and a stream in place. Levels become ready in table order and
    // never go back.
    void WebArchiveLoader::AdvanceReadyLevels()
    {
        const int levelCount = static_cast<int>(header.levelEnds.size());
        if (readyLevels == levelCount)
            return;
        const uint32_t processed = stream->GetProcessedSize();
        int candidate = readyLevels;
        // With uncompressed ends at 100, 250 and 400 and 300 bytes processed, the first two levels
        // are ready.
        while (candidate < levelCount && processed >= header.levelEnds[candidate].second)
            ++candidate;
        if (candidate == readyLevels)
            return;

        if (stream->IsMemoryStream())
        {
            const WebArchiveBlocks& blocks = stream->GetKind() == kCompressedMemory
                ? static_cast<CompressedFileStreamMemory*>(stream.get())->GetBlocks()
                : static_cast<UncompressedFileStream*>(stream.get())->GetBlocks();
            // The directory must be readable before levels count as ready. If it is not,
            // readyLevels stays unchanged and the next update tries again.
            if (!ReadDirectoryFromBlocks(*stream, blocks, true))
                return;
            readyLevels = candidate;
        }
        else
        {
            // Disk-cache levels count only after the stream was completed, however many bytes are
            // already processed.
            if (!IsFinished())
                return;
            readyLevels = candidate;
        }
        levelsReady = readyLevels >= static_cast<int>(header.requiredLevelCount);
        // With all levels ready there is nothing left to update, so the loader leaves the
        // per-frame list.
        if (readyLevels == levelCount)
            Unlist();
    }

    // The thread ends after the final data, a failure or a stop request, so the caller must not
    // still owe data. Update is called directly because the thread itself never advances levels.
    void WebArchiveLoader::BlockUntilLoaded()
    {
        thread.WaitForExit(true);
        Update();
    }

    void UpdateWebArchiveLoaders()
    {
        LoaderList& list = GetLoaderList();
        MutexAutoLock lock(list.mutex);
        WebArchiveLoaderLink* link = list.head.next;
        while (link != &list.head)
        {
            // Taken before the call because Update may unlist the loader and clear its links.
            WebArchiveLoaderLink* following = link->next;
            link->loader->Update();
            link = following;
        }
    }

    void ShutdownWebArchiveLoaders()
    {
        // The threads are joined outside the global loader mutex: a thread may be waiting for it to create
        // its stream. Loaders are destroyed only on this (the main) thread, so the taken list stays valid.
        LoaderList& list = GetLoaderList();
        std::vector<WebArchiveLoader*> stopping;
        {
            MutexAutoLock lock(list.mutex);
            WebArchiveLoaderLink* link = list.head.next;
            while (link != &list.head)
            {
                WebArchiveLoaderLink* following = link->next;
                link->loader->stopRequested.store(true, std::memory_order_release);
                // Cleared links turn the later Unlist in each destructor into a no-op.
                link->previous = link->next = nullptr;
                stopping.push_back(link->loader);
                link = following;
            }
            list.head.previous = list.head.next = &list.head;
        }
        for (WebArchiveLoader* loader : stopping)
            loader->thread.WaitForExit(true);
    }
}

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/NerraDefaultAllocatorImpl.h"
#include "Tests/Runtime/Allocator/AllocatorFakes.h"

using AllocatorTest::CountingLowLevel;

template class NerraDefaultAllocator<CountingLowLevel>;

namespace
{
    using CachedHeap = NerraDefaultAllocator<CountingLowLevel>;

    std::unique_ptr<CachedHeap> MakeCachedHeap()
    {
        CountingLowLevel::live = 0;
        return std::make_unique<CachedHeap>("ALLOC_TEST_CACHED", true);
    }

    // Raw blocks the heap holds from the low-level heap (live and cached).
    long RawBlocks() { return CountingLowLevel::live.load(); }
}

TEST(ThreadBlockCache, EveryRawSizeFallsInTheSmallestClassThatHoldsIt)
{
    int previous = -1;
    for (size_t raw = 1; raw <= ThreadBlockCache::kMaxCachedRawBytes; ++raw)
    {
        const int sizeClass = ThreadBlockCache::ClassOf(raw);
        ASSERT_GE(sizeClass, 0) << raw;
        ASSERT_LT(sizeClass, ThreadBlockCache::kClassCount) << raw;
        ASSERT_GE(ThreadBlockCache::Capacity(sizeClass), raw) << raw;
        if (sizeClass > 0)
        {
            ASSERT_LT(ThreadBlockCache::Capacity(sizeClass - 1), raw) << raw;
        }
        ASSERT_GE(sizeClass, previous) << raw;
        previous = sizeClass;
    }
    EXPECT_EQ(ThreadBlockCache::kClassCount - 1, previous);
    EXPECT_EQ(ThreadBlockCache::kMaxCachedRawBytes, ThreadBlockCache::Capacity(previous));
}

TEST(CachedDefaultAllocator, AReleasedBlockIsNoLongerOwnedAndIsReusedByItsThread)
{
    auto heap = MakeCachedHeap();
    char* p = static_cast<char*>(heap->Allocate(100, 16));
    ASSERT_NE(nullptr, p);
    std::memset(p, 'p', 100);
    EXPECT_TRUE(heap->Contains(p));
    EXPECT_EQ(100u, heap->GetUsedBytes());
    EXPECT_EQ(119u, heap->GetReservedBytes());
    EXPECT_EQ(1u, heap->GetAllocationCount());

    EXPECT_TRUE(heap->TryDeallocate(p));
    EXPECT_FALSE(heap->Contains(p));
    EXPECT_FALSE(heap->TryDeallocate(p)) << "a block is released once";
    EXPECT_EQ(0u, heap->GetUsedBytes());
    EXPECT_EQ(0u, heap->GetReservedBytes());
    EXPECT_EQ(0u, heap->GetAllocationCount());
    EXPECT_EQ(100u, heap->GetPeakUsedBytes());
    EXPECT_EQ(1, RawBlocks()) << "the thread keeps the block";

    // The same class on the same thread gets the block back, sized and owned anew.
    char* q = static_cast<char*>(heap->Allocate(95, 16));
    EXPECT_EQ(p, q);
    EXPECT_TRUE(heap->Contains(q));
    EXPECT_EQ(95u, heap->GetBlockSize(q));
    EXPECT_EQ(95u, heap->GetUsedBytes());

    // Other alignments, sizes past the classes and reallocation take the heap's own way.
    const struct { size_t size; int align; } others[] = { { 100, 64 }, { 40000, 16 }, { 0, 16 } };
    for (const auto& c : others)
    {
        char* r = static_cast<char*>(heap->Allocate(c.size, c.align));
        ASSERT_NE(nullptr, r);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(r) % size_t(c.align));
        EXPECT_TRUE(heap->Contains(r));
        EXPECT_TRUE(heap->TryDeallocate(r)) << c.size;
        EXPECT_FALSE(heap->Contains(r));
    }
    std::memset(q, 'q', 95);
    char* grown = static_cast<char*>(heap->Reallocate(q, 3000, 16));
    ASSERT_NE(nullptr, grown);
    EXPECT_EQ(std::string(95, 'q'), std::string(grown, 95));
    EXPECT_EQ(3000u, heap->GetUsedBytes());
    heap->Deallocate(grown);
    EXPECT_EQ(0u, heap->GetUsedBytes());
    EXPECT_EQ(0u, heap->GetAllocationCount());

    // Detaching hands the thread's blocks back to the low-level heap.
    heap->DetachThread();
    EXPECT_EQ(0, RawBlocks());
}

// Small blocks are carved from shared runs: each keeps its own bytes, is owned until released
// (past the thread's cache too), and a run goes back once all its blocks are back.
TEST(CachedDefaultAllocator, SmallBlocksCarvedFromRunsKeepTheirBytesOwnershipAndStatistics)
{
    auto heap = MakeCachedHeap();
    const size_t sizes[] = { 0, 1, 24, 100, 480, 1000, 1005 };
    constexpr int kPerSize = 2000;
    std::vector<std::pair<char*, size_t>> blocks;
    size_t total = 0;
    for (int i = 0; i < kPerSize; ++i)
        for (size_t size : sizes)
        {
            char* p = static_cast<char*>(heap->Allocate(size, 16));
            ASSERT_NE(nullptr, p) << size;
            ASSERT_EQ(0u, reinterpret_cast<uintptr_t>(p) % 16) << size;
            std::memset(p, int(blocks.size() & 0x7F), size);
            blocks.emplace_back(p, size);
            total += size;
        }
    EXPECT_EQ(total, heap->GetUsedBytes());
    EXPECT_EQ(blocks.size(), heap->GetAllocationCount());
    EXPECT_EQ(total + blocks.size() * kAllocationOverheadBytes, heap->GetReservedBytes());
    EXPECT_LT(RawBlocks(), long(blocks.size() / 16)) << "blocks share runs";
    for (size_t i = 0; i < blocks.size(); ++i)
    {
        ASSERT_EQ(blocks[i].second, heap->GetBlockSize(blocks[i].first));
        ASSERT_TRUE(heap->Contains(blocks[i].first));
        ASSERT_EQ(std::string(blocks[i].second, char(i & 0x7F)), std::string(blocks[i].first, blocks[i].second)) << i;
    }
    std::vector<char*> sorted;
    for (const auto& block : blocks)
        sorted.push_back(block.first);
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted.end(), std::adjacent_find(sorted.begin(), sorted.end())) << "a block handed out twice";

    // Every other block released (most past the thread's cache), then as many taken again: the
    // runs' released blocks serve them, so no raw block is added.
    const long raws = RawBlocks();
    for (size_t i = 0; i < blocks.size(); i += 2)
    {
        ASSERT_TRUE(heap->TryDeallocate(blocks[i].first));
        ASSERT_FALSE(heap->Contains(blocks[i].first));
        ASSERT_FALSE(heap->TryDeallocate(blocks[i].first)) << "a block is released once";
        total -= blocks[i].second;
    }
    EXPECT_EQ(total, heap->GetUsedBytes());
    for (size_t i = 0; i < blocks.size(); i += 2)
        blocks[i].first = static_cast<char*>(heap->Allocate(blocks[i].second, 16));
    EXPECT_EQ(raws, RawBlocks());
    for (size_t i = 1; i < blocks.size(); i += 2)
        ASSERT_EQ(std::string(blocks[i].second, char(i & 0x7F)), std::string(blocks[i].first, blocks[i].second)) << i;

    for (const auto& block : blocks)
        ASSERT_TRUE(heap->TryDeallocate(block.first));
    EXPECT_EQ(0u, heap->GetUsedBytes());
    EXPECT_EQ(0u, heap->GetAllocationCount());
    heap->DetachThread();
    EXPECT_EQ(0, RawBlocks()) << "emptied runs are freed";
}

TEST(CachedDefaultAllocator, ACarvedBlockResizedInItsClassStaysAndMovesOtherwise)
{
    const struct { size_t size, newSize; int newAlign; bool stays; } cases[] = {
        { 100, 108, 16, true },    // same 128-byte class
        { 108, 97, 16, true },
        { 100, 120, 16, false },   // the next class
        { 500, 60, 16, false },
        { 1000, 1005, 16, true },  // the largest carved class
        { 1000, 1006, 16, false }, // past the carved classes
        { 200, 200, 64, false },   // another alignment
    };
    auto heap = MakeCachedHeap();
    for (const auto& c : cases)
    {
        char* p = static_cast<char*>(heap->Allocate(c.size, 16));
        ASSERT_NE(nullptr, p);
        std::memset(p, 'r', c.size);
        char* q = static_cast<char*>(heap->Reallocate(p, c.newSize, c.newAlign));
        ASSERT_NE(nullptr, q);
        EXPECT_EQ(c.stays, p == q) << c.size << " to " << c.newSize;
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(q) % size_t(c.newAlign));
        const size_t kept = std::min(c.size, c.newSize);
        EXPECT_EQ(std::string(kept, 'r'), std::string(q, kept)) << c.size << " to " << c.newSize;
        EXPECT_EQ(c.newSize, heap->GetBlockSize(q));
        EXPECT_EQ(c.newSize, heap->GetUsedBytes());
        EXPECT_EQ(1u, heap->GetAllocationCount());
        EXPECT_TRUE(heap->Contains(q));
        if (!c.stays)
        {
            EXPECT_FALSE(heap->Contains(p));
        }
        std::memset(q, 's', c.newSize);
        heap->Deallocate(q);
        EXPECT_EQ(0u, heap->GetUsedBytes());
    }
    heap.reset();
    EXPECT_EQ(0, RawBlocks());
}

TEST(CachedDefaultAllocator, StatisticsStayExactWhenThreadsFreeEachOthersBlocks)
{
    auto heap = MakeCachedHeap();
    constexpr int kThreads = 4;
    constexpr int kBlocks = 500;
    std::vector<std::vector<void*>> blocks(kThreads);
    std::atomic<int> faults{ 0 };
    auto run = [&](auto body) {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back(body, t);
        for (std::thread& thread : threads)
            thread.join();
    };
    run([&](int t) {
        for (int i = 0; i < kBlocks; ++i)
        {
            // Each thread also releases and takes blocks again on its own, through its cache.
            void* scratch = heap->Allocate(24, 16);
            if (!heap->TryDeallocate(scratch))
                ++faults;
            blocks[t].push_back(heap->Allocate(16 + size_t(i % 9) * 40, 16));
        }
    });
    size_t total = 0;
    for (int i = 0; i < kBlocks; ++i)
        total += 16 + size_t(i % 9) * 40;
    total *= kThreads;
    EXPECT_EQ(total, heap->GetUsedBytes());
    EXPECT_EQ(size_t(kThreads * kBlocks), heap->GetAllocationCount());
    EXPECT_EQ(total + size_t(kThreads * kBlocks) * kAllocationOverheadBytes, heap->GetReservedBytes());

    // Every thread frees the blocks of the next one.
    run([&](int t) {
        for (void* p : blocks[(t + 1) % kThreads])
            if (!heap->TryDeallocate(p) || heap->Contains(p))
                ++faults;
    });
    EXPECT_EQ(0, faults.load());
    EXPECT_EQ(0u, heap->GetUsedBytes());
    EXPECT_EQ(0u, heap->GetReservedBytes());
    EXPECT_EQ(0u, heap->GetAllocationCount());
    EXPECT_GE(heap->GetPeakUsedBytes(), total);
    // Ended threads handed their cached blocks back.
    EXPECT_EQ(0, RawBlocks());
}

TEST(CachedDefaultAllocator, DestroyingTheHeapTakesBackTheBlocksOfThreadsStillRunning)
{
    auto heap = MakeCachedHeap();
    std::mutex mutex;
    std::condition_variable changed;
    bool cached = false, destroyed = false;
    std::thread holder([&] {
        for (int i = 0; i < 10; ++i)
            heap->Deallocate(heap->Allocate(32 + size_t(i) * 64, 16));
        std::unique_lock<std::mutex> lock(mutex);
        cached = true;
        changed.notify_all();
        changed.wait(lock, [&] { return destroyed; });
        // Ends after the heap: the end of the thread must not reach it.
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return cached; });
    }
    EXPECT_EQ(10, RawBlocks());
    heap.reset();
    EXPECT_EQ(0, RawBlocks());
    // A new heap, possibly at the same address, starts with no threads.
    heap = MakeCachedHeap();
    void* p = heap->Allocate(64, 16);
    EXPECT_EQ(64u, heap->GetUsedBytes());
    {
        std::lock_guard<std::mutex> lock(mutex);
        destroyed = true;
        changed.notify_all();
    }
    holder.join();
    EXPECT_TRUE(heap->Contains(p));
    heap->Deallocate(p);
    EXPECT_EQ(0u, heap->GetUsedBytes());
    heap.reset();
    EXPECT_EQ(0, RawBlocks());
}

TEST(CachedDefaultAllocator, APeakIsTakenAtReadsAndAtAThreadsDetach)
{
    auto heap = MakeCachedHeap();
    void* a = heap->Allocate(100, 16);
    heap->DetachThread();
    heap->Deallocate(a);
    EXPECT_EQ(100u, heap->GetPeakUsedBytes()) << "the detach saw 100 bytes in use";
    void* b = heap->Allocate(300, 16);
    EXPECT_EQ(300u, heap->GetUsedBytes());
    heap->Deallocate(b);
    EXPECT_EQ(300u, heap->GetPeakUsedBytes()) << "the read saw 300 bytes in use";
}

// Bursts allocated and freed between two reads, on the reading thread and on another one, with
// blocks of the cached classes and larger ones.
TEST(CachedDefaultAllocator, ABurstBetweenTwoReadsRaisesThePeakByAtLeastItsSize)
{
    auto heap = MakeCachedHeap();
    void* kept = heap->Allocate(1000, 16);
    ASSERT_EQ(1000u, heap->GetPeakUsedBytes());
    const auto burst = [&](size_t blocks, size_t size) {
        std::vector<void*> held;
        for (size_t i = 0; i < blocks; ++i)
            held.push_back(heap->Allocate(size, 16));
        for (void* p : held)
            heap->Deallocate(p);
    };
    struct Case
    {
        size_t blocks, size;
        bool otherThread;
    };
    const Case cases[] = { { 2048, 1024, false },   // 2 MB of cached classes
                           { 40, 50000, false },    // past the classes
                           { 3000, 1024, true },    // 3 MB on a thread of its own
                           { 100, 24, false } };    // far below the peak: no change
    size_t peak = 1000;
    for (const Case& c : cases)
    {
        if (c.otherThread)
            std::thread(burst, c.blocks, c.size).join();
        else
            burst(c.blocks, c.size);
        peak = std::max(peak, 1000 + c.blocks * c.size);
        EXPECT_EQ(1000u, heap->GetUsedBytes());
        EXPECT_EQ(peak, heap->GetPeakUsedBytes()) << c.blocks << " blocks of " << c.size;
    }
    heap->Deallocate(kept);
}

// The memory manager's default heap, as the engine allocates.
TEST(CachedDefaultAllocator, TheDefaultHeapsPeakSeesABurst)
{
    BaseAllocator* heap = GetMemoryManager().GetAllocator(kMemDefault);
    ASSERT_NE(nullptr, heap);
    const size_t before = heap->GetPeakUsedBytes();
    const size_t used = heap->GetUsedBytes();
    std::vector<void*> held;
    for (int i = 0; i < 2048; ++i)
        held.push_back(heap->Allocate(1024, 16));
    for (void* p : held)
        heap->Deallocate(p);
    EXPECT_GE(heap->GetPeakUsedBytes(), std::max(before, used + 2048 * 1024));
}

// After a burst has set the peak, two threads hold blocks at the same moment, each less than the room
// the burst left but together more: the peak rises by at least their sum, though no read happens
// while they hold. Small classes, classes carved from runs and blocks past the classes alike, on a
// heap of the test's own and on the memory manager's default heap; two new threads growing at once, or
// a new thread that holds its blocks first and then the burst's own thread, growing again into the
// bytes it freed.
TEST(CachedDefaultAllocator, TwoThreadsHoldingAtOnceRaiseThePeakByTheirSum)
{
    struct Case
    {
        size_t size;
        bool defaultHeap;
        bool burstThreadHolds;
    };
    const Case cases[] = { { 64, false, false }, { 1000, false, false }, { 100000, false, false },
                           { 1000, true, false }, { 64, false, true }, { 100000, false, true } };
    constexpr size_t kBurst = 8 << 20, kHeld = 6 << 20;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.size) + (c.defaultHeap ? " bytes on the default heap" : " bytes") +
                     (c.burstThreadHolds ? ", held by the burst's thread and another" : ""));
        std::unique_ptr<CachedHeap> own = c.defaultHeap ? nullptr : MakeCachedHeap();
        BaseAllocator* heap = c.defaultHeap ? GetMemoryManager().GetAllocator(kMemDefault) : own.get();
        ASSERT_NE(nullptr, heap);
        const size_t used = heap->GetUsedBytes();
        {
            std::vector<void*> burst;
            for (size_t i = 0; i < kBurst / c.size; ++i)
                burst.push_back(heap->Allocate(c.size, 16));
            for (void* p : burst)
                heap->Deallocate(p);
        }
        ASSERT_GE(heap->GetPeakUsedBytes(), used + kBurst / c.size * c.size);
        std::mutex mutex;
        std::condition_variable changed;
        int holding = 0;
        // Holds its blocks until both hold theirs; the burst's thread starts once the other holds.
        const auto hold = [&](bool waitForTheOther) {
            if (waitForTheOther)
            {
                std::unique_lock<std::mutex> lock(mutex);
                changed.wait(lock, [&] { return holding == 1; });
            }
            std::vector<void*> held;
            for (size_t i = 0; i < kHeld / c.size; ++i)
                held.push_back(heap->Allocate(c.size, 16));
            {
                std::unique_lock<std::mutex> lock(mutex);
                ++holding;
                changed.notify_all();
                changed.wait(lock, [&] { return holding == 2; });
            }
            for (void* p : held)
                heap->Deallocate(p);
        };
        std::thread second(hold, false);
        if (c.burstThreadHolds)
            hold(true);
        else
            std::thread(hold, false).join();
        second.join();
        // A writer growing while another's check lowers its limit may pass the peak unseen by the block it was
        // counting: at most one block for each of the two, far below one hold.
        EXPECT_GE(heap->GetPeakUsedBytes(), used + 2 * (kHeld / c.size * c.size) - 2 * c.size);
    }
}

TEST(CachedDefaultAllocator, AThreadWithEveryEntryTakenCachesAgainOnceAHeapCloses)
{
    CountingLowLevel::live = 0;
    std::thread user([] {
        std::vector<std::unique_ptr<CachedHeap>> heaps;
        for (int i = 0; i <= ThreadBlockCache::ThreadTable::kEntries; ++i)
            heaps.push_back(std::make_unique<CachedHeap>("ALLOC_TEST_CACHED", true));
        // Each of the first heaps keeps the thread's released block.
        for (int i = 0; i < ThreadBlockCache::ThreadTable::kEntries; ++i)
            heaps[size_t(i)]->Deallocate(heaps[size_t(i)]->Allocate(64, 16));
        EXPECT_EQ(ThreadBlockCache::ThreadTable::kEntries, RawBlocks());
        // The last one finds the thread's table full and frees through the lock, every time.
        CachedHeap& last = *heaps.back();
        for (int round = 0; round < 3; ++round)
        {
            void* p = last.Allocate(64, 16);
            EXPECT_TRUE(last.Contains(p));
            last.Deallocate(p);
            EXPECT_FALSE(last.Contains(p));
            EXPECT_EQ(ThreadBlockCache::ThreadTable::kEntries, RawBlocks()) << round;
        }
        // A closed heap frees an entry: the last heap caches on this thread from then on.
        heaps.front().reset();
        EXPECT_EQ(ThreadBlockCache::ThreadTable::kEntries - 1, RawBlocks());
        last.Deallocate(last.Allocate(64, 16));
        EXPECT_EQ(ThreadBlockCache::ThreadTable::kEntries, RawBlocks());
        heaps.clear();
        EXPECT_EQ(0, RawBlocks());
    });
    user.join();
}

TEST(MemoryManager, LabelledBlocksComeBackThroughTheThreadsCache)
{
    // The manager's heaps keep a cache per thread: a block freed with its label is no longer
    // owned by anyone, its bytes are counted out, and the next request of its size reuses it.
    MemoryManager& manager = GetMemoryManager();
    BaseAllocator* gfx = AllocatorTest::Named("ALLOC_GFX");
    ASSERT_NE(nullptr, gfx);
    const size_t used = gfx->GetUsedBytes();
    void* p = AllocateMemory(200, kMemTexture);
    EXPECT_EQ(gfx, manager.GetAllocatorContainingPtr(p));
    EXPECT_EQ(used + 200, gfx->GetUsedBytes());
    FreeMemory(p, kMemTexture);
    EXPECT_EQ(nullptr, manager.GetAllocatorContainingPtr(p));
    EXPECT_EQ(used, gfx->GetUsedBytes());
    void* q = AllocateMemory(200, kMemVertexData);
    EXPECT_EQ(p, q);
    EXPECT_EQ(gfx, manager.GetAllocatorContainingPtr(q));
    FreeMemory(q, kMemVertexData);
}

#if defined(__SANITIZE_ADDRESS__)
TEST(MemoryManagerDeathTest, AWritePastACarvedBlocksSizeIsCaught)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            char* p = static_cast<char*>(AllocateMemory(100, kMemTexture));
            p[100] = 'x';
        },
        "use-after-poison");
}

TEST(MemoryManagerDeathTest, AUseOfACachedBlockIsCaught)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            char* p = static_cast<char*>(AllocateMemory(64, kMemTexture));
            FreeMemory(p, kMemTexture);
            p[8] = 'x';
        },
        "use-after-poison");
}
#endif

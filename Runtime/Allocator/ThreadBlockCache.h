#pragma once
// The per-thread front of a locked heap allocator. Every thread keeps its own statistics and a few
// released blocks per size class, so the common allocate/free pair takes no lock and touches no
// line another thread writes. Statistics are summed over the threads when they are read.
// A thread's blocks go back to the allocator when the thread detaches or ends, and when the
// allocator is destroyed.

#include <atomic>
#include <cstddef>
#include <cstdint>

class ThreadBlockCache
{
public:
    // Raw blocks of up to this many bytes are served from size classes: 16-byte steps up to
    // 1 KB, then four sizes per power of two.
    static constexpr size_t kMaxCachedRawBytes = 32768;
    static constexpr int kClassCount = 84;
    // The classes of up to 1 KB, which may hold blocks set aside.
    static constexpr int kSpareClassCount = 64;
    static int ClassOf(size_t rawBytes)
    {
        if (rawBytes <= 1024)
            return rawBytes == 0 ? 0 : int((rawBytes - 1) >> 4);
        const int log2 = 63 - __builtin_clzll(uint64_t(rawBytes - 1));
        return 64 + (log2 - 10) * 4 + int(((rawBytes - 1) >> (log2 - 2)) & 3);
    }
    static size_t Capacity(int sizeClass)
    {
        if (sizeClass < 64)
            return size_t(sizeClass + 1) << 4;
        const int step = sizeClass - 64;
        return size_t(5 + (step & 3)) << (step / 4 + 8);
    }

    // Statistics written by one thread (a thread's own, or the shared ones under the allocator's
    // lock): used bytes and the number of blocks; the allocator derives the rest from them.
    struct Statistics
    {
        void Add(ptrdiff_t usedBytes, ptrdiff_t blocks)
        {
            used.store(used.load(std::memory_order_relaxed) + usedBytes, std::memory_order_relaxed);
            count.store(count.load(std::memory_order_relaxed) + blocks, std::memory_order_relaxed);
        }
        std::atomic<ptrdiff_t> used{ 0 }, count{ 0 };
        // The used bytes past which the total may pass the peak: these used bytes at the last check
        // plus the writer's share of the room below the peak that no writer held then (bytes it
        // frees stay its own). Written by the writer, read by the others' checks.
        std::atomic<ptrdiff_t> peakLimit{ PTRDIFF_MIN };
    };
    struct ThreadTable;
    // One thread's record for one allocator: its statistics and its released blocks, kept in a
    // list per class linked through the blocks' first word.
    struct Node
    {
        Statistics statistics;
        Node* next = nullptr;
        // Set while a thread owns the record; a record of an ended thread is taken by the next one.
        std::atomic<bool> taken{ false };
        // The owning thread's table and entry, cleared when the allocator closes.
        ThreadTable* table = nullptr;
        int slot = 0;
        size_t cachedBytes = 0;
        // The allocator's last looked-up table leaves by page (leaves of a cached allocator stay
        // while it lives).
        static constexpr int kRememberedPageBits = 7;
        static constexpr int kRememberedPages = 1 << kRememberedPageBits;
        uintptr_t pages[kRememberedPages] = {};
        void* leaves[kRememberedPages] = {};
        void* heads[kClassCount] = {};
        uint16_t counts[kClassCount] = {};
        // Blocks set aside for the thread (carved from a run, never handed out yet) per small
        // class, outside the released blocks' limits; taken after the released ones.
        void* spareHeads[kSpareClassCount] = {};
        uint16_t spareCounts[kSpareClassCount] = {};
    };
    // The allocators a thread uses and its records for them.
    struct ThreadTable
    {
        static constexpr int kEntries = 8;
        std::atomic<ThreadBlockCache*> owners[kEntries];
        Node* nodes[kEntries];
        bool ended;
        bool registered;
        // Set when the thread could not get a record (every entry taken, or its end could not be
        // registered), so later misses take the locked way at once; cleared when an allocator's
        // close frees one of the entries.
        std::atomic<bool> refused;
    };

    // Hands raw blocks back to the allocator: clears their ownership and frees them.
    using ReleaseFunction = void (*)(void* allocator, void* const* raws, size_t count);
    ThreadBlockCache(void* allocator, ReleaseFunction release) : m_Allocator(allocator), m_Release(release) {}
    ThreadBlockCache(const ThreadBlockCache&) = delete;
    ThreadBlockCache& operator=(const ThreadBlockCache&) = delete;
    // Close must have run.
    ~ThreadBlockCache() = default;
    // Releases every thread's blocks and forgets the threads; the allocator calls it before it goes.
    void Close();

    // The calling thread's record, made on first use; null when the thread cannot have one (it is
    // ending, or it uses too many allocators): the caller then takes the lock and Shared().
    Node* ThisThread();
    Statistics& Shared() { return m_Shared; }
    // Called by the writer of the statistics after it counted an allocation: once their used bytes
    // passed their limit the total is summed and the peak raised. The common pair stays a compare.
    void NoteGrowth(Statistics& statistics)
    {
        if (statistics.used.load(std::memory_order_relaxed) > statistics.peakLimit.load(std::memory_order_relaxed))
            RaisePeakFor(statistics);
    }
    // A released block of the class, or null.
    static void* Pop(Node& node, int sizeClass)
    {
        void* raw = node.heads[sizeClass];
        if (raw != nullptr)
        {
            node.heads[sizeClass] = *static_cast<void**>(raw);
            --node.counts[sizeClass];
            node.cachedBytes -= Capacity(sizeClass);
        }
        return raw;
    }
    // Keeps a released block of the class; false when the thread holds enough.
    static bool Push(Node& node, int sizeClass, void* raw)
    {
        const size_t capacity = Capacity(sizeClass);
        if (node.counts[sizeClass] >= (sizeClass < 64 ? kSmallClassBlocks : kLargeClassBlocks) ||
            node.cachedBytes + capacity > kMaxThreadBytes)
            return false;
        *static_cast<void**>(raw) = node.heads[sizeClass];
        node.heads[sizeClass] = raw;
        ++node.counts[sizeClass];
        node.cachedBytes += capacity;
        return true;
    }
    // A block set aside of a class below kSpareClassCount, or null.
    static void* PopSpare(Node& node, int sizeClass)
    {
        void* raw = node.spareHeads[sizeClass];
        if (raw != nullptr)
        {
            node.spareHeads[sizeClass] = *static_cast<void**>(raw);
            --node.spareCounts[sizeClass];
        }
        return raw;
    }
    // Sets count blocks of the class aside, linked from first to last.
    static void PushSpares(Node& node, int sizeClass, void* first, void* last, size_t count)
    {
        *static_cast<void**>(last) = node.spareHeads[sizeClass];
        node.spareHeads[sizeClass] = first;
        node.spareCounts[sizeClass] = uint16_t(node.spareCounts[sizeClass] + count);
    }
    // The most blocks set aside at once for a class: as many as fit this many bytes, at most 32.
    static constexpr size_t kSpareBytes = 8 * 1024;
    static constexpr size_t kMaxSpareBlocks = 32;
    static constexpr int kSmallClassBlocks = 32;
    static constexpr int kLargeClassBlocks = 8;
    static constexpr size_t kMaxThreadBytes = 64 * 1024;
    // A check that finds no room takes back what another writer holds above its used bytes when it
    // is more than this (bytes it freed in a burst); less stays, so threads whose highs do not fall
    // together do not keep checking.
    static constexpr ptrdiff_t kReclaimedBytes = 1024 * 1024;
    // Hands the calling thread's blocks back to the allocator.
    void FlushThisThread();

    struct Totals
    {
        size_t used, count, peak;
        // The writers that may grow between checks: the threads holding a record, and the shared
        // statistics.
        size_t writers;
    };
    // A read raises the peak to the current sum, as does an allocation that takes its writer's used
    // bytes past its limit (NoteGrowth). A check gives the writer at most its share of the room below
    // the peak that the others' limits leave, taking back the large holds when none is left: threads
    // growing at once, or growing again into bytes they freed, cannot pass the peak together
    // unchecked by more than what each holds below kReclaimedBytes.
    Totals Sum() const;

private:
    friend void ReleaseThreadBlockCaches(void*);
    void RaisePeak() const { Sum(); }
    void RaisePeakFor(Statistics& statistics);
    // What the writers other than except may use unchecked: each one's limit, or its used bytes
    // when they passed it (it is checking). With reclaim, a limit more than kReclaimedBytes above its
    // used bytes comes down to them.
    ptrdiff_t HeldByOthers(Statistics& except, bool reclaim);
    Node* MakeNode(ThreadTable& table);
    void Flush(Node* node);

    void* m_Allocator;
    ReleaseFunction m_Release;
    Statistics m_Shared;
    mutable std::atomic<size_t> m_Peak{ 0 };
    // Every record ever made for a thread; records are reused, never unlinked before Close.
    std::atomic<Node*> m_Nodes{ nullptr };
};

extern constinit thread_local ThreadBlockCache::ThreadTable t_ThreadBlockCaches;

inline ThreadBlockCache::Node* ThreadBlockCache::ThisThread()
{
    ThreadTable& table = t_ThreadBlockCaches;
    for (int i = 0; i < ThreadTable::kEntries; ++i)
        if (table.owners[i].load(std::memory_order_relaxed) == this)
            return table.nodes[i];
    if (table.refused.load(std::memory_order_relaxed))
        return nullptr;
    return MakeNode(table);
}

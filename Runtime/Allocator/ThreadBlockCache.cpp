#include "Runtime/Allocator/ThreadBlockCache.h"

#include <pthread.h>

#include <algorithm>
#include <new>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Threads/Mutex.h"

constinit thread_local ThreadBlockCache::ThreadTable t_ThreadBlockCaches = {};

namespace
{
    // Orders a thread's end against an allocator's close, and guards the thread tables' entries.
    Mutex& LifetimeMutex()
    {
        static Mutex mutex;
        return mutex;
    }

    pthread_key_t s_ThreadEndKey;
    pthread_once_t s_ThreadEndKeyOnce = PTHREAD_ONCE_INIT;
}

// Runs when a thread that used a cache ends, after its thread_local objects are gone: its blocks
// go back, its records become free for the next thread, and later requests of the thread take
// the locked way.
void ReleaseThreadBlockCaches(void*)
{
    ThreadBlockCache::ThreadTable& table = t_ThreadBlockCaches;
    MutexAutoLock lock(LifetimeMutex());
    for (int i = 0; i < ThreadBlockCache::ThreadTable::kEntries; ++i)
    {
        ThreadBlockCache* owner = table.owners[i].load(std::memory_order_relaxed);
        if (owner == nullptr)
            continue;
        ThreadBlockCache::Node* node = table.nodes[i];
        owner->RaisePeak();
        owner->Flush(node);
        // The ended thread's room goes back to the others.
        node->statistics.peakLimit.store(PTRDIFF_MIN, std::memory_order_relaxed);
        node->table = nullptr;
        node->taken.store(false, std::memory_order_release);
        table.owners[i].store(nullptr, std::memory_order_relaxed);
    }
    table.ended = true;
}

namespace
{
    void OnThreadEnd(void* value) { ReleaseThreadBlockCaches(value); }
    void MakeThreadEndKey() { pthread_key_create(&s_ThreadEndKey, &OnThreadEnd); }
}

ThreadBlockCache::Node* ThreadBlockCache::MakeNode(ThreadTable& table)
{
    if (table.ended)
        return nullptr;
    if (!table.registered)
    {
        pthread_once(&s_ThreadEndKeyOnce, &MakeThreadEndKey);
        if (pthread_setspecific(s_ThreadEndKey, &table) != 0)
        {
            table.refused.store(true, std::memory_order_relaxed);
            return nullptr;
        }
        table.registered = true;
    }
    MutexAutoLock lock(LifetimeMutex());
    int slot = -1;
    for (int i = 0; i < ThreadTable::kEntries && slot < 0; ++i)
        if (table.owners[i].load(std::memory_order_relaxed) == nullptr)
            slot = i;
    if (slot < 0)
    {
        table.refused.store(true, std::memory_order_relaxed);
        return nullptr;
    }
    Node* node = nullptr;
    for (Node* n = m_Nodes.load(std::memory_order_acquire); n != nullptr && node == nullptr; n = n->next)
    {
        bool expected = false;
        if (n->taken.compare_exchange_strong(expected, true, std::memory_order_acquire))
            node = n;
    }
    // The room an ended thread last saw below the peak is not this thread's: its first allocation checks.
    if (node != nullptr)
        node->statistics.peakLimit.store(PTRDIFF_MIN, std::memory_order_relaxed);
    if (node == nullptr)
    {
        void* memory = LowLevelAllocator::Calloc(1, sizeof(Node));
        if (memory == nullptr)
            return nullptr;
        node = new (memory) Node();
        node->taken.store(true, std::memory_order_relaxed);
        node->next = m_Nodes.load(std::memory_order_relaxed);
        m_Nodes.store(node, std::memory_order_release);
    }
    node->table = &table;
    node->slot = slot;
    table.nodes[slot] = node;
    table.owners[slot].store(this, std::memory_order_relaxed);
    return node;
}

void ThreadBlockCache::Flush(Node* node)
{
    void* raws[64];
    size_t count = 0;
    for (int c = 0; c < kClassCount; ++c)
        while (void* raw = c < kSpareClassCount && node->heads[c] == nullptr ? PopSpare(*node, c) : Pop(*node, c))
        {
            raws[count++] = raw;
            if (count == sizeof(raws) / sizeof(raws[0]))
            {
                m_Release(m_Allocator, raws, count);
                count = 0;
            }
        }
    if (count != 0)
        m_Release(m_Allocator, raws, count);
}

void ThreadBlockCache::FlushThisThread()
{
    RaisePeak();
    ThreadTable& table = t_ThreadBlockCaches;
    for (int i = 0; i < ThreadTable::kEntries; ++i)
        if (table.owners[i].load(std::memory_order_relaxed) == this)
            Flush(table.nodes[i]);
}

void ThreadBlockCache::Close()
{
    MutexAutoLock lock(LifetimeMutex());
    Node* node = m_Nodes.exchange(nullptr, std::memory_order_acq_rel);
    while (node != nullptr)
    {
        Node* next = node->next;
        if (node->table != nullptr)
        {
            node->table->owners[node->slot].store(nullptr, std::memory_order_relaxed);
            node->table->refused.store(false, std::memory_order_relaxed);
        }
        Flush(node);
        node->~Node();
        LowLevelAllocator::Free(node);
        node = next;
    }
}

ThreadBlockCache::Totals ThreadBlockCache::Sum() const
{
    ptrdiff_t used = m_Shared.used.load(std::memory_order_relaxed);
    ptrdiff_t count = m_Shared.count.load(std::memory_order_relaxed);
    size_t writers = 1;
    for (const Node* n = m_Nodes.load(std::memory_order_acquire); n != nullptr; n = n->next)
    {
        used += n->statistics.used.load(std::memory_order_relaxed);
        count += n->statistics.count.load(std::memory_order_relaxed);
        writers += n->taken.load(std::memory_order_relaxed) ? 1 : 0;
    }
    // Read while other threads count, a block freed on one thread may show before its allocation
    // on another: a sum never goes below zero.
    auto clamp = [](ptrdiff_t value) { return value < 0 ? size_t(0) : size_t(value); };
    const size_t usedBytes = clamp(used);
    size_t peak = m_Peak.load(std::memory_order_relaxed);
    while (usedBytes > peak && !m_Peak.compare_exchange_weak(peak, usedBytes, std::memory_order_relaxed))
    {
    }
    return { usedBytes, clamp(count), peak > usedBytes ? peak : usedBytes, writers };
}

ptrdiff_t ThreadBlockCache::HeldByOthers(Statistics& except, bool reclaim)
{
    auto held = [reclaim](Statistics& s) {
        const ptrdiff_t used = s.used.load(std::memory_order_relaxed);
        const ptrdiff_t limit = s.peakLimit.load(std::memory_order_relaxed);
        if (reclaim && limit > used && limit - used > kReclaimedBytes)
        {
            s.peakLimit.store(used, std::memory_order_relaxed);
            // What the writer counted since it was read is counted here: it passed the lowered
            // limit and checks at its next growth.
            std::atomic_thread_fence(std::memory_order_seq_cst);
            return std::max(used, s.used.load(std::memory_order_relaxed));
        }
        return std::max(used, limit);
    };
    ptrdiff_t total = &except == &m_Shared ? 0 : held(m_Shared);
    for (Node* n = m_Nodes.load(std::memory_order_acquire); n != nullptr; n = n->next)
        if (&n->statistics != &except)
            total += held(n->statistics);
    return total;
}

// Checks may run on several writers at once: each takes at most its share of the room it finds,
// and there are at most as many checks at once as writers. When the others' limits leave no room
// (one may hold a burst it freed), the large holds come down to their writers' used bytes, so each
// such writer checks at its next growth; one growing at that moment may pass its lowered limit by
// the block it was counting before its count shows here.
void ThreadBlockCache::RaisePeakFor(Statistics& statistics)
{
    const Totals totals = Sum();
    const ptrdiff_t used = statistics.used.load(std::memory_order_relaxed);
    ptrdiff_t room = ptrdiff_t(totals.peak) - HeldByOthers(statistics, false) - used;
    if (room <= 0)
        room = ptrdiff_t(totals.peak) - HeldByOthers(statistics, true) - used;
    statistics.peakLimit.store(used + (room > 0 ? room / ptrdiff_t(totals.writers) : 0), std::memory_order_relaxed);
}

/*
 * Serves blocks from TLSF pools and falls back to single low-level blocks when no pool takes a
 * request. Allocate pads the request for header and alignment, AllocateRaw picks or makes a pool,
 * and the header written into the block lets Deallocate and Reallocate find the raw block again.
 * Changes to the pool and large allocation lists take m_Mutex even with locking off. With locking
 * on, the helpers lock it again while the caller holds it, so Mutex must let the same thread
 * re-enter.
 */
#pragma once
// The template bodies of DynamicHeapAllocator, for instantiation over a low-level allocator.

#include "Runtime/Allocator/DynamicHeapAllocator.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/AllocationHeader.h"
#include "Runtime/Core/LogSink.h"
#include "Runtime/Threads/Thread.h"

namespace DynamicHeapDetail
{
    // Holds the mutex when asked to.
    class OptionalLock
    {
    public:
        OptionalLock(Mutex& mutex, bool lock) : m_Mutex(lock ? &mutex : nullptr)
        {
            if (m_Mutex != nullptr)
                m_Mutex->Lock();
        }
        ~OptionalLock()
        {
            if (m_Mutex != nullptr)
                m_Mutex->Unlock();
        }

    private:
        // Null means no locking; the choice is fixed at construction, so the destructor unlocks
        // exactly when the constructor locked.
        Mutex* m_Mutex;
    };

    // Index of the highest set bit: 119 gives 6. v must not be 0, for which the builtin is
    // undefined.
    inline int Log2(size_t v) { return 63 - __builtin_clzll(v); }
}

template<class LLAlloc>
DynamicHeapAllocator<LLAlloc>::DynamicHeapAllocator(size_t poolSize, size_t smallPoolThreshold, bool useLocking,
    const char* name)
    : BaseAllocator(name), m_SmallPoolThreshold(smallPoolThreshold), m_UseLocking(useLocking), m_PoolSize(poolSize)
{
}

template<class LLAlloc>
DynamicHeapAllocator<LLAlloc>::~DynamicHeapAllocator()
{
    MutexAutoLock lock(m_Mutex);
    for (PoolList* list : { &m_SmallPools, &m_LargePools })
    {
        while (list->first != nullptr)
        {
            Pool* pool = list->first;
            // The pool record lies inside pool->memory, so it is unlinked and its fields are read
            // before that memory is freed.
            Unlink(*list, pool);
            tlsf_destroy(pool->tlsf);
            LLAlloc::Free(pool->memory);
        }
    }
}

// Rounds the raw size up to a multiple of 1/32 of its leading power of two, which adds little
// while giving near sizes the same request. Size 1000 with align 16 needs 1019 raw bytes; the step
// is 1 << (9 - 5) = 16, so 1024 is requested. The result is never below RawSize, so header and
// padding still fit.
template<class LLAlloc>
size_t DynamicHeapAllocator<LLAlloc>::RoundedRequestSize(size_t size, int align)
{
    size_t request = AllocationHeader::RawSize(size, align);
    if (request > 32)
    {
        const size_t step = size_t(1) << (DynamicHeapDetail::Log2(request) - 5);
        request = (request + step - 1) & ~(step - 1);
    }
    return request;
}

template<class LLAlloc>
void DynamicHeapAllocator<LLAlloc>::Unlink(PoolList& list, Pool* pool)
{
    // A pool that is its own neighbour is the only one in the circle.
    if (pool->next == pool)
        list.first = nullptr;
    else
    {
        pool->previous->next = pool->next;
        pool->next->previous = pool->previous;
        if (list.first == pool)
            list.first = pool->next;
    }
    // Self-linked again, so no pointer into the old circle is left behind.
    pool->next = pool->previous = pool;
}

template<class LLAlloc>
void DynamicHeapAllocator<LLAlloc>::PushFront(PoolList& list, Pool* pool)
{
    if (list.first == nullptr)
        pool->next = pool->previous = pool;
    else
    {
        // The pool goes between the last and the first, which in a circle is also the place before
        // the front; moving list.first then makes it the front. Pushing C onto A, B gives C, A, B.
        Pool* first = list.first;
        pool->next = first;
        pool->previous = first->previous;
        first->previous->next = pool;
        first->previous = pool;
    }
    list.first = pool;
}

// Makes a pool of m_PoolSize, or halves the size while the low-level heap refuses. With 1 MB pools
// and a 100 KB request it tries 1 MB, 512 KB and 256 KB, then gives up, since 128 KB is not above
// twice the request. Null sends the caller on to a large allocation.
template<class LLAlloc>
typename DynamicHeapAllocator<LLAlloc>::Pool* DynamicHeapAllocator<LLAlloc>::CreatePool(PoolList& list, size_t request)
{
    // The pool record sits at the start of the pool's own memory.
    const size_t recordBytes = (sizeof(Pool) + 15) & ~size_t(15);
    for (size_t size = m_PoolSize; size > 2 * request; size /= 2)
    {
        void* memory = LLAlloc::Malloc(size);
        if (memory == nullptr)
            continue;
        tlsf_t tlsf = tlsf_create(static_cast<char*>(memory) + recordBytes, size - recordBytes);
        if (tlsf == nullptr)
        {
            LLAlloc::Free(memory);
            return nullptr;
        }
        Pool* pool = static_cast<Pool*>(memory);
        pool->tlsf = tlsf;
        pool->memory = memory;
        pool->size = size;
        pool->allocationCount = 0;
        pool->list = &list;
        // Taken only once the pool is fully set up, so a thread walking the lists under the mutex
        // never meets a half-filled record.
        MutexAutoLock lock(m_Mutex);
        PushFront(list, pool);
        AddReservedBytes(ptrdiff_t(size));
        return pool;
    }
    return nullptr;
}

template<class LLAlloc>
void DynamicHeapAllocator<LLAlloc>::DestroyPool(PoolList& list, Pool* pool)
{
    {
        // Unlinked under the mutex first: after this no list walk can reach the memory about to be
        // freed.
        MutexAutoLock lock(m_Mutex);
        Unlink(list, pool);
        AddReservedBytes(-ptrdiff_t(pool->size));
    }
    tlsf_destroy(pool->tlsf);
    LLAlloc::Free(pool->memory);
}

// Puts a record in front of the raw memory, in one low-level block, so freeing the record frees
// both. The record's size is rounded to 16 to keep the raw part's alignment.
template<class LLAlloc>
void* DynamicHeapAllocator<LLAlloc>::AllocateLarge(size_t request)
{
    const size_t recordBytes = (sizeof(LargeAllocation) + 15) & ~size_t(15);
    char* block = static_cast<char*>(LLAlloc::Malloc(recordBytes + request));
    if (block == nullptr)
    {
        PrintToLogSinkConsole("DynamicHeapAllocator out of memory - Could not get memory for large allocation");
        return nullptr;
    }
    LargeAllocation* record = reinterpret_cast<LargeAllocation*>(block);
    record->raw = block + recordBytes;
    // Filled in by Allocate, as the handed-out pointer is known only after the header is placed.
    record->returned = nullptr;
    record->size = request;
    MutexAutoLock lock(m_Mutex);
    record->next = m_LargeAllocations;
    m_LargeAllocations = record;
    AddReservedBytes(ptrdiff_t(request));
    return record->raw;
}

// Tries the front pool for any size, but the other pools and a new one only for sizes below a
// quarter of m_PoolSize. With 1 MB pools, a 300 KB block that misses in the front pool becomes a
// large allocation at once. On return pool is the owner of raw, or null for a large allocation.
template<class LLAlloc>
void* DynamicHeapAllocator<LLAlloc>::AllocateRaw(size_t request, size_t size, Pool*& pool)
{
    PoolList& list = ListFor(request);
    pool = list.first;
    void* raw = pool != nullptr ? tlsf_malloc(pool->tlsf, request) : nullptr;
    if (raw == nullptr && size < m_PoolSize / 4)
    {
        // Every pool from the last to the first, then a new pool.
        if (list.first != nullptr)
        {
            Pool* p = list.first->previous;
            while (true)
            {
                raw = tlsf_malloc(p->tlsf, request);
                if (raw != nullptr)
                {
                    MutexAutoLock lock(m_Mutex);
                    // Moved to the front so the next request tries it first. The walk ends here,
                    // so relinking p does not disturb it.
                    Unlink(list, p);
                    PushFront(list, p);
                    pool = p;
                    break;
                }
                if (p == list.first)
                    break;
                p = p->previous;
            }
        }
        if (raw == nullptr)
        {
            pool = CreatePool(list, request);
            if (pool != nullptr)
                raw = tlsf_malloc(pool->tlsf, request);
        }
    }
    if (raw == nullptr)
    {
        pool = nullptr;
        raw = AllocateLarge(request);
    }
    return raw;
}

template<class LLAlloc>
void* DynamicHeapAllocator<LLAlloc>::Allocate(size_t size, int align)
{
    // The header keeps the size in 31 bits, so a bigger one could not be read back.
    if (size > kMaximumHeapBlockSize)
        return nullptr;
    DynamicHeapDetail::OptionalLock lock(m_Mutex, m_UseLocking);
    const size_t request = RoundedRequestSize(size, align);
    Pool* pool = nullptr;
    void* raw = AllocateRaw(request, size, pool);
    if (raw == nullptr)
        return nullptr;
    void* ptr = AllocationHeader::Place(raw, size, align);
    RegisterAllocation(size, kAllocationOverheadBytes);
    // This count decides when the pool is released, so it must match the live blocks in the pool.
    if (pool != nullptr)
        ++pool->allocationCount;
    else
    {
        MutexAutoLock listLock(m_Mutex);
        for (LargeAllocation* l = m_LargeAllocations; l != nullptr; l = l->next)
            if (l->raw == raw)
            {
                // Contains compares against this handed-out pointer, not the raw one.
                l->returned = ptr;
                break;
            }
    }
    return ptr;
}

// Finds the pool whose memory holds the address, or null. Deallocate passes raw pointers and
// Contains passes handed-out ones; both lie inside the pool.
template<class LLAlloc>
typename DynamicHeapAllocator<LLAlloc>::Pool* DynamicHeapAllocator<LLAlloc>::FindPool(const void* raw) const
{
    for (const PoolList* list : { &m_SmallPools, &m_LargePools })
    {
        Pool* p = list->first;
        if (p == nullptr)
            continue;
        do
        {
            if (tlsf_pool_contains(p->tlsf, raw))
                return p;
            p = p->next;
        } while (p != list->first);
    }
    return nullptr;
}

template<class LLAlloc>
void DynamicHeapAllocator<LLAlloc>::Deallocate(void* ptr)
{
    if (ptr == nullptr)
        return;
    DynamicHeapDetail::OptionalLock lock(m_Mutex, m_UseLocking);
    DeallocateLocked(ptr);
}

// Expects the caller to hold the lock where locking is on. A block in no pool is looked up among
// the large allocations by its raw address.
template<class LLAlloc>
void DynamicHeapAllocator<LLAlloc>::DeallocateLocked(void* ptr)
{
    void* raw = AllocationHeader::GetRaw(ptr);
    // Read before the block is freed, because the header lies inside it.
    const size_t size = AllocationHeader::GetSize(ptr);
    if (Pool* pool = FindPool(raw))
    {
        RegisterDeallocation(size, kAllocationOverheadBytes);
        tlsf_free(pool->tlsf, raw);
        if (--pool->allocationCount == 0)
            DestroyPool(*pool->list, pool);
        return;
    }
    MutexAutoLock listLock(m_Mutex);
    // Walks the links rather than the records, so the first record is removed like any other.
    for (LargeAllocation** link = &m_LargeAllocations; *link != nullptr; link = &(*link)->next)
    {
        LargeAllocation* record = *link;
        if (record->raw != raw)
            continue;
        RegisterDeallocation(size, kAllocationOverheadBytes);
        AddReservedBytes(-ptrdiff_t(record->size));
        *link = record->next;
        LLAlloc::Free(record);
        return;
    }
    ReportToLogSink("Could not find reallocpointer in LargeAllocationlist", 0, "", 307, kError);
}

// Resizes within the pool when it can, otherwise allocates, copies and frees.
template<class LLAlloc>
void* DynamicHeapAllocator<LLAlloc>::Reallocate(void* ptr, size_t size, int align)
{
    if (ptr == nullptr)
        return Allocate(size, align);
    if (size > kMaximumHeapBlockSize)
        return nullptr;
    DynamicHeapDetail::OptionalLock lock(m_Mutex, m_UseLocking);
    void* raw = AllocationHeader::GetRaw(ptr);
    const size_t oldSize = AllocationHeader::GetSize(ptr);
    const size_t oldPadding = AllocationHeader::GetPadding(ptr);
    Pool* pool = FindPool(raw);
    // The resized raw block is only sure to hold RawSize bytes, and the data still sits at its old
    // padding, so it must fit there first. A block with padding 60 and 100 bytes, resized to 100
    // with align 16, needs 60 + 4 + 100 = 164 of 119 bytes, so it takes the copying path.
    const bool layoutFits =
        oldPadding + AllocationHeader::kHeaderBytes + std::min(oldSize, size) <= AllocationHeader::RawSize(size, align);
    if (pool != nullptr && layoutFits)
    {
        char* moved = static_cast<char*>(tlsf_realloc(pool->tlsf, raw, AllocationHeader::RawSize(size, align)));
        if (moved != nullptr)
        {
            // The raw block may have moved to an address with another remainder. With align 16,
            // raw at a multiple of 16 has padding 12, and at 8 beyond one it has 4, so the data
            // slides down by 8 bytes. The ranges can overlap, hence memmove.
            const size_t padding = AllocationHeader::PaddingFor(moved, align);
            if (padding != oldPadding)
                std::memmove(moved + padding + AllocationHeader::kHeaderBytes,
                    moved + oldPadding + AllocationHeader::kHeaderBytes, std::min(oldSize, size));
            // Written after the data has moved, because a larger padding puts the new header on
            // top of the old data.
            AllocationHeader::WriteHeader(moved, padding, size);
            // Old size out before new size in, so the peak does not count both. The pool's block
            // count stays as it is.
            RegisterDeallocation(oldSize, kAllocationOverheadBytes);
            RegisterAllocation(size, kAllocationOverheadBytes);
            return moved + padding + AllocationHeader::kHeaderBytes;
        }
    }
    // A large allocation, or the pool could not hold the new size: move the block. The old block
    // stays as it was when no new one can be had.
    void* result = Allocate(size, align);
    if (result == nullptr)
        return nullptr;
    std::memcpy(result, ptr, std::min(oldSize, size));
    // Only after the copy, as this may release the old block's whole pool.
    DeallocateLocked(ptr);
    return result;
}

template<class LLAlloc>
bool DynamicHeapAllocator<LLAlloc>::Contains(const void* ptr)
{
    // With locking off, other threads than the main one still lock here, which pairs with the
    // short locks around list changes.
    DynamicHeapDetail::OptionalLock lock(m_Mutex, m_UseLocking || !Thread::CurrentThreadIsMainThread());
    if (FindPool(ptr) != nullptr)
        return true;
    for (LargeAllocation* l = m_LargeAllocations; l != nullptr; l = l->next)
        if (l->returned == ptr)
            return true;
    return false;
}

template<class LLAlloc>
size_t DynamicHeapAllocator<LLAlloc>::GetBlockSize(const void* ptr) const
{
    return AllocationHeader::GetSize(ptr);
}

// Calls f for each pool of both lists. f must not unlink or free the pool, whose next pointer is
// read afterwards. Callers hold the mutex.
template<class LLAlloc>
template<typename F>
void DynamicHeapAllocator<LLAlloc>::ForEachPool(F f) const
{
    for (const PoolList* list : { &m_SmallPools, &m_LargePools })
    {
        Pool* p = list->first;
        if (p == nullptr)
            continue;
        do
        {
            f(p);
            p = p->next;
        } while (p != list->first);
    }
}

// Checks every pool, even after one has failed; large allocations are not covered.
template<class LLAlloc>
bool DynamicHeapAllocator<LLAlloc>::VerifyIntegrity()
{
    MutexAutoLock lock(m_Mutex);
    bool sound = true;
    ForEachPool([&](Pool* p) {
        if (tlsf_check(p->tlsf) != 0)
            sound = false;
        tlsf_walk_pool(p->tlsf, [](void*, size_t, bool, void*) {}, nullptr);
    });
    return sound;
}

namespace DynamicHeapDetail
{
    struct BlockCounter
    {
        int* counts;
        int n;
        bool used;
    };

    // Bucket i counts blocks of 2^i up to 2^(i+1) - 1 bytes, and the last bucket takes all larger
    // ones: 100 bytes go to bucket 6, or to 4 when n is 5. Size 0 is skipped because Log2 cannot
    // take it. n must be at least 1.
    inline void CountBlock(void*, size_t size, bool used, void* user)
    {
        BlockCounter& counter = *static_cast<BlockCounter*>(user);
        if (used != counter.used || size == 0)
            return;
        counter.counts[std::min(DynamicHeapDetail::Log2(size), counter.n - 1)]++;
    }
}

template<class LLAlloc>
void DynamicHeapAllocator<LLAlloc>::CountFreeBlocksBySize(int* counts, int n)
{
    MutexAutoLock lock(m_Mutex);
    std::fill(counts, counts + n, 0);
    DynamicHeapDetail::BlockCounter counter{ counts, n, false };
    ForEachPool([&](Pool* p) { tlsf_walk_pool(p->tlsf, &DynamicHeapDetail::CountBlock, &counter); });
}

// Walks the pools only, so large allocations are not in these counts.
template<class LLAlloc>
void DynamicHeapAllocator<LLAlloc>::CountUsedBlocksBySize(int* counts, int n)
{
    MutexAutoLock lock(m_Mutex);
    DynamicHeapDetail::BlockCounter counter{ counts, n, true };
    ForEachPool([&](Pool* p) { tlsf_walk_pool(p->tlsf, &DynamicHeapDetail::CountBlock, &counter); });
}

template<class LLAlloc>
int DynamicHeapAllocator<LLAlloc>::GetPoolCount() const
{
    MutexAutoLock lock(m_Mutex);
    int count = 0;
    ForEachPool([&](Pool*) { ++count; });
    return count;
}

template<class LLAlloc>
int DynamicHeapAllocator<LLAlloc>::GetLargeAllocationCount() const
{
    MutexAutoLock lock(m_Mutex);
    int count = 0;
    for (LargeAllocation* l = m_LargeAllocations; l != nullptr; l = l->next)
        ++count;
    return count;
}


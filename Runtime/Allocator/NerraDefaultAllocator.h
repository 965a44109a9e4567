#pragma once
// The default heap allocator: blocks from the low-level heap with a size header, and an ownership
// bitmap that tells exactly which pointers it handed out.

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/BlockRuns.h"
#include "Runtime/Allocator/PointerOwnershipTable.h"
#include "Runtime/Allocator/ThreadBlockCache.h"
#include "Runtime/Threads/Mutex.h"

// With thread caches (the memory manager's allocators), each thread keeps its statistics and a
// few released blocks of 16-byte alignment per size class: a block is then taken and released
// without the lock, and raw blocks are sized to their class. Blocks of up to 1 KB are carved from
// runs of 64 KB, several set aside for a thread at once. A cached block stays marked in the
// table with a released header, so Contains and Deallocate refuse it; leaves stay once made, so
// the table can be read without the lock.
template<class LLAlloc>
class NerraDefaultAllocator : public BaseAllocator
{
public:
    explicit NerraDefaultAllocator(const char* name, bool threadCaches = false);
    ~NerraDefaultAllocator() override;

    void* Allocate(size_t size, int align) override;
    void* Reallocate(void* ptr, size_t size, int align) override;
    void Deallocate(void* ptr) override;
    bool TryDeallocate(void* ptr) override;
    bool Contains(const void* ptr) override;
    size_t GetBlockSize(const void* ptr) const override;
    void* GetBlockHeader(void* ptr) override { return ptr; }
    size_t GetUsedBytes() const override;
    size_t GetReservedBytes() const override;
    size_t GetPeakUsedBytes() const override;
    size_t GetOverheadBytes() const override;
    size_t GetAllocationCount() const override;
    // Hands the calling thread's cached blocks back.
    void DetachThread() override;

private:
    using Node = ThreadBlockCache::Node;
    // The ways past the thread cache: the low-level heap and the table under the lock. node and
    // rawBytes: the calling thread's record (or null) and AllocationHeader::RawSize(size, align).
    void* AllocateFromHeap(size_t size, int align, Node* node, size_t rawBytes);
    bool ReleaseToHeap(void* ptr, Node* node);
    // node: the calling thread's record, or null for the shared statistics under the lock.
    bool Register(void* ptr, size_t size, Node* node);
    // Clears the ownership bit and the statistics; false when the block is not one of ours.
    bool Unregister(void* ptr, Node* node);
    // Counts one block in (sign 1) or out (-1).
    void Count(Node* node, ptrdiff_t sign, size_t size);
    // Whether ptr's ownership bit is set, read without the lock (thread caches only).
    bool HoldsBit(Node* node, const void* ptr);
    // The table leaf of ptr's page through the thread's remembered pages (thread caches only): made
    // when tableBytes is given (grown by the tables made), else null when there is none.
    PointerOwnershipTable::Leaf* LeafFor(Node& node, const void* ptr, size_t* tableBytes);
    // The bytes taken from the low-level heap for a raw size: its class's with thread caches.
    size_t RawBytes(size_t raw) const;
    static void ReleaseCached(void* allocator, void* const* raws, size_t count);
    // Small blocks of 16-byte alignment (thread caches only): carved from runs, several at a time,
    // the caller's block first and the rest set aside for the thread.
    void* AllocateCarved(size_t size, Node& node, int sizeClass);
    // Gives carved raw blocks (at most 64, unmarked already) back to their runs; frees emptied runs.
    void ReturnToRuns(void* const* raws, size_t count);
    // Releases a carved block its thread's cache has no room for, with half the cached blocks of
    // its class.
    bool ReleaseCarved(void* ptr, Node& node, int sizeClass);
    void FreeRun(BlockRuns::Run* run);

    PointerOwnershipTable m_Table;
    Mutex m_Mutex;
    bool m_ThreadCaches;
    ThreadBlockCache m_Cache;
    // Guard m_Runs's classes, one each: taken once per refill of a thread's blocks of the class,
    // and once per batch of them released past its cache.
    Mutex m_RunMutexes[BlockRuns::kClassCount];
    BlockRuns m_Runs;
};

// The system heap ("IOS new_delete"): plain malloc blocks, so they can be released with free.
// Its ownership is kept in a bitmap, never asked of the C library. It keeps no statistics.
class IphoneNewLabelAllocator : public BaseAllocator
{
public:
    IphoneNewLabelAllocator();

    void* Allocate(size_t size, int align) override;
    void* Reallocate(void* ptr, size_t size, int align) override;
    void Deallocate(void* ptr) override;
    bool TryDeallocate(void* ptr) override;
    bool Contains(const void* ptr) override;
    // The system's usable size of a block it owns.
    size_t GetBlockSize(const void* ptr) const override;
    size_t GetUsedBytes() const override { return 0; }
    size_t GetReservedBytes() const override { return 0; }
    size_t GetPeakUsedBytes() const override { return 0; }

private:
    PointerOwnershipTable m_Table;
};

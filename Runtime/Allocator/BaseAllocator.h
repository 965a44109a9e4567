#pragma once
// The interface every allocator of the memory manager implements, with its statistics.

#include <atomic>
#include <cstddef>

class StackAllocator;

class BaseAllocator
{
public:
    explicit BaseAllocator(const char* name);
    virtual ~BaseAllocator() {}
    BaseAllocator(const BaseAllocator&) = delete;
    BaseAllocator& operator=(const BaseAllocator&) = delete;

    virtual void* Allocate(size_t size, int align) = 0;
    // On failure null is returned and the block stays valid.
    virtual void* Reallocate(void* ptr, size_t size, int align);
    virtual void Deallocate(void* ptr) = 0;
    virtual bool Contains(const void* ptr) = 0;
    // Releases ptr when this allocator owns it and answers whether it did: Contains then
    // Deallocate, in one step where the allocator can.
    virtual bool TryDeallocate(void* ptr);
    virtual bool IsAvailableOnThisThread() const { return true; }
    virtual bool VerifyIntegrity() { return true; }
    virtual bool IsValidPointer(void*) { return true; }
    virtual size_t GetUsedBytes() const { return m_UsedBytes.load(std::memory_order_relaxed); }
    virtual size_t GetUsedBytesWithOverhead() const;
    virtual size_t GetReservedBytes() const { return m_ReservedBytes.load(std::memory_order_relaxed); }
    virtual size_t GetPeakUsedBytes() const { return m_PeakUsedBytes.load(std::memory_order_relaxed); }
    virtual void CountFreeBlocksBySize(int* counts, int n);
    virtual void CountUsedBlocksBySize(int* counts, int n);
    // The size the block was asked for.
    virtual size_t GetBlockSize(const void*) const { return 0; }
    virtual void* GetBlockHeader(void*) { return nullptr; }
    const char* GetName() const { return m_Name; }
    virtual void AttachThread(StackAllocator*) {}
    virtual void DetachThread() {}
    virtual void EndOfFrame(bool) {}

    int GetAllocatorIdentifier() const { return m_AllocatorIdentifier; }
    virtual size_t GetOverheadBytes() const { return m_OverheadBytes.load(std::memory_order_relaxed); }
    virtual size_t GetAllocationCount() const { return m_AllocationCount.load(std::memory_order_relaxed); }

protected:
    // Statistics are written by one thread at a time (under the allocator's lock), so plain loads
    // and stores do; any thread may read them.
    void RegisterAllocation(size_t size, size_t overhead)
    {
        const size_t used = m_UsedBytes.load(std::memory_order_relaxed) + size;
        m_UsedBytes.store(used, std::memory_order_relaxed);
        Add(m_OverheadBytes, overhead);
        Add(m_AllocationCount, 1);
        if (used > m_PeakUsedBytes.load(std::memory_order_relaxed))
            m_PeakUsedBytes.store(used, std::memory_order_relaxed);
    }
    void RegisterDeallocation(size_t size, size_t overhead)
    {
        Add(m_UsedBytes, 0 - size);
        Add(m_OverheadBytes, 0 - overhead);
        Add(m_AllocationCount, size_t(0) - 1);
    }
    void AddReservedBytes(ptrdiff_t bytes) { Add(m_ReservedBytes, size_t(bytes)); }
    void AddOverheadBytes(ptrdiff_t bytes) { Add(m_OverheadBytes, size_t(bytes)); }

private:
    static void Add(std::atomic<size_t>& value, size_t amount)
    {
        value.store(value.load(std::memory_order_relaxed) + amount, std::memory_order_relaxed);
    }

    const char* m_Name;
    int m_AllocatorIdentifier;
    std::atomic<size_t> m_UsedBytes{ 0 };
    std::atomic<size_t> m_ReservedBytes{ 0 };
    std::atomic<size_t> m_OverheadBytes{ 0 };
    std::atomic<size_t> m_PeakUsedBytes{ 0 };
    std::atomic<size_t> m_AllocationCount{ 0 };
};

// Bookkeeping bytes counted per allocation by the heap allocators.
inline constexpr size_t kAllocationOverheadBytes = 19;
// Labelled heap blocks keep their size in 31 bits.
inline constexpr size_t kMaximumHeapBlockSize = 0x7FFFFFFF;

// A thin layer over the C library heap: every block is preceded by 16 bytes whose first word is the
// requested size, so the returned address keeps the heap's 16-byte alignment. Blocks of
// kMappedBlockBytes and more are mappings of their own, backed by huge pages where the system has them.
class LowLevelAllocator
{
public:
    static constexpr size_t kMappedBlockBytes = 2 * 1024 * 1024;
    static void* Malloc(size_t size);
    static void* Calloc(size_t count, size_t size);
    static void* Realloc(void* ptr, size_t size);
    static void Free(void* ptr);
    static size_t GetSize(const void* ptr);
    // Whether the block is a mapping of its own.
    static bool IsMapped(const void* ptr);
};

#pragma once
// Per-thread temporary memory: a stack that one thread owns, taken and released by pointer bumps
// without locking. A full stack takes overflow blocks from the heap (label TempOverflow) and keeps
// them in the same chain.

#include <atomic>
#include <cstdint>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Threads/Mutex.h"

class StackAllocator final : public BaseAllocator
{
public:
    StackAllocator(size_t capacity, const char* name);
    ~StackAllocator() override;

    void* Allocate(size_t size, int align) override;
    void* Reallocate(void* ptr, size_t size, int align) override;
    void Deallocate(void* ptr) override;
    bool Contains(const void* ptr) override;
    size_t GetUsedBytes() const override { return m_UsedBytes.load(std::memory_order_relaxed); }
    size_t GetUsedBytesWithOverhead() const override;
    size_t GetReservedBytes() const override { return m_Capacity; }
    size_t GetBlockSize(const void* ptr) const override;

    // Whether ptr lies inside the stack's own block (not its overflow blocks).
    bool InBlock(const void* ptr) const { return ptr >= m_Block && ptr < m_Block + m_Capacity; }
    // A block of this stack released by another thread: the owner releases it on its next call.
    void ReleaseFromOtherThread(void* ptr);
    // The owner's side: releases what other threads handed back.
    void ReleasePendingFromOtherThreads();
    const void* GetTop() const { return m_Top; }

    // Bytes before every allocation: size word (bit 0 = released), link to the previous allocation,
    // start of the allocation's own memory.
    static constexpr size_t kHeaderBytes = 3 * sizeof(uint64_t);

    // The stack owning ptr as an overflow block, or null.
    static StackAllocator* FindOverflowOwner(const void* ptr);

private:
    struct PendingRelease
    {
        PendingRelease* next;
        void* ptr;
    };

    void Release(char* ptr);
    void Pop();
    void* AllocateOverflow(size_t total, int align, size_t& prefix);
    void FreeOverflow(char* ptr);

    char* m_Block;
    size_t m_Capacity;
    char* m_Top = nullptr;
    std::atomic<size_t> m_UsedBytes{ 0 };
    std::atomic<size_t> m_AllocationCount{ 0 };
    std::atomic<PendingRelease*> m_Pending{ nullptr };
};

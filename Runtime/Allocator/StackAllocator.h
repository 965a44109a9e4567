#pragma once
// Per-thread temporary memory: a stack that one thread owns, taken and released by pointer bumps
// without locking. A full stack takes overflow blocks from the heap (label TempOverflow) and keeps
// them in the same chain.

#include <atomic>
#include <cstdint>

#include "Runtime/Allocator/BaseAllocator.h"

// Aligned to a cache line: the stacks of two threads never share one.
class alignas(64) StackAllocator final : public BaseAllocator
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

    // The common cases, inlined into the memory manager: a bump inside the block, and the release
    // of a block inside it. Null and false send the request the full way (no room, releases from
    // other threads waiting or a retired stack, overflow blocks).
    void* TryAllocateInBlock(size_t size, int align)
    {
        align = HeaderAlignment(align);
        if (m_Pending.load(std::memory_order_relaxed) != nullptr)
            return nullptr;
        const uintptr_t mask = uintptr_t(align) - 1;
        const uintptr_t block = reinterpret_cast<uintptr_t>(m_Block);
        const uintptr_t p = (reinterpret_cast<uintptr_t>(m_Free) + mask) & ~mask;
        const size_t header = (kHeaderBytes + mask) & ~mask;
        // p - block wraps for a start below the block; the room left bounds size before the sum.
        const size_t offset = p - block;
        if (offset >= m_Capacity)
            return nullptr;
        const size_t room = m_Capacity - offset;
        if (size >= room)
            return nullptr;
        const size_t total = (size + header + mask) & ~mask;
        if (total >= room)
            return nullptr;
        char* result = reinterpret_cast<char*>(p + header);
        Push(result, size, reinterpret_cast<char*>(p));
        return result;
    }
    bool TryReleaseInBlock(void* ptr)
    {
        char* block = static_cast<char*>(ptr);
        if (m_Pending.load(std::memory_order_relaxed) != nullptr || !InBlock(block))
            return false;
        if (block != m_Top)
        {
            if (m_Top == nullptr)
                return false;
            SizeWord(block) |= kReleasedBit;
            return true;
        }
        char* below = Link(block);
        SetTop(below);
        m_UsedBytes.store(m_UsedBytes.load(std::memory_order_relaxed) - SizeOf(block), std::memory_order_relaxed);
        m_AllocationCount.store(m_AllocationCount.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
        if (below != nullptr && IsReleased(below))
            PopReleased();
        return true;
    }

    // Whether ptr lies inside the stack's own block (not its overflow blocks).
    bool InBlock(const void* ptr) const
    {
        return reinterpret_cast<uintptr_t>(ptr) - reinterpret_cast<uintptr_t>(m_Block) < m_Capacity;
    }
    // A block of this stack released by another thread: the owner releases it on its next call.
    void ReleaseFromOtherThread(void* ptr);
    // The owner's side: releases what other threads handed back.
    void ReleasePendingFromOtherThreads();
    // Called under the temporary allocator's table mutex when the memory manager stops, for a
    // stack still attached to its thread: from then on its inline paths refuse (its pending slot
    // holds a marker that is never walked), so every request goes the routed way, and releases
    // from other threads are no longer taken (the stack keeps those blocks).
    void Retire();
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

    static constexpr uint64_t kReleasedBit = 1;
    // The marker of a retired stack in m_Pending.
    static PendingRelease s_Retired;
    // The header words sit right before an allocation: a smaller alignment would misalign them.
    static int HeaderAlignment(int align) { return align < int(alignof(uint64_t)) ? int(alignof(uint64_t)) : align; }
    static uint64_t& SizeWord(char* ptr) { return *reinterpret_cast<uint64_t*>(ptr - 3 * sizeof(uint64_t)); }
    static const uint64_t& SizeWord(const char* ptr)
    {
        return *reinterpret_cast<const uint64_t*>(ptr - 3 * sizeof(uint64_t));
    }
    static char*& Link(char* ptr) { return *reinterpret_cast<char**>(ptr - 2 * sizeof(uint64_t)); }
    static char*& Start(char* ptr) { return *reinterpret_cast<char**>(ptr - sizeof(uint64_t)); }
    static size_t SizeOf(const char* ptr) { return size_t(SizeWord(ptr) >> 1); }
    static bool IsReleased(const char* ptr) { return (SizeWord(ptr) & kReleasedBit) != 0; }

    // The top and the start of the free space after it.
    void SetTop(char* top)
    {
        m_Top = top;
        m_Free = top != nullptr ? top + SizeOf(top) : m_Block;
    }
    // Writes the header of a new top.
    void Push(char* result, size_t size, char* memory)
    {
        SizeWord(result) = uint64_t(size) << 1;
        Link(result) = m_Top;
        Start(result) = memory;
        m_Top = result;
        m_Free = result + size;
        m_UsedBytes.store(m_UsedBytes.load(std::memory_order_relaxed) + size, std::memory_order_relaxed);
        m_AllocationCount.store(m_AllocationCount.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    }
    void Release(char* ptr);
    void Pop();
    // Pops the tops released out of order.
    void PopReleased();
    void* AllocateOverflow(size_t total, int align, size_t& prefix);
    void FreeOverflow(char* ptr);

    char* m_Block;
    size_t m_Capacity;
    char* m_Top = nullptr;
    // top + its size, or the block's start when empty: where the next allocation may begin.
    char* m_Free = nullptr;
    std::atomic<size_t> m_UsedBytes{ 0 };
    std::atomic<size_t> m_AllocationCount{ 0 };
    std::atomic<PendingRelease*> m_Pending{ nullptr };
};

// The calling thread's stack: the temporary allocator's thread-local key, read inline by the
// memory entry points.
extern constinit thread_local StackAllocator* t_ThreadTemporaryStack;

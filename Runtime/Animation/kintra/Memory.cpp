/*
 * Hands out raw memory in three ways and builds identity transform arrays on top. The heap
 * allocator passes a request straight to the engine, while the other two advance a position
 * through memory they already hold. The chained one makes its first block on demand, links another
 * when the current one may be too small, and carves requests from the newest block. Memory from
 * the chain stays valid until Reset, which frees the blocks together and leaves the chain ready
 * for reuse.
 */
#include "Runtime/Animation/kintra/Memory.h"

#include <cstdint>

#include "Runtime/Allocator/Memory.h"

namespace kintra
{
namespace memory
{
    namespace
    {
        // Adds alignment - 1 and clears the low bits, so 35 at alignment 16 becomes 50 and then
        // 48. The mask works only for a power of two. An address near the top of the range wraps
        // to a small value.
        uintptr_t AlignUp(uintptr_t address, size_t alignment)
        {
            return (address + (alignment - 1)) & ~uintptr_t(alignment - 1);
        }

        size_t Larger(size_t a, size_t b) { return a > b ? a : b; }
    }

    void* KintraAllocator::Allocate(size_t size, size_t alignment)
    {
        return AllocateMemoryWithOptions(size, int(alignment), m_Label, kAllocateOptionNone);
    }

    void KintraAllocator::Deallocate(void* pointer)
    {
        if (pointer != nullptr)
            FreeMemory(pointer, m_Label);
    }

    void* InPlaceAllocator::Allocate(size_t size, size_t alignment)
    {
        const uintptr_t base = reinterpret_cast<uintptr_t>(m_Base);
        const uintptr_t position = reinterpret_cast<uintptr_t>(m_Position);
        const uintptr_t end = base + m_Size;
        const uintptr_t rounded = AlignUp(position, alignment);
        // Ending exactly at the end of the buffer fits.
        if (rounded < position || rounded > end || size > end - rounded)
            return nullptr;
        char* result = m_Base + (rounded - base);
        m_Position = result + size;
        return result;
    }

    ChainedAllocatorBlock* ChainedAllocator::AllocateBlock(size_t usableSize)
    {
        // Without this guard the sum below could wrap and yield a block far smaller than its
        // recorded size.
        if (usableSize > SIZE_MAX - kBlockOverhead)
            return nullptr;
        void* memory = AllocateMemoryWithOptions(usableSize + kBlockOverhead, int(kBlockAlignment), kMemAnimation,
            kAllocateOptionNone);
        if (memory == nullptr)
            return nullptr;
        ChainedAllocatorBlock* block = static_cast<ChainedAllocatorBlock*>(memory);
        char* bytes = static_cast<char*>(memory);
        const uintptr_t headerEnd = reinterpret_cast<uintptr_t>(bytes + sizeof(ChainedAllocatorBlock));
        block->next = nullptr;
        // The padding is at most 15 bytes, which the overhead already includes, so start +
        // usableSize stays inside the allocation.
        block->start = bytes + (AlignUp(headerEnd, kBlockAlignment) - reinterpret_cast<uintptr_t>(bytes));
        block->size = usableSize;
        return block;
    }

    bool ChainedAllocator::AllocateFirstBlock()
    {
        ChainedAllocatorBlock* block = AllocateBlock(m_BlockSize);
        if (block == nullptr)
            return false;
        m_Head = m_Current = block;
        m_Position = block->start;
        return true;
    }

    // The new block becomes the tail, and whatever was left in the former one is not used again.
    void ChainedAllocator::AppendBlock(ChainedAllocatorBlock* block)
    {
        if (m_Current != nullptr)
            m_Current->next = block;
        else
            m_Head = block;
        m_Current = block;
        m_Position = block->start;
    }

    void* ChainedAllocator::Allocate(size_t size, size_t alignment)
    {
        // The first block has the standard size whatever the request. With a block size of 1024, a
        // first request for 4096 bytes leaves that block empty and adds a second one.
        if (m_Head == nullptr && !AllocateFirstBlock())
            return nullptr;
        const uintptr_t position = reinterpret_cast<uintptr_t>(m_Position);
        const uintptr_t end = reinterpret_cast<uintptr_t>(m_Current->start + m_Current->size);
        // The worst case is tested, so the aligned request always fits without a second attempt.
        const bool overflows = size > SIZE_MAX - (alignment - 1);
        if (overflows || size + (alignment - 1) > end - position)
        {
            if (overflows)
                return nullptr;
            // A block starts on a 16-byte boundary: a larger alignment can need up to
            // alignment - 16 bytes more than the request itself.
            size_t need = size;
            // For 200 bytes at alignment 64, need is 248: a start 16 bytes past a 64-byte boundary
            // takes 48 bytes of padding. The sum cannot wrap, since the larger size + alignment -
            // 1 was checked above.
            if (alignment > kBlockAlignment)
                need = size + (alignment - kBlockAlignment);
            ChainedAllocatorBlock* block = AllocateBlock(Larger(m_BlockSize, need));
            if (block == nullptr)
                return nullptr;
            AppendBlock(block);
        }
        char* result = m_Position + (AlignUp(reinterpret_cast<uintptr_t>(m_Position), alignment)
                                        - reinterpret_cast<uintptr_t>(m_Position));
        m_Position = result + size;
        return result;
    }

    bool ChainedAllocator::Reserve(size_t size)
    {
        if (size == 0)
            return true;
        ChainedAllocatorBlock* block = AllocateBlock(m_Head == nullptr ? size : Larger(m_BlockSize, size));
        if (block == nullptr)
            return false;
        AppendBlock(block);
        return true;
    }

    void ChainedAllocator::Reset()
    {
        ChainedAllocatorBlock* block = m_Head;
        while (block != nullptr)
        {
            // The link lives inside the block, so it has to be read before the block is freed.
            ChainedAllocatorBlock* next = block->next;
            FreeMemory(block, kMemAnimation);
            block = next;
        }
        m_Head = m_Current = nullptr;
        m_Position = nullptr;
    }
}

    xform* CreateXformArray(memory::Allocator& allocator, uint32_t count, size_t alignment)
    {
        xform* elements = AllocateArray<xform>(allocator, count, alignment);
        // Null means either a count of 0 or a failed allocation; a caller can tell them apart only
        // by the count.
        if (elements != nullptr)
            for (uint32_t i = 0; i < count; ++i)
                elements[i] = xformIdentity();
        return elements;
    }
}

#pragma once
// Fixed-size blocks handed out from larger blocks (bubbles) and recycled through a free list.

#include "Runtime/Allocator/dynamic_array.h"

class MemoryPool
{
public:
    // The name and the thread check are for diagnostics only.
    MemoryPool(bool threadCheck, const char* name, int blockSize, int bubbleSize, MemoryLabel label);
    ~MemoryPool();
    MemoryPool(const MemoryPool&) = delete;
    MemoryPool& operator=(const MemoryPool&) = delete;

    // A block of at most the block size, or null.
    void* Allocate(size_t size);
    void* Allocate() { return Allocate(size_t(m_BlockSize)); }
    // Puts a block back; null is ignored. The last block freed is the first reused.
    void Deallocate(void* block);

    int GetBlockSize() const { return m_BlockSize; }
    int GetBubbleCount() const { return int(m_Bubbles.size()); }

private:
    void AddBubble();

    int m_BlockSize;
    int m_BubbleSize;
    int m_BlocksPerBubble;
    dynamic_array<void*> m_Bubbles;
    void* m_FreeList;
    bool m_AllocateNewBubbles;
    MemoryLabel m_Label;
    const char* m_Name;
};

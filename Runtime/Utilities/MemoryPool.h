#pragma once
// Fixed-size blocks carved from larger bubbles and recycled through a free list (last freed, first reused).

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Allocator/dynamic_array.h"

#include <cstddef>

class MemoryPool
{
public:
    // name and threadCheck serve diagnostics only.
    MemoryPool(bool threadCheck, const char* name, int blockSize, int bubbleSize, MemoryLabel label = kMemPoolAlloc);
    ~MemoryPool();
    MemoryPool(const MemoryPool&) = delete;
    MemoryPool& operator=(const MemoryPool&) = delete;

    // Null (reported) when size exceeds the block size or no bubble can be added.
    void* Allocate(size_t size);
    void* Allocate() { return Allocate((size_t)m_BlockSize); }
    void Deallocate(void* block);

    int GetBlockSize() const { return m_BlockSize; }
    int GetBubbleSize() const { return m_BubbleSize; }
    int GetBlocksPerBubble() const { return m_BlocksPerBubble; }
    size_t GetBubbleCount() const { return m_Bubbles.size(); }
    const char* GetName() const { return m_Name; }
    // When false, an empty free list is not refilled.
    void SetAllocateNewBubbles(bool allocate) { m_AllocateNewBubbles = allocate; }

private:
    void AllocNewBubble();

    int m_BlockSize;
    int m_BubbleSize;
    int m_BlocksPerBubble;
    dynamic_array<void*> m_Bubbles;
    void* m_FreeList;
    bool m_AllocateNewBubbles;
    MemoryLabel m_Label;
    const char* m_Name;
};

// Pools created on first use by process-wide allocators: destroyed with the runtime's clean-up callbacks.
void RegisterStaticMemoryPool(MemoryPool* pool);
size_t GetStaticMemoryPoolCount();

// Bump allocation through a list of chunks, freed all at once.
class ChunkedArena
{
public:
    ChunkedArena(size_t defaultChunkSize, MemoryLabel label);
    ~ChunkedArena();
    ChunkedArena(const ChunkedArena&) = delete;
    ChunkedArena& operator=(const ChunkedArena&) = delete;

    // alignment is a power of two.
    void* Allocate(size_t size, size_t alignment);
    // false keeps the first chunk, emptied; true frees every chunk.
    void Reset(bool freeAll);

    size_t GetChunkCount() const;
    // Size of the i-th chunk, in list order.
    size_t GetChunkSize(size_t index) const;

private:
    struct Chunk
    {
        Chunk* previous;
        Chunk* next;
        char* base;
        char* current;
        size_t size;
        MemoryLabel label;
    };

    Chunk* AddChunk(size_t size);

    Chunk m_Sentinel;
    size_t m_DefaultChunkSize;
    MemoryLabel m_Label;
};

// Small integer indices, recycled; index 0 is never handed out.
class IndexFreeList
{
public:
    IndexFreeList();
    int Allocate();
    void Free(int index);

private:
    dynamic_array<int> m_Next;
    int m_Head;
};

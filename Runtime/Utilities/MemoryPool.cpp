/*
 * Hands out memory and indices from recycled storage, so that few requests reach the general
 * allocator. A MemoryPool threads its free blocks into a linked list stored inside the blocks and
 * adds a bubble when that list runs dry; bubbles are released only by its destructor. The arena
 * moves a pointer through the last chunk of a circular list, and the index list keeps its links in
 * an array. Pools registered as static are destroyed by a clean-up callback that is itself
 * registered from a static initialiser. Nothing here takes a lock.
 */
#include "Runtime/Utilities/MemoryPool.h"

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Utilities/Log.h"
#include "Runtime/Utilities/RuntimeInitializeCallbacks.h"

#include <cstring>
#include <new>

namespace
{
    // Blocks of odd sizes are not pointer-aligned: links are copied bytewise.
    void* LoadLink(const void* block)
    {
        void* link;
        memcpy(&link, block, sizeof(link));
        return link;
    }

    void StoreLink(void* block, void* link)
    {
        memcpy(block, &link, sizeof(link));
    }
}

// The name is kept as a bare pointer, so its string must outlive the pool.
MemoryPool::MemoryPool(bool /*threadCheck*/, const char* name, int blockSize, int bubbleSize, MemoryLabel label)
    : m_BlockSize(blockSize)
    , m_BubbleSize(bubbleSize)
    , m_BlocksPerBubble(0)
    , m_Bubbles(kMemPoolAlloc)
    , m_FreeList(nullptr)
    , m_AllocateNewBubbles(true)
    , m_Label(label)
    , m_Name(name)
{
    // A free block holds the next-free link, so a block is at least pointer-sized.
    if (m_BlockSize < (int)sizeof(void*))
        m_BlockSize = (int)sizeof(void*);
    // The division drops the remainder: a 32768-byte bubble with 24-byte blocks gives 1365 blocks
    // and leaves 8 bytes unused. A bubble smaller than one block gives 0, and then AllocNewBubble
    // adds nothing.
    m_BlocksPerBubble = m_BubbleSize / m_BlockSize;
}

MemoryPool::~MemoryPool()
{
    // Blocks still in use lie inside these bubbles, so they end with the pool.
    for (void* bubble : m_Bubbles)
        FreeMemory(bubble, m_Label);
    m_Bubbles.clear();
}

void* MemoryPool::Allocate(size_t size)
{
    if (size > (size_t)m_BlockSize)
    {
        ErrorStringMsg("requested larger amount than block size! requested: %d, blocksize: %d", (int)size, m_BlockSize);
        return nullptr;
    }
    if (m_FreeList == nullptr)
        AllocNewBubble();
    // Still empty when refilling is switched off, no block fits in a bubble or the bubble could
    // not be allocated.
    if (m_FreeList == nullptr)
        return nullptr;
    void* block = m_FreeList;
    m_FreeList = LoadLink(block);
    return block;
}

void MemoryPool::Deallocate(void* block)
{
    if (block == nullptr)
        return;
    // The link overwrites the start of the block, so its contents are gone at once. The block must
    // come from this pool and must not already be free, or the list would run in a circle.
    StoreLink(block, m_FreeList);
    m_FreeList = block;
}

void MemoryPool::AllocNewBubble()
{
    if (!m_AllocateNewBubbles || m_BlocksPerBubble <= 0)
        return;
    void* bubble = AllocateMemoryWithOptions((size_t)m_BubbleSize, 16, m_Label, kAllocateOptionMayFail);
    if (bubble == nullptr)
    {
        ErrorString("out of memory!");
        return;
    }
    m_Bubbles.push_back(bubble);
    char* first = static_cast<char*>(bubble);
    // Links the blocks in address order: with three 16-byte blocks, offset 0 points to 16 and 16
    // to 32. The last one is linked after the loop.
    for (int i = 0; i < m_BlocksPerBubble - 1; ++i)
        StoreLink(first + (size_t)i * m_BlockSize, first + (size_t)(i + 1) * m_BlockSize);
    StoreLink(first + (size_t)(m_BlocksPerBubble - 1) * m_BlockSize, m_FreeList);
    m_FreeList = first;
}

namespace
{
    // A plain pointer, null before any static initialiser runs, so pools can be registered that
    // early.
    dynamic_array<MemoryPool*>* s_StaticPools = nullptr;

    void CreateStaticPoolList()
    {
        // Either the start-up callback or an earlier registration may have built the list;
        // replacing it would lose the pools already in it.
        if (s_StaticPools != nullptr)
            return;
        void* memory = AllocateMemory(sizeof(dynamic_array<MemoryPool*>), kMemPoolAlloc);
        s_StaticPools = new (memory) dynamic_array<MemoryPool*>(kMemPoolAlloc);
    }

    void DestroyStaticPoolList()
    {
        if (s_StaticPools == nullptr)
            return;
        for (MemoryPool* pool : *s_StaticPools)
        {
            // Registered pools must have been built by placement new in kMemPoolAlloc memory,
            // hence the explicit destructor call followed by a free with that label.
            pool->~MemoryPool();
            FreeMemory(pool, kMemPoolAlloc);
        }
        s_StaticPools->~dynamic_array<MemoryPool*>();
        FreeMemory(s_StaticPools, kMemPoolAlloc);
        s_StaticPools = nullptr;
    }

    RuntimeInitCleanupRegistration s_StaticPoolRegistration =
        AddRuntimeInitCleanupCallback(s_StaticPoolRegistration, &CreateStaticPoolList, &DestroyStaticPoolList, 0);
}

void RegisterStaticMemoryPool(MemoryPool* pool)
{
    if (s_StaticPools == nullptr)
        CreateStaticPoolList();
    s_StaticPools->push_back(pool);
}

size_t GetStaticMemoryPoolCount()
{
    return s_StaticPools == nullptr ? 0 : s_StaticPools->size();
}

// The sentinel starts linked to itself, so an empty list is a circle of one and linking or
// unlinking a chunk needs no null test.
ChunkedArena::ChunkedArena(size_t defaultChunkSize, MemoryLabel label)
    : m_Sentinel{&m_Sentinel, &m_Sentinel, nullptr, nullptr, 0, label}
    , m_DefaultChunkSize(defaultChunkSize)
    , m_Label(label)
{
}

ChunkedArena::~ChunkedArena()
{
    Reset(true);
}

ChunkedArena::Chunk* ChunkedArena::AddChunk(size_t size)
{
    void* nodeMemory = AllocateMemory(sizeof(Chunk), kMemPoolAlloc, 16);
    Chunk* chunk = new (nodeMemory) Chunk{nullptr, nullptr, nullptr, nullptr, 0, m_Label};
    // With a default of 1024, a request for 100 bytes gets a 1024-byte chunk and one for 5000 gets
    // exactly 5000.
    chunk->size = size > m_DefaultChunkSize ? size : m_DefaultChunkSize;
    chunk->label = m_Label;
    chunk->base = static_cast<char*>(AllocateMemory(chunk->size, m_Label, 16));
    chunk->current = chunk->base;
    // Linked in just before the sentinel, which makes it the last chunk, the one Allocate tries
    // first.
    chunk->next = &m_Sentinel;
    chunk->previous = m_Sentinel.previous;
    m_Sentinel.previous->next = chunk;
    m_Sentinel.previous = chunk;
    return chunk;
}

void* ChunkedArena::Allocate(size_t size, size_t alignment)
{
    if (alignment == 0)
        alignment = 1;
    Chunk* chunk = m_Sentinel.previous == &m_Sentinel ? AddChunk(size) : m_Sentinel.previous;
    auto gapIn = [alignment](const Chunk* c) {
        uintptr_t current = (uintptr_t)c->current;
        // Rounds up to the next multiple of the alignment: 0x1003 with alignment 8 becomes 0x1008,
        // a gap of 5. The mask works only for powers of two.
        return (size_t)(((current + alignment - 1) & ~(uintptr_t)(alignment - 1)) - current);
    };
    size_t gap = gapIn(chunk);
    size_t room = (size_t)(chunk->base + chunk->size - chunk->current);
    if (gap + size > room)
    {
        // The unused end of the former last chunk stays behind, since no earlier chunk is
        // searched.
        chunk = AddChunk(size);
        gap = gapIn(chunk);
    }
    char* result = chunk->current + gap;
    chunk->current += gap + size;
    return result;
}

void ChunkedArena::Reset(bool freeAll)
{
    if (m_Sentinel.next == &m_Sentinel)
        return;
    Chunk* first = m_Sentinel.next;
    Chunk* chunk = freeAll ? first : first->next;
    while (chunk != &m_Sentinel)
    {
        // Read before the node holding it is freed.
        Chunk* next = chunk->next;
        chunk->previous->next = next;
        next->previous = chunk->previous;
        FreeMemory(chunk->base, chunk->label);
        chunk->~Chunk();
        FreeMemory(chunk, kMemPoolAlloc);
        chunk = next;
    }
    // After a full reset the first chunk no longer exists, so it may be touched only when it was
    // kept.
    if (!freeAll)
        first->current = first->base;
}

size_t ChunkedArena::GetChunkCount() const
{
    size_t count = 0;
    for (const Chunk* chunk = m_Sentinel.next; chunk != &m_Sentinel; chunk = chunk->next)
        ++count;
    return count;
}

size_t ChunkedArena::GetChunkSize(size_t index) const
{
    const Chunk* chunk = m_Sentinel.next;
    for (size_t i = 0; i < index && chunk != &m_Sentinel; ++i)
        chunk = chunk->next;
    return chunk == &m_Sentinel ? 0 : chunk->size;
}

// Each slot from 1 up holds the free index that follows it. The head starts equal to the array's
// size, which makes the first Allocate grow the array.
IndexFreeList::IndexFreeList() : m_Next(kMemDynamicArray), m_Head(1)
{
    m_Next.push_back(2);
}

int IndexFreeList::Allocate()
{
    // A head equal to the size is an index never used before. The first call appends 2, returns 1
    // and moves the head to 2; if 1 is then freed, the next call returns 1 again.
    if ((size_t)m_Head == m_Next.size())
        m_Next.push_back(m_Head + 1);
    int result = m_Head;
    m_Head = m_Next[(size_t)result];
    return result;
}

void IndexFreeList::Free(int index)
{
    // The index must have come from Allocate and not be free already; its slot is reused as the
    // link.
    m_Next[(size_t)index] = m_Head;
    m_Head = index;
}

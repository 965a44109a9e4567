#include "Runtime/Utilities/MemoryPool.h"

#include "Runtime/Utilities/Log.h"

MemoryPool::MemoryPool(bool, const char* name, int blockSize, int bubbleSize, MemoryLabel label)
    // A free block holds the next-free link in its first word.
    : m_BlockSize(blockSize < int(sizeof(void*)) ? int(sizeof(void*)) : blockSize)
    , m_BubbleSize(bubbleSize)
    , m_BlocksPerBubble(bubbleSize / m_BlockSize)
    , m_Bubbles(label)
    , m_FreeList(nullptr)
    , m_AllocateNewBubbles(true)
    , m_Label(label)
    , m_Name(name)
{
}

MemoryPool::~MemoryPool()
{
    for (void* bubble : m_Bubbles)
        FreeMemory(bubble, m_Label);
    m_Bubbles.clear();
}

void MemoryPool::AddBubble()
{
    if (!m_AllocateNewBubbles || m_BlocksPerBubble <= 0)
        return;
    char* bubble = static_cast<char*>(AllocateMemory(size_t(m_BubbleSize), m_Label, 16, "", __LINE__));
    if (bubble == nullptr)
    {
        ErrorString("out of memory!");
        return;
    }
    m_Bubbles.push_back(bubble);
    for (int i = 0; i + 1 < m_BlocksPerBubble; ++i)
        *reinterpret_cast<void**>(bubble + size_t(i) * m_BlockSize) = bubble + size_t(i + 1) * m_BlockSize;
    *reinterpret_cast<void**>(bubble + size_t(m_BlocksPerBubble - 1) * m_BlockSize) = m_FreeList;
    m_FreeList = bubble;
}

void* MemoryPool::Allocate(size_t size)
{
    if (size > size_t(m_BlockSize))
    {
        ErrorStringMsg("requested larger amount than block size! requested: %d, blocksize: %d", int(size),
            m_BlockSize);
        return nullptr;
    }
    if (m_FreeList == nullptr)
        AddBubble();
    if (m_FreeList == nullptr)
        return nullptr;
    void* block = m_FreeList;
    m_FreeList = *static_cast<void**>(block);
    return block;
}

void MemoryPool::Deallocate(void* block)
{
    if (block == nullptr)
        return;
    *static_cast<void**>(block) = m_FreeList;
    m_FreeList = block;
}

/*
 * Backs a write stream with separately allocated blocks: locking a block grows the list far enough
 * to reach it, and completing a write records the length and trims or grows the list to fit.
 */
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Utilities/Log.h"

BlockMemoryCacheWriter::BlockMemoryCacheWriter(MemoryLabel label)
    : m_Length(0), m_LockCount(0), m_Label(label), m_Blocks(kMemFile)
{
}

BlockMemoryCacheWriter::~BlockMemoryCacheWriter()
{
    ResizeBlocks(0);
}

void BlockMemoryCacheWriter::ResizeBlocks(size_t count)
{
    while (m_Blocks.size() > count)
    {
        FreeMemory(m_Blocks.back(), m_Label);
        m_Blocks.pop_back();
    }
    while (m_Blocks.size() < count)
        m_Blocks.push_back(static_cast<uint8_t*>(AllocateMemory(kBlockSize, m_Label, 16, "", __LINE__)));
}

bool BlockMemoryCacheWriter::CompleteWriting(size_t length)
{
    m_Length = length;
    // A length of 0 still keeps one block, and 512 keeps three.
    ResizeBlocks(length / kBlockSize + 1);
    return true;
}

void BlockMemoryCacheWriter::LockCacheBlock(int block, uint8_t** begin, uint8_t** end)
{
    // Growth moves only the pointer table, so ranges already handed out stay valid.
    if (m_Blocks.size() < size_t(block) + 1)
        ResizeBlocks(size_t(block) + 1);
    *begin = m_Blocks[size_t(block)];
    *end = *begin + kBlockSize;
    ++m_LockCount;
}

void* BlockMemoryCacheWriter::GetAddressOfMemory()
{
    ErrorString("GetAddressOfMemory called on CacheWriterBase which does not support it");
    return nullptr;
}

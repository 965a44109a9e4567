/*
 * Serves serialized file data as locked blocks, either from a small cache over a disk file or from
 * a table of memory blocks. A disk lock finds or loads the block, marks it as used and pins it
 * until the matching unlock; only unpinned blocks can be evicted. Bytes that cannot be read from
 * disk come back as zeros, so callers get no failure result.
 */
#include "Runtime/Serialize/FileCache.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include "Runtime/Allocator/Memory.h"

#include "Runtime/Serialize/Transfer/SerializeLog.h"
#include "Runtime/Utilities/Log.h"

FileCacherRead::FileCacherRead(const std::string& path, size_t cacheSize, size_t cacheCount)
    : m_CacheSize(cacheSize), m_CacheCount(cacheCount), m_Path(PathToAbsolutePath(path))
{
    m_FileSize = ::GetFileLength(m_Path);
    if (!m_File.Open(m_Path, kReadPermission, kSilentReturnOnOpenFail))
        ErrorString("Could not open file " + m_Path + " for read");
    // Blocks are read in order: a stream buffer of many blocks makes one system call of many.
    else if (m_FileSize > m_CacheSize)
    {
        // A failed allocation is tolerated: the stream then keeps its default buffering.
        m_StreamBuffer.reset(new (std::nothrow) char[kStreamBufferBytes]);
        if (m_StreamBuffer)
            setvbuf(m_File.GetStream(), m_StreamBuffer.get(), _IOFBF, kStreamBufferBytes);
    }
}

FileCacherRead::~FileCacherRead()
{
    for (auto& entry : m_Blocks)
        FreeMemory(entry.second.data, kMemFile);
    if (m_Spare != nullptr)
        FreeMemory(m_Spare, kMemFile);
    m_File.Close();
}

size_t FileCacherRead::ReadFromFile(void* buffer, size_t position, size_t size)
{
    if (!m_File.IsOpen() || size == 0)
        return 0;
    return m_File.Read(position, buffer, size);
}

// Only the last block can be short: a 10000-byte file in 7168-byte blocks gives 7168, then 2832,
// then 0.
size_t FileCacherRead::ValidBytes(int block) const
{
    const size_t start = size_t(block) * m_CacheSize;
    return start < m_FileSize ? std::min(m_CacheSize, m_FileSize - start) : 0;
}

FileCacherRead::CacheBlock* FileCacherRead::FindBlock(int block)
{
    // Objects are read in order: most calls ask for the block asked for last.
    if (m_Last != nullptr && m_Last->block == block)
        return m_Last;
    auto found = m_Blocks.find(block);
    if (found == m_Blocks.end())
        return nullptr;
    // Map entries do not move when others are added or erased, so this pointer holds until its own
    // entry is evicted.
    m_Last = &found->second;
    return m_Last;
}

void FileCacherRead::LockCacheBlock(int block, uint8_t** begin, uint8_t** end)
{
    CacheBlock* cached = FindBlock(block);
    if (cached == nullptr)
    {
        // Evicting before the allocation below lets the new block take over the freed memory. When
        // every block is locked nothing is evicted, and the cache grows past its count for a
        // while.
        if (m_Blocks.size() >= m_CacheCount)
            EvictOne();
        CacheBlock fresh;
        // The last evicted block's memory is read into again.
        fresh.data = m_Spare != nullptr ? m_Spare : static_cast<uint8_t*>(AllocateMemory(m_CacheSize, kMemFile, 16));
        m_Spare = nullptr;
        fresh.block = block;
        const size_t length = ValidBytes(block);
        if (length >= 1)
        {
            const size_t got = ReadFromFile(fresh.data, size_t(block) * m_CacheSize, length);
            // Clears what a short read left, since reused memory still holds another block's
            // bytes.
            std::fill(fresh.data + got, fresh.data + length, uint8_t(0));
        }
        cached = &m_Blocks.emplace(block, fresh).first->second;
        m_Last = cached;
    }
    cached->lastUse = ++m_UseCounter;
    cached->lockCount += 1;
    *begin = cached->data;
    *end = cached->data + ValidBytes(block);
}

void FileCacherRead::UnlockCacheBlock(int block)
{
    CacheBlock* cached = FindBlock(block);
    if (cached == nullptr)
        return;
    cached->lockCount -= 1;
    // Shrinks a cache that grew while its blocks were locked; at or below the count, an unlocked
    // block stays resident for later reads.
    if (cached->lockCount == 0 && m_Blocks.size() > m_CacheCount)
        EvictOne();
}

void FileCacherRead::EvictOne()
{
    // Least recently used unlocked block; the map's order makes the lowest index win ties.
    auto victim = m_Blocks.end();
    for (auto it = m_Blocks.begin(); it != m_Blocks.end(); ++it)
        if (it->second.lockCount == 0 && (victim == m_Blocks.end() || it->second.lastUse < victim->second.lastUse))
            victim = it;
    if (victim == m_Blocks.end())
        return;
    // One spare buffer is kept at most; further evicted memory is freed at once.
    if (m_Spare == nullptr)
        m_Spare = victim->second.data;
    else
        FreeMemory(victim->second.data, kMemFile);
    if (m_Last == &victim->second)
        m_Last = nullptr;
    m_Blocks.erase(victim);
}

void FileCacherRead::DirectRead(void* buffer, size_t position, size_t size)
{
    // Testing position first keeps the unsigned subtraction from wrapping. The read goes on after
    // the report, and the missing tail is zeroed.
    if (position > m_FileSize || m_FileSize - position < size)
        ReportMessage("m_FileSize - position < size", 0, "", 0, kReadPastEndLogMode, 0, 0);
    const size_t got = ReadFromFile(buffer, position, size);
    if (got < size)
        std::fill(static_cast<uint8_t*>(buffer) + got, static_cast<uint8_t*>(buffer) + size, uint8_t(0));
}

void MemoryCacherReadBlocks::LockCacheBlock(int block, uint8_t** begin, uint8_t** end)
{
    // With 600 bytes in 256-byte blocks, block 2 starts at 512 and yields 88 bytes, while block 3
    // starts at 768 and is empty.
    const size_t start = size_t(block) * m_BlockSize;
    if (block < 0 || start >= m_Length)
    {
        // At or past the end: an empty range (the block table has no entry there).
        *begin = *end = nullptr;
        return;
    }
    *begin = m_Blocks[block];
    *end = *begin + std::min(m_BlockSize, m_Length - start);
}

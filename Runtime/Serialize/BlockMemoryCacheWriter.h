/*
 * Declares a cache writer that hands out its storage one block at a time. A caller locks a block,
 * fills it and unlocks it, then CompleteWriting fixes the length that the stream reports.
 */
#pragma once
// An in-memory write stream of fixed 256-byte blocks, reused from one object to the next.

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Serialize/Transfer/CacheReader.h"

class BlockMemoryCacheWriter : public CacheWriterBase
{
public:
    enum { kBlockSize = 256 };

    explicit BlockMemoryCacheWriter(MemoryLabel label);
    ~BlockMemoryCacheWriter() override;
    // The destructor frees the blocks through raw pointers, so a copy would free them twice.
    BlockMemoryCacheWriter(const BlockMemoryCacheWriter&) = delete;
    BlockMemoryCacheWriter& operator=(const BlockMemoryCacheWriter&) = delete;

    // Keeps length / 256 + 1 blocks.
    bool CompleteWriting(size_t length) override;
    bool IsFileBacked() const override { return false; }
    void LockCacheBlock(int block, uint8_t** begin, uint8_t** end) override;
    void UnlockCacheBlock(int) override { --m_LockCount; }
    size_t GetCacheSize() const override { return kBlockSize; }
    std::string GetPathName() const override { return "MemoryStream"; }
    size_t GetFileLength() const override { return m_Length; }
    // Reports an error: the blocks are not contiguous.
    void* GetAddressOfMemory() override;

    // Reserves room in the pointer table only; LockCacheBlock still allocates the blocks.
    void ReserveBlocks(size_t count) { m_Blocks.reserve(count); }
    // A later lock that adds blocks may move this table, so fetch it after writing.
    uint8_t** GetBlocks() { return m_Blocks.data(); }
    size_t GetBlockCount() const { return m_Blocks.size(); }
    int GetLockCount() const { return m_LockCount; }

private:
    void ResizeBlocks(size_t count);

    size_t m_Length;
    int m_LockCount;
    MemoryLabel m_Label;
    dynamic_array<uint8_t*> m_Blocks;
};

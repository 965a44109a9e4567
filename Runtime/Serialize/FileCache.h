#pragma once
// Read providers of serialized files: a file on disk in cached blocks, and a list of blocks in memory.

#include <map>
#include <memory>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Files/File.h"
#include "Runtime/Serialize/Transfer/CacheReader.h"

// Block size and resident block count with which serialized files are read.
enum { kSerializedFileCacheSize = 7168, kSerializedFileCacheCount = 2 };

class FileCacherRead : public CacheReaderBase
{
public:
    FileCacherRead(const std::string& path, size_t cacheSize, size_t cacheCount);
    ~FileCacherRead() override;
    FileCacherRead(const FileCacherRead&) = delete;
    FileCacherRead& operator=(const FileCacherRead&) = delete;

    void DirectRead(void* buffer, size_t position, size_t size) override;
    void LockCacheBlock(int block, uint8_t** begin, uint8_t** end) override;
    void UnlockCacheBlock(int block) override;
    size_t GetCacheSize() const override { return m_CacheSize; }
    std::string GetPathName() const override { return m_Path; }
    size_t GetFileLength() const override { return m_FileSize; }

    size_t GetResidentBlockCount() const { return m_Blocks.size(); }
    bool IsResident(int block) const { return m_Blocks.count(block) != 0; }

private:
    struct CacheBlock
    {
        uint8_t* data = nullptr;
        int block = 0;
        int lockCount = 0;
        uint32_t lastUse = 0;
    };

    // The resident block, or null.
    CacheBlock* FindBlock(int block);
    void EvictOne();
    size_t ReadFromFile(void* buffer, size_t position, size_t size);
    size_t ValidBytes(int block) const;

    std::map<int, CacheBlock, std::less<int>, STLAllocator<std::pair<const int, CacheBlock>, kMemFileId>> m_Blocks;
    size_t m_CacheSize;
    size_t m_CacheCount;
    size_t m_FileSize = 0;
    uint32_t m_UseCounter = 0;
    // An evicted block's memory, kept for the next block read.
    uint8_t* m_Spare = nullptr;
    // The block last looked up (null once it is evicted).
    CacheBlock* m_Last = nullptr;
    std::string m_Path;
    // The stream's buffer; it outlives the stream, which the destructor closes first.
    static constexpr size_t kStreamBufferBytes = 64 * 1024;
    std::unique_ptr<char[]> m_StreamBuffer;
    File m_File;
};

// Does not own the blocks; every block but the last holds exactly blockSize bytes.
class MemoryCacherReadBlocks : public CacheReaderBase
{
public:
    MemoryCacherReadBlocks(uint8_t** blockTable, size_t length, size_t blockSize)
        : m_Blocks(blockTable), m_Length(length), m_BlockSize(blockSize) {}

    void DirectRead(void* buffer, size_t position, size_t size) override { ReadFileCache(*this, buffer, position, size); }
    void LockCacheBlock(int block, uint8_t** begin, uint8_t** end) override;
    void UnlockCacheBlock(int) override {}
    size_t GetCacheSize() const override { return m_BlockSize; }
    std::string GetPathName() const override { return "none"; }
    size_t GetFileLength() const override { return m_Length; }
    void* GetAddressOfMemory() override { return m_Length != 0 ? m_Blocks[0] : nullptr; }

private:
    uint8_t** m_Blocks;
    size_t m_Length;
    size_t m_BlockSize;
};

/*
 * Lets serialization code use memory through the block interface of CacheReaderBase and
 * CacheWriterBase, holding just a pointer to the caller's buffer and a count of open locks.
 */
#pragma once
// Providers over one growable byte buffer, in 256-byte blocks.

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Serialize/Transfer/CacheReader.h"

class MemoryCacheReader : public CacheReaderBase
{
public:
    enum { kCacheSize = 256 };

    // The buffer is not copied, so it must outlive the reader.
    explicit MemoryCacheReader(const dynamic_array<uint8_t>& buffer) : m_Buffer(&buffer) {}

    void DirectRead(void* buffer, size_t position, size_t size) override;
    void LockCacheBlock(int block, uint8_t** begin, uint8_t** end) override;
    void UnlockCacheBlock(int) override { --m_LockCount; }
    size_t GetCacheSize() const override { return kCacheSize; }
    std::string GetPathName() const override { return "MemoryStream"; }
    size_t GetFileLength() const override { return m_Buffer->size(); }
    void* GetAddressOfMemory() override { return const_cast<uint8_t*>(m_Buffer->data()); }

    // Back at zero once each LockCacheBlock has been matched by an UnlockCacheBlock; the block
    // number plays no part in the count.
    int GetLockCount() const { return m_LockCount; }

private:
    const dynamic_array<uint8_t>* m_Buffer;
    int m_LockCount = 0;
};

class MemoryCacheWriter : public CacheWriterBase
{
public:
    enum { kCacheSize = 256 };

    explicit MemoryCacheWriter(dynamic_array<uint8_t>& buffer) : m_Buffer(&buffer) {}

    // Leaves exactly length bytes in the buffer, its owned storage trimmed to that size.
    bool CompleteWriting(size_t length) override;
    void LockCacheBlock(int block, uint8_t** begin, uint8_t** end) override;
    void UnlockCacheBlock(int) override { --m_LockCount; }
    size_t GetCacheSize() const override { return kCacheSize; }
    std::string GetPathName() const override { return "MemoryStream"; }
    // While writing, this counts whole blocks: locking block 1 of an empty buffer makes it 512.
    // CompleteWriting then sets the real length.
    size_t GetFileLength() const override { return m_Buffer->size(); }

    int GetLockCount() const { return m_LockCount; }

private:
    dynamic_array<uint8_t>* m_Buffer;
    int m_LockCount = 0;
};

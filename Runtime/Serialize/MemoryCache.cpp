/*
 * Hands out 256-byte windows onto a byte buffer, which the reader clips to the data and the writer
 * grows the buffer to hold, until CompleteWriting cuts it to the final length.
 */
#include "Runtime/Serialize/MemoryCache.h"

#include <algorithm>

void MemoryCacheReader::DirectRead(void* buffer, size_t position, size_t size)
{
    if (size != 0)
        std::memcpy(buffer, m_Buffer->data() + position, size);
}

void MemoryCacheReader::LockCacheBlock(int block, uint8_t** begin, uint8_t** end)
{
    const size_t length = m_Buffer->size();
    // A block past the end gives an empty range: with 300 bytes, block 1 spans 256 to 300 and
    // block 2 starts and ends at 300.
    const size_t start = std::min(size_t(block) * kCacheSize, length);
    uint8_t* data = const_cast<uint8_t*>(m_Buffer->data());
    *begin = data + start;
    *end = *begin + std::min(length - start, size_t(kCacheSize));
    ++m_LockCount;
}

void MemoryCacheWriter::LockCacheBlock(int block, uint8_t** begin, uint8_t** end)
{
    const size_t start = size_t(block) * kCacheSize;
    const size_t size = std::max(m_Buffer->size(), start + kCacheSize);
    // Growth may move the storage, so pointers from an earlier lock must not be used after it.
    if (size > m_Buffer->capacity() || !m_Buffer->owns_data())
        m_Buffer->reserve(std::max(m_Buffer->capacity() * 2, size));
    m_Buffer->resize_uninitialized(size);
    *begin = m_Buffer->data() + start;
    *end = *begin + kCacheSize;
    ++m_LockCount;
}

bool MemoryCacheWriter::CompleteWriting(size_t length)
{
    if (length > m_Buffer->capacity())
        m_Buffer->reserve(length);
    m_Buffer->resize_uninitialized(length);
    m_Buffer->shrink_to_fit();
    return true;
}

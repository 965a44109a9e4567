#include "Runtime/Allocator/BaseAllocator.h"

#include <cstdlib>
#include <cstring>

namespace
{
    std::atomic<int> s_NextAllocatorIdentifier{ 16 };
    constexpr size_t kLowLevelHeader = 16;
}

BaseAllocator::BaseAllocator(const char* name)
    : m_Name(name), m_AllocatorIdentifier(s_NextAllocatorIdentifier.fetch_add(1, std::memory_order_relaxed))
{
}

void* BaseAllocator::Reallocate(void*, size_t, int)
{
    return nullptr;
}

bool BaseAllocator::TryDeallocate(void* ptr)
{
    if (!Contains(ptr))
        return false;
    Deallocate(ptr);
    return true;
}

size_t BaseAllocator::GetUsedBytesWithOverhead() const
{
    return GetUsedBytes() + GetOverheadBytes();
}

void BaseAllocator::CountFreeBlocksBySize(int*, int) {}
void BaseAllocator::CountUsedBlocksBySize(int*, int) {}

void* LowLevelAllocator::Malloc(size_t size)
{
    if (size > SIZE_MAX - kLowLevelHeader)
        return nullptr;
    char* block = static_cast<char*>(std::malloc(size + kLowLevelHeader));
    if (block == nullptr)
        return nullptr;
    *reinterpret_cast<size_t*>(block) = size;
    return block + kLowLevelHeader;
}

void* LowLevelAllocator::Calloc(size_t count, size_t size)
{
    if (size != 0 && count > (SIZE_MAX - kLowLevelHeader) / size)
        return nullptr;
    void* ptr = Malloc(count * size);
    if (ptr != nullptr)
        std::memset(ptr, 0, count * size);
    return ptr;
}

void* LowLevelAllocator::Realloc(void* ptr, size_t size)
{
    if (ptr == nullptr)
        return Malloc(size);
    if (size > SIZE_MAX - kLowLevelHeader)
        return nullptr;
    char* block = static_cast<char*>(std::realloc(static_cast<char*>(ptr) - kLowLevelHeader, size + kLowLevelHeader));
    if (block == nullptr)
        return nullptr;
    *reinterpret_cast<size_t*>(block) = size;
    return block + kLowLevelHeader;
}

void LowLevelAllocator::Free(void* ptr)
{
    if (ptr != nullptr)
        std::free(static_cast<char*>(ptr) - kLowLevelHeader);
}

size_t LowLevelAllocator::GetSize(const void* ptr)
{
    return *reinterpret_cast<const size_t*>(static_cast<const char*>(ptr) - kLowLevelHeader);
}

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
    return GetUsedBytes() + m_OverheadBytes.load(std::memory_order_relaxed);
}

void BaseAllocator::CountFreeBlocksBySize(int*, int) {}
void BaseAllocator::CountUsedBlocksBySize(int*, int) {}

// Callers hold their allocator's lock (or are its only thread), so plain loads and stores do.
namespace
{
    void Add(std::atomic<size_t>& value, size_t amount)
    {
        value.store(value.load(std::memory_order_relaxed) + amount, std::memory_order_relaxed);
    }
}

void BaseAllocator::RegisterAllocation(size_t size, size_t overhead)
{
    const size_t used = m_UsedBytes.load(std::memory_order_relaxed) + size;
    m_UsedBytes.store(used, std::memory_order_relaxed);
    Add(m_OverheadBytes, overhead);
    Add(m_AllocationCount, 1);
    if (used > m_PeakUsedBytes.load(std::memory_order_relaxed))
        m_PeakUsedBytes.store(used, std::memory_order_relaxed);
}

void BaseAllocator::RegisterDeallocation(size_t size, size_t overhead)
{
    Add(m_UsedBytes, 0 - size);
    Add(m_OverheadBytes, 0 - overhead);
    Add(m_AllocationCount, size_t(0) - 1);
}

void BaseAllocator::AddReservedBytes(ptrdiff_t bytes)
{
    Add(m_ReservedBytes, size_t(bytes));
}

void BaseAllocator::AddOverheadBytes(ptrdiff_t bytes)
{
    Add(m_OverheadBytes, size_t(bytes));
}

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

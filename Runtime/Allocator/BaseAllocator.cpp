#include "Runtime/Allocator/BaseAllocator.h"

#include <sys/mman.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <cstdint>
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

namespace
{
    // Large blocks are mapped on their own, starting on a huge-page boundary, and offered to the
    // kernel for huge pages: a large array read from a file takes
    // one fault per 2 MB instead of one per 4 KB page, and its memory goes back on release.
    constexpr size_t kSmallPage = 4096;
    constexpr size_t kHugePage = 2 * 1024 * 1024;

    // The header's second word: 0 for a C heap block, the mapping's length for a mapped one.
    inline size_t& MappedLength(char* block) { return reinterpret_cast<size_t*>(block)[1]; }

    inline size_t PageRound(size_t bytes) { return (bytes + kSmallPage - 1) & ~(kSmallPage - 1); }

    // The leak checker scans the C heap, not mappings: a mapped block's pointers are shown to it.
    inline void ShowToLeakChecker(char* block, size_t length)
    {
#if defined(__SANITIZE_ADDRESS__)
        __lsan_register_root_region(block, length);
#else
        (void)block;
        (void)length;
#endif
    }

    inline void HideFromLeakChecker(char* block, size_t length)
    {
#if defined(__SANITIZE_ADDRESS__)
        __lsan_unregister_root_region(block, length);
#else
        (void)block;
        (void)length;
#endif
    }

    // The whole mapping, so it stays one area the kernel can move on a resize; a huge page is only
    // ever made where the area covers all of it, so the tail costs nothing extra.
    void AdviseHugePages(char* block, size_t length)
    {
        madvise(block, length, MADV_HUGEPAGE);
    }

    // A mapping of at least bytes starting on a huge-page boundary, or null.
    char* MapBlock(size_t bytes, size_t& length)
    {
        length = PageRound(bytes);
        if (length < bytes || length > SIZE_MAX - kHugePage)
            return nullptr;
        void* mapped = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            return nullptr;
        char* base = static_cast<char*>(mapped);
        char* block = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(base) + kHugePage - 1) & ~(kHugePage - 1));
        if (block != base)
            munmap(base, size_t(block - base));
        char* end = base + length + kHugePage;
        if (end != block + length)
            munmap(block + length, size_t(end - (block + length)));
        AdviseHugePages(block, length);
        ShowToLeakChecker(block, length);
        return block;
    }

    char* HeapBlock(size_t bytes)
    {
        char* block = static_cast<char*>(std::malloc(bytes));
        if (block != nullptr)
            MappedLength(block) = 0;
        return block;
    }

    char* NewBlock(size_t size)
    {
        const size_t bytes = size + kLowLevelHeader;
        char* block = nullptr;
        size_t length = 0;
        if (size >= LowLevelAllocator::kMappedBlockBytes)
            block = MapBlock(bytes, length);
        if (block != nullptr)
            MappedLength(block) = length;
        else
            block = HeapBlock(bytes);
        if (block != nullptr)
            *reinterpret_cast<size_t*>(block) = size;
        return block;
    }

    void ReleaseBlock(char* block)
    {
        const size_t length = MappedLength(block);
        if (length != 0)
        {
            HideFromLeakChecker(block, length);
            munmap(block, length);
        }
        else
            std::free(block);
    }
}

void* LowLevelAllocator::Malloc(size_t size)
{
    if (size > SIZE_MAX - kLowLevelHeader)
        return nullptr;
    char* block = NewBlock(size);
    return block != nullptr ? block + kLowLevelHeader : nullptr;
}

void* LowLevelAllocator::Calloc(size_t count, size_t size)
{
    if (size != 0 && count > (SIZE_MAX - kLowLevelHeader) / size)
        return nullptr;
    void* ptr = Malloc(count * size);
    // A fresh mapping is zeroed already.
    if (ptr != nullptr && !IsMapped(ptr))
        std::memset(ptr, 0, count * size);
    return ptr;
}

void* LowLevelAllocator::Realloc(void* ptr, size_t size)
{
    if (ptr == nullptr)
        return Malloc(size);
    if (size > SIZE_MAX - kLowLevelHeader)
        return nullptr;
    char* old = static_cast<char*>(ptr) - kLowLevelHeader;
    const size_t oldLength = MappedLength(old);
    const bool mapped = size >= kMappedBlockBytes;
    if (oldLength == 0 && !mapped)
    {
        char* block = static_cast<char*>(std::realloc(old, size + kLowLevelHeader));
        if (block == nullptr)
            return nullptr;
        *reinterpret_cast<size_t*>(block) = size;
        return block + kLowLevelHeader;
    }
    if (oldLength != 0 && mapped)
    {
        // The kernel moves the pages of a mapping without copying them.
        const size_t length = PageRound(size + kLowLevelHeader);
        HideFromLeakChecker(old, oldLength);
        void* moved = mremap(old, oldLength, length, MREMAP_MAYMOVE);
        if (moved == MAP_FAILED)
        {
            ShowToLeakChecker(old, oldLength);
            return nullptr;
        }
        char* block = static_cast<char*>(moved);
        AdviseHugePages(block, length);
        ShowToLeakChecker(block, length);
        MappedLength(block) = length;
        *reinterpret_cast<size_t*>(block) = size;
        return block + kLowLevelHeader;
    }
    // Between the heap and a mapping: a new block and a copy.
    char* block = NewBlock(size);
    if (block == nullptr)
        return nullptr;
    std::memcpy(block + kLowLevelHeader, ptr, std::min(size, GetSize(ptr)));
    ReleaseBlock(old);
    return block + kLowLevelHeader;
}

void LowLevelAllocator::Free(void* ptr)
{
    if (ptr != nullptr)
        ReleaseBlock(static_cast<char*>(ptr) - kLowLevelHeader);
}

size_t LowLevelAllocator::GetSize(const void* ptr)
{
    return *reinterpret_cast<const size_t*>(static_cast<const char*>(ptr) - kLowLevelHeader);
}

bool LowLevelAllocator::IsMapped(const void* ptr)
{
    return MappedLength(const_cast<char*>(static_cast<const char*>(ptr)) - kLowLevelHeader) != 0;
}

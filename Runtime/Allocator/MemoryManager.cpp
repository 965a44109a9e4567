#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"

// First version: every label is served by one aligned heap path. The labelled allocator table replaces it.
namespace
{
    struct BlockHeader
    {
        void* raw;
        size_t size;
    };

    int RoundAlignment(int align) { return ((align - 1) | 15) + 1; }

    void* AllocateAligned(size_t size, int align)
    {
        const size_t extra = sizeof(BlockHeader) + size_t(align);
        void* raw = std::malloc(size + extra);
        if (raw == nullptr)
            return nullptr;
        uintptr_t user = (reinterpret_cast<uintptr_t>(raw) + sizeof(BlockHeader) + size_t(align) - 1) & ~uintptr_t(align - 1);
        BlockHeader* header = reinterpret_cast<BlockHeader*>(user) - 1;
        header->raw = raw;
        header->size = size;
        return reinterpret_cast<void*>(user);
    }

    BlockHeader* HeaderOf(void* ptr) { return static_cast<BlockHeader*>(ptr) - 1; }
}

void* AllocateMemory(size_t size, MemoryLabel label, int align, const char* file, int line)
{
    return AllocateMemoryWithOptions(size, align, label, kAllocateOptionNone, file, line);
}

void* AllocateMemoryWithOptions(size_t size, int align, MemoryLabel, int, const char*, int)
{
    return AllocateAligned(size, RoundAlignment(align));
}

void* ReallocateMemory(void* ptr, size_t size, int align, MemoryLabel label, int options, const char* file, int line)
{
    if (ptr == nullptr)
        return AllocateMemoryWithOptions(size, align, label, options, file, line);
    void* block = AllocateAligned(size, RoundAlignment(align));
    if (block == nullptr)
        return nullptr;
    std::memcpy(block, ptr, std::min(size, HeaderOf(ptr)->size));
    FreeMemory(ptr, label);
    return block;
}

void FreeMemory(void* ptr, MemoryLabel)
{
    if (ptr != nullptr)
        std::free(HeaderOf(ptr)->raw);
}

void MemoryManager::ThreadInitialize(size_t) {}
void MemoryManager::ThreadCleanup() {}
void MemoryManager::EndOfFrame(bool) {}

MemoryManager& GetMemoryManager()
{
    static MemoryManager manager;
    return manager;
}

#pragma once
// The engine's memory entry points. Every request carries a label; the memory manager routes it
// to the allocator of that label. Alignments are rounded up to a multiple of 16.

#include <cstddef>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Allocator/StackAllocator.h"

enum AllocateOptions : int
{
    kAllocateOptionNone = 0,
    // A failure returns null to the caller without an out-of-memory report.
    kAllocateOptionMayFail = 1 << 0,
};

inline constexpr int kDefaultMemoryAlignment = 16;

// Alignments are multiples of 16: ((align - 1) | 15) + 1.
inline constexpr int RoundMemoryAlignment(int align) { return align < 1 ? 16 : ((align - 1) | 15) + 1; }

// Temporary memory inside the calling thread's stack is taken and released inline, in the caller:
// a pointer bump without lock, atomic read-modify-write or table. Null and false send the request
// the routed way (no stack on this thread, no room, overflow blocks, releases from other threads,
// a stack retired when the manager stopped).
inline void* TryAllocateTemporaryMemory(size_t size, int align)
{
    StackAllocator* stack = t_ThreadTemporaryStack;
    return stack != nullptr ? stack->TryAllocateInBlock(size, RoundMemoryAlignment(align)) : nullptr;
}
inline bool TryFreeTemporaryMemory(void* ptr)
{
    StackAllocator* stack = t_ThreadTemporaryStack;
    return stack != nullptr && stack->TryReleaseInBlock(ptr);
}

// Everything but the inline temporary case of AllocateMemory and FreeMemory.
void* AllocateMemoryRouted(size_t size, MemoryLabel label, int align, const char* file, int line);
void FreeMemoryRouted(void* ptr, MemoryLabel label);

inline void* AllocateMemory(size_t size, MemoryLabel label, int align = kDefaultMemoryAlignment, const char* file = "",
    int line = 0)
{
    if (label.identifier == kMemTempAllocId)
        if (void* ptr = TryAllocateTemporaryMemory(size, align))
            return ptr;
    return AllocateMemoryRouted(size, label, align, file, line);
}
void* AllocateMemoryWithOptions(size_t size, int align, MemoryLabel label, int options, const char* file = "",
    int line = 0);
// A null ptr allocates. On failure null is returned and the old block stays valid and owned by the caller.
void* ReallocateMemory(void* ptr, size_t size, int align, MemoryLabel label, int options = kAllocateOptionNone,
    const char* file = "", int line = 0);
// The label should be the one the block was allocated with; otherwise its owner is searched.
inline void FreeMemory(void* ptr, MemoryLabel label)
{
    if (label.identifier != kMemTempAllocId || !TryFreeTemporaryMemory(ptr))
        FreeMemoryRouted(ptr, label);
}

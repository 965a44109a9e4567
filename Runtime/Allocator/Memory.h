#pragma once
// The engine's memory entry points. Every request carries a label; the memory manager routes it
// to the allocator of that label. Alignments are rounded up to a multiple of 16.

#include <cstddef>

#include "Runtime/Allocator/MemoryLabels.h"

enum AllocateOptions : int
{
    kAllocateOptionNone = 0,
    // A failure returns null to the caller without an out-of-memory report.
    kAllocateOptionMayFail = 1 << 0,
};

inline constexpr int kDefaultMemoryAlignment = 16;

void* AllocateMemory(size_t size, MemoryLabel label, int align = kDefaultMemoryAlignment, const char* file = "",
    int line = 0);
void* AllocateMemoryWithOptions(size_t size, int align, MemoryLabel label, int options, const char* file = "",
    int line = 0);
// A null ptr allocates. On failure null is returned and the old block stays valid and owned by the caller.
void* ReallocateMemory(void* ptr, size_t size, int align, MemoryLabel label, int options = kAllocateOptionNone,
    const char* file = "", int line = 0);
// The label should be the one the block was allocated with; otherwise its owner is searched.
void FreeMemory(void* ptr, MemoryLabel label);

/*
 * Instantiates the heap's template bodies once, over the low-level C heap layer.
 */
#include "Runtime/Allocator/DynamicHeapAllocatorImpl.h"

template class DynamicHeapAllocator<LowLevelAllocator>;

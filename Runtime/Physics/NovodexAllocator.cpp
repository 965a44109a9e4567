/*
 * Forwards the kit's requests to the engine's allocator functions, with one label and one
 * alignment throughout, so a block from either malloc can go to realloc or free.
 */
#include "Runtime/Physics/NovodexAllocator.h"

#include "Runtime/Allocator/Memory.h"

static constexpr int kPhysicsAlignment = 16;

void* NovodexAllocator::mallocDEBUG(size_t size, const char* fileName, int line)
{
    // A null file name is passed on as an empty string.
    return AllocateMemory(size, kMemPhysics, kPhysicsAlignment, fileName ? fileName : "", line);
}

void* NovodexAllocator::malloc(size_t size)
{
    return AllocateMemory(size, kMemPhysics, kPhysicsAlignment, __FILE__, __LINE__);
}

void* NovodexAllocator::realloc(void* memory, size_t size)
{
    return ReallocateMemory(memory, size, kPhysicsAlignment, kMemPhysics, kAllocateOptionNone, __FILE__, __LINE__);
}

void NovodexAllocator::free(void* memory)
{
    FreeMemory(memory, kMemPhysics);
}

#pragma once
// The physics kit's memory: every allocation of the kit goes to the engine allocator under the
// "Physics" label, 16-byte aligned.

#include "Kits/PhysicsKit/NxFoundation.h"

class NovodexAllocator : public NxUserAllocator
{
public:
    void* mallocDEBUG(size_t size, const char* fileName, int line) override;
    void* malloc(size_t size) override;
    void* realloc(void* memory, size_t size) override;
    void free(void* memory) override;
    void check() override {}
};

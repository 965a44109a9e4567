#pragma once
// The memory manager: routes every labelled request to its allocator and gives each engine
// thread its temporary stack.

#include <cstddef>

#include "Runtime/Allocator/Memory.h"

class MemoryManager
{
public:
    // Gives the calling thread its temporary stack (0: 128 KB on the main thread, 64 KB on others).
    // Every engine thread calls it when it starts.
    void ThreadInitialize(size_t stackSize = 0);
    // Releases the calling thread's temporary stack; every engine thread calls it when it ends.
    void ThreadCleanup();
    // Called at the end of every frame (cleanup false) and once at shutdown (true).
    void EndOfFrame(bool cleanup);
};

MemoryManager& GetMemoryManager();

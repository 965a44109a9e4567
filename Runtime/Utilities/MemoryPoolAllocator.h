/*
 * Picks a pool by sizeof(T) alone, so element types of equal size share blocks. Allocator objects
 * hold no state, which is why they all compare equal and memory taken through one may be released
 * through another. The count passed to deallocate must be the one passed to allocate, because it
 * decides between the pool and the general allocator.
 */
#pragma once
// A standard-container allocator for node containers: single elements come from a shared static pool
// named "mempoolalloc" (one per element size, 32 KB bubbles); arrays from the general allocator.

#include <cstddef>
#include <new>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Utilities/MemoryPool.h"

template<int BlockSize>
MemoryPool& GetSharedNodeMemoryPool()
{
    static MemoryPool* pool = nullptr;
    if (pool == nullptr)
    {
        void* memory = AllocateMemory(sizeof(MemoryPool), kMemPoolAlloc, 16, "", __LINE__);
        pool = new (memory) MemoryPool(true, "mempoolalloc", BlockSize, 32 * 1024, kMemPoolAlloc);
        // Hands the pool's destruction to the static pool list, as nothing here deletes it.
        RegisterStaticMemoryPool(pool);
    }
    return *pool;
}

template<class T>
class memory_pool_allocator
{
public:
    typedef T value_type;
    typedef size_t size_type;
    typedef ptrdiff_t difference_type;

    template<class U>
    struct rebind
    {
        typedef memory_pool_allocator<U> other;
    };

    memory_pool_allocator() noexcept = default;
    template<class U>
    memory_pool_allocator(const memory_pool_allocator<U>&) noexcept {}

    T* allocate(size_t count)
    {
        void* memory = count == 1 ? GetSharedNodeMemoryPool<int(sizeof(T))>().Allocate()
                                  : AllocateMemory(count * sizeof(T), kMemPoolAlloc, 16, "", __LINE__);
        // The pool signals failure with null, while standard containers expect an exception.
        if (memory == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(memory);
    }

    void deallocate(T* pointer, size_t count) noexcept
    {
        if (count == 1)
            GetSharedNodeMemoryPool<int(sizeof(T))>().Deallocate(pointer);
        else
            FreeMemory(pointer, kMemPoolAlloc);
    }

    template<class U>
    bool operator==(const memory_pool_allocator<U>&) const noexcept { return true; }
    template<class U>
    bool operator!=(const memory_pool_allocator<U>&) const noexcept { return false; }
};

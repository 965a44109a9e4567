// The memory entry points, the process's manager and the replaced global operators new and delete.
// This file is always linked: every executable references NerraMemoryManagerLinked.

#include <new>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/NerraDefaultAllocatorImpl.h"
#include "Runtime/Threads/Thread.h"

extern "C" {
int NerraMemoryManagerLinked = 1;
}

MemoryManager& GetMemoryManager()
{
    // Never destroyed: memory is freed during static destruction too.
    alignas(MemoryManager) static unsigned char storage[sizeof(MemoryManager)];
    static MemoryManager* manager = new (storage) MemoryManager();
    return *manager;
}

void* AllocateMemoryRouted(size_t size, MemoryLabel label, int align, const char* file, int line)
{
    // AllocateMemory tried the temporary stack inline; another try here would fail the same way.
    // A label served by one of the default heaps is allocated here, in one call.
    MemoryManager& manager = GetMemoryManager();
    using DefaultHeap = NerraDefaultAllocator<LowLevelAllocator>;
    DefaultHeap* heap = unsigned(label.identifier) < unsigned(kMemLabelCount) ? manager.m_LabelHeaps[label.identifier] : nullptr;
    if (heap == nullptr)
        return manager.AllocateRouted(size, align, label, kAllocateOptionNone, file, line);
    align = RoundMemoryAlignment(align);
    void* ptr = heap->DefaultHeap::Allocate(size, align);
    if (ptr == nullptr)
        manager.OutOfMemory(size, align, label, line, file);
    return ptr;
}

void FreeMemoryRouted(void* ptr, MemoryLabel label)
{
    GetMemoryManager().Deallocate(ptr, label);
}

void* AllocateMemoryWithOptions(size_t size, int align, MemoryLabel label, int options, const char* file, int line)
{
    return GetMemoryManager().Allocate(size, align, label, options, file, line);
}

void* ReallocateMemory(void* ptr, size_t size, int align, MemoryLabel label, int options, const char* file, int line)
{
    return GetMemoryManager().Reallocate(ptr, size, align, label, options, file, line);
}

namespace
{
    void OnEngineThreadStart() { GetMemoryManager().ThreadInitialize(0); }
    void OnEngineThreadExit() { GetMemoryManager().ThreadCleanup(); }

    // Static start-up: the allocators exist and the main thread has its stack before the other
    // static constructors run; every engine thread gets its stack when it starts.
    struct MemoryManagerStartup
    {
        MemoryManagerStartup()
        {
            GetMemoryManager().ThreadInitialize(0);
            SetThreadLifetimeCallbacks(&OnEngineThreadStart, &OnEngineThreadExit);
        }
    };
    __attribute__((init_priority(101))) MemoryManagerStartup s_MemoryManagerStartup;

    constexpr const char* kNewFile = "Overloaded New";
    constexpr const char* kNewArrayFile = "Overloaded New[]";

    void* OperatorNew(size_t size, size_t align, const char* file)
    {
        return AllocateMemoryWithOptions(size == 0 ? 4 : size, int(align), kMemNewDelete, kAllocateOptionNone, file, 0);
    }

    void* OperatorNewOrThrow(size_t size, size_t align, const char* file)
    {
        void* ptr = OperatorNew(size, align, file);
        if (ptr == nullptr)
            throw std::bad_alloc();
        return ptr;
    }
}

void* operator new(size_t size) { return OperatorNewOrThrow(size, 16, kNewFile); }
void* operator new[](size_t size) { return OperatorNewOrThrow(size, 16, kNewArrayFile); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return OperatorNew(size, 16, kNewFile); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return OperatorNew(size, 16, kNewArrayFile); }
void* operator new(size_t size, std::align_val_t align) { return OperatorNewOrThrow(size, size_t(align), kNewFile); }
void* operator new[](size_t size, std::align_val_t align) { return OperatorNewOrThrow(size, size_t(align), kNewArrayFile); }
void* operator new(size_t size, std::align_val_t align, const std::nothrow_t&) noexcept
{
    return OperatorNew(size, size_t(align), kNewFile);
}
void* operator new[](size_t size, std::align_val_t align, const std::nothrow_t&) noexcept
{
    return OperatorNew(size, size_t(align), kNewArrayFile);
}

void operator delete(void* ptr) noexcept { FreeMemory(ptr, kMemNewDelete); }
void operator delete[](void* ptr) noexcept { FreeMemory(ptr, kMemNewDelete); }
void operator delete(void* ptr, size_t) noexcept { FreeMemory(ptr, kMemNewDelete); }
void operator delete[](void* ptr, size_t) noexcept { FreeMemory(ptr, kMemNewDelete); }
void operator delete(void* ptr, const std::nothrow_t&) noexcept { FreeMemory(ptr, kMemNewDelete); }
void operator delete[](void* ptr, const std::nothrow_t&) noexcept { FreeMemory(ptr, kMemNewDelete); }
void operator delete(void* ptr, std::align_val_t) noexcept { FreeMemory(ptr, kMemNewDelete); }
void operator delete[](void* ptr, std::align_val_t) noexcept { FreeMemory(ptr, kMemNewDelete); }
void operator delete(void* ptr, size_t, std::align_val_t) noexcept { FreeMemory(ptr, kMemNewDelete); }
void operator delete[](void* ptr, size_t, std::align_val_t) noexcept { FreeMemory(ptr, kMemNewDelete); }
void operator delete(void* ptr, std::align_val_t, const std::nothrow_t&) noexcept { FreeMemory(ptr, kMemNewDelete); }
void operator delete[](void* ptr, std::align_val_t, const std::nothrow_t&) noexcept { FreeMemory(ptr, kMemNewDelete); }

#pragma once
// The memory manager: routes every labelled request to its allocator, keeps temporary memory on
// a stack per engine thread and reports running out of memory with an overview of the allocators.
// The process's manager lives in a static arena with its allocators; it is made on first use, and
// activated during static initialisation, which also gives the main thread its temporary stack.

#include <atomic>
#include <cstddef>
#include <string>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/TLSAllocator.h"

class BaseAllocator;
template<class> class DynamicHeapAllocator;
template<class> class NerraDefaultAllocator;
class LowLevelAllocator;

class MemoryManager
{
public:
    MemoryManager();
    // Destroys the allocators (only their objects; blocks still allocated in them are not released).
    ~MemoryManager();
    MemoryManager(const MemoryManager&) = delete;
    MemoryManager& operator=(const MemoryManager&) = delete;

    // Temporary memory inside the calling thread's stack is taken and released inline
    // (TryAllocateTemporaryMemory) while this manager is active; everything else goes the routed way.
    void* Allocate(size_t size, int align, MemoryLabel label, int options = kAllocateOptionNone, const char* file = "",
        int line = 0)
    {
        if (label.identifier == kMemTempAllocId && IsActive())
            if (void* ptr = TryAllocateTemporaryMemory(size, align))
                return ptr;
        return AllocateRouted(size, align, label, options, file, line);
    }
    void Deallocate(void* ptr, MemoryLabel label)
    {
        if (label.identifier != kMemTempAllocId || !IsActive() || !TryFreeTemporaryMemory(ptr))
            DeallocateRouted(ptr, label);
    }
    void* Reallocate(void* ptr, size_t size, int align, MemoryLabel label, int options = kAllocateOptionNone,
        const char* file = "", int line = 0);
    void DeallocateAnyLabel(void* ptr);

    // Creates the allocators and activates the manager; ThreadInitialize does it on the main thread.
    void InitializeAllocators();
    // Gives the calling thread its temporary stack (0: 128 KB on the main thread's first call,
    // 64 KB otherwise); on the main thread the first call creates the allocators. Every engine
    // thread calls it when it starts.
    void ThreadInitialize(size_t stackSize = 0);
    // Releases the calling thread's temporary stack; every engine thread calls it when it ends.
    // On the main thread (once, at shutdown) it also makes the manager inactive and destroys the
    // allocators: the bootstrap allocator serves every request after that.
    void ThreadCleanup();
    // Called at the end of every frame (cleanup false) and once at shutdown (true).
    void EndOfFrame(bool cleanup);

    bool IsActive() const { return m_Active.load(std::memory_order_acquire); }
    // The allocator of a label 0..85; null for any other label.
    BaseAllocator* GetAllocator(MemoryLabel label) const;
    BaseAllocator* GetAllocatorContainingPtr(const void* ptr) const;
    // Routes a label to an allocator the caller owns and keeps alive (tests, tools).
    void SetAllocator(MemoryLabel label, BaseAllocator* allocator);
    int GetAllocatorCount() const { return m_AllocatorCount; }
    BaseAllocator* GetAllocatorAt(int index) const { return m_Allocators[index]; }
    BaseAllocator* GetBootstrapAllocator() const;
    TLSAllocator<StackAllocator>* GetTemporaryAllocator() const { return m_TemporaryAllocator; }

    // Appends the overview of the listed allocators.
    void PrintMemoryOverview(std::string& text) const;

    static constexpr size_t kMainThreadStackSize = 128 * 1024;
    static constexpr size_t kThreadStackSize = 64 * 1024;
    static constexpr size_t kBootstrapPoolSize = 1024 * 1024;

private:
    // The routed entry point calls a label's default heap itself and comes here for the other labels.
    friend void* AllocateMemoryRouted(size_t size, MemoryLabel label, int align, const char* file, int line);
    void* AllocateRouted(size_t size, int align, MemoryLabel label, int options, const char* file, int line);
    void DeallocateRouted(void* ptr, MemoryLabel label);
    void* ArenaAllocate(size_t size, size_t align);
    template<class T, class... Args>
    T* ArenaNew(Args&&... args);
    void OutOfMemory(size_t size, int align, MemoryLabel label, int line, const char* file) const;
    // Sets the label's direct heap from its allocator: the allocator when it is a default heap.
    void UpdateLabelHeap(int id);
    size_t GetOwnedBlockSize(const void* ptr) const;
    void* ReallocateWithLabel(void* ptr, size_t size, int align, MemoryLabel label, int options, const char* file,
        int line);

    static constexpr int kMaxAllocators = 16;
    static constexpr size_t kArenaSize = 16384;

    int m_AllocatorCount = 0;
    BaseAllocator* m_Allocators[kMaxAllocators] = {};
    bool m_AllocatorsCreated = false;
    std::atomic<bool> m_Active{ false };
    TLSAllocator<StackAllocator>* m_TemporaryAllocator = nullptr;
    DynamicHeapAllocator<LowLevelAllocator>* m_BootstrapAllocator = nullptr;
    BaseAllocator* m_LabelAllocators[kMemLabelCount] = {};
    // The label's allocator when it is one of this manager's default heaps, called directly.
    NerraDefaultAllocator<LowLevelAllocator>* m_LabelHeaps[kMemLabelCount] = {};
    static constexpr int kDefaultHeapCount = 4;
    NerraDefaultAllocator<LowLevelAllocator>* m_DefaultHeaps[kDefaultHeapCount] = {};
    size_t m_ArenaUsed = 0;
    size_t m_ArenaAfterBootstrap = 0;
    alignas(64) unsigned char m_Arena[kArenaSize];
};

MemoryManager& GetMemoryManager();

// The external allocation registry: memory the graphics device allocates outside the manager.
void RegisterExternalAllocation(void* ptr, size_t size, void* owner, const char* file, int line);
void UnregisterExternalAllocation(void* ptr);
// Whether ptr is registered, and its record.
bool GetExternalAllocation(void* ptr, size_t& size, void*& owner);

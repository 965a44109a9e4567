#include "Runtime/Allocator/MemoryManager.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/DynamicHeapAllocator.h"
#include "Runtime/Allocator/NerraDefaultAllocatorImpl.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/TLSAllocator.h"
#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Core/LogSink.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"

namespace
{
    // The report allocates; an allocation failing inside it is not reported again.
    thread_local bool t_ReportingOutOfMemory = false;

    void AppendFormat(dynamic_array<char>& text, const char* format, ...) __attribute__((format(printf, 2, 3)));
    void AppendFormat(dynamic_array<char>& text, const char* format, ...)
    {
        char line[1024];
        va_list args;
        va_start(args, format);
        int length = vsnprintf(line, sizeof(line), format, args);
        va_end(args);
        if (length < 0)
            return;
        length = std::min<int>(length, int(sizeof(line)) - 1);
        const size_t at = text.size();
        if (at + size_t(length) > text.capacity())
            text.reserve(std::max(at + size_t(length), text.capacity() * 2));
        text.resize_uninitialized(at + size_t(length));
        std::memcpy(text.data() + at, line, size_t(length));
    }

    void AppendOverview(const MemoryManager& manager, dynamic_array<char>& text)
    {
        AppendFormat(text, "Memory overview\n\n");
        for (int i = 0; i < manager.GetAllocatorCount(); ++i)
        {
            const BaseAllocator* allocator = manager.GetAllocatorAt(i);
            AppendFormat(text, "\n[ %s ] used: %zuB | peak: %zuB | reserved: %zuB \n", allocator->GetName(),
                allocator->GetUsedBytes(), allocator->GetPeakUsedBytes(), allocator->GetReservedBytes());
        }
    }
}

MemoryManager::MemoryManager()
{
    m_BootstrapAllocator = ArenaNew<DynamicHeapAllocator<LowLevelAllocator>>(kBootstrapPoolSize, 0, true,
        "ALLOC_FALLBACK");
    m_ArenaAfterBootstrap = m_ArenaUsed;
    for (BaseAllocator*& entry : m_LabelAllocators)
        entry = m_BootstrapAllocator;
}

MemoryManager::~MemoryManager()
{
    m_Active.store(false, std::memory_order_release);
    for (int i = m_AllocatorCount - 1; i >= 0; --i)
        m_Allocators[i]->~BaseAllocator();
    if (m_TemporaryAllocator != nullptr)
        m_TemporaryAllocator->~TLSAllocator();
    m_BootstrapAllocator->~DynamicHeapAllocator();
}

void* MemoryManager::ArenaAllocate(size_t size, size_t align)
{
    const size_t offset = (m_ArenaUsed + align - 1) & ~(align - 1);
    if (offset + size > kArenaSize)
    {
        std::fputs("The memory manager's static arena is full\n", stderr);
        std::abort();
    }
    m_ArenaUsed = offset + size;
    return m_Arena + offset;
}

template<class T, class... Args>
T* MemoryManager::ArenaNew(Args&&... args)
{
    return new (ArenaAllocate(sizeof(T), alignof(T))) T(std::forward<Args>(args)...);
}

BaseAllocator* MemoryManager::GetBootstrapAllocator() const
{
    return m_BootstrapAllocator;
}

void MemoryManager::InitializeAllocators()
{
    if (m_AllocatorsCreated)
        return;
    m_TemporaryAllocator = ArenaNew<TLSAllocator<StackAllocator>>("ALLOC_TEMP_THREAD");

    using DefaultHeap = NerraDefaultAllocator<LowLevelAllocator>;
    DefaultHeap* defaultAllocator = ArenaNew<DefaultHeap>("ALLOC_DEFAULT", true);
    m_Allocators[m_AllocatorCount++] = defaultAllocator;
    for (BaseAllocator*& entry : m_LabelAllocators)
        entry = defaultAllocator;
    m_LabelAllocators[kMemTempAllocId] = m_TemporaryAllocator;
    m_LabelAllocators[kMemStaticStringId] = m_BootstrapAllocator;

    BaseAllocator* system = ArenaNew<IphoneNewLabelAllocator>();
    m_Allocators[m_AllocatorCount++] = system;
    m_LabelAllocators[kMemNewDeleteId] = system;

    DefaultHeap* gameObject = ArenaNew<DefaultHeap>("ALLOC_GAMEOBJECT", true);
    m_Allocators[m_AllocatorCount++] = gameObject;
    m_LabelAllocators[kMemBaseObjectId] = gameObject;

    DefaultHeap* gfx = ArenaNew<DefaultHeap>("ALLOC_GFX", true);
    m_Allocators[m_AllocatorCount++] = gfx;
    for (int id : { kMemDynamicGeometryId, kMemVertexDataId, kMemImmediateGeometryId, kMemGeometryId,
             kMemBatchedGeometryId, kMemTextureId })
        m_LabelAllocators[id] = gfx;

    DefaultHeap* profiler = ArenaNew<DefaultHeap>("ALLOC_PROFILER", true);
    m_Allocators[m_AllocatorCount++] = profiler;
    for (int id : { kMemProfilerId, kMemMemoryProfilerId, kMemMemoryProfilerStringId })
        m_LabelAllocators[id] = profiler;

    m_DefaultHeaps[0] = defaultAllocator;
    m_DefaultHeaps[1] = gameObject;
    m_DefaultHeaps[2] = gfx;
    m_DefaultHeaps[3] = profiler;
    for (int id = 0; id < kMemLabelCount; ++id)
        UpdateLabelHeap(id);
    m_AllocatorsCreated = true;
    m_Active.store(true, std::memory_order_release);
}

void MemoryManager::ThreadInitialize(size_t stackSize)
{
    size_t size = kThreadStackSize;
    if (Thread::CurrentThreadIsMainThread() && !m_AllocatorsCreated)
    {
        InitializeAllocators();
        size = kMainThreadStackSize;
    }
    if (stackSize != 0)
        size = stackSize;
    if (m_TemporaryAllocator == nullptr || m_TemporaryAllocator->IsAvailableOnThisThread())
        return;
    void* memory = Allocate(sizeof(StackAllocator), alignof(StackAllocator), kMemManager);
    if (memory == nullptr)
        return;
    m_TemporaryAllocator->AttachThread(new (memory) StackAllocator(size, "ALLOC_TEMP_THREAD"));
}

void MemoryManager::ThreadCleanup()
{
    for (int i = 0; i < m_AllocatorCount; ++i)
        m_Allocators[i]->DetachThread();
    if (m_TemporaryAllocator != nullptr)
        m_TemporaryAllocator->DetachThread();

    if (!Thread::CurrentThreadIsMainThread() || !m_AllocatorsCreated)
        return;
    TLSAllocator<StackAllocator>* temporary = m_TemporaryAllocator;
    // Threads still attached stop bumping their stacks: the bootstrap heap serves them too.
    if (temporary != nullptr)
        temporary->RetireAttachedStacks();
    m_TemporaryAllocator = nullptr;
    for (auto*& heap : m_LabelHeaps)
        heap = nullptr;
    m_Active.store(false, std::memory_order_release);
    for (int i = m_AllocatorCount - 1; i >= 0; --i)
    {
        m_Allocators[i]->~BaseAllocator();
        m_Allocators[i] = nullptr;
    }
    for (auto*& heap : m_DefaultHeaps)
        heap = nullptr;
    m_AllocatorCount = 0;
    if (temporary != nullptr)
        temporary->~TLSAllocator();
    for (BaseAllocator*& entry : m_LabelAllocators)
        entry = m_BootstrapAllocator;
    m_AllocatorsCreated = false;
    m_ArenaUsed = m_ArenaAfterBootstrap;
}

void MemoryManager::EndOfFrame(bool cleanup)
{
    if (m_TemporaryAllocator != nullptr)
        m_TemporaryAllocator->EndOfFrame(cleanup);
    for (int i = 0; i < m_AllocatorCount; ++i)
        m_Allocators[i]->EndOfFrame(cleanup);
}

BaseAllocator* MemoryManager::GetAllocator(MemoryLabel label) const
{
    if (label.identifier < 0 || label.identifier >= kMemLabelCount)
        return nullptr;
    return m_LabelAllocators[label.identifier];
}

void MemoryManager::SetAllocator(MemoryLabel label, BaseAllocator* allocator)
{
    if (label.identifier >= 0 && label.identifier < kMemLabelCount)
    {
        m_LabelAllocators[label.identifier] = allocator;
        UpdateLabelHeap(label.identifier);
    }
}

void MemoryManager::UpdateLabelHeap(int id)
{
    // Any other allocator is served through its interface.
    m_LabelHeaps[id] = nullptr;
    for (auto* heap : m_DefaultHeaps)
        if (heap != nullptr && heap == m_LabelAllocators[id])
            m_LabelHeaps[id] = heap;
}

BaseAllocator* MemoryManager::GetAllocatorContainingPtr(const void* ptr) const
{
    if (m_TemporaryAllocator != nullptr && m_TemporaryAllocator->Contains(ptr))
        return m_TemporaryAllocator;
    for (int i = 0; i < m_AllocatorCount; ++i)
    {
        BaseAllocator* allocator = m_Allocators[i];
        if (allocator->IsAvailableOnThisThread() && allocator->Contains(ptr))
            return allocator;
    }
    if (m_BootstrapAllocator->Contains(ptr))
        return m_BootstrapAllocator;
    return nullptr;
}

void* MemoryManager::AllocateRouted(size_t size, int align, MemoryLabel label, int options, const char* file,
    int line)
{
    align = RoundMemoryAlignment(align);
    using DefaultHeap = NerraDefaultAllocator<LowLevelAllocator>;
    DefaultHeap* heap = unsigned(label.identifier) < unsigned(kMemLabelCount) ? m_LabelHeaps[label.identifier] : nullptr;
    void* ptr;
    if (heap != nullptr)
        ptr = heap->DefaultHeap::Allocate(size, align);
    else
    {
        if (!IsActive())
            return m_BootstrapAllocator->Allocate(size, align);
        if (label.identifier == kMemTempAllocId)
        {
            if (void* temporary = m_TemporaryAllocator->Allocate(size, align))
                return temporary;
            label = kMemDefault;
        }
        // Labels outside the table are served as Default and reported under their own id.
        BaseAllocator* allocator = GetAllocator(label);
        if (allocator == nullptr)
            allocator = m_LabelAllocators[kMemDefaultId];
        ptr = allocator->Allocate(size, align);
    }
    if (ptr == nullptr && (options & kAllocateOptionMayFail) == 0)
        OutOfMemory(size, align, label, line, file);
    return ptr;
}

void MemoryManager::DeallocateRouted(void* ptr, MemoryLabel label)
{
    if (ptr == nullptr)
        return;
    using DefaultHeap = NerraDefaultAllocator<LowLevelAllocator>;
    DefaultHeap* heap = unsigned(label.identifier) < unsigned(kMemLabelCount) ? m_LabelHeaps[label.identifier] : nullptr;
    // A block its label's allocator does not own is released by whichever allocator holds it.
    bool released = false;
    if (heap != nullptr)
        released = heap->DefaultHeap::TryDeallocate(ptr);
    else if (IsActive())
    {
        BaseAllocator* allocator = label.identifier == kMemTempAllocId ? m_TemporaryAllocator : GetAllocator(label);
        if (allocator == nullptr)
            allocator = m_LabelAllocators[kMemDefaultId];
        released = allocator->TryDeallocate(ptr);
    }
    if (!released)
        DeallocateAnyLabel(ptr);
}

void MemoryManager::DeallocateAnyLabel(void* ptr)
{
    if (ptr == nullptr)
        return;
    if (BaseAllocator* allocator = GetAllocatorContainingPtr(ptr))
    {
        allocator->Deallocate(ptr);
        return;
    }
    if (!IsActive())
        return;
    // A temporary block of another engine thread goes back to its own stack, never to the system heap.
    if (m_TemporaryAllocator != nullptr && m_TemporaryAllocator->ReleaseOnOwningThread(ptr))
        return;
    std::free(ptr);
}

size_t MemoryManager::GetOwnedBlockSize(const void* ptr) const
{
    if (BaseAllocator* allocator = GetAllocatorContainingPtr(ptr))
        return allocator->GetBlockSize(ptr);
    if (m_TemporaryAllocator != nullptr)
        return m_TemporaryAllocator->GetBlockSizeOnAnyThread(ptr);
    return 0;
}

void* MemoryManager::Reallocate(void* ptr, size_t size, int align, MemoryLabel label, int options, const char* file,
    int line)
{
    if (ptr == nullptr)
        return Allocate(size, align, label, options, file, line);
    align = RoundMemoryAlignment(align);
    if (!IsActive())
        return m_BootstrapAllocator->Contains(ptr) ? m_BootstrapAllocator->Reallocate(ptr, size, align) : nullptr;
    if (label.identifier == kMemTempAllocId)
    {
        if (m_TemporaryAllocator->Contains(ptr))
        {
            if (void* moved = m_TemporaryAllocator->Reallocate(ptr, size, align))
                return moved;
        }
        label = kMemDefault;
    }
    return ReallocateWithLabel(ptr, size, align, label, options, file, line);
}

void* MemoryManager::ReallocateWithLabel(void* ptr, size_t size, int align, MemoryLabel label, int options,
    const char* file, int line)
{
    BaseAllocator* allocator = GetAllocator(label);
    if (allocator == nullptr)
        allocator = m_LabelAllocators[kMemDefaultId];
    if (allocator->Contains(ptr))
    {
        void* moved = allocator->Reallocate(ptr, size, align);
        if (moved == nullptr && (options & kAllocateOptionMayFail) == 0)
            OutOfMemory(size, align, label, line, file);
        return moved;
    }
    void* moved = Allocate(size, align, label, options, file, line);
    if (moved == nullptr)
        return nullptr;
    std::memcpy(moved, ptr, std::min(GetOwnedBlockSize(ptr), size));
    DeallocateAnyLabel(ptr);
    return moved;
}

void MemoryManager::PrintMemoryOverview(std::string& text) const
{
    dynamic_array<char> overview(kMemTempAlloc);
    AppendOverview(*this, overview);
    text.append(overview.data(), overview.size());
}

void MemoryManager::OutOfMemory(size_t size, int align, MemoryLabel label, int line, const char* file) const
{
    if (t_ReportingOutOfMemory)
        return;
    t_ReportingOutOfMemory = true;
    try
    {
        dynamic_array<char> text(kMemTempAlloc);
        text.reserve(30720);
        AppendFormat(text, "Could not allocate memory: System out of memory!\n");
        AppendFormat(text, "Trying to allocate: %zuB with %d alignment. MemoryLabel: %s\n", size, align,
            GetMemoryLabelName(label));
        AppendFormat(text, "Allocation happend at: Line:%d in %s\n", line, file != nullptr ? file : "");
        AppendOverview(*this, text);
        text.push_back('\0');
        PrintToLogSinkConsole("%s", text.data());
        ReportToLogSink(text.data(), 0, "", 909, 0x8011);
    }
    catch (...)
    {
    }
    t_ReportingOutOfMemory = false;
}

// External allocations.
namespace
{
    struct ExternalAllocation
    {
        int size;
        void* owner;
        const char* file;
        int line;
    };

    typedef std::map<void*, ExternalAllocation, std::less<void*>,
        STLAllocator<std::pair<void* const, ExternalAllocation>, kMemMemoryProfilerId>> ExternalAllocationMap;

    struct ExternalRegistry
    {
        Mutex mutex;
        ExternalAllocationMap* map = nullptr;
    };

    ExternalRegistry& GetExternalRegistry()
    {
        alignas(ExternalRegistry) static unsigned char storage[sizeof(ExternalRegistry)];
        static ExternalRegistry* registry = new (storage) ExternalRegistry();
        return *registry;
    }
}

void RegisterExternalAllocation(void* ptr, size_t size, void* owner, const char* file, int line)
{
    ExternalRegistry& registry = GetExternalRegistry();
    MutexAutoLock lock(registry.mutex);
    if (registry.map == nullptr)
    {
        void* memory = AllocateMemory(sizeof(ExternalAllocationMap), kMemMemoryProfiler);
        registry.map = new (memory) ExternalAllocationMap();
    }
    auto found = registry.map->find(ptr);
    if (found != registry.map->end())
    {
        const ExternalAllocation& existing = found->second;
        ReportFormattedToLogSink(kError, 1134,
            "allocation 0x%p already registered @ %s:l%d size %d; now calling from %s:l%d size %d?", ptr,
            existing.file, existing.line, existing.size, file, line, int(size));
        return;
    }
    registry.map->emplace(ptr, ExternalAllocation{ int(size), owner != nullptr ? owner : ptr, file, line });
}

void UnregisterExternalAllocation(void* ptr)
{
    if (ptr == nullptr)
        return;
    ExternalRegistry& registry = GetExternalRegistry();
    MutexAutoLock lock(registry.mutex);
    if (registry.map != nullptr)
        registry.map->erase(ptr);
}

bool GetExternalAllocation(void* ptr, size_t& size, void*& owner)
{
    ExternalRegistry& registry = GetExternalRegistry();
    MutexAutoLock lock(registry.mutex);
    if (registry.map == nullptr)
        return false;
    auto found = registry.map->find(ptr);
    if (found == registry.map->end())
        return false;
    size = size_t(found->second.size);
    owner = found->second.owner;
    return true;
}

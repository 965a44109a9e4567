#include "Runtime/Allocator/NerraDefaultAllocator.h"

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Runtime/Allocator/AllocationHeader.h"

template<class LLAlloc>
NerraDefaultAllocator<LLAlloc>::NerraDefaultAllocator(const char* name) : BaseAllocator(name)
{
}

template<class LLAlloc>
NerraDefaultAllocator<LLAlloc>::~NerraDefaultAllocator() = default;

template<class LLAlloc>
bool NerraDefaultAllocator<LLAlloc>::Register(void* ptr, size_t size)
{
    MutexAutoLock lock(m_Mutex);
    size_t tableBytes = 0;
    const bool marked = m_Table.Set(ptr, tableBytes);
    AddOverheadBytes(ptrdiff_t(tableBytes));
    if (!marked)
        return false;
    RegisterAllocation(size, kAllocationOverheadBytes);
    AddReservedBytes(ptrdiff_t(size + kAllocationOverheadBytes));
    return true;
}

template<class LLAlloc>
void NerraDefaultAllocator<LLAlloc>::Unregister(void* ptr, size_t size)
{
    MutexAutoLock lock(m_Mutex);
    size_t releasedBytes = 0;
    m_Table.Clear(ptr, true, releasedBytes);
    AddOverheadBytes(-ptrdiff_t(releasedBytes));
    RegisterDeallocation(size, kAllocationOverheadBytes);
    AddReservedBytes(-ptrdiff_t(size + kAllocationOverheadBytes));
}

template<class LLAlloc>
void* NerraDefaultAllocator<LLAlloc>::Allocate(size_t size, int align)
{
    if (size > kMaximumHeapBlockSize)
        return nullptr;
    void* raw = LLAlloc::Malloc(AllocationHeader::RawSize(size, align));
    if (raw == nullptr)
        return nullptr;
    void* ptr = AllocationHeader::Place(raw, size, align);
    if (!Register(ptr, size))
    {
        LLAlloc::Free(raw);
        return nullptr;
    }
    return ptr;
}

template<class LLAlloc>
void NerraDefaultAllocator<LLAlloc>::Deallocate(void* ptr)
{
    if (ptr == nullptr)
        return;
    Unregister(ptr, AllocationHeader::GetSize(ptr));
    LLAlloc::Free(AllocationHeader::GetRaw(ptr));
}

template<class LLAlloc>
void* NerraDefaultAllocator<LLAlloc>::Reallocate(void* ptr, size_t size, int align)
{
    if (ptr == nullptr)
        return Allocate(size, align);
    if (size > kMaximumHeapBlockSize)
        return nullptr;
    const size_t oldSize = AllocationHeader::GetSize(ptr);
    const size_t oldPadding = AllocationHeader::GetPadding(ptr);
    Unregister(ptr, oldSize);
    char* raw = static_cast<char*>(LLAlloc::Realloc(AllocationHeader::GetRaw(ptr), AllocationHeader::RawSize(size, align)));
    if (raw == nullptr)
    {
        Register(ptr, oldSize);
        return nullptr;
    }
    const size_t padding = AllocationHeader::PaddingFor(raw, align);
    if (padding != oldPadding)
        std::memmove(raw + padding + AllocationHeader::kHeaderBytes, raw + oldPadding + AllocationHeader::kHeaderBytes,
            std::min(oldSize, size));
    AllocationHeader::WriteHeader(raw, padding, size);
    void* result = raw + padding + AllocationHeader::kHeaderBytes;
    if (!Register(result, size))
    {
        LLAlloc::Free(raw);
        return nullptr;
    }
    return result;
}

template<class LLAlloc>
bool NerraDefaultAllocator<LLAlloc>::Contains(const void* ptr)
{
    MutexAutoLock lock(m_Mutex);
    return m_Table.Test(ptr);
}

template<class LLAlloc>
size_t NerraDefaultAllocator<LLAlloc>::GetBlockSize(const void* ptr) const
{
    return AllocationHeader::GetSize(ptr);
}

template class NerraDefaultAllocator<LowLevelAllocator>;

IphoneNewLabelAllocator::IphoneNewLabelAllocator() : BaseAllocator("IOS new_delete")
{
}

namespace
{
    // malloc gives 16 bytes; larger alignments come from the aligned form, which free also releases.
    void* SystemAllocate(size_t size, int align)
    {
        if (align <= 16)
            return std::malloc(size);
        void* ptr = nullptr;
        return posix_memalign(&ptr, size_t(align), size) == 0 ? ptr : nullptr;
    }
}

void* IphoneNewLabelAllocator::Allocate(size_t size, int align)
{
    void* ptr = SystemAllocate(size, align);
    if (ptr == nullptr)
        return nullptr;
    size_t tableBytes = 0;
    if (!m_Table.Set(ptr, tableBytes))
    {
        std::free(ptr);
        return nullptr;
    }
    return ptr;
}

void* IphoneNewLabelAllocator::Reallocate(void* ptr, size_t size, int align)
{
    if (ptr == nullptr)
        return Allocate(size, align);
    size_t tableBytes = 0;
    void* result;
    if (align <= 16)
    {
        m_Table.Clear(ptr, false, tableBytes);
        result = std::realloc(ptr, size == 0 ? 1 : size);
        if (result == nullptr)
        {
            m_Table.Set(ptr, tableBytes);
            return nullptr;
        }
    }
    else
    {
        result = SystemAllocate(size, align);
        if (result == nullptr)
            return nullptr;
        std::memcpy(result, ptr, std::min(size, malloc_usable_size(ptr)));
        m_Table.Clear(ptr, false, tableBytes);
        std::free(ptr);
    }
    if (!m_Table.Set(result, tableBytes))
    {
        std::free(result);
        return nullptr;
    }
    return result;
}

void IphoneNewLabelAllocator::Deallocate(void* ptr)
{
    if (ptr == nullptr)
        return;
    size_t releasedBytes = 0;
    m_Table.Clear(ptr, false, releasedBytes);
    std::free(ptr);
}

bool IphoneNewLabelAllocator::Contains(const void* ptr)
{
    return m_Table.Test(ptr);
}

size_t IphoneNewLabelAllocator::GetBlockSize(const void* ptr) const
{
    return m_Table.Test(ptr) ? malloc_usable_size(const_cast<void*>(ptr)) : 0;
}

#pragma once
// The template bodies of NerraDefaultAllocator, for instantiation over a low-level allocator.

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/AllocationHeader.h"
#include "Runtime/Allocator/NerraDefaultAllocator.h"

template<class LLAlloc>
NerraDefaultAllocator<LLAlloc>::NerraDefaultAllocator(const char* name) : BaseAllocator(name), m_Table(true)
{
}

template<class LLAlloc>
NerraDefaultAllocator<LLAlloc>::~NerraDefaultAllocator() = default;

// The lock covers the ownership bit and plain statistics adds; tables are made before it is
// taken and an emptied leaf is freed after it is released.
template<class LLAlloc>
bool NerraDefaultAllocator<LLAlloc>::Register(void* ptr, size_t size)
{
    size_t tableBytes = 0;
    for (;;)
    {
        PointerOwnershipTable::LeafSlot* slot = m_Table.Reserve(ptr, tableBytes);
        MutexAutoLock lock(m_Mutex);
        if (tableBytes != 0)
            AddOverheadBytes(ptrdiff_t(tableBytes));
        tableBytes = 0;
        if (slot == nullptr)
            return false;
        // Another thread may have released the leaf in between: reserve it again.
        if (!m_Table.Mark(ptr, *slot))
            continue;
        RegisterAllocation(size, kAllocationOverheadBytes);
        AddReservedBytes(ptrdiff_t(size + kAllocationOverheadBytes));
        return true;
    }
}

template<class LLAlloc>
bool NerraDefaultAllocator<LLAlloc>::Unregister(void* ptr)
{
    // The tables above the leaves stay: the slot is looked up before the lock is taken.
    PointerOwnershipTable::LeafSlot* slot = m_Table.FindSlot(ptr);
    if (slot == nullptr)
        return false;
    PointerOwnershipTable::Leaf* released = nullptr;
    {
        MutexAutoLock lock(m_Mutex);
        if (!m_Table.Clear(ptr, &released, slot))
            return false;
        const size_t size = AllocationHeader::GetSize(ptr);
        if (released != nullptr)
            AddOverheadBytes(-ptrdiff_t(PointerOwnershipTable::kLeafBytes));
        RegisterDeallocation(size, kAllocationOverheadBytes);
        AddReservedBytes(-ptrdiff_t(size + kAllocationOverheadBytes));
    }
    if (released != nullptr)
        PointerOwnershipTable::FreeLeaf(released);
    return true;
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
    TryDeallocate(ptr);
}

template<class LLAlloc>
bool NerraDefaultAllocator<LLAlloc>::TryDeallocate(void* ptr)
{
    if (ptr == nullptr || !Unregister(ptr))
        return false;
    LLAlloc::Free(AllocationHeader::GetRaw(ptr));
    return true;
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
    if (oldPadding + AllocationHeader::kHeaderBytes + std::min(oldSize, size) > AllocationHeader::RawSize(size, align))
    {
        // A larger old padding would not fit the new raw block: move the contents instead.
        void* moved = Allocate(size, align);
        if (moved == nullptr)
            return nullptr;
        std::memcpy(moved, ptr, std::min(oldSize, size));
        Deallocate(ptr);
        return moved;
    }
    Unregister(ptr);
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

/*
 * Builds the default heap's template over the low-level heap and implements the system heap on
 * malloc. A system block is marked in the table once obtained and unmarked before it is freed;
 * that bit decides whether a release or size query is honoured. Blocks carry no header, so their
 * sizes come from the C library.
 */
#include "Runtime/Allocator/NerraDefaultAllocatorImpl.h"

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Runtime/Allocator/AllocationHeader.h"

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
        // An unmarked block would be refused by TryDeallocate and leak.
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
        // Unmarked first: once realloc frees the old address, another thread may receive and mark
        // it.
        m_Table.Clear(ptr);
        // Size 0 becomes 1, since realloc may free the block and return null for 0.
        result = std::realloc(ptr, size == 0 ? 1 : size);
        if (result == nullptr)
        {
            // A failed realloc leaves the old block alive, so it is marked again.
            m_Table.Set(ptr, tableBytes);
            return nullptr;
        }
    }
    else
    {
        result = SystemAllocate(size, align);
        if (result == nullptr)
            return nullptr;
        // The old requested size isn't stored; the usable size bounds the copy instead.
        std::memcpy(result, ptr, std::min(size, malloc_usable_size(ptr)));
        m_Table.Clear(ptr);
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
    TryDeallocate(ptr);
}

bool IphoneNewLabelAllocator::TryDeallocate(void* ptr)
{
    // Testing and clearing the bit is one step, so a block is released once.
    if (ptr == nullptr || !m_Table.Clear(ptr))
        return false;
    std::free(ptr);
    return true;
}

bool IphoneNewLabelAllocator::Contains(const void* ptr)
{
    return m_Table.Test(ptr);
}

size_t IphoneNewLabelAllocator::GetBlockSize(const void* ptr) const
{
    return m_Table.Test(ptr) ? malloc_usable_size(const_cast<void*>(ptr)) : 0;
}

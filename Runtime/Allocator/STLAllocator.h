/*
 * Sends container storage through AllocateMemory and FreeMemory under the label given as a
 * template argument. The allocator holds no state of its own, which is why copies, conversions and
 * comparisons have nothing to carry over or check.
 */
#pragma once
// A standard-container allocator whose memory carries a fixed memory label.

#include <cstddef>
#include <new>

#include "Runtime/Allocator/Memory.h"

template<class T, int32_t LabelID>
class STLAllocator
{
public:
    typedef T value_type;
    typedef T* pointer;
    typedef const T* const_pointer;
    typedef T& reference;
    typedef const T& const_reference;
    typedef size_t size_type;
    typedef ptrdiff_t difference_type;

    // Has to be spelled out: the default rebind of std::allocator_traits handles only type
    // parameters, and LabelID is a value.
    template<class U>
    struct rebind
    {
        typedef STLAllocator<U, LabelID> other;
    };

    STLAllocator() noexcept = default;
    template<class U>
    STLAllocator(const STLAllocator<U, LabelID>&) noexcept {}

    T* allocate(size_t count, const void* = nullptr)
    {
        // Alignment is at least 16: a 4-byte aligned T still asks for 16, one aligned to 64 asks
        // for 64.
        void* memory = AllocateMemory(count * sizeof(T), MemoryLabel(LabelID), alignof(T) > 16 ? int(alignof(T)) : 16,
            "", __LINE__);
        // Containers expect failure as an exception and don't check for null.
        if (memory == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(memory);
    }

    void deallocate(T* pointer, size_t) noexcept { FreeMemory(pointer, MemoryLabel(LabelID)); }

    size_t max_size() const noexcept { return size_t(-1) / sizeof(T); }

    template<class U, class... Args>
    void construct(U* place, Args&&... args)
    {
        ::new (static_cast<void*>(place)) U(static_cast<Args&&>(args)...);
    }
    template<class U>
    void destroy(U* place)
    {
        place->~U();
    }

    pointer address(reference value) const { return &value; }
    const_pointer address(const_reference value) const { return &value; }

    // Equal for any element type, so containers may free or take over each other's memory under
    // the same label.
    template<class U>
    bool operator==(const STLAllocator<U, LabelID>&) const noexcept { return true; }
    template<class U>
    bool operator!=(const STLAllocator<U, LabelID>&) const noexcept { return false; }
};

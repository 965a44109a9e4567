#pragma once
// The engine's growable array. Its storage carries a memory label; it can also use storage it does
// not own (the top bit of the capacity marks that), which it copies out of when it grows.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "Runtime/Allocator/Memory.h"

template<typename T>
class dynamic_array
{
public:
    typedef T value_type;
    typedef size_t size_type;
    typedef T* iterator;
    typedef const T* const_iterator;

    explicit dynamic_array(MemoryLabel label = kMemDynamicArray) : m_Label(label) {}

    explicit dynamic_array(size_t count, MemoryLabel label = kMemDynamicArray) : m_Label(label)
    {
        resize_initialized(count, T());
    }

    dynamic_array(size_t count, const T& value, MemoryLabel label = kMemDynamicArray) : m_Label(label)
    {
        resize_initialized(count, value);
    }

    dynamic_array(std::initializer_list<T> values, MemoryLabel label = kMemDynamicArray) : m_Label(label)
    {
        assign(values.begin(), values.end());
    }

    dynamic_array(const dynamic_array& other) : m_Label(other.m_Label) { assign(other.begin(), other.end()); }

    dynamic_array(dynamic_array&& other) noexcept
        : m_Data(other.m_Data), m_Label(other.m_Label), m_Size(other.m_Size), m_Capacity(other.m_Capacity)
    {
        other.m_Data = nullptr;
        other.m_Size = 0;
        other.m_Capacity = 0;
    }

    ~dynamic_array() { release(); }

    dynamic_array& operator=(const dynamic_array& other)
    {
        if (this != &other)
            assign(other.begin(), other.end());
        return *this;
    }

    dynamic_array& operator=(dynamic_array&& other) noexcept
    {
        if (this != &other)
        {
            release();
            m_Data = other.m_Data;
            m_Label = other.m_Label;
            m_Size = other.m_Size;
            m_Capacity = other.m_Capacity;
            other.m_Data = nullptr;
            other.m_Size = 0;
            other.m_Capacity = 0;
        }
        return *this;
    }

    // Uses count elements at data as its storage without owning it: changes within that capacity are
    // made there, growing beyond it copies the elements into a block of the array's own. The caller
    // keeps data alive while the array uses it.
    void assign_external(T* data, size_t count)
    {
        release();
        m_Data = data;
        m_Size = count;
        m_Capacity = count | kNotOwnedBit;
    }

    template<typename It>
    void assign(It first, It last)
    {
        clear();
        const size_t count = static_cast<size_t>(std::distance(first, last));
        reserve(count);
        std::uninitialized_copy(first, last, m_Data);
        m_Size = count;
    }

    // Grows the storage to hold at least n elements; never shrinks.
    void reserve(size_t n)
    {
        if (n <= capacity())
            return;
        reallocate(n);
    }

    // Takes owned storage down to exactly the size (none for an empty array), in place where the allocator can;
    // storage it does not own is left as it is.
    void shrink_to_fit()
    {
        if (!owns_data() || m_Data == nullptr || capacity() == m_Size)
            return;
        if (m_Size == 0)
            release();
        else
            reallocate(m_Size);
    }

    void clear()
    {
        if (owns_data())
            std::destroy(begin(), end());
        m_Size = 0;
    }

    void resize_initialized(size_t n, const T& value = T())
    {
        if (n > m_Size)
        {
            reserve(n);
            std::uninitialized_fill(m_Data + m_Size, m_Data + n, value);
        }
        else
            destroy_tail(n);
        m_Size = n;
    }

    // New elements are left uninitialised; only for trivial element types.
    void resize_uninitialized(size_t n)
    {
        static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
            "resize_uninitialized needs a trivial element type");
        reserve(n);
        m_Size = n;
    }

    void push_back(const T& value) { emplace_back(value); }
    void push_back(T&& value) { emplace_back(std::move(value)); }

    template<typename... Args>
    T& emplace_back(Args&&... args)
    {
        if (m_Size == capacity())
        {
            // The argument may live in this array: build the element before moving the storage.
            T element(std::forward<Args>(args)...);
            grow_for_one();
            ::new (static_cast<void*>(m_Data + m_Size)) T(std::move(element));
        }
        else
            ::new (static_cast<void*>(m_Data + m_Size)) T(std::forward<Args>(args)...);
        return m_Data[m_Size++];
    }

    void pop_back()
    {
        --m_Size;
        if (owns_data())
            m_Data[m_Size].~T();
    }

    iterator insert(const_iterator position, const T& value) { return insert(position, &value, &value + 1); }

    // Inserts [first, last); the range may lie inside this array. Grows geometrically and shifts in
    // place when there is room.
    iterator insert(const_iterator position, const T* first, const T* last)
    {
        const size_t index = static_cast<size_t>(position - begin());
        const size_t count = static_cast<size_t>(last - first);
        if (count == 0)
            return begin() + index;
        if (first < end() && last > begin())
        {
            // The source moves while the elements shift: insert from a copy.
            dynamic_array source(m_Label);
            source.reserve(count);
            source.append(first, last, false);
            return insert(begin() + index, source.begin(), source.end());
        }
        if (m_Size + count > capacity())
            reallocate(std::max(m_Size + count, capacity() * 2));
        // Slots past the old end are raw storage: construct them; slots before it are assigned.
        for (size_t i = m_Size + count; i-- > index;)
        {
            const bool fromInserted = i < index + count;
            T* slot = m_Data + i;
            if (i >= m_Size)
            {
                if (fromInserted)
                    ::new (static_cast<void*>(slot)) T(first[i - index]);
                else
                    ::new (static_cast<void*>(slot)) T(std::move(m_Data[i - count]));
            }
            else if (fromInserted)
                *slot = first[i - index];
            else
                *slot = std::move(m_Data[i - count]);
        }
        m_Size += count;
        return begin() + index;
    }

    iterator erase(const_iterator position) { return erase(position, position + 1); }

    iterator erase(const_iterator first, const_iterator last)
    {
        const size_t index = static_cast<size_t>(first - begin());
        const size_t count = static_cast<size_t>(last - first);
        if (count == 0)
            return begin() + index;
        std::move(m_Data + index + count, m_Data + m_Size, m_Data + index);
        destroy_tail(m_Size - count);
        m_Size -= count;
        return begin() + index;
    }

    void swap(dynamic_array& other) noexcept
    {
        std::swap(m_Data, other.m_Data);
        std::swap(m_Label, other.m_Label);
        std::swap(m_Size, other.m_Size);
        std::swap(m_Capacity, other.m_Capacity);
    }

    T* data() { return m_Data; }
    const T* data() const { return m_Data; }
    size_t size() const { return m_Size; }
    size_t capacity() const { return m_Capacity & ~kNotOwnedBit; }
    bool empty() const { return m_Size == 0; }
    bool owns_data() const { return (m_Capacity & kNotOwnedBit) == 0; }
    MemoryLabel get_label() const { return m_Label; }

    T& operator[](size_t i) { return m_Data[i]; }
    const T& operator[](size_t i) const { return m_Data[i]; }
    T& front() { return m_Data[0]; }
    const T& front() const { return m_Data[0]; }
    T& back() { return m_Data[m_Size - 1]; }
    const T& back() const { return m_Data[m_Size - 1]; }

    iterator begin() { return m_Data; }
    iterator end() { return m_Data + m_Size; }
    const_iterator begin() const { return m_Data; }
    const_iterator end() const { return m_Data + m_Size; }

private:
    static constexpr size_t kNotOwnedBit = size_t(1) << (sizeof(size_t) * 8 - 1);
    static constexpr int kAlignment = alignof(T) > kDefaultMemoryAlignment ? int(alignof(T)) : kDefaultMemoryAlignment;

    void grow_for_one() { reallocate(capacity() == 0 ? 1 : capacity() * 2); }

    void destroy_tail(size_t newSize)
    {
        if (owns_data() && newSize < m_Size)
            std::destroy(m_Data + newSize, m_Data + m_Size);
    }

    // Moves the elements into owned storage of n elements (n >= size).
    void reallocate(size_t n)
    {
        if (n > kNotOwnedBit / sizeof(T) / 2)
            throw std::bad_alloc();
        T* block;
        if (owns_data() && m_Data != nullptr && std::is_trivially_copyable_v<T>)
        {
            block = static_cast<T*>(ReallocateMemory(m_Data, n * sizeof(T), kAlignment, m_Label));
            if (block == nullptr)
                throw std::bad_alloc();
        }
        else
        {
            block = static_cast<T*>(AllocateMemory(n * sizeof(T), m_Label, kAlignment));
            if (block == nullptr)
                throw std::bad_alloc();
            if (owns_data())
            {
                std::uninitialized_move(m_Data, m_Data + m_Size, block);
                std::destroy(m_Data, m_Data + m_Size);
                FreeMemory(m_Data, m_Label);
            }
            else
                std::uninitialized_copy(m_Data, m_Data + m_Size, block);
        }
        m_Data = block;
        m_Capacity = n;
    }

    // Appends into reserved room, moving the source elements when allowed.
    void append(const T* first, const T* last, bool move)
    {
        for (; first != last; ++first)
        {
            if (move)
                ::new (static_cast<void*>(m_Data + m_Size)) T(std::move(*const_cast<T*>(first)));
            else
                ::new (static_cast<void*>(m_Data + m_Size)) T(*first);
            ++m_Size;
        }
    }

    void release()
    {
        if (owns_data() && m_Data != nullptr)
        {
            std::destroy(begin(), end());
            FreeMemory(m_Data, m_Label);
        }
        m_Data = nullptr;
        m_Size = 0;
        m_Capacity = 0;
    }

    T* m_Data = nullptr;
    MemoryLabel m_Label;
    size_t m_Size = 0;
    size_t m_Capacity = 0;
};

#pragma once
// References between the runtime's records. An OffsetPtr holds the distance in bytes from its own
// address to its target (0 for none), so a record tree stays valid when its memory is copied or moved
// as raw bytes. The distance is pointer-wide: the records of one tree may come from separate heap
// allocations, which a 32-bit distance cannot always reach in a 64-bit process. Files hold the records
// inline and never the distances.
//
// An array inside a record is a uint32 element count followed by an OffsetPtr to the first element;
// an empty array has count 0 and a null OffsetPtr. Two arrays may share one count.

#include <cstddef>
#include <cstdint>

namespace kintra
{
    template<typename T>
    class OffsetPtr
    {
    public:
        OffsetPtr() = default;
        OffsetPtr(T* target) { Set(target); }
        // A copy refers to the same target from its own address.
        OffsetPtr(const OffsetPtr& other) { Set(other.Get()); }
        OffsetPtr& operator=(const OffsetPtr& other)
        {
            Set(other.Get());
            return *this;
        }
        OffsetPtr& operator=(T* target)
        {
            Set(target);
            return *this;
        }

        T* Get() const
        {
            return m_Offset == 0 ? nullptr : reinterpret_cast<T*>(reinterpret_cast<intptr_t>(this) + m_Offset);
        }
        void Set(T* target)
        {
            m_Offset = target == nullptr ? 0 : reinterpret_cast<intptr_t>(target) - reinterpret_cast<intptr_t>(this);
        }
        bool IsNull() const { return m_Offset == 0; }
        intptr_t GetOffset() const { return m_Offset; }

        T* operator->() const { return Get(); }
        T& operator*() const { return *Get(); }
        T& operator[](size_t index) const { return Get()[index]; }

    private:
        intptr_t m_Offset = 0;
    };
}

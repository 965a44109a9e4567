/*
 * Gives one templated record routine three interchangeable visitors, so that loading, saving and
 * describing a tree of allocator-backed records share one field order. Control alternates between
 * two sides: the visitor handles counts, pointers and framing, then calls the routine's lambda,
 * which calls the visitor again for nested fields. Reader and Writer ignore field names, so the
 * order of calls alone defines the bytes, and changing it changes the format. Reader builds
 * missing records and new arrays in its allocator, Writer may fill null pointers in the tree it
 * saves, and Describer works on local defaults.
 */
#pragma once
// One description of a runtime record tree serves the three transfer kinds: a record routine is
// written once against a visitor and run with the reader, the writer or the describer.
//
//     template<class V> void VisitLimit(V& v, Limit& limit)
//     {
//         v.Record("m_Min", "float4", [&] { VisitFloat4(v, limit.m_Min); });
//         ...
//     }
//
// Offset pointers are written as their record inline under "OffsetPtr" / "data"; a null pointer is
// first given a default record from the allocator, so files never hold a null. Arrays are a count
// then their elements under "vector" / "Array" / "data". The reader bounds every count by the data
// that remains, allocates every array anew (old storage stays in the allocator) and stops at the
// first failure; Failed() then tells the caller to drop the tree.

#include <cstdint>
#include <type_traits>

#include "Runtime/Animation/kintra/Memory.h"
#include "Runtime/Animation/kintra/OffsetPtr.h"
#include "Runtime/Animation/kintra/VectorMath.h"
#include "Runtime/Serialize/Transfer/BinaryReadTransfer.h"
#include "Runtime/Serialize/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Serialize/Transfer/TypeTreeTransfer.h"

namespace ConstantTransfer
{
    // A new array element before its data is read or described.
    template<class T>
    void InitElement(T& element)
    {
        // The branch is compile-time because the identity assignment would not compile for
        // unrelated element types.
        if constexpr (std::is_same_v<T, kintra::xform>)
            element = kintra::xformIdentity();
        else
            element = T();
    }

    template<class T>
    T* NewRecord(kintra::memory::Allocator& allocator, void (*initialize)(T&))
    {
        // Alignment is raised to at least 4: a record with alignof 1 is placed at 4, one with
        // alignof 16 keeps 16.
        T* record = kintra::AllocateRecord<T>(allocator, alignof(T) < 4 ? 4 : alignof(T));
        if (record != nullptr && initialize != nullptr)
            initialize(*record);
        return record;
    }

    class Reader
    {
    public:
        static constexpr bool kReading = true;
        static constexpr bool kDescribing = false;

        Reader(BinaryReadTransfer& transfer, kintra::memory::Allocator& allocator)
            : m_Transfer(transfer), m_Allocator(allocator) {}

        kintra::memory::Allocator& GetAllocator() { return m_Allocator; }
        // Joins the visitor's own flag with the stream's overrun state, so Value needs no status
        // of its own: after a short read the next call sees the failure and does nothing.
        bool Failed() const { return m_Failed || m_Transfer.GetCachedReader().IsOutOfBounds(); }
        void Fail() { m_Failed = true; }

        void Version(int) {}
        void Align()
        {
            if (!Failed())
                m_Transfer.Align();
        }

        template<class T>
        void Value(T& value, const char*, uint32_t = 0)
        {
            if (!Failed())
                m_Transfer.TransferBasicData(value);
        }

        template<class F>
        void Record(const char*, const char*, F&& body, uint32_t = 0)
        {
            if (!Failed())
                body();
        }

        template<class T, class F>
        void Pointer(kintra::OffsetPtr<T>& pointer, const char*, const char*, F&& body, void (*initialize)(T&) = nullptr)
        {
            if (Failed())
                return;
            // An existing record is read over in place; only a null pointer costs an allocation.
            if (pointer.IsNull())
            {
                T* record = NewRecord<T>(m_Allocator, initialize);
                if (record == nullptr)
                {
                    Fail();
                    return;
                }
                // Linked before its body runs, so nested records hang off the tree even when
                // reading stops halfway.
                pointer = record;
            }
            body(*pointer);
        }

        // minimumSize: the fewest file bytes one element takes.
        template<class T, class F>
        void Array(uint32_t& count, kintra::OffsetPtr<T>& pointer, const char*, size_t minimumSize, F&& body,
            size_t alignment = 4)
        {
            if (Failed())
                return;
            // With a minimumSize of 16 and 64 bytes left, no count above 4 can be genuine, which
            // keeps the allocation below in proportion to the file.
            const size_t stored = m_Transfer.ReadCount(minimumSize);
            if (Failed())
                return;
            T* elements = kintra::AllocateArray<T>(m_Allocator, uint32_t(stored), alignment);
            if (stored != 0 && elements == nullptr)
            {
                Fail();
                return;
            }
            // All elements get defaults before the first is read, so a failure in the second of
            // five leaves the later ones with defined values.
            for (size_t i = 0; i < stored; ++i)
                InitElement(elements[i]);
            // Count and pointer change together and only after the allocation succeeded, so a
            // failed one leaves the old pair matching.
            count = uint32_t(stored);
            pointer = elements;
            for (size_t i = 0; i < stored && !Failed(); ++i)
                body(elements[i]);
        }

        // Keeps at most the capacity; the excess is read past.
        template<class T>
        void Fixed(T* storage, uint32_t capacity, const char*)
        {
            if (Failed())
                return;
            // With capacity 3, a stored count of 5 fills three slots and reads two values into a
            // throwaway, which keeps the stream in step for the next field. A stored count of 2
            // leaves the third slot as it was.
            const size_t stored = m_Transfer.ReadCount(sizeof(T));
            for (size_t i = 0; i < stored && !Failed(); ++i)
            {
                T skipped{};
                m_Transfer.TransferBasicData(i < capacity ? storage[i] : skipped);
            }
        }

    private:
        BinaryReadTransfer& m_Transfer;
        kintra::memory::Allocator& m_Allocator;
        bool m_Failed = false;
    };

    class Writer
    {
    public:
        static constexpr bool kReading = false;
        static constexpr bool kDescribing = false;

        Writer(BinaryWriteTransfer& transfer, kintra::memory::Allocator& allocator)
            : m_Transfer(transfer), m_Allocator(allocator) {}

        kintra::memory::Allocator& GetAllocator() { return m_Allocator; }
        // Raised only through Fail(); the write calls in this class do not set it.
        bool Failed() const { return m_Failed; }
        void Fail() { m_Failed = true; }

        void Version(int) {}
        void Align() { m_Transfer.Align(); }

        template<class T>
        void Value(T& value, const char*, uint32_t = 0) { m_Transfer.TransferBasicData(value); }

        template<class F>
        void Record(const char*, const char*, F&& body, uint32_t = 0) { body(); }

        // A null pointer gets its default record first; without memory a default record on the
        // stack is written instead.
        template<class T, class F>
        void Pointer(kintra::OffsetPtr<T>& pointer, const char*, const char*, F&& body, void (*initialize)(T&) = nullptr)
        {
            if (pointer.IsNull())
            {
                T* record = NewRecord<T>(m_Allocator, initialize);
                if (record == nullptr)
                {
                    T local{};
                    if (initialize != nullptr)
                        initialize(local);
                    // The pointer stays null in this case, but the bytes are laid out as for a
                    // linked record.
                    body(local);
                    return;
                }
                // The record stays linked after the save, so writing can add records to the tree.
                pointer = record;
            }
            body(*pointer);
        }

        template<class T, class F>
        void Array(uint32_t& count, kintra::OffsetPtr<T>& pointer, const char*, size_t, F&& body, size_t = 4)
        {
            // A null pointer is written as an empty array whatever count says, so the stored count
            // matches the elements that follow it.
            int32_t stored = pointer.IsNull() ? 0 : int32_t(count);
            m_Transfer.TransferBasicData(stored);
            for (int32_t i = 0; i < stored; ++i)
                body(pointer[size_t(i)]);
        }

        template<class T>
        void Fixed(T* storage, uint32_t capacity, const char*)
        {
            int32_t stored = int32_t(capacity);
            m_Transfer.TransferBasicData(stored);
            for (uint32_t i = 0; i < capacity; ++i)
                m_Transfer.TransferBasicData(storage[i]);
        }

    private:
        BinaryWriteTransfer& m_Transfer;
        kintra::memory::Allocator& m_Allocator;
        bool m_Failed = false;
    };

    // Walks a routine for its shape only. It has no GetAllocator(), so a routine that needs the
    // allocator must put that call behind an if constexpr on kReading or kDescribing.
    class Describer
    {
    public:
        static constexpr bool kReading = false;
        static constexpr bool kDescribing = true;

        explicit Describer(TypeTreeTransfer& transfer) : m_Transfer(transfer) {}

        bool Failed() const { return false; }
        void Fail() {}

        void Version(int version) { TypeTreeSetVersion(m_Transfer, version); }
        void Align() { TypeTreeAlign(m_Transfer); }

        template<class T>
        void Value(T& value, const char* name, uint32_t metaFlags = 0) { m_Transfer.Transfer(value, name, metaFlags); }

        template<class F>
        void Record(const char* name, const char* typeName, F&& body, uint32_t metaFlags = 0)
        {
            TypeTreeBeginField(m_Transfer, name, typeName, nullptr, metaFlags);
            body();
            TypeTreeEndField(m_Transfer);
        }

        template<class T, class F>
        void Pointer(kintra::OffsetPtr<T>&, const char* name, const char* typeName, F&& body,
            void (*initialize)(T&) = nullptr)
        {
            // The caller's pointer is ignored and may be null. The body runs on a local record,
            // whose nested pointers are replaced by locals in turn.
            T local{};
            if (initialize != nullptr)
                initialize(local);
            TypeTreeBeginField(m_Transfer, name, "OffsetPtr", nullptr, 0);
            TypeTreeBeginField(m_Transfer, "data", typeName, nullptr, 0);
            body(local);
            TypeTreeEndField(m_Transfer);
            TypeTreeEndField(m_Transfer);
        }

        template<class T, class F>
        void Array(uint32_t&, kintra::OffsetPtr<T>&, const char* name, size_t, F&& body, size_t = 4)
        {
            DescribeArray<T>(name, "vector", body);
        }

        template<class T>
        void Fixed(T*, uint32_t, const char* name)
        {
            DescribeArray<T>(name, "staticvector", [&](T& element) { Value(element, "data"); });
        }

    private:
        template<class T, class F>
        void DescribeArray(const char* name, const char* typeName, F&& body)
        {
            int32_t size = 0;
            // One default element stands for the whole array, so the body runs once whatever the
            // array holds.
            T element;
            InitElement(element);
            TypeTreeBeginField(m_Transfer, name, typeName, nullptr, 0);
            TypeTreeBeginArray(m_Transfer, "Array", "Array", &size, 0);
            body(element);
            TypeTreeEndArray(m_Transfer);
            TypeTreeEndField(m_Transfer);
        }

        TypeTreeTransfer& m_Transfer;
    };

    // The shared records.
    template<class V>
    void VisitFloat4(V& v, kintra::float4& value)
    {
        v.Value(value.x, "x");
        v.Value(value.y, "y");
        v.Value(value.z, "z");
        v.Value(value.w, "w");
    }

    template<class V>
    void VisitXform(V& v, kintra::xform& value)
    {
        v.Record("t", "float4", [&] { VisitFloat4(v, value.t); });
        v.Record("q", "float4", [&] { VisitFloat4(v, value.q); });
        v.Record("s", "float4", [&] { VisitFloat4(v, value.s); });
    }

    // An array of scalars, each element "data" of the scalar's type.
    template<class V, class T>
    void ScalarArray(V& v, uint32_t& count, kintra::OffsetPtr<T>& pointer, const char* name)
    {
        // No Align() follows the elements, so after an array of bytes a routine that needs the
        // next field aligned must call Align() itself.
        v.Array(count, pointer, name, sizeof(T), [&](T& element) { v.Value(element, "data"); }, alignof(T));
    }
}

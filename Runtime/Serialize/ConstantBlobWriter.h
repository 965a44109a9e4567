#pragma once
// Writes read-only data into one relocatable blob: pointers become offsets relative to their own
// position, and everything pointed to is laid out depth first after the structure that points to it.
//
// A data type transfers its fields with Transfer (basic values and nested structures) and its pointers
// with TransferOffsetPtr. Its size and alignment in the blob default to sizeof and alignof; a type whose
// size differs on the target (it holds offset pointers) declares
//     static size_t GetBlobSize(const ConstantBlobWriter& writer);
// and one that needs a larger alignment declares static constexpr size_t kBlobAlignment.

#include <cstring>
#include <deque>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Serialize/Transfer/TransferBase.h"

class ConstantBlobWriter : public TransferBase
{
public:
    struct AllocationRecord
    {
        uint32_t start;
        uint32_t cursor;
        const void* source;
        uint32_t size;
    };

    // Filled by WriteOffsetPointer for ReduceCopy; all kNullPointerInfo for a null pointer.
    struct OffsetPtrInfo
    {
        uint32_t pointerPosition;
        uint32_t dataPosition;
        uint32_t blobSizeBefore;
    };
    enum : uint32_t { kNullPointerInfo = 0xfffff };

    ConstantBlobWriter(dynamic_array<uint8_t>& output, uint32_t flags, int target);

    void SetReduceCopy(bool reduce) { m_ReduceCopy = reduce; }
    bool HasWideOffsets() const { return m_WideOffsets; }
    bool HasExtraPointerWord() const { return m_Target == kNoBuildTarget; }
    // Bytes an offset pointer takes on the target.
    size_t GetOffsetPointerSize() const { return (m_WideOffsets ? 8 : 4) + (HasExtraPointerWord() ? 4 : 0); }

    void Allocate(size_t size, const void* source, size_t alignment);
    void PopAllocation() { m_Allocations.pop_back(); }
    void WriteOffsetPointer(bool hasData, OffsetPtrInfo* info, size_t alignment);
    void ReduceCopy(const OffsetPtrInfo& info, size_t step);
    void PutOffset(size_t position, uint32_t low, uint32_t high);
    void BeginField(const void*, const char*) {}

    template<class T>
    void Transfer(T& data, const char* name, uint32_t = 0)
    {
        const bool began = m_AllocationPending;
        if (began)
            Allocate(BlobSizeOf<T>(), &data, BlobAlignmentOf<T>());
        AlignCursor(BlobAlignmentOf<T>());
        BeginField(&data, name);
        if constexpr (SerializeTraits<T>::IsBasicType())
            TransferBasicData(data);
        else
        {
            const uint32_t start = m_Allocations.back().cursor;
            SerializeTraits<T>::Transfer(data, *this);
            AllocationRecord& top = m_Allocations.back();
            top.cursor = std::max<uint32_t>(top.cursor, start + uint32_t(BlobSizeOf<T>()));
        }
        if (began)
            PopAllocation();
    }

    template<class T>
    void TransferBasicData(T& data)
    {
        T value = data;
        if (m_Swap)
            value = SwapBytes(value);
        Store(&value, sizeof(T));
    }

    // A pointer to count elements (null or 0 for none), stored as an offset; the elements follow depth first.
    // step is the granularity at which ReduceCopy looks for identical data.
    template<class T>
    void TransferOffsetPtr(T* data, size_t count, const char* name, size_t step = 4)
    {
        AlignCursor(4);
        BeginField(data, name);
        OffsetPtrInfo info;
        const bool hasData = data != nullptr && count != 0;
        WriteOffsetPointer(hasData, &info, BlobAlignmentOf<T>());
        if (!hasData)
            return;
        Allocate(BlobSizeOf<T>() * count, data, BlobAlignmentOf<T>());
        for (size_t i = 0; i < count; ++i)
            Transfer(data[i], "data");
        PopAllocation();
        ReduceCopy(info, step);
    }

    void Align() {}

    template<class T>
    size_t BlobSizeOf() const
    {
        if constexpr (requires { T::GetBlobSize(*this); })
            return T::GetBlobSize(*this);
        else
            return sizeof(T);
    }

    template<class T>
    static constexpr size_t BlobAlignmentOf()
    {
        if constexpr (requires { T::kBlobAlignment; })
            return T::kBlobAlignment;
        else
            return alignof(T);
    }

private:
    template<class T>
    static T SwapBytes(T value)
    {
        uint8_t bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        for (size_t i = 0; i < sizeof(T) / 2; ++i)
            std::swap(bytes[i], bytes[sizeof(T) - 1 - i]);
        std::memcpy(&value, bytes, sizeof(T));
        return value;
    }

    void AlignCursor(size_t alignment);
    void Store(const void* value, size_t size);
    void StoreAt(size_t position, const void* value, size_t size);

    dynamic_array<uint8_t>* m_Output;
    int m_Target;
    bool m_AllocationPending = true;
    bool m_ReduceCopy = false;
    bool m_WideOffsets;
    bool m_Swap;
    std::deque<AllocationRecord> m_Allocations;
};

/*
 * Keeps typed animation values as separate arrays per storage class, described by a constant whose
 * entries pair a type with a slot in the matching array. The constant comes first: value arrays
 * and masks are sized by counting its entries per class, and the mapped copies go through it to
 * find slots. The plain and masked copies, and the mask operations, work directly on slot numbers
 * and so assume that both sides were laid out alike. Where two sizes differ, these operations stop
 * at the smaller one. Memory comes from the allocator passed in, and the same allocator must be
 * given to the matching destroy function.
 */
#include "Runtime/Animation/kintra/ValueArray.h"

#include <cstring>

namespace kintra
{
    namespace
    {
        // Indexes the per-class counters, so the values must stay consecutive from zero with the
        // count last. Types without storage get a class of their own, which lets counting code use
        // the result of StorageOf as an index without a check.
        enum StorageClass
        {
            kNoStorage,
            kBoolStorage,
            kIntStorage,
            kFloatStorage,
            kPositionStorage,
            kQuaternionStorage,
            kScaleStorage,
            kStorageClassCount
        };

        // Bools and triggers share one class, so they also share one run of slot numbers and one
        // array. An unknown type maps to kNoStorage, which the callers treat as having no slot.
        StorageClass StorageOf(uint32_t type)
        {
            switch (type)
            {
                case kFloatType: return kFloatStorage;
                case kIntType: return kIntStorage;
                case kBoolType:
                case kTriggerType: return kBoolStorage;
                case kPositionType: return kPositionStorage;
                case kQuaternionType: return kQuaternionStorage;
                case kScaleType: return kScaleStorage;
                default: return kNoStorage;
            }
        }

        // One counter per storage class, starting at zero. The kNoStorage counter also collects
        // entries, but no array is allocated from it.
        struct StorageCounts
        {
            uint32_t count[kStorageClassCount] = {};
        };

        // No constant counts as no entries.
        StorageCounts CountStorage(const ValueArrayConstant* constant)
        {
            StorageCounts counts;
            if (constant == nullptr)
                return counts;
            const ValueConstant* entries = constant->m_ValueArray.Get();
            // Counts entries and does not look at m_Index. The arrays sized from this are large
            // enough only if each entry's m_Index is below the number of entries of its class, as
            // it is when the indexes are handed out consecutively per class.
            for (uint32_t i = 0; i < constant->m_Count; ++i)
                ++counts.count[StorageOf(entries[i].m_Type)];
            return counts;
        }

        uint32_t Smaller(uint32_t a, uint32_t b) { return a < b ? a : b; }

        // Copies a prefix: with 5 source and 3 destination elements the first 3 are copied, and
        // with 3 and 5 the last 2 destination elements keep their values. The two arrays must not
        // overlap, because memcpy does not allow it.
        template<typename T>
        void CopyFirst(const OffsetPtr<T>& from, uint32_t fromCount, const OffsetPtr<T>& to, uint32_t toCount)
        {
            const uint32_t n = Smaller(fromCount, toCount);
            // A part with no elements may have a null pointer, which must not reach memcpy even
            // with a size of zero.
            if (n != 0)
                std::memcpy(to.Get(), from.Get(), sizeof(T) * n);
        }

        // Slots below the smaller count of destination and mask whose mask element is 1.
        template<typename T>
        void CopySelected(const OffsetPtr<T>& from, const OffsetPtr<T>& to, uint32_t toCount,
            const OffsetPtr<uint8_t>& mask, uint32_t maskCount)
        {
            // The source's size is not part of the limit, so the source must have at least this
            // many slots wherever the mask selects. With a mask of 1, 0, 1 and a destination of
            // two slots, slot 0 is copied, slot 1 keeps its value and the third flag is never
            // read.
            const uint32_t n = Smaller(toCount, maskCount);
            const T* source = from.Get();
            T* destination = to.Get();
            const uint8_t* selected = mask.Get();
            for (uint32_t i = 0; i < n; ++i)
                if (selected[i] != 0)
                    destination[i] = source[i];
        }

        // One slot of the entry's storage class.
        void CopyValue(const ValueArray* source, uint32_t sourceIndex, ValueArray* destination, uint32_t destinationIndex,
            StorageClass storage)
        {
            // Indexes are used without a range check, so they must come from constants that match
            // the two arrays. An entry without storage falls to the default case and copies
            // nothing.
            switch (storage)
            {
                case kBoolStorage: destination->m_BoolValues[destinationIndex] = source->m_BoolValues[sourceIndex]; break;
                case kIntStorage: destination->m_IntValues[destinationIndex] = source->m_IntValues[sourceIndex]; break;
                case kFloatStorage: destination->m_FloatValues[destinationIndex] = source->m_FloatValues[sourceIndex]; break;
                case kPositionStorage:
                    destination->m_PositionValues[destinationIndex] = source->m_PositionValues[sourceIndex];
                    break;
                case kQuaternionStorage:
                    destination->m_QuaternionValues[destinationIndex] = source->m_QuaternionValues[sourceIndex];
                    break;
                case kScaleStorage: destination->m_ScaleValues[destinationIndex] = source->m_ScaleValues[sourceIndex]; break;
                default: break;
            }
        }

        // Copies one value between entries that may sit in different slots of their arrays. The
        // types must be equal, not just the storage class: a bool paired with a trigger is left
        // alone although both live in the bool array.
        void CopyPair(const ValueConstant& from, const ValueArray* source, const ValueConstant& to,
            ValueArray* destination)
        {
            if (from.m_Type != to.m_Type)
                return;
            CopyValue(source, from.m_Index, destination, to.m_Index, StorageOf(from.m_Type));
        }

        // The five mask parts other than bools, as (count, elements) pairs.
        template<typename Mask, typename Function>
        void ForEachMaskPart(Mask* mask, Function function)
        {
            function(mask->m_IntCount, mask->m_IntValues);
            function(mask->m_FloatCount, mask->m_FloatValues);
            function(mask->m_PositionCount, mask->m_PositionValues);
            function(mask->m_QuaternionCount, mask->m_QuaternionValues);
            function(mask->m_ScaleCount, mask->m_ScaleValues);
        }

        // Both counts are handed over because the two masks may come from different constants. The
        // destination's count and elements come first, then the source's.
        template<typename Function>
        void ForEachMaskPartPair(ValueArrayMask* destination, const ValueArrayMask* source, Function function)
        {
            function(destination->m_IntCount, destination->m_IntValues, source->m_IntCount, source->m_IntValues);
            function(destination->m_FloatCount, destination->m_FloatValues, source->m_FloatCount, source->m_FloatValues);
            function(destination->m_PositionCount, destination->m_PositionValues, source->m_PositionCount,
                source->m_PositionValues);
            function(destination->m_QuaternionCount, destination->m_QuaternionValues, source->m_QuaternionCount,
                source->m_QuaternionValues);
            function(destination->m_ScaleCount, destination->m_ScaleValues, source->m_ScaleCount, source->m_ScaleValues);
        }

        // Allocates one part and fills it with the initial value. An empty part succeeds without
        // touching the fields. The fields are written only after the allocation worked, so a
        // record whose creation fails midway can go straight to DestroyParts.
        template<typename T>
        bool AllocatePart(memory::Allocator& allocator, uint32_t count, size_t alignment, const T& initial,
            uint32_t& countField, OffsetPtr<T>& elementsField)
        {
            if (count == 0)
                return true;
            T* elements = AllocateArray<T>(allocator, count, alignment);
            if (elements == nullptr)
                return false;
            for (uint32_t i = 0; i < count; ++i)
                elements[i] = initial;
            countField = count;
            elementsField = elements;
            return true;
        }

        // Works for value arrays and masks alike, since both name their parts the same way. It
        // also serves records that are only partly filled. The record goes last because the part
        // pointers are read from it.
        template<typename Record>
        void DestroyParts(Record* record, memory::Allocator& allocator)
        {
            // Null offsets free nothing: the allocators ignore null.
            allocator.Deallocate(record->m_BoolValues.Get());
            allocator.Deallocate(record->m_IntValues.Get());
            allocator.Deallocate(record->m_FloatValues.Get());
            allocator.Deallocate(record->m_PositionValues.Get());
            allocator.Deallocate(record->m_QuaternionValues.Get());
            allocator.Deallocate(record->m_ScaleValues.Get());
            allocator.Deallocate(record);
        }
    }

    // The one place where entry arrays are allocated; callers must be ready for null.
    ValueConstant* CreateValueConstantArray(memory::Allocator& allocator, uint32_t n, size_t alignment)
    {
        return AllocateArray<ValueConstant>(allocator, n, alignment);
    }

    // Gives the n entries one common type, so the entry number is also the slot number within that
    // type's array. On failed allocation the constant ends up with a count of 0, which is how the
    // caller can tell. Ids are not set here.
    void InitValueArrayConstant(ValueArrayConstant* constant, uint32_t type, uint32_t n, memory::Allocator& allocator)
    {
        ValueConstant* entries = CreateValueConstantArray(allocator, n, 4);
        constant->m_Count = entries != nullptr ? n : 0;
        constant->m_ValueArray = entries;
        for (uint32_t i = 0; i < constant->m_Count; ++i)
        {
            entries[i].m_Type = type;
            entries[i].m_Index = i;
        }
    }

    ValueArrayConstant* CreateValueArrayConstant(uint32_t type, uint32_t n, memory::Allocator& allocator)
    {
        ValueArrayConstant* constant = AllocateRecord<ValueArrayConstant>(allocator, 4);
        if (constant == nullptr)
            return nullptr;
        InitValueArrayConstant(constant, type, n, allocator);
        // A count that differs from n means the entries could not be allocated, so only the record
        // is left to free. A request for zero entries passes this test, since the count is 0
        // either way.
        if (constant->m_Count != n)
        {
            allocator.Deallocate(constant);
            return nullptr;
        }
        return constant;
    }

    // Builds the description for a mix of types, numbering the slots of each storage class
    // separately in entry order. Ids are left for the caller to set.
    ValueArrayConstant* CreateValueArrayConstantFromTypes(const uint32_t* types, uint32_t n, memory::Allocator& allocator)
    {
        ValueArrayConstant* constant = AllocateRecord<ValueArrayConstant>(allocator, 4);
        if (constant == nullptr)
            return nullptr;
        ValueConstant* entries = CreateValueConstantArray(allocator, n, 4);
        // A null array is a failure only if entries were asked for; zero entries make a valid
        // empty constant.
        if (n != 0 && entries == nullptr)
        {
            allocator.Deallocate(constant);
            return nullptr;
        }
        constant->m_Count = n;
        constant->m_ValueArray = entries;
        // Types float, bool, float, trigger get the indexes 0, 0, 1, 1: the floats count on their
        // own, and the trigger continues the numbering of the bool because they share storage.
        uint32_t counters[kStorageClassCount] = {};
        for (uint32_t j = 0; j < n; ++j)
        {
            entries[j].m_Type = types[j];
            const StorageClass storage = StorageOf(types[j]);
            // An entry without storage takes no number, so it leaves no gap in the numbering of
            // the others.
            if (storage != kNoStorage)
                entries[j].m_Index = counters[storage]++;
        }
        return constant;
    }

    // Copies the first n entries, so the source must have at least n. Ids, types and slot indexes
    // are kept. A shorter clone of a constant numbered in entry order still has gapless indexes,
    // because the dropped entries held the highest slots of their class.
    ValueArrayConstant* CloneValueArrayConstant(const ValueArrayConstant* source, uint32_t n, memory::Allocator& allocator)
    {
        ValueArrayConstant* constant = AllocateRecord<ValueArrayConstant>(allocator, 4);
        if (constant == nullptr)
            return nullptr;
        ValueConstant* entries = CreateValueConstantArray(allocator, n, 4);
        if (n != 0 && entries == nullptr)
        {
            allocator.Deallocate(constant);
            return nullptr;
        }
        // With n of 0 the source is not read at all.
        if (n != 0)
            std::memcpy(entries, source->m_ValueArray.Get(), sizeof(ValueConstant) * n);
        constant->m_Count = n;
        constant->m_ValueArray = entries;
        return constant;
    }

    // Frees the entries before the record that points to them, and accepts null.
    void DestroyValueArrayConstant(ValueArrayConstant* constant, memory::Allocator& allocator)
    {
        if (constant == nullptr)
            return;
        allocator.Deallocate(constant->m_ValueArray.Get());
        allocator.Deallocate(constant);
    }

    // Linear search that returns the first match if an id occurs twice. The result is the position
    // of the entry in the constant, not a slot in a value array; for that, read the entry's
    // m_Index.
    int32_t FindValueIndex(const ValueArrayConstant* constant, uint32_t id)
    {
        if (constant == nullptr)
            return -1;
        const ValueConstant* entries = constant->m_ValueArray.Get();
        for (uint32_t i = 0; i < constant->m_Count; ++i)
            if (entries[i].m_ID == id)
                return int32_t(i);
        return -1;
    }

    // Sizes each part by the constant's entries and gives the values neutral starts: zero for
    // bools, ints, floats and positions, identity for rotations and one for scales. A null
    // constant gives a value array without parts. Returns null if any allocation fails.
    ValueArray* CreateValueArray(const ValueArrayConstant* constant, memory::Allocator& allocator)
    {
        ValueArray* values = AllocateRecord<ValueArray>(allocator, 4);
        if (values == nullptr)
            return nullptr;
        const StorageCounts counts = CountStorage(constant);
        // The chain stops at the first part that cannot be allocated, and the parts made before it
        // are freed below. The element type is spelled out because a literal such as 0 is an int
        // and would conflict with the type deduced from the field.
        const bool complete =
            AllocatePart<uint8_t>(allocator, counts.count[kBoolStorage], 1, 0, values->m_BoolCount, values->m_BoolValues)
            && AllocatePart<int32_t>(allocator, counts.count[kIntStorage], 4, 0, values->m_IntCount, values->m_IntValues)
            && AllocatePart<float>(allocator, counts.count[kFloatStorage], 4, 0.0f, values->m_FloatCount,
                values->m_FloatValues)
            && AllocatePart<float4>(allocator, counts.count[kPositionStorage], 16, float4(0.0f), values->m_PositionCount,
                values->m_PositionValues)
            && AllocatePart<float4>(allocator, counts.count[kQuaternionStorage], 16, quatIdentity(),
                values->m_QuaternionCount, values->m_QuaternionValues)
            && AllocatePart<float4>(allocator, counts.count[kScaleStorage], 16, float4(1.0f), values->m_ScaleCount,
                values->m_ScaleValues);
        if (!complete)
        {
            DestroyParts(values, allocator);
            return nullptr;
        }
        return values;
    }

    void DestroyValueArray(ValueArray* values, memory::Allocator& allocator)
    {
        if (values != nullptr)
            DestroyParts(values, allocator);
    }

    // Makes one byte flag per slot, whatever the size of the value it stands for, with nothing
    // selected at first. Bools get no flags here, in line with the mask operations further down,
    // which pass over them too.
    ValueArrayMask* CreateValueArrayMask(const ValueArrayConstant* constant, memory::Allocator& allocator)
    {
        ValueArrayMask* mask = AllocateRecord<ValueArrayMask>(allocator, 4);
        if (mask == nullptr)
            return nullptr;
        const StorageCounts counts = CountStorage(constant);
        // A named byte instead of a literal, so that the element type is deduced the same from the
        // initial value and from the field.
        const uint8_t zero = 0;
        const bool complete =
            AllocatePart(allocator, counts.count[kIntStorage], 1, zero, mask->m_IntCount, mask->m_IntValues)
            && AllocatePart(allocator, counts.count[kFloatStorage], 1, zero, mask->m_FloatCount, mask->m_FloatValues)
            && AllocatePart(allocator, counts.count[kPositionStorage], 1, zero, mask->m_PositionCount,
                mask->m_PositionValues)
            && AllocatePart(allocator, counts.count[kQuaternionStorage], 1, zero, mask->m_QuaternionCount,
                mask->m_QuaternionValues)
            && AllocatePart(allocator, counts.count[kScaleStorage], 1, zero, mask->m_ScaleCount, mask->m_ScaleValues);
        if (!complete)
        {
            DestroyParts(mask, allocator);
            return nullptr;
        }
        ValueArrayMaskFill(mask, 0);
        return mask;
    }

    void DestroyValueArrayMask(ValueArrayMask* mask, memory::Allocator& allocator)
    {
        if (mask != nullptr)
            DestroyParts(mask, allocator);
    }

    // Matches values by slot number within each class, without looking at ids or types. It
    // therefore suits arrays made from the same constant or from ones that begin alike; for other
    // layouts use the mapped copies. Destination slots past the source's count keep their values.
    void ValueArrayCopy(const ValueArray* source, ValueArray* destination)
    {
        CopyFirst(source->m_BoolValues, source->m_BoolCount, destination->m_BoolValues, destination->m_BoolCount);
        CopyFirst(source->m_IntValues, source->m_IntCount, destination->m_IntValues, destination->m_IntCount);
        CopyFirst(source->m_FloatValues, source->m_FloatCount, destination->m_FloatValues, destination->m_FloatCount);
        CopyFirst(source->m_PositionValues, source->m_PositionCount, destination->m_PositionValues,
            destination->m_PositionCount);
        CopyFirst(source->m_QuaternionValues, source->m_QuaternionCount, destination->m_QuaternionValues,
            destination->m_QuaternionCount);
        CopyFirst(source->m_ScaleValues, source->m_ScaleCount, destination->m_ScaleValues, destination->m_ScaleCount);
    }

    // Overwrites only the selected slots, so several sources can be layered into one destination
    // with different masks. Source and destination must share a slot layout, and the mask must
    // follow it too.
    void ValueArrayCopyMasked(const ValueArray* source, ValueArray* destination, const ValueArrayMask* mask)
    {
        CopySelected(source->m_PositionValues, destination->m_PositionValues, destination->m_PositionCount,
            mask->m_PositionValues, mask->m_PositionCount);
        CopySelected(source->m_QuaternionValues, destination->m_QuaternionValues, destination->m_QuaternionCount,
            mask->m_QuaternionValues, mask->m_QuaternionCount);
        CopySelected(source->m_ScaleValues, destination->m_ScaleValues, destination->m_ScaleCount, mask->m_ScaleValues,
            mask->m_ScaleCount);
        CopySelected(source->m_FloatValues, destination->m_FloatValues, destination->m_FloatCount, mask->m_FloatValues,
            mask->m_FloatCount);
        CopySelected(source->m_IntValues, destination->m_IntValues, destination->m_IntCount, mask->m_IntValues,
            mask->m_IntCount);
        CopySelected(source->m_BoolValues, destination->m_BoolValues, destination->m_BoolCount, mask->m_BoolValues,
            mask->m_BoolCount);
    }

    // The map has one element per destination entry, naming the source entry to read, or -1 to
    // keep the destination's value. With a map of 2, -1 the first destination entry takes the
    // third source entry and the second stays as it was. Elements other than -1 must be valid
    // source entry numbers, as they are not checked.
    void ValueArrayCopyToMapped(const ValueArrayConstant* sourceConstant, const ValueArray* source,
        const ValueArrayConstant* destinationConstant, ValueArray* destination, const int32_t* map)
    {
        const ValueConstant* from = sourceConstant->m_ValueArray.Get();
        const ValueConstant* to = destinationConstant->m_ValueArray.Get();
        for (uint32_t d = 0; d < destinationConstant->m_Count; ++d)
            if (map[d] != -1)
                CopyPair(from[map[d]], source, to[d], destination);
    }

    // The reverse direction: the map has one element per source entry, naming the destination
    // entry to write, or -1 to skip the source. Destination entries that no element names keep
    // their values. If two elements name the same destination, the later source entry wins.
    void ValueArrayCopyFromMapped(const ValueArrayConstant* sourceConstant, const ValueArray* source,
        const ValueArrayConstant* destinationConstant, ValueArray* destination, const int32_t* map)
    {
        const ValueConstant* from = sourceConstant->m_ValueArray.Get();
        const ValueConstant* to = destinationConstant->m_ValueArray.Get();
        for (uint32_t s = 0; s < sourceConstant->m_Count; ++s)
            if (map[s] != -1)
                CopyPair(from[s], source, to[map[s]], destination);
    }

    // Use 0 to select nothing or 1 to select everything except bools, whose flags are not touched.
    // Other values would upset ValueArrayMaskInvert, which flips just the lowest bit.
    void ValueArrayMaskFill(ValueArrayMask* mask, uint8_t value)
    {
        ForEachMaskPart(mask, [value](uint32_t count, OffsetPtr<uint8_t>& elements) {
            if (count != 0)
                std::memset(elements.Get(), value, count);
        });
    }

    // Flags past the source's count stay as they were; they are not cleared.
    void ValueArrayMaskCopy(ValueArrayMask* destination, const ValueArrayMask* source)
    {
        ForEachMaskPartPair(destination, source,
            [](uint32_t count, OffsetPtr<uint8_t>& to, uint32_t fromCount, const OffsetPtr<uint8_t>& from) {
                CopyFirst(from, fromCount, to, count);
            });
    }

    // Adds the source's selection to the destination's. A destination flag that is already set
    // becomes exactly 1; otherwise the source's byte is taken as it is. Flags past the smaller
    // count are unchanged.
    void ValueArrayMaskOr(ValueArrayMask* destination, const ValueArrayMask* source)
    {
        ForEachMaskPartPair(destination, source,
            [](uint32_t count, OffsetPtr<uint8_t>& to, uint32_t fromCount, const OffsetPtr<uint8_t>& from) {
                const uint32_t n = Smaller(count, fromCount);
                for (uint32_t i = 0; i < n; ++i)
                    to[i] = to[i] != 0 ? 1 : from[i];
            });
    }

    // Keeps a flag only where both masks have it set. Flags past the source's count are not
    // cleared, so with 4 destination flags and 2 source flags the last two survive whatever the
    // source holds.
    void ValueArrayMaskAnd(ValueArrayMask* destination, const ValueArrayMask* source)
    {
        ForEachMaskPartPair(destination, source,
            [](uint32_t count, OffsetPtr<uint8_t>& to, uint32_t fromCount, const OffsetPtr<uint8_t>& from) {
                const uint32_t n = Smaller(count, fromCount);
                for (uint32_t i = 0; i < n; ++i)
                    to[i] = to[i] != 0 ? from[i] : 0;
            });
    }

    // Swaps selected and unselected slots; calling it twice restores the mask.
    void ValueArrayMaskInvert(ValueArrayMask* mask)
    {
        ForEachMaskPart(mask, [](uint32_t count, OffsetPtr<uint8_t>& elements) {
            uint8_t* bytes = elements.Get();
            // Relies on flags being 0 or 1. A byte of 2 would become 3 and still count as
            // selected.
            for (uint32_t i = 0; i < count; ++i)
                bytes[i] ^= 1;
        });
    }
}

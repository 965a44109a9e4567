#pragma once
// Sets of named values (controller parameters, generic properties, transform values): a constant
// describes them (id, type, slot), a value array stores one set in six typed arrays, a mask selects
// slots of it. Blending of value arrays is in ValueArrayBlend.h.

#include <cstdint>

#include "Runtime/Animation/kintra/Memory.h"
#include "Runtime/Animation/kintra/OffsetPtr.h"
#include "Runtime/Animation/kintra/VectorMath.h"

namespace kintra
{
    enum ValueType : uint32_t
    {
        kFloatType = 1,
        kIntType = 3,
        kBoolType = 4,
        kPositionType = 6,
        kQuaternionType = 7,
        kScaleType = 8,
        // Shares the bool storage and numbering.
        kTriggerType = 9,
        // An entry whose type is not set yet.
        kLastType = 10,
    };

    struct ValueConstant
    {
        uint32_t m_ID = 0;
        uint32_t m_TypeID = 0;
        uint32_t m_Type = kLastType;
        uint32_t m_Index = 0;
    };

    struct ValueArrayConstant
    {
        uint32_t m_Count = 0;
        OffsetPtr<ValueConstant> m_ValueArray;
    };

    struct ValueArray
    {
        uint32_t m_BoolCount = 0;
        OffsetPtr<uint8_t> m_BoolValues;
        uint32_t m_IntCount = 0;
        OffsetPtr<int32_t> m_IntValues;
        uint32_t m_FloatCount = 0;
        OffsetPtr<float> m_FloatValues;
        uint32_t m_PositionCount = 0;
        OffsetPtr<float4> m_PositionValues;
        uint32_t m_QuaternionCount = 0;
        OffsetPtr<float4> m_QuaternionValues;
        uint32_t m_ScaleCount = 0;
        OffsetPtr<float4> m_ScaleValues;
    };

    // One byte (0 or 1) per slot of a value array built for the same constant.
    struct ValueArrayMask
    {
        uint32_t m_BoolCount = 0;
        OffsetPtr<uint8_t> m_BoolValues;
        uint32_t m_IntCount = 0;
        OffsetPtr<uint8_t> m_IntValues;
        uint32_t m_FloatCount = 0;
        OffsetPtr<uint8_t> m_FloatValues;
        uint32_t m_PositionCount = 0;
        OffsetPtr<uint8_t> m_PositionValues;
        uint32_t m_QuaternionCount = 0;
        OffsetPtr<uint8_t> m_QuaternionValues;
        uint32_t m_ScaleCount = 0;
        OffsetPtr<uint8_t> m_ScaleValues;
    };

    // n entries {0, 0, kLastType, 0}; null for n = 0.
    ValueConstant* CreateValueConstantArray(memory::Allocator& allocator, uint32_t n, size_t alignment);

    // The create operations answer null when the allocator has no memory, with nothing left allocated.
    void InitValueArrayConstant(ValueArrayConstant* constant, uint32_t type, uint32_t n, memory::Allocator& allocator);
    ValueArrayConstant* CreateValueArrayConstant(uint32_t type, uint32_t n, memory::Allocator& allocator);
    // One entry per code, slots numbered per storage class in entry order.
    ValueArrayConstant* CreateValueArrayConstantFromTypes(const uint32_t* types, uint32_t n,
        memory::Allocator& allocator);
    // The first n entries of source, copied; n is within the source's count.
    ValueArrayConstant* CloneValueArrayConstant(const ValueArrayConstant* source, uint32_t n,
        memory::Allocator& allocator);
    void DestroyValueArrayConstant(ValueArrayConstant* constant, memory::Allocator& allocator);
    // The first entry with the id, -1 when none or when constant is null.
    int32_t FindValueIndex(const ValueArrayConstant* constant, uint32_t id);

    // Bools, ints and floats 0, positions (0, 0, 0, 0), quaternions (0, 0, 0, 1), scales (1, 1, 1, 1).
    // A null constant gives an array (or mask) with no values.
    ValueArray* CreateValueArray(const ValueArrayConstant* constant, memory::Allocator& allocator);
    void DestroyValueArray(ValueArray* values, memory::Allocator& allocator);
    // Every element 0; no bool part.
    ValueArrayMask* CreateValueArrayMask(const ValueArrayConstant* constant, memory::Allocator& allocator);
    void DestroyValueArrayMask(ValueArrayMask* mask, memory::Allocator& allocator);

    // Per storage class the first min(source count, destination count) values.
    void ValueArrayCopy(const ValueArray* source, ValueArray* destination);
    // Each slot whose mask element is 1, bools included (a mask without a bool part copies none).
    void ValueArrayCopyMasked(const ValueArray* source, ValueArray* destination, const ValueArrayMask* mask);
    // map: per destination entry the source entry feeding it, or -1. Pairs of different types are skipped.
    void ValueArrayCopyToMapped(const ValueArrayConstant* sourceConstant, const ValueArray* source,
        const ValueArrayConstant* destinationConstant, ValueArray* destination, const int32_t* map);
    // map: per source entry the destination entry it feeds, or -1.
    void ValueArrayCopyFromMapped(const ValueArrayConstant* sourceConstant, const ValueArray* source,
        const ValueArrayConstant* destinationConstant, ValueArray* destination, const int32_t* map);

    // The mask operations touch the int, float, position, quaternion and scale parts, never bools.
    void ValueArrayMaskFill(ValueArrayMask* mask, uint8_t value);
    void ValueArrayMaskCopy(ValueArrayMask* destination, const ValueArrayMask* source);
    void ValueArrayMaskOr(ValueArrayMask* destination, const ValueArrayMask* source);
    void ValueArrayMaskAnd(ValueArrayMask* destination, const ValueArrayMask* source);
    void ValueArrayMaskInvert(ValueArrayMask* mask);
}

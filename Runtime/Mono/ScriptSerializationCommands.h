#pragma once
// The command functions of one transfer kind, as the builder stores them (internal to script serialization).

#include "Runtime/Mono/ScriptSerialization.h"

enum ScriptFieldFamily
{
    kFamilyByte,
    kFamilyInt,
    kFamilyFloat,
    kFamilyDouble,
    kFamilyString,
    kFamilyVector2,
    kFamilyVector3,
    kFamilyVector4,
    kFamilyRect,
    kFamilyQuaternion,
    kFamilyMatrix,
    kFamilyBounds,
    kFamilyColor,
    kFamilyColor32,
    kFamilyBitField,
    kFamilyCurve,
    kFamilyGradient,
    kFamilyRectOffset,
    kFamilyStyle,
    kFamilyReference,
    kFamilyCount
};

// Families that can hold object references: the only ones the references-only kind keeps.
inline bool FamilyHoldsReferences(int family)
{
    return family == kFamilyStyle || family == kFamilyReference;
}

struct SerializationCommandTable
{
    SerializationCommandFunction field[kFamilyCount];
    SerializationCommandFunction element[kFamilyCount];
    SerializationCommandFunction nestedClass;
    SerializationCommandFunction nestedClassArrayElement;
    SerializationCommandFunction array;
    SerializationCommandFunction callback;
};

// Null for a key that is none of the four.
const SerializationCommandTable* GetSerializationCommandTable(TransferKey key);

#pragma once
// Class callbacks run at fixed points of engine start and end, and the derivation matrix.

#include <cstdint>

// One above the highest class id.
constexpr int kLargestClassIDCount = 236;

typedef void (*ClassCallback)();

void RegisterClassCallbacks(int classID, ClassCallback registerClass, ClassCallback initialize,
    ClassCallback postInitialize, ClassCallback cleanup);
// Runs every register callback in class id order, then builds the derivation matrix.
void CallRegisterClassCallbacks();
void CallInitClassCallbacks();
void CallPostInitClassCallbacks();
// Runs every clean-up callback and frees the callback table.
void CallClassCleanupCallbacks();

// The class maps: created by the object model's runtime initialisation, destroyed by its clean-up.
void CreateClassMaps();
void DestroyClassMaps();

namespace ClassDerivationMatrix
{
    inline constexpr int kBitCount = kLargestClassIDCount * kLargestClassIDCount;
    extern uint32_t g_DerivedBits[(kBitCount + 31) / 32];
    extern uint32_t g_RegisteredBits[(kLargestClassIDCount + 31) / 32];
}

// True when derivedID is baseID or derives from it; one bit test.
inline bool IsDerivedFrom(int derivedID, int baseID)
{
    // Ids outside the matrix are never derived (unsigned compare covers negatives).
    if (static_cast<unsigned>(derivedID) >= unsigned(kLargestClassIDCount) ||
        static_cast<unsigned>(baseID) >= unsigned(kLargestClassIDCount))
        return false;
    const unsigned bit = unsigned(baseID) + unsigned(kLargestClassIDCount) * unsigned(derivedID);
    return (ClassDerivationMatrix::g_DerivedBits[bit >> 5] >> (bit & 31)) & 1u;
}

inline bool IsClassIDRegisteredInMatrix(int classID)
{
    if (static_cast<unsigned>(classID) >= unsigned(kLargestClassIDCount))
        return false;
    return (ClassDerivationMatrix::g_RegisteredBits[classID >> 5] >> (classID & 31)) & 1u;
}

#pragma once
// The 134 values a muscle clip animates, in the order of the clip's index array: the motion
// transform, the root, the four goals, the 52 body muscles and the 20 finger values of each hand;
// with their names and an index of the names' CRC-32s. All storage is static.

#include <cstdint>

namespace kintra
{
    inline constexpr int kMuscleClipValueCount = 134;
    inline constexpr int kMuscleClipValueNameCapacity = 128;

    // First value of each group.
    inline constexpr int kMuscleClipMotionFirst = 0;
    inline constexpr int kMuscleClipRootFirst = 7;
    inline constexpr int kMuscleClipGoalFirst = 14;
    inline constexpr int kMuscleClipMuscleFirst = 42;
    inline constexpr int kMuscleClipLeftHandFirst = 94;
    inline constexpr int kMuscleClipRightHandFirst = 114;

    struct MuscleClipValueHash
    {
        int32_t m_Value;
        uint32_t m_Hash;
    };

    // Fills the names and the index sorted by ascending hash; allocates nothing. Called once from the
    // Animator class initialisation, after the CRC-32 table; calling it again rebuilds the same.
    void InitializeMuscleClipValueNames();

    // The name of value 0 .. 133 (empty before the initialisation).
    const char* GetMuscleClipValueName(int value);
    // The 134 entries by ascending hash.
    const MuscleClipValueHash* GetMuscleClipValueHashIndex();
    // The value whose name has the CRC-32 hash, -1 when none.
    int32_t FindMuscleClipValue(uint32_t hash);
}

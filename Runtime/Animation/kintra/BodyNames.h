#pragma once
// One constant table of the humanoid names: fingers, phalanges, finger degrees of freedom, human
// bones and body muscles, in that order.

namespace kintra
{
    inline constexpr int kBodyNameFingerFirst = 0;
    inline constexpr int kBodyNamePhalangeFirst = 5;
    inline constexpr int kBodyNameFingerDoFFirst = 8;
    inline constexpr int kBodyNameBoneFirst = 12;
    inline constexpr int kBodyNameMuscleFirst = 36;
    inline constexpr int kBodyNameCount = 88;

    extern const char* const kBodyNames[kBodyNameCount];
}

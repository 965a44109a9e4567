#pragma once
// A humanoid hand: the skeleton nodes of its fifteen finger bones (five fingers of three phalanges)
// and its pose, four degrees of freedom per finger and the grab values.

#include <cstdint>

#include "Runtime/Animation/kintra/Skeleton.h"
#include "Runtime/Animation/kintra/VectorMath.h"

namespace kintra
{
namespace hand
{
    inline constexpr int kFingerCount = 5;
    inline constexpr int kPhalangeCount = 3;
    inline constexpr int kFingerDoFCount = 4;
    inline constexpr int kBoneCount = kFingerCount * kPhalangeCount;
    inline constexpr int kDoFCount = kFingerCount * kFingerDoFCount;

    enum Finger { kThumb = 0, kIndex, kMiddle, kRing, kLittle };
    enum Phalange { kProximal = 0, kIntermediate, kDistal };
    enum FingerDoF { kStretched1 = 0, kSpread, kStretched2, kStretched3 };

    struct Hand;
    struct HandPose;

    void HandInit(Hand* hand);
    void HandPoseInit(HandPose* pose);

    // Finger f, phalanx p at 3 f + p; -1: the bone is absent.
    struct Hand
    {
        int32_t m_HandBoneIndex[kBoneCount];

        Hand() { HandInit(this); }
    };

    struct HandPose
    {
        xform m_GrabX;
        // Finger f, degree of freedom k at 4 f + k.
        float m_DoFArray[kDoFCount];
        float m_Override;
        float m_CloseOpen;
        float m_InOut;
        float m_Grab;

        HandPose() { HandPoseInit(this); }
    };

    // The names; the caller keeps the index in range.
    const char* FingerName(int finger);
    const char* PhalangeName(int phalange);
    const char* FingerDoFName(int dof);

    // The 20 values only: the grab transform and grab values of the destination stay.
    void HandPoseCopyDoF(const HandPose* source, HandPose* destination);

    // The local rotation of every present finger bone from the finger's values.
    void HandPoseToSkeletonPose(const int32_t* handBoneIndex, const Skeleton* skeleton, const HandPose* pose,
        SkeletonPose* skeletonPose);
}
}

/*
 * Sets up hands and hand poses and turns finger values into skeleton rotations. Fingers and
 * phalanges are addressed by flat indices, and a bone index of -1, set by HandInit, makes
 * HandPoseToSkeletonPose pass over that bone.
 */
#include "Runtime/Animation/kintra/Hand.h"

#include "Runtime/Animation/kintra/BodyNames.h"
#include "Runtime/Animation/kintra/SkeletonDoF.h"

namespace kintra
{
namespace hand
{
    // The index is added to the first name of its group without a check; one out of range reads
    // another group's name or beyond the table.
    const char* FingerName(int finger) { return kBodyNames[kBodyNameFingerFirst + finger]; }
    const char* PhalangeName(int phalange) { return kBodyNames[kBodyNamePhalangeFirst + phalange]; }
    const char* FingerDoFName(int dof) { return kBodyNames[kBodyNameFingerDoFFirst + dof]; }

    void HandInit(Hand* hand)
    {
        for (int32_t& index : hand->m_HandBoneIndex)
            index = -1;
    }

    void HandPoseInit(HandPose* pose)
    {
        pose->m_GrabX = xformIdentity();
        for (float& value : pose->m_DoFArray)
            value = 0.0f;
        pose->m_Override = 0.0f;
        pose->m_CloseOpen = 0.0f;
        pose->m_InOut = 0.0f;
        pose->m_Grab = 0.0f;
    }

    void HandPoseCopyDoF(const HandPose* source, HandPose* destination)
    {
        for (int i = 0; i < kDoFCount; ++i)
            destination->m_DoFArray[i] = source->m_DoFArray[i];
    }

    void HandPoseToSkeletonPose(const int32_t* handBoneIndex, const Skeleton* skeleton, const HandPose* pose,
        SkeletonPose* skeletonPose)
    {
        for (int finger = 0; finger < kFingerCount; ++finger)
        {
            // Four values per finger: finger 2 starts at 8.
            const float* v = &pose->m_DoFArray[finger * kFingerDoFCount];
            // Only the first phalanx takes spread, in y; each takes its own stretch in z. Spread
            // sits second in the array, so the named indices matter.
            const float4 dof[kPhalangeCount] = {
                float4(0.0f, v[kSpread], v[kStretched1], 0.0f),
                float4(0.0f, 0.0f, v[kStretched2], 0.0f),
                float4(0.0f, 0.0f, v[kStretched3], 0.0f),
            };
            for (int phalange = 0; phalange < kPhalangeCount; ++phalange)
            {
                // Finger 2, phalanx 1 is entry 7.
                const int32_t node = handBoneIndex[finger * kPhalangeCount + phalange];
                if (node >= 0)
                    skeleton::SkeletonSetDoF(skeleton, skeletonPose, dof[phalange], node);
            }
        }
    }
}
}

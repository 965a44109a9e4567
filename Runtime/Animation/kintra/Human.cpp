/*
 * Holds the fixed tables of the humanoid and sets up, resets and copies its poses. The mask
 * functions and the copies share one bit layout: muscles, hands, goals and root each have their
 * own bits, and a part whose bit is clear becomes neutral in a masked copy. Finger values go
 * through the hand module, while the look-at and grab fields are left alone by every reset and
 * copy here.
 */
#include "Runtime/Animation/kintra/Human.h"

#include <cstddef>

#include "Runtime/Animation/kintra/BodyNames.h"

namespace kintra
{
namespace human
{
    // One row per bone in bone order, with -1 where a column has no muscle. Each muscle from 0 to
    // 51 occurs exactly once, which an edit has to preserve.
    const int32_t kBoneMuscleIndex[kBoneCount][3] = {
        {-1, -1, -1}, {20, 19, 18}, {28, 27, 26}, {22, -1, 21}, {30, -1, 29}, {-1, 24, 23}, {-1, 32, 31}, {2, 1, 0},
        {5, 4, 3}, {8, 7, 6}, {11, 10, 9}, {-1, 35, 34}, {-1, 44, 43}, {38, 37, 36}, {47, 46, 45}, {40, -1, 39},
        {49, -1, 48}, {-1, 42, 41}, {-1, 51, 50}, {-1, -1, 25}, {-1, -1, 33}, {-1, 13, 12}, {-1, 15, 14}, {-1, 17, 16},
    };

    // One row per goal: the end bone, then the limb from its upper bone down to that same end
    // bone.
    const int32_t kGoalBoneIndex[kGoalCount][4] = {
        {kLeftFoot, kLeftUpperLeg, kLeftLowerLeg, kLeftFoot},
        {kRightFoot, kRightUpperLeg, kRightLowerLeg, kRightFoot},
        {kLeftHand, kLeftUpperArm, kLeftLowerArm, kLeftHand},
        {kRightHand, kRightUpperArm, kRightLowerArm, kRightHand},
    };

    // Only the proportions matter, since the constructor divides by the sum; changing one entry
    // shifts the normalized mass of every bone.
    const float kDefaultBoneMass[kBoneCount] = {
        12.0f, 10.0f, 10.0f, 4.0f, 4.0f, 0.8f, 0.8f, 2.5f, 24.0f, 1.0f, 4.0f, 0.5f,
        0.5f, 2.0f, 2.0f, 1.5f, 1.5f, 0.5f, 0.5f, 0.2f, 0.2f, 0.0f, 0.0f, 0.0f,
    };

    namespace
    {
        // Unit quaternions in goal order. The feet share one rotation, the hands do not.
        const float4 kGoalAxesRotation[kGoalCount] = {
            float4(0.5f, -0.5f, 0.5f, 0.5f),
            float4(0.5f, -0.5f, 0.5f, 0.5f),
            float4(0.70710677f, 0.0f, 0.70710677f, 0.0f),
            float4(0.0f, 0.70710677f, 0.0f, 0.70710677f),
        };

        // With copy false the source is never read, which is why HumanPoseReset may pass null.
        void CopyFingers(hand::HandPose* destination, const hand::HandPose* source, bool copy)
        {
            for (int i = 0; i < hand::kDoFCount; ++i)
                destination->m_DoFArray[i] = copy ? source->m_DoFArray[i] : 0.0f;
        }
    }

    Human::Human()
        : m_RootX(xformIdentity()), m_HandlesCount(0), m_ColliderCount(0), m_Scale(1.0f), m_ArmTwist(0.5f),
          m_ForeArmTwist(0.5f), m_UpperLegTwist(0.5f), m_LegTwist(0.5f), m_ArmStretch(0.05f), m_LegStretch(0.05f),
          m_FeetSpacing(0.0f), m_HasLeftHand(false), m_HasRightHand(false)
    {
        // Summed in double and rounded once: 82.5, where a running float sum would drift to 82.4999924.
        double sum = 0.0;
        for (float mass : kDefaultBoneMass)
            sum += double(mass);
        const float total = float(sum);
        for (int i = 0; i < kBoneCount; ++i)
        {
            // -1 marks a bone without a skeleton node, and below a bone without a collider, until
            // real indices are filled in.
            m_HumanBoneIndex[i] = -1;
            // The masses become fractions that add up to 1 within rounding: 12 of 82.5 is about
            // 0.145.
            m_HumanBoneMass[i] = kDefaultBoneMass[i] / total;
            m_ColliderIndex[i] = -1;
        }
    }

    // The hand poses need no line here, as their own constructor clears them.
    HumanPose::HumanPose()
        : m_RootX(xformIdentity()), m_LookAtPosition(0.0f), m_LookAtWeight(0.0f)
    {
        for (float& value : m_DoFArray)
            value = 0.0f;
    }

    const char* HumanBoneName(int bone) { return kBodyNames[kBodyNameBoneFirst + bone]; }
    const char* HumanMuscleName(int muscle) { return kBodyNames[kBodyNameMuscleFirst + muscle]; }

    // Sets exactly the two words that HumanPoseMaskedCopy compares with to take its full copy.
    void HumanPoseMaskSetAll(HumanPoseMask* mask)
    {
        mask->word0 = kMaskFullWord0;
        mask->word1 = kMaskFullWord1;
    }

    bool HumanPoseMaskCoversLegs(const HumanPoseMask* mask)
    {
        // The loop relies on the right leg's muscles following directly after the left leg's; one
        // missing bit in either is enough for false.
        const int first = kMaskMuscleFirstBit + kLeftLegMuscleFirst;
        for (int bit = first; bit < first + 2 * kLegMuscleCount; ++bit)
            if (!HumanPoseMaskBit(mask, bit))
                return false;
        return true;
    }

    void GoalAxesRotation(float4& rotation, int goal) { rotation = kGoalAxesRotation[goal]; }

    // Finger values are zeroed, but the grab transform and grab values of the hands stay.
    void HumanPoseReset(HumanPose* pose)
    {
        pose->m_RootX = xformIdentity();
        for (HumanGoal& goal : pose->m_GoalArray)
            goal.m_X = xformIdentity();
        for (float& value : pose->m_DoFArray)
            value = 0.0f;
        CopyFingers(&pose->m_LeftHandPose, nullptr, false);
        CopyFingers(&pose->m_RightHandPose, nullptr, false);
    }

    // Finger values count as muscles and are copied either way; musclesOnly holds back just the
    // root and the goals.
    void HumanPoseCopy(HumanPose* destination, const HumanPose* source, bool musclesOnly)
    {
        if (!musclesOnly)
        {
            destination->m_RootX = source->m_RootX;
            for (int k = 0; k < kGoalCount; ++k)
                destination->m_GoalArray[k].m_X = source->m_GoalArray[k].m_X;
        }
        for (int i = 0; i < kMuscleCount; ++i)
            destination->m_DoFArray[i] = source->m_DoFArray[i];
        hand::HandPoseCopyDoF(&source->m_LeftHandPose, &destination->m_LeftHandPose);
        hand::HandPoseCopyDoF(&source->m_RightHandPose, &destination->m_RightHandPose);
    }

    void HumanPoseMaskedCopy(HumanPose* destination, const HumanPose* source, const HumanPoseMask* mask)
    {
        // A full mask gives the same result as the bit tests below without making them.
        if (mask->word0 == kMaskFullWord0 && mask->word1 == kMaskFullWord1)
        {
            HumanPoseCopy(destination, source, false);
            return;
        }
        // Muscles outside the mask are zeroed rather than kept, so the destination never mixes
        // with its former content.
        for (int i = 0; i < kMuscleCount; ++i)
            destination->m_DoFArray[i] = HumanPoseMaskBit(mask, kMaskMuscleFirstBit + i) ? source->m_DoFArray[i] : 0.0f;
        CopyFingers(&destination->m_LeftHandPose, &source->m_LeftHandPose, HumanPoseMaskBit(mask, kMaskLeftHandBit));
        CopyFingers(&destination->m_RightHandPose, &source->m_RightHandPose, HumanPoseMaskBit(mask, kMaskRightHandBit));
        for (int k = 0; k < kGoalCount; ++k)
            destination->m_GoalArray[k].m_X =
                HumanPoseMaskBit(mask, kMaskGoalFirstBit + k) ? source->m_GoalArray[k].m_X : xformIdentity();
        destination->m_RootX = HumanPoseMaskBit(mask, kMaskRootBit) ? source->m_RootX : xformIdentity();
    }

    // Both sizes are checked as well as the offsets, because in an array the second element is
    // aligned only if the size of the first is a multiple of 16. A new member that breaks this
    // stops the build.
    static_assert(offsetof(HumanPose, m_LookAtPosition) % 16 == 0 && offsetof(HumanPose, m_GoalArray) % 16 == 0 &&
        offsetof(HumanPose, m_LeftHandPose) % 16 == 0 && offsetof(HumanPose, m_RightHandPose) % 16 == 0 &&
        sizeof(HumanGoal) % 16 == 0 && sizeof(hand::HandPose) % 16 == 0,
        "every float4 and xform on a 16-byte boundary");
}
}

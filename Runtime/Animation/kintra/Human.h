#pragma once
// The humanoid description (which skeleton node plays each of the 24 human bones, masses, twist and
// stretch factors, hands) and the humanoid pose in muscle space: body transform, four IK goals,
// look-at, two hand poses and 52 muscle values, with the 59-bit mask that selects parts of it.

#include <cstdint>

#include "Runtime/Animation/kintra/Hand.h"
#include "Runtime/Animation/kintra/OffsetPtr.h"
#include "Runtime/Animation/kintra/Skeleton.h"
#include "Runtime/Animation/kintra/VectorMath.h"

namespace kintra
{
namespace human
{
    enum Bone
    {
        kHips = 0, kLeftUpperLeg, kRightUpperLeg, kLeftLowerLeg, kRightLowerLeg, kLeftFoot, kRightFoot, kSpine, kChest,
        kNeck, kHead, kLeftShoulder, kRightShoulder, kLeftUpperArm, kRightUpperArm, kLeftLowerArm, kRightLowerArm,
        kLeftHand, kRightHand, kLeftToes, kRightToes, kLeftEye, kRightEye, kJaw, kBoneCount
    };

    enum Goal { kLeftFootGoal = 0, kRightFootGoal, kLeftHandGoal, kRightHandGoal, kGoalCount };

    inline constexpr int kMuscleCount = 52;
    // First muscle and count of each limb.
    inline constexpr int kLeftLegMuscleFirst = 18;
    inline constexpr int kRightLegMuscleFirst = 26;
    inline constexpr int kLegMuscleCount = 8;
    inline constexpr int kLeftArmMuscleFirst = 34;
    inline constexpr int kRightArmMuscleFirst = 43;
    inline constexpr int kArmMuscleCount = 9;

    // Mask bits: the root, muscle i at 1 + i, goal k at 53 + k, the hands' finger values at 57 and 58.
    inline constexpr int kMaskRootBit = 0;
    inline constexpr int kMaskMuscleFirstBit = 1;
    inline constexpr int kMaskGoalFirstBit = 53;
    inline constexpr int kMaskLeftHandBit = 57;
    inline constexpr int kMaskRightHandBit = 58;
    inline constexpr uint32_t kMaskFullWord0 = 0xFFFFFFFFu;
    inline constexpr uint32_t kMaskFullWord1 = 0x07FFFFFFu;

    // The muscle that drives a bone's local x, y and z axis, -1 for none.
    extern const int32_t kBoneMuscleIndex[kBoneCount][3];
    // Per goal: end, top, middle and end bone of its limb.
    extern const int32_t kGoalBoneIndex[kGoalCount][4];
    extern const float kDefaultBoneMass[kBoneCount];

    // An attachment point on a human bone.
    struct alignas(16) Handle
    {
        xform m_X = xformIdentity();
        uint32_t m_ParentHumanIndex = 0xFFFFFFFFu;
        uint32_t m_ID = 0xFFFFFFFFu;
    };

    // A body collider of the description (not a physics component).
    struct alignas(16) Collider
    {
        xform m_X = xformIdentity();
        uint32_t m_Type = 1;
        uint32_t m_XMotionType = 0;
        uint32_t m_YMotionType = 0;
        uint32_t m_ZMotionType = 0;
        float m_MinLimitX = 0.0f;
        float m_MaxLimitX = 0.0f;
        float m_MaxLimitY = 0.0f;
        float m_MaxLimitZ = 0.0f;
    };

    struct Human
    {
        xform m_RootX;
        OffsetPtr<Skeleton> m_Skeleton;
        OffsetPtr<SkeletonPose> m_SkeletonPose;
        OffsetPtr<hand::Hand> m_LeftHand;
        OffsetPtr<hand::Hand> m_RightHand;
        uint32_t m_HandlesCount;
        OffsetPtr<Handle> m_Handles;
        uint32_t m_ColliderCount;
        OffsetPtr<Collider> m_ColliderArray;
        // Skeleton node of each human bone, -1 when absent.
        int32_t m_HumanBoneIndex[kBoneCount];
        float m_HumanBoneMass[kBoneCount];
        int32_t m_ColliderIndex[kBoneCount];
        float m_Scale;
        float m_ArmTwist;
        float m_ForeArmTwist;
        float m_UpperLegTwist;
        float m_LegTwist;
        float m_ArmStretch;
        float m_LegStretch;
        float m_FeetSpacing;
        bool m_HasLeftHand;
        bool m_HasRightHand;

        // The defaults: identity root, no references, absent bones, default mass shares.
        Human();
    };

    struct HumanGoal
    {
        xform m_X;
        float m_WeightT;
        float m_WeightR;

        HumanGoal() : m_X(xformIdentity()), m_WeightT(0.0f), m_WeightR(0.0f) {}
    };

    struct HumanPose
    {
        xform m_RootX;
        float4 m_LookAtPosition;
        // x clamp, y body, z head, w eyes.
        float4 m_LookAtWeight;
        HumanGoal m_GoalArray[kGoalCount];
        hand::HandPose m_LeftHandPose;
        hand::HandPose m_RightHandPose;
        float m_DoFArray[kMuscleCount];

        // Identity transforms, every weight and value 0, both hand poses reset.
        HumanPose();
    };

    struct HumanPoseMask
    {
        uint32_t word0 = 0;
        uint32_t word1 = 0;
    };

    // The names; the caller keeps the index in range.
    const char* HumanBoneName(int bone);
    const char* HumanMuscleName(int muscle);

    inline bool HumanPoseMaskBit(const HumanPoseMask* mask, int bit)
    {
        return (((bit < 32 ? mask->word0 : mask->word1) >> (bit & 31)) & 1u) != 0;
    }

    void HumanPoseMaskSetAll(HumanPoseMask* mask);
    // True when every muscle of both legs (muscles 18-33, bits 19-34) is selected.
    bool HumanPoseMaskCoversLegs(const HumanPoseMask* mask);

    void GoalAxesRotation(float4& rotation, int goal);

    // Root and goal transforms identity, muscle and finger values 0; goal weights, look-at and the
    // hands' grab fields stay.
    void HumanPoseReset(HumanPose* pose);
    // Muscles and finger values, and unless musclesOnly the root and goal transforms. Goal weights,
    // look-at and grab fields are never copied.
    void HumanPoseCopy(HumanPose* destination, const HumanPose* source, bool musclesOnly);
    // The selected parts copied, the others set to identity or 0; with the full mask HumanPoseCopy.
    void HumanPoseMaskedCopy(HumanPose* destination, const HumanPose* source, const HumanPoseMask* mask);
}
}
